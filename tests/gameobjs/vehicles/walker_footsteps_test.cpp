// The walking gear's footsteps: its velocity node in the model tree, the
// foot phases, the step sounds that play (on a juke box over the null
// device) and the splashes in the water.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "math3d/animatn.h"
#include "models/animation.h"
#include "terrain/water.h"
#include "tests/sound/sound_fixture.h"
#include "util/processor.h"

namespace walker_footsteps_test {

namespace {

// A gear without a definition, its footstep state open to the test; its
// model root is a bare part animated by the test.
class Step_Gear : public CGear {
public:
    Step_Gear() : CGear(Name(), false, nullptr, nullptr, nullptr)
    {
        groundContact = true;
        Transform.p[1] = 20.0;   // well above the water
    }
    static char *Name()
    {
        static char name[] = "stepper";
        return name;
    }
    void Set_Foot_Phases(float left, float right)
    {
        leftFootSound = left;
        rightFootSound = right;
        Set_Walker_Physics();
        groundContact = true;   // the rebuilt body starts in the air
    }
    void Take_Steps_Sound(C3DNoise *sound) { stepsSound = sound; }
    void Set_Ground_Contact(bool on) { groundContact = on; }
    void Set_Dead(bool on) { dead = on ? 1 : 0; }
    void Set_Dying(bool on) { dying = on; }
    void Set_Height(double y) { Transform.p[1] = y; }
    bool Last_Splash_Side() const { return lastSplashSide; }
};

// Thirty frames: the walking cycle runs over the first twenty.
ANIMATION_DATA *Thirty_Frames()
{
    std::vector<ROTATION_KEY_FRAME> r = {{0, 1, 0, 0, 0}, {29, 1, 0, 0, 0}};
    std::vector<TRANSLATION_KEY_FRAME> t = {{0, 0, 0, 0}, {29, 0, 0, 0}};
    std::string name = "walk";
    return new ANIMATION_DATA(&name[0], 2, r.data(), 2, t.data(), false, 1, 1, 1);
}

class WalkerFootsteps : public Sound_Test {
protected:
    void SetUp() override
    {
        Sound_Test::SetUp();
        init_rsqrt_table();
        Water_Initialize();
        Global_Lava_Mission = false;
        gear.reset(new Step_Gear);
        // The model root under the velocity node, one frame a second.
        Biped_Velocity_Helper_Class *node = gear->GetVelocityNode();
        ASSERT_NE(node, nullptr);
        root = new Hierarchy_Object_Class("root");
        root->Set_Parent(node);
        node->Set_Child(root);
        ANIMATION_DATA *data = Thirty_Frames();
        root->Set_Animation(data);
        data->Release();
        root->Get_Animation()->Set_Frame_Rate(1.0f);
    }
    void TearDown() override
    {
        gear.reset();
        Sound_Test::TearDown();
    }
    // The root's animation moved on by `frames`, then one footstep call.
    void Walk(float frames)
    {
        Matrix_3D_Class pose;
        root->Get_Animation()->Next_Frame(nullptr, pose, frames);
        gear->GetVelocityNode()->Submit_FootStep_Sound(gear.get(), 0.1f);
    }
    // A step sound for the gear; the juke box holds the copies it plays.
    C3DNoise *Give_Step_Sound()
    {
        C3DNoise *s = JukeBox->ReserveSound("boom1.wav", false);
        gear->Take_Steps_Sound(s);
        return s;
    }

