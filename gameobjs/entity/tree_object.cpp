/*
 * Places instances of one tree model and draws them in bulk. The model keeps one table of part
 * matrices per rounded heading, and Load_Tree gives an instance the variant whose table will draw
 * it. Submit_Geometry sorts the live, visible instances by variant and by whether they cross the
 * view's edges, transforms and lights each part once per variant in the camera's vertex pool, and
 * hands both lists to Display_Obj_Geometry, which shifts those vertices to each tree. The tables
 * hold copied matrices, so they must be rebuilt when the model's parts or matrices change.
 */
#include "gameobjs/entity/tree_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "math3d/d3dtlvertex.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/fog.h"
#include "render/frame_counter.h"
#include "render/light.h"
#include "render/mesh.h"
#include "terrain/terrain.h"

Cache_Class<Tree_Object_Class, 128> *PolyMesh_Cache = nullptr;

namespace {

const double TREE_OBJECT_TWO_PI = 6.2831853;
const double VARIANT_STEP = 0.8975979;      // 2 pi / 7
const double VARIANT_OFFSET = 0.26179935;   // pi / 12

// The foliage's blending: blended, writing no depth.
constexpr unsigned int TREE_SEE_THROUGH_FLAGS = MATERIAL_BLEND | MATERIAL_NO_DEPTH_WRITE;
// The camera's clip modes: wholly inside the view (projected without
// clipping), or crossing its edges (clipped, then projected).
constexpr int TREE_CLIP_INSIDE = 2;
constexpr int TREE_CLIP_CROSSING = 0;
// All bits set, used as the corner colour when no lighting records come back.
constexpr uint32_t TREE_UNLIT = 0xFFFFFFFFu;

// Direction in radians that variant k faces. The tables and the instances' own matrices both take
// it from here, so drawing and placement agree: k = 0 gives about 0.262, k = 2 about 2.057.
double Variant_Angle(int k)
{
    return k * VARIANT_STEP + VARIANT_OFFSET;
}

// A part is drawn only when its vertices and lighting records fit in the
// camera's pool.
bool Fits_Vertex_Pool(const SINGLE_MESH_GEOMETRY *mesh)
{
    // The pool holds 12 bytes per vertex, a gap, then 16 bytes per lighting record, with at least
    // as many records as vertices. A mesh of 100 vertices and 240 normals needs 1200 + gap + 3840
    // bytes.
    const int records = std::max(mesh->Normal_Count, mesh->Vertex_Count);
    return 12 * mesh->Vertex_Count + CAMERA_LIGHT_RECORDS_GAP + 16 * records <= CAMERA_VERTEX_POOL_SIZE;
}

}   // namespace

Tree_Object_Class::Tree_Object_Class(char *name, char *buffer, char **buffers)
    : Entity_Class(name, false, buffer, buffers), treeInstances(nullptr), variantTables{}, treePartCount(0)
{
    // The tree cache files a model under this name.
    if (name)
        Set_Name(name);
    // Needs the part tree and Transform that the base constructor has set up.
    Build_Variant_Tables();
    SetMovingUnit(true);
}

Tree_Object_Class::~Tree_Object_Class()
{
    for (Single_Tree_Class *tree = treeInstances; tree;) {
        // The link is read first, because Release may destroy the tree. It drops the reference the
        // instance list holds; the one added for the terrain is separate.
        Single_Tree_Class *next = tree->nextTree;
        tree->Release();
        tree = next;
    }
    treeInstances = nullptr;
    for (PREMATRIX *&table : variantTables) {
        delete[] table;
        table = nullptr;
    }
}

void Tree_Object_Class::Build_Variant_Tables()
{
    for (int k = 0; k < TREE_VARIANTS; ++k) {
        const double theta = Variant_Angle(k);
        variantDirections[k] = Vector_3D_Class(std::cos(theta), 0, std::sin(theta));
    }
    treePartCount = Get_Part_Amount();
    for (int k = 0; k < TREE_VARIANTS; ++k) {
        // Frees the table of an earlier build, so the method can be called again; on the first
        // call the pointer is null.
        delete[] variantTables[k];
        const Matrix_3D_Class saved = Transform;
        // The part matrices are derived from the model's own Transform, so it is turned to the
        // variant's direction while the table is filled and put back afterwards. The turn has no
        // translation: the tree's place is added when drawing.
        Transform = Matrix_3D_Class(Vector_3D_Class(0, 0, 0), variantDirections[k], Vector_3D_Class(0, 1, 0)) * saved;
        PREMATRIX *table = new PREMATRIX[treePartCount > 0 ? treePartCount : 1];
        if (treePartCount > 0)
            SetPreMatrixTable(table, Identity_Matrix, true, treePartCount);
        variantTables[k] = table;
        Transform = saved;
    }
}

