// The life of a projected shadow's texture: construction with its two
// levels of detail, the choice of a level by camera distance, the light
// frame and the matrices from world points into the texture, the frame's
// redraw and upload, the draping of the texture over the terrain clusters
// under the unit, and the module's switches, start and stop.
#include "render/shadows.h"

#include "host/mt7_assert.h"
#include "models/hierobj.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/render_links.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

bool b_SHADOWS_VISIBLE = true;
bool b_SHADOWS_LOW_DETAIL = false;
SHADOW_DIST_RECORD SHADOW_DIST_THRESHOLD[SHADOW_DIST_ROWS] = {
    {0, 1600, 10000},      // gears, chicken walkers, grenades
    {1, 900, 8100},        // hover tanks
    {2, 12100, 40000},     // aircraft
    {3, 10000, 4294967295u},
    {4, 400, 1600},        // infantry
    {5, 900, 8100},
    {6, 12100, 1},         // jeeps: no low level in practice
    {7, 0, 0},             // end row
};
uint32_t FILTERHIGH = 1;
FACE_MATERIAL *SHADOW_ANTIALIASED_CIRCLE = nullptr;

namespace {

const char *const SHADOW_TEXTURE_UNIT = "shadows";
constexpr int DEFAULT_DIMENSION = 32;
constexpr double HALF_SIZE_FACTOR = 1.5;
// Corners of the shadow square pushed onto the ground: those on the upper
// side of the light frame.
constexpr int FIRST_GROUNDED_CORNER = 2;
// Under cinematic control squared distances count a tenth.
constexpr double CINEMATIC_DISTANCE_DIVISOR = 10.0;
// The texture rectangle's bounds are walked cluster by cluster; beyond this
// a bound lies outside every zone anyway and is kept there so that integer
// steps cannot overflow.
constexpr double BOUND_LIMIT = 1e9;
constexpr uint32_t DRAPE_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t DRAPE_SPECULAR = 0xFF000000u;
// Check_In_Polygon: clip and project, one layer of coordinates.
constexpr int SHADOW_TEXTURE_CLIP_3D = 0;
constexpr int ONE_LAYER = 1;

uint8_t log_size(int side)
{
    switch (side) {
    case 16: return 4;
    case 32: return 5;
    case 64: return 6;
    case 128: return 7;
    default: return 0;
    }
}

bool is_zero(const Vector_3D_Class &v)
{
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

// Scale by (kx, ky, kz), then translate by (tx, ty, 0).
Matrix_3D_Class scale_and_translate(double kx, double ky, double kz, double tx, double ty)
{
    Matrix_3D_Class m;
    m.m[0][0] = kx;
    m.m[1][1] = ky;
    m.m[2][2] = kz;
    m.p[0] = tx;
    m.p[1] = ty;
    return m;
}

// Truncation towards zero of a bound kept within reach of the zone.
int bound_to_int(double v)
{
    if (!(v > -BOUND_LIMIT))
        v = -BOUND_LIMIT;
    if (v > BOUND_LIMIT)
        v = BOUND_LIMIT;
    return static_cast<int>(v);
}

// A cluster whose grid does not match its own counts cannot be walked.
bool cluster_is_sound(const Height_Map_Grid &c)
{
    return c.Heights && c.Attributes && c.Row_Points > 0 && c.Row_Count > 0 &&
           c.Point_Count == c.Row_Points * c.Row_Count;
}

Vector_3D_Class grid_point(const Height_Map_Grid &c, int index)
{
    const int row = index / c.Row_Points, column = index % c.Row_Points;
    return Vector_3D_Class(c.First_X + column * c.Spacing, c.Heights[index] * HEIGHT_GRID_UNIT,
                           c.First_Z + row * c.Spacing);
}

// The frame of the light: forward along it, up as near the world's up as
// the light allows. A light straight up or down leaves no such up; the
// world's x axis then takes its place, so the frame stays a rotation.
void light_axes(const Vector_3D_Class &light, Vector_3D_Class &up)
{
    Vector_3D_Class v = Vector_3D_Class(0.0, 1.0, 0.0) * light;
    if (is_zero(v))
        v = Vector_3D_Class(1.0, 0.0, 0.0);
    v.Normalize();
    up = light * v;
    up.Normalize();
}

}  // namespace

Shadow_Geometry_Class::Shadow_Geometry_Class(float size, int Dimension, bool once, unsigned int distanceClass,
                                             int depth, FACE_MATERIAL *material)
    : m_Light(0.0, 1.0, 0.0),
      m_Object(nullptr),
      m_Flags(0),
      m_DistanceClass(distanceClass),
      m_LOD_Index(SHADOW_NONE),
      m_Dimension(DEFAULT_DIMENSION),
      m_Depth(depth),
      m_Materials{nullptr, nullptr},
      m_LogSize{0, 4},
      m_FilterPasses(0),
      currentbuffer(nullptr),
      m_MinX(0.0),
      m_MaxX(0.0),
      m_MinZ(0.0),
      m_MaxZ(0.0),
      m_HalfSize(HALF_SIZE_FACTOR * size)
{
    MT7_ASSERT_MSG(SHADOW_DIST_THRESHOLD[0].ID == 0, SHADOW_TEXTURE_UNIT, "SHADOW_DIST_THRESHOLD[0].ID == 0");
    for (Vector_3D_Class &c : m_Corners)
        c = Vector_3D_Class(0.0, 0.0, 0.0);
    MT7_ASSERT_MSG(Dimension <= SHADOW_MAX_SIDE, SHADOW_TEXTURE_UNIT, "Dimension <= 128");
    if (Dimension <= 0 || (Dimension & (Dimension - 1)) != 0)
        Dimension = DEFAULT_DIMENSION;
    if (material)
        once = false;
    else
        m_Dimension = Dimension;
    m_LogSize[SHADOW_HIGH] = log_size(m_Dimension);
    m_LogSize[SHADOW_LOW] = log_size(SHADOW_LOW_SIDE);
    if (distanceClass > SHADOW_DIST_LAST || SHADOW_DIST_THRESHOLD[distanceClass].ID != distanceClass)
        m_DistanceClass = SHADOW_DIST_GEAR;

    m_Materials[SHADOW_HIGH] = Make_Level("dork", m_Dimension, material);
    m_Flags |= SHADOW_FLAG_UPDATE;
    if (once) {
        m_Flags = SHADOW_FLAG_UPDATE | SHADOW_FLAG_UPDATE_ONCE;
    } else {
        m_Materials[SHADOW_LOW] = Make_Level("dork2", SHADOW_LOW_SIDE, material);
        if (material)
            m_Flags = 0;   // a supplied picture is never redrawn
    }
    m_LOD_Index = SHADOW_NONE;
    SetupScaleAndTranslateMatrix();
}

Shadow_Geometry_Class::~Shadow_Geometry_Class()
{
    for (FACE_MATERIAL *&m : m_Materials) {
        if (m)
            m->Release();
        m = nullptr;
    }
}

// A level's material: a blank texture of side x side pixels at the shadow's
// depth, or a reference to the supplied material's texture.
FACE_MATERIAL *Shadow_Geometry_Class::Make_Level(const char *name, int side, FACE_MATERIAL *supplied)
{
    FACE_MATERIAL *m = new FACE_MATERIAL;
    if (supplied) {
        supplied->Get_Texture();   // a texture named but not yet loaded
        m->Set_Texture(supplied->Texture);
        return m;
    }
    char texture_name[MATERIAL_NAME_SIZE];
    snprintf(texture_name, sizeof texture_name, "%s", name);
    Texture_Class *texture = new Texture_Class(m_Depth, texture_name, side, side, false, 0, false);
    m->Set_Texture(texture);
    texture->Release();
    return m;
}

void Shadow_Geometry_Class::SetupScaleAndTranslateMatrix()
{
    const double s = m_HalfSize;
    for (int i = SHADOW_HIGH; i <= SHADOW_LOW; ++i) {
        m_ScaleAndTranslate[i] = Identity_Matrix;
        if (!m_Materials[i] || !m_Materials[i]->Texture)
            continue;
        const double d = i == SHADOW_HIGH ? m_Dimension : SHADOW_LOW_SIDE;
        const double k = d / (2.0 * s);
        m_ScaleAndTranslate[i] = scale_and_translate(k, k, 1.0, d / 2.0, d / 2.0);
    }
    m_TextureMap = Identity_Matrix;
    const double unit = 1.0 / (2.0 * s);
    m_UnitMap = scale_and_translate(unit, unit, unit, 0.5, 0.5);
}

bool Shadow_Geometry_Class::IsShadowVisible(Vector_3D_Class &position, Camera_Class &camera)
{
    if (!b_SHADOWS_VISIBLE)
        return false;
    const SHADOW_DIST_RECORD &limits = SHADOW_DIST_THRESHOLD[m_DistanceClass];
    if (!b_SHADOWS_LOW_DETAIL) {
        const Vector_3D_Class d = position - camera.Get_Eyepoint();
        double d2 = d.Dot_Product(d);
        if (d2 < limits.HighDetailDistSq) {
            m_LOD_Index = SHADOW_HIGH;
            return true;
        }
        if (Render_GetLinks().Cinematic_Control())
            d2 /= CINEMATIC_DISTANCE_DIVISOR;
        if (m_Materials[SHADOW_LOW] && d2 < limits.LowDetailDistSq) {
            m_LOD_Index = SHADOW_LOW;
            return true;
        }
    } else if (m_Materials[SHADOW_LOW]) {
        m_LOD_Index = SHADOW_LOW;
        return true;
    }
    m_LOD_Index = SHADOW_NONE;
    m_Object = nullptr;
    return false;
}

void Shadow_Geometry_Class::PreRenderIntoTextureMap(Hierarchy_Object_Class *object, Vector_3D_Class &light, bool)
{
    m_Object = object;
    m_Light = light;
    const double s = m_HalfSize;
    const SPHERE b = object->Get_bSphere();
    const Vector_3D_Class centre(b.x, b.y, b.z);
    Vector_3D_Class origin;
    object->Get_Transform()->Vector_Transform(&origin, &centre, 1);

    Vector_3D_Class up;
    light_axes(m_Light, up);
    const Matrix_3D_Class frame(origin, m_Light, up);
    const Vector_3D_Class square[4] = {{-s, -s, 0.0}, {s, -s, 0.0}, {-s, s, 0.0}, {s, s, 0.0}};
    frame.Vector_Transform(m_Corners, square, 4);
    // A light along the horizon casts no shadow on the ground; its corners
    // are left where they are rather than thrown to infinity.
    if (m_Light.y != 0.0)
        for (int i = FIRST_GROUNDED_CORNER; i < 4; ++i)
            m_Corners[i] = m_Corners[i] - (m_Corners[i].y / m_Light.y) * m_Light;
    m_MinX = m_MinZ = 1e30;
    m_MaxX = m_MaxZ = -1e30;
    for (const Vector_3D_Class &c : m_Corners) {
        m_MinX = std::fmin(m_MinX, c.x);
        m_MaxX = std::fmax(m_MaxX, c.x);
        m_MinZ = std::fmin(m_MinZ, c.z);
        m_MaxZ = std::fmax(m_MaxZ, c.z);
    }
    m_LightMatrix = frame.Inverse();

    MT7_ASSERT_MSG(m_LOD_Index == SHADOW_HIGH || m_LOD_Index == SHADOW_LOW, SHADOW_TEXTURE_UNIT,
                   "m_LOD_Index == SHADOW_HIGH || m_LOD_Index == SHADOW_LOW");
    FACE_MATERIAL *material = m_Materials[m_LOD_Index];
    if (!material || !IsUpdate())
        return;
    m_FilterPasses = static_cast<uint8_t>(FILTERHIGH & 0xFF);
    currentbuffer = material->Texture ? material->Texture->ShadowLock() : nullptr;
    if (currentbuffer)
        Clear_Shadow_Texture();
    m_TextureMap = m_LightMatrix * m_ScaleAndTranslate[m_LOD_Index];
}

void Shadow_Geometry_Class::PostRenderIntoTextureMap()
{
    if (m_LOD_Index != SHADOW_NONE && IsUpdate()) {
        MT7_ASSERT_MSG(currentbuffer, SHADOW_TEXTURE_UNIT, "currentbuffer");
        Finish_Shadow_Texture();
        m_Materials[m_LOD_Index]->Texture->ShadowUnlock();
        if (IsUpdateOnce())
            m_Flags = SHADOW_FLAG_UPDATE_ONCE;
    }
    currentbuffer = nullptr;
}

int Shadow_Geometry_Class::shadow_RejectCluster(CHeightMapCluster *c, Matrix_3D_Class &unit)
{
    const Height_Map_Grid cluster = Render_GetLinks().Cluster_Grid(c);
    if (!cluster_is_sound(cluster))
        return 1;
    const int last_row = (cluster.Row_Count - 1) * cluster.Row_Points;
    const int corners[4] = {0, cluster.Row_Points - 1, last_row, cluster.Point_Count - 1};
    int code = ~0;
    for (int index : corners) {
        const Vector_3D_Class p = grid_point(cluster, index);
        Vector_3D_Class q;
        unit.Vector_Transform(&q, &p, 1);
        code &= clip0to1Single(q);
    }
    return code;
}

namespace {

// A corner of a draped triangle: where it lies and where the texture maps it.
struct Drape_Corner {
    Vector_3D_Class world;
    double u, v;
};

constexpr int DRAPE_OUTSIDE_MAP = 15;   // the four side bits of the map's clip codes
constexpr int DRAPE_MAX_CORNERS = 7;    // a triangle cut by the four sides of a square
constexpr int DRAPE_MAP_SIDES = 4;

// How far inside side `side` of the map (u >= 0, u <= 1, v >= 0, v <= 1) a
// corner lies; negative outside.
double Inside_Side(const Drape_Corner &c, int side)
{
    switch (side) {
    case 0: return c.u;
    case 1: return 1.0 - c.u;
    case 2: return c.v;
    default: return 1.0 - c.v;
    }
}

// The part of the polygon on the inner side of one side of the map; its
// corner count. A corner on the side counts as inside, and an edge that
// only touches the side adds nothing.
int Clip_Side(const Drape_Corner *in, int n, Drape_Corner *out, int side)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Drape_Corner &p = in[(i + n - 1) % n], &c = in[i];
        const double dp = Inside_Side(p, side), dc = Inside_Side(c, side);
        if ((dp > 0 && dc < 0) || (dp < 0 && dc > 0)) {
            // The world point and the map point are both linear along
            // the edge: the cut keeps the plane and the mapping exactly.
            const double f = dp / (dp - dc);
            out[m++] = Drape_Corner{p.world + f * (c.world - p.world), p.u + f * (c.u - p.u), p.v + f * (c.v - p.v)};
        }
        if (dc >= 0)
            out[m++] = c;
    }
    return m;
}

