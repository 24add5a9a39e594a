#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "gameobjs/world/configuration.h"
#include "gameobjs/engine_links.h"
#include "gameobjs/entity/entity.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "models/animation_script_text.h"
#include "simnet/network.h"
#include "tests/support/temp_dir.h"
#include "util/byte_writer.h"
#include "util/fileio.h"
#include "util/timers.h"

namespace {

// States, sets and controls of the script below, by number.
enum { STAND, START, WALK, RUN, JUMP, FIRE, JOG };
enum { A_STAND, A_WALK, A_RUN, A_JUMP, A_FIRE };
enum { IDLE, GO, FAST, STOP, LEAP, SHOOT, EASE };

const char SCRIPT[] =
    "/ A small walker: it stands, starts, walks, runs, jumps, jogs and fires.\n"
    "State_Section {\n"
    "  STAND, 2, NULL\n  START, 0, NULL\n  WALK, 1, NULL\n  RUN, 1, NULL\n"
    "  JUMP, 0, NULL\n  FIRE, 3, ARM\n  JOG, 1, NULL\n"
    "}\n"
    "Animation_Section mech.x { } {\n  A_STAND\n  A_WALK\n  A_RUN\n  A_JUMP\n  A_FIRE\n}\n"
    "Control_Section {\n  IDLE\n  GO\n  FAST\n  STOP\n  LEAP\n  SHOOT\n  EASE\n}\n"
    "Initial_State { STAND, A_STAND, 0, 0, 0.0 }\n"
    "STAND {\n"
    "  START, GO, 0, 1, 20.0 { A_WALK, 0.0, 0.0 }\n"
    "  WALK, FAST, 0, 0, 10.0 { A_WALK, 0.0, 0.0 }   / stopped -> loop: no effect\n"
    "  FIRE, SHOOT, 0, 0, 30.0 { A_FIRE, 0.0, 0.0 }\n"
    "}\n"
    "START {\n  WALK, GO, 0, 1, 20.0 { A_WALK, 0.0, 0.0 }\n}\n"
    "WALK {\n"
    "  RUN, FAST, 0, 0, 36.0 { A_RUN, 0.5, 0.25 }\n"
    "  JUMP, LEAP, 0, 1, 20.0 { A_JUMP, 0.0, 0.0 }\n"
    "  STAND, STOP, 0, 0, 0.0 { A_STAND, 0.0, 0.0 }\n"
    "  FIRE, SHOOT, 0, 0, 30.0 { A_FIRE, 0.0, 0.0 }\n"
    "  JOG, EASE, 0, 1, 20.0 { A_WALK, 0.0, 0.5 }\n"
    "}\n"
    "RUN {\n  STAND, STOP, 0, 0, 0.0 { A_STAND, 0.0, 0.0 }\n}\n"
    "JUMP {\n"
    "  STAND, STOP, 0, 1, 0.0 { A_STAND, 0.0, 0.0 }\n"
    "  START, GO, 0, 0, 20.0 { A_WALK, 0.0, 0.0 }   / non-loop -> non-loop without flags: no effect\n"
    "}\n";

// Records of the script in file order.
enum { R_STAND_START, R_STAND_WALK, R_STAND_FIRE, R_START_WALK, R_WALK_RUN, R_WALK_JUMP };

// One animation of a part: 40 frames, turning from `angle0` to `angle1`
// (degrees about y) and moving `step` metres a frame.
std::string Animation(const char *part, double angle0, double angle1, double sx, double sy, double sz)
{
    auto quat = [](double degrees) {
        const double half = degrees * M_PI / 360.0;
        return std::to_string(std::cos(half)) + ",0," + std::to_string(std::sin(half)) + ",0";
    };
    return std::string(" Animation a {\n  {") + part + "}\n  AnimationKey {\n  0;\n  2;\n" + "  0;4;" + quat(angle0) +
           ";;,\n  40;4;" + quat(angle1) + ";;;\n  }\n  AnimationKey {\n  2;\n  2;\n  0;3;0,0,0;;,\n  40;3;" +
           std::to_string(sx * 40) + "," + std::to_string(sy * 40) + "," + std::to_string(sz * 40) + ";;;\n  }\n }\n";
}

std::string Manager_Animation_File()
{
    std::string text = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\n";
    text += "AnimationSet stand {\n" + Animation("hip", 0, 0, 0, 0, 0) + Animation("arm", 0, 0, 0, 0, 0) + "}\n";
    text += "AnimationSet walk {\n" + Animation("hip", 0, 90, 0.1, 0, 0) + Animation("arm", 0, 30, 0, 0, 0) + "}\n";
    text += "AnimationSet run {\n" + Animation("hip", 90, 90, 0, 0, 0.2) + Animation("arm", 0, 60, 0, 0, 0) + "}\n";
    text += "AnimationSet jump {\n" + Animation("hip", 0, 0, 0, 0.1, 0) + "}\n";
    text += "AnimationSet fire {\n" + Animation("arm", 0, 120, 0, 0, 0) + "}\n";
    return text;
}

// An entity that notes the events its manager reports after each draining.
class Mech : public Entity_Class {
public:
    Mech() : Entity_Class("mech")
    {
        Hip = new Hierarchy_Object_Class(this, "hip");
        Set_Child(Hip);
        Leg = new Hierarchy_Object_Class(Hip, "leg");
        Arm = new Hierarchy_Object_Class(Hip, "arm");
        Hip->Set_Child(Leg);
        Leg->Set_Sibling(Arm);
    }
    void UpdateAnimationFlags(int event) override { Flags.push_back(event); }
    Animation_Manager_Class *M() { return GetAnimationManager(); }

