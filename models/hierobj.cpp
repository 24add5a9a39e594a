// Part trees: construction from mesh hierarchies, destruction, walks,
// lookups, transforms, the per-frame passes, damage and animation players.
#include "models/hierobj.h"

#include <cmath>
#include <cstring>

#include "host/crt_helpers.h"
#include "math3d/quat.h"
#include "models/animation.h"
#include "models/hierobj_local.h"
#include "models/texture.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/mesh_cache.h"

using hierobj_local::Each_Descendant;

bool DetailledTexturesEnable = true;

// The mesh cache refuses models that these limits could not walk.
static_assert(MESH_TREE_MAX_LEVELS < HIERARCHY_MAX_DEPTH && MESH_TREE_MAX_PARTS < HIERARCHY_MAX_PENDING,
              "the mesh cache's limits must fit the part trees'");

namespace {

const char *const HIEROBJ_UNIT = "hierobj";

// Damage words carry the amount in bits 14 to 31.
constexpr int HIEROBJ_DAMAGE_AMOUNT_SHIFT = 14;
// The window part's glass pass, in the render state of its pass: blended,
// drawn white over the part's own texture, wrapped; not alpha-tested.
constexpr uint32_t WINDOW_PASS_SET = 0x1 | 0x4 | 0x8;
constexpr uint32_t WINDOW_PASS_CLEAR = 0x200;
// Without detail textures a window's material loses bits 0 and 2.
constexpr int WINDOW_PLAIN_CLEAR = 0x1 | 0x4;
constexpr uint32_t MESH_FLAG_WINDOW = 0x1;
constexpr unsigned char TEXTURE_PROPERTY_ALPHA = 0x1;
// The character of a material and texture name that names the variant.
constexpr int VARIANT_INDEX = 6;

// Whether `text` is at least as long as `suffix` and ends with it, any case.
bool Ends_With(const char *text, const char *suffix, size_t suffix_length)
{
    if (!text)
        return false;
    const size_t length = strlen(text);
    return length >= suffix_length && stricmp(text + length - suffix_length, suffix) == 0;
}

bool Geometry_Ends_With(Hierarchy_Object_Class *part, const char *suffix, size_t suffix_length)
{
    SINGLE_MESH_GEOMETRY *g = part->Get_Geometry();
    return g && Ends_With(g->Name, suffix, suffix_length);
}

FACE_MATERIAL *First_Face_Material(SINGLE_MESH_GEOMETRY *g)
{
    return g && g->Face ? g->Face->Material : nullptr;
}

// A new material named and textured as `source`.
FACE_MATERIAL *Copy_Names(const FACE_MATERIAL *source)
{
    FACE_MATERIAL *m = new FACE_MATERIAL();
    // Only the text: the rest of the new fields stays zero.
    memset(m->Name, 0, sizeof m->Name);
    memset(m->Texture_Name, 0, sizeof m->Texture_Name);
    memcpy(m->Name, source->Name, strnlen(source->Name, sizeof m->Name - 1));
    memcpy(m->Texture_Name, source->Texture_Name, strnlen(source->Texture_Name, sizeof m->Texture_Name - 1));
    return m;
}

} // namespace

Hierarchy_Object_Class::Hierarchy_Object_Class(const char *name) : Object_Class(name, 0)
{
    HitPoints = static_cast<DAMAGE_TYPE>(0);
    Initialize(name);
}

Hierarchy_Object_Class::Hierarchy_Object_Class(Hierarchy_Object_Class *parent, const char *name)
    : Object_Class(name, 0)
{
    Clear_Links();
    Parent = parent;
}

void Hierarchy_Object_Class::Clear_Links()
{
    Sibling = Child = Parent = CenterPiece = nullptr;
    Animation = nullptr;
    WalkableGraph = nullptr;
    OwnsWalkableGraph = false;
    LifePoints = 1;
    HitPoints = static_cast<DAMAGE_TYPE>(0);
}

void Hierarchy_Object_Class::Initialize(const char *name)
{
    Object_Class::Initialize(name);
    Clear_Links();
}

// Releases a chain of parts from `part` on. A part that another holder
// keeps is cut loose (no parent, no sibling), and the reference it held on
// its sibling passes to this loop; a part that is destroyed takes the rest
// of the chain with it through its own destructor.
void Hierarchy_Object_Class::Release_Chain(Hierarchy_Object_Class *part)
{
    while (part) {
        Hierarchy_Object_Class *next = part->Sibling;
        if (part->Release() == 0)
            return;
        part->Parent = nullptr;
        part->Sibling = nullptr;
        part = next;
    }
}

