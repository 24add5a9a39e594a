/*
 * Loads a SIX text mesh file and builds a tree of hierarchy nodes with their meshes, materials and
 * animation players. Load_SIX_Mesh takes the whole file into memory, and a Six_Reader walks it
 * once from front to back, so the order of the read calls is the file format: header, materials,
 * then objects with their geometry. The reads share one record that the next request overwrites.
 * Objects stay in a flat list until their index links are checked; a failure frees that list, and
 * success goes on to face planes and collision trees.
 */
#include "util/six_mesh.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "host/mt7_log.h"
#include "host/win32.h"
#include "models/six_anim.h"
#include "render/collision_bsp.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/byte_cursor.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"

namespace {

enum Six_Type { SIX_NONE, SIX_BYTE, SIX_WORD, SIX_LONG, SIX_FLOAT, SIX_STRING };

// Quotes separate words just as blanks do, so a quoted name loses its quotes and an empty pair
// yields no word.
const char *const SIX_SEPARATORS = " \t\n\r,\"";
const float SIX_NORMAL_LENGTH = 0.9999999f;
const float SIX_MIN_NORMAL = 0.00001f;
const int SIX_MIN_VERSION = 3, SIX_MAX_VERSION = 5;
const int SIX_UV_ANIMATION_VERSION = 4, SIX_FLAGS_VERSION = 5;
// Transform and vertex sequences play with the loop flag.
const long SIX_SEQUENCE_FLAGS = ANIM_LOOP;
const UINT SIX_VERSION_BOX = 33;   // OK and Cancel with the question icon
// A request keeps at most this much beyond what it asked for.
const size_t SIX_SLACK = SIX_LINE_MAX + 1;

Six_Type Type_Word(const char *word)
{
    static const struct {
        const char *Word;
        Six_Type Type;
    } types[] = {{"byte", SIX_BYTE}, {"word", SIX_WORD}, {"long", SIX_LONG}, {"float", SIX_FLOAT}, {"string", SIX_STRING}};
    for (const auto &t : types) {
        if (strcasecmp(word, t.Word) == 0)
            return t.Type;
    }
    return SIX_NONE;
}

// Integers are hexadecimal: "10" means 16. Results are clamped to the signed 32-bit range, so
// "FFFFFFFF" becomes 0x7FFFFFFF, while "-1" gives a long with all bits set.
long Hex_Value(const char *word)
{
    long long v = strtoll(word, nullptr, 16);
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    return static_cast<long>(v);
}

// Stores the low bytes of value, lowest first: 0x1234 with bytes 2 becomes 34 12. At limit the
// rest is dropped.
void Put(std::vector<uint8_t> &out, size_t limit, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes && out.size() < limit; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Stores the values of one line; true when the request is to end here
// because of an empty string.
bool Store_Line(std::vector<uint8_t> &out, size_t limit, char *line, Six_Type &type)
{
    for (char *word = strtok(line, SIX_SEPARATORS); word; word = strtok(nullptr, SIX_SEPARATORS)) {
        // A word starting with a semicolon makes the rest of the line a comment. After "string"
        // with nothing stored yet it also shows that the string was empty, and one zero byte then
        // stands for it.
        if (word[0] == ';') {
            if (out.empty() && type == SIX_STRING) {
                out.push_back(0);
                return true;
            }
            return false;
        }
        // Keywords are looked for before values, so a line can change type midway: "word 1 float
        // 2.5" stores two bytes, then four.
        Six_Type t = Type_Word(word);
        if (t != SIX_NONE) {
            type = t;
            continue;
        }
        switch (type) {
        case SIX_NONE:
            break;
        case SIX_BYTE:
            Put(out, limit, static_cast<uint32_t>(Hex_Value(word)), 1);
            break;
        case SIX_WORD:
            Put(out, limit, static_cast<uint32_t>(Hex_Value(word)), 2);
            break;
        case SIX_LONG:
            Put(out, limit, static_cast<uint32_t>(Hex_Value(word)), 4);
            break;
        case SIX_FLOAT: {
            float f = strtof(word, nullptr);
            uint32_t bits;
            memcpy(&bits, &f, 4);
            Put(out, limit, bits, 4);
            break;
        }
        case SIX_STRING:
            // The zero is stored but not counted: the next value overwrites it.
            for (const char *c = word; *c && out.size() < limit; c++)
                out.push_back(static_cast<uint8_t>(*c));
            type = SIX_NONE;
            break;
        }
    }
    return false;
}

// The next line, cut at SIX_LINE_MAX characters, without carriage returns.
bool Next_Line(SIX_TEXT &text, char *line)
{
    if (text.Here >= text.End)
        return false;
    size_t n = 0;
    // Text past the cut is not lost but comes back as the next line: 300 characters arrive as 255
    // and then 45.
    while (text.Here < text.End && n < SIX_LINE_MAX) {
        const char c = *text.Here++;
        if (c == '\n')
            break;
        if (c != '\r')
            line[n++] = c;
    }
    line[n] = '\0';
    return true;
}

}  // namespace

int Read_SIX_File(std::vector<uint8_t> &out, int bytes, SIX_TEXT &text)
{
    // Record and type both start afresh, so each request needs its own type keyword ahead of its
    // first value.
    out.clear();
    // This caps what is kept, not what is read: a request for 12 bytes stores at most 268, yet its
    // last line is consumed whole.
    const size_t limit = static_cast<size_t>(bytes) + SIX_SLACK;
    Six_Type type = SIX_NONE;
    char line[SIX_LINE_MAX + 1];
    while (out.size() < static_cast<size_t>(bytes)) {
        if (!Next_Line(text, line))
            return -1;
        if (Store_Line(out, limit, line, type))
            break;
    }
    return static_cast<int>(out.size());
}

namespace {

struct SIX_HEADER {
    int32_t Version, Materials, Objects, Flags;
};

// Reading state for one file. Record holds the latest request alone, so a cursor from Cursor()
// must be used up before the next Request. Materials keeps one reference to each material until
// Load_SIX_Mesh releases them.
struct Six_Reader {
    SIX_TEXT Text;
    std::vector<uint8_t> Record;
    std::vector<FACE_MATERIAL *> Materials;
    const char *Name;

