// Entity_Class: whether a unit sees a point or another unit, and whether its
// hand weapon has a clear line of fire. All three march in fixed steps from
// the eye or the muzzle towards the target over the terrain's 8-metre
// height map and the objects registered for collision: coarse, but cheap
// enough for the AI to ask every frame.
#include "gameobjs/entity/entity.h"

#include <cmath>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "gameobjs/weapons/weapon.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/zone.h"

namespace {

constexpr double SIGHT_RANGE = 300.0;
constexpr double POINT_STEP = 2.0;
constexpr double UNIT_STEP = 4.0;
constexpr double WEAPON_STEP = 1.0;
constexpr double EYE_CLEARANCE = 1.0;
constexpr double MUZZLE_CLEARANCE = 2.0;
constexpr float OBJECT_SIZE = 1.0f;
// The weapon sight tests the height map at every ninth sample.
constexpr int HEIGHT_TEST_INTERVAL = 8;

// A march from `from` towards `to` in steps of `step`: the first sample one
// step out, then on while the remaining length is positive. `visit` answers
// 0 to go on, 1 for a clear answer and -1 for a blocked one.
template <class Visit> int March(const Vector_3D_Class &from, const Vector_3D_Class &to, double step, Visit visit)
{
    Vector_3D_Class offset = to - from;
    const double length = std::sqrt(offset.Dot_Product(offset));
    if (length <= 0)
        return 0;
    const Vector_3D_Class delta = (step / length) * offset;
    Vector_3D_Class p = from + delta;
    for (double remaining = length - step; remaining > 0; remaining -= step) {
        if (int answer = visit(p))
            return answer;
        p = p + delta;
    }
    return 0;
}

bool Below_Height_Map(CTerrain *terrain, const Vector_3D_Class &p, double clearance)
{
    return terrain->Get8meterValue(static_cast<float>(p.x), static_cast<float>(p.z)) > p.y + clearance;
}

}   // namespace

// Where another unit is looked at: its centre piece, else the centre of its
// world bounding sphere.
static Vector_3D_Class Sight_Position(Hierarchy_Object_Class *unit)
{
    if (Hierarchy_Object_Class *centre = unit->GetCenterPiece())
        return unit->Find_Parent_Transform(centre, nullptr).Position();
    const SPHERE *s = unit->GetWorldSphere();
    return Vector_3D_Class(s->x, s->y, s->z);
}

bool Entity_Class::Line_Of_Sight(Vector_3D_Class *point, CTerrain *terrain)
{
    if (!terrain || terrain->IsSpaceTerrain())
        return true;
    Vector_3D_Class eye = GetEyePoint().Position();
    const double d = AILIB_quick_distance3D(eye, *point);
    if (d > SIGHT_RANGE)
        return false;
    if (d <= POINT_STEP)
        return true;
    return March(eye, *point, POINT_STEP, [&](Vector_3D_Class &p) {
               if (Below_Height_Map(terrain, p, EYE_CLEARANCE))
                   return -1;
               CCollElement *e = terrain->CheckObjectCollision(&p, point, OBJECT_SIZE, false, false);
               return e && e->GetObject() != this ? -1 : 0;
           }) >= 0;
}

bool Entity_Class::Line_Of_Sight(Entity_Class *other, CTerrain *terrain)
{
    if (!terrain || terrain->IsSpaceTerrain())
        return true;
    Vector_3D_Class target = Sight_Position(other);
    Vector_3D_Class eye = GetEyePoint().Position();
    const double d = AILIB_quick_distance3D(eye, target);
    if (d > SIGHT_RANGE)
        return false;
    if (d <= UNIT_STEP)
        return true;
    return March(eye, target, UNIT_STEP, [&](Vector_3D_Class &p) {
               if (Below_Height_Map(terrain, p, EYE_CLEARANCE))
                   return -1;
               CCollElement *e = terrain->CheckObjectCollision(&p, &target, OBJECT_SIZE, false, false);
               if (!e || e->GetObject() == this)
                   return 0;
               if (e->GetObject() == other)
                   return 1;
               // A third object blocks only when it stands nearer the
               // sample than the whole sight distance.
               const Vector_3D_Class away = e->GetObject()->Get_Transform()->Position() - p;
               return away.Dot_Product(away) < d * d ? -1 : 0;
           }) >= 0;
}

bool Entity_Class::Weapons_Sight()
{
    CWeapon *hand = GetWeapon(0);
    if (hardPointAmount == 0 || !hand)
        return true;
    Matrix_3D_Class firing = hand->GetFiringMatrix();
    Vector_3D_Class muzzle = firing.Position();
    Network_Object_Class *targetUnit = hand->GetActiveTarget();
    Vector_3D_Class target = targetUnit ? Sight_Position(targetUnit) : hand->targetPoint;
    const double d = AILIB_true_distance(muzzle, target);
    if (d > hand->maxRange)
        return false;
    if (d <= WEAPON_STEP)
        return true;
    if ((target - muzzle).Dot_Product(firing.Row(2)) > 0)
        return false;

    CTerrain *terrain = Terrain;
    CZone *zone = terrain ? terrain->Get_Zone() : nullptr;
    Hierarchy_Object_Class *aimedAt = brain ? brain->weapons_target : nullptr;
    const bool precise = brain && brain->precise_fire;
    int counter = HEIGHT_TEST_INTERVAL;
    int lastCluster = -1;
    return March(muzzle, target, WEAPON_STEP, [&](Vector_3D_Class &p) {
               if (terrain && !terrain->IsSpaceTerrain()) {
                   if (counter == HEIGHT_TEST_INTERVAL) {
                       counter = 0;
                       if (Below_Height_Map(terrain, p, MUZZLE_CLEARANCE))
                           return -1;
                   } else {
                       ++counter;
                   }
               }
               if (!zone)
                   return 0;
               const int cluster = zone->GetClusterOffset(static_cast<float>(p.x), static_cast<float>(p.z));
               if (cluster == lastCluster)
                   return 0;
               lastCluster = cluster;
               COLLISION_LIST *list = zone->GetCollisionList(static_cast<long>(cluster));
               for (CCollElement **e = list ? list->Begin() : nullptr; e; e = list->Next()) {
                   Hierarchy_Object_Class *object = (*e)->GetObject();
                   if (object == targetUnit || (aimedAt && object == aimedAt))
                       return 1;
                   if (object == this || !(*e)->CheckPoint(p))
                       continue;
                   if (!precise || (*e)->CheckCollision(muzzle, target))
                       return -1;
               }
               return 0;
           }) >= 0;
}
