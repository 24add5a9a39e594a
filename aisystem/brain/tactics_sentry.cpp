// Two patrols no registry build hands out, kept for squads and scripts: a
// side-to-side stroll around the origin and a sentry that looks to one side
// and then the other. Neither ends by itself; the base checks end them.
#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics.h"
#include "gameobjs/entity/entity.h"

namespace {

constexpr double SENTRY_STROLL = 45;         // the sideways stroll's length
constexpr double SENTRY_MOVE_TIME = 5.0;
constexpr double SENTRY_STROLL_WAIT = 1.0;
constexpr double SENTRY_LOOK = 50;           // how far to the side the sentry looks
constexpr double SENTRY_TURN_TIME = 5.0;
constexpr double SENTRY_LOOK_WAIT = 3.0;
constexpr unsigned SENTRY_STROLL_FLAGS = ORDER_FLAG_POINT | ORDER_FLAG_QUICK_PATH;

// Strolls sideways, alternating sides, while within the friendly notify
// range of its origin; beyond it walks back to the origin.
class Patrol1_Class1 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->value1 = 1.0f;
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt) || !context)
            return false;
        switch (s->step) {
        case 0:
            if (!Busy(unit))
                s->step = 1;
            return true;
        case 1:
            Stroll(s);
            s->step = 0;
            return true;
        default:
            return false;
        }
    }

private:
    void Stroll(TACTICAL_STATE *s)
    {
        Vector_3D_Class here = unit->Transform.Position();
        Vector_3D_Class goal = context->origin;
        if (AILIB_quick_distance(here, context->origin) < context->friendly_notify_range)
            goal = here + (s->value1 * SENTRY_STROLL) * unit->Transform.Row(0);
        s->value1 = -s->value1;
        Order_Point(s, ORDER_MOVETO, SENTRY_STROLL_FLAGS, SENTRY_MOVE_TIME, goal);
        Order(s, ORDER_NOP, SENTRY_STROLL_FLAGS, SENTRY_STROLL_WAIT);
    }
};

// Looks 50 units to its side axis, waits, then to the other side, forever.
class Patrol1_Class2 : public Base_Tactical_Class {
public:
    using Base_Tactical_Class::Base_Tactical_Class;
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Base_Tactical_Class::Update(s, dt))
            return false;
        switch (s->step) {
        case 0:
        case 2:
            Look(s, s->step == 0 ? SENTRY_LOOK : -SENTRY_LOOK);
            ++s->step;
            return true;
        case 1:
        case 3:
            if (!Busy(unit))
                s->step = static_cast<int16_t>((s->step + 1) % 4);
            return true;
        default:
            return false;
        }
    }

private:
    void Look(TACTICAL_STATE *s, double side)
    {
        const Vector_3D_Class look = unit->Transform.Position() + side * unit->Transform.Row(0);
        Order_Point(s, ORDER_TURNTO, 0, SENTRY_TURN_TIME, look);
        Order(s, ORDER_NOP, 0, SENTRY_LOOK_WAIT);
    }
};

} // namespace

Base_Tactical_Class *Make_Patrol1_Class1(const char *name) { return new Patrol1_Class1(name); }
Base_Tactical_Class *Make_Patrol1_Class2(const char *name) { return new Patrol1_Class2(name); }
