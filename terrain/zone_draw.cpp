// Drawing the terrain: the normal table is lit once a frame, the clusters
// the camera may see are built nearest first (the nearest 25 fill the
// occlusion map, the others are skipped when it hides them), and each
// cluster turns its samples into camera-space vertices, walks its four
// textured quadrants cell by cell through the tile triangulators and adds a
// translucent water square when it has ground below the water level.
#include "terrain/terrain.h"
#include "terrain/collision.h"

#include "host/mt7_assert.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/fog.h"
#include "render/frame_counter.h"
#include "render/light.h"
#include "effects/effects.h"
#include "terrain/tile_triangulators.h"
#include "terrain/water.h"
#include "util/processor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Textured quadrants also ask for wrapping: clamped texture coordinates
// take the border colour at every quadrant's edge, a dark grid over the
// ground.
constexpr unsigned int TEXTURED_FLAGS = 128 | MATERIAL_WRAP;
constexpr unsigned int UNTEXTURED_FLAGS = 8;
constexpr unsigned int WATER_FLAGS = 22;   // wrap, blend, no depth write
constexpr int ZONE_DRAW_CLIP_3D = 0;
constexpr unsigned int ZONE_DRAW_VERTEX_SET = 1;
constexpr uint32_t ZONE_DRAW_BARE_SPECULAR = 0xFF000000u;
// Clusters built first with the occlusion map filling.
constexpr int OCCLUDER_CLUSTERS = 25;
// Sort keys are this value minus the squared distance, so a larger key means a nearer cluster: one
// 100 metres away gets 1e12 - 10000.
constexpr double NEAREST_KEY = 1e12;

// Rounds down, then clamps before the cast, because converting an out-of-range double to a byte is
// undefined. 300.7 gives 255 and -0.5 gives 0.
uint8_t Channel(double v)
{
    const double f = std::floor(v);
    return static_cast<uint8_t>(f < 0 ? 0 : f > 255 ? 255 : f);
}

// The first channel lands in the lowest byte and alpha is always full: Pack(1, 2, 3) is
// 0xFF030201.
uint32_t Pack(uint8_t c0, uint8_t c1, uint8_t c2)
{
    return 0xFF000000u + c2 * 65536u + c1 * 256u + c0;
}

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The clusters of a frame's rectangle (some 1 500 in the first campaign
// mission) lie scattered through memory and each is read once a frame:
// asking for the lines of the next ones while one is handled hides most of
// the waits on memory.
constexpr int CLUSTER_PREFETCH_AHEAD = 4;

// Only a hint to the processor: results don't depend on it. Taking the members' addresses reads
// nothing from the cluster, so the call itself doesn't wait for it.
void Prefetch_Cluster(const CCluster *c)
{
    if (!c)
        return;
    __builtin_prefetch(c);
    __builtin_prefetch(&c->sphere);
    __builtin_prefetch(&c->collisionList);
    __builtin_prefetch(&c->heights);
}

}  // namespace

// Builds the texture corners of the 16 orientation codes. Corners run 0 low, 1 next column, 2
// opposite, 3 next row. The low two bits of the code turn them by quarters, then bit 2 swaps them
// along the columns and bit 3 along the rows; the turn comes first, and another order would give
// other orientations.
void CTerrain::GenerateUVTable()
{
    const float base[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int code = 0; code < 16; ++code) {
        TERRAIN_UV &t = UVTable[code];
        const int r = code & 3;
        for (int j = 0; j < 4; ++j) {
            t.u[j] = base[(j - r) & 3][0];
            t.v[j] = base[(j - r) & 3][1];
        }
        if (code & 4) {
            std::swap(t.u[0], t.u[1]), std::swap(t.v[0], t.v[1]);
            std::swap(t.u[2], t.u[3]), std::swap(t.v[2], t.v[3]);
        }
        if (code & 8) {
            std::swap(t.u[0], t.u[3]), std::swap(t.v[0], t.v[3]);
            std::swap(t.u[1], t.u[2]), std::swap(t.v[1], t.v[2]);
        }
        // The direction in which u and v move for one step along a column or a row. Code 1 has
        // corner 0 at (0, 1), corner 1 at (0, 0) and corner 3 at (1, 1), so duRow is 1, dvColumn
        // is -1 and the other two are 0.
        t.duColumn = Sign(t.u[1] - t.u[0]);
        t.duRow = Sign(t.u[3] - t.u[0]);
        t.dvRow = Sign(t.v[3] - t.v[0]);
        t.dvColumn = Sign(t.v[1] - t.v[0]);
    }
}