    struct Gear_Deleter {
        void operator()(Step_Gear *g) const { g->Release(); }
    };
    std::unique_ptr<Step_Gear, Gear_Deleter> gear;
    Hierarchy_Object_Class *root = nullptr;
};

}  // namespace

TEST(WalkerVelocityNode, SitsBetweenTheGearAndItsModelRoot)
{
    Hierarchy_Object_Class *gear = new Hierarchy_Object_Class("gear");
    Hierarchy_Object_Class *root = new Hierarchy_Object_Class("root");
    Hierarchy_Object_Class *other = new Hierarchy_Object_Class("other");
    gear->Set_Child(root);
    root->Set_Parent(gear);
    root->Set_Sibling(other);
    other->Set_Parent(gear);
    gear->Set_bSphere(0.0f, 1.0f, 0.0f, 3.5f);
    Biped_Velocity_Helper_Class *node = new Biped_Velocity_Helper_Class(gear);
    EXPECT_EQ(gear->Get_Child(), node);
    EXPECT_EQ(node->Get_Parent(), gear);
    EXPECT_EQ(node->Get_Child(), root);
    EXPECT_EQ(root->Get_Parent(), node);
    EXPECT_EQ(root->Get_Sibling(), nullptr);
    EXPECT_EQ(node->Get_Sibling(), other);
    EXPECT_EQ(gear->FindBodyPart("Vel_Node"), node);
    EXPECT_DOUBLE_EQ(node->Get_bSphere().radius, 3.5);
    gear->Release();
}

TEST(WalkerVelocityNode, FootPhasesAreStoredSmallerFirst)
{
    Biped_Velocity_Helper_Class *node = new Biped_Velocity_Helper_Class(nullptr);
    struct Case {
        float a, b, first, second;
    } cases[] = {{0.7f, 0.2f, 0.2f, 0.7f}, {0.2f, 0.7f, 0.2f, 0.7f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    for (const Case &c : cases) {
        node->SetFootStepFrames(c.a, c.b);
        EXPECT_FLOAT_EQ(node->GetFirstStepPhase(), c.first);
        EXPECT_FLOAT_EQ(node->GetSecondStepPhase(), c.second);
    }
    EXPECT_EQ(node->Get_State(), -1);   // no gear, no animation manager
    node->Release();
}

TEST_F(WalkerFootsteps, TheGearMakesItsNodeOnceWithItsFootPhases)
{
    Biped_Velocity_Helper_Class *node = gear->GetVelocityNode();
    EXPECT_EQ(gear->Get_Child(), node);
    // The definition's left 0.7 and right 0.2: phases 0.2 and 0.7; built
    // again, the gear keeps its node.
    gear->Set_Foot_Phases(0.7f, 0.2f);
    EXPECT_EQ(gear->GetVelocityNode(), node);
    EXPECT_FLOAT_EQ(node->GetFirstStepPhase(), 0.2f);
    EXPECT_FLOAT_EQ(node->GetSecondStepPhase(), 0.7f);
}

// Phases 0.2 and 0.7 of a 30-frame walk (its cycle over 20 frames): the
// first foot at frame 4, the second at 14; the first foot's sound sits 2 m
// to the gear's left, the second's 2 m to its right.
TEST_F(WalkerFootsteps, EachFootStepsOnceAtItsPhaseOnItsSide)
{
    EarJukeBox &box = Open();
    ASSERT_EQ(root->Get_Animation()->Get_Key_Frames_Data()->Frame_Count, 30);
    gear->Set_Foot_Phases(0.7f, 0.2f);
    C3DNoise *step = Give_Step_Sound();
    ASSERT_NE(step, nullptr);
    struct Case {
        float frames;       // moved on before the call
        size_t playing;     // step copies playing after the box's step
        double x;           // the sound's offset along the gear's right
    } cases[] = {
        {3.0f, 0, 0.0},    // phase 0.15: no foot yet
        {2.0f, 1, -2.0},   // 0.25: the first foot
        {1.0f, 1, -2.0},   // 0.30: down already
        {9.0f, 2, 2.0},    // 0.75: the second foot
        {1.0f, 2, 2.0},
    };
    for (const Case &c : cases) {
        Walk(c.frames);
        Step();
        EXPECT_EQ(box.PlayingCount(), c.playing) << c.frames;
        if (c.playing > 0) {
            EXPECT_DOUBLE_EQ(step->GetPosition().x, c.x) << c.frames;
            EXPECT_EQ(step->GetRefObj(), gear.get());
        }
    }
}

// A definition that names no foot phases leaves them at 0 and 0.5: in a
// 20-frame cycle the first foot falls just after its start and the second
// past half-way, each heard. Both at 0, every call after the first found a
// step right after a step, and the walk fell silent.
TEST_F(WalkerFootsteps, WithoutPhasesInItsDefinitionTheFeetFallAtTheStartAndTheMiddle)
{
    EarJukeBox &box = Open();
    Biped_Velocity_Helper_Class *node = gear->GetVelocityNode();
    EXPECT_FLOAT_EQ(node->GetFirstStepPhase(), 0.0f);
    EXPECT_FLOAT_EQ(node->GetSecondStepPhase(), 0.5f);
    Give_Step_Sound();
    Walk(5.0f);    // 0.25: the first foot
    Step();
    EXPECT_EQ(box.PlayingCount(), 1u);
    Walk(3.0f);    // 0.40: no foot
    Walk(3.0f);    // 0.55: the second foot
    Step();
    EXPECT_EQ(box.PlayingCount(), 2u);
}

// A step right after a step (a long frame past both phases) makes no sound
// of its own.
TEST_F(WalkerFootsteps, AStepRightAfterAStepIsSilent)
{
    EarJukeBox &box = Open();
    gear->Set_Foot_Phases(0.2f, 0.7f);
    Give_Step_Sound();
    Walk(15.0f);   // 0.75: the second foot
    Walk(0.0f);    // still 0.75: the first foot's turn, silent
    Step();
    EXPECT_EQ(box.PlayingCount(), 1u);
    Walk(0.0f);    // both down: no step
    Walk(0.0f);
    Step();
    EXPECT_EQ(box.PlayingCount(), 1u);
}

// Struck down, waiting out its death delay, a gear's feet are still.
TEST_F(WalkerFootsteps, ADyingGearMakesNoStep)
{
    EarJukeBox &box = Open();
    gear->Set_Foot_Phases(0.2f, 0.7f);
    Give_Step_Sound();
    gear->Set_Dying(true);
    Walk(5.0f);    // past the first foot's phase
    Walk(10.0f);   // past the second's
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u);
}

TEST_F(WalkerFootsteps, NoStepInTheAirWhenDeadOrWithoutASound)
{
    EarJukeBox &box = Open();
    gear->Set_Foot_Phases(0.2f, 0.7f);
    Walk(5.0f);   // no sound given yet
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u);
    Give_Step_Sound();
    gear->Set_Ground_Contact(false);
    Walk(10.0f);
    gear->Set_Ground_Contact(true);
    gear->Set_Dead(true);
    Walk(0.0f);
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u);
    gear->Set_Dead(false);
    Walk(0.0f);   // phase 0.75: the second foot now
    Step();
    EXPECT_EQ(box.PlayingCount(), 1u);
}

