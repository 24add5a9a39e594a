// How a piloted gear's animation moves it: each step the model under the
// velocity node plays on, the root's displacement is taken from it and the
// model is pinned back over the gear; walking states turn that displacement
// into the ground step the physics adds, jumps light the jets, skating
// leans with the steer. The posture also sets how visible the gear is.
#include <algorithm>
#include <cmath>

#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "models/anim_manager.h"
#include "models/animation.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

constexpr float GEAR_STANCE_STAND = 0.15f;
constexpr float GEAR_STANCE_CROUCH = 0.25f;
constexpr float GEAR_STANCE_KNEEL = 0.4f;
constexpr double GEAR_GAIT_CONSTANT = 0.45;     // seconds of a jet jump's burn
constexpr double GEAR_LEAN_STEER = 0.01;
constexpr float GEAR_LEAN_GAIN = 0.25f;
constexpr float GEAR_LEAN_DECAY = 0.93f;
constexpr float GEAR_LEAN_LIMIT = 0.5f;
constexpr float GEAR_LEAN_FRAME_MIN = 0.02f, GEAR_LEAN_FRAME_MAX = 0.98f;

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

}  // namespace

void CGear::Set_Stance(float factor)
{
    stanceFactor = factor;
    SetStealthRating(factor);
}

Vector_3D_Class CGear::ComputeAnimationTranslationDelta(double dt)
{
    const Vector_3D_Class zero(0.0, 0.0, 0.0);
    Biped_Velocity_Helper_Class *node = velocityNode;
    Hierarchy_Object_Class *root = node ? node->Get_Child() : nullptr;
    Animation_Class *animation = root ? root->Get_Animation() : nullptr;
    if (!animation)
        return zero;
    sliding = false;
    const int state = node->Get_State();
    Gear_Gait gait = state == GEAR_ANIM_STATE_IDLE ? GAIT_STILL : Gear_Gait_Of(Gear_Posture(state));
    const int posture = Gear_Posture(state);
    auto advance = [&] { root->Simulate(dt); };
    auto take_step = [&] { node->displacement = animation->Get_Linear_Step(); };
    auto pin = [&] {
        node->Transform.p[0] = -root->Transform.p[0];
        node->Transform.p[1] = 0.0;
        node->Transform.p[2] = -root->Transform.p[2];
    };
    auto follow_ground = [&] {
        if (animationManager)
            Set_Animation_fps(static_cast<float>(animationManager->Get_Animation_fpm(this) * GetGroundSpeed()));
    };
    switch (gait) {
    case GAIT_STILL:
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
        if (gait != GAIT_STEP) {
            gaitFirst = false;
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
        const Vector_3D_Class b = Physics_Core.transform.Unrotate_Vector(Physics_Core.velocity);
        stepping = true;
        return Transform.Rotate_Vector(Vector_3D_Class(D.x, 0.0, D.z - dt * b.z));
    }
    case GAIT_SKATE: {
        advance();
        const double k = turnInput;
        if (std::fabs(k) > GEAR_LEAN_STEER)
            gaitBlend += static_cast<float>(std::fabs(throttleInput) * GEAR_LEAN_GAIN * k);
        else
            gaitBlend *= GEAR_LEAN_DECAY;
        gaitBlend = std::clamp(gaitBlend, -GEAR_LEAN_LIMIT, GEAR_LEAN_LIMIT);
        Set_Animation_Frame(std::clamp(0.5f - gaitBlend, GEAR_LEAN_FRAME_MIN, GEAR_LEAN_FRAME_MAX), false);
        pin();
        node->displacement = Vector_3D_Class(0.0, 0.0, -dt * GetGroundSpeed());
        stepping = true;
        return zero;
    }
    case GAIT_JUMP:
    case GAIT_JET: {
        gaitBlend = 0.0f;
        if (!gaitFirst) {
            gaitFirst = true;
            if (gait == GAIT_JUMP) {
                jetBurnTime = GEAR_GAIT_CONSTANT * 0.5;
            } else {
                jetBurnTime = GEAR_GAIT_CONSTANT;
                if (jumpJetSound && JukeBox) {
                    jumpJetSound->AttachObject(this, false);
                    JukeBox->PlaySound(jumpJetSound);
                }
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
        advance();
        take_step();
        pin();
        stepping = false;
        return zero;
    }
}