    Hierarchy_Object_Class *Hip;
    Hierarchy_Object_Class *Leg;
    Hierarchy_Object_Class *Arm;
    std::vector<int> Flags;
};

const double STEP = 0.1;   // seconds a frame

class AnimationManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        Install_Engine_Links();
        char here[1024];
        ASSERT_TRUE(getcwd(here, sizeof here));
        old_dir = here;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        Set_Path("./");
        dir.write("mech.x", Manager_Animation_File());
        dir.write("mech.txt", SCRIPT);
        ANIMATION_SCRIPT script;
        Read_Text_Animation_Script("mech.txt", script);
        ASSERT_TRUE(Write_Bytes(dir.file("mech.ecy").c_str(), Build_Compiled_Animation_Script(script)));
        Timer.Set_Time_Mode(STEP);
    }
    void TearDown() override
    {
        Timer.Set_Time_Mode();
        Global_Config = nullptr;
        Global_Network = nullptr;
        ASSERT_EQ(chdir(old_dir.c_str()), 0);
    }

    static Mech *Make(const char *script = "mech.txt")
    {
        Mech *m = new Mech();
        std::string name = script;
        m->Create_Animation_Manager(&name[0]);
        m->M()->Set_Initial_State(m);
        return m;
    }

    // One frame as a vehicle runs it: its controls, the manager's draining
    // and re-sending, then the players advance.
    static void Frame(Mech *m, std::vector<int> controls = {})
    {
        for (int c : controls)
            m->M()->Queue_Event(c, m, false);
        EXPECT_EQ(m->M()->Control(), 1);
        m->M()->Apply_Last_Internal_Control(m);
        m->Simulate(STEP);
    }

    // Frames until the script state is `state` (at most `limit`); the
    // script states passed through, without repeats.
    static std::vector<int> Run_Until(Mech *m, int state, int limit = 200)
    {
        std::vector<int> seen;
        for (int i = 0; i < limit && m->M()->Get_Current_State() != state; ++i) {
            Frame(m);
            if (seen.empty() || seen.back() != m->M()->Get_Current_State())
                seen.push_back(m->M()->Get_Current_State());
        }
        return seen;
    }

    static ANIMATION_DATA *Data_Of(Hierarchy_Object_Class *part)
    {
        return part->Get_Animation() ? part->Get_Animation()->Get_Key_Frames_Data() : nullptr;
    }
    // The animation of set `set` for the part named `part`.
    static ANIMATION_DATA *Set_Data(Mech *m, int set, const char *part = "hip")
    {
        for (HIERARCHY_ANIMATION_SET *s = m->M()->Get_Handler()->Animation_Sets[set]->List; s; s = s->next) {
            if (std::string(s->animation->Name) == part)
                return s->animation;
        }
        return nullptr;
    }
    // The inverse frame count of a looping player of `data`.
    static float Loop_Inv(ANIMATION_DATA *data) { return 1.0f / (data->Frame_Count - ANIMATION_LOOP_TRIM_FRAMES - 1); }
    // The machine and the script state at `state`, playing `set` looping.
    static void Put_In(Mech *m, int state, int set, float fps)
    {
        m->M()->Set_State(state);
        m->M()->Animation_State = state;
        m->M()->Select_Animation_And_Blend(m, set, true, fps, false, false);
    }
    static float Phase(Hierarchy_Object_Class *part)
    {
        Animation_Class *a = part->Get_Animation();
        return a->Get_Current_Frame() * a->Get_Inv_Frame_Count();
    }

    Temp_Dir dir;
    std::string old_dir;
};

// The machine's own state (internal states included).
struct Peek {
    static int State(Animation_Manager_Class *m) { return m->Get_Machine_State(); }
};

} // namespace

