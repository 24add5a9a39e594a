// The three mesh readers over damaged models: the binary meshes our tools
// put in the data tree, the DirectX text our own writer makes of them and
// the small SIX model of the readers' tests. A mesh whose corners, normals
// or texture coordinates point outside its tables is refused at load;
// whatever a reader accepts is walked whole and freed.
#include <string>
#include <vector>

#include "render/mesh.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "tests/support/six_model_text.h"
#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"

namespace {

// A few small models of each kind the data tree holds (the larger ones
// would spend the budget on copying).
std::vector<Fuzz_Bytes> Binary_Mesh_Seeds()
{
    return Sim_Data_Files({"objects/wtr10005.m", "objects/hret0005.m", "objects/hullnav.m"});
}

// Every node's geometry, read as the drawing and collision code read it:
// each face's corners through the vertex table.
double Walk(const HIERARCHY_MESH_GEOMETRY *node)
{
    double sum = 0;
    for (; node; node = node->Sibling) {
        if (const SINGLE_MESH_GEOMETRY *g = node->Geometry)
            for (const FACE *f = g->Face; f; f = f->Next)
                for (int c = 0; c < f->Vertex_Count; ++c) {
                    const unsigned short *corner = f->Index + c * FACE_CORNER_VALUES;
                    sum += g->Vertex[corner[0]].x;
                    if (g->Normal_Count > 0)
                        sum += g->Normal[corner[1]].x;
                    if (g->UV_Count > 0)
                        sum += g->UV[0][corner[2]].u;
                }
        sum += Walk(node->Child);
    }
    return sum;
}

void Read_Binary(const Fuzz_Bytes &input)
{
    HIERARCHY_MESH_GEOMETRY *root = Read_Binary_Mesh_Image(input.data(), input.size());
    Walk(root);
    Delete_DirectX_Mesh(root);
}

// A damaged file is read by name from the workspace, as a model is.
HIERARCHY_MESH_GEOMETRY *Load_Case(const Fuzz_Bytes &input, const char *name, HIERARCHY_MESH_GEOMETRY *(*load)(char *))
{
    if (!Sim_Write_Case(input, name))
        return nullptr;
    std::string copy = name;
    return load(&copy[0]);
}

// The DirectX text of each binary seed, as our writer makes it.
std::vector<Fuzz_Bytes> DirectX_Mesh_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const Fuzz_Bytes &binary : Binary_Mesh_Seeds()) {
        HIERARCHY_MESH_GEOMETRY *root = Read_Binary_Mesh_Image(binary.data(), binary.size());
        std::string name = "seed.x";
        Sim_Workspace();
        Set_Path("");
        if (root && Save_DirectX_Mesh(&name[0], root))
            seeds.push_back(Fuzz_Read_File(Sim_Workspace() + "/" + name));
        Delete_DirectX_Mesh(root);
    }
    return seeds;
}

void Read_DirectX(const Fuzz_Bytes &input)
{
    HIERARCHY_MESH_GEOMETRY *root = Load_Case(input, "case.x", Load_DirectX_Mesh);
    Walk(root);
    Delete_DirectX_Mesh(root);
}

std::vector<Fuzz_Bytes> Six_Mesh_Seeds()
{
    const std::string text = MODEL_SIX_TEXT;
    return {Fuzz_Bytes(text.begin(), text.end())};
}

void Read_Six(const Fuzz_Bytes &input)
{
    HIERARCHY_MESH_GEOMETRY *root = Load_Case(input, "case.six", Load_SIX_Mesh);
    Walk(root);
    Delete_SIX_Mesh(root);
}

}  // namespace

MT7_FUZZ_TARGET(mesh_binary, Binary_Mesh_Seeds, Read_Binary);
MT7_FUZZ_TARGET(mesh_directx, DirectX_Mesh_Seeds, Read_DirectX);
MT7_FUZZ_TARGET(mesh_six, Six_Mesh_Seeds, Read_Six);