// The part of a draped triangle that lies over the map's square, handed to
// the camera as one polygon. Beyond the square the clamped texture gives no
// shadow of its own, only its edge texels smeared across the whole cell
// (from the small mip levels, a faint streak along the ground far off),
// and the alpha test drops the rest after it has been shaded: a cell of the
// coarse ground under a unit near the eye covers a quarter of the screen.
void Drape_Over_Map(Camera_Class &camera, Matrix_3D_Class &view, const Drape_Corner (&triangle)[3])
{
    Drape_Corner a[DRAPE_MAX_CORNERS], b[DRAPE_MAX_CORNERS];
    int n = 3;
    for (int i = 0; i < 3; ++i)
        a[i] = triangle[i];
    Drape_Corner *from = a, *to = b;
    for (int side = 0; side < DRAPE_MAP_SIDES && n >= 3; ++side) {
        n = Clip_Side(from, n, to, side);
        std::swap(from, to);
    }
    if (n < 3)
        return;
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    for (int c = 0; c < n; ++c) {
        v[c] = _D3DTLVERTEX{};
        view.Vector_Transform(&v[c], &from[c].world, 1);
        v[c].color = DRAPE_COLOUR;
        v[c].specular = DRAPE_SPECULAR;
        v[c].tu = static_cast<float>(from[c].u);
        v[c].tv = static_cast<float>(from[c].v);
    }
    camera.Check_In_Polygon(n, SHADOW_TEXTURE_CLIP_3D, ONE_LAYER);
}

}  // namespace