// Lights each entry of the normal table once, so that a vertex needs only a lookup by its normal
// index. Must run before the clusters are built in the same frame. Without a light every entry is
// opaque white.
void CTerrain::Compute_Diffuse_Intensity(Camera_Class &camera)
{
    const bool night = camera.IsItNightVision();
    CDirectional_Light *light = night ? camera.GetNightVisionLight() : camera.Get_Directional_Light();
    for (int i = 0; i < normalCount && i < TERRAIN_MAX_NORMALS; ++i) {
        if (!light) {
            normalColours[i] = 0xFFFFFFFFu;
            continue;
        }
        const Vector_3D_Class &l = light->Direction;
        const float dot = float(l.x) * normals[i][0] + float(l.y) * normals[i][1] + float(l.z) * normals[i][2];
        // A normal turned away from the light direction gets the ambient part alone, not a
        // negative contribution.
        const double I = dot > 0 ? dot : 0;
        const float *base = light->Ambient_Color, *diffuse = light->Diffuse_Color;
        // Under night vision only the middle channel takes diffuse light, over a doubled ambient
        // value; the outer two stay at their ambient level.
        if (night)
            normalColours[i] = Pack(Channel(base[0]), Channel(2 * base[1] + diffuse[1] * I), Channel(base[2]));
        else
            normalColours[i] = Pack(Channel(base[0] + diffuse[0] * I), Channel(base[1] + diffuse[1] * I),
                                    Channel(base[2] + diffuse[2] * I));
    }
}

// Takes the x and z extent of the view pyramid's five points, in metres. The result may reach past
// the zone; CZone::Build cuts it to the grid.
bool CTerrain::Compute_Bounding_Rectangle(int rect[4], Camera_Class *camera)
{
    int xmin = ZONE_SIZE, zmin = ZONE_SIZE, xmax = 0, zmax = 0;
    const Vector_3D_Class *pyramid = camera->Get_View_Pyramid();
    for (int i = 0; i < 5; ++i) {
        const double fx = std::floor(pyramid[i].x), fz = std::floor(pyramid[i].z);
        // Far beyond the zone counts as its far edge: only the clamped
        // rectangle is used.
        const int x = static_cast<int>(std::max(-1e6, std::min(1e6, fx)));
        // The clamp is done on doubles because converting a value outside the range of int is
        // undefined.
        const int z = static_cast<int>(std::max(-1e6, std::min(1e6, fz)));
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        zmin = std::min(zmin, z), zmax = std::max(zmax, z);
    }
    MT7_ASSERT_MSG(zmin < zmax, "zone_draw", "zmin < zmax");
    MT7_ASSERT_MSG(xmin < xmax, "zone_draw", "xmin < xmax");
    // One cluster of margin on each side: an extent of 100 to 500 becomes 68 to 532.
    rect[0] = xmin - ZONE_CLUSTER_SIZE;
    rect[1] = zmin - ZONE_CLUSTER_SIZE;
    rect[2] = xmax + ZONE_CLUSTER_SIZE;
    rect[3] = zmax + ZONE_CLUSTER_SIZE;
    return true;
}

bool Draw_Boxes = false;

