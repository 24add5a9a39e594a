// Universal_Joint_Class: a part slipped into a part tree directly above an
// existing part, turning that part (and all that hangs below it) about its
// local x axis (pitch) and y axis (yaw) so that its -z axis faces a target:
// a world point, a tracked object, or a direction in the parent's frame.
// Weapon mounts and the gun and sensor heads of vehicles are wrapped in
// one. It steps toward the target once per PostSimulate, by at most its
// per-update steps and within its angle limits. The joint holds one counted
// reference on its tracked object; the tree holds the one reference the
// constructor takes on the joint. Game-loop thread only.
#pragma once

#include "models/hierobj.h"

// Mode flag bits.
constexpr unsigned char JOINT_POINT_TRACKING = 0x1;
constexpr unsigned char JOINT_TARGET_LOCKED = 0x2;
constexpr unsigned char JOINT_DIRECTION_TRACKING = 0x4;

// What the joint nodes share (the rotators and revolute joints too).
// Links `joint` into `child`'s place in its tree, `child` below it.
void Joint_Insert_Above(Hierarchy_Object_Class *joint, Hierarchy_Object_Class *child);
// Takes `part` out of its parent's chain of children (nothing without a
// parent); the reference the chain held passes to the caller.
void Part_Unlink(Hierarchy_Object_Class *part);
// Hangs `part` (a tree's root) last among `parent`'s children; the chain
// takes a reference of its own.
void Part_Hang_Under(Hierarchy_Object_Class *parent, Hierarchy_Object_Class *part);
// Rows (1, 0, 0), (0, cos t, -sin t), (0, sin t, cos t); zero position.
Matrix_3D_Class Joint_Rotation_X(double t);
// Rows (cos t, 0, sin t), (0, 1, 0), (-sin t, 0, cos t); zero position.
Matrix_3D_Class Joint_Rotation_Y(double t);
// The rotation rows of `rotation` into `m`, its position kept.
void Joint_Set_Rows(Matrix_3D_Class &m, const Matrix_3D_Class &rotation);

class Universal_Joint_Class : public Hierarchy_Object_Class {
public:
    // Takes `child`'s place in the tree (child required). Direction
    // tracking toward (0, 0, -1); pitch limits +-85 degrees, yaw +-pi.
    Universal_Joint_Class(char *name, Hierarchy_Object_Class *child, float pitchStep, float yawStep);
    ~Universal_Joint_Class() override;

    // Steps toward the target, then passes the update to child and sibling
    // (not when the tracked object was just found dead).
    void PostSimulate(double dt) override;

    void InsertInObjHierarchy(Hierarchy_Object_Class *child);
    // Stored as given: no ordering, no check.
    void Set_Constraints(float pitchMin, float pitchMax, float yawMin, float yawMax);
    void SetRate(float pitchStep, float yawStep);
    void Get_Constraints(float &pitchMin, float &pitchMax, float &yawMin, float &yawMax) const
    {
        pitchMin = PitchMin;
        pitchMax = PitchMax;
        yawMin = YawMin;
        yawMax = YawMax;
    }
    void Get_Rate(float &pitchStep, float &yawStep) const
    {
        pitchStep = PitchStep;
        yawStep = YawStep;
    }
    // A world point: point tracking, the tracked object dropped.
    void Set_Target(double x, double y, double z);
    void Set_Target(Vector_3D_Class point);
    // An object to track (one reference taken); null returns to the stored
    // direction.
    void Set_Target(Object_Class *object);
    void Get_Target(double &x, double &y, double &z);
    Object_Class *Get_Target() { return TargetObject; }   // no reference taken
    void Enable_Tracking();
    void Disable_Tracking();
    bool IsTargetLocked() const { return (Mode & JOINT_TARGET_LOCKED) != 0; }
    // Turns toward the direction of (pitch, yaw), clamped to the limits; the
    // joint comes to rest at their negatives.
    void Set_Orientation(float pitch, float yaw);
    void Get_Orientation(float &pitch, float &yaw);
    // Turn the node at once by a * b radians; undone by the next update.
    void Spin_Pitch(double a, double b);
    void Spin_Yaw(double a, double b);

    unsigned char Get_Mode() const { return Mode; }

private:
    void Drop_Target_Object();
    void Track_Direction();
    // The steps toward the target seen at (x, y, z) in the joint's frame;
    // true when both errors fit within one step.
    bool Step_Toward(const Vector_3D_Class &d);
    void Rebuild_Rotation();

    unsigned char Mode;
    float PitchStep, YawStep;
    float Pitch, Yaw;
    float PitchMin, PitchMax, YawMin, YawMax;
    Vector_3D_Class TargetDirection;
    Vector_3D_Class TargetPoint;
    Object_Class *TargetObject;
};
