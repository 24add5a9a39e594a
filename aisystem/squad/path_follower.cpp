#include "aisystem/squad/path_follower.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "gameobjs/world/userpath.h"
#include "host/mt7_assert.h"
#include "terrain/terrain.h"

namespace {

constexpr float FOLLOW_NO_DISTANCE = 1e30f;
constexpr float FOLLOW_IDLE_STUCK_TIME = 2.5f;
constexpr float FOLLOW_STUCK_EPSILON = 0.00001f;
// A point counts as receding once it is this much farther than the last target.
constexpr double FOLLOW_RECEDING = 2.0;

}   // namespace

CPath::CPath(float slope_cos) : context(new AStar_Context(slope_cos))
{
    Reset();
}

CPath::~CPath()
{
    Cleanup();
    CleanupLastPath();
    if (context)
        context->Release();
}

void CPath::Reset()
{
    if (context)
        context->Reset();
    CleanupLastPath();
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
    Cleanup();
    context->Initialize(unit, from, to, Terrain, size, request);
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
    user_path = path;
    user_path_skip = 0;
    Vector_3D_Class goal = path->GetAnchorPoint();
    double best = AILIB_quick_distance(goal, from);
    Point_List &points = path->GetAbsolutePointsList();
    Vector_3D_Class **first = points.Begin();
    if (!first) {
        status = PATH_FAILED;
        return;
    }
    for (Vector_3D_Class **p = first; p && *p; p = points.Next()) {
        const double d = AILIB_quick_distance(**p, from);
        if (!(d < best))
            break;
        best = d;
        goal = **p;
        ++user_path_skip;
    }
    BeginPath(unit, from, goal, size, request);
    if (context && context->status == ASTAR_AT_GOAL && PathFinder) {
        CleanupLastPath();
        targets = PathFinder->GetSolution(context, &quick_solution, &final_target, path, user_path_skip);
    }
}

void CPath::Simulate()
{
    if (!context || !PathFinder) {
        status = PATH_FAILED;
        return;
    }
    if (status != PATH_WAITING) {
        Cleanup();
        return;
    }
    ExecutePathfinder(context);
    switch (context->status) {
    case ASTAR_RUNNING:
        return;
    case ASTAR_AT_GOAL:
        status = PATH_ARRIVED;
        break;
    case ASTAR_REACHED:
    case ASTAR_SETTLED:
        status = PATH_FOLLOWING;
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
    Cleanup();
}

void CPath::ExecutePathfinder(AStar_Context *search)
{
    MT7_ASSERT_MSG(PathFinder != nullptr, "pathfinding.cpp", "PathFinder");
    // Space searches are not planned yet; they settle at once.
    if (flags & PATH_FLAG_3D) {
        search->status = ASTAR_FAILED;
        return;
    }
    if (flags & PATH_FLAG_QUICK)
        PathFinder->FindPathQuick(search);
    else
        PathFinder->FindPath(search);
}

Vector_3D_Class CPath::UpdatePosition(Matrix_3D_Class &transform, float *, double time_step)
{
    position = transform.Position();
    if (!targets) {
        status = PATH_FAILED;
        return position;
    }
    path_target_node_struct **first = targets->Begin();
    if (!first) {
        status = PATH_NO_TARGETS;
        return position;
    }
    if (status != PATH_FOLLOWING)
        return position;
    if (termination && termination() == 1) {
        status = PATH_PURGED;
        return position;
    }
    path_target_node_struct *target = *first;
    if (CloseEnough(position, target->position, unit_size)) {
        last_reached = target->position;
        ReleasePathTargetNode(target);
        best_distance = FOLLOW_NO_DISTANCE;
        first = targets->Begin();
        if (!first) {
            status = PATH_ARRIVED;
            return position;
        }
        target = *first;
    }
    const float d = static_cast<float>(AILIB_quick_distance(position, target->position));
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

void CPath::ComputeError(Vector_3D_Class &p, Vector_3D_Class &a, Vector_3D_Class &leg)
{
    const Vector_3D_Class v = p - a;
    const double t = leg.Dot_Product(v);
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
        if (pause_left < 0)
            paused = 0;
    }
    return paused != 0;
}

void CPath::Cleanup()
{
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
    targets = nullptr;
}

void CPath::ReleasePathTargetNode(path_target_node_struct *target)
{
    if (!target)
        return;
    if (targets)
        targets->Extract(target);
    if (PathFinder)
        PathFinder->ReleasePathTargetNode(target);
    else
        delete target;
}

void CPath::SetMaxSpeed(float speed)
{
    max_speed = speed;
    inv_max_speed = speed != 0 ? 1.0f / speed : 0.0f;
}

void CPath::Activate()
{
    status = CloseEnough(position, final_target, 1.0) ? PATH_ARRIVED : PATH_FOLLOWING;
}
