/*
 * Integrates a free rigid body whose position is held in world axes and whose velocities are held
 * in body axes. Set_State_Vector fills the state array and bodyTransform together; Simulate has
 * the inherited Evaluate advance that array through Derivative, which asks the virtual
 * Apply_Forces_And_Moments for the loads. Simulate then rebuilds bodyTransform from the array, so
 * both describe the same pose between steps. The stored quaternion is the inverse of
 * bodyTransform's rotation.
 */
#include "dynamics/principal_axes.h"

#include <cmath>

#include "math3d/quat.h"
#include "util/processor.h"

namespace {

// Slot numbers are written out in Derivative, Simulate, Set_State_Vector and the header's getters,
// so a change of layout must reach them all.
const int STATE_SIZE = 13;
const double GRAVITY = 9.8;

// R v: body axes to world axes, R's rows taken as written.
Vector_3D_Class Times(const Matrix_3D_Class &r, const Vector_3D_Class &v)
{
    return Vector_3D_Class(r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
                           r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
                           r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z);
}

} // namespace

Principal_Axes_Inertial_Body_Class::Principal_Axes_Inertial_Body_Class(double mass_, const Vector_3D_Class &centre,
                                                                       const Vector_3D_Class &gyration)
    : Runge_Kutta_Class(STATE_SIZE), mass(mass_), inverseMass(1.0 / mass_), bodyCentre(centre)
{
    inertia = Vector_3D_Class(mass * gyration.x * gyration.x, mass * gyration.y * gyration.y,
                              mass * gyration.z * gyration.z);
    inverseInertia = Vector_3D_Class(1.0 / inertia.x, 1.0 / inertia.y, 1.0 / inertia.z);
    // Coupling terms of Euler's equations: inertias 1, 2, 3 give -1, 1 and -1/3, while equal
    // inertias give 0.
    eulerCoefficients[0] = (inertia.y - inertia.z) / inertia.x;
    eulerCoefficients[1] = (inertia.z - inertia.x) / inertia.y;
    eulerCoefficients[2] = (inertia.x - inertia.y) / inertia.z;
    Matrix_3D_Class identity;
    Vector_3D_Class zero(0, 0, 0), spin(0, 0, 0);
    Set_State_Vector(identity, zero, spin);
}

void Principal_Axes_Inertial_Body_Class::Apply_Forces_And_Moments(Vector_3D_Class &force, Vector_3D_Class &moment,
                                                                  Matrix_3D_Class &rotation, double *)
{
    moment = Vector_3D_Class(0, 0, 0);
    force = rotation.Rotate_Vector(Vector_3D_Class(0, -GRAVITY, 0));
}

void Principal_Axes_Inertial_Body_Class::Derivative(double, double *s, double *d)
{
    const double vx = s[3], vy = s[4], vz = s[5];
    const double wx = s[6], wy = s[7], wz = s[8];
    const double qw = s[9], qx = s[10], qy = s[11], qz = s[12];
    Quaternion_Class q(qw, qx, qy, qz);
    Matrix_3D_Class r = q.Get_Matrix();
    Vector_3D_Class force, moment;
    Apply_Forces_And_Moments(force, moment, r, s);

    Vector_3D_Class p = Times(r, Vector_3D_Class(vx, vy, vz));
    d[0] = p.x;
    d[1] = p.y;
    d[2] = p.z;
    // The velocity is held in turning axes, hence its cross product with the spin: without it a
    // spinning body would drag its direction of flight round.
    d[3] = vy * wz - vz * wy + force.x * inverseMass;
    d[4] = vz * wx - vx * wz + force.y * inverseMass;
    d[5] = vx * wy - vy * wx + force.z * inverseMass;
    d[6] = moment.x * inverseInertia.x + eulerCoefficients[0] * wy * wz;
    d[7] = moment.y * inverseInertia.y + eulerCoefficients[1] * wz * wx;
    d[8] = moment.z * inverseInertia.z + eulerCoefficients[2] * wx * wy;
    // e pulls the quaternion back to unit length.
    const double e = 1.0 - (qw * qw + qx * qx + qy * qy + qz * qz);
    // A squared length of 1.02 gives e = -0.02, so each component also shrinks by 2% of itself per
    // second; the rest is half the quaternion times the body spin.
    d[9] = qw * e - 0.5 * (qx * wx + qy * wy + qz * wz);
    d[10] = qx * e + 0.5 * (qw * wx + qy * wz - qz * wy);
    d[11] = qy * e + 0.5 * (qw * wy - qx * wz + qz * wx);
    d[12] = qz * e + 0.5 * (qw * wz + qx * wy - qy * wx);
}

void Principal_Axes_Inertial_Body_Class::Simulate(Matrix_3D_Class &transform, Matrix_3D_Class &movement, double dt)
{
    transform = bodyTransform;
    Matrix_3D_Class before = transform.Inverse();
    Evaluate(dt);
    double *s = State;
    double k = rsqrt(s[9] * s[9] + s[10] * s[10] + s[11] * s[11] + s[12] * s[12]);
    for (int i = 9; i <= 12; ++i)
        s[i] *= k;
    // Negating x, y and z inverts the unit quaternion, undoing the Inverse() with which
    // Set_State_Vector stored it.
    bodyTransform = Quaternion_Class(s[9], -s[10], -s[11], -s[12]).Get_Matrix();
    bodyTransform.p[0] = s[0];
    bodyTransform.p[1] = s[1];
    bodyTransform.p[2] = s[2];
    // New times old inverse, so movement * transform gives the new bodyTransform.
    movement = bodyTransform * before;
    localVelocity = Vector_3D_Class(s[3], s[4], s[5]);
}

void Principal_Axes_Inertial_Body_Class::Set_State_Vector(Matrix_3D_Class &m, Vector_3D_Class &velocity,
                                                          Vector_3D_Class &angularVelocity)
{
    double *s = State;
    // Velocity and spin are stored unrotated, so the caller passes them in body axes.
    s[3] = velocity.x;
    s[4] = velocity.y;
    s[5] = velocity.z;
    s[6] = angularVelocity.x;
    s[7] = angularVelocity.y;
    s[8] = angularVelocity.z;
    s[0] = m.p[0];
    s[1] = m.p[1];
    s[2] = m.p[2];
    bodyTransform = m;
    Quaternion_Class q = m.Inverse().Get_Quaternion();
    double n = std::sqrt(q.Dot_Product(q));
    s[9] = q.w / n;
    s[10] = q.x / n;
    s[11] = q.y / n;
    s[12] = q.z / n;
    localVelocity = velocity;
}
