// Part trees: the flattening into tables of part matrices, drawing (whole
// tree, caller's table, projected shadow), geometry levels, bounding and
// world spheres, the tree's box, and one-part copies for debris.
#include "models/hierobj.h"

#include <cmath>

#include "host/mt7_log.h"
#include "models/hierobj_local.h"
#include "render/camera.h"
#include "render/mesh.h"
#include "render/shadows.h"

using hierobj_local::Each_Descendant;
using hierobj_local::Transformed;

// Entries beyond the count of the latest fill keep the parts and matrices of an earlier tree, so
// loops must stop at the count SetPreMatrixTable returned, not at the table's size.
PREMATRIX PreMatrix_Table[PREMATRIX_TABLE_SIZE];

namespace {

// A box starts with its minimum at +1e10 and its maximum at -1e10, so the first real corner
// replaces both.
constexpr double HIEROBJ_DRAW_BOX_START = 1e10;

// Both points are tested against both ends, so they need not come in order: a rotation can leave
// a.x = 3 and b.x = -1, which still gives min.x = -1 and max.x = 3 from a fresh box.
void Widen(Vector_3D_Class &min, Vector_3D_Class &max, const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    min.x = std::fmin(min.x, std::fmin(a.x, b.x));
    min.y = std::fmin(min.y, std::fmin(a.y, b.y));
    min.z = std::fmin(min.z, std::fmin(a.z, b.z));
    max.x = std::fmax(max.x, std::fmax(a.x, b.x));
    max.y = std::fmax(max.y, std::fmax(a.y, b.y));
    max.z = std::fmax(max.z, std::fmax(a.z, b.z));
}

// Left squared so that comparing many vertices needs no root; Get_Radius takes one root at the
// end.
double Squared_Distance(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The part's bounding-sphere centre placed with `m`; the world radius is
// left as it is.
void Place_World_Centre(Hierarchy_Object_Class *p, const Matrix_3D_Class &m)
{
    const Vector_3D_Class c = Transformed(m, Vector_3D_Class(p->bSphere.x, p->bSphere.y, p->bSphere.z));
    p->World_Sphere.x = c.x;
    p->World_Sphere.y = c.y;
    p->World_Sphere.z = c.z;
}

int Current_Level(const Object_Class &o)
{
    return static_cast<int>((o.Game_Flags & OBJ_LEVEL_MASK) >> OBJ_LEVEL_SHIFT);
}

} // namespace

// The walk starts at this part with the identity, so `current` already holds this part's own
// Transform. The product `current * base` applies the part's placement first and `base` after it.
int Hierarchy_Object_Class::SetPreMatrixTable(PREMATRIX *table, Matrix_3D_Class base, bool cull, int capacity)
{
    int count = 0;
    bool full = false;
    Each_Descendant(this, Identity_Matrix, 1, [&](Hierarchy_Object_Class *p, const Matrix_3D_Class &current) {
        // Tested before the capacity, so parts without a mesh use up no entries: ten parts, three
        // of them without a mesh, fill seven. Their centres are placed with `current` alone;
        // `base` does not enter into them.
        if (cull && !p->Get_BaseGeometry()) {
            Place_World_Centre(p, current);
        } else if (count < capacity) {
            table[count].Object = p;
            table[count].Matrix = current * base;
            ++count;
        } else {
            // The walk goes on after the table is full, so later parts without a mesh still get
            // their centres placed. The flag keeps the log to one message per call instead of one
            // per part left out.
            full = true;
        }
    });
    if (full)
        mt7_log(MT7_LOG_ERROR, "part tree %s has more than %d parts to draw; the rest is left out",
                Name ? Name : "(unnamed)", capacity);
    return count;
}

// Steps shared by both tree forms: the cull of the whole tree, the
// specular switch and the drawing of the table. False when culled.
bool Hierarchy_Object_Class::Draw_Tree(Matrix_3D_Class &m, Camera_Class &camera, int &count)
{
    // `m` serves only this cull. The matrices the parts are drawn with come from their Transforms,
    // composed from this part down. The radius is used unscaled.
    const Vector_3D_Class c = Transformed(m, Vector_3D_Class(bSphere.x, bSphere.y, bSphere.z));
    SPHERE placed{c.x, c.y, c.z, bSphere.radius};
    // Leaves before the table is touched, so `count` keeps the caller's value.
    if (camera.Sphere_Test(placed) < 0)
        return false;
    // Decided once from this part's flag and the camera's switch, before the first part is drawn;
    // the flags of the other parts in the table are not consulted.
    Specular_Light_Enable = ((Game_Flags & OBJ_FLAG_SPECULAR) && Camera_Class::AutorizeSpecular) ? 1 : 0;
    count = SetPreMatrixTable(PreMatrix_Table, Identity_Matrix, true, PREMATRIX_TABLE_SIZE);
    for (int i = 0; i < count; ++i)
        PreMatrix_Table[i].Object->Submit_Display_Geometry(PreMatrix_Table[i].Matrix, camera);
    return true;
}

void Hierarchy_Object_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    int count = 0;
    Draw_Tree(m, camera, count);
}