Hierarchy_Object_Class::~Hierarchy_Object_Class()
{
    if (Animation)
        Animation->Release();
    Animation = nullptr;
    Hierarchy_Object_Class *child = Child;
    Hierarchy_Object_Class *sibling = Sibling;
    Child = Sibling = nullptr;
    Release_Chain(child);
    Release_Chain(sibling);
    DestroyWalkableGraph();
}

void Hierarchy_Object_Class::Apply_Name_Rules(const char *name)
{
    SINGLE_MESH_GEOMETRY *g = Get_BaseGeometry();
    if (strstr(name, "win")) {
        FACE_MATERIAL *first = First_Face_Material(g);
        if (!first)
            return;
        if (DetailledTexturesEnable) {
            g->Flags |= MESH_FLAG_WINDOW;
            Render_Flags |= RENDER_FLAG_WINDOW;
            FACE_MATERIAL *layer = Copy_Names(first);
            layer->Pass_State = (layer->Pass_State | WINDOW_PASS_SET) & ~WINDOW_PASS_CLEAR;
            layer->Pass_Texture = layer->Get_Texture();
            // The part takes over the creating reference: it keeps the
            // layer, or releases it at once when the mesh already draws
            // that pass. Releasing it here as well would free a layer the
            // part still holds.
            AddMaterial(layer, false);
        } else if (first->Get_Texture() && first->Texture) {
            first->Texture->SetProperties(first->Texture->GetProperties() & ~TEXTURE_PROPERTY_ALPHA);
            first->Flags &= ~WINDOW_PLAIN_CLEAR;
        }
    } else if (strstr(name, "sig")) {
        ApplyLight(false);
    }
}

Hierarchy_Object_Class *Hierarchy_Object_Class::New_Part(HIERARCHY_MESH_GEOMETRY *node, Hierarchy_Object_Class *parent)
{
    if (node->Kind == HIERARCHY_COLLISION)
        return new Collision_Object_Class(parent);
    return new Hierarchy_Object_Class(parent, node->Name);
}

void Hierarchy_Object_Class::Add_Object(HIERARCHY_MESH_GEOMETRY *node)
{
    if (!node)
        return;
    Attach_Geometry(node->Geometry, 1);
    Apply_Name_Rules(node->Name);
    Transform = node->Transform;
    Animation = nullptr;
    if (node->Child) {
        Child = New_Part(node->Child, this);
        Child->Add_Object(node->Child);
    }
    if (node->Sibling) {
        Sibling = New_Part(node->Sibling, Parent);
        Sibling->Add_Object(node->Sibling);
    }
    Set_bSphere();
}

void Hierarchy_Object_Class::Add_Alternate_Geometry(HIERARCHY_MESH_GEOMETRY *node, unsigned char level)
{
    MT7_ASSERT_MSG(node != nullptr, HIEROBJ_UNIT, "node");
    Attach_Geometry(node->Geometry, level);
    Transform = node->Transform;
    Animation = nullptr;
    if (node->Child && Child)
        Child->Add_Alternate_Geometry(node->Child, level);
    if (node->Sibling && Sibling)
        Sibling->Add_Alternate_Geometry(node->Sibling, level);
}

// The sibling-first search: the start part's chain first, then the
// children of the last pushed part, and so on.
template <class Match>
Hierarchy_Object_Class *Hierarchy_Object_Class::Search(Match match)
{
    Hierarchy_Object_Class *pending[HIERARCHY_MAX_PENDING];
    int count = 0;
    Hierarchy_Object_Class *p = this;
    for (;;) {
        for (; p; p = p->Sibling) {
            if (match(p))
                return p;
            MT7_ASSERT_MSG(count < HIERARCHY_MAX_PENDING - 1, HIEROBJ_UNIT, "Count < 4096");
            pending[count++] = p;
        }
        while (!p) {
            if (count == 0)
                return nullptr;
            p = pending[--count]->Child;
        }
    }
}

Hierarchy_Object_Class *Hierarchy_Object_Class::FindBodyPart(const char *name)
{
    const size_t length = strlen(name);
    return Search([&](Hierarchy_Object_Class *p) {
        if (!p->Name)
            return false;
        return Ends_With(p->Name, name, length) || Geometry_Ends_With(p, name, length);
    });
}

Hierarchy_Object_Class *Hierarchy_Object_Class::Find_Geometry(const char *name)
{
    const size_t length = strlen(name);
    return Search([&](Hierarchy_Object_Class *p) { return Geometry_Ends_With(p, name, length); });
}

