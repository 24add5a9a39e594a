// Principal_Axes_Inertial_Body_Class: a free rigid body whose inertia is
// diagonal in its own axes: 13 state values (position in world axes,
// linear and angular velocity in body axes, orientation quaternion w, x,
// y, z) advanced by the integrator. A part of the world carries one as its
// dynamics; debris replaces its forces. Only the simulation thread steps a
// body.
#pragma once

#include "math3d/math3d.h"
#include "math3d/runge_kutta.h"

class Principal_Axes_Inertial_Body_Class : public Runge_Kutta_Class {
public:
    // Inertia = mass x gyration squared per axis; mass and radii nonzero.
    // The body starts at the origin, at rest, unrotated.
    Principal_Axes_Inertial_Body_Class(double mass, const Vector_3D_Class &centre, const Vector_3D_Class &gyration);

    void Derivative(double t, double *state, double *derivative) override;
    // One step of dt: `transform` gets the body's transform from before the
    // step and `movement` the change from it to the new one.
    void Simulate(Matrix_3D_Class &transform, Matrix_3D_Class &movement, double dt) override;
    // The force (body axes; divided by the mass) and the moment (body axes)
    // for a state whose body-to-world rotation is `rotation`. By default the
    // world's downward 9.8 and no moment.
    virtual void Apply_Forces_And_Moments(Vector_3D_Class &force, Vector_3D_Class &moment, Matrix_3D_Class &rotation,
                                          double *state);

    void Set_State_Vector(Matrix_3D_Class &m, Vector_3D_Class &velocity, Vector_3D_Class &angularVelocity);

    float Get_Mass() const { return static_cast<float>(mass); }
    float Get_Mass_Inv() const { return static_cast<float>(inverseMass); }
    Vector_3D_Class *Get_Inertial_Inv() { return &inverseInertia; }
    Vector_3D_Class *Get_Local_Velocity() { return &localVelocity; }
    void Get_State_Velocity(Vector_3D_Class &out) { out = Vector_3D_Class(State[3], State[4], State[5]); }
    void Get_State_Torque(Vector_3D_Class &out) { out = Vector_3D_Class(State[6], State[7], State[8]); }
    const Vector_3D_Class &Get_Inertia() const { return inertia; }
    const double *Get_Euler_Coefficients() const { return eulerCoefficients; }
    const Matrix_3D_Class &Get_Body_Transform() const { return bodyTransform; }

protected:
    double mass;
    double inverseMass;
    Vector_3D_Class bodyCentre;
    Vector_3D_Class inertia;
    Vector_3D_Class inverseInertia;
    double eulerCoefficients[3];
    Matrix_3D_Class bodyTransform;
    Vector_3D_Class localVelocity;
};
