#include "gameobjs/weapons/aim_beam.h"

#include <cmath>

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

double CAimBeam::GetReach() const { return std::sqrt(static_cast<double>(GetMaxDistance())); }

void CAimBeam::Record(Object_Class *o)
{
    groundEnd = false;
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

// The collision pass leaves a beam with a body at the point of contact.
void CAimBeam::CollidedWithTerrain()
{
    Record(nullptr);
    groundEnd = true;
    groundPoint = Transform.Position();
}

void CAimBeam::IsOutOfRange(double)
{
    Record(nullptr);
    InstantDeath();
}