// Rounds a heading down to one of the equal slices of the circle. For 2.0 radians, 2.0 * 7 /
// 6.2831853 = 2.23 gives variant 2; -1.0 is first folded to 5.28 and gives variant 5.
int Tree_Object_Class::Variant_Of(double heading)
{
    // The world-file reader gives 0 <= heading < 2 pi; other callers' headings
    // are folded into that range so that every variant has its table.
    if (!std::isfinite(heading))
        heading = 0;
    heading = std::fmod(heading, TREE_OBJECT_TWO_PI);
    if (heading < 0)
        heading += TREE_OBJECT_TWO_PI;
    const int k = static_cast<int>(heading * TREE_VARIANTS / TREE_OBJECT_TWO_PI);
    // The clamp is needed after folding: a tiny negative heading plus two pi can round to exactly
    // two pi, which would give 7, one past the last table.
    return k < 0 ? 0 : (k >= TREE_VARIANTS ? TREE_VARIANTS - 1 : k);
}

// The model's own mesh, or, when that is missing or a single face (a
// placeholder), its child's, or its sibling's when it has one.
SINGLE_MESH_GEOMETRY *Tree_Object_Class::Instance_Mesh()
{
    SINGLE_MESH_GEOMETRY *mesh = Get_Geometry();
    if (mesh && mesh->Face_Count > 1)
        return mesh;
    // A sibling takes precedence over the child even when it has no geometry; the result may then
    // be null, and Load_Tree leaves the instance without a mesh or sphere.
    mesh = Child ? Child->Get_Geometry() : nullptr;
    if (Sibling)
        mesh = Sibling->Get_Geometry();
    return mesh;
}

Single_Tree_Class *Tree_Object_Class::Load_Tree(char *, Vector_3D_Class &position, double heading)
{
    Single_Tree_Class *tree = new Single_Tree_Class();
    if (SINGLE_MESH_GEOMETRY *mesh = Instance_Mesh()) {
        tree->Attach_Geometry(mesh, 1);
        tree->Set_bSphere(mesh->bSphere.x, mesh->bSphere.y, mesh->bSphere.z, mesh->bSphere.radius);
    }
    // The exact heading is not kept; the instance's matrix uses the variant's angle, so its
    // orientation matches the table it is drawn from.
    tree->treeVariant = Variant_Of(heading);
    const double phi = Variant_Angle(tree->treeVariant);
    *tree->Get_Transform() =
        Matrix_3D_Class(position, Vector_3D_Class(std::cos(phi), 0, std::sin(phi)), Vector_3D_Class(0, 1, 0)) *
        Transform;
    if (Terrain) {
        // The terrain's collision list gets a reference of its own, besides the one the instance
        // list releases in the destructor. Without a terrain the tree is still listed and drawn.
        tree->Add_Ref();
        Terrain->AddToCollisionList(tree, false, false, false);
    }
    tree->nextTree = treeInstances;
    treeInstances = tree;
    tree->SetLifePoints(GetLifePoints());
    return tree;
}

void Tree_Object_Class::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    SetFrameCounter(FrameCounter);
    // Cleared before any early return, so a call that draws nothing reports 0.
    drawnCount = 0;
    Single_Tree_Class *inside[TREE_VARIANTS] = {};
    Single_Tree_Class *crossing[TREE_VARIANTS] = {};
    const Vector_3D_Class centre(bSphere.x, bSphere.y, bSphere.z);
    for (Single_Tree_Class *tree = treeInstances; tree; tree = tree->nextTree) {
        Vector_3D_Class at;
        // Visibility is tested with the model's sphere, its centre carried to the tree's place;
        // the instance's own sphere is not used here.
        tree->Get_Transform()->Vector_Transform(&at, &centre, 1);
        SPHERE sphere{at.x, at.y, at.z, bSphere.radius};
        const int r = camera.Sphere_Test(sphere);
        if (!tree->IsAlive() || r < 0)
            continue;
        // A negative test result means out of view, 0 wholly inside, and a positive one crossing
        // an edge. Each tree joins exactly one list, so a single nextVisible link is enough, and
        // it is overwritten on the next draw.
        Single_Tree_Class *&list = r == 0 ? inside[tree->treeVariant] : crossing[tree->treeVariant];
        tree->nextVisible = list;
        list = tree;
    }
    SHORT_VECTOR_3D *pool = static_cast<SHORT_VECTOR_3D *>(camera.Get_Vertex_Pool());
    if (!pool)
        return;
    // Trees at different places share one set of lit colours and their vertices carry no specular
    // part, so specular light stays off until the loop ends.
    Specular_Light_Enable = 0;
    // Each part of a variant is transformed and lit once; an instance only
    // moves those vertices to where the tree stands.
    Matrix_3D_Class view = camera.Get_Transform();
    // Only the view's rotation is kept. The pool then holds offsets from a tree's origin, and
    // Display_Obj_Geometry adds that origin in full view coordinates; leaving the translation in
    // would count it twice.
    view.p[0] = view.p[1] = view.p[2] = 0;
    for (int k = 0; k < TREE_VARIANTS; ++k) {
        if (!inside[k] && !crossing[k])
            continue;
        PREMATRIX *table = variantTables[k];
        for (int i = 0; i < treePartCount; ++i) {
            Hierarchy_Object_Class *part = table[i].Object;
            SINGLE_MESH_GEOMETRY *mesh = part ? part->Get_Geometry() : nullptr;
            // Skips the part alone; the variant's other parts are still drawn.
            if (!mesh || mesh->Vertex_Count <= 0 || !Fits_Vertex_Pool(mesh))
                continue;
            Matrix_3D_Class m = table[i].Matrix * view;
            m.Vector_Transform(pool, mesh->Vertex, mesh->Vertex_Count);
            // The camera in the part's coordinates, as if the tree stood at the view's origin. The
            // lighting is thus the same for every instance of the variant.
            const Vector_3D_Class e = m.Unrotate_Vector(m.Position());
            SHORT_VECTOR_3D eye{static_cast<float>(-e.x), static_cast<float>(-e.y), static_cast<float>(-e.z)};
            LIGHT_INTENSITY *light =
                static_cast<LIGHT_INTENSITY *>(camera.Apply_Lights(mesh, table[i].Matrix, eye, true));
            Display_Obj_Geometry(camera, pool, m, inside[k], crossing[k], mesh, light, i > 0);
        }
        // Counts each tree once per variant, outside the part loop, so a model of several parts
        // does not inflate the number.
        for (Single_Tree_Class *list : {inside[k], crossing[k]})
            for (Single_Tree_Class *tree = list; tree; tree = tree->nextVisible)
                ++drawnCount;
    }
    // Set from the camera's setting, not from the value found on entry.
    Specular_Light_Enable = Camera_Class::AutorizeSpecular ? 1 : 0;
}

