/*
 * Carries one unit along a route, from the request to arrival. A BeginPath call prepares the
 * context and usually leaves the request waiting; Simulate then spends one planner call at a time
 * until the search ends, takes the targets from the planner and releases the search nodes. After
 * that the UpdatePosition calls read the unit's transform and drop targets as they are reached.
 * AbsolutePath and UpdateAbsolute form a separate way of moving that needs no search and writes
 * the transform itself. The status field links these stages, and most methods act on it or change
 * it.
 */
#include "aisystem/squad/path_follower.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/ailib.h"
#include "gameobjs/world/userpath.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "math3d/quat.h"
#include "models/animation.h"
#include "terrain/terrain.h"
#include "util/processor.h"

namespace {

constexpr float FOLLOW_NO_DISTANCE = 1e30f;
constexpr float FOLLOW_IDLE_STUCK_TIME = 2.5f;
constexpr float FOLLOW_STUCK_EPSILON = 0.00001f;
// A point counts as receding once it is this much farther than the last target.
constexpr double FOLLOW_RECEDING = 2.0;
// The ride's animation: its name, and the least squared horizontal metres a
// frame may be taken to cover (a path with no horizontal run).
char FOLLOW_ABSOLUTE_NAME[] = "absolute";
constexpr double FOLLOW_LEAST_FRAME_RUN = 0.01;
// An approach this short is over at once.
constexpr double FOLLOW_NO_APPROACH = 0.00001;

}   // namespace

CPath::CPath(float slope_cos) : context(new AStar_Context(slope_cos))
{
    Reset();
}

CPath::~CPath()
{
    // Has to run while the context is still held, because the sets are reached through it.
    Cleanup();
    CleanupLastPath();
    if (context)
        context->Release();
    Release_Animation();
}

void CPath::Release_Animation()
{
    if (abs_animation)
        abs_animation->Release();
    abs_animation = nullptr;
}

void CPath::Reset()
{
    if (context)
        context->Reset();
    Release_Animation();
    CleanupLastPath();
    // The user path is only borrowed: the pointer is dropped here and nothing is released.
    user_path = nullptr;
    user_path_skip = 0;
    quick_solution = 0;
    termination = nullptr;
    status = PATH_IDLE;
    stuck_time = FOLLOW_IDLE_STUCK_TIME;
    best_distance = FOLLOW_NO_DISTANCE;
    paused = 0;
    pause_left = 0;
}

void CPath::BeginPath(Hierarchy_Object_Class *unit, Vector_3D_Class &from, Vector_3D_Class &to, float size,
                      unsigned int request)
{
    CleanupLastPath();
    paused = 0;
    pause_left = 0;
    path_error = Vector_3D_Class(0, 0, 0);
    if (!context) {
        status = PATH_FAILED;
        return;
    }
    // Initialize does not empty the sets, so nodes of an earlier search must go back first.
    Cleanup();
    context->Initialize(unit, from, to, Terrain, size, request);
    // A skip count of 0 means the unit joins the user path at its anchor. The mark has to follow
    // Initialize, which clears it.
    if (user_path && user_path_skip == 0)
        context->start_at_goal = 1;
    flags = request;
    stuck_time = PATH_STUCK_TIME;
    unit_size = size;
    if (context->status != ASTAR_RUNNING) {
        status = context->status == ASTAR_FAILED ? PATH_FAILED : PATH_FOLLOWING;
        return;
    }
    status = PATH_WAITING;
    // Without a planner the request waits; the queue's call reports it failed.
    if (!PathFinder)
        return;
    PathFinder->Initialize(context, flags);
    // Read from the context after the planner has had it, so any change made there to the start or
    // the goal is followed here too.
    position = last_reached = start = context->start;
    final_target = context->goal;
}