    // One request; false when the data ends first.
    bool Request(int bytes)
    {
        if (Read_SIX_File(Record, bytes, Text) < 0) {
            mt7_log(MT7_LOG_ERROR, "SIX mesh %s: the file ends early", Name);
            return false;
        }
        Record.resize(std::max(Record.size(), static_cast<size_t>(bytes)), 0);
        return true;
    }
    Byte_Cursor Cursor() const { return Byte_Cursor(Record.data(), Record.size()); }
    bool Refuse(const char *why)
    {
        mt7_log(MT7_LOG_ERROR, "SIX mesh %s: %s", Name, why);
        return false;
    }
    // One request of each value's size, read as that type.
    bool Float(float &out)
    {
        // A request takes whole lines: from "float 0 10" this returns 0, and the next request
        // discards the 10. Values read singly must therefore stand on separate lines.
        return Request(4) && Cursor().Read_F32(out);
    }
    bool Word(uint16_t &out)
    {
        return Request(2) && Cursor().Read_U16(out);
    }
    bool Long(int32_t &out)
    {
        return Request(4) && Cursor().Read_I32(out);
    }
    // One request of count floats.
    bool Floats(float *out, int count)
    {
        if (!Request(4 * count))
            return false;
        Byte_Cursor c = Cursor();
        for (int i = 0; i < count; i++)
            c.Read_F32(out[i]);
        return !c.Failed();
    }
    // Whether `count` records could still follow: each takes a line at least.
    bool Could_Hold(long count) const
    {
        // Bounds a count from the file before memory is allocated for it. With 500 bytes left, a
        // count of 501 is refused.
        return count >= 0 && count <= Text.End - Text.Here;
    }
    // A string request into out (max_length characters at most).
    bool String(char *out, size_t max_length)
    {
        // Asking for one byte is enough, because the line that holds it is stored whole, and the
        // string with it.
        if (!Request(1))
            return false;
        Record.push_back(0);
        const size_t length = strlen(reinterpret_cast<const char *>(Record.data()));
        if (length > max_length) {
            mt7_log(MT7_LOG_ERROR, "SIX mesh %s: a name is too long", Name);
            return false;
        }
        memcpy(out, Record.data(), length + 1);
        return true;
    }
};

bool Read_SIX_Header(Six_Reader &r, SIX_HEADER &h)
{
    if (!r.Request(12))
        return false;
    Byte_Cursor c = r.Cursor();
    c.Read_I32(h.Version);
    c.Read_I32(h.Materials);
    c.Read_I32(h.Objects);
    h.Flags = 0;
    // The flags are a separate request. Making it for an older version would swallow the line that
    // follows the header.
    if (h.Version >= SIX_FLAGS_VERSION) {
        if (!r.Request(4))
            return false;
        Byte_Cursor f = r.Cursor();
        f.Read_I32(h.Flags);
    }
    return true;
}

// Transform sequence: times, the three key counts, then the keys of each
// track. A count of 0 drops the sequence (null) without reading keys.
CAnimSequence *Read_SIX_Sequence(Six_Reader &r, bool &ok)
{
    float start = 0, end = 0;
    uint16_t rotations = 0, scales = 0, translations = 0;
    ok = r.Float(start) && r.Float(end) && r.Word(rotations) && r.Word(scales) && r.Word(translations);
    if (!ok || rotations == 0 || scales == 0 || translations == 0)
        return nullptr;
    CAnimKeyQuaternion *rotate = new CAnimKeyQuaternion[rotations];
    CAnimKeyVector *scale = new CAnimKeyVector[scales];
    CAnimKeyVector *translate = new CAnimKeyVector[translations];
    // The sequence owns the keys from here, so a failure frees them with it.
    CAnimSequence *sequence = new CAnimSequenceSRT(rotations, rotate, scales, scale, translations, translate, start, end,
                                                   SIX_SEQUENCE_FLAGS);
    for (int i = 0; ok && i < rotations; i++) {
        float q[4];
        // A key is two requests, so its four values start on the line after its time.
        ok = r.Float(rotate[i].Time) && r.Floats(q, 4);
        rotate[i] = CAnimKeyQuaternion{rotate[i].Time, q[0], q[1], q[2], q[3]};
    }
    CAnimKeyVector *tracks[2] = {scale, translate};
    const int counts[2] = {scales, translations};
    for (int t = 0; t < 2; t++) {
        for (int i = 0; ok && i < counts[t]; i++) {
            float v[3];
            ok = r.Float(tracks[t][i].Time) && r.Floats(v, 3);
            tracks[t][i] = CAnimKeyVector{tracks[t][i].Time, v[0], v[1], v[2]};
        }
    }
    if (ok)
        return sequence;
    delete sequence;
    return nullptr;
}

// Texture-coordinate sequence: flags, times, key count, keys.
CAnimSequence *Read_SIX_SequenceUV(Six_Reader &r, bool &ok)
{
    // Unlike the other two kinds, this sequence takes its flags from the file and is kept even
    // without keys, with a null key array.
    int32_t flags = 0;
    float start = 0, end = 0;
    uint16_t count = 0;
    ok = r.Long(flags) && r.Float(start) && r.Float(end) && r.Word(count);
    if (!ok)
        return nullptr;
    CAnimKeyUV *keys = count ? new CAnimKeyUV[count] : nullptr;
    CAnimSequence *sequence = new CAnimSequenceUV(count, keys, start, end, flags);
    for (int i = 0; ok && i < count; i++) {
        float c[4];
        ok = r.Float(keys[i].Time) && r.Floats(c, 4);
        keys[i] = CAnimKeyUV{keys[i].Time, c[0], c[1], c[2], c[3]};
    }
    if (ok)
        return sequence;
    delete sequence;
    return nullptr;
}

// Vertex sequence: times, key count (0 drops it), then per key a time, a
// vertex count and that many positions.
CAnimSequence *Read_SIX_VertexSequence(Six_Reader &r, bool &ok)
{
    float start = 0, end = 0;
    uint16_t count = 0;
    ok = r.Float(start) && r.Float(end) && r.Word(count);
    if (!ok || count == 0)
        return nullptr;
    // The parentheses zero the keys, so those not reached after a failure hold no stray pointers
    // when the sequence is deleted.
    CAnimKeyVertex *keys = new CAnimKeyVertex[count]();
    CAnimSequence *sequence = new CAnimSequenceVertex(count, keys, start, end, SIX_SEQUENCE_FLAGS);
    for (int i = 0; ok && i < count; i++) {
        int32_t vertices = 0;
        ok = r.Float(keys[i].Time) && r.Long(vertices);
        if (ok && (vertices >= MESH_MAX_VERTICES || !r.Could_Hold(vertices))) {
            mt7_log(MT7_LOG_ERROR, "SIX mesh %s: a vertex key of %d vertices", r.Name, vertices);
            ok = false;
        }
        if (!ok)
            break;
        keys[i].Count = vertices;
        keys[i].Vertices = vertices ? new SHORT_VECTOR_3D[vertices] : nullptr;
        for (int v = 0; ok && v < vertices; v++) {
            float p[3];
            ok = r.Floats(p, 3);
            keys[i].Vertices[v] = SHORT_VECTOR_3D{p[0], p[1], p[2]};
        }
    }
    if (ok)
        return sequence;
    delete sequence;
    return nullptr;
}

// `count` sequences read by `read` into a new list (null with ok false when
// the file is broken; null with ok true for no sequences).
CAnimSequenceList *Read_Sequence_List(Six_Reader &r, long count, CAnimSequence *(*read)(Six_Reader &, bool &),
                                      bool &ok)
{
    ok = r.Could_Hold(count);
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "SIX mesh %s: %ld animation sequences", r.Name, count);
        return nullptr;
    }
    if (count == 0)
        return nullptr;
    // Zeroed, so slots not reached after a failure are null on release. A sequence dropped for
    // having no keys also leaves a null slot, and later ones keep their index.
    CAnimSequence **sequences = new CAnimSequence *[count]();
    CAnimSequenceList *list = new CAnimSequenceList(count, sequences);
    for (long i = 0; ok && i < count; i++)
        sequences[i] = read(r, ok);
    if (ok)
        return list;
    list->Release();
    return nullptr;
}

