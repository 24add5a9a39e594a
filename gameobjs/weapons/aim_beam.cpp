#include "gameobjs/weapons/aim_beam.h"

CAimBeam::CAimBeam(char *meshName, Entity_Class *owner_) : CBullet(meshName, owner_)
{
    SetVelocity(0, 0, static_cast<float>(-SPEED));
    InstantDeath();
}

CAimBeam::~CAimBeam()
{
    Record(nullptr);
}

void CAimBeam::Fire(const Matrix_3D_Class &aim)
{
    BackToLife();
    Transform = aim;
    SetOrigin(aim.Position());
}

void CAimBeam::Record(Object_Class *o)
{
    if (o)
        o->Add_Ref();
    if (hitObject)
        hitObject->Release();
    hitObject = o;
}

// No impact effect: the beam only looks.
void CAimBeam::CollidedWithObject(Object_Class *o)
{
    Record(o);
}

void CAimBeam::CollidedWithTerrain()
{
    Record(nullptr);
}

void CAimBeam::IsOutOfRange(double)
{
    Record(nullptr);
    InstantDeath();
}
