// Camera_Class: the interface through which everything in the simulation is
// drawn. It holds the view transform, the viewport and projection
// constants, the six planes of the view frustum, the light registry, the
// fog setting, an occlusion map and six shake envelopes. Scene objects ask it
// whether a sphere or box can be seen, light their vertices through it and
// hand it polygons; the drawing back end is abstract (the OpenGL camera).
// The camera holds a reference to its buffer, owns its occlusion map, shake
// envelopes and registered lights; the sun and night-vision lights are
// shared by all cameras. This unit also holds the routines that clip a
// polygon against the near and far planes and the viewport and project it,
// with the colour table and scratch pool all cameras share. Main thread only:
// the shared tables and pool have no lock.
#pragma once

#include "host/ref_class.h"
#include "math3d/d3dtlvertex.h"
#include "math3d/env_vibration.h"
#include "math3d/math3d.h"
#include "render/bounds.h"
#include "render/fog.h"
#include "render/float2int.h"
#include "render/graphbuf.h"
#include "render/occlusion_map.h"

#include <cstdint>

class CDirectional_Light;
class CLight_Class;
class FACE_MATERIAL;
class SINGLE_MESH_GEOMETRY;
class Video_Device_Class;

// How reserved polygons are handed back: 0 indexed (every camera), 1 lists.
typedef int PRIMITIVE_MODE;

// Limits of the construction values, which are clamped, never refused.
constexpr int CAMERA_MIN_LIGHTS = 128;
constexpr int CAMERA_MAX_LIGHTS = 1024;
constexpr float CAMERA_MIN_ZOOM = 0.5f;
constexpr float CAMERA_MAX_ZOOM = 16.0f;
constexpr float CAMERA_FAR_MIN = -1000.0f;   // the farthest far plane
constexpr float CAMERA_FAR_MAX = -100.0f;
constexpr float CAMERA_NEAR_MIN = -10.0f;
constexpr float CAMERA_NEAR_MAX = -0.2f;
constexpr float CAMERA_FOV_MIN = 1.5707964f;
constexpr float CAMERA_FOV_MAX = 2.3561945f;
// Bytes of the scratch memory Get_Vertex_Pool hands out.
constexpr int CAMERA_VERTEX_POOL_SIZE = 45056;
// Where the lighting records start in it: after the mesh's transformed
// vertices (12 bytes each) and this much more.
constexpr int CAMERA_LIGHT_RECORDS_GAP = 384;
// The right and bottom clip edges carry this much beyond the last pixel.
constexpr float CAMERA_EDGE_EXTRA = 0.55f;

enum {
    COLOR_TABLE_SIZE = 131072,
    CLIP_SCRATCH_SIZE = 12672,
    CLIP_POOL_ALIGN = 32,
    CLIP_POOL_RECORDS = 287,   // 44-byte records after alignment
    CLIP_POOL_2D_START = 34,   // the 2D passes write from this record on
    FRUSTUM_CORNERS = 8,
};

// Indices of Frustrum_Planes.
enum { PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, PLANE_FAR, PLANE_NEAR };

class Camera_Class : public Ref_Class {
public:
    Camera_Class(Graphic_Buffer_Class *buffer, float near_distance, float far_distance, float fov, float aspect,
                 float zoom, int max_lights, bool light_option);
    // A bare camera with no buffer, lights or map: zero projection constants,
    // for exercising the clipping routines alone.
    Camera_Class();
    ~Camera_Class() override;
    Camera_Class(const Camera_Class &) = delete;
    Camera_Class &operator=(const Camera_Class &) = delete;

