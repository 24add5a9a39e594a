/*
 * Builds a mesh tree for the sky and draws it with the camera's rotation but without its position.
 * The constructor attaches the mesh, scales the tree and marks the object with SKY_OBJECT_FLAG.
 * Submit_Geometry walks the tree, combines each part's transform with that of the level above, and
 * hands one part at a time to Submit_Display_Geometry, which transforms the vertices into the
 * camera's shared pool and submits triangles. Both tree walks keep their place in a fixed stack of
 * SKY_MAX_DEPTH entries instead of recursing.
 */
#include "effects/sky.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/mt7_assert.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/light.h"
#include "render/mesh.h"
#include "terrain/terrain.h"
#include "util/mesh_cache.h"

namespace {

const char SKY_UNIT[] = "sky";
const char NO_MATERIAL[] = "none";
constexpr int NO_MATERIAL_LENGTH = 4;
constexpr unsigned ALPHA_TEXTURE_FLAGS = 37;   // blend and alpha test for textures with alpha
constexpr uint32_t SKY_COLOR = 0xFFFFFFFF;
constexpr uint32_t SKY_SPECULAR = 0xFF000000;
constexpr int SKY_CLIP_3D = 0;

// A level left unfinished while its part's children are visited. The parent's matrix is kept, not
// the part's own, because the part's next sibling is placed relative to that parent.
struct Pending {
    Hierarchy_Object_Class *part;
    Matrix_3D_Class matrix;   // the parent level's matrix
};

// Green is added only under night vision, outside space, and when the camera has a night vision
// light; otherwise the word stays SKY_SPECULAR. A level of 0.5 and an ambient green of 1 give 127,
// so the word is 0xFF007F00.
uint32_t Specular_Word(Camera_Class &camera, bool space)
{
    if (!LightNightVision || space)
        return SKY_SPECULAR;
    CDirectional_Light *light = camera.GetNightVisionLight();
    if (!light)
        return SKY_SPECULAR;
    const double level = std::max(0.0, light->GetAmbiant());
    const uint32_t green = static_cast<uint32_t>(level * 255 * light->Ambient_Color[1]) & 0xFF;
    return SKY_SPECULAR + (green << 8);
}

}   // namespace

Sky_Class::Sky_Class(char *mesh, char *secondName, double scale)
    : Hierarchy_Object_Class(mesh), Scale(scale), SecondMaterial(nullptr)
{
    // Without a cache or an item no mesh is attached, and construction still goes on.
    SIX_Mesh_Class *item = Mesh_Cache ? Mesh_Cache->Use_Item(mesh) : nullptr;
    if (item) {
        Add_Object(item->Mesh);
        item->Release();
    }
    Transform = Identity_Matrix;
    // Scales the parts just attached, so Add_Object has to come first.
    Scale_Geometry(scale);
    Game_Flags |= SKY_OBJECT_FLAG;
    // The null test comes first because strncmp must not be given a null pointer.
    if (secondName && strncmp(secondName, NO_MATERIAL, NO_MATERIAL_LENGTH) != 0) {
        SecondMaterial = new FACE_MATERIAL;
        // A name longer than its field is cut to fit and still terminated.
        snprintf(SecondMaterial->Texture_Name, sizeof SecondMaterial->Texture_Name, "%s", secondName);
        snprintf(SecondMaterial->Name, sizeof SecondMaterial->Name, "%s", secondName);
    }
}

Sky_Class::~Sky_Class()
{
    if (SecondMaterial)
        SecondMaterial->Release();
}

void Sky_Class::Scale_Geometry(double s)
{
    Object_Class::Scale_Geometry(s);
    Hierarchy_Object_Class *stack[SKY_MAX_DEPTH];
    int count = 0;
    // A part is visited before its children, and only parts with children are pushed, so the stack
    // holds the levels still open rather than the parts seen.
    Hierarchy_Object_Class *part = Child;
    while (part) {
        part->Scale_Geometry(s);
        if (part->Get_Child()) {
            MT7_ASSERT_MSG(count < SKY_MAX_DEPTH, SKY_UNIT, "Count < 16");
            stack[count++] = part;
            part = part->Get_Child();
            continue;
        }
        // Climbs until a part with a next sibling turns up. With the stack empty part becomes
        // null, which also ends the outer loop.
        while (part && !part->Get_Sibling())
            part = count > 0 ? stack[--count] : nullptr;
        if (part)
            part = part->Get_Sibling();
    }
}

