// Manoeuvring combat: tactics that fight by moving to chosen places rather
// than standing and firing. A flanker takes up a point at a fixed angle
// around its target (in a frame that stays put while the target drifts
// less than 32 units), a circler hops around while firing, a cover runner
// makes for the far corner of the tallest obstacle near it, and a ducker
// alternates crouching and shooting.
#include <cmath>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics_words.h"
#include "aisystem/squad/squad.h"
#include "terrain/terrain.h"
#include "util/processor.h"

namespace tactics_manoeuvre {

namespace {

// Drives four combat tactics as step machines that issue an order, wait for the unit to fall idle
// or gain a shot, and loop back to step 0. The factories build the tactic objects; Initialize
// prepares the TACTICAL_STATE and Update then advances it, so Initialize has to come first.
// Progress is kept in that state's step, value1, flags, point1 and frame, whose use differs
// between tactics. Update returns false when a tactic cannot go on, for instance when a flanker
// finds no weapon to shoot with.
constexpr double MOVE_TIME = 3.0, TURN_TIME = 3.0, FIRE_TIME = 5.0;
constexpr unsigned MOVE_FIRING = ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_AUTO_REVERSE;   // 0x0109
constexpr unsigned HOP_FIRING = MOVE_FIRING | ORDER_FLAG_QUICK_PATH;                                    // 0x0189
constexpr unsigned TURN_FIRING = ORDER_FLAG_POINT | ORDER_FLAG_FIRE_ENGAGED;                            // 0x0009
constexpr unsigned FIRE_AT_UNIT = ORDER_FLAG_UNIT | ORDER_FLAG_FIRE_ENGAGED;                            // 0x000A
constexpr double HOP = 32.0;                 // a random hop's length
constexpr double FRAME_DRIFT = 32.0;         // the frame moves once the target has drifted this far
constexpr double FLANK_NEAR = 32.0, FLANK_FAR = 128.0;   // the flank point's distance from the target
constexpr double TINY = 1e-5;
constexpr double SQUAD_DIR_SCALE = 0.9999999;
constexpr double AWAY_SPREAD = 1.0471974;    // a sixth of a turn either way
constexpr float CIRCLE_FIRST_ARM = 3.0f, CIRCLE_REARM = 2.0f;
constexpr double COVER_CLOSE = 4.0;
constexpr double DUCK_CLOSE = 16.0;
constexpr float DUCK_LEAST = 2.0f, DUCK_SPREAD = 3.0f;

// The angles each flank registration passes, in radians as given.
struct flank_angle {
    const char *name;
    double angle;
};
constexpr flank_angle FLANK_ANGLES[] = {
    {"Frontal", 0},          {"GearFlankRight", -75}, {"HoverFlankRight", -75}, {"FrameFlankRight", -75},
    {"GearFlankLeft", 75},   {"HoverFlankLeft", 75},  {"FrameFlankLeft", 75},   {"FlankRight1", -45},
    {"FlankLeft1", 45},      {"FlankRight2", -90},    {"FlankLeft2", 90},
};

// Takes up a position at its angle around the target.
class Combat_Flank : public Tactic_Words {
public:
    Combat_Flank(const char *name, double a, double o)
        : Tactic_Words(name), angle(AILIB_opposite_angle(a)), sine(std::sin(angle)), cosine(std::cos(angle)),
          offset(o)
    {
    }
    bool IsLegal(Entity_Class *u) override { return u && u->IsAlive() && Usable_Weapon(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (!s->unit || !s->unit->IsAlive()) {
            if (context)
                context->AbortTactic();
            return;
        }
        if (Target()) {
            s->frame = Reference_Frame();
            SetWaitingForMatrix(s, false);
        } else {
            SetWaitingForMatrix(s, true);
        }
        SetOrientationChange(s, false);
        SetManoueverInProgress(s, false);
        Stand_Ready(s);
        s->step = 0;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt) || (context->flags & BRAIN_FLAG_COMMANDED))
            return false;
        // Step 0 heads for the flank point, 2 waits for the unit to fall idle, and 1 tests the
        // shot. A clear shot leads to a hop and step 4, a blocked or distant one to the last known
        // place and step 3, which can break off to fire. Both lead back to 0, where the flank
        // point is worked out again.
        switch (s->step) {
        case 0:
            if (!unit->BestShootingWeapon())
                return false;
            Order_Point(s, ORDER_MOVETO, MOVE_FIRING, MOVE_TIME, Expected_Position(s));
            s->step = 2;
            break;
        case 1:
            if (!Line_Of_Fire() || !In_Range()) {
                Order_Point(s, ORDER_MOVETO, MOVE_FIRING, MOVE_TIME, Last_Known());
                s->step = 3;
            } else {
                Order_Point(s, ORDER_MOVETO, HOP_FIRING, MOVE_TIME, Position() + AILIB_random_vector(HOP, -AILIB_PI, AILIB_PI));
                s->step = 4;
            }
            break;
        case 2:
            Step_When_Idle(s, 1);
            break;
        case 3:
            if (Ready_To_Fire()) {
                unit->PurgeOrders();
                Order_Point(s, ORDER_TURNTO, TURN_FIRING, TURN_TIME, Target_Position());
                Order_Target(s, ORDER_FIREWPN_V, FIRE_AT_UNIT, FIRE_TIME);
                s->step = 4;
            } else {
                Step_When_Idle(s, 0);
            }
            break;
        case 4:
            Step_When_Idle(s, 0);
            break;
        default:
            break;
        }
        return true;
    }
    // The flank point: the stored angle turns the frame's (flattened) back
    // axis, oriented towards the unit's own, about the vertical.
    Vector_3D_Class Expected_Position(TACTICAL_STATE *s)
    {
        if (!Target())
            return Last_Known();
        Matrix_3D_Class m = Reference_Frame();
        // Row 2 is flipped when it points against the unit's own. With the unit's at (0, 0, 1) and
        // the frame's at (0, 0, -1) the product is -1 and the row becomes (0, 0, 1). Row 0 is
        // untouched, so a sideways offset keeps its side.
        const Vector_3D_Class back = unit->Transform.Row(2);
        const double sign = fsign(back.Dot_Product(m.Row(2)));
        for (double &v : m.m[2])
            v *= sign;
        Vector_3D_Class centre = m.Position(), kept = s->frame.Position();
        // A target 20 units from the kept centre leaves the whole old frame in use, position
        // included, so small movements shift neither the centre nor the axis. At 40 the new frame,
        // with its oriented row, replaces it and becomes the base for the next comparison.
        if (AILIB_quick_distance(centre, kept) < FRAME_DRIFT) {
            m = s->frame;
        } else {
            s->frame = m;
            SetOrientationChange(s, true);
        }
        const Vector_3D_Class f = m.Row(2);
        Vector_3D_Class o = std::fabs(angle) > TINY
                                ? Vector_3D_Class(cosine * f.x - sine * f.z, 0, sine * f.x + cosine * f.z)
                                : -1.0 * f;
        // Uses the present distance, held between 32 and 128: 10 becomes 32, 80 stays, 200 becomes
        // 128.
        const double k = std::fmin(std::fmax(Distance(), FLANK_NEAR), FLANK_FAR);
        o = k * o;
        if (std::fabs(offset) > TINY)
            o = o + offset * m.Row(0);
        Vector_3D_Class g = m.Position() + o;
        // The ground height replaces the computed one, since the target's height need not match
        // the ground at the flank point.
        if (Terrain)
            g.y = Terrain->Get8meterValue(static_cast<float>(g.x), static_cast<float>(g.z));
        return g;
    }
    static bool WaitingForMatrix(TACTICAL_STATE *s) { return s->flag1; }
    static void SetWaitingForMatrix(TACTICAL_STATE *s, bool on) { s->flag1 = on; }
    static bool OrientationChange(TACTICAL_STATE *s) { return s->flag2; }
    static void SetOrientationChange(TACTICAL_STATE *s, bool on) { s->flag2 = on; }
    static bool ManoueverInProgress(TACTICAL_STATE *s) { return s->flag3; }
    static void SetManoueverInProgress(TACTICAL_STATE *s, bool on) { s->flag3 = on; }

private:
    // The target's transform; for a squad member one at the target facing
    // the squad instead.
    Matrix_3D_Class Reference_Frame() const
    {
        Matrix_3D_Class m = Target()->Transform;
        if (!(context->flags & BRAIN_FLAG_SQUADMATE) || !context->squad)
            return m;
        Vector_3D_Class dir = context->squad->GetPosition() - m.Position();
        const double length = std::sqrt(dir.Dot_Product(dir));
        // A squad standing on the target gives no usable direction and would mean dividing by
        // nearly zero, so the target's own transform is used.
        if (length <= TINY)
            return m;
        dir = (SQUAD_DIR_SCALE / length) * dir;
        return Matrix_3D_Class(m.Position(), dir, Vector_3D_Class(0, 1, 0));
    }