TEST_F(AnimationManager, InitialStateSelectsTheInitialAnimationLooping)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    EXPECT_EQ(am->Get_Current_State(), STAND);
    EXPECT_EQ(Peek::State(am), STAND);
    EXPECT_EQ(am->Selected_Animation, A_STAND);
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_STAND));
    EXPECT_EQ(Data_Of(m->Arm), Set_Data(m, A_STAND, "arm"));
    EXPECT_EQ(Data_Of(m->Leg), nullptr);                      // no animation names it
    // Looping leaves out the last ten frames.
    EXPECT_FLOAT_EQ(m->Hip->Get_Animation()->Get_Inv_Frame_Count(), Loop_Inv(Set_Data(m, A_STAND)));
    EXPECT_EQ(m->Get_Animation_Head(), m->Hip->Get_Animation());
    EXPECT_EQ(m->Get_Animation_Last_Active_Control(), 0);

    // A reset clears the signals, the queue and the pending controls.
    am->Queue_Event(LEAP, m, true);
    am->Last_Control = GO;
    am->Overlay_Control = SHOOT;
    am->Overlay_In_Progress = true;
    am->Set_Initial_State(m);
    EXPECT_EQ(am->Get_Pending_Count(), 0);
    EXPECT_TRUE(am->Is_Queue_Empty());
    EXPECT_EQ(am->Last_Control, 0);
    EXPECT_EQ(am->Overlay_Control, 0);
    EXPECT_FALSE(am->IsOverlayInProgress());
    m->Release();
}

TEST_F(AnimationManager, TextAndCompiledScriptsWalkTheSameWay)
{
    std::vector<std::vector<int>> traces;
    for (const char *script : {"mech.txt", "mech.ecy"}) {
        Mech *m = Make(script);
        Animation_Manager_Class *am = m->M();
        std::vector<int> trace;
        // GO once: the concatenating start sends it again every frame.
        Frame(m, {GO});
        EXPECT_EQ(am->Last_Control, GO);
        trace.push_back(am->Get_Current_State());
        for (int i = 0; i < 100 && am->Get_Current_State() != WALK; ++i) {
            Frame(m);
            if (trace.empty() || trace.back() != am->Get_Current_State())
                trace.push_back(am->Get_Current_State());
        }
        // Stopped -> non-loop: the start animation plays once at rate 20,
        // and the re-sent control then walks on.
        // The finish and the walk come in one draining.
        EXPECT_EQ(trace, (std::vector<int>{START, WALK})) << script;
        EXPECT_EQ(Peek::State(am), WALK);
        EXPECT_EQ(am->State_Animation, A_WALK);
        EXPECT_EQ(am->Last_Active_Signal(), GO);
        EXPECT_EQ(am->Last_Control, 0);
        EXPECT_FLOAT_EQ(am->Target_Frame_Rate, 20);
        EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_WALK));
        EXPECT_FLOAT_EQ(m->Hip->Get_Animation()->Get_Inv_Frame_Count(), Loop_Inv(Set_Data(m, A_WALK)));
        EXPECT_EQ(m->Hip->Get_Animation()->Get_Frame_Rate(), 0);
        traces.push_back(m->Flags);
        m->Release();
    }
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0], traces[1]);
    // The draining reports its last event: the controls, then the ticks.
    EXPECT_EQ(traces[0].front(), GO);
}

TEST_F(AnimationManager, VelocityTransitionSwitchesAtTheExitPhase)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    Put_In(m, WALK, A_WALK, 0);
    Frame(m, {FAST});
    EXPECT_NEAR(am->Target_Velocity, 10.008, 1e-5);   // 36 km/h
    EXPECT_EQ(Peek::State(am), 257 + 3);               // the chain's tick state
    EXPECT_EQ(am->Get_Current_State(), WALK);
    EXPECT_EQ(am->Last_Active_Signal(), FAST);

    // The speed climbs through the filter; the walk's frame rate follows
    // at 10 frames a metre until the walk passes half its cycle.
    float last_phase = 0;
    double v = 0;
    while (Peek::State(am) != RUN) {
        v = 0.1 * 10.008f + 0.9 * v;
        last_phase = Phase(m->Hip);
        ASSERT_LT(last_phase, 0.5f);
        Frame(m);
        if (Peek::State(am) != RUN) {
            EXPECT_NEAR(m->Hip->Get_Animation()->Get_Frame_Rate(), v / 0.1, 1e-3);
        }
    }
    EXPECT_EQ(am->Get_Current_State(), RUN);
    EXPECT_EQ(am->State_Animation, A_RUN);
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_RUN));
    // The run goes on at the same speed with its own step of 0.2 m.
    EXPECT_NEAR(m->Hip->Get_Animation()->Get_Frame_Rate(), v / 0.2, 1e-3);
    EXPECT_FLOAT_EQ(am->Get_Animation_fpm(m), 5);
    m->Release();
}

