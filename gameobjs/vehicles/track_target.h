// CTrackTarget: follows one target object and, on request, gives an aim
// matrix: the rotation that turns a frame's z axis toward the target by an
// angle kept between a minimum and a maximum turn rate. It is not a part
// node: its owner asks for the matrix once per update and applies it to
// whatever it turns. Holds one counted reference on its target (released
// when tracking stops, when the target is found dead, and at destruction).
// Game-loop thread only.
#pragma once

#include "host/ref_class.h"
#include "models/hierobj.h"

class CTrackTarget : public Ref_Class {
public:
    // Rates 100 and 120 degrees a second; tracking `target` when not null.
    explicit CTrackTarget(Hierarchy_Object_Class *target);
    ~CTrackTarget() override;

    // Minimum := the smaller magnitude, maximum := the larger.
    void Set_Constraints(double a, double b);
    // Tracking off, the target dropped, the aim matrix the identity.
    void Disable_Tracking();
    // Runs the aiming step when tracking a target; the last aim matrix.
    Matrix_3D_Class &GetAimMat(Matrix_3D_Class &frame, double dt);
    void AimTowardObjectTarget(Matrix_3D_Class &frame, double dt);
    // Keeps the turn angle's magnitude within [dt . minimum, dt . maximum].
    void LimitAngle(double dt);

    bool IsTracking() const { return (Flags & TRACKING) != 0; }
    double Get_Min_Rate() const { return MinRate; }
    double Get_Max_Rate() const { return MaxRate; }
    double Get_Turn_Angle() const { return TurnAngle; }
    Hierarchy_Object_Class *Get_Target() { return Target; }   // no reference taken

private:
    static constexpr unsigned char TRACKING = 0x1;
    void Drop_Target();

    unsigned char Flags;
    double MinRate, MaxRate;
    Hierarchy_Object_Class *Target;
    double TurnAngle;
    Matrix_3D_Class AimMatrix;
};
