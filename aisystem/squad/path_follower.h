// CPath: the path of one unit. It asks the planner for a route, waits while
// the search runs in the brain manager's path queue (status 0), then leads
// the unit from target to target, reporting how it goes as a status code.
// Vehicles make one per unit and lend it to the unit's brain context; it
// owns its search context and its target list. Main thread only.
#pragma once

#include <cstdint>

#include "aisystem/squad/path_context.h"
#include "aisystem/squad/pathfinding.h"
#include "host/ref_class.h"
#include "math3d/math3d.h"

class Animation_Class;
class UserPath;

// Path states.
enum {
    PATH_WAITING = 0,     // queued, its search not finished
    PATH_FOLLOWING = 1,
    PATH_IDLE = 2,
    PATH_ARRIVED = 3,
    PATH_NO_TARGETS = 4,
    PATH_PURGED = 5,      // ended by the termination function
    PATH_FAILED = 6,
    PATH_STUCK = 7
};

// Seconds a unit may go without coming nearer its target.
constexpr float PATH_STUCK_TIME = 5.0f;
// The same in space (where nothing counts it down).
constexpr float PATH_STUCK_TIME_3D = 6.0f;

class CPath : public Ref_Class {
public:
    // The steepest walkable slope as its cosine (0.866 for most units).
    explicit CPath(float slope_cos = 0.866f);
    ~CPath() override;

    void Reset();
    // A request from the unit's position to a point.
    void BeginPath(Hierarchy_Object_Class *unit, Vector_3D_Class &from, Vector_3D_Class &to, float size,
                   unsigned int flags);
    // A request that joins a user path at its nearest point and follows it.
    void BeginPath(Hierarchy_Object_Class *unit, Vector_3D_Class &from, UserPath *path, float size,
                   unsigned int flags);
    // A request in space (flags hold PATH_FLAG_3D) from a point to a point;
    // the second float plays no part.
    void BeginPath3D(Hierarchy_Object_Class *unit, Vector_3D_Class &from, Vector_3D_Class &to, float size, float,
                     unsigned int flags);
    // A request in space that joins a user path at its nearest point.
    void BeginPath3D(Hierarchy_Object_Class *unit, Vector_3D_Class &from, UserPath *path, float size, float,
                     unsigned int flags);
    // One call of the search, from the brain manager's queue.
    virtual void Simulate();
    void ExecutePathfinder(AStar_Context *search);
    // The horizontal unit direction to the current target, or the unit's
    // position when not following (the float pointer plays no part).
    Vector_3D_Class UpdatePosition(Matrix_3D_Class &transform, float *, double time_step);
    // The point to head for in space, or the unit's position when not
    // following; there is no stuck timer and no path error in space.
    Vector_3D_Class UpdatePosition3D(Matrix_3D_Class &transform, float *, double time_step);
    Vector_3D_Class UpdatePosition3D(Matrix_3D_Class &transform, double, double, double);
    static bool CloseEnough3D(Vector_3D_Class &a, Vector_3D_Class &b, double radius);
    Vector_3D_Class &GetPathError() { return path_error; }
    void ComputeError(Vector_3D_Class &position, Vector_3D_Class &leg_start, Vector_3D_Class &leg);
    static bool CloseEnough(Vector_3D_Class &a, Vector_3D_Class &b, double radius);
    bool Receding(Vector_3D_Class &point);

    void Pause(float seconds);
    // True while the path holds a pause, counting it down.
    bool CheckPause(double time_step);
    bool IsPaused() const { return paused != 0; }

    void Cleanup();
    void CleanupLastPath();
    void ReleasePathTargetNode(path_target_node_struct *target);

    // Absolute mode: the unit rides an animation made from a user path at
    // `speed` metres per second, after a straight approach to its anchor.
    void AbsolutePath(float speed, UserPath *path);
    // Moves the unit by writing its transform; true once the ride is over.
    bool UpdateAbsolute(double time_step, Matrix_3D_Class &transform);

    void SetMaxSpeed(float speed);
    float GetMaxSpeed() const { return max_speed; }
    int GetStatus() const { return status; }
    void Terminate(int new_status) { status = new_status; }
    void SetTerminationFunction(int (*function)()) { termination = function; }
    void Activate();
    void SetSlopeParameters(double, double, double) {}
    void ForceBestSolution() {}
    AStar_Context *Context() { return context; }
    Path_Target_List *Targets() { return targets; }

    uint32_t user_path_skip = 0;
    UserPath *user_path = nullptr;
    int32_t quick_solution = 0;
    uint32_t flags = 0;
    float stuck_time = 2.5f;
    float best_distance = 1e30f;
    Path_Target_List *targets = nullptr;
    uint8_t abs_finished = 0;
    uint8_t abs_riding = 0;
    uint8_t abs_started = 0;
    float abs_length = 0;
    float abs_time = 0;
    Vector_3D_Class abs_direction{0, 0, 0};
    Animation_Class *abs_animation = nullptr;   // owned reference
    uint8_t paused = 0;
    float pause_left = 0;
    AStar_Context *context;
    int (*termination)() = nullptr;
    int status = PATH_IDLE;
    float max_speed = 0;       // metres per second
    float inv_max_speed = 0;   // its reciprocal
    Vector_3D_Class start{0, 0, 0};
    Vector_3D_Class final_target{0, 0, 0};
    Vector_3D_Class position{0, 0, 0};
    Vector_3D_Class last_reached{0, 0, 0};
    Vector_3D_Class path_error{0, 0, 0};
    float unit_size = 0;

private:
    bool Join_User_Path(UserPath *path, Vector_3D_Class &from,
                        double (*distance)(Vector_3D_Class &, Vector_3D_Class &), Vector_3D_Class &goal);
    void Take_User_Path_At_Goal();
    void Release_Animation();
    bool Approach(double time_step, Matrix_3D_Class &transform);
    path_target_node_struct *Current_Target(Matrix_3D_Class &transform);
    path_target_node_struct *Next_Target(path_target_node_struct *reached);
};