void CPath::BeginPath(Hierarchy_Object_Class *unit, Vector_3D_Class &from, UserPath *path, float size,
                      unsigned int request)
{
    paused = 0;
    pause_left = 0;
    path_error = Vector_3D_Class(0, 0, 0);
    if (!path) {
        status = PATH_FAILED;
        return;
    }
    Vector_3D_Class goal;
    // Runs before the plain BeginPath, which reads the user path and the skip count set here.
    if (!Join_User_Path(path, from, AILIB_quick_distance, goal)) {
        status = PATH_FAILED;
        return;
    }
    BeginPath(unit, from, goal, size, request);
    // If the unit already stands at the joining point, the call above returns without targets and
    // no search will supply them, so they are taken here.
    Take_User_Path_At_Goal();
}

// The point where a unit at `from` joins the path: the anchor, then each
// point of the path in turn while it is strictly nearer than the best so
// far (counted in user_path_skip). False for a path without points.
bool CPath::Join_User_Path(UserPath *path, Vector_3D_Class &from,
                           double (*distance)(Vector_3D_Class &, Vector_3D_Class &), Vector_3D_Class &goal)
{
    user_path = path;
    user_path_skip = 0;
    goal = path->GetAnchorPoint();
    double best = distance(goal, from);
    Point_List &points = path->GetAbsolutePointsList();
    Vector_3D_Class **first = points.Begin();
    if (!first)
        return false;
    // The walk stops at the first point that is not nearer. With the anchor at 50 metres and
    // points at 40, 30, 35 and 10, the unit joins at the second point with a skip count of 2; the
    // one at 10 is never looked at.
    for (Vector_3D_Class **p = first; p && *p; p = points.Next()) {
        const double d = distance(**p, from);
        if (!(d < best))
            break;
        best = d;
        goal = **p;
        ++user_path_skip;
    }
    return true;
}

// A unit already at its joining point takes the rest of the path at once.
void CPath::Take_User_Path_At_Goal()
{
    if (context && context->status == ASTAR_AT_GOAL && PathFinder) {
        CleanupLastPath();
        targets = PathFinder->GetSolution(context, &quick_solution, &final_target, user_path, user_path_skip);
    }
}

void CPath::Simulate()
{
    if (!context || !PathFinder) {
        status = PATH_FAILED;
        return;
    }
    // In any other state a call does no search work and only gives back nodes that are left over.
    if (status != PATH_WAITING) {
        Cleanup();
        return;
    }
    ExecutePathfinder(context);
    switch (context->status) {
    // Returns without Cleanup: the next call goes on from the nodes in the two sets.
    case ASTAR_RUNNING:
        return;
    case ASTAR_AT_GOAL:
        status = PATH_ARRIVED;
        break;
    case ASTAR_REACHED:
    case ASTAR_SETTLED:
        status = PATH_FOLLOWING;
        // The old list must be released before its pointer is overwritten below.
        CleanupLastPath();
        if (flags & PATH_FLAG_QUICK)
            targets = PathFinder->GetSolutionQuick(context, &quick_solution, &final_target);
        else
            targets = PathFinder->GetSolution(context, &quick_solution, &final_target, user_path, user_path_skip);
        best_distance = FOLLOW_NO_DISTANCE;
        break;
    default:
        status = PATH_FAILED;
        break;
    }
    // Comes after the solution has been taken, since that is made from the context whose nodes are
    // released here.
    Cleanup();
}

void CPath::ExecutePathfinder(AStar_Context *search)
{
    MT7_ASSERT_MSG(PathFinder != nullptr, "pathfinding.cpp", "PathFinder");
    if (flags & PATH_FLAG_3D) {
        if (flags & PATH_FLAG_QUICK)
            PathFinder->FindPathQuick3D(search);
        else
            PathFinder->FindPath3D(search);
        return;
    }
    if (flags & PATH_FLAG_QUICK)
        PathFinder->FindPathQuick(search);
    else
        PathFinder->FindPath(search);
}