void CTerrain::Submit_Geometry(Matrix_3D_Class &transform, Camera_Class &camera)
{
    // Advanced before anything is drawn, since objects are compared with this number to tell
    // whether they were already drawn in the current frame.
    FrameCounter = static_cast<uint16_t>((FrameCounter + 1) & FRAME_COUNTER_WRAP);
    Compute_Diffuse_Intensity(camera);
    if (Draw_Boxes) {
        for (int which : {ALL_ELEMENTS, PROJECTILE_ELEMENTS}) {
            COLLISION_LIST *list = collisionLists[which];
            for (CCollElement **e = list ? list->Begin() : nullptr; e; e = list->Next())
                (*e)->Submit_Geometry(transform, camera);
        }
    }
    // A space map's clusters have no ground but still carry the objects
    // registered in them.
    if (zone) {
        int rect[4];
        Compute_Bounding_Rectangle(rect, &camera);
        long counter = 0;
        zone->Build(camera, rect, reinterpret_cast<int *>(scratchMemory), &counter,
                    normalColours, reinterpret_cast<SHORT_VECTOR_3D *>(normals));
    }
    camera.Flush_Buffers();
}

// Collects the clusters under the rectangle, sorts them by distance and builds them in two passes,
// the first with the camera's occlusion test flag on and the second with it off. The outside
// cluster is never among them.
int CZone::Build(Camera_Class &camera, const int rect[4], int *scratch, long *counter, const uint32_t *colours,
                 SHORT_VECTOR_3D *normals)
{
    const int left = std::max(rect[0], xMin), top = std::max(rect[1], zMin);
    const int right = std::min(rect[2], xMax), bottom = std::min(rect[3], zMax);
    // Rows and columns count from the zone's corner.
    const int r0 = std::max(0, GetCluster(float(top - zMin))), c0 = std::max(0, GetCluster(float(left - xMin)));
    // The ends are exclusive and held to the grid side. A column of 128 would index the first
    // cluster of the next row, and row 128 would start at the outside cluster's slot.
    const int r1 = std::min(ZONE_CLUSTER_SIDE, GetCluster(float(bottom - zMin)) + 1);
    const int c1 = std::min(ZONE_CLUSTER_SIDE, GetCluster(float(right - xMin)) + 1);
    const Vector_3D_Class &eye = camera.Get_Eyepoint();
    // Kept from frame to frame (the main thread's only): no allocation a frame.
    static std::vector<std::pair<double, int>> order;
    order.clear();
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            // Row by row, as the loader stores them: row 2, column 3 is 2 * 128 + 3 = 259.
            const int index = r * ZONE_CLUSTER_SIDE + c;
            if (c + CLUSTER_PREFETCH_AHEAD < c1)
                Prefetch_Cluster(clusters[index + CLUSTER_PREFETCH_AHEAD]);
            const CCluster *cluster = clusters[index];
            if (!cluster)
                continue;
            // Measured on the ground plane to the cluster's centre, 16 being half its side; the
            // eye's height plays no part.
            const double dx = eye.x - (cluster->xMin + 16), dz = eye.z - (cluster->zMin + 16);
            order.emplace_back(NEAREST_KEY - (dx * dx + dz * dz), index);
        }
    }
    // Nearest first: the highest keys.
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const size_t nearest = std::min<size_t>(OCCLUDER_CLUSTERS, order.size());
    // Must come before the first pass, or what hid clusters in the last frame would still count in
    // this one.
    camera.ResetOcclusionMap();
    camera.SetOcclusionTest(true);
    for (size_t i = 0; i < nearest; ++i)
        clusters[order[i].second]->Build(camera, scratch, counter, colours, normals);
    camera.SetOcclusionTest(false);
    for (size_t i = nearest; i < order.size(); ++i) {
        if (i + CLUSTER_PREFETCH_AHEAD < order.size())
            Prefetch_Cluster(clusters[order[i + CLUSTER_PREFETCH_AHEAD].second]);
        clusters[order[i].second]->Build(camera, scratch, counter, colours, normals);
    }
    return 0;
}

