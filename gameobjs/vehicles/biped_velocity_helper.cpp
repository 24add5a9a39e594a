/*
 * Puts a node between a walking unit and the root of its model, and turns the progress of the
 * walking animation into footstep sounds, splashes and dust. The node finds the unit as its parent
 * and the animation on its child, so both links must stand for its methods to work.
 * SetFootStepFrames supplies the two phases that Submit_FootStep_Sound compares with
 * Walking_Phase.
 */
#include "gameobjs/vehicles/biped_velocity_helper.h"

#include "dynamics/particles.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/vehicles/universal_joint.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "math3d/animatn.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

namespace {

const char VELOCITY_NODE_NAME[] = "Vel_Node";
// Without a surface record: the dust index of "no dust".
constexpr unsigned char NO_SURFACE_DUST = 2;
// The last frames of a walking animation lie outside the cycle's phases.
constexpr int32_t STEP_TRIM_FRAMES = 10;
// The step sound sits this far to the side of the stepping foot.
constexpr double STEP_SOUND_SIDE = 2.0;
enum { FIRST_FOOT = 1, SECOND_FOOT = -1 };

// A gear or soldier struck down waits out its death where it stands: its
// feet make no more steps (a dead one none either).
bool Struck_Down(const Biped_Gear_Class &unit)
{
    if (unit.IsDead())
        return true;
    if (const auto *gear = dynamic_cast<const CGear *>(&unit))
        return gear->IsDying();
    if (const auto *soldier = dynamic_cast<const CInfantery *>(&unit))
        return soldier->IsDying();
    return false;
}

}   // namespace

Biped_Velocity_Helper_Class::Biped_Velocity_Helper_Class(Hierarchy_Object_Class *gear)
    : Hierarchy_Object_Class(VELOCITY_NODE_NAME), displacement(0.0, 0.0, 0.0), firstStepPhase(0.0f),
      secondStepPhase(0.0f), firstFootDown(false), secondFootDown(false), steppedLastCall(false)
{
    if (!gear)
        return;
    // An existing model root becomes this node's child; a unit without a model gets the node as
    // its only child. With a null unit the node stays unattached.
    if (Hierarchy_Object_Class *root = gear->Get_Child()) {
        Joint_Insert_Above(this, root);
    } else {
        Set_Parent(gear);
        gear->Set_Child(this);
    }
    bSphere = gear->Get_bSphere();
}

void Biped_Velocity_Helper_Class::Simulate(double dt)
{
    // Passes the step on to the sibling only. The model below is not moved here but by
    // Advance_Model, so its caller decides when the animation runs.
    if (Hierarchy_Object_Class *next = Get_Sibling())
        next->Simulate(dt);
}

void Biped_Velocity_Helper_Class::Advance_Model(double dt)
{
    if (Hierarchy_Object_Class *root = Get_Child())
        root->Simulate(dt);
}

void Biped_Velocity_Helper_Class::SetFootStepFrames(float a, float b)
{
    // The values are compared with Walking_Phase, so they are fractions of the trimmed cycle, not
    // frame numbers. They may come in either order; the smaller is stored first.
    firstStepPhase = a < b ? a : b;
    secondStepPhase = a < b ? b : a;
}

int Biped_Velocity_Helper_Class::Get_State()
{
    Entity_Class *gear = dynamic_cast<Entity_Class *>(Get_Parent());
    Animation_Manager_Class *manager = gear ? gear->GetAnimationManager() : nullptr;
    // -1 stands for no state: the parent is not an entity or has no animation manager.
    return manager ? manager->Get_Current_State() : -1;
}

bool Biped_Velocity_Helper_Class::Walking_Phase(float &phase)
{
    Animation_Class *animation = Get_Child() ? Get_Child()->Get_Animation() : nullptr;
    ANIMATION_DATA *data = animation ? animation->Get_Key_Frames_Data() : nullptr;
    if (!data)
        return false;
    // An animation too short to leave its last frames out runs over all
    // of them (a zero or negative span would give no phase at all).
    int32_t span = data->Frame_Count - STEP_TRIM_FRAMES;
    if (span <= 0)
        span = data->Frame_Count > 0 ? data->Frame_Count : 1;
    // With 40 frames the span is 30, so frame 15 gives 0.5 and the trimmed last frames give 1.0
    // and above.
    phase = animation->Get_Current_Frame() / static_cast<float>(span);
    return true;
}

void Biped_Velocity_Helper_Class::Submit_FootStep_Sound(Biped_Gear_Class *gear, float)
{
    if (!gear || !gear->Get_GroundContact() || Struck_Down(*gear))
        return;
    C3DNoise *sound = gear->GetStepsSound();
    unsigned int colour = psPARTICLE_WHITE;
    unsigned char dustIndex = NO_SURFACE_DUST;
    if (const TSurfaceInfo *surface = gear->GetSurfaceInfo()) {
        // The ground's own sound replaces the unit's step sound; if the surface has none, the
        // unit's stays, while colour and dust still come from the surface.
        if (C3DNoise *ground = dynamic_cast<C3DNoise *>(surface->waveSound))
            sound = ground;
        colour = surface->dustColorWord;
        dustIndex = surface->dustIndex;
    }
    if (!sound)
        return;
    float phase = 0.0f;
    if (!Walking_Phase(phase))
        return;

    int side = 0;
    // The later phase is tested first, because a phase beyond it is beyond the earlier one too.
    if (phase > secondStepPhase && !secondFootDown) {
        secondFootDown = true;
        firstFootDown = false;
        side = SECOND_FOOT;
    } else if (phase > firstStepPhase && !firstFootDown) {
        firstFootDown = true;
        secondFootDown = false;
        side = FIRST_FOOT;
    }

    const bool space = Terrain && Terrain->Is_Space();
    // In water means that the water level lies above the unit's origin, not above its feet.
    const bool inWater = static_cast<float>(GetWaterLevel()) > gear->Get_Transform()->p[1];
    if (side != 0 && inWater && !Global_Lava_Mission && !space)
        gear->Emit_Foot_Splash_Effect(side);
    // A call right after one that registered a step plays no sound and raises no dust.
    if (side != 0 && !steppedLastCall) {
        const Vector_3D_Class right = gear->Get_Transform()->Row(0);
        // The second foot's sound lies 2 units along the unit's first axis, the first foot's 2
        // units the other way.
        const double along = side == SECOND_FOOT ? STEP_SOUND_SIDE : -STEP_SOUND_SIDE;
        gear->Play_Step_Sound(sound, Vector_3D_Class(right.x * along, right.y * along, right.z * along));
        if (!inWater && !space)
            gear->Emit_Foot_Puff_Effect(colour, dustIndex);
    }
    steppedLastCall = side != 0;
}
