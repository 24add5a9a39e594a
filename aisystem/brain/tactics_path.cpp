// Path patrols: a unit walks the points of the path its mission gave it
// (its inherent path), choosing at every point forward or back with equal
// chance. The second kind lingers about each point out of combat and, in
// combat or pursuit, stays on its path but moves along it, one point per
// decision, to the point best placed against its target.
#include <cmath>
#include <cstdlib>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/tactics_words.h"

namespace tactics_path {

namespace {

constexpr double NO_SCORE = 1e30;
constexpr double NEIGHBOUR_WEIGHT = 0.8;   // a point next to the current one is preferred
constexpr double LINGER_AGAIN = 0.75;      // chance of milling about a point once more
constexpr unsigned COMBAT_MOVE = ORDER_FLAG_FIRE_ENGAGED | ORDER_FLAG_AUTO_REVERSE;

enum { MODE_PATROL = 0, MODE_COMBAT = 1, MODE_PURSUE = 2 };

// Index of the point nearest to p; -1 without points. Ties keep the lower index.
int FindCurrentPoint(Vector_3D_Class p, const Vector_3D_Class *points, int count)
{
    int best = -1;
    double nearest = NO_SCORE;
    for (int i = 0; points && i < count; ++i) {
        Vector_3D_Class q = points[i];
        const double d = AILIB_quick_distance(p, q);
        if (best < 0 || d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

// The next point along the path: forward or back at random, kept on the
// path; `count` (no such point) for a path of one point or none.
int FindNextPoint(int count, int index)
{
    if (count <= 1)
        return count;
    if (index >= count)
        return count - 1;
    const int next = AI_Random() > 0.5 ? index + 1 : index - 1;
    return next < 0 ? 0 : next >= count ? count - 1 : next;
}

class Path_Base : public Tactic_Words {
public:
    using Tactic_Words::Tactic_Words;
    bool IsLegal(Entity_Class *u) override
    {
        Vector_3D_Class *p = nullptr;
        int n = 0;
        return Base_Tactical_Class::IsLegal(u) && u->GetInherentPath(p, n);
    }
    void Initialize(TACTICAL_STATE *s) override
    {
        Base_Tactical_Class::Initialize(s);
        if (!unit || !unit->IsAlive()) {
            if (context)
                context->AbortTactic();
            return;
        }
        Stand_Ready(s);
        s->step = 0;
    }

protected:
    // Whether the unit stands on the point (within its bounding sphere).
    bool On_Point(const Vector_3D_Class &point) const
    {
        Vector_3D_Class here = Position(), p = point;
        return AILIB_quick_distance(here, p) < unit->Get_bSphere().radius;
    }
    void Move_Direct(TACTICAL_STATE *s, unsigned flags, const Vector_3D_Class &point)
    {
        Order_Point(s, ORDER_MOVE_DIRECT, flags, 0, point);
    }
    // Refreshes the path; false when the unit has none.
    bool Read_Path()
    {
        points = nullptr;
        count = 0;
        return unit->GetInherentPath(points, count) && points;
    }
    Vector_3D_Class *points = nullptr;   // the path of the unit under way
    int count = 0;
};

class Patrol_Path1 : public Path_Base {
public:
    using Path_Base::Path_Base;
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt) || !Read_Path())
            return false;
        int target;
        switch (s->step) {
        case 0: {
            const int i = FindCurrentPoint(Position(), points, count);
            if (i < 0)
                return false;
            if (On_Point(points[i])) {
                s->step = 2;
                target = FindNextPoint(count, i);
            } else {
                s->step = 1;
                target = i;
            }
            break;
        }
        case 1:
            Step_When_Idle(s, 0);
            return true;
        case 2:
            Step_When_Idle(s, 3);
            return true;
        case 3:
            s->step = 2;
            target = FindNextPoint(count, s->count);
            break;
        default:
            return true;
        }
        if (target < 0 || target >= count)
            return false;
        context->origin = points[target];
        s->count = target;
        Move_Direct(s, ORDER_FLAG_FIRE_ENGAGED, points[target]);
        return true;
    }
};

class Patrol_Path2 : public Path_Base {
public:
    using Path_Base::Path_Base;
    void Initialize(TACTICAL_STATE *s) override
    {
        Path_Base::Initialize(s);
        if (context)
            s->mode = context->engagement_mode;
    }
    bool Update(TACTICAL_STATE *s, double dt) override
    {
        if (!Running(s, dt) || !Read_Path())
            return false;
        ChangeMode(s);
        switch (context->engagement_mode) {
        case MODE_PATROL:
            return UpdateNonCombat(s, dt);
        case MODE_COMBAT:
            return UpdateCombat(s, dt);
        case MODE_PURSUE:
            return UpdatePostCombat(s, dt);
        default:
            return false;
        }
    }
    // A new engagement mode starts the steps again with the orders purged.
    void ChangeMode(TACTICAL_STATE *s)
    {
        if (context->engagement_mode == s->mode)
            return;
        s->step = 0;
        s->mode = context->engagement_mode;
        unit->PurgeOrders();
    }
    int CombatClosestToTarget(int n, int index)
    {
        if (index >= n)
            return n - 1;
        Entity_Class *t = context->weapons_target;
        Vector_3D_Class threat = t ? t->Transform.Position() : context->target_point;
        return Path_Combat_Choice(points, n, index, threat, context->free_range_radius, nullptr);
    }

private:
    bool Valid(int index) const { return index >= 0 && index < count; }
    // The nearest point becomes the state's index; -1 without points.
    int Index_Nearest(TACTICAL_STATE *s)
    {
        const int i = FindCurrentPoint(Position(), points, count);
        if (i >= 0)
            s->count = i;
        return i;
    }
    bool UpdateNonCombat(TACTICAL_STATE *s, double)
    {
        switch (s->step) {
        case 0: {
            const int i = Index_Nearest(s);
            if (i < 0)
                return false;
            if (On_Point(points[i])) {
                s->step = 2;
            } else {
                s->step = 1;
                s->limit = 0;
                Move_Direct(s, 0, points[i]);
            }
            return true;
        }
        case 1:
            if (!Busy(unit))
                s->step = static_cast<int16_t>(s->limit);
            return true;
        case 2:
            if (!Valid(s->count))
                return false;
            Move_Direct(s, 0, points[s->count] + AILIB_random_vector(context->free_range_radius, -AILIB_PI, AILIB_PI));
            s->limit = AI_Random() < LINGER_AGAIN ? 2 : 3;
            s->step = 1;
            return true;
        case 3: {
            if (!Valid(s->count))
                return false;
            Move_Direct(s, 0, points[s->count]);
            const int j = FindNextPoint(count, s->count);
            if (!Valid(j))
                return false;
            s->count = j;
            Move_Direct(s, 0, points[j]);
            s->step = 1;
            s->limit = 2;
            return true;
        }
        default:
            return true;
        }
    }
    bool UpdateCombat(TACTICAL_STATE *s, double) { return Engaged_Steps(s, true); }
    bool UpdatePostCombat(TACTICAL_STATE *s, double) { return Engaged_Steps(s, false); }
    // The shared steps of combat and post-combat; a step may continue into
    // the next within one frame.
    bool Engaged_Steps(TACTICAL_STATE *s, bool combat)
    {
        const unsigned flags = combat ? COMBAT_MOVE : 0;
        if (s->step == 0) {
            unit->PurgeOrders();
            const int i = Index_Nearest(s);
            if (i < 0)
                return false;
            if (On_Point(points[i])) {
                s->step = 2;
                return true;
            }
            s->step = 1;
            Move_Direct(s, flags, points[i]);
        }
        if (s->step == 1) {
            if (Busy(unit))
                return true;
            s->step = 2;
        }
        if (s->step == 2) {
            if (count <= 1)
                return false;
            const int choice = CombatClosestToTarget(count, s->count);
            if (choice != s->count) {
                s->count += choice > s->count ? 1 : -1;
                if (!Valid(s->count))
                    return false;
                Move_Direct(s, flags, points[s->count]);
                s->step = 1;
                return true;
            }
            s->step = 3;
        }
        if (s->step == 3) {
            if (!Valid(s->count))
                return false;
            if (combat)
                Hold_Point(s, flags);
            else
                Watch_From_Point(s);
        }
        return true;
    }
    void Hold_Point(TACTICAL_STATE *s, unsigned flags)
    {
        Move_Direct(s, flags, points[s->count] + AILIB_random_vector(context->free_range_radius, -AILIB_PI, AILIB_PI));
        s->step = 1;
    }
    void Watch_From_Point(TACTICAL_STATE *s)
    {
        s->step = 1;
        const Vector_3D_Class here = Position();
        Vector_3D_Class v = points[s->count] - here;
        v.y = 0;
        if (v.x != 0 || v.z != 0) {
            v.Normalize();
            Move_Direct(s, 0, here + context->free_range_radius * v);
        }
        Order(s, ORDER_STAND, 0, 0);
        Order(s, ORDER_NOP, 0, context->post_combat_time);
    }
};

} // namespace

} // namespace tactics_path

int Path_Combat_Choice(const Vector_3D_Class *points, int count, int index, Vector_3D_Class threat, double radius,
                       double *score)
{
    double best = tactics_path::NO_SCORE;
    int choice = index;
    for (int k = 0; points && k < count; ++k) {
        Vector_3D_Class p = points[k];
        const double e = AILIB_quick_distance(p, threat);
        if (e >= radius && e < best) {
            choice = k;
            best = std::abs(index - k) <= 1 ? e * tactics_path::NEIGHBOUR_WEIGHT : e;
        }
    }
    if (score)
        *score = best;
    return choice;
}

Base_Tactical_Class *Make_Patrol_Path1(const char *name)
{
    return new tactics_path::Patrol_Path1(name);
}

Base_Tactical_Class *Make_Patrol_Path2(const char *name)
{
    return new tactics_path::Patrol_Path2(name);
}