    // The order of declaration matters: members are initialised in this order, and sine and cosine
    // are computed from angle, so angle has to stay ahead of them.
    double angle, sine, cosine, offset;
};

// Hops around while firing, renewing its weapon every 2 s.
class Combat_Circle : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    bool IsLegal(Entity_Class *u) override { return Usable_Weapon(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Free_Fire(false);
        s->step = 0;
        Stand_Ready(s);
        if (unit)
            unit->BestShootingWeapon();
        s->value1 = CIRCLE_FIRST_ARM;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        // The countdown has to fall below zero before a weapon is chosen again and the 2 s
        // restart; the first period is 3 s. Finding no weapon ends the tactic.
        if (s->value1 < 0) {
            if (!unit->BestShootingWeapon())
                return false;
            s->value1 = CIRCLE_REARM;
        } else {
            s->value1 -= static_cast<float>(dt);
        }
        switch (s->step) {
        case 0:
            Hop(s);
            return true;
        case 1:
            Order_Point(s, ORDER_MOVETO, MOVE_FIRING, MOVE_TIME, s->point1);
            s->step = 4;
            return true;
        case 2:
            Step_When_Idle(s, 1);
            return true;
        case 3:
            if (Ready_To_Fire())
                unit->PurgeOrders();
            Step_When_Idle(s, 0);
            return true;
        case 4:
            Step_When_Idle(s, 0);
            return true;
        default:
            return false;
        }
    }

private:
    // Picks the goal and the step that follows. With a clear shot at 32 units or more, the unit
    // hops at random and step 1 later brings it back to point1, its starting place. Without a
    // target or a shot it goes to step 3, which stops the move once the unit is ready to fire.
    void Hop(TACTICAL_STATE *s)
    {
        const Vector_3D_Class p = Position();
        s->point1 = p;
        s->step = 2;
        Vector_3D_Class goal;
        if (!Target()) {
            goal = p + AILIB_random_vector(HOP, -AILIB_PI, AILIB_PI);
            s->step = 3;
        } else if (!Line_Of_Fire() || !In_Range()) {
            goal = Last_Known();
            s->step = 3;
        } else if (Distance() < HOP) {
            // The direction runs from the target to the unit, give or take 60 degrees. A unit 10
            // units away ends between 10 + 16 = 26 and 10 + 32 = 42 units out along that line.
            goal = p + AILIB_random_vector(p - Target_Position(), HOP, AWAY_SPREAD);
            // Overwrites the starting place, so step 1 does not send the unit back towards the
            // target.
            s->point1 = goal;
        } else {
            goal = p + AILIB_random_vector(HOP, -AILIB_PI, AILIB_PI);
        }
        Order_Point(s, ORDER_MOVETO, MOVE_FIRING, MOVE_TIME, goal);
    }
};

// Runs to cover from its target.
class Combat_Cover : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    bool IsLegal(Entity_Class *u) override
    {
        if (!u)
            return false;
        Vector_3D_Class here = u->Transform.Position(), cover;
        // Passes the unit's own position as the threat and discards the cover found. Update
        // searches again with the target's position, so a tactic that was legal can still end
        // there.
        return FindCover(u, here, cover);
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        Free_Fire(false);
        s->step = 0;
        Stand_Ready(s);
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        switch (s->step) {
        case 0: {
            Vector_3D_Class p = Position();
            // Set before the early returns, so a unit with no target, or already within 4 of its
            // cover, waits for idleness in step 1 and then searches again from step 0.
            s->step = 1;
            if (!unit->BestShootingWeapon())
                return false;
            if (!Target())
                return true;
            Vector_3D_Class threat = Target_Position(), cover;
            if (!FindCover(unit, threat, cover))
                return false;
            if (AILIB_quick_distance(p, cover) > COVER_CLOSE)
                Order_Point(s, ORDER_MOVETO, MOVE_FIRING, MOVE_TIME, cover);
            return true;
        }
        case 1:
            Step_When_Idle(s, 0);
            return true;
        default:
            return false;
        }
    }
};