void Tree_Object_Class::Display_Obj_Geometry(Camera_Class &camera, SHORT_VECTOR_3D *pool, Matrix_3D_Class &m,
                                             Single_Tree_Class *inside, Single_Tree_Class *crossing,
                                             SINGLE_MESH_GEOMETRY *mesh, LIGHT_INTENSITY *light, bool laterPart)
{
    // The first face's material serves the whole mesh.
    FACE_MATERIAL *material = mesh->Face ? mesh->Face->Material : nullptr;
    // A later part (the foliage) whose texture has see-through texels is
    // blended over what stands behind it, without writing depth.
    const bool seeThrough = laterPart && material && material->Texture &&
                            (material->Texture->GetProperties() & TEXTURE_ALPHA);
    const Matrix_3D_Class &view = camera.Get_Transform();
    const Vector_3D_Class t = m.Position();
    for (Single_Tree_Class *list : {inside, crossing}) {
        if (!list)
            continue;
        camera.Reserve_Polygon(material, seeThrough ? TREE_SEE_THROUGH_FLAGS : 0);
        const int clipMode = list == inside ? TREE_CLIP_INSIDE : TREE_CLIP_CROSSING;
        for (Single_Tree_Class *tree = list; tree; tree = tree->nextVisible) {
            tree->SetFrameCounter(FrameCounter);
            Vector_3D_Class c;
            const Vector_3D_Class at = tree->Get_Transform()->Position();
            view.Vector_Transform(&c, &at, 1);
            // The camera in the part's own coordinates, for the back faces.
            const Vector_3D_Class back = m.Unrotate_Vector(c + t);
            const SHORT_VECTOR_3D eye{static_cast<float>(-back.x), static_cast<float>(-back.y),
                                      static_cast<float>(-back.z)};
            const float cx = static_cast<float>(c.x), cy = static_cast<float>(c.y), cz = static_cast<float>(c.z);
            for (const FACE *face = mesh->Face; face; face = face->Next) {
                const FACE_PLANE &plane = face->Plane;
                // A plane value of zero or less puts the camera behind the face or edge-on to it.
                // Faces with fewer than three corners are dropped too.
                if (face->Vertex_Count <= 2 || plane.a * eye.x + plane.b * eye.y + plane.c * eye.z + plane.d <= 0)
                    continue;
                _D3DTLVERTEX *out = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
                // No room for another polygon: the rest of this part is given up for both lists.
                if (!out)
                    return;
                for (int corner = 0; corner < face->Vertex_Count; ++corner) {
                    // Three values of each corner are used: the vertex, the lighting record and
                    // the texture coordinate, each with its own index.
                    const unsigned short *index = face->Index + FACE_CORNER_VALUES * corner;
                    const SHORT_VECTOR_3D &p = pool[index[0]];
                    _D3DTLVERTEX &v = out[corner];
                    // Offset plus tree origin, both in view coordinates; projection comes later,
                    // under the clip mode passed to Check_In_Polygon.
                    v.sx = cx + p.x;
                    v.sy = cy + p.y;
                    v.sz = cz + p.z;
                    uint32_t colour = TREE_UNLIT;
                    // Takes the record's first four bytes unchanged as the packed colour.
                    if (light)
                        memcpy(&colour, &light[index[1]], sizeof colour);
                    if (VertexFog)
                        colour = Camera_Class::create_composite(colour, camera.ComputeFog(v.sz));
                    v.color = colour;
                    v.specular = 0;
                    v.tu = mesh->UV[0] ? mesh->UV[0][index[2]].u : 0.0f;
                    v.tv = mesh->UV[0] ? mesh->UV[0][index[2]].v : 0.0f;
                }
                camera.Check_In_Polygon(face->Vertex_Count, clipMode, 1);
            }
        }
    }
}