TEST_F(AnimationManager, ExitPhaseIsTakenOnTheWayRoundTheCycle)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    Animation_Event_Handler_Class *h = am->Get_Handler();
    am->Select_Animation_And_Blend(m, A_WALK, true, 0, false, false);
    ANIMATION_PARAMETERS &p = h->Parameters[R_WALK_RUN];
    // From phase 0.95, a tenth of the cycle carries the walk round to 0.05.
    const float fps = 0.1f / (Loop_Inv(Set_Data(m, A_WALK)) * STEP);
    struct Case {
        float exit;
        bool chosen;
    } cases[] = {{0.0f, true}, {0.97f, true}, {0.5f, false}, {0.96f, true}, {0.04f, true}, {0.06f, false},
                 {0.94f, false}};
    ANIMATION_CYCLE untouched = {};
    for (const Case &c : cases) {
        p.Cycle_List->Exit_Phase = c.exit;
        p.Selected_Cycle = &untouched;
        m->Set_Animation_Frame(0.95f, false);
        am->Frame_Rate_Filter.Set_Memories(fps, fps);
        am->Target_Frame_Rate = fps;
        am->Flush_Queue();
        h->Action_Interpolate_Frame_Rate(m, ANIMATION_EVENT_TICK, R_WALK_RUN);
        int event = 0;
        EXPECT_EQ(am->Pop_Event(event, nullptr), c.chosen) << c.exit;
        EXPECT_EQ(p.Selected_Cycle == p.Cycle_List, c.chosen) << c.exit;
        if (c.chosen) {
            EXPECT_EQ(event, ANIMATION_EVENT_DONE);
        }
    }
    p.Cycle_List->Exit_Phase = 0.5f;
    p.Selected_Cycle = p.Cycle_List;
    m->Release();
}

TEST_F(AnimationManager, FrameRateIntoNonLoopReportsTheFinish)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    Put_In(m, WALK, A_WALK, 20);
    Frame(m, {LEAP});
    EXPECT_EQ(Peek::State(am), 257 + 4);
    // Out of the walk at its exit phase 0, then the jump plays once.
    EXPECT_EQ(Run_Until(m, ANIMATION_STATE_FINISHED), (std::vector<int>{WALK, JUMP, ANIMATION_STATE_FINISHED}));
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_JUMP));
    EXPECT_EQ(Data_Of(m->Arm), Set_Data(m, A_WALK, "arm"));   // the jump does not move the arm
    EXPECT_GT(Phase(m->Hip), 1.0f - 10 * m->Hip->Get_Animation()->Get_Inv_Frame_Count());
    Frame(m);
    EXPECT_EQ(Peek::State(am), JUMP);
    EXPECT_EQ(am->Get_Current_State(), ANIMATION_STATE_FINISHED);   // stays until the next transition
    EXPECT_EQ(m->Hip->Get_Animation()->Get_Frame_Rate(), 0);
    Frame(m);
    EXPECT_EQ(am->Get_Current_State(), ANIMATION_STATE_FINISHED);
    // A non-loop -> non-loop transition without flags was never made.
    Frame(m, {GO});
    EXPECT_EQ(Peek::State(am), JUMP);
    Frame(m, {STOP});
    EXPECT_EQ(am->Get_Current_State(), STAND);
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_STAND));
    EXPECT_EQ(am->Get_Animation_fpm(m), 8);   // a stand moves nowhere
    m->Release();
}

TEST_F(AnimationManager, UnknownEventsAndStatesAreDropped)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    for (int event : std::vector<int>{IDLE, FAST, 40, 64, ANIMATION_EVENT_TICK, ANIMATION_EVENT_DONE, 70, -3, 70000}) {
        am->Queue_Event(event, m, false);
        EXPECT_EQ(am->Control(), 1) << event;
        EXPECT_EQ(Peek::State(am), STAND) << event;
        EXPECT_EQ(m->Flags.back(), event);
    }
    // Stopped -> loop made no transition: FAST changes nothing.
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_STAND));
    // A state the script does not know takes nothing either.
    am->Set_State(200);
    Frame(m, {GO, SHOOT});
    EXPECT_EQ(Peek::State(am), 200);
    EXPECT_FALSE(am->IsOverlayInProgress());
    // An event without an entity is refused.
    am->Set_State(STAND);
    am->Queue_Event(GO, nullptr, false);
    EXPECT_EQ(am->Control(), 1);
    EXPECT_EQ(Peek::State(am), STAND);
    m->Release();
}

TEST_F(AnimationManager, PendingControls)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    // One the stand cannot take is dropped at once.
    am->Queue_Event(LEAP, m, true);
    Frame(m);
    EXPECT_EQ(am->Get_Pending_Count(), 0);
    EXPECT_EQ(Peek::State(am), STAND);

    // One that takes effect clears the re-sent control and the queue.
    am->Queue_Event(GO, m, true);
    am->Queue_Event(IDLE, m, false);
    EXPECT_EQ(am->Control(), 1);
    EXPECT_EQ(am->Get_Pending_Count(), 0);
    EXPECT_EQ(am->Last_Control, 0);   // set by the concatenating start, cleared again
    EXPECT_TRUE(am->Is_Queue_Empty());
    EXPECT_EQ(m->Flags.back(), IDLE);

    // Asked for during a transition, a control waits for a script state.
    am->Set_Initial_State(m);
    Put_In(m, WALK, A_WALK, 0);
    Frame(m, {FAST});
    am->Queue_Event(STOP, m, true);
    Frame(m);
    EXPECT_GE(Peek::State(am), 257);
    EXPECT_EQ(am->Get_Pending_Count(), 1);
    EXPECT_EQ(Run_Until(m, STAND), (std::vector<int>{WALK, RUN, STAND}));
    EXPECT_EQ(am->Get_Pending_Count(), 0);
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_STAND));
    m->Release();
}