void Shadow_Geometry_Class::Drape_Cluster(Camera_Class &camera, CHeightMapCluster *c, Matrix_3D_Class &unit)
{
    const Height_Map_Grid cluster = Render_GetLinks().Cluster_Grid(c);
    if (!cluster_is_sound(cluster))
        return;
    MT7_ASSERT_MSG(cluster.Point_Count <= SHADOW_MAX_CLUSTER_POINTS, SHADOW_TEXTURE_UNIT, "index<300");
    Vector_3D_Class world[SHADOW_MAX_CLUSTER_POINTS], mapped[SHADOW_MAX_CLUSTER_POINTS];
    int codes[SHADOW_MAX_CLUSTER_POINTS];
    for (int i = 0; i < cluster.Point_Count; ++i)
        world[i] = grid_point(cluster, i);
    unit.Vector_Transform(mapped, world, cluster.Point_Count);
    clip0to1Array(codes, mapped, cluster.Point_Count);

    Matrix_3D_Class &view = camera.Get_Transform();
    const int S = cluster.Row_Points;
    for (int row = 0; row + 1 < cluster.Row_Count; ++row) {
        for (int column = 0; column + 1 < S; ++column) {
            const int k = row * S + column;
            int triangles[2][3];
            if (cluster.Attributes[k] & HEIGHT_GRID_DIAGONAL_FLAG) {
                const int t[2][3] = {{k, k + S + 1, k + 1}, {k + S, k + S + 1, k}};
                memcpy(triangles, t, sizeof t);
            } else {
                const int t[2][3] = {{k + S, k + S + 1, k + 1}, {k + S, k + 1, k}};
                memcpy(triangles, t, sizeof t);
            }
            for (const int *t : triangles) {
                if (codes[t[0]] & codes[t[1]] & codes[t[2]])
                    continue;
                if ((codes[t[0]] | codes[t[1]] | codes[t[2]]) & DRAPE_OUTSIDE_MAP) {
                    Drape_Corner corners[3];
                    // In the texture's single precision, as the clip codes
                    // judge the corners: one on a side stays on it.
                    for (int c = 0; c < 3; ++c)
                        corners[c] = Drape_Corner{world[t[c]], static_cast<float>(mapped[t[c]].x),
                                                  static_cast<float>(mapped[t[c]].y)};
                    Drape_Over_Map(camera, view, corners);
                    continue;
                }
                _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
                if (!v)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    v[c] = _D3DTLVERTEX{};
                    view.Vector_Transform(&v[c], &world[t[c]], 1);
                    v[c].color = DRAPE_COLOUR;
                    v[c].specular = DRAPE_SPECULAR;
                    v[c].tu = static_cast<float>(mapped[t[c]].x);
                    v[c].tv = static_cast<float>(mapped[t[c]].y);
                }
                camera.Check_In_Polygon(3, SHADOW_TEXTURE_CLIP_3D, ONE_LAYER);
            }
        }
    }
}