// While there is a target the result is a horizontal direction, but without one it is the unit's
// own position. The caller therefore has to look at the status before using it. A call that finds
// the unit stuck still gives a direction; the next call finds no target, as the status is no
// longer PATH_FOLLOWING.
Vector_3D_Class CPath::UpdatePosition(Matrix_3D_Class &transform, float *, double time_step)
{
    path_target_node_struct *target = Current_Target(transform);
    if (!target)
        return position;
    if (CloseEnough(position, target->position, unit_size)) {
        // Copied before Next_Target releases the node. It becomes the start of the next leg, from
        // which ComputeError measures.
        last_reached = target->position;
        target = Next_Target(target);
        if (!target)
            return position;
    }
    const float d = static_cast<float>(AILIB_quick_distance(position, target->position));
    // Only a new smallest distance refills the timer, so circling a target counts as being stuck.
    // With a best of 10 metres, moving from 12 to 10.5 lets the time run on, while 9.9 refills it.
    if (stuck_time > FOLLOW_STUCK_EPSILON) {
        if (d < best_distance) {
            best_distance = d;
            stuck_time = PATH_STUCK_TIME;
        } else {
            stuck_time -= static_cast<float>(time_step);
        }
    }
    if (stuck_time <= FOLLOW_STUCK_EPSILON)
        status = PATH_STUCK;
    Vector_3D_Class leg = target->position - last_reached;
    ComputeError(position, last_reached, leg);
    Vector_3D_Class direction = target->position - position;
    direction.y = 0;
    direction.Fast_Normalize();
    return direction;
}

void CPath::BeginPath3D(Hierarchy_Object_Class *unit, Vector_3D_Class &from, Vector_3D_Class &to, float size, float,
                        unsigned int request)
{
    // A path not reset by its caller still gives its old targets back.
    CleanupLastPath();
    paused = 0;
    pause_left = 0;
    if (!context) {
        status = PATH_FAILED;
        return;
    }
    // As on the ground, the old nodes go back before the context is set up again.
    Cleanup();
    context->Initialize(unit, from, to, Terrain, size, request);
    flags = request;
    position = last_reached = start = from;
    final_target = to;
    stuck_time = PATH_STUCK_TIME_3D;
    unit_size = size;
    if (context->status == ASTAR_RUNNING) {
        status = PATH_WAITING;
        // Without a planner the request waits; the queue's call reports it failed.
        if (PathFinder)
            PathFinder->Initialize3D(context);
        return;
    }
    status = context->status == ASTAR_FAILED ? PATH_FAILED : PATH_FOLLOWING;
}

void CPath::BeginPath3D(Hierarchy_Object_Class *unit, Vector_3D_Class &from, UserPath *path, float size, float speed,
                        unsigned int request)
{
    if (!path) {
        status = PATH_FAILED;
        return;
    }
    Vector_3D_Class goal;
    // Joins by the same rule as on the ground, but with the true distance in place of the quick
    // one.
    if (!Join_User_Path(path, from, AILIB_true_distance, goal)) {
        status = PATH_FAILED;
        return;
    }
    BeginPath3D(unit, from, goal, size, speed, request);
    Take_User_Path_At_Goal();
}

// Gives a point to move to, not a direction as the ground version does. It runs no stuck timer,
// and it drops at most one target in a call.
Vector_3D_Class CPath::UpdatePosition3D(Matrix_3D_Class &transform, float *, double)
{
    path_target_node_struct *target = Current_Target(transform);
    if (target && CloseEnough3D(position, target->position, unit_size))
        target = Next_Target(target);
    return target ? target->position : position;
}

// Takes the unit's position; the target being followed, or null (with the
// status that says why) when the path is not following one.
path_target_node_struct *CPath::Current_Target(Matrix_3D_Class &transform)
{
    // Stored before the tests below, so callers that return `position` without a target give the
    // present one.
    position = transform.Position();
    // This test comes before the one on the status. A call made while the request still waits,
    // with no list yet, turns the status to PATH_FAILED, and Simulate then no longer searches.
    // Update the position only once the targets are there.
    if (!targets) {
        status = PATH_FAILED;
        return nullptr;
    }
    path_target_node_struct **first = targets->Begin();
    if (!first) {
        status = PATH_NO_TARGETS;
        return nullptr;
    }
    if (status != PATH_FOLLOWING)
        return nullptr;
    // Just the value 1 ends the path; any other result lets it go on.
    if (termination && termination() == 1) {
        status = PATH_PURGED;
        return nullptr;
    }
    return *first;
}

