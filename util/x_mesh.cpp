/*
 * Reads DirectX text meshes into a tree of frames and writes such a tree back. Loading descends
 * frame by frame, merges nearly equal vertices, normals and texture pairs, gives faces their
 * materials, and builds planes and BSP trees once the file has been read. One X_Reader carries the
 * file position, the last token and a failure flag through all of it, so each step must consume
 * its own block exactly and leave the token its caller tests. A set flag discards the whole tree.
 * Saving writes the separators the scan patterns expect.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <vector>

#include "host/mt7_log.h"
#include "render/collision_bsp.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/x_lexer.h"

namespace {

const int X_MAX_ARRAY = 4096;            // vertices, normals, texture pairs
const int X_MAX_FACE_INDICES = 8192;     // per material list
const size_t X_MAX_FRAME_NAME = 30;
const size_t X_MAX_REFERENCE_NAME = 63;
const int X_MAX_MATERIAL_NAME = 4096;
const float X_WELD_TOLERANCE = 0.0001f;

// Materials without a name are numbered on across the run.
int Unnamed_Materials = 0;

// One load: the file, the last token read, the file's material list (one
// reference each) and whether the file broke a limit.
struct X_Reader {
    FILE *File;
    X_TOKEN Token;
    std::vector<FACE_MATERIAL *> Materials;
    int Nodes;
    bool Bad;

    X_TOKEN Next() { return Token = X_Lexer.Get_Token(File); }
    bool Fail(const char *what)
    {
        // Only the first failure of a load is logged. Answering false lets a caller log and return
        // in one statement.
        if (!Bad)
            mt7_log(MT7_LOG_ERROR, "DirectX mesh: %s", what);
        Bad = true;
        return false;
    }
    // fscanf counts converted numbers, so a missing separator after the number still passes; only
    // a missing number fails here.
    bool Scan_Int(const char *pattern, int &value) { return fscanf(File, pattern, &value) == 1 || Fail("bad number"); }
    bool Count(int &value, int limit)
    {
        return (Scan_Int("%d;", value) && value >= 0 && value <= limit) || Fail("count beyond its limit");
    }
    // An infinity or a NaN never welds, not even to itself, and would poison
    // every bound and plane built from it: the file is refused.
    bool Finite(std::initializer_list<double> values)
    {
        for (double v : values) {
            if (!std::isfinite(v))
                return Fail("number is not finite");
        }
        return true;
    }
};

bool Close(float a, float b)
{
    return std::fabs(a - b) < X_WELD_TOLERANCE;
}

// Maps every point to the first earlier point within the tolerance;
// answers the map and fills the kept points in order of creation.
template <class T, class Same>
std::vector<int> Weld(const std::vector<T> &points, std::vector<T> &kept, Same same)
{
    // -1 marks a point not yet mapped. A finite point matches itself, so none is left at -1 at the
    // end; the callers still test for it.
    std::vector<int> map(points.size(), -1);
    for (size_t i = 0; i < points.size(); i++) {
        if (map[i] >= 0)
            continue;
        // The tolerance is measured to the kept point, not along a chain: x values 0, 0.00006 and
        // 0.00012 keep 0 and 0.00012 and give the map 0, 0, 1.
        const int n = static_cast<int>(kept.size());
        kept.push_back(points[i]);
        for (size_t j = i; j < points.size(); j++) {
            if (same(points[i], points[j]))
                map[j] = n;
        }
    }
    return map;
}

bool Same_Point(const SHORT_VECTOR_3D &a, const SHORT_VECTOR_3D &b)
{
    return Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z);
}

bool Same_Pair(const UV_PAIR &a, const UV_PAIR &b)
{
    return Close(a.u, b.u) && Close(a.v, b.v);
}

bool Read_Points(X_Reader &r, std::vector<SHORT_VECTOR_3D> &points)
{
    int count = 0;
    if (!r.Count(count, X_MAX_ARRAY))
        return false;
    points.resize(static_cast<size_t>(count));
    for (SHORT_VECTOR_3D &p : points) {
        if (fscanf(r.File, "%f;%f;%f;", &p.x, &p.y, &p.z) != 3)
            return r.Fail("bad point");
        if (!r.Finite({p.x, p.y, p.z}))
            return false;
        // Each point ends in its own ";" and then a separator, as in "1.0;2.0;3.0;,": this takes
        // the "," or, after the last point, the ";".
        fgetc(r.File);
    }
    return true;
}

template <class T>
T *Copy_Array(const std::vector<T> &v)
{
    // An empty list becomes null, not a zero-length array; otherwise the mesh takes over the new[]
    // block.
    if (v.empty())
        return nullptr;
    T *out = new T[v.size()];
    std::copy(v.begin(), v.end(), out);
    return out;
}

bool X_Read_Faces(X_Reader &r, SINGLE_MESH_GEOMETRY *mesh, const std::vector<int> &welded)
{
    int count = 0;
    if (!r.Scan_Int("%d;", count) || count < 0)
        return r.Fail("bad face count");
    // Faces are appended in file order, because the normal and material lists name no faces and
    // are matched to them by position. Each is linked before its corners are read, so a failure
    // leaves it with the mesh.
    FACE **tail = &mesh->Face;
    for (int i = 0; i < count; i++) {
        int corners = 0;
        if (!r.Count(corners, X_MAX_ARRAY))
            return false;
        FACE *face = Alloc_Face(corners);
        *tail = face;
        tail = &face->Next;
        mesh->Face_Count++;
        for (int c = 0; c < corners; c++) {
            int index = -1;
            if (!r.Scan_Int("%d", index) || index < 0 || static_cast<size_t>(index) >= welded.size() ||
                welded[index] < 0)
                return r.Fail("face names a vertex that does not exist");
            fgetc(r.File);
            // A corner's values are, in order, the welded vertex, the normal and the file's own
            // vertex number, which Read_Mesh_Texture_Coords needs to find the pair. File vertex 7
            // welded onto 2 stores 2 first and 7 last.
            face->Index[c * FACE_CORNER_VALUES] = static_cast<unsigned short>(welded[index]);
            face->Index[c * FACE_CORNER_VALUES + 2] = static_cast<unsigned short>(index);
        }
        // In "3;0,1,2;," the loop has taken the ";" after the 2, so this takes the separator
        // between faces.
        fgetc(r.File);
    }
    return true;
}

bool Read_Mesh_Vertices(X_Reader &r, SINGLE_MESH_GEOMETRY *mesh, int &file_vertices)
{
    r.Next();
    std::vector<SHORT_VECTOR_3D> points, kept;
    if (!Read_Points(r, points))
        return false;
    const std::vector<int> welded = Weld(points, kept, Same_Point);
    // The renderer transforms a mesh's vertices into fixed arrays.
    if (kept.size() >= MESH_MAX_VERTICES)
        return r.Fail("too many vertices");
    // The count before welding is kept because the texture block has one pair for each vertex of
    // the file.
    file_vertices = static_cast<int>(points.size());
    mesh->Vertex_Count = static_cast<int>(kept.size());
    mesh->Vertex = Copy_Array(kept);
    return X_Read_Faces(r, mesh, welded);
}

bool Read_Mesh_Normals(X_Reader &r, SINGLE_MESH_GEOMETRY *mesh)
{
    r.Next();
    std::vector<SHORT_VECTOR_3D> points, kept;
    if (!Read_Points(r, points))
        return false;
    const std::vector<int> welded = Weld(points, kept, Same_Point);
    mesh->Normal_Count = static_cast<int>(kept.size());
    delete[] mesh->Normal;
    mesh->Normal = Copy_Array(kept);
    // The face count is read to move past it and is not compared; the loop takes one entry for
    // each face of the mesh, so the faces must have been read before.
    int unused = 0;
    if (!r.Scan_Int("%d;", unused))
        return false;
    for (FACE *face = mesh->Face; face; face = face->Next) {
        int corners = 0;
        if (!r.Scan_Int("%d;", corners) || corners != face->Vertex_Count)
            return r.Fail("normal face does not match its face");
        for (int c = 0; c < corners; c++) {
            int index = -1;
            if (!r.Scan_Int("%d", index) || index < 0 || static_cast<size_t>(index) >= welded.size() ||
                welded[index] < 0)
                return r.Fail("face names a normal that does not exist");
            fgetc(r.File);
            face->Index[c * FACE_CORNER_VALUES + 1] = static_cast<unsigned short>(welded[index]);
        }
        fgetc(r.File);
    }
    r.Next();
    return true;
}

bool Read_Mesh_Texture_Coords(X_Reader &r, SINGLE_MESH_GEOMETRY *mesh, int file_vertices)
{
    r.Next();
    int count = 0;
    if (!r.Count(count, X_MAX_ARRAY))
        return false;
    std::vector<UV_PAIR> pairs(static_cast<size_t>(count)), kept;
    for (UV_PAIR &p : pairs) {
        char separator;
        // "%c" takes the separator and the fgetc below takes the character after it, which is the
        // line end in files saved here.
        if (fscanf(r.File, "%f;%f;%c", &p.u, &p.v, &separator) != 3)
            return r.Fail("bad texture pair");
        if (!r.Finite({p.u, p.v}))
            return false;
        fgetc(r.File);
    }
    r.Next();
    // One pair per vertex of the Mesh block, in vertex order.
    if (count < file_vertices)
        return r.Fail("fewer texture pairs than vertices");
    const std::vector<int> welded = Weld(pairs, kept, Same_Pair);
    mesh->UV_Count = static_cast<int>(kept.size());
    delete[] mesh->UV[0];
    mesh->UV[0] = Copy_Array(kept);
    for (FACE *face = mesh->Face; face; face = face->Next) {
        for (int c = 0; c < face->Vertex_Count; c++) {
            // Until now the slot held the file's vertex number. Pair 7 belongs to file vertex 7,
            // so if it was welded onto pair 3, a slot of 7 becomes 3.
            unsigned short &slot = face->Index[c * FACE_CORNER_VALUES + 2];
            if (slot >= welded.size() || welded[slot] < 0)
                return r.Fail("face names a texture pair that does not exist");
            slot = static_cast<unsigned short>(welded[slot]);
        }
    }
    return true;
}

FACE_MATERIAL *X_Read_Material(X_Reader &r)
{
    FACE_MATERIAL *m = new FACE_MATERIAL();
    // Listed before anything can fail, so the reader owns the material on every path and
    // Load_DirectX_Mesh releases it.
    r.Materials.push_back(m);
    // A name longer than the material keeps its last characters: read it
    // whole (up to a length no real name reaches) and keep the tail.
    char name[X_MAX_MATERIAL_NAME];
    X_Lexer.Get_String(r.File, name, sizeof name);
    if (!name[0])
        snprintf(name, sizeof name, "Mat%d", Unnamed_Materials++);
    const size_t length = strlen(name), keep = sizeof m->Name - 1;
    const char *tail = name + (length > keep ? length - keep : 0);
    memcpy(m->Name, tail, strlen(tail) + 1);
    r.Next();
    // Alpha and the emissive colour are read to reach what follows and to check them, but are not
    // stored.
    float alpha, emissive[3];
    if (fscanf(r.File, "%f;%f;%f;%f;;", &m->Diffuse[0], &m->Diffuse[1], &m->Diffuse[2], &alpha) != 4 ||
        fscanf(r.File, "%f;", &m->Power) != 1 ||
        fscanf(r.File, "%f;%f;%f;;", &m->Specular[0], &m->Specular[1], &m->Specular[2]) != 3 ||
        fscanf(r.File, "%f;%f;%f;;", &emissive[0], &emissive[1], &emissive[2]) != 3) {
        r.Fail("bad material");
        return m;
    }
    if (!r.Finite({m->Diffuse[0], m->Diffuse[1], m->Diffuse[2], alpha, m->Power, m->Specular[0], m->Specular[1],
                   m->Specular[2], emissive[0], emissive[1], emissive[2]}))
        return m;
    // Without a texture the token is expected to be the material's closing brace, and the block is
    // finished.
    if (r.Next() != _TEXTUREFILENAME)
        return m;
    r.Next();
    // Characters are read directly, without the lexer, so that the name starts right after its
    // opening quote.
    for (int c; (c = fgetc(r.File)) != '"';) {
        if (c == EOF) {
            r.Fail("texture name without its quote");
            return m;
        }
    }
    X_Lexer.Get_String(r.File, name);
    if (char *quote = strchr(name, '"'))
        *quote = '\0';
    // Get_String wrote at most LEXICAL_STRING_SIZE bytes, as the name holds.
    snprintf(m->Texture_Name, sizeof m->Texture_Name, "%.*s", static_cast<int>(sizeof m->Texture_Name - 1), name);
    m->Get_Texture();
    // The closing braces of the texture block and of the material; callers go on with the next
    // token.
    r.Next();
    r.Next();
    return m;
}

void Give_Material(FACE *face, FACE_MATERIAL *m)
{
    // Taken before the old one is released, so that giving a face the material it already has
    // cannot drop the last reference.
    m->Add_Ref();
    if (face->Material)
        face->Material->Release();
    face->Material = m;
}

bool Read_Face_Indices(X_Reader &r, SINGLE_MESH_GEOMETRY *mesh, std::vector<int> &indices)
{
    int materials = 0, count = 0;
    r.Next();
    if (!r.Scan_Int("%d;", materials) || !r.Count(count, X_MAX_FACE_INDICES))
        return false;
    indices.assign(static_cast<size_t>(mesh->Face_Count), 0);
    // With at most one entry, the entry is read and dropped and every face keeps index 0.
    if (count <= 1) {
        int index = 0;
        return r.Scan_Int("%d;;", index);
    }
    for (int i = 0; i < count; i++) {
        int index = 0;
        if (!r.Scan_Int("%d", index) || index < 0)
            return r.Fail("bad material index");
        fgetc(r.File);
        // Entries beyond the last face are consumed and ignored, and faces beyond the last entry
        // keep 0.
        if (i < mesh->Face_Count)
            indices[i] = index;
    }
    // The list may end in a second ";". fscanf answers 0 with or without it, and a negative value
    // only at the end of the file.
    if (fscanf(r.File, ";") < 0)
        return r.Fail("material list cut short");
    return true;
}

bool Read_Material_List(X_Reader &r, SINGLE_MESH_GEOMETRY *mesh)
{
    std::vector<int> indices;
    if (!Read_Face_Indices(r, mesh, indices))
        return false;
    std::vector<FACE_MATERIAL *> list;
    if (r.Next() == _MATERIAL) {
        list.push_back(X_Read_Material(r));
        while (!r.Bad && r.Next() == _MATERIAL)
            list.push_back(X_Read_Material(r));
    } else {
        // References by name: { Name } per material, in index order.
        while (r.Token == _OPEN_BRACE && !feof(r.File)) {
            char name[LEXICAL_STRING_SIZE];
            X_Lexer.Get_String(r.File, name);
            if (strlen(name) > X_MAX_REFERENCE_NAME)
                return r.Fail("material reference too long");
            FACE_MATERIAL *found = nullptr;
            for (FACE_MATERIAL *m : r.Materials) {
                if (!found && strcmp(m->Name, name) == 0)
                    found = m;
            }
            // An unknown name still takes its place as null, or the later indices would shift;
            // X_Read_Mesh gives such faces the default material.
            list.push_back(found);
            // Past the closing brace to the next opening one, or to the brace that ends the list.
            r.Next();
            r.Next();
        }
    }
    size_t i = 0;
    for (FACE *face = mesh->Face; face; face = face->Next, i++) {
        const size_t index = static_cast<size_t>(indices[i]);
        if (index >= list.size())
            return r.Fail("face names a material that does not exist");
        if (list[index])
            Give_Material(face, list[index]);
    }
    return !r.Bad;
}

SINGLE_MESH_GEOMETRY *X_Read_Mesh(X_Reader &r)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY();
    mesh->Flags |= MESH_SINGLE_MATERIAL;
    int file_vertices = 0;
    bool ok = Read_Mesh_Vertices(r, mesh, file_vertices);
    while (ok && r.Next() != _CLOSE_BRACE) {
        // At the end of the file the lexer keeps answering "{", so only this test ends the loop.
        // Tokens that start none of the blocks below are passed over one by one.
        if (feof(r.File))
            ok = r.Fail("file ends inside a mesh");
        else if (r.Token == _MESHMATERIALLIST)
            ok = Read_Material_List(r, mesh);
        else if (r.Token == _MESHNORMALS)
            ok = Read_Mesh_Normals(r, mesh);
        else if (r.Token == _MESHTEXTURECOORDS)
            ok = Read_Mesh_Texture_Coords(r, mesh, file_vertices);
    }
    for (FACE *face = mesh->Face; face; face = face->Next) {
        if (!face->Material)
            Give_Material(face, r.Materials.front());
        // Without a texture block the corners would name pairs that are not there.
        for (int c = 0; mesh->UV_Count == 0 && c < face->Vertex_Count; c++)
            face->Index[c * FACE_CORNER_VALUES + 2] = 0;
    }
    mesh->Set_bSphere();
    return mesh;
}

void Read_Frame_Transform_Matrix(X_Reader &r, Matrix_3D_Class &m)
{
    r.Next();
    Vector_3D_Class rows[4];
    for (Vector_3D_Class &row : rows) {
        double w;
        // The last row may end in ";;" in place of the comma: all four numbers are converted by
        // then, so the count is still 4.
        if (fscanf(r.File, "%lf,%lf,%lf,%lf,", &row.x, &row.y, &row.z, &w) != 4) {
            r.Fail("bad transform matrix");
            return;
        }
        if (!r.Finite({row.x, row.y, row.z, w}))
            return;
    }
    // By the order Save_Frame writes, row 3 is the position and rows 1 and 2 are two rows of the
    // rotation part; row 0 is read and checked but not passed on.
    m = Matrix_3D_Class(rows[3], rows[2], rows[1]);
    r.Next();
}

HIERARCHY_MESH_GEOMETRY *Load_Complex_Mesh(X_Reader &r)
{
    HIERARCHY_MESH_GEOMETRY *node = New_Hierarchy_Node();
    // Each call makes one node, so this limit also bounds how deep the recursion can go.
    if (++r.Nodes > HIERARCHY_MAX_NODES) {
        r.Fail("too many frames");
        return node;
    }
    char name[LEXICAL_STRING_SIZE];
    X_Lexer.Get_String(r.File, name);
    node->Kind = (strstr(name, "COM") || strstr(name, "COL")) ? HIERARCHY_COLLISION : HIERARCHY_DISPLAY;
    snprintf(node->Name, sizeof node->Name, "%.31s", name);
    // Steps over the frame's opening brace and the FrameTransformMatrix keyword, which is expected
    // first and not checked.
    r.Next();
    r.Next();
    Read_Frame_Transform_Matrix(r, node->Transform);
    if (r.Bad)
        return node;
    if (r.Next() == _MESH) {
        if (strlen(name) > X_MAX_FRAME_NAME) {
            r.Fail("frame name too long");
            return node;
        }
        node->Geometry = X_Read_Mesh(r);
        snprintf(node->Geometry->Name, sizeof node->Geometry->Name, "%.31s", name);
        r.Next();
    }
    if (!r.Bad && r.Token == _FRAME)
        node->Child = Load_Complex_Mesh(r);
    // A call returns with the token after the closing brace of its last sibling. Leaving out the
    // matrices, in "Frame A { Frame B { } Frame C { } }" B finds its "}" and then Frame, so C
    // becomes its sibling; C reads its own "}" and then that of A, which A tests here.
    if (!r.Bad && r.Token == _CLOSE_BRACE && r.Next() == _FRAME)
        node->Sibling = Load_Complex_Mesh(r);
    return node;
}

void X_Finish_Meshes(HIERARCHY_MESH_GEOMETRY *node)
{
    for (; node; node = node->Sibling) {
        if (node->Geometry) {
            node->Geometry->Set_Faces_Planes_Equations();
            node->Geometry->Set_BSPTree();
        }
        X_Finish_Meshes(node->Child);
    }
}

HIERARCHY_MESH_GEOMETRY *Read_Top_Level(X_Reader &r)
{
    if (!Check_DirectX_Header(r.File, r.Token)) {
        r.Fail("not a DirectX text file");
        return nullptr;
    }
    // Has to stay first in the list: X_Read_Mesh takes the front entry for each face left without
    // a material, also when the file declares none.
    r.Materials.push_back(new FACE_MATERIAL());   // the default material
    // Materials before the first frame belong to no mesh yet; they stay in the list, where a
    // mesh's material references find them by name.
    while (r.Token == _MATERIAL && !r.Bad) {
        X_Read_Material(r);
        r.Next();
    }
    if (r.Bad)
        return nullptr;
    if (r.Token == _FRAME)
        return Load_Complex_Mesh(r);
    // A file with neither a frame nor a mesh next gives null without an error being logged.
    if (r.Token != _MESH)
        return nullptr;
    HIERARCHY_MESH_GEOMETRY *root = New_Hierarchy_Node();
    root->Geometry = X_Read_Mesh(r);
    return root;
}

bool Has_X_Extension(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot && strcasecmp(dot, ".x") == 0;
}

}  // namespace

HIERARCHY_MESH_GEOMETRY *Load_DirectX_Mesh(char *name)
{
    if (!name || !Has_X_Extension(name))
        return nullptr;
    FILE *file = fopen(Make_File_Name(name), "rb");
    if (!file) {
        Report_Mesh_Not_Found(name);
        return nullptr;
    }
    X_Reader r{file, _OPEN_BRACE, {}, 0, false};
    HIERARCHY_MESH_GEOMETRY *root = Read_Top_Level(r);
    if (r.Bad) {
        Delete_DirectX_Mesh(root);
        root = nullptr;
    }
    X_Finish_Meshes(root);
    // Several top frames hang together as siblings, so they get a common parent and the caller's
    // root has no sibling.
    if (root && root->Sibling) {
        HIERARCHY_MESH_GEOMETRY *top = New_Hierarchy_Node();
        top->Child = root;
        root = top;
    }
    // Drops the reader's own references. Materials in use live on through the references their
    // faces took; the rest go here.
    for (FACE_MATERIAL *m : r.Materials)
        m->Release();
    fclose(file);
    return root;
}

namespace {

// Frames without a name are numbered from 0 in each written file.
int Unnamed_Frames = 0;

// The corners of a face, the slot-th value of each (0 vertex, 1 normal), as
// "k;i0,i1,...;" with the face's separator after; a face without corners is
// "0;" and its separator.
void Save_Face_Indices(FILE *file, const FACE *face, int slot, bool last)
{
    const int corners = face->Vertex_Count > 0 ? face->Vertex_Count : 0;
    fprintf(file, "  %d;", corners);
    for (int c = 0; c < corners; c++)
        fprintf(file, "%d%c", face->Index[c * FACE_CORNER_VALUES + slot], c + 1 < corners ? ',' : ';');
    fputs(last ? ";\n" : ",\n", file);
}

void Save_Points(FILE *file, const SHORT_VECTOR_3D *points, int count)
{
    fprintf(file, "  %d;\n", count);
    for (int i = 0; i < count; i++)
        fprintf(file, "  %f;%f;%f;%s", points[i].x, points[i].y, points[i].z, i + 1 < count ? ",\n" : ";\n\n");
}

void Save_Material_List(FILE *file, const SINGLE_MESH_GEOMETRY *mesh)
{
    std::vector<const FACE_MATERIAL *> used;
    std::vector<int> index;
    for (const FACE *face = mesh->Face; face; face = face->Next) {
        size_t i = 0;
        // Materials are told apart by pointer, and faces without one share a single null entry:
        // faces with A, B, A give the list A, B and the indices 0, 1, 0.
        while (i < used.size() && used[i] != face->Material)
            i++;
        if (i == used.size())
            used.push_back(face->Material);
        index.push_back(static_cast<int>(i));
    }
    fprintf(file, " MeshMaterialList {\n  %d;\n  %d;\n", static_cast<int>(used.size()), mesh->Face_Count);
    for (size_t i = 0; i < index.size(); i++)
        fprintf(file, "  %d%s", index[i], i + 1 < index.size() ? ",\n" : ";\n");
    // Stands in for a missing material, so that the number of blocks still matches the indices
    // written above.
    static const FACE_MATERIAL plain;
    for (const FACE_MATERIAL *m : used) {
        if (!m)
            m = &plain;
        // The name is written (quoted, so the reader takes it whole) where
        // it has one: the reader would otherwise number it anew.
        if (m->Name[0])
            fprintf(file, "Material \"%s\" {\n", m->Name);
        else
            fputs("Material {\n", file);
        // Alpha is written as 1 and the emissive colour as 0, since the reader keeps neither and
        // the material has no value to give.
        fprintf(file, " %f;%f;%f;%f;;\n %f;\n %f;%f;%f;;\n", m->Diffuse[0], m->Diffuse[1], m->Diffuse[2], 1.0,
                m->Power, m->Specular[0], m->Specular[1], m->Specular[2]);
        // No blank before a separator: the reader's patterns take none.
        fputs(" 0.000000;0.000000;0.000000;;\n", file);
        if (m->Texture_Name[0])
            fprintf(file, " TextureFilename {\n  \"%s\";\n }\n", m->Texture_Name);
        fputs(" }\n", file);
    }
    fputs("}\n", file);
}

void Save_Normals(FILE *file, const SINGLE_MESH_GEOMETRY *mesh)
{
    fputs(" MeshNormals {\n", file);
    Save_Points(file, mesh->Normal, mesh->Normal_Count);
    fprintf(file, "  %d;\n", mesh->Face_Count);
    for (const FACE *face = mesh->Face; face; face = face->Next)
        Save_Face_Indices(file, face, 1, !face->Next);
    fputs(" }\n", file);
}

// One pair per vertex: the pair of the first corner that names the vertex,
// (0, 0) for a vertex no corner names. A vertex whose corners use different
// pairs keeps the first; the format has one pair per vertex.
void Save_Texture_Coords(FILE *file, const SINGLE_MESH_GEOMETRY *mesh)
{
    std::vector<UV_PAIR> pairs(static_cast<size_t>(mesh->Vertex_Count), UV_PAIR{0, 0});
    std::vector<bool> set(pairs.size(), false);
    for (const FACE *face = mesh->Face; face; face = face->Next)
        for (int c = 0; c < face->Vertex_Count; c++) {
            const unsigned short vertex = face->Index[c * FACE_CORNER_VALUES];
            const unsigned short pair = face->Index[c * FACE_CORNER_VALUES + 2];
            if (vertex < pairs.size() && !set[vertex] && pair < mesh->UV_Count) {
                pairs[vertex] = mesh->UV[0][pair];
                set[vertex] = true;
            }
        }
    fprintf(file, " MeshTextureCoords {\n  %d;\n", mesh->Vertex_Count);
    for (size_t i = 0; i < pairs.size(); i++)
        fprintf(file, "  %f;%f;%s", pairs[i].u, pairs[i].v, i + 1 < pairs.size() ? ",\n" : ";\n");
    fputs(" }\n", file);
}

void Save_Mesh(FILE *file, const SINGLE_MESH_GEOMETRY *mesh)
{
    fprintf(file, "Mesh %s {\n", mesh->Name);
    if (mesh->Vertex_Count == 0) {
        // A placeholder the reader takes: one triangle over three zero points.
        fputs("  3;\n", file);
        // Read back, the three equal points weld into one vertex, which all corners of the
        // triangle then name.
        for (int i = 0; i < 3; i++)
            fprintf(file, "  0.000000;0.000000;0.000000;%s", i < 2 ? ",\n" : ";\n\n");
        fputs("  1;\n  3;0,1,2;;\n\n MeshNormals {\n  1;\n  0.000000;0.000000;0.000000;;\n\n  1;\n  3;0,0,0;;\n }\n}\n",
              file);
        return;
    }
    Save_Points(file, mesh->Vertex, mesh->Vertex_Count);
    fprintf(file, "  %d;\n", mesh->Face_Count);
    for (const FACE *face = mesh->Face; face; face = face->Next)
        Save_Face_Indices(file, face, 0, !face->Next);
    fputs("\n", file);
    Save_Material_List(file, mesh);
    if (mesh->Normal_Count > 0 && mesh->Normal)
        Save_Normals(file, mesh);
    if (mesh->UV_Count > 0 && mesh->UV[0])
        Save_Texture_Coords(file, mesh);
    fputs("}\n", file);
}

// A node and each of its siblings, each with its child chain inside.
void Save_Frame(FILE *file, const HIERARCHY_MESH_GEOMETRY *node)
{
    for (; node; node = node->Sibling) {
        // The node's own name first: a frame without a mesh, such as a
        // collision frame, keeps its name and so its kind.
        if (node->Name[0])
            fprintf(file, "Frame %.31s {\n", node->Name);
        else if (node->Geometry)
            fprintf(file, "Frame %.31s {\n", node->Geometry->Name);
        else
            fprintf(file, "Frame Null_Frame_%d {\n", Unnamed_Frames++);
        const Matrix_3D_Class &m = node->Transform;
        fputs("  FrameTransformMatrix {\n", file);
        // The fourth column, 0 in these rows and 1 in the last, completes the four numbers per row
        // that Read_Frame_Transform_Matrix scans.
        for (int row = 0; row < 3; row++)
            fprintf(file, "%f,%f,%f,0.0,\n", m.m[row][0], m.m[row][1], m.m[row][2]);
        fprintf(file, "%f,%f,%f,1.0;;\n }\n", m.p[0], m.p[1], m.p[2]);
        if (node->Geometry)
            Save_Mesh(file, node->Geometry);
        // Children are written before the closing brace and siblings after it, which is how
        // Load_Complex_Mesh tells them apart.
        Save_Frame(file, node->Child);
        fputs("}\n", file);
    }
}

}  // namespace

bool Save_DirectX_Mesh(char *name, HIERARCHY_MESH_GEOMETRY *root)
{
    FILE *file = name ? fopen(name, "w") : nullptr;
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "DirectX mesh: cannot write %s", name ? name : "");
        return false;
    }
    Unnamed_Frames = 0;
    fputs("xof 0302txt 0032\n\nHeader {\n 1;\n 0;\n 1;\n}\n\n", file);
    Save_Frame(file, root);
    // Closing flushes the buffered text, so a write that fails at that point also gives false.
    return fclose(file) == 0;
}