TEST_F(AnimationManager, OverlayPlaysOnItsPartWhileTheStateStays)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    Put_In(m, WALK, A_WALK, 10);
    Animation_Class *hip = m->Hip->Get_Animation();
    Frame(m, {SHOOT});
    EXPECT_EQ(Peek::State(am), WALK);   // back in the source state in the same call
    EXPECT_TRUE(am->IsOverlayInProgress());
    EXPECT_EQ(am->Overlay_Part, m->Arm);
    EXPECT_EQ(am->Overlay_Control, SHOOT);
    EXPECT_EQ(am->Selected_Animation, A_WALK);
    EXPECT_EQ(Data_Of(m->Arm), Set_Data(m, A_FIRE, "arm"));
    EXPECT_TRUE(m->Arm->Get_Animation()->IsOverlay());
    EXPECT_EQ(m->Hip->Get_Animation(), hip);   // the rest plays on

    // The whole entity's frame rate leaves the overlay at its own.
    m->Set_Animation_fps(3);
    EXPECT_EQ(m->Arm->Get_Animation()->Get_Frame_Rate(), 30);
    EXPECT_EQ(hip->Get_Frame_Rate(), 3);
    // A selection on the whole entity leaves it too, unless forced.
    am->Select_Animation_And_Blend(m, A_RUN, true, 3, false, false);
    EXPECT_EQ(Data_Of(m->Arm), Set_Data(m, A_FIRE, "arm"));
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_RUN));
    am->Select_Animation_And_Blend(m, A_WALK, true, 3, false, false);
    am->Selected_Animation = A_WALK;

    // Mid-cycle, the re-sent control changes nothing but the signals.
    Animation_Class *fire = m->Arm->Get_Animation();
    Frame(m, {SHOOT});
    EXPECT_TRUE(am->IsOverlayInProgress());
    EXPECT_EQ(m->Arm->Get_Animation(), fire);

    int frames = 0;
    while (am->IsOverlayInProgress() && frames++ < 100)
        Frame(m);
    EXPECT_EQ(Peek::State(am), WALK);
    EXPECT_EQ(am->Overlay_Control, 0);
    EXPECT_EQ(am->Last_Active_Signal(), 0);
    EXPECT_EQ(Data_Of(m->Arm), Set_Data(m, A_WALK, "arm"));   // the state's animation again
    EXPECT_FALSE(m->Arm->Get_Animation()->IsOverlay());
    EXPECT_EQ(am->Selected_Animation, A_WALK);
    m->Release();
}

TEST_F(AnimationManager, TransitionToTheSameAnimationBlendsANewPlayer)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    Put_In(m, WALK, A_WALK, 20);
    Frame(m, {EASE});
    Run_Until(m, JOG);
    EXPECT_EQ(am->Get_Current_State(), JOG);
    EXPECT_EQ(am->State_Animation, A_WALK);
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_WALK));
    // Its entry phase, one step on.
    EXPECT_NEAR(Phase(m->Hip), 0.5f + STEP * 20 * Loop_Inv(Set_Data(m, A_WALK)), 1e-4);

    // Blending: from the pose it replaces, the new player reaches its own
    // pose after the blend's steps; a plain selection jumps there at once.
    Mech *plain = Make();
    for (Mech *e : {m, plain})
        e->M()->Set_Initial_State(e);
    m->M()->Select_Animation_And_Blend(m, A_RUN, true, 10, false, false);
    plain->M()->Select_Animation(plain, A_RUN, 10, true);
    for (int step = 1; step <= ANIMATION_BLEND_STEPS; ++step) {
        m->Simulate(STEP);
        plain->Simulate(STEP);
        const double gap = std::fabs(m->Hip->Transform.m[0][0] - plain->Hip->Transform.m[0][0]);
        if (step < ANIMATION_BLEND_STEPS)
            EXPECT_GT(gap, 1e-3) << step;
        else
            EXPECT_LT(gap, 1e-9);
    }
    plain->Release();
    m->Release();
}