// The texture-coordinate player of a material with n sequences, writing
// into `target`; null for none.
CAnimUV *Read_SIX_AnimUV(Six_Reader &r, long n, CAnimKeyUV *target, bool &ok)
{
    CAnimSequenceList *list = Read_Sequence_List(r, n, Read_SIX_SequenceUV, ok);
    if (!list)
        return nullptr;
    CAnimUV *player = new CAnimUV(list, target);
    list->Release();
    return player;
}

// The mesh's player over its sequences: vertex sets or transforms, as the
// header says; neither has a target until a caller gives one.
Ref_Class *Read_Mesh_Animation(Six_Reader &r, long count, bool vertex_sequences, bool &ok)
{
    CAnimSequenceList *list =
        Read_Sequence_List(r, count, vertex_sequences ? Read_SIX_VertexSequence : Read_SIX_Sequence, ok);
    if (!list)
        return nullptr;
    Ref_Class *player = vertex_sequences ? static_cast<CAnim *>(new CAnimVertex(list, nullptr))
                                         : static_cast<CAnim *>(new CAnimSRT(list, nullptr));
    list->Release();
    return player;
}

bool Read_SIX_Material(Six_Reader &r, FACE_MATERIAL *m, int version)
{
    if (!r.Request(40))
        return false;
    float f[10];
    Byte_Cursor c = r.Cursor();
    for (float &v : f)
        c.Read_F32(v);
    if (c.Failed())
        return r.Refuse("a material's number is not finite");
    // The numbers f[0] to f[2] and f[9] are read but not used; f[6] sets both the first specular
    // value and the power.
    m->Diffuse[0] = f[3];
    m->Diffuse[1] = f[4];
    m->Diffuse[2] = f[5];
    m->Specular[0] = m->Power = f[6];
    m->Specular[1] = f[7];
    m->Specular[2] = f[8];
    char texture[SIX_TEXTURE_NAME_MAX + 1];
    if (!r.String(texture, SIX_TEXTURE_NAME_MAX) || !r.Request(4))
        return false;
    int32_t flags = 0;
    Byte_Cursor fc = r.Cursor();
    fc.Read_I32(flags);
    m->Flags = flags;
    if (version >= SIX_UV_ANIMATION_VERSION) {
        // One byte is asked for, but the whole line is stored, so a count written as "long" has
        // all four bytes in the record.
        if (!r.Request(1))
            return false;
        int32_t sequences = 0;
        Byte_Cursor sc = r.Cursor();
        sc.Read_I32(sequences);
        bool ok = true;
        // The player gets the address of this material's own UV_Transform, so the material must
        // not move in memory while the player is in use.
        m->UV_Player = Read_SIX_AnimUV(r, sequences, &m->UV_Transform, ok);
        m->UV_Sequence_Count = m->UV_Player ? sequences : 0;
        if (!ok)
            return false;
    }
    m->UV_Transform = CAnimKeyUV{0, 0, 0, 1, 1};
    snprintf(m->Name, sizeof m->Name, "%s", texture);
    snprintf(m->Texture_Name, sizeof m->Texture_Name, "%s", texture);
    // A textured material gives up the file's colours for 1.0 throughout; Power keeps the value
    // read above.
    if (texture[0]) {
        for (int i = 0; i < 3; i++)
            m->Diffuse[i] = m->Specular[i] = 1.0f;
    }
    return true;
}