// Drops a reached target; the next one, or null on arrival.
path_target_node_struct *CPath::Next_Target(path_target_node_struct *reached)
{
    ReleasePathTargetNode(reached);
    // Distances are now measured to another target. The small value left from the old one would
    // make real progress look like none.
    best_distance = FOLLOW_NO_DISTANCE;
    path_target_node_struct **first = targets->Begin();
    if (!first) {
        status = PATH_ARRIVED;
        return nullptr;
    }
    return *first;
}

Vector_3D_Class CPath::UpdatePosition3D(Matrix_3D_Class &transform, double, double, double)
{
    return UpdatePosition3D(transform, nullptr, 0.0);
}

bool CPath::CloseEnough3D(Vector_3D_Class &a, Vector_3D_Class &b, double radius)
{
    // The comparison is strict, so a radius of 0 is never close enough, and a negative radius
    // works like its positive value.
    return AILIB_true_distance(a, b) < std::fabs(radius);
}

// Sets path_error to the offset of p from the nearest point of the leg that starts at a. With a at
// the origin, leg (10, 0, 0) and p (4, 0, 3), t is 40 of 100 and the error is (0, 0, 3); for p
// (12, 0, 3) it is measured from the leg's end and is (2, 0, 3).
void CPath::ComputeError(Vector_3D_Class &p, Vector_3D_Class &a, Vector_3D_Class &leg)
{
    const Vector_3D_Class v = p - a;
    const double t = leg.Dot_Product(v);
    // Also catches a leg of zero length, which would otherwise divide by zero below.
    if (t <= 0) {
        path_error = v;
        return;
    }
    const double length = leg.Dot_Product(leg);
    path_error = t >= length ? v - leg : v - (t / length) * leg;
}

bool CPath::CloseEnough(Vector_3D_Class &a, Vector_3D_Class &b, double radius)
{
    return AILIB_quick_distance(a, b) < std::fabs(radius);
}

bool CPath::Receding(Vector_3D_Class &point)
{
    // A point 10 metres from the last target recedes once the unit is more than 12 metres from it.
    return AILIB_quick_distance(point, position) > AILIB_quick_distance(point, last_reached) + FOLLOW_RECEDING;
}

void CPath::Pause(float seconds)
{
    paused = 1;
    pause_left = seconds;
}

bool CPath::CheckPause(double time_step)
{
    if (paused) {
        pause_left -= static_cast<float>(time_step);
        // The pause ends only below zero: half a second with steps of 0.25 still holds at exactly
        // 0 and ends on the third call.
        if (pause_left < 0)
            paused = 0;
    }
    return paused != 0;
}

void CPath::Cleanup()
{
    // Touches the search nodes only; the targets being followed stay.
    if (context)
        context->Empty_Sets();
}

void CPath::CleanupLastPath()
{
    if (!targets)
        return;
    for (path_target_node_struct **t = targets->Begin(); t; t = targets->Next()) {
        if (PathFinder)
            PathFinder->ReleasePathTargetNode(*t);
        else
            delete *t;
    }
    delete targets;
    // Marks the list as gone, so a second call does nothing.
    targets = nullptr;
}

void CPath::ReleasePathTargetNode(path_target_node_struct *target)
{
    if (!target)
        return;
    // Taken out of the list before it is released, or CleanupLastPath would release it again.
    if (targets)
        targets->Extract(target);
    if (PathFinder)
        PathFinder->ReleasePathTargetNode(target);
    else
        delete target;
}