void Hierarchy_Object_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera, Shadow_Geometry_Class *shadow)
{
    int count = 0;
    // A culled tree leaves its shadow texture as it is, even when an update is due, because the
    // table was not filled for this tree.
    if (!Draw_Tree(m, camera, count))
        return;
    if (shadow && shadow->IsUpdate())
        Draw_Shadow(*shadow, count);
}

// The shadow is always cast by level 1; afterwards the whole tree goes back
// to the level this part showed. The drawing pass's table is reused.
void Hierarchy_Object_Class::Draw_Shadow(Shadow_Geometry_Class &shadow, int count)
{
    // Read before the switch to level 1, which overwrites the level bits this is taken from.
    const int level = Current_Level(*this);
    // Reaches this part, its descendants and its following siblings, the same parts the table was
    // filled from. The matrices stay valid because a level change swaps meshes, not Transforms.
    SetLODPointer(1);
    for (int i = 0; i < count; ++i) {
        PREMATRIX &entry = PreMatrix_Table[i];
        if (entry.Object->Get_Geometry())
            shadow.Draw_Mesh(entry.Object, entry.Matrix, *shadow.TransformToTextureMap());
    }
    SetLODPointer(static_cast<unsigned char>(level));
}

void Hierarchy_Object_Class::Submit_Geometry(PREMATRIX *table, int count, Camera_Class &camera)
{
    // Entries without a part are skipped, so a caller may leave gaps. This form neither culls nor
    // sets the specular switch.
    for (int i = 0; i < count; ++i)
        if (table[i].Object)
            table[i].Object->Submit_Display_Geometry(table[i].Matrix, camera);
}

bool Hierarchy_Object_Class::Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    // The qualified name is essential: a plain Submit_Geometry(m, camera) would dispatch to the
    // tree form, which calls back here for each part and would recurse without end.
    Object_Class::Submit_Geometry(m, camera);
    return true;
}

// Recursion through Child and Sibling covers the rest of the chain, so a call on a part in
// mid-chain also changes the siblings after it, but not those before it.
void Hierarchy_Object_Class::SetLODPointer(unsigned char level)
{
    Object_Class::SetLODPointer(level);
    if (Child)
        Child->SetLODPointer(level);
    if (Sibling)
        Sibling->SetLODPointer(level);
}

void Hierarchy_Object_Class::Set_bSphere()
{
    // The centre has to come first, since the radius is the greatest distance measured from it.
    const Vector_3D_Class centre = Get_Geometric_Center();
    const float r = Get_Radius(centre);
    Set_bSphere(static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z), r);
}

void Hierarchy_Object_Class::Set_bSphere(float x, float y, float z, float r)
{
    bSphere = SPHERE{x, y, z, r};
    // Only this part's own Transform is applied. For a part below a parent the result is therefore
    // in the parent's frame until ResetWorldSphere, or a culling SetPreMatrixTable that finds no
    // mesh on it, places the centre through the whole chain.
    const Vector_3D_Class c = Transformed(Transform, Vector_3D_Class(x, y, z));
    World_Sphere = SPHERE{c.x, c.y, c.z, r};
}

void Hierarchy_Object_Class::ResetWorldSphere()
{
    Each_Descendant(this, Identity_Matrix, 1,
                    [](Hierarchy_Object_Class *p, const Matrix_3D_Class &current) { Place_World_Centre(p, current); });
}