void Shadow_Geometry_Class::Submit_Geometry(Camera_Class &camera)
{
    const bool saved_occlusion = camera.IsOcclusionTestOn();
    camera.SetOcclusionTest(false);
    MT7_ASSERT_MSG(m_LOD_Index == SHADOW_HIGH || m_LOD_Index == SHADOW_LOW, SHADOW_TEXTURE_UNIT,
                   "m_LOD_Index == SHADOW_HIGH || m_LOD_Index == SHADOW_LOW");
    camera.Reserve_Polygon(m_Materials[m_LOD_Index], SHADOW_RENDER_FLAGS);
    m_LOD_Index = SHADOW_NONE;

    const int x0 = bound_to_int(m_MinX), z0 = bound_to_int(m_MinZ);
    const int x1 = bound_to_int(m_MaxX) + HEIGHT_GRID_CLUSTER_SIZE;
    const int z1 = bound_to_int(m_MaxZ) + HEIGHT_GRID_CLUSTER_SIZE;
    Matrix_3D_Class unit = m_LightMatrix * m_UnitMap;
    const Render_Links &terrain = Render_GetLinks();
    CHeightMapCluster *row_cluster = terrain.Cluster_At(static_cast<float>(m_MinX), static_cast<float>(m_MinZ));
    // A missing neighbour ends its walk: every later cluster of it is missing.
    for (int z = z0; z <= z1 && row_cluster; z += HEIGHT_GRID_CLUSTER_SIZE) {
        CHeightMapCluster *cluster = row_cluster;
        for (int x = x0; x <= x1 && cluster; x += HEIGHT_GRID_CLUSTER_SIZE) {
            if (shadow_RejectCluster(cluster, unit) == 0)
                Drape_Cluster(camera, cluster, unit);
            cluster = terrain.Next_Cluster_X(cluster);
        }
        row_cluster = terrain.Next_Cluster_Z(row_cluster);
    }
    camera.SetOcclusionTest(saved_occlusion);
}

