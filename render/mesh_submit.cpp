// Drawing of a scene object's current mesh through the camera: world
// sphere, frustum cull, transform into camera space, lighting, then every
// visible face handed to the camera as a polygon with its material and
// render flags, clipped by the camera or projected here.
#include "host/mt7_log.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/light.h"
#include "render/mesh.h"
#include "render/object.h"

#include <cstring>

namespace {

// Render flags of the single-material routines.
constexpr unsigned int SUBMIT_ALPHA_TEST = 0x1;
constexpr unsigned int SUBMIT_SPECULAR = 0x40;
constexpr unsigned int SUBMIT_FIRST_PASS = 0x20000;
constexpr unsigned int SUBMIT_SECOND_PASS = 0x40000;
constexpr unsigned int SUBMIT_WINDOW = 0x20002;
constexpr unsigned int SUBMIT_DETAIL = 0x200000;
// Clip modes of Check_In_Polygon: clip and project, or already projected.
constexpr int CLIP_3D = 0;
constexpr int PROJECTED = 3;
// Objects this near in front of the camera (or behind it) get their detail.
constexpr double DETAIL_DEPTH = -10.0;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t BARE_SPECULAR = 0xFF000000u;

// What one submission works on.
struct Submission {
    SINGLE_MESH_GEOMETRY *mesh;
    Camera_Class *camera;
    SHORT_VECTOR_3D *points;      // camera space, or projected in place
    const unsigned char *lit;     // lighting records, 16 bytes per normal
    SHORT_VECTOR_3D eye;          // camera origin in mesh coordinates
    bool projected;               // the no-clip routines project the points
    int layers;                   // texture-coordinate layers written: 0, 1 or 2
};

uint32_t record_word(const Submission &s, int normal, int word)
{
    uint32_t v;
    memcpy(&v, s.lit + 16 * normal + 4 * word, 4);
    return v;
}

bool faces_eye(const FACE *face, const SHORT_VECTOR_3D &e)
{
    const FACE_PLANE &p = face->Plane;
    return p.a * e.x + p.b * e.y + p.c * e.z + p.d > 0;
}

uint32_t fogged(const Submission &s, uint32_t colour, const SHORT_VECTOR_3D &p)
{
    if (!VertexFog)
        return colour;
    uint32_t fog = s.projected ? s.camera->ComputeZFog(p.z) : s.camera->ComputeFog(p.z);
    return Camera_Class::create_composite(colour, fog);
}

// The alpha colour of a translucent material.
uint32_t translucent_colour(const FACE_MATERIAL *m)
{
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(m->Opacity * 255.0f)) & 0xFF;
    return (WHITE & 0x00FFFFFF) | (alpha << 24);
}

// Writes one face's corners at the camera's write position and hands the
// polygon back. `translucent` is the material whose alpha replaces the
// lit colour, or null.
void emit_face(const Submission &s, const FACE *face, const FACE_MATERIAL *translucent, bool fog_from_specular,
               int vertex_set)
{
    _D3DTLVERTEX *out = static_cast<_D3DTLVERTEX *>(s.camera->Reserve_Polygon());
    if (!out)
        return;
    for (int c = 0; c < face->Vertex_Count; ++c) {
        const unsigned short vi = face->Index[3 * c], ni = face->Index[3 * c + 1], ti = face->Index[3 * c + 2];
        const SHORT_VECTOR_3D &p = s.points[vi];
        _D3DTLVERTEX &v = out[c];
        v.sx = p.x;
        v.sy = p.y;
        v.sz = p.z;
        // A translucent face the camera clips keeps its alpha in the colour
        // and carries the record's fog byte beside it instead.
        if (fog_from_specular) {
            v.color = translucent_colour(translucent);
            v.specular = record_word(s, ni, 3) >> 24;
        } else {
            v.color = fogged(s, translucent ? translucent_colour(translucent) : record_word(s, ni, 0), p);
            v.specular = 0;
        }
        v.tu = s.layers > 0 ? s.mesh->UV[0][ti].u : 0.0f;
        v.tv = s.layers > 0 ? s.mesh->UV[0][ti].v : 0.0f;
        if (s.layers > 1) {
            v.unused[0] = s.mesh->UV[1][ti].u;
            v.unused[1] = s.mesh->UV[1][ti].v;
        }
    }
    s.camera->Check_In_Polygon(face->Vertex_Count, s.projected ? PROJECTED : CLIP_3D, vertex_set);
}

