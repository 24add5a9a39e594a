// Shadow_Geometry_Class: the projected shadow of one moving unit, drawn in
// software, seen from the sun, into a small square alpha texture, then
// draped over the terrain under the unit. This header holds the shadow, its
// software rasteriser (shadows.cpp: the shared temporary alpha buffers,
// triangle and vertex rasterisation, the box filter and the transfer into
// the texture's pixels) and its texture's life (shadow_texture.cpp: levels of
// detail, the light frame, the frame's calling order, the draping and the
// module's switches). Shadow_Geometry_Class_32 (32-bit texels) is the kind
// every shadow uses; the base is the 16-bit kind, which draws only the low
// level of detail. Owned by its unit, which releases it with itself; the
// shadow owns one reference to each of its materials. Main thread only (the
// temporary buffers, edge tables and module globals are shared by all
// shadows, so one shadow's frame must not interleave with another's).
#pragma once

#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "render/graphbuf.h"

#include <cstdint>

class Camera_Class;
class CHeightMapCluster;
class FACE_MATERIAL;
class Hierarchy_Object_Class;
class Object_Class;

// Levels of detail of a shadow's frame.
enum {
    SHADOW_NONE = -1,
    SHADOW_HIGH = 0,
    SHADOW_LOW = 1,
};

// Temporary alpha buffers: at most 128 by 128 pixels of 32 bits each.
constexpr int SHADOW_MAX_SIDE = 128;
constexpr int SHADOW_BUFFER_WORDS = SHADOW_MAX_SIDE * SHADOW_MAX_SIDE;
// The low level of detail's texture side.
constexpr int SHADOW_LOW_SIDE = 16;
// Transformed vertices of one mesh.
constexpr int SHADOW_MAX_VERTICES = 4096;

// Distance classes (rows of the shadow's distance table): 0 to 6.
constexpr unsigned int SHADOW_DIST_GEAR = 0;
constexpr unsigned int SHADOW_DIST_LAST = 6;

// m_Flags: redraw the texture in drawn frames; draw it once, then freeze it.
constexpr uint32_t SHADOW_FLAG_UPDATE = 1;
constexpr uint32_t SHADOW_FLAG_UPDATE_ONCE = 2;

// Squared camera distances of the two levels of detail, per distance class.
struct SHADOW_DIST_RECORD {
    uint32_t ID;
    uint32_t HighDetailDistSq;
    uint32_t LowDetailDistSq;
};
constexpr int SHADOW_DIST_ROWS = 8;   // classes 0 to 6 and an end row

// Render flags of the draped polygons: alpha test, blending, no depth
// writes and a small pull towards the eye.
constexpr unsigned int SHADOW_RENDER_FLAGS = 0x1015;
// Grid points of one terrain cluster that the draping handles.
constexpr int SHADOW_MAX_CLUSTER_POINTS = 299;
// Side of the blob circle's texture.
constexpr int SHADOW_CIRCLE_SIDE = 32;

// Shadows are drawn at all; every shadow is drawn at low detail.
extern bool b_SHADOWS_VISIBLE;
extern bool b_SHADOWS_LOW_DETAIL;
extern SHADOW_DIST_RECORD SHADOW_DIST_THRESHOLD[SHADOW_DIST_ROWS];
// Filter passes of a frame (only the low byte is taken).
extern uint32_t FILTERHIGH;
// The soft circular blob built at start-up; owned by the module.
extern FACE_MATERIAL *SHADOW_ANTIALIASED_CIRCLE;

// A pixel position.
struct TwoDPoint {
    int32_t x, y;
};

// The rasteriser's module state.
extern uint32_t tempBUFF[2][SHADOW_BUFFER_WORDS];   // one current, one receiving a filter pass
extern uint8_t currentBUFF;                         // bit 0 selects the current buffer
extern int32_t left[SHADOW_MAX_SIDE];               // edge x per texture row
extern int32_t right[SHADOW_MAX_SIDE];
extern uint32_t CLEAR_COLOR;
extern uint32_t DRAW_ALPHA_32;
extern uint32_t DRAW_COLOR_32;
extern uint16_t DRAW_ALPHA;
extern uint16_t DRAW_COLOR;
extern int32_t BPPixel;

class Shadow_Geometry_Class : public Ref_Class {
public:
    // `size` is the unit's bounding radius; `Dimension` the side of the
    // high-detail texture (a power of two up to 128, else 32); `once` draws
    // the texture a single time; `depth` 16 or 32 bits. With `material`, its
    // texture is the picture of both levels and is never redrawn. The shadow
    // starts with no level of detail.
    Shadow_Geometry_Class(float size, int Dimension = 32, bool once = true, unsigned int distanceClass = 0,
                          int depth = 16, FACE_MATERIAL *material = nullptr);
    ~Shadow_Geometry_Class() override;

    // This frame's level of detail from the distance of `position` to the
    // camera's eye; true when the shadow is to be drawn.
    bool IsShadowVisible(Vector_3D_Class &position, Camera_Class &camera);
    // The light frame on the object's centre and, when the texture is to be
    // redrawn, the cleared buffer; the flag is not read.
    void PreRenderIntoTextureMap(Hierarchy_Object_Class *object, Vector_3D_Class &light, bool flag);
    Matrix_3D_Class *TransformToTextureMap() { return &m_TextureMap; }
    // Filters, transfers and uploads the redrawn texture.
    void PostRenderIntoTextureMap();
    // Drapes the texture over the terrain triangles under the shadow.
    void Submit_Geometry(Camera_Class &camera);
    // Whether the whole cluster lies beyond one side of the unit texture
    // square (non-zero), `unit` mapping world points into it.
    static int shadow_RejectCluster(CHeightMapCluster *cluster, Matrix_3D_Class &unit);