int CCluster::Build(Camera_Class &camera, int *, long *, const uint32_t *, SHORT_VECTOR_3D *)
{
    // The objects registered here; one registered in several clusters is
    // drawn by the first of them this frame. Then the weather over it.
    for (CCollElement **e = collisionList ? collisionList->Begin() : nullptr; e; e = collisionList->Next()) {
        // The list keeps the position of the walk itself, so nothing called from this loop may
        // walk the same list.
        CCollElement *element = *e;
        Hierarchy_Object_Class *object = element->GetObject();
        // An element skipped here leaves its object unstamped, so another drawable element of that
        // object can still draw it this frame.
        if (!element->IsItDrawable() || !object || object->GetFrameCounter() == (FrameCounter & FRAME_COUNTER_WRAP))
            continue;
        if (object->IsAlive()) {
            // A moving object is placed by its current transform, a fixed one by the matrices kept
            // in its element.
            if (element->IsItMoving())
                object->Submit_Geometry(*object->Get_Transform(), camera);
            else
                object->Submit_Geometry(element->preMatrixTable, element->ElementAmount, camera);
        }
        // Objects that are not alive are stamped as well, though nothing was drawn for them.
        object->SetFrameCounter(FrameCounter);
    }
    if (MotherOfAllStorms && MotherOfAllStorms->IsWeatherOn()) {
        Vector_3D_Class corner(xMin, highestPoint, zMin);
        MotherOfAllStorms->Render(this, corner, camera, hasWater != 0);
    }
    return 0;
}