    virtual void Set_Frustrum();
    virtual int Video_Memory_Used() { return 0; }
    virtual void Clear(unsigned char r, unsigned char g, unsigned char b) { Buffer->Clear(r, g, b); }
    virtual int Apply_Lights(void *, void *, void *, unsigned short, SPHERE, int) { return 0; }
    // The drawing back end's operations (the OpenGL camera's); the base
    // draws nothing, so that a bare camera can be built for its clipping.
    virtual void *Get_Vertex_Pool() { return nullptr; }
    virtual void SetFog(FOG *fog);
    virtual FOG GetFog() { return Fog; }
    virtual void Begin_Scene() {}
    virtual void End_Scene() {}
    virtual void Flush_Buffers() {}
    virtual void Flush_Translucent() {}
    virtual void Set_Primitive_Mode(PRIMITIVE_MODE) {}
    virtual PRIMITIVE_MODE Get_Primitive_Mode() { return 1; }
    virtual void Check_In_Polygon(int, int, unsigned int) {}
    virtual void *Reserve_Polygon() { return nullptr; }
    virtual void *Reserve_Polygon(FACE_MATERIAL *, unsigned int) { return nullptr; }
    virtual void *Reserve_Indexed_Poly(int, int, int) { return nullptr; }
    virtual void Check_Indexed_Polygon(int, int, int) {}
    // While on, the opaque polygons reserved are the scene's background:
    // drawn at the far end of the depth range after the other opaque
    // buffers of their flush, so that pixels something has covered are not
    // shaded under it. Only for polygons that write no depth and lie behind
    // everything else (the sky).
    virtual void Set_Far_Layer(bool) {}

    void InitVibrations();

    // View and projection.
    int Set_Viewport(int x0, int y0, int x1, int y1);
    int Set_Clipping_Rect(int x0, int y0, int x1, int y1);
    void Set_Zoom(float zoom);
    float Get_Zoom() const { return Zoom; }
    void Set_Clipping(int far_distance);
    float Get_Max_Depth() const { return Max_Depth; }
    // The near plane, a negative camera-space z.
    float Get_Min_Depth() const { return Min_Depth; }
    void Set_Transform(Matrix_3D_Class &m);
    Matrix_3D_Class &Get_Transform() { return View; }
    Vector_3D_Class &Get_Eyepoint() { return View_Pyramid[0]; }
    Vector_3D_Class *Get_View_Pyramid() { return View_Pyramid; }
    Vector_3D_Class *Get_Frustrum() { return Frustrum_Corners; }
    void Get_Viewport(float &x0, float &y0, float &x1, float &y1);
    void Get_Camera_to_Screen_Constants(float &xc, float &xs, float &yc, float &ys);
    void x_Reflect() { Xscale = -Xscale; }
    void y_Reflect() { Yscale = -Yscale; }
    int Get_Width() const { return Screen.right - Screen.left + 1; }
    int Get_Height() const { return Screen.bottom - Screen.top + 1; }
    int Get_Pitch() const { return Buffer->Get_Width(); }
    Graphic_Buffer_Class *Get_Graphic_Buffer() { return Buffer; }
    GRAPHIC_BUFFER *Lock_Buffer() { return Buffer->Lock_Buffer(); }
    void Unlock_Buffer() {}
    void registerDevice(Video_Device_Class *device) { Device = device; }
    int Get_Poly_Count();
    static void SetStoreBuffers(bool on) { StoreBuffers = on; }

    // Visibility.
    int Sphere_Test(SPHERE &s);
    int Sphere_Test2(Vector_3D_Class &centre, double radius, Vector_3D_Class &out);
    int Box_Occlude_Test(BBOX &b);
    void ResetOcclusionMap() { Occlusion_Map->Reset(); }
    void SetOcclusionTest(bool on) { Occlusion_Test = AutorizeOcclusion ? on : false; }
    bool IsOcclusionTestOn() const { return Occlusion_Test; }
    static void AutorizeOcclusionUsage(bool on) { AutorizeOcclusion = on; }

    // Lights.
    void Add_Light(CLight_Class *light);
    void Remove_Light(CLight_Class *light);
    void Switch_Light(const char *name, bool on);
    int GetTotalLights() const { return Light_Count; }
    CLight_Class **GetLightArray() { return Lights; }
    void Set_Directional_Light(double ambient, double diffuse, double dx, double dy, double dz, unsigned char red,
                               unsigned char green, unsigned char blue);
    CDirectional_Light *Get_Directional_Light() { return Sun_Light; }
    void Get_Directional_Light(double &ambient, double &diffuse, double &dx, double &dy, double &dz,
                               unsigned char &red, unsigned char &green, unsigned char &blue);
    CDirectional_Light *GetNightVisionLight() { return Starlight_Scope; }
    // The mesh's lit colours (one packed word per normal, 16 bytes apart)
    // in the vertex pool.
    void *Apply_Lights(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &transform, SHORT_VECTOR_3D &point, bool flag);
    static void AutorizeSpecularUsage(bool on) { AutorizeSpecular = on; }
    static void Set_Specular_Light(int on);
    static int Specular_Enable();
    void SetNightVision(bool on) { Night_Vision = on; }
    bool IsItNightVision() const { return Night_Vision; }

