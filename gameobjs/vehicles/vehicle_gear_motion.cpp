// How a piloted gear's animation moves it: each step the model under the
// velocity node plays on, the root's displacement is taken from it and the
// model is pinned back over the gear; walking states turn that displacement
// into the ground step the physics adds, jumps light the jets, skating
// leans with the steer. The posture also sets how visible the gear is.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dynamics/particles.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "models/anim_manager.h"
#include "gameobjs/world/configuration.h"
#include "models/animation.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

namespace {

// Turns animation into movement once per step. ComputeAnimationTranslationDelta looks up a gait
// for the velocity node's state, advances the model, stores the step in the node's displacement
// and shifts the node so that the model stays over the gear. Only the walking, sliding and
// stepping gaits return a move for the physics to add; the others return zero. Between steps the
// gear remembers its skating lean in gaitBlend and, in gaitFirst, whether the current jump has
// already fired its burn.
constexpr float GEAR_STANCE_STAND = 0.15f;
constexpr float GEAR_STANCE_CROUCH = 0.25f;
constexpr float GEAR_STANCE_KNEEL = 0.4f;
constexpr double GEAR_GAIT_CONSTANT = 0.45;     // seconds of a jet jump's burn
constexpr double GEAR_LEAN_STEER = 0.01;
constexpr float GEAR_LEAN_GAIN = 0.25f;
constexpr float GEAR_LEAN_DECAY = 0.93f;
constexpr float GEAR_LEAN_LIMIT = 0.5f;
constexpr float GEAR_LEAN_FRAME_MIN = 0.02f, GEAR_LEAN_FRAME_MAX = 0.98f;

// The jets: two flames under the back-pack part, fore and aft of it.
const char GEAR_JET_PART[] = "GAS";
const char GEAR_JET_FLAME[] = "JUMP_JET";
const char GEAR_JET_WATER[] = "JUMP_JET_WATER";
const char GEAR_JET_DUST[] = "JUMP_JET_DUST";
constexpr float GEAR_JET_FLAME_SIZE = 1.0f;
const Vector_3D_Class GEAR_JET_FLAME_AT[2] = {Vector_3D_Class(0.0, 0.3, -0.4), Vector_3D_Class(0.0, 0.3, 0.4)};
// Dust without a surface record under the gear.
constexpr unsigned int GEAR_JET_DUST_COLOUR = 0x6E6E80;

// The gaits differ in three ways: whether the step returns a ground move, whether the lean is
// reset, and whether the stance changes how visible the gear is.
enum Gear_Gait { GAIT_STILL, GAIT_POSE, GAIT_WALK, GAIT_SLIDE, GAIT_STEP, GAIT_SKATE, GAIT_JUMP, GAIT_JET, GAIT_OTHER };

// What a posture (0 to 36) does with the animation.
Gear_Gait Gear_Gait_Of(int posture)
{
    switch (posture) {
    case 0:
        return GAIT_STILL;
    case 3:
    case 4:
    case 19:
    case 20:
        return GAIT_POSE;
    case 1:
    case 2:
    case 7:
    case 8:
    case 12:
    case 15:
    case 24:
    case 29:
        return GAIT_WALK;
    case 5:
    case 6:
    case 27:
    case 28:
        return GAIT_SLIDE;
    case 14:
    case 17:
    case 31:
        return GAIT_STEP;
    case 9:
        return GAIT_SKATE;
    case 13:
        return GAIT_JUMP;
    case 16:
    case 30:
        return GAIT_JET;
    default:
        return GAIT_OTHER;
    }
}

int Gear_Start_Effect(const char *name, const Vector_3D_Class &at, float size, Hierarchy_Object_Class *parent,
                      const Matrix_3D_Class &orientation, unsigned int colour)
{
    char text[32];
    // The effect call wants a writable string, hence the copy; a name longer than 31 characters
    // would be cut short.
    snprintf(text, sizeof text, "%s", name);
    return Gear_Effect(text, at, size, parent, orientation, 1, colour);
}

}  // namespace

// The death blast goes through this pointer as well as the jets, so replacing it redirects both.
int (*Gear_Effect)(char *name, const Vector_3D_Class &position, float scale, Hierarchy_Object_Class *parent,
                   const Matrix_3D_Class &matrix, int fieldSign, unsigned int colour) = psCreateParticleEffect;