// Standing in water (the level at 9) the feet splash in turn; a lava
// mission's "water" does not splash.
TEST_F(WalkerFootsteps, FeetInTheWaterSplashInTurnButNotInLava)
{
    Open();
    gear->Set_Foot_Phases(0.2f, 0.7f);
    Give_Step_Sound();
    gear->Set_Height(8.0);
    ASSERT_TRUE(gear->Last_Splash_Side());
    Walk(5.0f);   // the first foot (+1): same side as the last, no splash
    EXPECT_TRUE(gear->Last_Splash_Side());
    Walk(10.0f);  // the second foot (-1)
    EXPECT_FALSE(gear->Last_Splash_Side());
    Global_Lava_Mission = true;
    Walk(10.0f);  // wraps to phase 0.25: the first foot
    EXPECT_FALSE(gear->Last_Splash_Side());
    Global_Lava_Mission = false;
}

// A ground's step sound is shared by every gear on it and follows the last
// gear that stepped with it. When that gear goes, the sound and its copy
// still playing stay where the gear was (no longer following it); when
// another gear stepped with it since, the sound stays that gear's.
TEST_F(WalkerFootsteps, ASharedStepSoundStaysBehindTheGearThatGoes)
{
    EarJukeBox &box = Open();
    C3DNoise *ground = JukeBox->ReserveSound("boom1.wav", false);
    ASSERT_NE(ground, nullptr);
    Step_Gear *first = new Step_Gear;
    first->Get_Transform()->p[0] = 30.0;
    first->Play_Step_Sound(ground, Vector_3D_Class(2.0, 0.0, 0.0));
    Step();
    ASSERT_EQ(box.PlayingCount(), 1u);
    C3DNoise *copy = box.PlayingList()[0];
    ASSERT_EQ(copy->GetRefObj(), first);
    ASSERT_EQ(ground->GetRefObj(), first);
    first->Release();
    EXPECT_EQ(ground->GetRefObj(), nullptr);
    EXPECT_DOUBLE_EQ(ground->GetPosition().x, 32.0);
    EXPECT_DOUBLE_EQ(ground->GetPosition().y, 20.0);
    EXPECT_EQ(copy->GetRefObj(), nullptr);
    EXPECT_DOUBLE_EQ(copy->GetPosition().x, 32.0);
    Step();   // the copy plays on where the gear was

    Step_Gear *second = new Step_Gear;
    second->Play_Step_Sound(ground, Vector_3D_Class(-2.0, 0.0, 0.0));
    gear->Play_Step_Sound(ground, Vector_3D_Class(2.0, 0.0, 0.0));
    second->InstantDeath();
    second->Release();
    EXPECT_EQ(ground->GetRefObj(), gear.get()) << "the sound went on with the gear that stepped last";
    Step();
    gear.reset();
    EXPECT_EQ(ground->GetRefObj(), nullptr);
    Step();
    ground->Release();
}

}  // namespace walker_footsteps_test
