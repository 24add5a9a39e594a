#include "render/object.h"

#include "host/mt7_assert.h"
#include "render/camera.h"
#include "render/collision_bsp.h"
#include "render/collision_records.h"
#include "render/face_material.h"
#include "render/mesh.h"

#include <cmath>

float CoefTable[4] = {0.5f, 1.0f, 2.0f, 4.0f};
Vector_3D_Class Vector_Null(0.0, 0.0, 0.0);

namespace {

const char *const OBJECT_UNIT = "object";
constexpr double OBJECT_BOX_START = 1e10;
constexpr float DETAIL_UV_SCALE = 5.0f;
constexpr uint32_t PASS_STATE_WRAP = 1u << 3;

void hold(Ref_Class *r)
{
    if (r)
        r->Add_Ref();
}

void drop(Ref_Class *r)
{
    if (r)
        r->Release();
}

// Lets go of an object's geometry table, dynamics and materials. Not the
// virtual geometry release: in the destructor a derived class's part is
// gone.
void Release_Held(Object_Class &o)
{
    o.Object_Class::Release_Geometry();
    drop(o.Dynamics);
    drop(o.Override_Material);
    drop(o.Damage_Material);
    o.Dynamics = nullptr;
    o.Override_Material = nullptr;
    o.Damage_Material = nullptr;
}

uint32_t field(uint32_t word, uint32_t mask, int shift)
{
    return (word & mask) >> shift;
}

uint32_t with_field(uint32_t word, uint32_t mask, int shift, uint32_t value)
{
    return (word & ~mask) | ((value << shift) & mask);
}

}  // namespace

Object_Class::Object_Class(const char *name, unsigned char levels)
    : CMetaClass(name),
      Game_Flags(0),
      Render_Flags(OBJ_COLLISION_BIT),
      Frame_Counter(0),
      Transform(),
      Movement()
{
    Game_Flags = with_field(Game_Flags, OBJ_LEVELS_MASK, OBJ_LEVELS_SHIFT, levels & 3);
    Initialize(name);
}

Object_Class::~Object_Class()
{
    Release_Held(*this);
}

void Object_Class::Initialize(const char *)
{
    bSphere = SPHERE{0, 0, 0, 0};
    World_Sphere = SPHERE{0, 0, 0, 0};
    // An object set up again in place (a unit made anew) lets go of what it
    // held.
    Release_Held(*this);
    Collided_Flag = 0;
    Game_Flags |= OBJ_FLAG_LIT | OBJ_DAMAGE_MASK | OBJ_FLAG_OBSTACLE;
    Game_Flags = with_field(Game_Flags, OBJ_COEF_MASK, OBJ_COEF_SHIFT, 1);
    Game_Flags &= ~(OBJ_LEVEL_MASK | OBJ_FLAG_NO_DAMAGE | UNIT_FLAG_ACTIVE_RADAR);
    Movement = Matrix_3D_Class();
}

Vector_3D_Class &Object_Class::Get_AngularVelocity()
{
    return Vector_Null;
}

Vector_3D_Class &Object_Class::Get_VelocityVector()
{
    return Vector_Null;
}

Vector_3D_Class &Object_Class::Get_RollThruster()
{
    return Vector_Null;
}

Vector_3D_Class &Object_Class::Get_Thruster()
{
    return Vector_Null;
}

void Object_Class::Set_bSphere(float x, float y, float z, float radius)
{
    bSphere = SPHERE{x, y, z, radius};
}

float Object_Class::GetDamageCoef() const
{
    // The index has three bits and the table four entries: 4 to 7 take the
    // largest coefficient rather than reading past the table.
    uint32_t index = field(Game_Flags, OBJ_COEF_MASK, OBJ_COEF_SHIFT);
    return CoefTable[index < 4 ? index : 3];
}

void Object_Class::ApplyLight(bool lit)
{
    Game_Flags = lit ? (Game_Flags | OBJ_FLAG_LIT) : (Game_Flags & ~OBJ_FLAG_LIT);
}

void Object_Class::SetFrameCounter(int value)
{
    Frame_Counter = static_cast<uint16_t>((Frame_Counter & ~FRAME_COUNTER_MASK) | (value & FRAME_COUNTER_MASK));
}

void Object_Class::SetWorldSphere(float x, float y, float z, float radius)
{
    World_Sphere = SPHERE{x, y, z, radius};
}

void Object_Class::Release_Geometry()
{
    drop(Geometry);
    Geometry = nullptr;
    if (LOD_Table) {
        for (int i = 0; i < GetLODLevel(); ++i)
            drop(LOD_Table[i]);
        delete[] LOD_Table;
        LOD_Table = nullptr;
    }
}