TEST_F(AnimationManager, FramesPerMetre)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    EXPECT_EQ(am->Get_Animation_fpm(m), 8);   // no step
    am->Select_Animation(m, A_WALK, 0, true);
    EXPECT_EQ(am->Get_Animation_fpm(m), 8);   // 0.1 m counts as short
    am->Select_Animation(m, A_RUN, 0, true);
    EXPECT_FLOAT_EQ(am->Get_Animation_fpm(m), 5);
    m->Set_Animation_Frame(0.5f, true);
    EXPECT_NEAR(am->Get_Current_Frame(m), 0.5f, 1e-6);
    m->Remove_Animation();
    EXPECT_EQ(am->Get_Animation_fpm(m), 8);
    m->Release();
}

TEST_F(AnimationManager, OneHandlerPerScriptWhileManagersLive)
{
    Mech *a = Make();
    Mech *b = Make();
    EXPECT_EQ(a->M()->Get_Handler(), b->M()->Get_Handler());
    EXPECT_EQ(a->M()->Get_Handler()->Get_Ref_Count(), 3);   // the cache and two managers
    // Removed in the middle of a transition, one entity leaves the other's
    // transition alone.
    for (Mech *e : {a, b}) {
        Put_In(e, WALK, A_WALK, 0);
        Frame(e, {FAST});
    }
    Frame(a);
    EXPECT_GE(Peek::State(a->M()), 257);
    a->Release();
    EXPECT_NE(Animation_Manager_Class::Animation_Cache, nullptr);
    EXPECT_EQ(Run_Until(b, RUN), (std::vector<int>{WALK, RUN}));

    // The script is read once: a changed file is not seen while a manager
    // lives, and is read again after the last one.
    std::string changed = SCRIPT;
    changed.replace(changed.find("Initial_State { STAND"), 21, "Initial_State { WALK");
    dir.write("mech.txt", changed);
    Mech *c = Make();
    EXPECT_EQ(c->M()->Get_Current_State(), STAND);
    b->Release();
    c->Release();
    EXPECT_EQ(Animation_Manager_Class::Animation_Cache, nullptr);
    Mech *d = Make();
    EXPECT_EQ(d->M()->Get_Current_State(), WALK);
    d->Release();
}

TEST_F(AnimationManager, ScriptsComeFromTheObjectsDirectory)
{
    CConfiguration config;
    config.SetObjectsPath("objs/");
    Global_Config = &config;
    ASSERT_EQ(mkdir(dir.file("objs").c_str(), 0755), 0);
    dir.write("objs/mech.x", Manager_Animation_File());
    std::string only_here = SCRIPT;
    only_here.replace(only_here.find("Initial_State { STAND"), 21, "Initial_State { JUMP");
    dir.write("objs/other.txt", only_here);
    Mech *m = Make("other.txt");
    EXPECT_EQ(m->M()->Get_Current_State(), JUMP);
    m->Release();
}

TEST_F(AnimationManager, MultiplayerSendsNoPacketsForItsOwnSignals)
{
    // The session's switch as each event is queued.
    struct Watch : Animation_Manager_Class {
        explicit Watch(char *name) : Animation_Manager_Class(name) {}
        void Queue_Event(int event, void *data, bool pending) override
        {
            Seen.push_back({event, !Global_Network || Global_Network->AnimationPacketsEnabled()});
            Animation_Manager_Class::Queue_Event(event, data, pending);
        }
        std::vector<std::pair<int, bool>> Seen;
    };
    CConfiguration config;
    Network_Class network(nullptr, nullptr, nullptr);
    Global_Config = &config;
    Global_Network = &network;
    Mech *m = new Mech();
    std::string name = "mech.txt";
    Watch *w = new Watch(&name[0]);
    w->Last_Control = FAST;
    w->Overlay_Control = SHOOT;

    w->Apply_Last_Internal_Control(m);   // single play: the switch is not touched
    config.SetMultiPlayer(true);
    w->Apply_Last_Internal_Control(m);
    const std::vector<std::pair<int, bool>> expected = {{ANIMATION_EVENT_TICK, true}, {FAST, true}, {SHOOT, true},
                                                        {ANIMATION_EVENT_TICK, false}, {FAST, false}, {SHOOT, false}};
    EXPECT_EQ(w->Seen, expected);
    EXPECT_TRUE(network.AnimationPacketsEnabled());
    // Without a session the flag alone switches nothing.
    Global_Network = nullptr;
    w->Last_Control = 0;
    w->Overlay_Control = 0;
    w->Seen.clear();
    w->Apply_Last_Internal_Control(m);
    EXPECT_EQ(w->Seen.size(), 1u);
    w->Release();
    m->Release();
}

using AnimationManagerDeath = AnimationManager;