Vector_3D_Class Hierarchy_Object_Class::Get_Geometric_Center()
{
    Vector_3D_Class min(HIEROBJ_DRAW_BOX_START, HIEROBJ_DRAW_BOX_START, HIEROBJ_DRAW_BOX_START),
        max(-HIEROBJ_DRAW_BOX_START, -HIEROBJ_DRAW_BOX_START, -HIEROBJ_DRAW_BOX_START);
    bool found = false;
    if (Geometry) {
        Geometry->bBox(min, max);
        found = true;
    }
    // Starting at Child with the identity leaves out this part's Transform and its siblings, which
    // keeps the result in this part's own frame. The level is 2 because this part counts as level
    // 1.
    Each_Descendant(Child, Identity_Matrix, 2, [&](Hierarchy_Object_Class *d, const Matrix_3D_Class &m) {
        SINGLE_MESH_GEOMETRY *g = d->Get_BaseGeometry();
        if (!g)
            return;
        found = true;
        Vector_3D_Class lo, hi;
        g->bBox(lo, hi);
        // Only the two corners are carried over, not all eight.
        Widen(min, max, Transformed(m, lo), Transformed(m, hi));
    });
    if (!found)
        return Vector_3D_Class(0, 0, 0);
    // The midpoint of the box, not an average of vertices: x from -2 to 6 gives 2.
    return Vector_3D_Class((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, (min.z + max.z) * 0.5);
}

// Measures real vertices instead of box corners, which gives a tighter sphere. Without any
// geometry the result is 0.
float Hierarchy_Object_Class::Get_Radius(const Vector_3D_Class &centre)
{
    double r2 = 0;
    auto raise = [&](const Vector_3D_Class &v) { r2 = std::fmax(r2, Squared_Distance(v, centre)); };
    if (Geometry) {
        for (int i = 0; i < Geometry->Vertex_Count; ++i)
            raise(Vector_3D_Class(Geometry->Vertex[i].x, Geometry->Vertex[i].y, Geometry->Vertex[i].z));
        // The mesh's own radius acts as a lower limit, wherever its centre lies: with the farthest
        // vertex at 3 and a mesh radius of 4, r2 goes from 9 to 16 and the result is at least 4.
        // Descendants' meshes add only their vertices.
        r2 = std::fmax(r2, Geometry->bSphere.radius * Geometry->bSphere.radius);
    }
    Each_Descendant(Child, Identity_Matrix, 2, [&](Hierarchy_Object_Class *d, const Matrix_3D_Class &m) {
        SINGLE_MESH_GEOMETRY *g = d->Get_BaseGeometry();
        if (!g)
            return;
        for (int i = 0; i < g->Vertex_Count; ++i)
            raise(Transformed(m, Vector_3D_Class(g->Vertex[i].x, g->Vertex[i].y, g->Vertex[i].z)));
    });
    return static_cast<float>(std::sqrt(r2));
}

void Hierarchy_Object_Class::Get_bBox(Vector_3D_Class &min, Vector_3D_Class &max)
{
    min = Vector_3D_Class(HIEROBJ_DRAW_BOX_START, HIEROBJ_DRAW_BOX_START, HIEROBJ_DRAW_BOX_START);
    max = Vector_3D_Class(-HIEROBJ_DRAW_BOX_START, -HIEROBJ_DRAW_BOX_START, -HIEROBJ_DRAW_BOX_START);
    Each_Descendant(this, Identity_Matrix, 1, [&](Hierarchy_Object_Class *p, const Matrix_3D_Class &current) {
        // Takes the level now shown, so the box can change with SetLODPointer, unlike the
        // descendants' share of Get_Geometric_Center.
        SINGLE_MESH_GEOMETRY *g = p->Get_Geometry();
        if (!g)
            return;
        Vector_3D_Class lo, hi;
        Matrix_3D_Class m = current;
        g->bBox(lo, hi, m);
        Widen(min, max, lo, hi);
    });
}

// The copy reads the source's level table directly, so that copying a part
// leaves the level its tree shows as it was.
void Hierarchy_Object_Class::Copy_Of(Hierarchy_Object_Class *source, bool deep)
{
    if (!source)
        return;
    const SPHERE s = source->bSphere;
    // Takes in the transforms of all the source's ancestors, so the copy stands in the same place
    // without having a parent.
    Transform = Find_Parent_Transform(source, nullptr);
    // A source without a level table gives no levels; the copy is still placed and still gets the
    // sphere.
    const int levels = source->LOD_Table ? source->GetLODLevel() : 0;
    // Levels count from 1 and the table from 0: level 1 is LOD_Table[0].
    for (int k = 1; k <= levels; ++k) {
        SINGLE_MESH_GEOMETRY *g = source->LOD_Table[k - 1];
        if (!deep) {
            Attach_Geometry(g, static_cast<unsigned char>(k));
        } else if (g) {
            SINGLE_MESH_GEOMETRY *copy = g->Duplicate();
            Attach_Geometry(copy, static_cast<unsigned char>(k));
            // Drops the local reference only after the mesh is attached; the other order could
            // free it before the part holds it.
            copy->Release();
        }
    }
    SetLODPointer(1);
    // Must follow the assignment of Transform, which Set_bSphere uses to place World_Sphere.
    Set_bSphere(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z),
                static_cast<float>(s.radius));
}

void Hierarchy_Object_Class::Duplicate(Hierarchy_Object_Class *source)
{
    Copy_Of(source, false);
}

void Hierarchy_Object_Class::DuplicateAlsoMesh(Hierarchy_Object_Class *source)
{
    Copy_Of(source, true);
}
