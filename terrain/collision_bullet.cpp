// The projectile's collision element: its hit test against other elements
// (the parts of the victim against the projectile's parts along this
// frame's flight), the ground along its path, and the applying of the
// frame's earliest contact with the damage the victim takes.
#include "terrain/collision.h"

#include "gameobjs/weapons/bullet.h"
#include "gameobjs/weapons/damage.h"
#include "render/frame_counter.h"
#include "terrain/terrain.h"

#include <cmath>

namespace {

// Forward travel (along -z) per ground sample.
constexpr double GROUND_SAMPLE_SPACING = 2.0;

bool Has_Mesh(Hierarchy_Object_Class *o)
{
    if (o->Get_Geometry())
        return true;
    Hierarchy_Object_Class *child = o->Get_Child();
    return child && child->Get_Geometry();
}

void Remember_Tested(CCollElement *self, CCollElement *e)
{
    if (self->testedCount < MAX_TESTED)
        self->tested[self->testedCount++] = e;
}

}   // namespace

// Each part's segment of the frame, world coordinates: from where the part
// is before the motion to where the motion takes it. The motion is in the
// projectile's own frame (applied as movement x transform, as the
// projectile's post step does), so a round flying any way but the world's
// -z sweeps along its own flight; and a part below the root (a model whose
// mesh hangs under a frame) starts from its own place, not from its
// transform under the root.
void CCollBullet::Refresh_Flight()
{
    if (flightKnown && frameStamp == FrameCounter)
        return;
    ElementAmount = object->SetPreMatrixTable(preMatrixTable, Identity_Matrix, true, MAX_PARTS);
    const Matrix_3D_Class &transform = *object->Get_Transform();
    const Matrix_3D_Class motion = transform.Inverse() * *object->Get_Movement() * transform;
    for (int b = 0; b < ElementAmount; ++b) {
        flightStart[b] = preMatrixTable[b].Matrix.Position();
        preMatrixTable[b].Matrix = preMatrixTable[b].Matrix * motion;
    }
    frameStamp = FrameCounter;
    flightKnown = true;
}

bool CCollBullet::PreRayCollision(CCollElement *e, double time, double *)
{
    return object->CollisionAllowed(e->GetObject(), time, false);
}

void CCollBullet::GetOrientation(DAMAGE_TYPE &w, const Matrix_3D_Class &projectile, const Matrix_3D_Class &target)
{
    uint32_t word = Damage_Word(w) & ~DAMAGE_SIDE_MASK;
    const double m = projectile.Row(2).Dot_Product(target.Row(2));
    if (std::fabs(m) < 0.5)
        word |= projectile.Row(2).Dot_Product(target.Row(0)) < 0 ? DAMAGE_SIDE_AGAINST_X : DAMAGE_SIDE_ALONG_X;
    else
        word |= m < 0 ? DAMAGE_SIDE_AGAINST_Z : DAMAGE_SIDE_ALONG_Z;
    w = Damage_From_Word(word);
}

DAMAGE_TYPE CCollBullet::GetCollateralDamages(Hierarchy_Object_Class *)
{
    return Damage_From_Word(0);
}

