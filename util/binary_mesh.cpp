/*
 * Turns a checksummed binary image into a linked node tree with its meshes. Load_Binary_Mesh gets
 * the bytes from a named item or, failing that, a file; Read_Binary_Mesh_Image checks the outer
 * checksum and reads the materials first, though they are stored behind the geometry, because
 * faces refer to them by number. The geometry block has a checksum of its own, and its nodes are
 * collected in a flat vector and linked once all are read. Small readers often ignore single
 * results and test the cursor's Failed state at the end. A failure releases what was built and
 * ends in null.
 */
#include "util/binary_mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/mt7_log.h"
#include "render/collision_bsp.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/syscache.h"

namespace {

const int MATERIAL_SWAPPED_FLAG = 0x4;   // stored as bit 0 in memory
const size_t F32_SIZE = 4, I32_SIZE = 4;
const size_t MATERIAL_FLOATS = 8;
const size_t ROWS = 4;

// Gives indexed access for the material numbers in faces. No references are taken, so the list
// must keep the materials alive while the array is in use. The list holds the walk position
// itself, so walks cannot be nested.
std::vector<FACE_MATERIAL *> To_Array(Single_List_Class<FACE_MATERIAL *> *list)
{
    std::vector<FACE_MATERIAL *> out;
    for (FACE_MATERIAL **m = list->Begin(); m; m = list->Next())
        out.push_back(*m);
    return out;
}

bool Read_Material(Byte_Cursor &c, FACE_MATERIAL *m)
{
    float *fields[MATERIAL_FLOATS] = {&m->Opacity,     &m->Power,       &m->Specular[0], &m->Specular[1],
                                      &m->Specular[2], &m->Diffuse[0],  &m->Diffuse[1],  &m->Diffuse[2]};
    for (float *f : fields)
        c.Read_F32(*f);
    int32_t flags = 0;
    c.Read_I32(flags);
    // The file's 0x4 bit becomes MATERIAL_ALPHA_TEST and the other bits stay: 0x6 turns into 0x2
    // plus that flag.
    if (flags & MATERIAL_SWAPPED_FLAG)
        flags = (flags & ~MATERIAL_SWAPPED_FLAG) | MATERIAL_ALPHA_TEST;
    m->Flags = flags;
    c.Read_String(m->Name, BINARY_MESH_MATERIAL_STRING);
    c.Read_String(m->Texture_Name, BINARY_MESH_MATERIAL_STRING);
    return !c.Failed();
}

// A count of elements of `element` bytes that the data can hold.
bool Read_Count(Byte_Cursor &c, int32_t &count, size_t element, int32_t limit)
{
    if (!c.Read_I32(count) || count < 0 || count > limit)
        return false;
    // Checked before the caller allocates, so a damaged count cannot ask for more memory than the
    // remaining data justifies. Five vertices of 12 bytes need 60 bytes left.
    return static_cast<size_t>(count) * element <= c.Left();
}

// T must consist of packed floats only, as the array is filled through a float pointer. The array
// is stored in the caller's field before reading, so a failure part way leaves it with its owner.
// A count of 0 gives null.
template <class T>
bool Read_Floats(Byte_Cursor &c, T *&array, int32_t count)
{
    const int per = sizeof(T) / sizeof(float);
    array = count ? new T[count] : nullptr;
    float *f = reinterpret_cast<float *>(array);
    for (int32_t i = 0; i < count * per; i++)
        c.Read_F32(f[i]);
    return !c.Failed();
}

bool Read_Arrays(Byte_Cursor &c, SINGLE_MESH_GEOMETRY *mesh)
{
    int32_t count = 0;
    // The limit of 65536 keeps the highest index, 65535, within the unsigned short of a face
    // corner.
    if (!Read_Count(c, count, 2 * F32_SIZE, 65536) || !Read_Floats(c, mesh->UV[0], count))
        return false;
    mesh->UV_Count = count;
    // The renderer transforms a mesh's vertices into fixed arrays.
    if (!Read_Count(c, count, 3 * F32_SIZE, MESH_MAX_VERTICES - 1) || !Read_Floats(c, mesh->Vertex, count))
        return false;
    mesh->Vertex_Count = count;
    if (!Read_Count(c, count, 3 * F32_SIZE, 65536) || !Read_Floats(c, mesh->Normal, count))
        return false;
    mesh->Normal_Count = count;
    return true;
}

// Needs the mesh's three counts already set, since each corner index is checked against them. A
// corner is stored as vertex, normal and UV index, in that order.
bool Read_Face(Byte_Cursor &c, FACE *face, SINGLE_MESH_GEOMETRY *mesh, const std::vector<FACE_MATERIAL *> &materials)
{
    int32_t id = 0;
    c.Read_I32(id);
    face->Id = id;
    c.Read_F32(face->Plane.a);
    c.Read_F32(face->Plane.b);
    c.Read_F32(face->Plane.c);
    c.Read_F32(face->Plane.d);
    const int32_t limits[FACE_CORNER_VALUES] = {mesh->Vertex_Count, mesh->Normal_Count, mesh->UV_Count};
    for (int corner = 0; corner < face->Vertex_Count; corner++) {
        for (int k = 0; k < FACE_CORNER_VALUES; k++) {
            int32_t index = -1;
            // Index 0 of an empty array is what the text readers leave in
            // a mesh without normals or texture pairs; every corner needs
            // a vertex.
            const int32_t limit = k == 0 ? limits[k] : std::max(limits[k], 1);
            if (!c.Read_I32(index) || index < 0 || index >= limit) {
                mt7_log(MT7_LOG_ERROR, "binary mesh %s: face index %d out of range", mesh->Name, index);
                return false;
            }
            face->Index[corner * FACE_CORNER_VALUES + k] = static_cast<unsigned short>(index);
        }
    }
    int32_t material = 0;
    // Material numbers start at 1, so 0 is refused and number 1 takes materials[0].
    if (!c.Read_I32(material) || material < 1 || static_cast<size_t>(material) > materials.size())
        return false;
    face->Material = materials[material - 1];
    // The face needs its own reference, because the list's references are dropped once the image
    // has been read.
    face->Material->Add_Ref();
    face->Material->Get_Texture();
    return true;
}

bool Read_Faces(Byte_Cursor &c, SINGLE_MESH_GEOMETRY *mesh, const std::vector<FACE_MATERIAL *> &materials)
{
    int32_t count = 0;
    if (!Read_Count(c, count, I32_SIZE, INT32_MAX))
        return false;
    // Appending through the address of the last link keeps the faces in file order without a
    // special case for the first.
    FACE **tail = &mesh->Face;
    for (int32_t i = 0; i < count; i++) {
        int32_t corners = 0;
        // Each corner takes three integers of the data.
        if (!Read_Count(c, corners, FACE_CORNER_VALUES * I32_SIZE, INT32_MAX))
            return false;
        FACE *face = Alloc_Face(corners);
        *tail = face;
        tail = &face->Next;
        // Linked and counted before its contents are read, so on failure the list and the count
        // agree when Read_Mesh releases the mesh.
        mesh->Face_Count = i + 1;
        if (!Read_Face(c, face, mesh, materials))
            return false;
    }
    return true;
}

bool Read_Bsp(Byte_Cursor &c, SINGLE_MESH_GEOMETRY *mesh)
{
    int32_t marker = 0;
    if (!c.Read_I32(marker))
        return false;
    if (marker != BINARY_MESH_BSP_PRESENT)
        return true;
    // The tree loader works on a plain char pointer that it advances. The bytes it consumed are
    // then skipped on c, so both positions agree again for the next node.
    char *start = reinterpret_cast<char *>(const_cast<uint8_t *>(c.Here()));
    char *cursor = start;
    mesh->BSPTree = new BSPNode();
    if (!mesh->BSPTree->LoadBinaryBsp(&cursor, start + c.Left(), mesh))
        return false;
    return c.Skip(static_cast<size_t>(cursor - start));
}

SINGLE_MESH_GEOMETRY *Read_Mesh(Byte_Cursor &c, const std::vector<FACE_MATERIAL *> &materials)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY();
    int32_t flags = 0;
    c.Read_String(mesh->Name, BINARY_MESH_NODE_STRING);
    c.Read_I32(flags);
    mesh->Flags = flags;
    c.Read_F64(mesh->bSphere.radius);
    c.Read_F64(mesh->bSphere.x);
    c.Read_F64(mesh->bSphere.y);
    c.Read_F64(mesh->bSphere.z);
    for (float &h : mesh->Half_Size)
        c.Read_F32(h);
    // The order is that of the file and also one of need: faces are checked against the array
    // counts, and the collision tree is loaded against a mesh that already has its vertices and
    // faces.
    bool ok = !c.Failed() && Read_Arrays(c, mesh) && Read_Faces(c, mesh, materials) && Read_Bsp(c, mesh);
    if (!ok) {
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

// Node numbers as stored: 1 is the first node, 0 means none. They are kept apart because a link
// may point to a node not read yet.
struct Node_Links {
    int32_t Child, Sibling;
};

bool Read_Node(Byte_Cursor &c, HIERARCHY_MESH_GEOMETRY *node, Node_Links &links,
               const std::vector<FACE_MATERIAL *> &materials)
{
    int32_t kind = 0, marker = 0;
    c.Read_String(node->Name, BINARY_MESH_NODE_STRING);
    c.Read_I32(kind);
    node->Kind = kind;
    Vector_3D_Class rows[ROWS];
    // Three axis rows, then the position in rows[3]. All four must be read to keep the cursor in
    // step, even though rows[0] is not used.
    for (Vector_3D_Class &row : rows) {
        c.Read_F64(row.x);
        c.Read_F64(row.y);
        c.Read_F64(row.z);
    }
    // The x axis is rebuilt from the other two.
    node->Transform = Matrix_3D_Class(rows[3], rows[2], rows[1]);
    c.Read_I32(links.Child);
    c.Read_I32(links.Sibling);
    c.Read_I32(marker);
    if (c.Failed())
        return false;
    if (marker == BINARY_MESH_NO_MESH)
        return true;
    node->Geometry = Read_Mesh(c, materials);
    return node->Geometry != nullptr;
}

// Goes through the flat vector and not the links, which may be unset, shared or circular when
// reading fails. Each node is thus deleted exactly once.
void Free_Nodes(std::vector<HIERARCHY_MESH_GEOMETRY *> &nodes)
{
    for (HIERARCHY_MESH_GEOMETRY *node : nodes) {
        if (node->Geometry)
            node->Geometry->Release();
        delete node;
    }
}

HIERARCHY_MESH_GEOMETRY *Link_Nodes(std::vector<HIERARCHY_MESH_GEOMETRY *> &nodes, const std::vector<Node_Links> &links)
{
    const int32_t count = static_cast<int32_t>(nodes.size());
    for (int32_t i = 0; i < count; i++) {
        // A link may equal count, as numbers start at 1: with 3 nodes, 3 means nodes[2] and 4 is
        // refused.
        if (links[i].Child < 0 || links[i].Child > count || links[i].Sibling < 0 || links[i].Sibling > count) {
            mt7_log(MT7_LOG_ERROR, "binary mesh: node %d links past the %d nodes", i + 1, count);
            return nullptr;
        }
        nodes[i]->Child = links[i].Child ? nodes[links[i].Child - 1] : nullptr;
        nodes[i]->Sibling = links[i].Sibling ? nodes[links[i].Sibling - 1] : nullptr;
    }
    // Numbers within range can still form a loop or give a node two parents, so the shape is
    // tested before the tree is handed out. On null the nodes stay with the caller.
    if (!Hierarchy_Is_Tree(nodes)) {
        mt7_log(MT7_LOG_ERROR, "binary mesh: the nodes do not form a tree");
        return nullptr;
    }
    return nodes[0];
}

bool Checksum_Matches(const uint8_t *data, size_t available, uint32_t &covered)
{
    Byte_Cursor c(data, available);
    uint32_t sum = 0;
    // The covered length includes its own four bytes but not the checksum word: a 100-byte image
    // stores 96. Both reads succeeding means available is at least 8, so the subtraction cannot
    // wrap.
    if (!c.Read_U32(sum) || !c.Read_U32(covered) || covered < I32_SIZE || covered > available - I32_SIZE)
        return false;
    return dp_crc32(data + I32_SIZE, static_cast<int>(covered)) == sum;
}

void Release_Materials(Single_List_Class<FACE_MATERIAL *> &list)
{
    for (FACE_MATERIAL **m = list.Begin(); m; m = list.Next())
        (*m)->Release();
    list.Purge();
}

}  // namespace

int ReadBinaryMaterial(Byte_Cursor &cursor, Single_List_Class<FACE_MATERIAL *> *list)
{
    int32_t count = 0;
    // A record is at least eight floats, the flags and two terminators.
    const size_t smallest = MATERIAL_FLOATS * F32_SIZE + I32_SIZE + 2;
    if (!Read_Count(cursor, count, smallest, INT32_MAX))
        return -1;
    for (int32_t i = 0; i < count; i++) {
        FACE_MATERIAL *m = new FACE_MATERIAL();
        // Appended before it is read, so that even a half-read material is released with the
        // caller's list after -1.
        list->Append(m);
        if (!Read_Material(cursor, m))
            return -1;
    }
    return count;
}

HIERARCHY_MESH_GEOMETRY *ReadBinaryGeometry(Byte_Cursor &cursor, Single_List_Class<FACE_MATERIAL *> *list)
{
    uint32_t length = 0;
    if (!Checksum_Matches(cursor.Here(), cursor.Left(), length))
        return nullptr;
    // Everything after the checksum word, up to the covered length.
    Byte_Cursor c(cursor.Here() + I32_SIZE, length);
    c.Skip(I32_SIZE);
    uint32_t count = 0;
    if (!c.Read_U32(count) || count < 1 || count > HIERARCHY_MAX_NODES)
        return nullptr;
    const std::vector<FACE_MATERIAL *> materials = To_Array(list);
    std::vector<HIERARCHY_MESH_GEOMETRY *> nodes;
    std::vector<Node_Links> links(count);
    for (uint32_t i = 0; i < count; i++) {
        nodes.push_back(New_Hierarchy_Node());
        if (!Read_Node(c, nodes.back(), links[i], materials)) {
            mt7_log(MT7_LOG_ERROR, "binary mesh: node %u is damaged", i + 1);
            Free_Nodes(nodes);
            return nullptr;
        }
    }
    HIERARCHY_MESH_GEOMETRY *root = Link_Nodes(nodes, links);
    if (!root)
        Free_Nodes(nodes);
    else
        cursor.Skip(I32_SIZE + length);
    return root;
}

HIERARCHY_MESH_GEOMETRY *Read_Binary_Mesh_Image(const uint8_t *data, size_t size)
{
    uint32_t covered = 0;
    if (size < BINARY_MESH_HEADER_SIZE || !Checksum_Matches(data, size, covered))
        return nullptr;
    // Bytes beyond the covered length are ignored.
    const size_t end = I32_SIZE + covered;
    Byte_Cursor header(data, end);
    int32_t material_offset = 0;
    header.Skip(BINARY_MESH_OFFSET_BASE);
    header.Read_I32(material_offset);
    const int64_t material_start = int64_t(BINARY_MESH_OFFSET_BASE) + material_offset;
    // A start of at least 12 that is also below end proves end is above 12, so the sizes computed
    // below cannot wrap. This also refuses an image whose covered part is too short to hold the
    // offset. The sum is 64-bit so that a huge offset cannot overflow.
    if (material_start < BINARY_MESH_HEADER_SIZE || material_start >= int64_t(end))
        return nullptr;
    Single_List_Class<FACE_MATERIAL *> list;
    Byte_Cursor materials(data + material_start, end - static_cast<size_t>(material_start));
    HIERARCHY_MESH_GEOMETRY *root = nullptr;
    if (ReadBinaryMaterial(materials, &list) >= 0) {
        Byte_Cursor geometry(data + BINARY_MESH_HEADER_SIZE, end - BINARY_MESH_HEADER_SIZE);
        root = ReadBinaryGeometry(geometry, &list);
    }
    // Done on success and failure alike. Materials used by a face live on through the face's
    // reference.
    Release_Materials(list);
    return root;
}

HIERARCHY_MESH_GEOMETRY *Load_Binary_Mesh(char *name)
{
    const size_t length = strlen(name);
    if (length < 2 || length > BINARY_MESH_ITEM_NAME_MAX) {
        mt7_log(MT7_LOG_ERROR, "binary mesh name %s is not an item name", name);
        return nullptr;
    }
    char item[BINARY_MESH_ITEM_NAME_MAX + 1];
    // Drops the last two characters: "tank01.m" gives "tank01". At most 9 characters remain, which
    // fit the buffer with the terminator.
    memcpy(item, name, length - 2);
    item[length - 2] = '\0';
    char type[] = "m";
    int size = 0;
    if (void *data = UseItemEx(item, type, &size)) {
        HIERARCHY_MESH_GEOMETRY *root =
            size > 0 ? Read_Binary_Mesh_Image(static_cast<const uint8_t *>(data), static_cast<size_t>(size)) : nullptr;
        // Given back only after the parse, which reads straight from this memory. An item that is
        // found but damaged gives null; the file is not tried then.
        NukeItemEx(item, type);
        return root;
    }
    FILE *file = fopen(Make_File_Name(name), "rb");
    if (!file) {
        Report_Mesh_Not_Found(name);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    fclose(file);
    // An empty file gives size 0, which is refused before the pointer is used.
    return Read_Binary_Mesh_Image(bytes.data(), bytes.size());
}