void CPath::AbsolutePath(float speed, UserPath *path)
{
    // Set first, so that each early return below leaves a ride that UpdateAbsolute reports as
    // over.
    abs_finished = 1;
    if (!path) {
        mt7_log(MT7_LOG_ERROR, "absolute path: no path given");
        return;
    }
    // Half a turn about the vertical axis.
    ANIMATION_DATA *data = path->Create_Animation_From_Path(FOLLOW_ABSOLUTE_NAME, Quaternion_Class(0, 0, 1, 0));
    if (!data) {
        mt7_log(MT7_LOG_ERROR, "absolute path: the path makes no animation");
        return;
    }
    Release_Animation();
    abs_animation = new Animation_Class(*data);
    // The ride covers `speed` metres a second over the ground.
    const Vector_3D_Class run = abs_animation->Meters_per_Frames();
    // The run per frame is squared here and its root taken below. A run of 3 by 4 metres gives 25,
    // so at 10 metres a second the rate is 10 / 5 = 2 frames a second. The lower bound keeps the
    // divisor at 0.1 metres or more.
    const double per_frame = std::max(FOLLOW_LEAST_FRAME_RUN, run.x * run.x + run.z * run.z);
    abs_animation->Set_Frame_Rate(static_cast<float>(speed / std::sqrt(per_frame)));
    abs_animation->Set_Frame(0.0f);
    // Starts the ride at its first stage: Approach brings the unit to the anchor and sets
    // abs_riding, and after that the animation moves it.
    abs_finished = abs_riding = abs_started = 0;
    final_target = path->GetAnchorPoint();
    abs_time = 0;
    SetMaxSpeed(speed);
    data->Release();
}

// Returns true once the ride is over, and also when there is no animation to ride. Until then each
// call writes the transform, apart from the one in which Approach finds no distance to cover.
bool CPath::UpdateAbsolute(double time_step, Matrix_3D_Class &transform)
{
    if (!abs_animation) {
        abs_finished = 1;
        return true;
    }
    if (abs_finished)
        return true;
    if (!abs_riding)
        return Approach(time_step, transform);
    const float count_inverse = abs_animation->Get_Inv_Frame_Count();
    const float f = abs_animation->Get_Current_Frame() * count_inverse;
    // Opens a window as wide as two time steps at the end of the animation. For 100 frames at 20 a
    // second and steps of 0.05, it begins at 1 - 2 * 20 * 0.05 / 100 = 0.98. The animation
    // advances only while the comparison below is negative; otherwise the ride is finished.
    const float e = static_cast<float>(1.0 - 2.0 * abs_animation->Get_Frame_Rate() * time_step * count_inverse);
    if (Circular_Range_Compare(e, 1.0f, f) < 0)
        abs_animation->Next_Frame(nullptr, transform, static_cast<float>(time_step));
    else
        abs_finished = 1;
    return abs_finished != 0;
}

// The straight run from where the ride was asked for to the path's anchor,
// at the ride's speed; false (the ride goes on).
bool CPath::Approach(double time_step, Matrix_3D_Class &transform)
{
    // The start is taken on the first update, because AbsolutePath is given no transform.
    if (!abs_started) {
        abs_started = 1;
        start = transform.Position();
        abs_length = static_cast<float>(AILIB_true_distance(start, final_target));
        // Leaves before a direction of almost no length is normalized.
        if (abs_length <= FOLLOW_NO_APPROACH) {
            abs_riding = 1;
            return false;
        }
        abs_direction = final_target - start;
        abs_direction.Normalize();
    }
    abs_time += static_cast<float>(time_step);
    // The place is worked out from the start and the whole time spent, not added to the transform,
    // so rounding in the transform does not build up. Only the position is written; the rotation
    // stays as the caller gave it.
    const double s = static_cast<double>(abs_time) * max_speed;
    const Vector_3D_Class at = start + s * abs_direction;
    transform.p[0] = at.x;
    transform.p[1] = at.y;
    transform.p[2] = at.z;
    // The step that passes the anchor is not shortened: 12 metres at 10 metres a second in steps
    // of 0.5 puts the unit at 5, 10 and then 15 metres. The next update goes on with the
    // animation.
    if (s > abs_length)
        abs_riding = 1;
    return false;
}

void CPath::SetMaxSpeed(float speed)
{
    max_speed = speed;
    // A speed of 0 gets an inverse of 0 instead of a division by zero.
    inv_max_speed = speed != 0 ? 1.0f / speed : 0.0f;
}

void CPath::Activate()
{
    // Judged by the position stored at the last update and a fixed radius of 1 metre, not by the
    // unit's size.
    status = CloseEnough(position, final_target, 1.0) ? PATH_ARRIVED : PATH_FOLLOWING;
}