int Hierarchy_Object_Class::Get_Linear_Array(Hierarchy_Object_Class **array, Hierarchy_Object_Class *start,
                                             int capacity)
{
    if (capacity <= 0)
        return 0;
    Hierarchy_Object_Class *root = start ? start : this;
    int n = 0;
    array[n++] = root;
    Each_Descendant(root->Child, Identity_Matrix, 1, [&](Hierarchy_Object_Class *p, const Matrix_3D_Class &) {
        if (n < capacity)
            array[n++] = p;
    });
    return n;
}

int Hierarchy_Object_Class::Get_Part_Amount()
{
    int n = 0;
    for (Hierarchy_Object_Class *p = this; p; p = p->Sibling) {
        if (p->Get_BaseGeometry())
            ++n;
        Each_Descendant(p->Child, Identity_Matrix, 2, [&](Hierarchy_Object_Class *d, const Matrix_3D_Class &) {
            if (d->Get_BaseGeometry())
                ++n;
        });
    }
    return n;
}

Matrix_3D_Class Hierarchy_Object_Class::Find_Parent_Transform(Hierarchy_Object_Class *child, Hierarchy_Object_Class *stop)
{
    MT7_ASSERT_MSG(child != nullptr, HIEROBJ_UNIT, "Child");
    Matrix_3D_Class m = child->Transform;
    for (Hierarchy_Object_Class *p = child->Parent; p != stop && p; p = p->Parent)
        m = m * p->Transform;
    return m;
}

void Hierarchy_Object_Class::GetParticlesParentMatrix(Matrix_3D_Class &out)
{
    out = Find_Parent_Transform(this, nullptr);
}

void Hierarchy_Object_Class::Simulate(double dt)
{
    if (Animation)
        Animation->Next_Frame(this, Transform, static_cast<float>(dt));
    if (Dynamics)
        Dynamics->Simulate(Transform, Movement, dt);
    if (Child)
        Child->Simulate(dt);
    if (Sibling)
        Sibling->Simulate(dt);
}

void Hierarchy_Object_Class::PostSimulate(double dt)
{
    if (Sibling)
        Sibling->PostSimulate(dt);
    if (Child)
        Child->PostSimulate(dt);
}

void Hierarchy_Object_Class::TakeHit(DAMAGE_TYPE damage, int, bool, CBullet *)
{
    const unsigned int amount = static_cast<unsigned int>(damage) >> HIEROBJ_DAMAGE_AMOUNT_SHIFT;
    // A word without an amount is no hit: an object already dead must not
    // die again.
    if (amount == 0)
        return;
    LifePoints = static_cast<int>(static_cast<long long>(LifePoints) - amount);
    if (LifePoints <= 0) {
        LifePoints = -1;
        Death();
    }
}

void Hierarchy_Object_Class::Death()
{
    InstantDeath();
}

void Hierarchy_Object_Class::Set_Animation(ANIMATION_DATA *data)
{
    if (Animation)
        Animation->Release();
    Animation = data ? new Animation_Class(*data, 0) : nullptr;
}

void Hierarchy_Object_Class::Set_Animation_And_Blend(ANIMATION_DATA *data)
{
    Quaternion_Class q(1, 0, 0, 0);
    Vector_3D_Class t(0, 0, 0);
    const bool had_player = Animation != nullptr;
    if (Animation) {
        Animation->Get_Rotation_Translation(q, t);
        Animation->Release();
        Animation = nullptr;
    }
    if (!data)
        return;
    Animation = new Animation_Class(*data, 0);
    if (had_player)
        Animation->Set_Blending_Mode(q, t);
}

void Hierarchy_Object_Class::Remove_Animation()
{
    if (Animation)
        Animation->Release();
    Animation = nullptr;
    if (Child)
        Child->Remove_Animation();
    if (Sibling)
        Sibling->Remove_Animation();
}

void Hierarchy_Object_Class::ChangeMaterial(const char *variant)
{
    if (Child)
        Child->ChangeMaterial(variant);
    if (Sibling)
        Sibling->ChangeMaterial(variant);
    FACE_MATERIAL *first = First_Face_Material(Get_BaseGeometry());
    if (!first)
        return;
    FACE_MATERIAL *m = Copy_Names(first);
    m->Name[VARIANT_INDEX] = variant[0];
    m->Texture_Name[VARIANT_INDEX] = variant[0];
    m->Get_Texture();
    if (Override_Material)
        Override_Material->Release();
    Override_Material = m;
}
