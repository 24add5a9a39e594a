// The hover tank's body: its set-up from model and definition, its frame,
// the lift that floats it 2 units over its floor, its drive, drag and
// banking, the spray or dust under it and its state packet.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "gameobjs/vehicles/revolute_joint.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/world/configuration.h"
#include "math3d/vibration.h"
#include "render/shadows.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"

namespace {

const Vector_3D_Class HOVER_ZERO(0.0, 0.0, 0.0);
// The lift fades to nothing at this height; it balances the weight at two
// thirds of it.
constexpr double HOVER_CEILING = 3.0;
// Above this height a hover tank stops climbing.
constexpr double HOVER_LIMIT = 6.0;
// Together with the ceiling this sets the floating height: 3 * (1 - 1/3) = 2 units. Changing
// either number moves it.
constexpr double HOVER_LIFT_WEIGHTS = 3.0;
constexpr int HOVER_TANK_UNIT_KIND = 10;
constexpr int HOVER_EXPLOSION = 4;
constexpr int HOVER_SHADOW_SIDE = 32, HOVER_SHADOW_DISTANCE_CLASS = 1;
constexpr float HOVER_JOINT_RATE = 0.0174532905f;   // a degree a second
// So large that the turret's yaw has in effect no stop.
constexpr float HOVER_FREE_YAW = 1e30f;
constexpr float HOVER_GUN_LOWEST = -1.3089968f, HOVER_GUN_HIGHEST = 0.523598671f;   // -75 to +30 degrees
constexpr double HOVER_LIFT_NODE_RISE = 0.1;
constexpr float HOVER_SCAN_RATE = 1.5707964f;
constexpr float HOVER_SCAN_FIRST_WAIT = 5.0f;
constexpr double HOVER_STEER_DEAD = 0.05;
constexpr double HOVER_BANK = -1.5;
// Beyond twice its top speed the tank is slowed back in one step.
constexpr double HOVER_OVERSPEED = 2.0;
constexpr double HOVER_COASTING = 0.05;
// Added to the floor's normal before it is normalised. On a 45 degree slope (0.707, 0.707) becomes
// (0.707, 0.907), so the tank aims to lean about 38 degrees.
constexpr double HOVER_UPRIGHT_LIFT = 0.2;
// Keeps the length of the normalised up vector just under one in spite of rounding.
constexpr double HOVER_UNDER_ONE = 0.9999999;
constexpr int HOVER_NO_DUST_KIND = 2;
// A lift node that bobs a tenth of a unit every two seconds.
const vibration_t HOVER_LIFT_BOB = {0.1, 360.0, 2.0, 0.0, -1.0};

// The spray's frame: its emitter turned to throw down and out, stretched
// four times along it.
Matrix_3D_Class Hover_Spray_Frame()
{
    Matrix_3D_Class m;
    const double rows[3][3] = {{0, -4, 0}, {0, 0, 1}, {0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = rows[r][c];
    return m;
}

// The name is copied into a local, writable buffer of 16 bytes, so names longer than 15 characters
// would be cut. The frame matrix is built on the first call and shared by the later ones.
int Hover_Effect(const char *name, float size, Hierarchy_Object_Class *parent, unsigned int colour)
{
    static const Matrix_3D_Class HOVER_SPRAY_FRAME = Hover_Spray_Frame();
    char text[16];
    snprintf(text, sizeof text, "%s", name);
    return psCreateParticleEffect(text, HOVER_ZERO, size, parent, HOVER_SPRAY_FRAME, -1, colour);
}

}   // namespace

CHoverTank_Class::CHoverTank_Class(char *name, bool userControlled, char *definition, char **weapons)
    : Moving_Entity_Class(name, userControlled, definition, weapons), yawJoint(nullptr), pitchJoint(nullptr),
      liftNode(nullptr), eyeNode(nullptr), liftVibration(nullptr), overWater(false),
      sprayOn(false), scanRate(HOVER_SCAN_RATE), scanTargetA(0.0f), scanTargetB(0.0f), scanAngleA(0.0f),
      scanAngleB(0.0f), scanTimer(HOVER_SCAN_FIRST_WAIT), hoverHeight(0.0), orderPath(nullptr)
{
    // The joint, vibration and node pointers must be null by now, since Build_Hover creates a
    // joint or the bob just where its pointer is null.
    Build_Hover();
}

CHoverTank_Class::~CHoverTank_Class()
{
    if (yawJoint)
        yawJoint->Release();
    if (pitchJoint)
        pitchJoint->Release();
    delete liftVibration;
    KillMovementParticles();
    if (orderPath) {
        // If the brain still holds this path it is made to let go before the tank gives up its own
        // reference.
        if (brain && brain->path == orderPath)
            brain->Hold_Path(nullptr);
        orderPath->Release();
    }
}

void CHoverTank_Class::Initialize(char *name, char *definition, char **weapons)
{
    // The model is read again: the joints and the bob of the old one go.
    for (Revolute_Joint_Class **joint : {&yawJoint, &pitchJoint})
        if (*joint) {
            (*joint)->Release();
            *joint = nullptr;
        }
    delete liftVibration;
    liftVibration = nullptr;
    Vehicle_Reinitialize(*this, name, definition, weapons);
    Build_Hover();
}

// Shared by the constructor and Initialize, so it must work both on a fresh tank and on one set up
// before. The shadow is kept if there is one, while timers, scan angles, counts and the physics
// body start again.
void CHoverTank_Class::Build_Hover()
{
    overWater = sprayOn = false;
    if (!shadow)
        shadow = new Shadow_Geometry_Class_32(static_cast<float>(Get_bSphere().radius), HOVER_SHADOW_SIDE, false,
                                              HOVER_SHADOW_DISTANCE_CLASS, nullptr);
    // The turret yaws freely over "ya"; the gun pitches over "HP1".
    if (Hierarchy_Object_Class *turret = FindBodyPart("ya"); turret && !yawJoint) {
        // Forward is the negative third row of Transform, here as in GetGroundSpeed and the drive
        // force.
        Vector_3D_Class up = Transform.Row(1), ahead = -1.0 * Transform.Row(2);
        yawJoint = new Revolute_Joint_Class(const_cast<char *>("TY"), turret, up, ahead, HOVER_JOINT_RATE);
        yawJoint->Set_Constraints(-HOVER_FREE_YAW, HOVER_FREE_YAW);
    }
    if (Hierarchy_Object_Class *gun = FindBodyPart("HP1"); gun && !pitchJoint) {
        Vector_3D_Class right = Transform.Row(0), up = Transform.Row(1);
        pitchJoint = new Revolute_Joint_Class(const_cast<char *>("TY"), gun, right, up, HOVER_JOINT_RATE);
        pitchJoint->Set_Constraints(HOVER_GUN_LOWEST, HOVER_GUN_HIGHEST);
    }
    liftNode = FindBodyPart("ht3");
    // The node's rise is tied to the creation of the bob, so it is added once for each model read
    // and does not pile up.
    if (liftNode && !liftVibration) {
        liftNode->Get_Transform()->p[1] += HOVER_LIFT_NODE_RISE * Get_bSphere().radius;
        liftVibration = new CSinVibration(&HOVER_LIFT_BOB);
        liftVibration->Reset();
        liftVibration->Start();
        liftVibration->Simulate(0.0);
    }

    SetMobil(true);
    dead = 0;
    smoking = 0;
    velocityMagnitude = 0.0f;
    turnInput = 0.0f;
    BackupEntityStats();
    Set_bSphere();
    maxSpeed = static_cast<float>(movement1 * MOVEMENT_TO_SPEED);
    steering = Vehicle_Steering(manoeuvrability);
    Vehicle_Fit_Sensors(*this, sensors);

    const double r = Vehicle_Body_Radius(*this);
    const double M = manoeuvrability;
    // Inertia takes the same value as mass. Forces are scaled by the one and torques by the other,
    // so the accelerations they ask for do not depend on the tank's size.
    const double m = 100.0 * r * r * r;
    Physics_Core = vehicle_new_physics_struct();
    Physics_Core.mass = m;
    Physics_Core.inertia = Vector_3D_Class(m, m, m);
    stickTurn = stickThrottle = 0.0;
    // CalculateControlForces writes out this formula and the next one again instead of reading the
    // members, so a change of tuning has to be made in both places.
    turnAcceleration = 0.5 * M + 4.0;
    forwardAcceleration = 2.0 * M + 15.0;
    mechanicalDrag = 2.0 * M + 15.0;
    sideslipDrag = 10.0;
    yawDamping = 4.0;
    traction = 4.0;
    aerodynamicDrag = 30.0;
    stabilizing = 5.0;
    angularDamping = Vector_3D_Class(2.0, 3.0, 2.0);

    floorPointCount = 0;
    collisionCount = 0;
    if (brain)
        brain->ai_control_class = HOVER_TANK_UNIT_KIND;
    scanRate = HOVER_SCAN_RATE;
    scanTargetA = scanTargetB = scanAngleA = scanAngleB = 0.0f;
    scanTimer = HOVER_SCAN_FIRST_WAIT;
    if (motorSound && JukeBox)
        JukeBox->PlaySound(motorSound);
    // Without either node eyeNode stays null, and GetEyePoint falls back on the tank's own
    // Transform.
    eyeNode = FindBodyPart("hp1");
    if (!eyeNode)
        eyeNode = FindBodyPart("pov");
    // Needs the finished Physics_Core, which was replaced as a whole above.
    Vehicle_Body_Rest(Physics_Core, Transform);
    groundContact = false;
    hoverHeight = 0.0;
    InitializeParticleEffects(true);
}

void CHoverTank_Class::Death()
{
    if (dead)
        return;
    // Set before the explosion, so that a second call arriving while it goes off returns at once.
    dead = 1;
    GeneralExplosion(HOVER_EXPLOSION);
    if (userControlled)
        OutsideView = true;
    KillMovementParticles();
    Entity_Class::Death();
}

void CHoverTank_Class::UpdateControls(Camera_Class &, CTerrain &, double)
{
    // The hover tank drives forward on a positive throttle, as "Forward"
    // reads, and a positive steer yaws it toward its first axis, which the
    // cockpit view shows on the left, as "Steer Left" reads positive.
    Compute_Movement(Vehicle_Steer_Keys(), Vehicle_Throttle_Keys());
}

double CHoverTank_Class::GetGroundSpeed()
{
    // Signed: positive when moving forward, negative in reverse. An unturned tank with velocity
    // (0, 0, -10) has a ground speed of 10. The result is also kept in groundSpeed.
    groundSpeed = -Physics_Core.velocity.Dot_Product(Transform.Row(2));
    return groundSpeed;
}

void CHoverTank_Class::ExecutePointTurn(double angle)
{
    const Matrix_3D_Class turned = Matrix_3D_Class(angle, 0.0, 0.0, HOVER_ZERO) * Transform;
    // Just the rotation part is copied, because the product also swings the position around the
    // world's origin. The physics body and its inverse are then updated, or the next step would
    // work from the old heading.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Transform.m[r][c] = turned.m[r][c];
    Physics_Core.transform = Transform;
    Physics_Core.inverseTransform = Transform.Inverse();
}

Matrix_3D_Class CHoverTank_Class::GetEyePoint()
{
    return eyeNode ? Find_Parent_Transform(eyeNode, nullptr) : Transform;
}

void CHoverTank_Class::LockPosition(Vector_3D_Class &p)
{
    Entity_Class::LockPosition(p);
    // The velocity is cleared and the body's own position and inverse are set as well, so the
    // physics does not carry on from where the tank was.
    Physics_Core.velocity = HOVER_ZERO;
    Physics_Core.transform.p[0] = p.x;
    Physics_Core.transform.p[1] = p.y;
    Physics_Core.transform.p[2] = p.z;
    Physics_Core.inverseTransform = Physics_Core.transform.Inverse();
}

void CHoverTank_Class::CreateDataPacket(packet *p, double time, bool b, int *n, float f)
{
    if (!p)
        return;
    Put_Vehicle_State(*p, PACKET_VEHICLE_STATE, *this, &leadingVector);
    Entity_Class::CreateDataPacket(p, time, b, n, f);
}

void CHoverTank_Class::NetworkAim(double x, double y, double z) { Aim(Vector_3D_Class(x, y, z)); }

// --- Frame ---------------------------------------------------------------------

void CHoverTank_Class::Simulate(double dt)
{
    // The entity's frame step below decides whether the tank sleeps (once a
    // frame: the check runs a timer); a sleeping tank moves no further.
    if (IsSleeping()) {
        // This call is made in both branches, since a sleeping tank still needs the check that can
        // wake it.
        Entity_Class::Simulate(dt);
        return;
    }
    collisionDirectionSet = 0;
    MainPhysicsLoop(dt);
    CreateHoverParticles();
    Scan(dt);
    Entity_Class::Simulate(dt);
}

void CHoverTank_Class::PostSimulate(double dt)
{
    if (!IsSleeping()) {
        if (Get_Child())
            Get_Child()->PostSimulate(dt);
        if (Get_Sibling())
            Get_Sibling()->PostSimulate(dt);
        if (brain)
            brain->PostSimulate(Transform, dt);
        // Only a tank driven by the local AI aims here; the player's tank and remote copies are
        // left out.
        if (!userControlled && !remote && brain && brain->auto_aim)
            Aim();
    }
    // Height is left free, so a locked tank goes on floating at its post.
    if (positionLocked) {
        Transform.p[0] = lockedPosition.x;
        Transform.p[2] = lockedPosition.z;
    }
}

void CHoverTank_Class::InitializeParticleEffects(bool)
{
    if (!b_PARTICLES_VISIBLE)
        return;
    KillMovementParticles();
    sprayOn = false;
    CreateHoverParticles();
}

void CHoverTank_Class::CreateHoverParticles()
{
    // With no configuration loaded the weather counts as none, which gives dust or water spray. In
    // rain or snow one effect is started and then kept; any other weather starts nothing.
    const int weather = Global_Config ? Global_Config->GetWeatherState() : WEATHER_NONE;
    if (weather == WEATHER_NONE) {
        DustHover();
        return;
    }
    if (movementParticles || (weather != WEATHER_RAIN && weather != WEATHER_SNOW))
        return;
    movementParticles = Hover_Effect(weather == WEATHER_RAIN ? "HOVER_RAIN" : "HOVER_SNOW",
                                     static_cast<float>(Get_bSphere().radius / 3.0), this, psPARTICLE_WHITE);
}

// Called each waking frame in dry weather, but it keeps a running effect until the tank passes
// between water and land or onto another surface. sprayOn records that the present effect is the
// water spray, so that coming ashore replaces it even if the surface is the one remembered from
// before.
void CHoverTank_Class::DustHover()
{
    const float size = static_cast<float>(Get_bSphere().radius / 3.0);
    if (overWater) {
        if (sprayOn)
            return;
        KillMovementParticles();
        movementParticles = Hover_Effect("HOVER_RAIN", size, this, psPARTICLE_WHITE);
        sprayOn = true;
        return;
    }
    TSurfaceInfo *surface = Get_Surface_Info(Transform.p[0], Transform.p[2]);
    if (!sprayOn && surface == movementSurface && movementParticles)
        return;
    KillMovementParticles();
    movementSurface = surface;
    sprayOn = false;
    // A missing surface gets a kind that fails the test below, which keeps surface->dustColorWord
    // from being read through null.
    const int kind = surface ? surface->dustIndex : HOVER_NO_DUST_KIND;
    if (kind == 0 || kind == 1)
        movementParticles = Hover_Effect("HOVER_DUST", size, this, surface->dustColorWord);
}

// --- Physics step ------------------------------------------------------------

void CHoverTank_Class::MainPhysicsLoop(double dt)
{
    // A long frame is cut to the longest step allowed, so after a stall the tank covers less
    // ground instead of making one large jump.
    const double h = std::min(dt, 1.0 / MIN_PHYSICS_UPDATE_RATE);
    Physics_Core.lockPitch = Physics_Core.lockRoll = false;
    Vector_3D_Class F = HOVER_ZERO, T = HOVER_ZERO, f, t;

    CalculateControlForces(f, t, stickTurn, stickThrottle, h);
    F += f;
    T += t;
    CalculateMechanicalDragForce(f, h);
    F += f;
    CalculateSideslipForces(f, t);
    F += f;
    T += t;
    // At this point F holds drive, drag and sideslip alone; gravity, lift and collisions are added
    // later and stay outside this limit.
    CalculateMaxHorizontalForce(F, t);
    F = Transform.Rotate_Vector(F);
    CalculateGravitationalForces(f);
    F += f;
    CalculateTranslationalDampingForces(f);
    F += f;
    // Must come before the test of surfaceContact below, which this call sets. The lift is rotated
    // with the body, so a leaning tank is also pushed sideways.
    CalculateGroundContactForces(f);
    F += Transform.Rotate_Vector(f);
    Vector_3D_Class up(0.0, 1.0, 0.0);
    if (surfaceContact) {
        // Leaning with the floor, but a little less than it slopes.
        up = groundPlane.Normal + Vector_3D_Class(0.0, HOVER_UPRIGHT_LIFT, 0.0);
        up.Normalize();
        up = HOVER_UNDER_ONE * up;
    }
    CalculateStabilizingForces(t, up);
    T += t;
    CalculateAngularDampingForces(t);
    T += t;
    CalculateAerodynamicForces(f, t, h);
    F += f;
    CalculateCollisionForces(f, t, h);
    F += Transform.Rotate_Vector(f);

    // A drift under the least speed stops, whatever the throttle.
    Advance_Body(F, T, h, true);
    // Laid out after the body has moved, so the next collision pass probes from the new pose.
    SetCollisionTestPoints();
}

// Forward is -z, hence the minus on the drive. With full throttle and a manoeuvrability of 5 the
// drive asks for an acceleration of 25 and full steer for a yaw acceleration of 6.5, whatever the
// mass.
void CHoverTank_Class::CalculateControlForces(Vector_3D_Class &force, Vector_3D_Class &torque, double steer,
                                              double throttle, double)
{
    force = torque = HOVER_ZERO;
    const double s = std::clamp(steer, -1.0, 1.0);
    const double u = std::clamp(throttle, -1.0, 1.0);
    const double M = manoeuvrability;
    const double V = maxSpeed > 0.0f ? maxSpeed : 1.0;
    const Vector_3D_Class &I = Physics_Core.inertia;
    force.z = -u * (2.0 * M + 15.0) * Physics_Core.mass;
    // The nose dips with the throttle, less at speed.
    torque.x = u * I.x * (1.0 - std::fabs(GetGroundSpeed()) / V);
    if (std::fabs(steer) > HOVER_STEER_DEAD) {
        // It turns standing, and banks into the turn as fast as it goes.
        torque.y = s * (0.5 * M + 4.0) * I.y;
        // At full steer and half the top speed this is -0.75 times the inertia. The sign follows
        // the ground speed, so the bank turns over in reverse.
        torque.z = GetGroundSpeed() * s * I.z * HOVER_BANK / V;
    }
    turnInput = static_cast<float>(s * steering);
}

void CHoverTank_Class::CalculateMechanicalDragForce(Vector_3D_Class &force, double h)
{
    force = HOVER_ZERO;
    // A top speed of zero or less would break the division below, so 1 stands in for it.
    const double V = maxSpeed > 0.0f ? maxSpeed : 1.0;
    const double g = GetGroundSpeed();
    const double q = g / V;
    // Dividing by q brings the forward speed down to the top speed itself: with a top speed of 20
    // and a speed of 50, q is 2.5 and the velocity is multiplied by 0.4. The sideways and vertical
    // parts shrink with it.
    if (q > HOVER_OVERSPEED)
        Physics_Core.velocity = (1.0 / q) * Physics_Core.velocity;
    force.z = Vehicle_Speed_Drag(Physics_Core.mass, mechanicalDrag, g, q, std::fabs(stickThrottle) < HOVER_COASTING, h);
}

void CHoverTank_Class::CalculateTranslationalDampingForces(Vector_3D_Class &force)
{
    // Without this the tank would go on bobbing about its floating height. A vertical speed of 2
    // is met by an acceleration of 2 the other way, and level movement is untouched.
    force = Vector_3D_Class(0.0, -Physics_Core.mass * Physics_Core.velocity.y, 0.0);
}

// Besides returning the lift, this corrects the state directly: it raises a tank that is below
// groundHeight, cancels its fall, and stops a climb above the limit. Lift is 2 weights at height 1
// and half a weight at 2.5, so the tank is drawn towards 2 from both sides.
void CHoverTank_Class::CalculateGroundContactForces(Vector_3D_Class &force)
{
    force = HOVER_ZERO;
    surfaceContact = true;
    double H = Transform.p[1] - groundHeight;
    if (H <= 0.0) {
        Transform.p[1] = groundHeight;
        if (Physics_Core.velocity.y < 0.0)
            Physics_Core.velocity.y = 0.0;
        groundContact = true;
        H = 0.0;
    }
    if (H > HOVER_LIMIT && Physics_Core.velocity.y > 0.0)
        Physics_Core.velocity.y = 0.0;
    hoverHeight = H;
    // Above the ceiling the force stays zero, and gravity brings the tank back down.
    // surfaceContact remains set even here, so it still leans with the floor.
    if (H > HOVER_CEILING) {
        groundContact = false;
        return;
    }
    groundContact = true;
    force.y = (1.0 - H / HOVER_CEILING) * HOVER_LIFT_WEIGHTS * Physics_Core.mass * PHYSICS_GRAVITATIONAL_CONSTANT;
}

void CHoverTank_Class::CalculateStabilizingForces(Vector_3D_Class &torque, Vector_3D_Class up)
{
    // In the tank's own axes the wanted up vector has no x or z part when the tank already stands
    // along it, and the torque is then zero. A z part of 0.1 with a stabilizing of 5 gives half
    // the inertia about x. Yaw gets nothing, so the heading is left to the steering.
    const Vector_3D_Class u = Physics_Core.inverseTransform.Rotate_Vector(up);
    const Vector_3D_Class &I = Physics_Core.inertia;
    torque = Vector_3D_Class(-stabilizing * I.x * u.z, 0.0, -stabilizing * I.z * u.x);
}