void Sky_Class::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    Submit_Display_Geometry(this, m, camera, SKY_RENDER_FLAGS);
    Pending stack[SKY_MAX_DEPTH];
    int count = 0;
    Matrix_3D_Class parent = m;
    Hierarchy_Object_Class *part = Child;
    while (part) {
        // The part's transform stands on the left, so it applies first and the parent's after it.
        const Matrix_3D_Class matrix = part->Transform * parent;
        Submit_Display_Geometry(part, const_cast<Matrix_3D_Class &>(matrix), camera, SKY_RENDER_FLAGS);
        if (part->Get_Child()) {
            MT7_ASSERT_MSG(count < SKY_MAX_DEPTH, SKY_UNIT, "Count < 16");
            stack[count++] = Pending{part, parent};
            parent = matrix;
            part = part->Get_Child();
            continue;
        }
        // Back up to the nearest level whose part has a next sibling.
        while (part && !part->Get_Sibling()) {
            if (count == 0) {
                part = nullptr;
                break;
            }
            --count;
            part = stack[count].part;
            parent = stack[count].matrix;
        }
        if (part)
            part = part->Get_Sibling();
    }
}

bool Sky_Class::Submit_Display_Geometry(Hierarchy_Object_Class *part, Matrix_3D_Class &m, Camera_Class &camera,
                                        int renderFlags)
{
    SINGLE_MESH_GEOMETRY *g = part->Get_Geometry();
    if (!g)
        return true;
    const bool space = Terrain && Terrain->IsSpaceTerrain();
    const float zoom = camera.Get_Zoom();
    // In space the sky is drawn at zoom 1 whatever the camera's zoom; the old value is kept for
    // the restore at the end.
    const bool rezoom = space && zoom != 1.0f;
    if (rezoom) {
        camera.Set_Zoom(1.0f);   // applies the screen rectangle again
    }
    Matrix_3D_Class view = camera.Get_Transform();
    // Drops the camera's position and keeps its rotation. A translation in m still counts.
    view.p[0] = view.p[1] = view.p[2] = 0;
    const Matrix_3D_Class mv = m * view;
    // Transforms no more vertices than the pool can hold. A corner whose index lies beyond that
    // takes pool[0] below instead of reading past the end.
    const int count = std::min(g->Vertex_Count, CAMERA_VERTEX_POOL_SIZE / static_cast<int>(sizeof(SHORT_VECTOR_3D)));
    SHORT_VECTOR_3D *pool = static_cast<SHORT_VECTOR_3D *>(camera.Get_Vertex_Pool());
    if (pool) {
        mv.Vector_Transform(pool, g->Vertex, count);
        const uint32_t specular = Specular_Word(camera, space);
        FACE_MATERIAL *current = nullptr;
        bool first = true;
        // The dome is the scene's background: its opaque faces wait for the
        // ground and whatever else covers them, and are drawn only where
        // nothing has (the camera's far layer). Drawn first they were
        // shaded under all of it.
        camera.Set_Far_Layer(true);
        for (FACE *f = g->Face; f; f = f->Next) {
            if (f->Vertex_Count < 3)
                continue;
            // The comparison alone would miss a first face with a null material, since current
            // starts out null too.
            if (first || f->Material != current) {
                current = f->Material;
                first = false;
                // Get_Texture loads the material's texture on first use.
                const bool alpha =
                    current && current->Get_Texture() && current->Texture && (current->Texture->GetProperties() & 1);
                camera.Reserve_Polygon(current, alpha ? ALPHA_TEXTURE_FLAGS : static_cast<unsigned>(renderFlags));
            }
            // Splits the face into a fan around corner 0: five corners give (0,1,2), (0,2,3) and
            // (0,3,4).
            for (int k = 1; k + 1 < f->Vertex_Count; ++k) {
                _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
                if (!v)
                    break;
                const int corners[3] = {0, k, k + 1};
                for (int i = 0; i < 3; ++i) {
                    const unsigned short *index = &f->Index[FACE_CORNER_VALUES * corners[i]];
                    const unsigned short vi = index[0], ti = index[2];
                    const SHORT_VECTOR_3D &p = vi < count ? pool[vi] : pool[0];
                    v[i].sx = p.x;
                    v[i].sy = p.y;
                    v[i].sz = p.z;
                    v[i].color = SKY_COLOR;
                    v[i].specular = specular;
                    const bool has_uv = g->UV[0] && ti < g->UV_Count;
                    v[i].tu = has_uv ? g->UV[0][ti].u : 0;
                    v[i].tv = has_uv ? g->UV[0][ti].v : 0;
                    v[i].tw = 0;
                    v[i].rhw = 1;
                }
                camera.Check_In_Polygon(3, SKY_CLIP_3D, 1);
            }
        }
        // Without this, whatever is submitted next through the camera would still go to the far
        // layer.
        camera.Set_Far_Layer(false);
    }
    if (rezoom) {
        camera.Set_Zoom(std::min(std::max(zoom, CAMERA_MIN_ZOOM), CAMERA_MAX_ZOOM));
    }
    return true;
}
