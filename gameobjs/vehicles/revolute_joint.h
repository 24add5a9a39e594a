// Revolute joints: part nodes slipped into a part tree directly above an
// existing part, turning that part (and all below it) about one axis.
// Revolute_Joint_Class turns to a commanded angle within limits in the
// simulation pass (torso twists of walkers, turret heads, both axes of
// fixed turrets); after an orientation command it shows the angle at once
// and walks it back to zero at its rate, so that aiming code adds its
// correction every frame. TRevolute_Joint_Class keeps an angle, limits and
// a target but never turns its part. Each joint takes one counted
// reference on itself (the tree's) and holds one on its tracked object.
// Game-loop thread only.
#pragma once

#include "math3d/quat.h"
#include "models/hierobj.h"

// Mode bits of Revolute_Joint_Class.
constexpr unsigned char REVOLUTE_POINT_TRACKING = 0x1;
constexpr unsigned char REVOLUTE_ORIENTATION_MODE = 0x4;

class Revolute_Joint_Class : public Hierarchy_Object_Class {
public:
    // Inserted above `child` (which hangs in a tree), turning about the
    // world direction `axis` with angle 0 at the world direction
    // `reference`, at `rate` radians a second. Limits +-45 degrees.
    Revolute_Joint_Class(char *name, Hierarchy_Object_Class *child, Vector_3D_Class &axis,
                         Vector_3D_Class &reference, float rate);
    ~Revolute_Joint_Class() override;

    // Steps toward the target (point tracking) or back toward zero
    // (orientation mode), then passes the update to child and sibling (not
    // when the tracked object was just found dead).
    void Simulate(double dt) override;

    // Point tracking off, the target dropped; the angle clamped to the
    // limits (lower bound first); orientation mode on.
    void Set_Orientation(float a);
    void Add_Orientation(float a);
    float Get_Orientation() const { return Angle; }
    void Get_Orientation(float &a) const { a = Angle; }
    // Stored unchanged (no ordering).
    void Set_Constraints(float lower, float upper);
    void Enable_Tracking();
    void Disable_Tracking();
    void Set_Target(double x, double y, double z);
    void Set_Target(Vector_3D_Class p);
    // Takes a reference on `object` (null drops the old one only).
    void Set_Target(Object_Class *object);

    unsigned char Get_Mode() const { return Mode; }
    float Get_Lower_Limit() const { return Lower; }
    float Get_Upper_Limit() const { return Upper; }
    const Vector_3D_Class &Get_Axis() const { return Axis; }

private:
    void Drop_Target_Object();
    // False when the tracked object died (and was dropped).
    bool Refresh_Target_Point();
    // The bearing of the target point about the axis, in [0, 2 pi).
    float Target_Angle();
    void Show_Angle();

    unsigned char Mode;
    float Angle;
    float Rate;
    float Lower, Upper;
    Vector_3D_Class Axis;
    Matrix_3D_Class Reference;   // joint frame into the axis frame
    Vector_3D_Class TargetPoint;
    Object_Class *TargetObject;
    Quaternion_Class Table[5];
};

class TRevolute_Joint_Class : public Hierarchy_Object_Class {
public:
    // Inserted above `child`; the last two arguments are not used.
    TRevolute_Joint_Class(char *name, Hierarchy_Object_Class *child, Vector_3D_Class &, float);
    ~TRevolute_Joint_Class() override;

    // Keeps the target point current; passes the update on (not when the
    // tracked object was just found dead). Never turns the node.
    void Simulate(double dt) override;

    void Enable_Tracking();
    void Disable_Tracking();
    void Set_Target(double x, double y, double z);
    void Set_Target(Vector_3D_Class p);
    void Set_Target(Object_Class *object);
    void Set_Orientation(float a);
    void Add_Orientation(float a);
    float Get_Orientation() const { return Angle; }
    void Get_Orientation(float &a) const { a = Angle; }
    void Set_Constraints(float lower, float upper);

    bool IsTracking() const { return Tracking != 0; }
    bool IsOrientationPending() const { return OrientationPending != 0; }
    const Vector_3D_Class &Get_Target_Point() const { return TargetPoint; }

private:
    void Drop_Target_Object();

    unsigned char Tracking;
    unsigned char OrientationPending;
    float Angle;
    float Lower, Upper;
    Vector_3D_Class Axis;
    Matrix_3D_Class Frame;
    Vector_3D_Class TargetPoint;
    Object_Class *TargetObject;
};