// Sibling and Child are indices into the file's objects, -1 for none. They become node pointers
// only once all objects have been read.
struct SIX_OBJECT {
    int16_t Sibling, Child;
    uint16_t Vertices, Normals, UVs, Faces, Sequences;
};

bool Read_SIX_Object(Six_Reader &r, HIERARCHY_MESH_GEOMETRY *node, SIX_OBJECT &o)
{
    // The 80 bytes are three words (6), a matrix of sixteen floats (64) and five word counts (10).
    if (!r.String(node->Name, SIX_OBJECT_NAME_MAX) || !r.Request(SIX_OBJECT_SIZE))
        return false;
    Byte_Cursor c = r.Cursor();
    uint16_t unused;
    c.Read_U16(unused);
    c.Read_I16(o.Sibling);
    c.Read_I16(o.Child);
    float rows[4][4];
    for (auto &row : rows)
        for (float &v : row)
            c.Read_F32(v);
    for (int k = 0; k < 3; k++) {
        for (int axis = 0; axis < 3; axis++)
            node->Transform.m[axis][k] = rows[axis][k];
        node->Transform.p[k] = rows[3][k];
    }
    uint16_t *counts[] = {&o.Vertices, &o.Normals, &o.UVs, &o.Faces, &o.Sequences};
    for (uint16_t *count : counts)
        c.Read_U16(*count);
    return !c.Failed();
}

