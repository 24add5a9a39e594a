// Rotators: part nodes slipped into a part tree directly above an existing
// part that turn it toward a target at a rate per second in the
// post-collision pass: Pitch_Rotator_Class about the node's x axis (the
// target into the node's xz plane), Yaw_Rotator_Class about its y axis
// (the target onto its +z side). No limit applies to the motion. Each takes
// one counted reference on itself (the tree's) and holds one on its
// tracked object. Game-loop thread only.
#pragma once

#include "models/hierobj.h"

// Flag bits of the rotators.
constexpr unsigned char ROTATOR_TRACKING = 0x1;
constexpr unsigned char ROTATOR_UPDATED = 0x2;   // cleared at every tracking update

class Rotator_Class : public Hierarchy_Object_Class {
public:
    ~Rotator_Class() override;

    // Steps toward the target when tracking, then passes the update to
    // child and sibling (not when the tracked object was just found dead).
    void PostSimulate(double dt) override;

    // Clamped to [1e-5, 1] (single-precision 1e-5).
    void Set_Rate(float r);
    float Get_Rate() const { return Rate; }
    void Set_Target(double x, double y, double z);
    void Set_Target(Vector_3D_Class p);
    // Required non-null; one reference taken.
    virtual void Set_Target(Object_Class *object);
    void Enable_Tracking() { Flags |= ROTATOR_TRACKING; }
    void Disable_Tracking();
    // The node's whole local transform := the pure rotation by `a`; the
    // target object dropped; tracking unchanged.
    void Set_Orientation(float a);
    // Smaller first; stored only.
    void Set_Constraints(float a, float b);
    // M := R(a . b) . M, position kept.
    void Spin(double a, double b);

    unsigned char Get_Flags() const { return Flags; }
    float Get_Lower_Limit() const { return Lower; }
    float Get_Upper_Limit() const { return Upper; }
    const Vector_3D_Class &Get_Target_Point() const { return TargetPoint; }

protected:
    Rotator_Class(char *name, Hierarchy_Object_Class *child, float rate);
    // The rotation about the rotator's own axis.
    virtual Matrix_3D_Class Rotation(double a) const = 0;
    // The turn toward the target seen along the normalised direction d.
    virtual double Turn_Toward(const Vector_3D_Class &d, double dt) const = 0;
    // Added to the target point at every update.
    virtual Vector_3D_Class Target_Offset() const { return Vector_3D_Class(0.0, 0.0, 0.0); }
    // Where a tracked object stands for the target.
    virtual Vector_3D_Class Object_Point(Object_Class *object) const;
    void Drop_Target_Object();

    unsigned char Flags;
    float Rate;
    float Lower, Upper;
    Vector_3D_Class TargetPoint;
    Object_Class *TargetObject;
};

class Pitch_Rotator_Class : public Rotator_Class {
public:
    Pitch_Rotator_Class(char *name, Hierarchy_Object_Class *child, float rate);
    using Rotator_Class::Set_Target;
    // Also sets the offset to (0, the object's local sphere radius, 0); a
    // later point target keeps it.
    void Set_Target(Object_Class *object) override;
    const Vector_3D_Class &Get_Target_Offset() const { return TargetOffset; }

protected:
    Matrix_3D_Class Rotation(double a) const override;
    double Turn_Toward(const Vector_3D_Class &d, double dt) const override;
    Vector_3D_Class Target_Offset() const override { return TargetOffset; }

private:
    Vector_3D_Class TargetOffset;
};

class Yaw_Rotator_Class : public Rotator_Class {
public:
    Yaw_Rotator_Class(char *name, Hierarchy_Object_Class *child, float rate);

protected:
    Matrix_3D_Class Rotation(double a) const override;
    double Turn_Toward(const Vector_3D_Class &d, double dt) const override;
};
