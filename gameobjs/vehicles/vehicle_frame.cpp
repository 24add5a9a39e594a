// The frame: a gear whose fast movement mode hovers instead of skating. In
// the AI's movement mode 6 it floats up to half a metre above the ground or
// the water on a lift that is three times its weight at the ground and
// nothing at half a metre; otherwise it stands on its legs and, unlike the
// walker, takes no landing hit.
#include <cmath>

#include "aisystem/brain/brain.h"
#include "gameobjs/vehicles/gear_animations.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "models/anim_manager.h"
#include "terrain/terrain.h"

namespace {

constexpr int FRAME_BRAIN_VEHICLE_TYPE = 4;
constexpr double FRAME_HOVER_HEIGHT = 0.5;      // metres: no lift above
constexpr double FRAME_CLIMB_LIMIT = 1.0;       // metres: no climbing above
constexpr double FRAME_GROUND_MARGIN = 2.0;     // metres: walking contact lost above
constexpr double FRAME_LIFT_FACTOR = 3.0;       // weights of lift at the ground
constexpr double FRAME_SPACE_FLOAT_TIME = 1.5;  // seconds adrift before floating
// The animation states of running, in the four stances.
bool Frame_Running_State(int s)
{
    const int p = Gear_Posture(s);
    return p == GEAR_ANIM_STATE_WALK || p == GEAR_ANIM_STATE_RUN;
}

}  // namespace

CFrame::CFrame(char *name, bool userControlled, char *definition, char **weapons, dt_GearVariant *variant)
    : CGear(name, userControlled, definition, weapons, variant), hover(false)
{
    if (brain)
        brain->ai_control_class = FRAME_BRAIN_VEHICLE_TYPE;
}

void CFrame::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = Vector_3D_Class(0.0, 0.0, 0.0);
    double &vy = Physics_Core.velocity.y;
    if (!hover) {
        const double d = Transform.p[1] - groundHeight;
        if (d <= 0.0) {
            Transform.p[1] = groundHeight;
            if (vy < 0.0) {
                const double fall = -vy;
                landingSeverity = fall <= safeLandingSpeed ? 0.0
                                  : fall > fatalLandingSpeed
                                      ? 1.0
                                      : (fall - safeLandingSpeed) / (fatalLandingSpeed - safeLandingSpeed);
                vy = 0.0;
            }
            groundContact = true;
        } else if (d > FRAME_GROUND_MARGIN) {
            groundContact = false;
        }
        // The slope force a walking frame computes is cleared before it is
        // returned: frames do not slide on slopes.
        return;
    }
    // Hovering, the frame rides on what is under it, the water surface
    // (level) over a lake.
    surfaceContact = true;
    const double water = GetWaterLevel();
    if (water > groundHeight) {
        groundHeight = water;
        groundPlane.Normal = Vector_3D_Class(0.0, 1.0, 0.0);
    }
    const double ground = groundHeight;
    const double d = Transform.p[1] - ground;
    if (d <= 0.0) {
        Transform.p[1] = ground;
        if (vy < 0.0)
            vy = 0.0;
        groundContact = true;
    }
    if (d > FRAME_CLIMB_LIMIT && vy > 0.0)
        vy = 0.0;
    if (d > FRAME_HOVER_HEIGHT) {
        groundContact = false;
        return;
    }
    groundContact = true;
    const double clearance = d > 0.0 ? d : 0.0;
    force.y = (1.0 - clearance / FRAME_HOVER_HEIGHT) * FRAME_LIFT_FACTOR * Physics_Core.mass *
              PHYSICS_GRAVITATIONAL_CONSTANT;
}

// In space a frame that has touched nothing for a while floats; one that
// stands on a hull, however long it has been in space, walks and stands.
bool CFrame::Frame_Adrift() const
{
    return Terrain && Terrain->Is_Space() && freeFloatTime > FRAME_SPACE_FLOAT_TIME;
}

bool CFrame::EnterMovementMode()
{
    hover = false;
    if (Frame_Adrift()) {
        Queue_Gear_Event(GEAR_CONTROL_SPACE_FLOAT, false);
        return true;
    }
    const int mode = brain ? (brain->posture >> 4) & 0x0F : 0;
    int event = GEAR_CONTROL_NONE;
    switch (mode) {
    case 4:
        Request_Posture(1);
        SetMaxSpeed(movement1);
        event = GEAR_CONTROL_CROUCH_MOVE;
        break;
    case 5: {
        const bool running = animationManager && Frame_Running_State(animationManager->Get_Current_State());
        event = running && GetGroundSpeed() > 0.8 * maxSpeed ? GEAR_CONTROL_ON_FOOT_FAST : GEAR_CONTROL_ON_FOOT;
        SetMaxSpeed(movement1);
        Request_Posture(0);
        break;
    }
    case 6:
        hover = true;
        SetMaxSpeed(movement2);
        Request_Posture(0);
        event = GEAR_CONTROL_HOVER;
        break;
    case 3:
        Request_Posture(2);
        SetMaxSpeed(movement1);
        event = GEAR_CONTROL_KNEEL_MOVE;
        break;
    default:
        break;
    }
    Queue_Gear_Event(event, false);
    return true;
}

bool CFrame::EnterStaticMode()
{
    hover = false;
    if (Frame_Adrift()) {
        Queue_Gear_Event(GEAR_CONTROL_SPACE_FLOAT, false);
        return true;
    }
    const int mode = brain ? (brain->posture >> 4) & 0x0F : 0;
    const int posture = brain ? brain->posture & 0x0F : 0;
    int event = GEAR_CONTROL_NONE;
    if (mode == 6)
        event = GEAR_CONTROL_HOVER;
    else if (posture == 0)
        event = GEAR_CONTROL_STAND;
    else if (posture == 1)
        event = GEAR_CONTROL_CROUCH_STILL;
    else if (posture == 2)
        event = GEAR_CONTROL_KNEEL_STILL;
    Request_Posture(posture);
    Queue_Gear_Event(event, false);
    return true;
}