// Fills each element through a float pointer, so T must consist of floats alone. Each element is
// one request and starts on a new line. The array is a reference to the mesh's own pointer, so
// after a failure the mesh already holds the block.
template <class T>
bool Read_Array(Six_Reader &r, T *&array, int count)
{
    const int per = sizeof(T) / sizeof(float);
    array = count ? new T[count] : nullptr;
    for (int i = 0; i < count; i++) {
        if (!r.Request(sizeof(T)))
            return false;
        Byte_Cursor c = r.Cursor();
        float *f = reinterpret_cast<float *>(&array[i]);
        for (int k = 0; k < per; k++)
            c.Read_F32(f[k]);
        if (c.Failed())
            return r.Refuse("a number is not finite");
    }
    return true;
}

// Fills one triangle from two requests, the material index and then three corners. One index per
// corner serves both vertex and normal. Texture coordinates have no index and are taken in order,
// three to a face: face 2 uses 6, 7 and 8.
bool Read_SIX_Face(Six_Reader &r, SINGLE_MESH_GEOMETRY *mesh, FACE *face, int i)
{
    uint16_t material = 0, corner[3];
    if (!r.Request(2))
        return false;
    Byte_Cursor mc = r.Cursor();
    mc.Read_U16(material);
    if (!r.Request(6))
        return false;
    Byte_Cursor c = r.Cursor();
    for (uint16_t &v : corner)
        c.Read_U16(v);
    // The last coordinate this face needs is 3 * i + 2. Since UV_Count comes from a 16-bit value,
    // the cast to unsigned short below loses nothing.
    if (material >= r.Materials.size() || 3 * i + 2 >= mesh->UV_Count) {
        mt7_log(MT7_LOG_ERROR, "SIX mesh %s: face %d names what the mesh does not have", r.Name, i);
        return false;
    }
    face->Material = r.Materials[material];
    face->Material->Add_Ref();
    for (int k = 0; k < 3; k++) {
        if (corner[k] >= mesh->Vertex_Count || corner[k] >= mesh->Normal_Count) {
            mt7_log(MT7_LOG_ERROR, "SIX mesh %s: face %d names a vertex that does not exist", r.Name, i);
            return false;
        }
        face->Index[k * FACE_CORNER_VALUES] = corner[k];
        face->Index[k * FACE_CORNER_VALUES + 1] = corner[k];
        face->Index[k * FACE_CORNER_VALUES + 2] = static_cast<unsigned short>(3 * i + k);
    }
    return true;
}

