#include "gameobjs/weapons/bullet.h"

#include "gameobjs/entity/entity.h"

void InitBullet() {}
void ReleaseBullet() {}
void InitMissile() {}

CBullet::CBullet(char *name, Entity_Class *owner_) : Hierarchy_Object_Class(name), owner(owner_) {}

bool CBullet::CollisionAllowed(Object_Class *o, double &, bool)
{
    return o != static_cast<Object_Class *>(owner);
}

void CBullet::Collided(Object_Class *o)
{
    Hierarchy_Object_Class::Collided(o);
}

CExplosion::CExplosion(char *name, Entity_Class *source, char *, Vector_3D_Class &position, float radius_, float)
    : CBullet(name, source), radius(radius_)
{
    Transform.p[0] = position.x;
    Transform.p[1] = position.y;
    Transform.p[2] = position.z;
}
