// The walking gear's collision records: its test segments, the ground it
// stands on, the push-out points, water and vacuum.
#include <algorithm>
#include <cmath>

#include "gameobjs/vehicles/vehicle_walker.h"
#include "effects/effects.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/collision_records.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"

namespace {

// Segment numbers are shared between SetCollisionTestPoints, which lays them out, and
// Take_Collision_Record, which reads testPoint: 0 to 2 look for floor, 3 looks ahead. Renumbering
// one means changing the other.
constexpr int WALKER_SEGMENTS = 4;
constexpr int WALKER_AHEAD_SEGMENT = 3;
// Take_Collision_Record ends the walk once this many push-out points are stored.
constexpr int WALKER_MAX_POINTS = 19;
constexpr double WALKER_SPACE_FLOOR = -1000.0;
// A floor on an object whose normal is further than this from the gear's
// up axis (about 45 degrees) is not stood on; terrain always is.
constexpr double WALKER_WALKABLE_DOT = 0.7;
constexpr double WALKER_AHEAD_DEPTH = 1.0, WALKER_AHEAD_SPRING = 40.0, WALKER_AHEAD_DAMPING = 30.0;
constexpr double WALKER_OBSTACLE_SPRING = 40.0, WALKER_OBSTACLE_DAMPING = 10.0;
constexpr double WALKER_DAMAGING_REACH = 2.0;
constexpr int WALKER_HURT_PER_LEVEL = 10;
constexpr uint32_t WALKER_GROUND_KIND = 16, WALKER_DROWN_KIND = 256, WALKER_VACUUM_KIND = 512;
constexpr int WALKER_HIT_SIDE = 255;
// Big enough to make a zero clock positive, too small to matter to the seconds it counts.
constexpr float WALKER_WATER_TICK = 0.00001f;
constexpr uint32_t WALKER_WATER_PERK = 1u << 1;     // first perk word
constexpr uint32_t WALKER_VACUUM_PERK = 1u << 14;   // second perk word
// The pilot's view under water, and past this many seconds without air
// the reddening that grows by 32 a second.
constexpr int WALKER_WATER_TINT[4] = {128, 192, 255, 128};
constexpr float WALKER_CHOKE_AFTER = 8.0f, WALKER_CHOKE_RATE = 32.0f, WALKER_CHOKE_FULL = 255.0f;
constexpr int WALKER_CHOKE_ALPHA_BASE = 64;
constexpr double WALKER_CHOKE_ALPHA = 2.5 * 0.25;
constexpr int WALKER_SCREEN_WIDTH = 640, WALKER_SCREEN_HEIGHT = 480;   // before a camera exists

// The full-screen overlay the renderer draws once this frame and then
// clears: set again on every frame the tint should show.
void Walker_Tint(int red, int green, int blue, int alpha, FACE_MATERIAL *material)
{
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    const int w = camera ? camera->Get_Width() : WALKER_SCREEN_WIDTH;
    const int h = camera ? camera->Get_Height() : WALKER_SCREEN_HEIGHT;
    ScreenColorOverlayStruct &o = psEffects_GlobalScreenColorOverlay;
    o.active = 1;
    o.enabled = 1;
    o.left = o.top = 0.0;
    // Edges are inclusive, so a width of 640 gives a right edge of 639.
    o.right = w - 1;
    o.bottom = h - 1;
    o.red = red;
    o.green = green;
    o.blue = blue;
    o.alpha = alpha;
    o.material = material;
}

// The view turning red as the pilot runs out of air.
void Walker_Choking_Tint(float seconds)
{
    // Capped above but not below, so callers must first check that seconds exceeds
    // WALKER_CHOKE_AFTER. At 10 seconds v is (10 - 8) * 32 = 64, giving red 64, green 96, blue 191
    // and alpha 40 + 64 = 104. The cap of 255 is reached just before 16 seconds.
    const int v = static_cast<int>(std::min((seconds - WALKER_CHOKE_AFTER) * WALKER_CHOKE_RATE, WALKER_CHOKE_FULL));
    Walker_Tint(v, 128 - static_cast<int>(v * 0.5), 255 - v, static_cast<int>(v * WALKER_CHOKE_ALPHA) +
                WALKER_CHOKE_ALPHA_BASE, nullptr);
}

// Goes either way: with the transform it takes a gear-space point to the world, with
// inverseTransform it brings a world point into gear space.
Vector_3D_Class Walker_Point_Into(const Matrix_3D_Class &m, const Vector_3D_Class &p)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &p, 1);
    return out;
}