void InitializeAntialiasedCircle()
{
    KillAntialiasedCircle();   // a second start-up replaces the circle
    char name[] = "anticircle";
    Texture_Class *texture = new Texture_Class(BPPixel, name, SHADOW_CIRCLE_SIDE, SHADOW_CIRCLE_SIDE, false, 0, false);
    FACE_MATERIAL *material = new FACE_MATERIAL;
    material->Set_Texture(texture);
    texture->Release();
    SHADOW_ANTIALIASED_CIRCLE = material;
    DrawAntialiasedCircleTheSlowWay(texture->ShadowLock(), SHADOW_CIRCLE_SIDE, BPPixel);
    texture->ShadowUnlock();
}

void KillAntialiasedCircle()
{
    if (SHADOW_ANTIALIASED_CIRCLE)
        SHADOW_ANTIALIASED_CIRCLE->Release();
    SHADOW_ANTIALIASED_CIRCLE = nullptr;
}

void shadow_SetShadowVisible(bool visible)
{
    b_SHADOWS_VISIBLE = visible;
}

void shadow_SetShadowVisible(int, char *)
{
    b_SHADOWS_VISIBLE = !b_SHADOWS_VISIBLE;
}

void shadow_SetShadowLowDetail(bool low)
{
    b_SHADOWS_LOW_DETAIL = low;
}

void InitShadow()
{
    memset(tempBUFF, 0, sizeof tempBUFF);
    InitializeAntialiasedCircle();
}

void ReleaseShadow()
{
    KillAntialiasedCircle();
}
