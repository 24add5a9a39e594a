// The actions of the animation chains: the callbacks that change an
// entity's animations, frame rates and phases while its manager runs a
// scripted transition, and keep the manager's bookkeeping. They read the
// shared handler's records and write only the records' Selected_Cycle,
// which a tick writes just before the end action of the same Control()
// reads it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/mt7_assert.h"
#include "models/anim_links.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "models/animation_fsm.h"
#include "models/hierobj.h"
#include "util/processor.h"
#include "util/timers.h"

namespace {

typedef Animation_Event_Handler_Class H;

const char *const ANIM_TRANSITION_UNIT = "anim_transition";

// Keeps the horizontal step of an animation that stands still above zero.
const float MIN_SQUARED_STEP = 0.00001f;
// Pushes a position that lands exactly on a frame past it.
const double FRAME_NUDGE = 0.00001;
// An overlay whose part is back below this phase has wrapped round.
const float OVERLAY_RESTART_PHASE = 0.00001f;
// Where a finished overlay out of a non-looping state resumes the state's
// animation: at its end.
const float NON_LOOP_RESUME_PHASE = 0.99f;
const int LAST_FRAMES = 10;

// The entity as the part tree its players belong to.
Hierarchy_Object_Class *Tree(Entity_Class *entity)
{
    return Anim_GetLinks().Entity_Tree(entity);
}

Animation_Manager_Class *Manager(Entity_Class *entity)
{
    Animation_Manager_Class *m = Anim_GetLinks().Entity_Manager(entity);
    MT7_ASSERT_MSG(m, ANIM_TRANSITION_UNIT, "Manager");
    return m;
}

Animation_Class *Head(Entity_Class *entity)
{
    Animation_Class *a = Anim_GetLinks().Animation_Head(entity);
    MT7_ASSERT_MSG(a, ANIM_TRANSITION_UNIT, "Animation");
    return a;
}

float Phase(const Animation_Class *a)
{
    return a->Get_Current_Frame() * a->Get_Inv_Frame_Count();
}

// The horizontal distance the animation covers per frame.
float Step(const Animation_Class *a)
{
    const Vector_3D_Class m = a->Meters_per_Frames();
    const float x = static_cast<float>(m.x);
    const float z = static_cast<float>(m.z);
    return std::sqrt(std::max(x * x + z * z, MIN_SQUARED_STEP));
}

bool In_Last_Frames(const Animation_Class *a)
{
    return Phase(a) > 1.0f - LAST_FRAMES * a->Get_Inv_Frame_Count();
}

void Preset(IIR_2_Filter_Class &filter, double value)
{
    filter.Set_Memories(value, value);
}

float Filtered(IIR_2_Filter_Class &filter, float target)
{
    return static_cast<float>(filter.Update(target));
}

float Output(const IIR_2_Filter_Class &filter)
{
    return static_cast<float>(filter.Value());
}

void Queue_Done(Entity_Class *entity)
{
    Manager(entity)->Queue_Priority_Event(ANIMATION_EVENT_DONE, entity);
}

// A transition that drives the running animation towards a target: its
// filter starts from the present value; `resend` is the control sent again
// every frame (0 for none).
void Begin_Drive(Animation_Manager_Class *m, int event, int resend, IIR_2_Filter_Class &filter, double now)
{
    m->Last_Control = resend;
    m->Last_Active_Signal_ = event;
    Preset(filter, now);
}

void End_Overlay(Animation_Manager_Class *m)
{
    m->Last_Active_Signal_ = 0;
    m->Overlay_In_Progress = false;
    m->Overlay_Control = 0;
}

} // namespace

template <H::Action A>
bool H::Dispatch(void *data, int event, int record)
{
    // An event without an entity has nothing to animate: it is refused and
    // the machine stays where it is.
    if (!data)
        return false;
    return (this->*A)(static_cast<Entity_Class *>(data), event, record);
}

template <H::Action A>
void H::Register(int slot)
{
    Set_CallBack_Function(static_cast<CallBack>(&H::Dispatch<A>), slot);
}