bool CCollBullet::CheckCollision(CCollElement *e, double &t)
{
    if (Was_Tested(e))
        return false;
    if (!Has_Mesh(object)) {
        // Blasts and contact points hit whatever their box overlaps and do
        // their own work.
        object->Collided(e->GetObject());
        Remember_Tested(this, e);
        return true;
    }
    Refresh_Flight();
    e->Refresh_Table();

    bool found = false;
    for (int k = 0; k < e->ElementAmount && !found; ++k) {
        PREMATRIX &target = e->preMatrixTable[k];
        if (!target.Object)
            continue;
        for (int b = 0; b < ElementAmount && !found; ++b) {
            PREMATRIX &shot = preMatrixTable[b];
            if (!shot.Object)
                continue;
            COLLISION_INFO *info = ReserveCollisionInfo();
            if (!info)
                break;
            COLLISION_PARAM p{};
            p.other = shot.Object;
            p.matrix = &target.Matrix;
            p.endMatrix = &shot.Matrix;
            p.start = flightStart[b];
            p.meshTest = true;
            p.info = info;
            p.maxFraction = 1.0;
            if (!target.Object->IsColliding(p, t))
                continue;
            found = true;
            ValidateCollisionInfo(1);
            Append_Contact(info);

            // The damage is the projectile's own, whichever of its parts
            // struck: a model's mesh may hang on a part below the root,
            // which carries no damage word.
            DAMAGE_TYPE w = object->GetHitPoints();
            GetOrientation(w, shot.Matrix, target.Matrix);
            const uint32_t amount = static_cast<uint32_t>(Damage_Amount(w) * target.Object->GetDamageCoef());
            w = Damage_Set_Amount(w, amount);
            if (Damage_Amount(w) != 0) {
                info->damage = w;
                info->damageMask = static_cast<uint8_t>(target.Object->GetDamageMask());
            } else {
                info->damage = Damage_From_Word(0);
                info->damageMask = 0;
            }
            info->part = target.Object;
            info->object = e->GetObject();
        }
    }
    Remember_Tested(this, e);
    return found;
}

bool CCollBullet::TerrainCollide(double)
{
    if (Terrain && Terrain->IsSpaceTerrain())
        return false;
    const Matrix_3D_Class &transform = *object->Get_Transform();
    const Vector_3D_Class d = object->Get_Movement()->Position();
    int n = static_cast<int>(-d.z / GROUND_SAMPLE_SPACING);
    if (n < 1)
        n = 1;
    const Vector_3D_Class path = transform.Rotate_Vector(d);
    const Vector_3D_Class step = (1.0 / n) * path;
    const Vector_3D_Class start = transform.Position();
    Vector_3D_Class p = start;
    for (int i = 0; i <= n; ++i, p = p + step) {
        Plane_Class plane;
        const double ground = ::FindFloor_Ex(p.x, p.y, p.z, plane);
        if (!(ground > p.y))
            continue;
        // The first sample below the ground decides.
        COLLISION_INFO *info = ReserveCollisionInfo();
        if (!info)
            return false;
        const double across = plane.Normal.Dot_Product(path);
        const double f = std::fabs(across) < 1e-5 ? 0.0 : -(plane.Normal.Dot_Product(start) + plane.D) / across;
        if (f < 0 || f >= 1)
            return false;
        info->plane = plane;
        info->type = COLLISION_FLOOR;
        info->part = nullptr;
        info->object = nullptr;
        info->point = start + f * path;
        info->fraction = f;
        terrainFraction = f;
        ValidateCollisionInfo(1);
        Append_Contact(info);
        return true;
    }
    return false;
}

void CCollBullet::ProcessCollisionDamages()
{
    if (!Has_Mesh(object)) {
        for (COLLISION_INFO *c = firstCollision; c; c = c->next)
            object->Collided(c->object);
        return;
    }
    COLLISION_INFO *chosen = nullptr;
    float best = 1.0f;
    for (COLLISION_INFO *c = firstCollision; c; c = c->next) {
        if (!(c->fraction < best))
            continue;
        chosen = c;
        best = static_cast<float>(c->fraction);
        // The post-collision step leaves the projectile at the contact.
        Matrix_3D_Class *t = object->Get_Transform();
        t->p[0] = c->point.x;
        t->p[1] = c->point.y;
        t->p[2] = c->point.z;
        Matrix_3D_Class *m = object->Get_Movement();
        m->p[0] = m->p[1] = m->p[2] = 0.0;
    }
    if (!chosen)
        return;
    object->Collided(chosen->object);
    if (Damage_Is_Hit(chosen->damage) && chosen->object) {
        if (chosen->part)
            chosen->part->Render_Flags |= RENDER_FLAG_PART_HIT;
        chosen->object->TakeHit(chosen->damage, chosen->damageMask, true, dynamic_cast<CBullet *>(object));
    }
}