void Object_Class::AllocLODTable(unsigned char levels)
{
    if (levels > MAX_GEOMETRY_LEVELS)
        levels = MAX_GEOMETRY_LEVELS;
    SINGLE_MESH_GEOMETRY *kept[MAX_GEOMETRY_LEVELS] = {nullptr, nullptr, nullptr};
    int old_levels = 0;
    if (LOD_Table) {
        old_levels = GetLODLevel();
        for (int i = 0; i < old_levels; ++i) {
            kept[i] = LOD_Table[i];
            hold(kept[i]);
        }
        Release_Geometry();
    }
    Game_Flags = with_field(Game_Flags, OBJ_LEVELS_MASK, OBJ_LEVELS_SHIFT, levels);
    LOD_Table = new SINGLE_MESH_GEOMETRY *[levels > 0 ? levels : 1]();
    for (int i = 0; i < old_levels; ++i) {
        if (i < levels)
            LOD_Table[i] = kept[i];
        else
            drop(kept[i]);   // a level the smaller table has no room for
    }
}

void Object_Class::Set_Current_Level(int level)
{
    Game_Flags = with_field(Game_Flags, OBJ_LEVEL_MASK, OBJ_LEVEL_SHIFT, static_cast<uint32_t>(level));
    drop(Geometry);
    Geometry = LOD_Table[level - 1];
    hold(Geometry);
}

void Object_Class::Attach_Geometry(SINGLE_MESH_GEOMETRY *geometry, unsigned char level)
{
    if (level > MAX_GEOMETRY_LEVELS)
        level = MAX_GEOMETRY_LEVELS;
    // Level 0 is no level; it is taken as the first.
    if (level < 1)
        level = 1;
    // A table announced by the constructor but never made is made here.
    if (level > GetLODLevel() || !LOD_Table) {
        AllocLODTable(level > GetLODLevel() ? level : static_cast<unsigned char>(GetLODLevel()));
    } else {
        drop(LOD_Table[level - 1]);
    }
    LOD_Table[level - 1] = geometry;
    hold(geometry);
    Set_Current_Level(level < GetLODLevel() ? level : GetLODLevel());
}

void Object_Class::SetLODPointer(unsigned char level)
{
    if (!LOD_Table)
        return;
    if (level > GetLODLevel())
        level = static_cast<unsigned char>(GetLODLevel());
    if (level < 1)
        return;
    Set_Current_Level(level);
}

void Object_Class::Attach_Dynamics(Runge_Kutta_Class *dynamics)
{
    hold(dynamics);
    drop(Dynamics);
    Dynamics = dynamics;
}

void Object_Class::Release_Dynamics()
{
    drop(Dynamics);
    Dynamics = nullptr;
}

void Object_Class::GetGeometryBoundingBox(Vector_3D_Class &min, Vector_3D_Class &max)
{
    if (!Geometry) {
        min = Vector_3D_Class(-1, -1, -1);
        max = Vector_3D_Class(1, 1, 1);
        return;
    }
    min = Vector_3D_Class(OBJECT_BOX_START, OBJECT_BOX_START, OBJECT_BOX_START);
    max = Vector_3D_Class(-OBJECT_BOX_START, -OBJECT_BOX_START, -OBJECT_BOX_START);
    for (int i = 0; i < Geometry->Vertex_Count; ++i) {
        const SHORT_VECTOR_3D &v = Geometry->Vertex[i];
        min.x = std::fmin(min.x, v.x), min.y = std::fmin(min.y, v.y), min.z = std::fmin(min.z, v.z);
        max.x = std::fmax(max.x, v.x), max.y = std::fmax(max.y, v.y), max.z = std::fmax(max.z, v.z);
    }
}

void Object_Class::Scale_Vertex_Geometry(Matrix_3D_Class &m)
{
    if (Geometry)
        m.Vector_Transform(Geometry->Vertex, Geometry->Vertex, Geometry->Vertex_Count);
}

void Object_Class::Scale_Geometry(double s)
{
    if (!Geometry)
        return;
    for (double &p : Transform.p)
        p *= s;
    bSphere.x *= s, bSphere.y *= s, bSphere.z *= s, bSphere.radius *= s;
    SINGLE_MESH_GEOMETRY *g = Geometry;
    g->bSphere.x *= s, g->bSphere.y *= s, g->bSphere.z *= s, g->bSphere.radius *= s;
    for (float &h : g->Half_Size)
        h = static_cast<float>(h * s);
    for (int i = 0; i < g->Vertex_Count; ++i) {
        SHORT_VECTOR_3D &v = g->Vertex[i];
        v.x = static_cast<float>(v.x * s), v.y = static_cast<float>(v.y * s), v.z = static_cast<float>(v.z * s);
    }
    for (FACE *f = g->Face; f; f = f->Next)
        if (f->Vertex_Count > 2)
            f->Plane.d = static_cast<float>(f->Plane.d * s);
}

FACE_MATERIAL *Object_Class::First_Material()
{
    return Geometry && Geometry->Face ? Geometry->Face->Material : nullptr;
}