void H::Init_Handler_Array()
{
    Register<&H::Action_No_Action>(ACTION_NO_ACTION);
    Register<&H::Action_Interpolate_Frame_Rate>(ACTION_INTERPOLATE_FRAME_RATE);
    Register<&H::Action_Interpolate_Velocity>(ACTION_INTERPOLATE_VELOCITY);
    Register<&H::Action_Interpolate_Frame_Rate_And_Stop>(ACTION_INTERPOLATE_FRAME_RATE_AND_STOP);
    Register<&H::Action_Interpolate_Velocity_And_Exit>(ACTION_INTERPOLATE_VELOCITY_AND_EXIT);
    Register<&H::Action_Start_Transition_Interpolate_Velocity>(ACTION_START_VELOCITY);
    Register<&H::Action_Start_Transition_Interpolate_Frame_Rate>(ACTION_START_FRAME_RATE);
    Register<&H::Action_Start_Transition_Interpolate_Frame_Rate_Concatenate>(ACTION_START_FRAME_RATE_CONCATENATE);
    Register<&H::Action_Start_Transition_Interpolate_Velocity_Concatenate>(ACTION_START_VELOCITY_CONCATENATE);
    Register<&H::Action_End_Transition_Interpolate_Velocity>(ACTION_END_VELOCITY);
    Register<&H::Action_End_Transition_Interpolate_Frame_Rate>(ACTION_END_FRAME_RATE);
    Register<&H::Action_Start_Select_Animation_Interpolate_Frame_Rate>(ACTION_SELECT_FRAME_RATE);
    Register<&H::Action_Start_Select_Animation_Interpolate_Frame_Rate_Concatenate>(
        ACTION_SELECT_FRAME_RATE_CONCATENATE);
    Register<&H::Action_Start_Select_Animation_Interpolate_Frame_Rate_Set_State>(ACTION_SELECT_FRAME_RATE_SET_STATE);
    Register<&H::Action_Start_Select_Animation_Interpolate_Velocity_Set_State>(ACTION_SELECT_VELOCITY_SET_STATE);
    Register<&H::Action_Start_Select_Animation_Interpolate_Velocity_Concatenate>(ACTION_SELECT_VELOCITY_CONCATENATE);
    Register<&H::Action_Start_Select_Animation_Interpolate_Frame_Rate_Concatenate_Set_State>(
        ACTION_SELECT_FRAME_RATE_CONCATENATE_SET_STATE);
    Register<&H::Action_Set_Overlay_From_NonLoop_Animation>(ACTION_OVERLAY_FROM_NON_LOOP);
    Register<&H::Action_Set_Overlay_From_Loop_Animation>(ACTION_OVERLAY_FROM_LOOP);
}

ANIMATION_PARAMETERS &H::Record(int record)
{
    MT7_ASSERT_MSG(record >= 0 && record < Parameters_Count, ANIM_TRANSITION_UNIT, "Parameter < Parameters_Count");
    ANIMATION_PARAMETERS &p = Parameters[record];
    MT7_ASSERT_MSG(p.Selected_Cycle, ANIM_TRANSITION_UNIT, "Selected_Cycle");
    return p;
}

// ---- Tick actions ----------------------------------------------------------

// Plays the head at `fps` and, when a candidate's exit phase is passed on
// the way to the next frame's phase, chooses it and asks for the switch.
bool H::Choose_Exit_Cycle(Entity_Class *entity, int record, float fps)
{
    ANIMATION_PARAMETERS &p = Record(record);
    Anim_GetLinks().Set_Animation_fps(entity, fps);
    Animation_Class *head = Head(entity);
    const float old_phase = Phase(head);
    const double frame = head->Get_Current_Frame() + Timer.Time_Step() * fps + FRAME_NUDGE;
    const float new_phase = static_cast<float>(Fmod1(frame * head->Get_Inv_Frame_Count(), 1.0));
    for (ANIMATION_CYCLE *c = p.Cycle_List; c; c = c->Next) {
        if (Circular_Range_Compare(old_phase, new_phase, c->Exit_Phase) >= 0) {
            Queue_Done(entity);
            p.Selected_Cycle = c;
            return true;
        }
    }
    return false;
}

bool H::Action_Interpolate_Velocity(Entity_Class *entity, int, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    const float h = Step(Head(entity));
    const float v = Filtered(m->Velocity_Filter, m->Target_Velocity);
    Choose_Exit_Cycle(entity, record, v / h);
    return true;
}

bool H::Action_Interpolate_Frame_Rate(Entity_Class *entity, int, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    Choose_Exit_Cycle(entity, record, Filtered(m->Frame_Rate_Filter, m->Target_Frame_Rate));
    return true;
}

bool H::Action_Interpolate_Frame_Rate_And_Stop(Entity_Class *entity, int, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    float fps = Filtered(m->Frame_Rate_Filter, m->Target_Frame_Rate);
    if (In_Last_Frames(Head(entity))) {
        fps = 0;
        Queue_Done(entity);
        m->State_Animation = p.Selected_Cycle->Animation;
        m->Animation_State = ANIMATION_STATE_FINISHED;
    }
    Anim_GetLinks().Set_Animation_fps(entity, fps);
    return true;
}