// A plain call, made for a jump without jets, gives no flames and no dust, only spray when the
// feet are under water. Without the named part the flames hang on the gear itself.
void CGear::Emit_Jump_Jet_Effect(bool plain)
{
    if (!plain) {
        Hierarchy_Object_Class *jets = FindBodyPart(GEAR_JET_PART);
        for (const Vector_3D_Class &at : GEAR_JET_FLAME_AT) {
            const Matrix_3D_Class placement(at, Vector_3D_Class(0.0, 0.0, 1.0), Vector_3D_Class(1.0, 0.0, 0.0));
            Gear_Start_Effect(GEAR_JET_FLAME, at, GEAR_JET_FLAME_SIZE, jets ? jets : this, placement,
                              psPARTICLE_WHITE);
        }
    }
    // Spray and dust stay where they rise (their emitters do not follow
    // the gear): world positions above the gear's feet.
    const float r = static_cast<float>(Get_bSphere().radius);
    const Vector_3D_Class feet = Transform.Position();
    auto above = [&feet](double up) { return Vector_3D_Class(feet.x, feet.y + up, feet.z); };
    const double water = GetWaterLevel();
    if (feet.y < water) {
        // Spray height depends on how deep the feet are against a third of the radius. With radius
        // 3 and depth 2.5 there are two sprays, 1 and 1.5 above the feet; with depth 0.4 there is
        // one, right at the surface. Water never raises dust, so the branch returns.
        const double w = water - feet.y, h = r / 3.0;
        const Matrix_3D_Class upright;
        if (w > h) {
            Gear_Start_Effect(GEAR_JET_WATER, above(h), r, this, upright, psPARTICLE_WHITE);
            Gear_Start_Effect(GEAR_JET_WATER, above(1.5 * h), r, this, upright, psPARTICLE_WHITE);
        } else {
            Gear_Start_Effect(GEAR_JET_WATER, above(w), r, this, upright, psPARTICLE_WHITE);
        }
        return;
    }
    // Dust rises only in clear conditions, and a missing configuration counts as such.
    const int weather = Global_Config ? Global_Config->GetWeatherState() : WEATHER_NONE;
    if (plain || weather != WEATHER_NONE)
        return;
    const unsigned int colour = surfaceInfo ? surfaceInfo->dustColorWord : GEAR_JET_DUST_COLOUR;
    Gear_Start_Effect(GEAR_JET_DUST, feet, r, this, Matrix_3D_Class(), colour);
}

void CGear::Set_Stance(float factor)
{
    // Stance and stealth rating are set together so that visibility keeps up with the posture.
    stanceFactor = factor;
    SetStealthRating(factor);
}