TEST_F(AnimationManagerDeath, BrokenInvariantsStop)
{
    Mech *m = Make();
    Animation_Manager_Class *am = m->M();
    EXPECT_DEATH(am->Select_Animation(m, 5, 0, true), "Animation_Index < Handler->Animations_Count");
    EXPECT_DEATH(am->Select_Animation(m, -1, 0, true), "Animation_Index < Handler->Animations_Count");
    EXPECT_DEATH(m->Set_Animation_fps(NAN), "!isnan");
    EXPECT_DEATH(am->Select_Animation_And_Blend(m, A_WALK, true, NAN, false, false), "!isnan");
    // The players taken away in the middle of a transition.
    Put_In(m, WALK, A_WALK, 0);
    Frame(m, {FAST});
    m->Remove_Animation();
    EXPECT_DEATH(Frame(m), "Animation, unit anim_transition");
    EXPECT_DEATH(am->Get_Current_Frame(m), "Anim, unit anim_manager");
    // An overlay whose part is lost.
    am->Set_Initial_State(m);
    am->Overlay_In_Progress = true;
    am->Overlay_Part = nullptr;
    EXPECT_DEATH(Frame(m, {SHOOT}), "Obj, unit anim_transition");
    m->Release();
}

TEST_F(AnimationManagerDeath, OversizedTreesStop)
{
    Mech *m = Make();
    Hierarchy_Object_Class *last = m->Arm;
    for (int i = 0; i < 300; ++i) {
        Hierarchy_Object_Class *p = new Hierarchy_Object_Class(m->Hip, "spare");
        last->Set_Sibling(p);
        last = p;
    }
    last->Set_Sibling(nullptr);
    EXPECT_DEATH(m->M()->Select_Animation(m, A_WALK, 0, true), "Obj_Count < 256");
    m->Release();
}

namespace {

// A second script for the chains out of and between non-looping states.
enum { C_IDLE, C_CROUCH, C_RISE, C_WALK, C_WAVE };
enum { C_NONE, C_DOWN, C_UP, C_GO, C_WAVE_IT, C_HOP };

const char CHAIN_SCRIPT[] =
    "State_Section {\n  IDLE, 1, NULL\n  CROUCH, 0, NULL\n  RISE, 0, NULL\n  WALK, 1, NULL\n  WAVE, 3, ARM\n}\n"
    "Animation_Section mech.x { } {\n  A_STAND\n  A_WALK\n  A_RUN\n  A_JUMP\n  A_FIRE\n}\n"
    "Control_Section {\n  NONE\n  DOWN\n  UP\n  GO\n  WAVE\n  HOP\n}\n"
    "Initial_State { IDLE, A_STAND, 0, 0, 0.0 }\n"
    "IDLE {\n  CROUCH, DOWN, 0, 0, 36.0 { A_RUN, 0.0, 0.0 }\n}\n"
    "CROUCH {\n"
    "  RISE, UP, 0, 1, 20.0 { A_JUMP, 0.0, 0.0 }\n"
    "  WALK, GO, 0, 0, 2.0 { A_WALK, 0.0, 0.0 }\n"
    "  WAVE, WAVE, 0, 0, 30.0 { A_FIRE, 0.0, 0.0 }\n"
    "}\n"
    "RISE {\n  WALK, GO, 1, 0, 2.0 { A_WALK, 0.0, 0.0 }\n}\n";

class AnimationChains : public AnimationManager {
protected:
    void SetUp() override
    {
        AnimationManager::SetUp();
        dir.write("chain.txt", CHAIN_SCRIPT);
        m = Make("chain.txt");
        am = m->M();
    }
    void TearDown() override
    {
        m->Release();
        AnimationManager::TearDown();
    }
    // The machine states passed through (internal ones included) until
    // `state`, without repeats.
    std::vector<int> Run_Machine_Until(int state, int limit = 200)
    {
        std::vector<int> seen;
        for (int i = 0; i < limit && am->Get_Machine_State() != state; ++i) {
            Frame(m);
            if (seen.empty() || seen.back() != am->Get_Machine_State())
                seen.push_back(am->Get_Machine_State());
        }
        return seen;
    }
    float Head_Fps() { return m->Get_Animation_Head()->Get_Frame_Rate(); }

    Mech *m = nullptr;
    Animation_Manager_Class *am = nullptr;
};

} // namespace

TEST_F(AnimationChains, LoopIntoNonLoopBySpeedPlaysOutAndReportsTheTarget)
{
    Put_In(m, C_IDLE, A_WALK, 10);   // 1 m/s at 0.1 m a frame
    Frame(m, {C_DOWN});
    EXPECT_EQ(am->Get_Machine_State(), 257);
    EXPECT_NEAR(am->Velocity_Filter.Value(), 1.0, 1e-6);   // started from the present speed
    EXPECT_NEAR(am->Target_Velocity, 10.008, 1e-5);
    EXPECT_EQ(Run_Machine_Until(C_CROUCH), (std::vector<int>{257, 258, C_CROUCH}));
    EXPECT_EQ(am->Get_Current_State(), C_CROUCH);
    EXPECT_EQ(am->State_Animation, A_RUN);
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_RUN));
    // Played once, at the speed reached, over the run's step of 0.2 m.
    EXPECT_FLOAT_EQ(m->Hip->Get_Animation()->Get_Inv_Frame_Count(), Set_Data(m, A_RUN)->Inv_Frame_Count);
    EXPECT_NEAR(Head_Fps(), am->Velocity_Filter.Value() / 0.2, 1e-3);
}