DAMAGE_TYPE Walker_Hurt(int level, uint32_t kind)
{
    return Damage_With_Kinds(Damage_Of_Amount(static_cast<uint32_t>(WALKER_HURT_PER_LEVEL * level)), kind);
}

}   // namespace

// The segments are built in world space from the current transform, so they tilt with the gear.
// The three floor segments start 2 above the position, which lets them find ground slightly higher
// than it. The middle one reaches a fixed 15 down; the side ones, 1.5 out along the right axis,
// reach only one bounding radius. The last climbs at 45 degrees against Row(2): with a radius of 4
// it runs from 1 up to 6 up and 5 along.
void Biped_Gear_Class::SetCollisionTestPoints()
{
    const Matrix_3D_Class &m = Physics_Core.transform;
    const Vector_3D_Class R = m.Row(0), U = m.Row(1), B = m.Row(2), P = m.Position();
    const double r = Get_bSphere().radius;
    SetFloorCollisionVector(0, P + 2.0 * U, P - 15.0 * U);
    SetFloorCollisionVector(1, P + 2.0 * U + 1.5 * R, P - r * U + 1.5 * R);
    SetFloorCollisionVector(2, P + 2.0 * U - 1.5 * R, P - r * U - 1.5 * R);
    SetFloorCollisionVector(3, P + U, P + (1.0 + 1.25 * r) * U - (1.25 * r) * B);
    floorPointCount = WALKER_SEGMENTS;
}

// Point and normal are expected in gear space. There is no bounds check here; the limit is kept by
// Take_Collision_Record, which adds at most one point per record.
void Biped_Gear_Class::Add_Collision_Point(const Vector_3D_Class &p, const Vector_3D_Class &n, double depth,
                                           double spring, double damping)
{
    Entity_Contact &c = collision_point[collisionCount++];
    c.point = p;
    c.normal = n;
    c.depth = depth;
    c.stiffness = spring;
    c.damping = damping;
    c.valid = true;
}

void Biped_Gear_Class::Hurt_On_Damaging_Ground(const Vector_3D_Class &body)
{
    if (!userControlled)
        return;
    // The caller holds the point in gear space, while the surface and floor lookups need world
    // coordinates.
    const Vector_3D_Class w = Walker_Point_Into(Physics_Core.transform, body);
    const TSurfaceInfo *surface = Get_Surface_Info(w.x, w.z);
    if (!surface || surface->damage == 0)
        return;
    Plane_Class plane;
    // The surface is looked up by x and z alone, so the height test keeps a gear well above or
    // below that floor from being hurt by it.
    if (std::fabs(FindFloor_Ex(w.x, w.y, w.z, plane) - Transform.p[1]) <= WALKER_DAMAGING_REACH)
        TakeHit(Walker_Hurt(surface->damage, WALKER_GROUND_KIND), WALKER_HIT_SIDE, false, nullptr);
}

// Sorts one record into a push-out point, a better standing place or a water sign. Returns false
// when the point store is full, which makes the caller drop the rest of the list.
bool Biped_Gear_Class::Take_Collision_Record(const COLLISION_INFO &c, Vector_3D_Class &best, Plane_Class &bestPlane)
{
    const Vector_3D_Class p = Walker_Point_Into(Physics_Core.inverseTransform, c.point);
    const bool floorRay = c.testPoint >= 0 && c.testPoint < WALKER_AHEAD_SEGMENT;
    if (c.type == COLLISION_FLOOR && c.testPoint == WALKER_AHEAD_SEGMENT) {
        // The plane that was hit is ignored: the push always runs along the gear's own z axis with
        // a fixed depth.
        Add_Collision_Point(p, Vector_3D_Class(0.0, 0.0, 1.0), WALKER_AHEAD_DEPTH, WALKER_AHEAD_SPRING,
                            WALKER_AHEAD_DAMPING);
    } else if (c.type == COLLISION_FLOOR && floorRay) {
        const bool walkable = Transform.Row(1).Dot_Product(c.plane.Normal) > WALKER_WALKABLE_DOT;
        // The highest floor in gear space wins, and a tie keeps the earlier one. Records without a
        // part pass at any slope.
        if (p.y > best.y && (walkable || !c.part)) {
            best = p;
            bestPlane = c.plane;
            if (c.part)
                standVelocity = c.part->Get_VelocityVector();
            surfaceContact = true;
            Hurt_On_Damaging_Ground(p);
        }
    } else if (c.type == COLLISION_MESH && c.fraction > 0.0 && c.fraction < 1.0) {
        obstacleHit = true;
        Add_Collision_Point(p, Physics_Core.inverseTransform.Rotate_Vector(c.plane.Normal), 1.0 - c.fraction,
                            WALKER_OBSTACLE_SPRING, WALKER_OBSTACLE_DAMPING);
    } else if (c.type == COLLISION_WATER && floorRay && headPart) {
        const Matrix_3D_Class head = Find_Parent_Transform(headPart, nullptr);
        if (c.point.y > head.p[1]) {
            // A running clock, or a second record this frame, puts the head under.
            if (underwaterTime > 0.0f)
                headUnderWater = true;
            // On a stopped clock the first record only starts it. If no second one follows in the
            // same list, headUnderWater stays false and Update_Drowning zeroes the clock again.
            underwaterTime += WALKER_WATER_TICK;
        }
    }
    return collisionCount < WALKER_MAX_POINTS;
}