bool Object_Class::Has_Pass(const TEXTURE_RECORD *texture, uint32_t state)
{
    for (FACE_MATERIAL *c = First_Material(); c; c = c->Next_Pass)
        if (c->Pass_Texture == texture && c->Pass_State == state)
            return true;
    return false;
}

void Object_Class::AddMaterial(FACE_MATERIAL *m, bool own_layer)
{
    // The object takes over the caller's reference, so a material it does
    // not link is released here: the caller no longer owns one to release.
    if (!Geometry || Has_Pass(m->Pass_Texture, m->Pass_State)) {
        m->Release();
        return;
    }
    FACE_MATERIAL *last = First_Material();
    while (last && last->Next_Pass)
        last = last->Next_Pass;
    uint32_t added = field(Render_Flags, RENDER_PASSES_MASK, RENDER_PASSES_SHIFT);
    // An eighth added material is not linked.
    if (added >= MAX_ADDED_MATERIALS || !last) {
        m->Release();
        return;
    }
    last->Next_Pass = m;
    if (own_layer && field(Render_Flags, RENDER_OWN_LAYER_MASK, RENDER_OWN_LAYER_SHIFT) == 0) {
        Render_Flags = with_field(Render_Flags, RENDER_OWN_LAYER_MASK, RENDER_OWN_LAYER_SHIFT, 1);
        m->UVIndex = 1;
    }
    Render_Flags = with_field(Render_Flags, RENDER_PASSES_MASK, RENDER_PASSES_SHIFT, added + 1);
}

void Object_Class::SetDamageMaterial(FACE_MATERIAL *material)
{
    if (material)
        material->Add_Ref();
    drop(Damage_Material);
    Damage_Material = material;
}

void Object_Class::RemoveMaterial(FACE_MATERIAL *m)
{
    FACE_MATERIAL *before = First_Material();
    for (FACE_MATERIAL *c = before ? before->Next_Pass : nullptr; c; before = c, c = c->Next_Pass) {
        if (c != m)
            continue;
        if (m->UVIndex != 0)
            Render_Flags = with_field(Render_Flags, RENDER_OWN_LAYER_MASK, RENDER_OWN_LAYER_SHIFT,
                                      field(Render_Flags, RENDER_OWN_LAYER_MASK, RENDER_OWN_LAYER_SHIFT) - 1);
        Render_Flags = with_field(Render_Flags, RENDER_PASSES_MASK, RENDER_PASSES_SHIFT,
                                  (field(Render_Flags, RENDER_PASSES_MASK, RENDER_PASSES_SHIFT) - 1) & 7);
        before->Next_Pass = m->Next_Pass;
        m->Next_Pass = nullptr;
        return;
    }
}

void Object_Class::AddDetailledTexture(FACE_MATERIAL *m)
{
    if (!Geometry || !Geometry->UV[0])
        return;
    SINGLE_MESH_GEOMETRY *g = Geometry;
    // Every part built from a shared mesh shares its pass chain: a detail
    // layer another part already put there (wrapping, as below) is drawn
    // for this one too. Added again, the chain would grow by one layer for
    // every unit of the mission.
    if (Has_Pass(m->Pass_Texture, m->Pass_State | PASS_STATE_WRAP)) {
        // The part counts the shared layer as its own added pass, on its
        // own texture layer, as the part that put it there does.
        const uint32_t added = field(Render_Flags, RENDER_PASSES_MASK, RENDER_PASSES_SHIFT);
        if (added < MAX_ADDED_MATERIALS)
            Render_Flags = with_field(Render_Flags, RENDER_PASSES_MASK, RENDER_PASSES_SHIFT, added + 1);
        if (field(Render_Flags, RENDER_OWN_LAYER_MASK, RENDER_OWN_LAYER_SHIFT) == 0)
            Render_Flags = with_field(Render_Flags, RENDER_OWN_LAYER_MASK, RENDER_OWN_LAYER_SHIFT, 1);
        Render_Flags |= RENDER_FLAG_DETAIL;
        m->Release();
        return;
    }
    // AddMaterial may give back the reference it takes over (a pass already
    // there, no room for another): m must outlive the steps below.
    m->Add_Ref();
    AddMaterial(m, true);
    if (m->UVIndex != 0) {
        MT7_ASSERT_MSG(m->UVIndex < 2, OBJECT_UNIT, "matos->UVIndex < 2");
        if (!g->UV[m->UVIndex]) {
            g->UV[m->UVIndex] = new UV_PAIR[g->UV_Count > 0 ? g->UV_Count : 1];
            for (int i = 0; i < g->UV_Count; ++i)
                g->UV[m->UVIndex][i] = UV_PAIR{g->UV[0][i].u * DETAIL_UV_SCALE, g->UV[0][i].v * DETAIL_UV_SCALE};
        }
    }
    Render_Flags |= RENDER_FLAG_DETAIL;
    m->Pass_State |= PASS_STATE_WRAP;
    m->Release();
}