// Appends through a pointer to the last link, which keeps the file's order. A face is linked and
// counted before it is read, so the mesh holds it after a failure too.
bool Six_Read_Faces(Six_Reader &r, SINGLE_MESH_GEOMETRY *mesh, int count)
{
    FACE **tail = &mesh->Face;
    for (int i = 0; i < count; i++) {
        FACE *face = Alloc_Face(3);
        *tail = face;
        tail = &face->Next;
        mesh->Face_Count = i + 1;
        if (!Read_SIX_Face(r, mesh, face, i))
            return false;
    }
    int sharing = 0;
    for (FACE *face = mesh->Face; face; face = face->Next)
        sharing += face->Material == mesh->Face->Material;
    if (sharing == 1)
        mesh->Flags |= MESH_SINGLE_MATERIAL;
    return true;
}

// Returns the mesh even when ok is false, so that the caller can hang it on its node and release
// it with the others.
SINGLE_MESH_GEOMETRY *Six_Read_Mesh(Six_Reader &r, const SIX_OBJECT &o, const char *name, bool vertex_sequences,
                                    bool &ok)
{
    SINGLE_MESH_GEOMETRY *mesh = new SINGLE_MESH_GEOMETRY();
    snprintf(mesh->Name, sizeof mesh->Name, "%s", name);
    if (o.Vertices >= MESH_MAX_VERTICES) {
        mt7_log(MT7_LOG_ERROR, "SIX mesh %s: too many vertices", r.Name);
        ok = false;
        return mesh;
    }
    // Each count is set only once its array is complete. Read_SIX_Face checks its indices against
    // these counts, so they must be in place before the faces are read.
    ok = Read_Array(r, mesh->Vertex, o.Vertices);
    mesh->Vertex_Count = ok ? o.Vertices : 0;
    ok = ok && Read_Array(r, mesh->Normal, o.Normals);
    mesh->Normal_Count = ok ? o.Normals : 0;
    ok = ok && Read_Array(r, mesh->UV[0], o.UVs);
    mesh->UV_Count = ok ? o.UVs : 0;
    ok = ok && Six_Read_Faces(r, mesh, o.Faces);
    if (ok && o.Sequences != 0)
        mesh->Animation = Read_Mesh_Animation(r, o.Sequences, vertex_sequences, ok);
    if (ok && o.Faces != 0)
        mesh->Set_bSphere();
    return mesh;
}

// Computes the plane nx*x + ny*y + nz*z + d = 0 through the first three corners. For (0,0,2),
// (1,0,2) and (0,1,2) the normal is (0,0,1) and d is -2; both are then scaled by 0.9999999, which
// leaves the plane where it was.
void Plane_Of(SINGLE_MESH_GEOMETRY *mesh, FACE *face)
{
    const unsigned short *ix = face->Index;
    // Offsets 0, 3 and 6 are the corners' vertex indices. If all three are equal there is no
    // plane, and the face is emptied.
    if (face->Vertex_Count < 3 || (ix[0] == ix[3] && ix[3] == ix[6])) {
        face->Vertex_Count = 0;
        return;
    }
    const SHORT_VECTOR_3D &p0 = mesh->Vertex[ix[0]], &p1 = mesh->Vertex[ix[3]], &p2 = mesh->Vertex[ix[6]];
    const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    float d = -(nx * p0.x + ny * p0.y + nz * p0.z);
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > SIX_MIN_NORMAL) {
        const float k = SIX_NORMAL_LENGTH / length;
        nx *= k;
        ny *= k;
        nz *= k;
        d *= k;
    }
    face->Plane = FACE_PLANE{nx, ny, nz, d};
}

// Takes siblings in a loop and children by recursion, so the links must already form a tree; a
// cycle would never end. A mesh's planes are computed before its collision tree is built.
void Finish_Meshes(HIERARCHY_MESH_GEOMETRY *node)
{
    for (; node; node = node->Sibling) {
        if (SINGLE_MESH_GEOMETRY *mesh = node->Geometry) {
            for (FACE *face = mesh->Face; face; face = face->Next)
                Plane_Of(mesh, face);
            mesh->Set_BSPTree();
        }
        Finish_Meshes(node->Child);
    }
}

// Goes by the flat list, not the links, because after a failure the links may be unset or form a
// loop.
void Six_Free_Nodes(std::vector<HIERARCHY_MESH_GEOMETRY *> &nodes)
{
    for (HIERARCHY_MESH_GEOMETRY *node : nodes) {
        if (node->Geometry)
            node->Geometry->Release();
        delete node;
    }
    nodes.clear();
}