void Biped_Gear_Class::ProcessCollisionList(COLLISION_INFO *first)
{
    const bool space = Terrain && Terrain->Is_Space();
    collisionCount = 0;
    Plane_Class floorPlane;
    // Kept as an offset from the gear's height, to compare with gear-space points: floor at 12 and
    // gear at 15 give -3. In space the seed is so low that practically any floor record beats it.
    const double floor = space ? WALKER_SPACE_FLOOR
                               : FindFloor_Ex(Transform.p[0], Transform.p[1], Transform.p[2], floorPlane) - Transform.p[1];
    Vector_3D_Class best(0.0, floor, 0.0);
    Plane_Class bestPlane;
    // A zero normal left in groundPlane means that no floor record was accepted.
    bestPlane.Normal = Vector_3D_Class(0.0, 0.0, 0.0);
    bestPlane.D = 0.0;
    surfaceContact = obstacleHit = contactMark = headUnderWater = false;
    collisionFlag = 0;
    standVelocity = Vector_3D_Class(0.0, 0.0, 0.0);
    for (COLLISION_INFO *c = first; c; c = c->next)
        if (!Take_Collision_Record(*c, best, bestPlane))
            break;
    collisionFlag = obstacleHit ? 1 : 0;
    // With no accepted record this is the seeded floor point, carried to the world.
    groundPoint = Walker_Point_Into(Physics_Core.transform, best);
    groundHeight = groundPoint.y;
    groundPlane = bestPlane;
    // Must follow the loop, which settles headUnderWater for this frame.
    Update_Drowning(space);
    Update_Vacuum(space);
}

void Biped_Gear_Class::Update_Drowning(bool space)
{
    Update_Bubbles(headUnderWater && !space);
    if (!headUnderWater || space) {
        underwaterTime = 0.0f;
        return;
    }
    const bool breathes = (perksFlaws[0] & WALKER_WATER_PERK) != 0;
    // A pilot with the perk takes no damage, and the clock then moves only by the small ticks from
    // water records, which keep it running.
    if (!breathes) {
        underwaterTime += static_cast<float>(1.0 / MIN_PHYSICS_UPDATE_RATE);
        // Drowning hurts by 10 more every ten frames; the first ten frames cost nothing.
        const int n = static_cast<int>(underwaterTime);
        if (n > 0)
            TakeHit(Walker_Hurt(n, WALKER_DROWN_KIND), WALKER_HIT_SIDE, false, nullptr);
    }
    // Damage above applies to any gear; the screen tint is only for the one the user controls.
    if (!userControlled)
        return;
    if (!breathes && underwaterTime > WALKER_CHOKE_AFTER)
        Walker_Choking_Tint(underwaterTime);
    else
        Walker_Tint(WALKER_WATER_TINT[0], WALKER_WATER_TINT[1], WALKER_WATER_TINT[2], WALKER_WATER_TINT[3],
                    WaterMaterial);
}

void Biped_Gear_Class::Update_Vacuum(bool space)
{
    if (!space || (perksFlaws[1] & WALKER_VACUUM_PERK))
        return;
    vacuumTime += static_cast<float>(1.0 / MIN_PHYSICS_UPDATE_RATE);
    // Whole seconds set the level, and the hit is repeated on each call: at 2.7 seconds every call
    // deals 20, and below one second nothing.
    const int n = static_cast<int>(vacuumTime);
    if (n > 0)
        TakeHit(Walker_Hurt(n, WALKER_VACUUM_KIND), WALKER_HIT_SIDE, false, nullptr);
    if (userControlled && vacuumTime > WALKER_CHOKE_AFTER)
        Walker_Choking_Tint(vacuumTime);
}