// The single-material routines: the state is set once, each face reserved
// with Reserve_Polygon().
void single_material(const Submission &s, FACE_MATERIAL *material, unsigned int flags)
{
    s.camera->Reserve_Polygon(material, flags);
    const bool two_sided = (s.mesh->Flags & MESH_TWO_SIDED) != 0;
    for (const FACE *f = s.mesh->Face; f; f = f->Next) {
        if (f->Vertex_Count <= 2 || (!two_sided && !faces_eye(f, s.eye)))
            continue;
        emit_face(s, f, nullptr, false, s.layers > 1 ? 2 : 1);
    }
}

void Single_Material_Clip_UV(const Submission &s, FACE_MATERIAL *m, unsigned int flags)
{
    single_material(s, m, flags);
}

void Single_Material_Clip_Detail(const Submission &s, FACE_MATERIAL *m, unsigned int flags)
{
    single_material(s, m, flags);
}

void Single_Material_Clip_no_UV(const Submission &s)
{
    single_material(s, nullptr, 0);
}

void Single_Material_no_Clip_UV(const Submission &s, FACE_MATERIAL *m, unsigned int flags)
{
    single_material(s, m, flags);
}

void Single_Material_no_Clip_Detail(const Submission &s, FACE_MATERIAL *m, unsigned int flags)
{
    single_material(s, m, flags);
}

void Single_Material_no_Clip_no_UV(const Submission &s)
{
    single_material(s, s.mesh->Face ? s.mesh->Face->Material : nullptr, 0);
}

// The occlusion test per face of the multi-material routines: off for
// blended or alpha-tested materials, else back to the saved switch.
void face_occlusion(Camera_Class &camera, const FACE_MATERIAL *m, bool saved)
{
    const bool see_through = m && (m->Flags & (MATERIAL_BLEND | MATERIAL_ALPHA_TEST));
    camera.SetOcclusionTest(see_through ? false : saved);
}

// One material per face: each face is reserved with its own material (or,
// without coordinates, the first face's), back faces always culled.
void multiple_material(const Submission &s, bool saved_occlusion, bool untextured_clip)
{
    FACE_MATERIAL *first = s.mesh->Face ? s.mesh->Face->Material : nullptr;
    for (const FACE *f = s.mesh->Face; f; f = f->Next) {
        if (f->Vertex_Count <= 2 || !faces_eye(f, s.eye))
            continue;
        // Without coordinates the unclipped routine draws every face with the
        // first face's material; the clipped one keeps each face's own.
        FACE_MATERIAL *m = (s.layers > 0 || untextured_clip) ? f->Material : first;
        if (untextured_clip) {
            s.camera->Reserve_Polygon(nullptr, 0);
        } else {
            if (s.layers > 0)
                face_occlusion(*s.camera, m, saved_occlusion);
            s.camera->Reserve_Polygon(m, m ? m->Flags : 0);
        }
        const bool translucent = m && (m->Flags & MATERIAL_TRANSLUCENT);
        emit_face(s, f, translucent ? m : nullptr, translucent && !s.projected && s.layers > 0, 1);
    }
}

void Multiple_Material_no_Clip_UV(const Submission &s, bool saved)
{
    multiple_material(s, saved, false);
}

void Multiple_Material_no_Clip_no_UV(const Submission &s, bool saved)
{
    multiple_material(s, saved, false);
}

// Projects every vertex once, in place.
void project_points(const Submission &s)
{
    float xc, xs, yc, ys;
    s.camera->Get_Camera_to_Screen_Constants(xc, xs, yc, ys);
    for (int i = 0; i < s.mesh->Vertex_Count; ++i) {
        SHORT_VECTOR_3D &p = s.points[i];
        const float w = 1.0f / p.z;
        p = SHORT_VECTOR_3D{xc - w * xs * p.x, yc - w * ys * p.y, w};
    }
}

unsigned int single_material_flags(uint32_t render_flags, bool detail)
{
    unsigned int flags = Specular_Light_Enable ? SUBMIT_SPECULAR : 0;
    const uint32_t w = (render_flags >> 16) & 0xFF;
    auto has = [w](int a, int b) { return (w & (1u << a)) && (w & (1u << b)); };
    if (w & (1u << 5))
        return flags | SUBMIT_WINDOW;
    if (has(1, 4))
        flags |= SUBMIT_FIRST_PASS;
    if (detail)
        flags |= has(3, 4) ? SUBMIT_SECOND_PASS : SUBMIT_FIRST_PASS;
    return flags;
}

// Whether the first face's texture has an alpha channel that drawing must
// honour (loading the texture if the material has not yet).
bool transparent_texture(FACE_MATERIAL *first)
{
    if (!first)
        return false;
    first->Get_Texture();
    return first->Texture && (first->Texture->GetProperties() & TEXTURE_ALPHA);
}