// Ducks for 2 to 5 s, then shoots, unless the target is close.
class Combat_ShootAndDuck : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    bool IsLegal(Entity_Class *u) override { return Base_Tactical_Class::IsLegal(u) && Usable_Weapon(u); }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        s->flag1 = false;
        Free_Fire(false);
        s->step = 0;
        Order_Position(s, 1);
        Order_Position(s, 4, Stick());
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt))
            return false;
        // Stays 0 without a target, which step 4 treats like a close one and so stops firing.
        double d = 0;
        if (Target()) {
            Vector_3D_Class p = Position(), t = Target_Position();
            d = AILIB_quick_distance(p, t);
        }
        switch (s->step) {
        case 0:
            s->step = 1;
            // flag1 says the unit has ducked since it last shot. It starts false, so ducking comes
            // first; a target at 16 or nearer, or none, leads to another duck. A random draw of
            // 0.5 gives 2 + 3 * 0.5 = 3.5 s.
            if (s->flag1 && Target() && d > DUCK_CLOSE)
                s->step = 2;
            else
                s->value1 = DUCK_LEAST + DUCK_SPREAD * static_cast<float>(AI_Random());
            return true;
        case 1:
            s->flag1 = true;
            Order_Position(s, 4, Stick());
            Order_Position(s, 1);
            Order_Point(s, ORDER_TURNTO, 0, TURN_TIME, Last_Known());
            Order(s, ORDER_STAND, 0, 0);
            s->step = 3;
            return true;
        case 2:
            s->flag1 = false;
            Order_Position(s, 5, Stick());
            Order_Position(s, 0);
            Order_Target(s, ORDER_FIREWPN_V, 0, FIRE_TIME);
            s->step = 4;
            return true;
        case 3:
            if (Busy(unit))
                return true;
            // Counts only while the unit is no longer busy, so the time spent turning is not taken
            // off the duck.
            s->value1 -= static_cast<float>(dt);
            if (s->value1 <= 0)
                s->step = 0;
            return true;
        case 4:
            // A close or lost target cuts the firing short. flag1 was cleared in step 2, so step 0
            // goes on to duck.
            if (d < DUCK_CLOSE) {
                unit->PurgeOrders();
                s->step = 0;
            } else {
                Step_When_Idle(s, 0);
            }
            return true;
        default:
            return false;
        }
    }
};

} // namespace

} // namespace tactics_manoeuvre

Base_Tactical_Class *Make_Combat_Flank(const char *name)
{
    // An unlisted or null name keeps 0, the same as Frontal. The null test guards strcmp, and the
    // match is exact, case included.
    double angle = 0;
    for (const tactics_manoeuvre::flank_angle &row : tactics_manoeuvre::FLANK_ANGLES)
        if (name && strcmp(row.name, name) == 0)
            angle = row.angle;
    return new tactics_manoeuvre::Combat_Flank(name, angle, 0);
}

Base_Tactical_Class *Make_Combat_Circle(const char *name)
{
    return new tactics_manoeuvre::Combat_Circle(name);
}

Base_Tactical_Class *Make_Combat_Cover(const char *name)
{
    return new tactics_manoeuvre::Combat_Cover(name);
}

Base_Tactical_Class *Make_Combat_ShootAndDuck(const char *name)
{
    return new tactics_manoeuvre::Combat_ShootAndDuck(name);
}