bool H::Action_Interpolate_Velocity_And_Exit(Entity_Class *entity, int, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    Animation_Class *head = Head(entity);
    Anim_GetLinks().Set_Animation_fps(entity, Filtered(m->Velocity_Filter, m->Target_Velocity) / Step(head));
    if (In_Last_Frames(head)) {
        Queue_Done(entity);
        m->State_Animation = p.Selected_Cycle->Animation;
        m->Animation_State = p.Target_State;
    }
    return true;
}

// ---- Start actions ---------------------------------------------------------

bool H::Action_Start_Transition_Interpolate_Velocity(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    Animation_Class *head = Head(entity);
    Begin_Drive(m, event, 0, m->Velocity_Filter, head->Get_Frame_Rate() * Step(head));
    m->Target_Velocity = Record(record).Rate;
    return true;
}

bool H::Action_Start_Transition_Interpolate_Velocity_Concatenate(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    Animation_Class *head = Head(entity);
    Begin_Drive(m, event, event, m->Velocity_Filter, head->Get_Frame_Rate() * Step(head));
    m->Target_Velocity = Record(record).Rate;
    return true;
}

bool H::Action_Start_Transition_Interpolate_Frame_Rate(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    Begin_Drive(m, event, 0, m->Frame_Rate_Filter, Head(entity)->Get_Frame_Rate());
    m->Target_Frame_Rate = Record(record).Rate;
    return true;
}

bool H::Action_Start_Transition_Interpolate_Frame_Rate_Concatenate(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    Begin_Drive(m, event, event, m->Frame_Rate_Filter, Head(entity)->Get_Frame_Rate());
    m->Target_Frame_Rate = Record(record).Rate;
    return true;
}

// The common end of the starts that select the target's animation to be
// driven by frame rate: the target state is reported at once.
void H::Start_Frame_Rate_Animation(Entity_Class *entity, int record, bool loop, float fps)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    m->Target_Frame_Rate = p.Rate;
    m->Animation_State = p.Target_State;
    m->Select_Animation_And_Blend(Tree(entity), p.Selected_Cycle->Animation, loop, 0, false, false);
    Anim_GetLinks().Set_Animation_fps(entity, fps);
    Anim_GetLinks().Set_Animation_Frame(entity, p.Selected_Cycle->Entry_Phase, false);
}

bool H::Action_Start_Select_Animation_Interpolate_Frame_Rate(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    Preset(m->Frame_Rate_Filter, 0);
    m->Last_Active_Signal_ = event;
    Start_Frame_Rate_Animation(entity, record, Record(record).Loop, 0);
    return true;
}

bool H::Action_Start_Select_Animation_Interpolate_Frame_Rate_Set_State(Entity_Class *entity, int event, int record)
{
    Action_Start_Select_Animation_Interpolate_Frame_Rate(entity, event, record);
    Animation_Manager_Class *m = Manager(entity);
    m->Last_Control = 0;
    m->State_Animation = Record(record).Selected_Cycle->Animation;
    return true;
}

bool H::Action_Start_Select_Animation_Interpolate_Frame_Rate_Concatenate(Entity_Class *entity, int event,
                                                                          int record)
{
    Begin_Drive(Manager(entity), event, event, Manager(entity)->Frame_Rate_Filter, 0);
    Start_Frame_Rate_Animation(entity, record, false, 0);
    return true;
}

bool H::Action_Start_Select_Animation_Interpolate_Frame_Rate_Concatenate_Set_State(Entity_Class *entity, int event,
                                                                                    int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    Begin_Drive(m, event, event, m->Frame_Rate_Filter, p.Rate);
    m->State_Animation = p.Selected_Cycle->Animation;
    Start_Frame_Rate_Animation(entity, record, false, p.Rate);
    return true;
}

bool H::Action_Start_Select_Animation_Interpolate_Velocity_Set_State(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    const ANIMATION_CYCLE *c = p.Selected_Cycle;
    m->Last_Active_Signal_ = event;
    m->Last_Control = 0;
    m->Target_Velocity = p.Rate;
    m->Animation_State = p.Target_State;
    m->State_Animation = c->Animation;
    const float fps = Output(m->Velocity_Filter) / Step(Head(entity));
    m->Select_Animation_And_Blend(Tree(entity), c->Animation, p.Loop, fps, false, false);
    return true;
}

