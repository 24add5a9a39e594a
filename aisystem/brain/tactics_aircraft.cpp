// The patrol of aircraft over terrain: flown by direct stick input every
// frame, never by orders. It cruises in legs with a gentle random turn and,
// once too far from its origin, turns hard for home until it is close again.
#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"

namespace {

constexpr double AIRCRAFT_ALTITUDE = 48.0;
constexpr double AIRCRAFT_LEASH = 300;        // beyond this it heads for home
constexpr double AIRCRAFT_HOME = 64;          // within this it cruises again
constexpr float AIRCRAFT_LEG_TIME = 8.0f;     // seconds of one cruising leg
constexpr float AIRCRAFT_THROTTLE = 0.8f;

enum { AIRCRAFT_DECIDE = 0, AIRCRAFT_RETURN = 1, AIRCRAFT_CRUISE = 2 };

class Terrestrial_Aircraft_Patrol1 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = AIRCRAFT_DECIDE;
        if (s->unit)
            s->unit->SetDesiredAltitude(AIRCRAFT_ALTITUDE);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        // No input unless a step gives one this frame.
        if (s->unit)
            s->unit->Compute_Movement(0, 0);
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        Vector_3D_Class here = unit->Transform.Position();
        switch (s->step) {
        case AIRCRAFT_DECIDE:
            if (AILIB_quick_distance(here, context->origin) > AIRCRAFT_LEASH) {
                s->step = AIRCRAFT_RETURN;
            } else {
                s->value1 = AIRCRAFT_LEG_TIME;
                s->value2 = static_cast<float>(0.5 - AI_Random());
                s->step = AIRCRAFT_CRUISE;
            }
            break;
        case AIRCRAFT_RETURN:
            if (AILIB_quick_distance(context->origin, here) < AIRCRAFT_HOME)
                s->step = AIRCRAFT_DECIDE;
            else
                unit->Compute_Movement(Turn_Home(here), AIRCRAFT_THROTTLE);
            break;
        case AIRCRAFT_CRUISE:
            s->value1 -= static_cast<float>(dt);
            if (s->value1 < 0)
                s->step = AIRCRAFT_DECIDE;
            else
                unit->Compute_Movement(s->value2, AIRCRAFT_THROTTLE);
            break;
        default:
            break;
        }
        return true;
    }

private:
    // Full turn input, +1 or -1, towards the origin.
    float Turn_Home(const Vector_3D_Class &here)
    {
        Vector_3D_Class v = context->origin - here;
        v.Normalize();
        Vector_3D_Class back = unit->Transform.Row(2);
        return AILIB_facing_angle(v, back) >= 0 ? 1.0f : -1.0f;
    }
};

} // namespace

Base_Tactical_Class *Make_Terrestrial_Aircraft_Patrol1(const char *name)
{
    return new Terrestrial_Aircraft_Patrol1(name);
}
