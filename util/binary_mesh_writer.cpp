// The writer of binary mesh files, for the data tools and tests.
#include <algorithm>
#include <vector>

#include "render/collision_bsp.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/binary_mesh.h"
#include "util/byte_writer.h"
#include "util/mesh_cache.h"

namespace {

typedef std::vector<HIERARCHY_MESH_GEOMETRY *> Node_List;
// The position in this list plus one is the number a face stores, so entries must not be reordered
// or removed while writing.
typedef std::vector<FACE_MATERIAL *> Material_List;

// Depth first: a node, its child subtree, then its sibling chain.
void List_Nodes(HIERARCHY_MESH_GEOMETRY *node, Node_List &out)
{
    for (; node; node = node->Sibling) {
        out.push_back(node);
        List_Nodes(node->Child, out);
    }
}

// Gives 0 for no node, else the position plus one: the third node listed is 3. The node must be in
// the list, which holds for links because List_Nodes follows the same Child and Sibling pointers.
int Index_Of(const Node_List &nodes, HIERARCHY_MESH_GEOMETRY *node)
{
    if (!node)
        return 0;
    return static_cast<int>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin()) + 1;
}

// Adds a material at its first use and returns its number from 1. Two faces sharing a pointer
// share the number.
int Material_Index(Material_List &materials, FACE_MATERIAL *m)
{
    auto at = std::find(materials.begin(), materials.end(), m);
    if (at == materials.end()) {
        materials.push_back(m);
        return static_cast<int>(materials.size());
    }
    return static_cast<int>(at - materials.begin()) + 1;
}

void Write_Floats(Byte_Writer &w, const float *f, int count)
{
    for (int i = 0; i < count; i++)
        w.F32(f[i]);
}

// The order of fields must match Read_Mesh and its helpers exactly, as the format has no field
// tags.
void Write_Mesh(Byte_Writer &w, SINGLE_MESH_GEOMETRY *mesh, Material_List &materials)
{
    w.String(mesh->Name);
    w.I32(mesh->Flags);
    w.F64(mesh->bSphere.radius);
    w.F64(mesh->bSphere.x);
    w.F64(mesh->bSphere.y);
    w.F64(mesh->bSphere.z);
    Write_Floats(w, mesh->Half_Size, 3);
    w.I32(mesh->UV_Count);
    Write_Floats(w, reinterpret_cast<const float *>(mesh->UV[0]), 2 * mesh->UV_Count);
    w.I32(mesh->Vertex_Count);
    Write_Floats(w, reinterpret_cast<const float *>(mesh->Vertex), 3 * mesh->Vertex_Count);
    w.I32(mesh->Normal_Count);
    Write_Floats(w, reinterpret_cast<const float *>(mesh->Normal), 3 * mesh->Normal_Count);
    // Must equal the length of the face list written below; the reader takes exactly this many
    // faces.
    w.I32(mesh->Face_Count);
    for (FACE *face = mesh->Face; face; face = face->Next) {
        w.I32(face->Vertex_Count);
        w.I32(face->Id);
        Write_Floats(w, &face->Plane.a, 4);
        for (int i = 0; i < face->Vertex_Count * FACE_CORNER_VALUES; i++)
            w.I32(face->Index[i]);
        w.I32(Material_Index(materials, face->Material));
    }
    w.I32(mesh->BSPTree ? BINARY_MESH_BSP_PRESENT : 0);
    if (mesh->BSPTree) {
        std::vector<char> block(static_cast<size_t>(mesh->BSPTree->SaveSize()));
        char *cursor = block.data();
        mesh->BSPTree->SaveFile(&cursor, mesh);
        // Only the bytes SaveFile produced are written, so SaveSize must be at least that many but
        // may be more.
        w.Raw(block.data(), static_cast<size_t>(cursor - block.data()));
    }
}

void Write_Node(Byte_Writer &w, HIERARCHY_MESH_GEOMETRY *node, const Node_List &nodes, Material_List &materials)
{
    w.String(node->Name);
    w.I32(node->Kind);
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            w.F64(node->Transform.m[r][k]);
    // The position follows the nine axis values as the reader's fourth row.
    for (int k = 0; k < 3; k++)
        w.F64(node->Transform.p[k]);
    w.I32(Index_Of(nodes, node->Child));
    w.I32(Index_Of(nodes, node->Sibling));
    if (!node->Geometry) {
        w.I32(BINARY_MESH_NO_MESH);
        return;
    }
    // Any value but BINARY_MESH_NO_MESH tells the reader that a mesh follows.
    w.I32(0);
    Write_Mesh(w, node->Geometry, materials);
}

void Write_Material(Byte_Writer &w, FACE_MATERIAL *m)
{
    const float fields[] = {m->Opacity,     m->Power,      m->Specular[0], m->Specular[1],
                            m->Specular[2], m->Diffuse[0], m->Diffuse[1],  m->Diffuse[2]};
    Write_Floats(w, fields, 8);
    w.I32(m->Flags);
    w.String(m->Name);
    w.String(m->Texture_Name);
}

}  // namespace

std::vector<uint8_t> Build_Binary_Mesh(HIERARCHY_MESH_GEOMETRY *root)
{
    Node_List nodes;
    // A null root leaves the list empty, giving a node count of 0, which the reader refuses.
    List_Nodes(root, nodes);
    Material_List materials;
    Byte_Writer body;
    body.I32(static_cast<int32_t>(nodes.size()));
    // Has to run before the materials are written, because writing the faces is what fills the
    // material list.
    for (HIERARCHY_MESH_GEOMETRY *node : nodes)
        Write_Node(body, node, nodes, materials);
    // The geometry block has the same checksum envelope as the file.
    const std::vector<uint8_t> geometry = Wrap_Checksummed(body.Bytes);
    Byte_Writer file;
    // The offset counts from byte 8, while the geometry starts at byte 12. A block of 100 bytes
    // gives 12 + 100 - 8 = 104, and the reader finds the materials at 8 + 104 = 112.
    file.I32(static_cast<int32_t>(BINARY_MESH_HEADER_SIZE + geometry.size() - BINARY_MESH_OFFSET_BASE));
    file.Raw(geometry.data(), geometry.size());
    file.U32(static_cast<uint32_t>(materials.size()));
    for (FACE_MATERIAL *m : materials)
        Write_Material(file, m);
    return Wrap_Checksummed(file.Bytes);
}

bool Save_Binary_Mesh(const char *path, HIERARCHY_MESH_GEOMETRY *root)
{
    return Write_Bytes(path, Build_Binary_Mesh(root));
}
