#include "gameobjs/entity/tree_object.h"

#include <cmath>
#include <initializer_list>

#include "render/camera.h"
#include "render/frame_counter.h"
#include "render/mesh.h"
#include "terrain/terrain.h"

Cache_Class<Tree_Object_Class, 128> *PolyMesh_Cache = nullptr;

namespace {

const double TREE_OBJECT_TWO_PI = 6.2831853;
const double VARIANT_STEP = 0.8975979;      // 2 pi / 7
const double VARIANT_OFFSET = 0.26179935;   // pi / 12

double Variant_Angle(int k)
{
    return k * VARIANT_STEP + VARIANT_OFFSET;
}

}   // namespace

Tree_Object_Class::Tree_Object_Class(char *name, char *buffer, char **buffers)
    : Entity_Class(name, false, buffer, buffers), treeInstances(nullptr), variantTables{}, treePartCount(0)
{
    // The tree cache files a model under this name.
    if (name)
        Set_Name(name);
    Build_Variant_Tables();
    SetMovingUnit(true);
}

Tree_Object_Class::~Tree_Object_Class()
{
    for (Single_Tree_Class *tree = treeInstances; tree;) {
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
        delete[] variantTables[k];
        const Matrix_3D_Class saved = Transform;
        Transform = Matrix_3D_Class(Vector_3D_Class(0, 0, 0), variantDirections[k], Vector_3D_Class(0, 1, 0)) * saved;
        PREMATRIX *table = new PREMATRIX[treePartCount > 0 ? treePartCount : 1];
        if (treePartCount > 0)
            SetPreMatrixTable(table, Identity_Matrix, true, treePartCount);
        variantTables[k] = table;
        Transform = saved;
    }
}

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
    return k < 0 ? 0 : (k >= TREE_VARIANTS ? TREE_VARIANTS - 1 : k);
}

// The model's own mesh, or, when that is missing or a single face (a
// placeholder), its child's, or its sibling's when it has one.
SINGLE_MESH_GEOMETRY *Tree_Object_Class::Instance_Mesh()
{
    SINGLE_MESH_GEOMETRY *mesh = Get_Geometry();
    if (mesh && mesh->Face_Count > 1)
        return mesh;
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
    tree->treeVariant = Variant_Of(heading);
    const double phi = Variant_Angle(tree->treeVariant);
    *tree->Get_Transform() =
        Matrix_3D_Class(position, Vector_3D_Class(std::cos(phi), 0, std::sin(phi)), Vector_3D_Class(0, 1, 0)) *
        Transform;
    if (Terrain) {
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
    drawnCount = 0;
    Single_Tree_Class *inside[TREE_VARIANTS] = {};
    Single_Tree_Class *crossing[TREE_VARIANTS] = {};
    const Vector_3D_Class centre(bSphere.x, bSphere.y, bSphere.z);
    for (Single_Tree_Class *tree = treeInstances; tree; tree = tree->nextTree) {
        Vector_3D_Class at;
        tree->Get_Transform()->Vector_Transform(&at, &centre, 1);
        SPHERE sphere{at.x, at.y, at.z, bSphere.radius};
        const int r = camera.Sphere_Test(sphere);
        if (!tree->IsAlive() || r < 0)
            continue;
        Single_Tree_Class *&list = r == 0 ? inside[tree->treeVariant] : crossing[tree->treeVariant];
        tree->nextVisible = list;
        list = tree;
    }
    Specular_Light_Enable = 0;
    // Each part of a variant is placed once in the variant's orientation;
    // an instance only moves it to where the tree stands.
    for (int k = 0; k < TREE_VARIANTS; ++k) {
        if (!inside[k] && !crossing[k])
            continue;
        const PREMATRIX *table = variantTables[k];
        for (Single_Tree_Class *list : {inside[k], crossing[k]})
            for (Single_Tree_Class *tree = list; tree; tree = tree->nextVisible) {
                tree->SetFrameCounter(FrameCounter);
                const Vector_3D_Class at = tree->Get_Transform()->Position();
                for (int i = 0; i < treePartCount; ++i) {
                    if (!table[i].Object)
                        continue;
                    Matrix_3D_Class m = table[i].Matrix;
                    m.p[0] += at.x;
                    m.p[1] += at.y;
                    m.p[2] += at.z;
                    table[i].Object->Submit_Display_Geometry(m, camera);
                }
                ++drawnCount;
            }
    }
    Specular_Light_Enable = Camera_Class::AutorizeSpecular ? 1 : 0;
}