    // Fog.
    uint32_t ComputeFog(float distance);
    uint32_t ComputeZFog(float w);
    static uint32_t create_composite(uint32_t colour, uint32_t fog)
    {
        return (colour & 0x00FFFFFF) | (fog & 0xFF000000);
    }

    // Shake: the rotation offsets applied after the view transform.
    void ApplyCameraVibration();

    // Builds the shared colour table and aligns the scratch pool; every
    // camera constructor runs it.
    static void Init_Clipping_Tables();
    // The colour t/256 of the way from c0 to c1, byte by byte.
    unsigned int Interpolate_Color_Quad(unsigned int t, unsigned int c0, unsigned int c1);
    // Clips a projected polygon to the viewport: poly itself when nothing
    // needs clipping, the clipped polygon in the pool, or null (count 0).
    _D3DTLVERTEX *Clip_2D_Poly(_D3DTLVERTEX *poly, int &count);
    // Clips a camera-space polygon in 3D, projects it, clips it in 2D and
    // writes the result over poly (which must have room for the grown
    // polygon); the vertex count, or 0 when nothing is to be drawn.
    int Clip_3D_Poly(_D3DTLVERTEX *poly, int count);
    // Copies an already projected polygon to dst in buffer coordinates.
    int Project_2D_Polygon(_D3DTLVERTEX *dst, _D3DTLVERTEX *src, int count);
    // Projects in place without clipping: every vertex must fall inside the
    // viewport and the depth range.
    int Project_3D_Polygon(_D3DTLVERTEX *poly, int count);

    CEnvVibration *Shake_X, *Shake_Y, *Shake_Z, *Shake_Yaw, *Shake_Pitch, *Shake_Roll;
    int Xadd, Yadd;
    float Vp_x0, Vp_y0, Vp_x1, Vp_y1;
    float Xcenter, Ycenter;
    float Xscale, Yscale;
    float Zbias;
    float Zadd, Zscale;
    float Tan_Half_Fov;
    float Aspect;
    float Zoom;
    float Max_Depth;
    float Min_Depth;
    int Poly_Count;
    int Viewport_Mode;
    PANE Screen;
    FOG Fog;
    Video_Device_Class *Device;
    Graphic_Buffer_Class *Buffer;
    Matrix_3D_Class View;
    Plane_Class Frustrum_Planes[6];
    Vector_3D_Class Frustrum_Corners[FRUSTUM_CORNERS];   // near-plane corners, then far-plane corners
    Vector_3D_Class View_Pyramid[5];
    double Yaw_Offset, Pitch_Offset, Roll_Offset;
    int Max_Lights;
    int Light_Count;
    int Active_Light_Count;
    CLight_Class **Lights;
    CLight_Class **Active_Lights;
    bool Light_Option;
    COcclusionMap *Occlusion_Map;
    bool Occlusion_Test;
    float Occlusion_Xscale, Occlusion_Yscale;
    bool Night_Vision;

    static CDirectional_Light *Sun_Light;
    static CDirectional_Light *Starlight_Scope;
    static int8_t Color_Table[COLOR_TABLE_SIZE];
    static unsigned char Clip_Scrach_Buffer[CLIP_SCRATCH_SIZE];
    static _D3DTLVERTEX *Clippoly_Pool;
    static bool StoreBuffers;
    static bool AutorizeOcclusion;
    static bool AutorizeSpecular;

private:
    void Build_Frustrum_Corners(float sx, float sy);
    void Build_Frustrum_Planes();
    void Build_Depth_Mapping();
    void Set_Projection_Scales();
    void Draw_Occlusion_Rect(int x0, int y0, int x1, int y1, int result);
    int Sphere_Test_Camera_Space(const Vector_3D_Class &q, double r);
    static void Make_Shared_Lights();
    int Clip_3D_Passes(_D3DTLVERTEX *&poly, int count);
    int Project_Into_Pool(const _D3DTLVERTEX *poly, int count);
};

// Draw the occlusion test rectangles.
extern bool ShowOcclusionMap;
// A sink for cache-warming reads of destination vertices.
extern int Warm_Cache;
// Specular highlights while non-zero.
extern int Specular_Light_Enable;
// The camera's night vision, for the mesh being lit.
extern bool LightNightVision;