// Whether the mesh's transformed vertices and lighting records fit in the
// camera's pool.
bool fits_pool(const SINGLE_MESH_GEOMETRY *g)
{
    const int records = g->Normal_Count > g->Vertex_Count ? g->Normal_Count : g->Vertex_Count;
    return 12 * g->Vertex_Count + CAMERA_LIGHT_RECORDS_GAP + 16 * records <= CAMERA_VERTEX_POOL_SIZE;
}

}  // namespace

void Object_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    SINGLE_MESH_GEOMETRY *g = Geometry;
    // A level that draws nothing of a part with a mesh (the pilot's own unit
    // from its cockpit) leaves the world sphere where the mesh puts it:
    // homing rounds, blows and the collision pass aim at it, and what they
    // meet does not change with the view.
    SINGLE_MESH_GEOMETRY *placed = g && g->Vertex_Count > 0 ? g : Get_BaseGeometry();
    Vector_3D_Class centre(bSphere.x, bSphere.y, bSphere.z);
    if (placed && placed->Vertex_Count > 0)
        centre = Vector_3D_Class(placed->bSphere.x, placed->bSphere.y, placed->bSphere.z);
    Vector_3D_Class world;
    m.Vector_Transform(&world, &centre, 1);
    World_Sphere = SPHERE{world.x, world.y, world.z, bSphere.radius};
    if (!g || g->Vertex_Count == 0)
        return;
    const int visibility = camera.Sphere_Test(World_Sphere);
    if (visibility < 0)
        return;
    unsigned char *pool = static_cast<unsigned char *>(camera.Get_Vertex_Pool());
    if (!pool)
        return;
    if (!fits_pool(g)) {
        mt7_log(1, "mesh %s is too large for the camera's vertex pool", g->Name);
        return;
    }

    const Matrix_3D_Class p = m * camera.Get_Transform();
    const bool detail = p.p[2] >= DETAIL_DEPTH && g->UV[1];
    const Vector_3D_Class e = p.Unrotate_Vector(p.Position());
    Submission s{g, &camera, reinterpret_cast<SHORT_VECTOR_3D *>(pool), nullptr,
                 SHORT_VECTOR_3D{float(-e.x), float(-e.y), float(-e.z)}, visibility == 0, g->UV[0] ? 1 : 0};
    p.Vector_Transform(s.points, g->Vertex, g->Vertex_Count);

    unsigned char *records = pool + CAMERA_LIGHT_RECORDS_GAP + 12 * g->Vertex_Count;
    if (Game_Flags & OBJ_FLAG_LIT) {
        s.lit = static_cast<unsigned char *>(camera.Apply_Lights(g, m, s.eye, true));
    } else {
        const int count = g->Normal_Count > g->Vertex_Count ? g->Normal_Count : g->Vertex_Count;
        const LIGHT_INTENSITY white = {0, 0, 0, BARE_SPECULAR};
        for (int i = 0; i < count; ++i) {
            memcpy(records + 16 * i, &white, sizeof white);
            memcpy(records + 16 * i, &WHITE, 4);
        }
        s.lit = records;
    }
    if (s.projected)
        project_points(s);

    unsigned int flags = single_material_flags(Render_Flags, detail);
    const bool saved_occlusion = camera.IsOcclusionTestOn();
    FACE_MATERIAL *first = g->Face ? g->Face->Material : nullptr;
    if (g->Flags & MESH_SINGLE_MATERIAL) {
        FACE_MATERIAL *material = Override_Material ? Override_Material : first;
        // See-through texels hide nothing behind them, and need the alpha
        // test; window parts keep their own state.
        if (!(Render_Flags & RENDER_FLAG_WINDOW) && transparent_texture(first)) {
            camera.SetOcclusionTest(false);
            flags |= SUBMIT_ALPHA_TEST;
        }
        if (detail && s.layers > 0) {
            s.layers = 2;
            flags |= SUBMIT_DETAIL;
            if (s.projected)
                Single_Material_no_Clip_Detail(s, material, flags);
            else
                Single_Material_Clip_Detail(s, material, flags);
        } else if (s.layers > 0) {
            if (s.projected)
                Single_Material_no_Clip_UV(s, material, flags);
            else
                Single_Material_Clip_UV(s, material, flags);
        } else if (s.projected) {
            Single_Material_no_Clip_no_UV(s);
        } else {
            Single_Material_Clip_no_UV(s);
        }
    } else if (s.projected) {
        if (s.layers > 0)
            Multiple_Material_no_Clip_UV(s, saved_occlusion);
        else
            Multiple_Material_no_Clip_no_UV(s, saved_occlusion);
    } else {
        multiple_material(s, saved_occlusion, s.layers == 0);
    }
    camera.SetOcclusionTest(Camera_Class::AutorizeOcclusion ? saved_occlusion : false);
}