    bool IsUpdate() const { return (m_Flags & SHADOW_FLAG_UPDATE) != 0; }
    bool IsUpdateOnce() const { return (m_Flags & SHADOW_FLAG_UPDATE_ONCE) != 0; }
    void SetUpdate() { m_Flags |= SHADOW_FLAG_UPDATE; }
    void SetUpdateOnce() { m_Flags |= SHADOW_FLAG_UPDATE_ONCE; }
    void SetNoMoreUpdates() { m_Flags &= SHADOW_FLAG_UPDATE_ONCE; }
    void SetupLightVector(Vector_3D_Class &light) { m_Light = light; }
    void SetupScaleAndTranslateMatrix();
    void debugShadowMap(Camera_Class &) {}

    // Rasterises one part: `partToWorld` its world matrix, `worldToTexture`
    // the shadow's world-to-pixel matrix.
    void Draw_Mesh(Object_Class *part, Matrix_3D_Class &partToWorld, Matrix_3D_Class &worldToTexture);

    virtual void DrawSmallTriangle(TwoDPoint *v);
    virtual void DrawShadowVertices(SHORT_VECTOR_3D *vertices, int count);
    virtual void DrawShadowTriangle(SHORT_VECTOR_3D &a, SHORT_VECTOR_3D &b, SHORT_VECTOR_3D &c);
    virtual void FilterShadowBuffer(unsigned int *source, unsigned int *destination, unsigned int unused);
    virtual void TransferShadowBufferToTexture(unsigned int *source);

    // Fills `left` and `right` for a triangle; false when there are rows to
    // fill (yTop to yBottom - 1).
    bool ScanTriangle(TwoDPoint *v, int &yTop, int &yBottom);
    void Clear_Shadow_Texture();
    void ZeroEdges_Shadow_Texture();
    // After the parts are drawn: the filter passes, the transfer of the last
    // result into the texture's pixels and the clearing of its outer ring.
    void Finish_Shadow_Texture();

    static uint32_t *Current_Temp_Buffer() { return tempBUFF[currentBUFF & 1]; }

    Vector_3D_Class m_Light;
    Hierarchy_Object_Class *m_Object;
    uint32_t m_Flags;
    uint32_t m_DistanceClass;
    int32_t m_LOD_Index;
    int32_t m_Dimension;
    int32_t m_Depth;
    FACE_MATERIAL *m_Materials[2];
    uint8_t m_LogSize[2];
    uint8_t m_FilterPasses;
    GRAPHIC_BUFFER *currentbuffer;
    double m_MinX, m_MaxX, m_MinZ, m_MaxZ;
    Vector_3D_Class m_Corners[4];
    Matrix_3D_Class m_LightMatrix;
    double m_HalfSize;
    Matrix_3D_Class m_ScaleAndTranslate[2];
    Matrix_3D_Class m_TextureMap;
    Matrix_3D_Class m_UnitMap;

protected:
    // Pixels of the current temporary buffer of the texture being drawn.
    int Pixel_Count() const;

private:
    FACE_MATERIAL *Make_Level(const char *name, int side, FACE_MATERIAL *supplied);
    void Drape_Cluster(Camera_Class &camera, CHeightMapCluster *cluster, Matrix_3D_Class &unit);
};

class Shadow_Geometry_Class_32 : public Shadow_Geometry_Class {
public:
    Shadow_Geometry_Class_32(float size, int Dimension, bool once, unsigned int distanceClass,
                             FACE_MATERIAL *material)
        : Shadow_Geometry_Class(size, Dimension, once, distanceClass, 32, material)
    {
    }

    void DrawSmallTriangle(TwoDPoint *v) override;
    void DrawShadowVertices(SHORT_VECTOR_3D *vertices, int count) override;
    void DrawShadowTriangle(SHORT_VECTOR_3D &a, SHORT_VECTOR_3D &b, SHORT_VECTOR_3D &c) override;
    void FilterShadowBuffer(unsigned int *source, unsigned int *destination, unsigned int unused) override;
    void TransferShadowBufferToTexture(unsigned int *source) override;
};

// Draws the soft blob circle into a buffer of size x size pixels of `depth`
// (16 or 32) bits.
void DrawAntialiasedCircleTheSlowWay(GRAPHIC_BUFFER *buffer, int size, int depth);
// Builds and releases SHADOW_ANTIALIASED_CIRCLE.
void InitializeAntialiasedCircle();
void KillAntialiasedCircle();

// The module's switches and its start and stop (the mission runtime's).
void shadow_SetShadowVisible(bool visible);
void shadow_SetShadowVisible(int, char *);   // toggles; the arguments are not read
void shadow_SetShadowLowDetail(bool low);
void InitShadow();
void ReleaseShadow();

// Outcodes against the unit square (x, y in 0..1).
int clip0to1Single(Vector_3D_Class &p);
void clip0to1Array(int *codes, Vector_3D_Class *points, int count);
bool clip0to1(Vector_3D_Class &a, Vector_3D_Class &b, Vector_3D_Class &c);