Vector_3D_Class CGear::ComputeAnimationTranslationDelta(double dt)
{
    const Vector_3D_Class zero(0.0, 0.0, 0.0);
    Biped_Velocity_Helper_Class *node = velocityNode;
    Hierarchy_Object_Class *root = node ? node->Get_Child() : nullptr;
    Animation_Class *animation = root ? root->Get_Animation() : nullptr;
    // Without a node, a model or an animation there is nothing to play, and the gear's fields are
    // left as they were.
    if (!animation)
        return zero;
    // Cleared on every step, so it stays true only while the slide gait sets it again.
    sliding = false;
    const int state = node->Get_State();
    Gear_Gait gait = state == GEAR_ANIM_STATE_IDLE ? GAIT_STILL : Gear_Gait_Of(Gear_Posture(state));
    const int posture = Gear_Posture(state);
    auto advance = [&] { node->Advance_Model(dt); };
    auto take_step = [&] { node->displacement = animation->Get_Linear_Step(); };
    auto pin = [&] {
        // Moving the node by the opposite of the root's x and z cancels the animation's travel: a
        // root at 0.2 and 1.5 puts the node at -0.2 and -1.5. Height is left alone so the body
        // still rises and sinks. It must follow the advance, which moves the root.
        node->Transform.p[0] = -root->Transform.p[0];
        node->Transform.p[1] = 0.0;
        node->Transform.p[2] = -root->Transform.p[2];
    };
    auto follow_ground = [&] {
        // Playback speeds up with the ground speed so that the feet keep pace. It is called after
        // the advance, so the new rate serves the next step.
        if (animationManager)
            Set_Animation_fps(static_cast<float>(animationManager->Get_Animation_fpm(this) * GetGroundSpeed()));
    };
    switch (gait) {
    case GAIT_STILL:
        // The idle state shares this gait but keeps the stance that the previous posture set.
        if (state != GEAR_ANIM_STATE_IDLE)
            Set_Stance(GEAR_STANCE_STAND);
        advance();
        node->displacement = zero;
        pin();
        gaitBlend = 0.0f;
        return zero;
    case GAIT_POSE:
        Set_Stance(posture == GEAR_ANIM_STATE_CROUCH ? GEAR_STANCE_CROUCH : GEAR_STANCE_KNEEL);
        advance();
        take_step();
        pin();
        gaitBlend = 0.0f;
        stepping = false;
        return zero;
    case GAIT_WALK:
    case GAIT_SLIDE:
    case GAIT_STEP: {
        gaitBlend = 0.0f;
        // Any walk readies the next jump's burn.
        gaitFirst = false;
        if (gait != GAIT_STEP) {
            if (gait == GAIT_SLIDE)
                sliding = true;
            else
                Set_Stance(GEAR_STANCE_STAND);
        }
        node->Submit_FootStep_Sound(this, static_cast<float>(dt));
        advance();
        take_step();
        pin();
        follow_ground();
        const Vector_3D_Class D = node->displacement;
        // The velocity is turned into the gear's own axes so that the distance it already covers
        // can be taken off the animation's step. With a step of -0.10, dt 0.05 and a velocity of
        // -1 along z, the result is -0.05, and the two together make the full -0.10. The remainder
        // is turned back into world axes.
        const Vector_3D_Class b = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
        stepping = true;
        return Transform.Rotate_Vector(Vector_3D_Class(D.x, 0.0, D.z - dt * b.z));
    }
    case GAIT_SKATE: {
        advance();
        // The lean follows the stick as the last Compute_Movement left it.
        const double k = stickTurn;
        // Past the dead zone the lean builds up by a quarter of throttle times turn; otherwise it
        // fades by 7 percent a step. Full throttle with a turn of 0.5 adds 0.125, reaching the
        // limit of 0.5 in four steps.
        if (std::fabs(k) > GEAR_LEAN_STEER)
            gaitBlend += static_cast<float>(std::fabs(stickThrottle) * GEAR_LEAN_GAIN * k);
        else
            gaitBlend *= GEAR_LEAN_DECAY;
        gaitBlend = std::clamp(gaitBlend, -GEAR_LEAN_LIMIT, GEAR_LEAN_LIMIT);
        // The lean picks a frame instead of letting the animation run: upright is 0.5, and a lean
        // of 0.125 shows 0.375. The clamp keeps it off both ends of the clip.
        Set_Animation_Frame(std::clamp(0.5f - gaitBlend, GEAR_LEAN_FRAME_MIN, GEAR_LEAN_FRAME_MAX), false);
        pin();
        // The displacement comes from the ground speed, not from the clip, whose frame is set by
        // the lean.
        node->displacement = Vector_3D_Class(0.0, 0.0, -dt * GetGroundSpeed());
        stepping = true;
        return zero;
    }
    case GAIT_JUMP:
    case GAIT_JET: {
        gaitBlend = 0.0f;
        // Burn time, sound and effects are set off once per jump; the flag stays up until a
        // walking gait clears it.
        if (!gaitFirst) {
            gaitFirst = true;
            const bool space = Terrain && Terrain->Is_Space();
            if (gait == GAIT_JUMP) {
                // A plain jump gets half the burn of a jet jump, 0.225 against 0.45 seconds.
                jetBurnTime = GEAR_GAIT_CONSTANT * 0.5;
                if (!space)
                    Emit_Jump_Jet_Effect(true);
            } else {
                jetBurnTime = GEAR_GAIT_CONSTANT;
                if (jumpJetSound && JukeBox) {
                    // Attached to the gear so that the sound travels with it through the jump.
                    jumpJetSound->AttachObject(this, false);
                    JukeBox->PlaySound(jumpJetSound);
                }
                if (!space)
                    Emit_Jump_Jet_Effect(false);
            }
        }
        if (gait == GAIT_JUMP)
            node->Submit_FootStep_Sound(this, static_cast<float>(dt));
        advance();
        take_step();
        pin();
        if (gait == GAIT_JUMP)
            follow_ground();
        stepping = true;
        return zero;
    }
    case GAIT_OTHER:
    default:
        // Remaining postures play on and record their displacement, but stepping is off and no
        // ground move is returned.
        advance();
        take_step();
        pin();
        stepping = false;
        return zero;
    }
}