namespace {

// The cluster's samples as vertices in the camera's pool.
void Make_Vertices(CHeightMapCluster &c, Camera_Class &camera, _D3DTLVERTEX *pool, const uint32_t *colours,
                   SHORT_VECTOR_3D *normals)
{
    // Runs over the samples row by row, so one index serves the heights, the attributes and the
    // vertices alike.
    int s = 0;
    for (int r = 0; r < c.rowCount; ++r) {
        Fill_Cache_Lines(pool + s, c.columnCount * static_cast<int>(sizeof(_D3DTLVERTEX)));
        for (int col = 0; col < c.columnCount; ++col, ++s) {
            _D3DTLVERTEX &v = pool[s];
            v = _D3DTLVERTEX{};
            v.sx = float(c.xMin + col * c.increment);
            v.sy = c.Height(s);
            v.sz = float(c.zMin + r * c.increment);
            v.color = static_cast<uint32_t>(colours[c.attributes[s] & ATTR_NORMAL_MASK]);
            v.specular = ZONE_DRAW_BARE_SPECULAR;
        }
    }
    // Lights need world positions, as the cluster's sphere is in world space, so this has to
    // precede the transform, which overwrites the vertices in place.
    camera.Apply_Lights(pool, normals, c.attributes, ATTR_NORMAL_MASK, c.sphere, c.sampleCount);
    camera.Get_Transform().Vector_Transform(pool, pool, c.sampleCount);
    // Fog depends on the camera-space depth in sz: it must come after the transform and before
    // Project_Vertices replaces sz with its reciprocal.
    if (VertexFog) {
        for (int i = 0; i < c.sampleCount; ++i) {
            pool[i].color = Camera_Class::create_composite(pool[i].color, camera.ComputeFog(pool[i].sz));
            pool[i].specular = 0;
        }
    }
}

// Turns the vertices into screen positions and leaves their camera-space positions sampleCount
// places further on, so the pool must hold twice the samples. No depth may be zero here.
void Project_Vertices(const CHeightMapCluster &c, Camera_Class &camera, _D3DTLVERTEX *pool, float screen[4])
{
    camera.Get_Camera_to_Screen_Constants(screen[0], screen[1], screen[2], screen[3]);
    for (int i = 0; i < c.sampleCount; ++i) {
        _D3DTLVERTEX &v = pool[i];
        _D3DTLVERTEX &copy = pool[c.sampleCount + i];
        copy.sx = v.sx, copy.sy = v.sy, copy.sz = v.sz;
        // Taken from the depth before sz is overwritten. At a depth of 50, w is 0.02, and an x of
        // 10 moves the point 0.2 * screen[1] from screen[0].
        const float w = 1.0f / v.sz;
        v.sz = w;
        v.sx = screen[0] - screen[1] * v.sx * w;
        v.sy = screen[2] - screen[3] * v.sy * w;
    }
}

// One square covers the whole cluster at the water level. Its texture runs from o to o + 1, so
// with wrapping it meets the squares of the neighbouring clusters without a seam.
void Draw_Water(CHeightMapCluster &c, Camera_Class &camera)
{
    // Near clusters are built with the flag on and far ones with it off, so the caller's state is
    // put back at the end, even when no polygon could be reserved.
    const bool saved = camera.IsOcclusionTestOn();
    camera.SetOcclusionTest(false);
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon(WaterMaterial, WATER_FLAGS));
    if (v) {
        const float level = GetWaterLevel(), o = GetWaterTextureOffset();
        const float x0 = float(c.xMin), z0 = float(c.zMin), x1 = x0 + ZONE_CLUSTER_SIZE, z1 = z0 + ZONE_CLUSTER_SIZE;
        const float corners[4][4] = {{x0, z0, o, o}, {x1, z0, o + 1, o}, {x1, z1, o + 1, o + 1}, {x0, z1, o, o + 1}};
        // Alpha goes in the top byte over white: 128 gives 0x80FFFFFF.
        const uint32_t colour = (static_cast<uint32_t>(GetWaterAlpha()) << 24) + 0xFFFFFFu;
        for (int i = 0; i < 4; ++i) {
            v[i] = _D3DTLVERTEX{};
            v[i].sx = corners[i][0];
            v[i].sy = level;
            v[i].sz = corners[i][1];
            v[i].tu = corners[i][2];
            v[i].tv = corners[i][3];
            v[i].color = colour;
            v[i].specular = ZONE_DRAW_BARE_SPECULAR;
        }
        camera.Get_Transform().Vector_Transform(v, v, 4);
        camera.Check_In_Polygon(4, ZONE_DRAW_CLIP_3D, ZONE_DRAW_VERTEX_SET);
    }
    camera.SetOcclusionTest(saved);
}

}  // namespace