// A file without materials gets one default material, so faces that name index 0 still find one.
bool Read_Materials(Six_Reader &r, const SIX_HEADER &h)
{
    if (h.Materials <= 0) {
        r.Materials.push_back(new FACE_MATERIAL());
        return true;
    }
    for (int i = 0; i < h.Materials; i++) {
        FACE_MATERIAL *m = new FACE_MATERIAL();
        r.Materials.push_back(m);
        if (!Read_SIX_Material(r, m, h.Version))
            return false;
        // Added after the read, because Read_SIX_Material assigns Flags as a whole.
        m->Flags |= MATERIAL_WRAP;
    }
    return true;
}

// Reads all objects before linking them, because an index may name an object further on. Each node
// enters the list before its data is read, so the caller can free it after a failure.
bool Read_Objects(Six_Reader &r, const SIX_HEADER &h, std::vector<HIERARCHY_MESH_GEOMETRY *> &nodes)
{
    if (h.Objects < 1 || h.Objects >= SIX_MAX_OBJECTS) {
        mt7_log(MT7_LOG_ERROR, "SIX mesh %s: %d objects", r.Name, h.Objects);
        return false;
    }
    std::vector<SIX_OBJECT> objects(static_cast<size_t>(h.Objects));
    for (SIX_OBJECT &o : objects) {
        nodes.push_back(New_Hierarchy_Node());
        HIERARCHY_MESH_GEOMETRY *node = nodes.back();
        if (!Read_SIX_Object(r, node, o))
            return false;
        if (o.Vertices == 0)
            continue;
        bool ok = false;
        node->Geometry = Six_Read_Mesh(r, o, node->Name, (h.Flags & SIX_VERTEX_SEQUENCES_FLAG) != 0, ok);
        if (!ok)
            return false;
    }
    for (size_t i = 0; i < objects.size(); i++) {
        const int links[2] = {objects[i].Sibling, objects[i].Child};
        for (int link : links) {
            if (link < -1 || link >= h.Objects) {
                mt7_log(MT7_LOG_ERROR, "SIX mesh %s: object %zu links past the objects", r.Name, i);
                return false;
            }
        }
        nodes[i]->Sibling = links[0] >= 0 ? nodes[links[0]] : nullptr;
        nodes[i]->Child = links[1] >= 0 ? nodes[links[1]] : nullptr;
    }
    // Indices within range can still form a loop, which the recursion in Finish_Meshes could not
    // survive, so the links are tested together.
    return Hierarchy_Is_Tree(nodes);
}

std::vector<char> Read_Whole_File(FILE *file)
{
    std::vector<char> bytes;
    char block[65536];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

}  // namespace

HIERARCHY_MESH_GEOMETRY *Load_SIX_Mesh(char *name)
{
    FILE *file = fopen(Make_File_Name(name), "rb");
    if (!file) {
        Report_Mesh_Not_Found(name);
        return nullptr;
    }
    const std::vector<char> bytes = Read_Whole_File(file);
    fclose(file);
    // The reader points into bytes, which must stay unchanged while it is in use.
    Six_Reader r{{bytes.data(), bytes.data() + bytes.size()}, {}, {}, name};
    SIX_HEADER h;
    if (!Read_SIX_Header(r, h))
        return nullptr;
    if (h.Version < SIX_MIN_VERSION || h.Version > SIX_MAX_VERSION) {
        char text[FILEIO_PATH_SIZE + 64];
        snprintf(text, sizeof text, "%s must be re-exported\nusing Q57export version 5.0", name);
        MessageBox(nullptr, text, "SIX File Error", SIX_VERSION_BOX);
        return nullptr;
    }
    std::vector<HIERARCHY_MESH_GEOMETRY *> nodes;
    HIERARCHY_MESH_GEOMETRY *root = nullptr;
    if (Read_Materials(r, h) && Read_Objects(r, h, nodes)) {
        root = nodes[0];
        Finish_Meshes(root);
    } else {
        Six_Free_Nodes(nodes);
    }
    // Drops only the reader's references, after success and failure alike. Faces hold their own,
    // so the materials they use live on.
    for (FACE_MATERIAL *m : r.Materials)
        m->Release();
    return root;
}
