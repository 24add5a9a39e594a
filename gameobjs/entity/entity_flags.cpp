// A unit's side of the flag games: it picks a flag up by walking into it,
// carries it, drops it when it takes another or dies, and scores when it
// takes an enemy flag from its base.
#include "gameobjs/entity/entity.h"

#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "math3d/plane.h"
#include "simnet/network.h"
#include "terrain/terrain.h"

namespace {

// A free flag this close (squared) is in range of the kill accounting.
constexpr double FLAG_RANGE2 = 50.0;
constexpr int SCORE_FLAG_FROM_BASE = 25;
// The model part a carried flag rides on, and the parts of a flag drawn.
const char FLAG_MOUNT_PART[] = "FLG";
constexpr int FLAG_DRAW_PARTS = 32;

bool Capture_The_Flag()
{
    return Global_Config && Global_Config->IsMultiPlayer() && Global_Config->GetMpGameType() == MP_CAPTURE_THE_FLAG;
}

double Distance2(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Taking an enemy flag from its base scores for the team and the player.
void Score_Flag_From_Base(Entity_Class *unit)
{
    dt_Stats *stats = World ? World->GetStats() : nullptr;
    if (!stats)
        return;
    stats->teamScore += SCORE_FLAG_FROM_BASE;
    if (unit->IsUserControlled())
        stats->score += SCORE_FLAG_FROM_BASE;
}

} // namespace

bool Entity_Class::CheckForFlagInRange()
{
    if (!Global_Flag_List)
        return false;
    const Vector_3D_Class p = Get_Transform()->Position();
    for (Object_Class **slot = Global_Flag_List->Begin(); slot; slot = Global_Flag_List->Next()) {
        CFlag_Class *f = static_cast<CFlag_Class *>(*slot);
        if (f && !f->GetOwner() && Distance2(p, f->Get_Transform()->Position()) < FLAG_RANGE2)
            return true;
    }
    return false;
}

void Entity_Class::CheckForFlag()
{
    if (!userControlled || !Global_Flag_List)
        return;
    const Vector_3D_Class p = Get_Transform()->Position();
    if (flagDropRadius2 != 0) {
        if (Distance2(p, flagDropTransform.Position()) <= flagDropRadius2)
            return;
        flagDropRadius2 = 0;
        flagDropTransform = Matrix_3D_Class();
    }
    for (Object_Class **slot = Global_Flag_List->Begin(); slot; slot = Global_Flag_List->Next()) {
        CFlag_Class *f = static_cast<CFlag_Class *>(*slot);
        if (!f || f->GetOwner())
            continue;
        const double reach = (f->Get_bSphere().radius + 1.0) * (f->Get_bSphere().radius + 1.0);
        if (Distance2(p, f->Get_Transform()->Position()) >= reach)
            continue;
        const bool home = Capture_The_Flag() && f->IsInBase();
        if (f->GetSide() == side && home)
            continue;   // the own flag stays at its base
        if (f->GetSide() != side && home)
            Score_Flag_From_Base(this);
        if (flag) {
            flagDropTransform = *Get_Transform();
            flagDropRadius2 = reach;
            DropFlag(true);
        }
        Take_Flag(f);
        // The other machines repeat the pick-up on their copy of this unit.
        if (Global_Config && Global_Config->IsMultiPlayer() && !remote && Global_Network)
            Global_Network->SendPickUpFlagPacket(this, f);
        return;
    }
}

void Entity_Class::AttachFlag(CFlag_Class *f)
{
    if (!f)
        return;
    if (flag)
        DropFlag(true);
    if (f->GetSide() != side && Capture_The_Flag() && f->IsInBase())
        Score_Flag_From_Base(this);
    Take_Flag(f);
}

void Entity_Class::Take_Flag(CFlag_Class *f)
{
    f->Add_Ref();
    flag = f;
    // The flag follows its carrier: it leaves the ground's lists.
    if (Global_Display_List && Global_Display_List->Find(f)) {
        Global_Display_List->Extract(f);
        f->Release();
    }
    if (Terrain)
        if (Hierarchy_Object_Class *held = Terrain->RemoveFromCollisionList(f))
            held->Release();
    *f->Get_Transform() = Matrix_3D_Class();
    Add_Ref();
    f->SetOwner(this);
    // Seen on the carrier: the part holds its own reference on the flag.
    if (Hierarchy_Object_Class *part = FindBodyPart(FLAG_MOUNT_PART)) {
        f->Add_Ref();
        f->SetMount(part);
    }
}

// The carried flag drawn where its part is, after the carrier.
void Entity_Class::Draw_Carried_Flag(Camera_Class &camera)
{
    if (!flag || !flag->GetMount())
        return;
    static PREMATRIX table[FLAG_DRAW_PARTS];
    const int count =
        flag->SetPreMatrixTable(table, Find_Parent_Transform(flag->GetMount(), nullptr), true, FLAG_DRAW_PARTS);
    flag->Hierarchy_Object_Class::Submit_Geometry(table, count, camera);
}

void Entity_Class::DropFlag(bool announce)
{
    // The flag gives back its reference on this unit; the unit outlives the
    // drop.
    Add_Ref();
    Put_Flag_Down(announce);
    Release();
}

void Entity_Class::Put_Flag_Down(bool announce)
{
    CFlag_Class *f = flag;
    if (!f)
        return;
    flag = nullptr;
    const bool mounted = f->GetMount() != nullptr;
    f->SetMount(nullptr);
    f->SetOwner(nullptr);
    if (Global_Display_List) {
        f->Add_Ref();
        Global_Display_List->Append(f);
    }
    if (Terrain) {
        Matrix_3D_Class where = *Get_Transform();
        Plane_Class plane;
        where.p[1] = Terrain->FindFloor_Ex(where.p[0], where.p[1], where.p[2], plane);
        *f->Get_Transform() = where;
    }
    if (announce && Global_Config && Global_Config->IsMultiPlayer() && !remote && Global_Network)
        Global_Network->SendDropFlagPacket(f);
    if (mounted)
        f->Release();
    f->Release();
}