bool H::Action_Start_Select_Animation_Interpolate_Velocity_Concatenate(Entity_Class *entity, int event, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    m->Last_Control = event;
    m->Last_Active_Signal_ = event;
    m->Target_Velocity = p.Rate;
    const float fps = Output(m->Velocity_Filter) / Step(Head(entity));
    m->Select_Animation_And_Blend(Tree(entity), p.Selected_Cycle->Animation, false, fps, false, false);
    Anim_GetLinks().Set_Animation_fps(entity, fps);
    Anim_GetLinks().Set_Animation_Frame(entity, 0, false);
    return true;
}

// ---- End actions -----------------------------------------------------------

bool H::Action_End_Transition_Interpolate_Velocity(Entity_Class *entity, int, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    const ANIMATION_CYCLE *c = p.Selected_Cycle;
    m->Select_Animation_And_Blend(Tree(entity), c->Animation, p.Loop, 0, false, false);
    // The speed carries over into the new animation at its own step.
    Anim_GetLinks().Set_Animation_fps(entity, Output(m->Velocity_Filter) / Step(Head(entity)));
    Anim_GetLinks().Set_Animation_Frame(entity, c->Entry_Phase, false);
    m->Animation_State = p.Target_State;
    m->State_Animation = c->Animation;
    return true;
}

bool H::Action_End_Transition_Interpolate_Frame_Rate(Entity_Class *entity, int, int record)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    const ANIMATION_CYCLE *c = p.Selected_Cycle;
    m->Select_Animation_And_Blend(Tree(entity), c->Animation, p.Loop, 0, false, false);
    m->Animation_State = p.Target_State;
    m->State_Animation = c->Animation;
    // A looping target plays on at its own rate. Nothing drives the filter
    // once the transition is over, so the rate it had reached stayed for
    // good: a crouch left from a still stand at its first exit phase looped
    // at the three frames a second the filter had come to from 0. A target
    // played once goes on through the filter's ticks to its end. (Every
    // transition presets the filter as it starts.)
    Anim_GetLinks().Set_Animation_fps(entity, p.Loop ? p.Rate : Output(m->Frame_Rate_Filter));
    Anim_GetLinks().Set_Animation_Frame(entity, c->Entry_Phase, false);
    return true;
}

bool H::Action_No_Action(Entity_Class *, int, int)
{
    return true;
}

// ---- Overlays --------------------------------------------------------------

// The machine goes straight back to the source state (the done event is
// queued first); the overlay then plays on its part while the entity stays
// in that state, and the overlay control, sent again every frame, checks
// here whether the overlay has finished.
bool H::Set_Overlay(Entity_Class *entity, int event, int record, bool from_loop)
{
    Animation_Manager_Class *m = Manager(entity);
    ANIMATION_PARAMETERS &p = Record(record);
    Queue_Done(entity);
    m->Last_Control = 0;
    m->Last_Active_Signal_ = event;
    m->Overlay_Control = event;
    if (m->Overlay_In_Progress) {
        MT7_ASSERT_MSG(m->Overlay_Part, ANIM_TRANSITION_UNIT, "Obj");
        Animation_Class *a = m->Overlay_Part->Get_Animation();
        if (a && In_Last_Frames(a)) {
            Animation_Class *head = Head(entity);
            const float resume = from_loop ? Phase(head) : NON_LOOP_RESUME_PHASE;
            m->Select_Animation_And_Blend(Tree(entity), m->Selected_Animation, true, head->Get_Frame_Rate(), false, true);
            Anim_GetLinks().Set_Animation_Frame(entity, resume, false);
            End_Overlay(m);
        } else if (!a || Phase(a) < OVERLAY_RESTART_PHASE) {
            End_Overlay(m);
        }
        return true;
    }
    char code[sizeof p.Body_Part + 1] = {};
    std::memcpy(code, p.Body_Part, sizeof p.Body_Part);
    Hierarchy_Object_Class *part = Tree(entity)->FindBodyPart(code);
    if (!part)
        return true;
    m->Overlay_Part = part;
    const int32_t selected = m->Selected_Animation;
    m->Select_Animation_And_Blend(part, p.Selected_Cycle->Animation, false, p.Rate, from_loop, true);
    m->Selected_Animation = selected;
    m->Overlay_In_Progress = true;
    return true;
}

bool H::Action_Set_Overlay_From_NonLoop_Animation(Entity_Class *entity, int event, int record)
{
    return Set_Overlay(entity, event, record, false);
}

bool H::Action_Set_Overlay_From_Loop_Animation(Entity_Class *entity, int event, int record)
{
    return Set_Overlay(entity, event, record, true);
}