// Draws ground, water and then registered objects. A cluster without samples or out of view still
// draws its objects and weather; one that is occluded, or doesn't fit the vertex pool, draws
// nothing at all.
int CHeightMapCluster::Build(Camera_Class &camera, int *scratch, long *counter, const uint32_t *colours,
                             SHORT_VECTOR_3D *normals)
{
    lastFrame = FrameCounter;
    const int visibility = heights && attributes ? camera.Sphere_Test(sphere) : -1;
    if (visibility < 0) {
        CCluster::Build(camera, scratch, counter, colours, normals);
        return false;
    }
    if (!camera.IsOcclusionTestOn() && camera.Box_Occlude_Test(bbox))
        return false;
    // A level-4 cluster has 17 * 17 = 289 samples and needs room for 578 vertices. That room is
    // demanded on both paths, though only the screen path fills the second half.
    _D3DTLVERTEX *pool = static_cast<_D3DTLVERTEX *>(camera.Get_Vertex_Pool());
    // The screen path keeps a camera-space copy of every vertex after them.
    if (!pool || 2 * sampleCount > CAMERA_VERTEX_POOL_SIZE / static_cast<int>(sizeof(_D3DTLVERTEX)))
        return false;
    const bool screen_path = camera.Get_Primitive_Mode() == 0 && visibility == 0;
    Make_Vertices(*this, camera, pool, colours, normals);
    DRAW_PARAM p;
    p.camera = &camera;
    p.pool = pool;
    p.count = sampleCount;
    p.cluster = this;
    p.screen[0] = p.screen[1] = p.screen[2] = p.screen[3] = 0.0f;
    if (screen_path)
        Project_Vertices(*this, camera, pool, p.screen);
    const Vector_3D_Class &eye = camera.Get_Eyepoint();
    // Both tables are indexed by diagonal, then tile shape; they differ in whether the pool holds
    // screen or camera-space vertices.
    DRAW_LEGO(*table)[16] = screen_path ? DrawIndexedFunction : DrawFunction;

    // A level-0 cluster is one cell, textured by its first quadrant.
    const int quadrants = subdivision == 0 ? 1 : 4;
    // Cells along one side of a quadrant: 8 at level 4, where uvStep is 1/8, so that the texture
    // spans the quadrant exactly once.
    const int half = subdivision == 0 ? 1 : (rowCount - 1) / 2;
    const float step = subdivision == 0 ? 1.0f : uvStep;
    for (int q = 0; q < quadrants; ++q) {
        const TERRAIN_UV &uv = CTerrain::UV_Table(TextureCode(q));
        FACE_MATERIAL *material = materials[q];
        if (material && material->Get_Texture())
            camera.Reserve_Polygon(material, TEXTURED_FLAGS);
        else
            camera.Reserve_Polygon(nullptr, UNTEXTURED_FLAGS);
        // Bit 0 of q picks the high-x half and bit 1 the high-z half, matching CCluster::Quadrant.
        const int col0 = (q & 1) ? half : 0, row0 = (q & 2) ? half : 0;
        for (int r = 0; r < half; ++r) {
            for (int c = 0; c < half; ++c) {
                // At level 2 a row has 5 samples, so the first cell of quadrant 3 has a = 2 * 5 +
                // 2 = 12, with D 13, B 17 and C 18.
                const int a = (row0 + r) * columnCount + col0 + c;
                p.cornerA = a;
                p.cornerD = a + 1;
                p.cornerB = a + columnCount;
                p.cornerC = a + columnCount + 1;
                // Texture corners of the cell, stepping along the quadrant.
                const int corner_offsets[4][3] = {{p.cornerA, 0, 0}, {p.cornerD, 1, 0}, {p.cornerC, 1, 1},
                                                  {p.cornerB, 0, 1}};
                for (const auto &k : corner_offsets) {
                    const float ci = float(c + k[1]), ri = float(r + k[2]);
                    // Written afresh for each cell just before it is drawn, because neighbouring
                    // quadrants share vertices but not texture coordinates. With code 1, a step of
                    // 0.5 and the corner at column 1, row 0, this gives (0, 0.5).
                    pool[k[0]].tu = uv.u[0] + step * (ci * uv.duColumn + ri * uv.duRow);
                    pool[k[0]].tv = uv.v[0] + step * (ri * uv.dvRow + ci * uv.dvColumn);
                }
                // The eye is taken relative to the cell's low-x, high-z corner; its height stays
                // absolute.
                const double x_lo = xMin + (col0 + c) * increment, z_hi = zMin + (row0 + r + 1) * increment;
                p.view = Vector_3D_Class(eye.x - x_lo, eye.y, eye.z - z_hi);
                const uint16_t attribute = attributes[a];
                // The shape mask has four bits, so the second index stays within 0 to 15. An
                // attribute of 0x9800 has the diagonal flag set and shape 3, which selects
                // table[1][3].
                table[(attribute & CLUSTER_DIAGONAL_FLAG) ? 1 : 0][(attribute & ATTR_SHAPE_MASK) >> ATTR_SHAPE_SHIFT](p);
            }
        }
    }
    // Comes after the ground because the water blends with what lies beneath it.
    if (hasWater)
        Draw_Water(*this, camera);
    CCluster::Build(camera, scratch, counter, colours, normals);
    return true;
}