TEST_F(AnimationChains, NonLoopIntoNonLoopByFrameRateRampsUpFromRest)
{
    Put_In(m, C_CROUCH, A_RUN, 0);
    Frame(m, {C_UP});
    EXPECT_EQ(am->Get_Machine_State(), 259);
    EXPECT_EQ(am->Get_Current_State(), C_RISE);   // reported at once
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_JUMP));
    EXPECT_EQ(Head_Fps(), 0);
    Frame(m);
    EXPECT_FLOAT_EQ(Head_Fps(), 2);   // a tenth of the way to 20
    Frame(m);
    EXPECT_FLOAT_EQ(Head_Fps(), 3.8f);
    EXPECT_EQ(Run_Until(m, ANIMATION_STATE_FINISHED).back(), ANIMATION_STATE_FINISHED);
    EXPECT_EQ(am->Get_Machine_State(), C_RISE);
    EXPECT_EQ(am->State_Animation, A_JUMP);
}

TEST_F(AnimationChains, NonLoopIntoLoopBySpeed)
{
    Put_In(m, C_CROUCH, A_RUN, 5);
    am->Velocity_Filter.Set_Memories(1.5, 1.5);
    Frame(m, {C_GO});
    // Straight into the walk, at the present speed over the crouch's step.
    EXPECT_EQ(am->Get_Machine_State(), C_WALK);
    EXPECT_EQ(am->Get_Current_State(), C_WALK);
    EXPECT_EQ(am->State_Animation, A_WALK);
    EXPECT_FLOAT_EQ(am->Target_Velocity, 2.0f);   // m/s: no conversion out of a non-looping state
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_WALK));
    EXPECT_NEAR(Head_Fps(), 1.5 / 0.2, 1e-4);
    EXPECT_FLOAT_EQ(m->Hip->Get_Animation()->Get_Inv_Frame_Count(), Loop_Inv(Set_Data(m, A_WALK)));
    EXPECT_EQ(am->Last_Control, 0);
}

TEST_F(AnimationChains, ConcatenatedSpeedTransitionPlaysTheNewAnimationOnceFirst)
{
    Put_In(m, C_RISE, A_JUMP, 0);
    am->Velocity_Filter.Set_Memories(1.0, 1.0);
    Frame(m, {C_GO});
    EXPECT_EQ(am->Get_Machine_State(), 262);
    EXPECT_EQ(am->Last_Control, C_GO);   // sent again until the walk is reached
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_WALK));
    EXPECT_FLOAT_EQ(m->Hip->Get_Animation()->Get_Inv_Frame_Count(), Set_Data(m, A_WALK)->Inv_Frame_Count);
    EXPECT_EQ(Run_Machine_Until(C_WALK).back(), C_WALK);
    EXPECT_EQ(am->Get_Current_State(), C_WALK);
    EXPECT_EQ(am->State_Animation, A_WALK);
    // The walk's speed closes in on 2 m/s at 10 frames a metre.
    EXPECT_NEAR(Head_Fps(), am->Velocity_Filter.Value() / 0.1, 1e-3);
    EXPECT_GT(am->Velocity_Filter.Value(), 1.0);
}

TEST_F(AnimationChains, OverlayOutOfANonLoopingStateResumesItAtItsEnd)
{
    Put_In(m, C_CROUCH, A_RUN, 5);
    Frame(m, {C_WAVE_IT});
    EXPECT_TRUE(am->IsOverlayInProgress());
    EXPECT_EQ(am->Get_Machine_State(), C_CROUCH);
    // Out of a non-looping state the overlay follows the entity's rate.
    EXPECT_FALSE(m->Arm->Get_Animation()->IsOverlay());
    EXPECT_EQ(m->Arm->Get_Animation()->Get_Frame_Rate(), 30);
    int frames = 0;
    while (am->IsOverlayInProgress() && frames++ < 100) {
        am->Control();
        am->Apply_Last_Internal_Control(m);
        if (am->IsOverlayInProgress())
            m->Simulate(STEP);
    }
    EXPECT_FALSE(am->IsOverlayInProgress());
    EXPECT_EQ(Data_Of(m->Hip), Set_Data(m, A_RUN));
    EXPECT_EQ(Data_Of(m->Arm), Set_Data(m, A_RUN, "arm"));
    EXPECT_NEAR(Phase(m->Hip), 0.99f, 1e-5);
    EXPECT_EQ(Head_Fps(), 5);   // the head's rate carries over
    EXPECT_EQ(m->Arm->Get_Animation()->Get_Frame_Rate(), 5);
}
