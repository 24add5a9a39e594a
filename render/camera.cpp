/*
 * Sets up a perspective camera over a screen buffer and tells which spheres and boxes it can see.
 * Set_Viewport and Set_Clipping_Rect turn a rectangle into a centre and scales, from which come
 * the frustum corners, then the planes, then the depth mapping. Set_Transform carries the far
 * corners into the world and keeps the inverse matrix, through which the sphere and box tests
 * bring their input into camera space. Points ahead of the camera have negative z there, so a
 * greater distance is a smaller number. The sun and starlight lights are static and shared between
 * cameras.
 */
#include "render/camera.h"

#include "render/float2int.h"
#include "render/light.h"

#include <cmath>
#include <initializer_list>

// Each camera that has a buffer drops one reference on both lights in its destructor.
CDirectional_Light *Camera_Class::Sun_Light = nullptr;
CDirectional_Light *Camera_Class::Starlight_Scope = nullptr;
bool Camera_Class::StoreBuffers = true;
bool Camera_Class::AutorizeOcclusion = true;
bool Camera_Class::AutorizeSpecular = true;

// When set, Box_Occlude_Test also draws each rectangle it has compared with the map; boxes settled
// by an early return are not drawn.
bool ShowOcclusionMap = false;

namespace {

// Depth mapping: the near plane maps to this depth and the far one to 1 - it.
constexpr double DEPTH_EPSILON = 1.0 / 16384.0;
// Widens the radius against the four side planes only: with radius 10, a centre that evaluates to
// -10.5 at a side plane still counts as touching, because -10.5 + 11 is not negative, while the
// near or far plane would reject it.
constexpr double SIDE_SPHERE_FACTOR = 1.1;
constexpr float OCCLUSION_MAP_W = 320.0f;
constexpr float OCCLUSION_MAP_H = 240.0f;
constexpr int OCCLUSION_LAST_X = 319;
constexpr int OCCLUSION_LAST_Y = 238;   // one row short of the map, as the test always was
// Start value of the search for a box's screen edges. A box wholly past it still ends up off the
// map: on a 640-wide screen, corners all at x = 20000 leave the minimum at 10000, which scales to
// column 5000, beyond the last one.
constexpr float BOX_START = 10000.0f;

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void order(int &a, int &b)
{
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
}

// Orders the rectangle's corners in place and clips a copy of it against
// the screen: Clip_Pane's result, negative when it lies wholly outside.
int order_and_clip(int &x0, int &y0, int &x1, int &y1, PANE screen, PANE &clipped)
{
    order(x0, x1);
    order(y0, y1);
    clipped = PANE{x0, y0, x1, y1};
    return Clip_Pane(&clipped, &screen);
}

// The plane through p, q, r, scaled to NORMALIZE_LENGTH.
Plane_Class plane_through(const Vector_3D_Class &p, const Vector_3D_Class &q, const Vector_3D_Class &r)
{
    const Vector_3D_Class u = q - p, v = r - p;
    Plane_Class plane;
    plane.Normal = Vector_3D_Class(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    plane.D = -plane.Normal.Dot_Product(p);
    const double len = plane.Normal.Mag();
    // Three points in a line give a zero normal, which is left unscaled to avoid a division by
    // zero.
    if (len > 0.0) {
        const double k = NORMALIZE_LENGTH / len;
        plane.Normal.Scale(k);
        plane.D *= k;
    }
    return plane;
}

}  // namespace

// The order of steps matters: the light limit is clamped before it sizes the arrays, and depths,
// field of view, aspect and zoom are set before Set_Viewport derives the scales and the frustum
// from them. Set_Transform follows because it reads the far corners. The field of view is in
// radians.
Camera_Class::Camera_Class(Graphic_Buffer_Class *buffer, float near_distance, float far_distance, float fov,
                           float aspect, float zoom, int max_lights, bool light_option)
    : Shake_X(nullptr), Shake_Y(nullptr), Shake_Z(nullptr), Shake_Yaw(nullptr), Shake_Pitch(nullptr),
      Shake_Roll(nullptr), Xadd(0), Yadd(0), Zbias(0), Zadd(0), Zscale(0), Poly_Count(0), Fog{},
      Device(nullptr), Buffer(buffer), View(), Yaw_Offset(0), Pitch_Offset(0), Roll_Offset(0),
      Light_Count(0), Active_Light_Count(0), Light_Option(light_option), Occlusion_Map(nullptr),
      Occlusion_Test(false), Night_Vision(false)
{
    Buffer->Add_Ref();
    Max_Lights = max_lights < CAMERA_MIN_LIGHTS ? CAMERA_MIN_LIGHTS
                 : max_lights > CAMERA_MAX_LIGHTS ? CAMERA_MAX_LIGHTS
                                                  : max_lights;
    Lights = new CLight_Class *[Max_Lights]();
    Active_Lights = new CLight_Class *[Max_Lights]();
    Make_Shared_Lights();

    // The distances may come with either sign; they are stored as negative z, so CAMERA_FAR_MIN is
    // the farthest far plane allowed, not the nearest.
    Max_Depth = clampf(-std::fabs(far_distance), CAMERA_FAR_MIN, CAMERA_FAR_MAX);
    Min_Depth = clampf(-std::fabs(near_distance), CAMERA_NEAR_MIN, CAMERA_NEAR_MAX);
    fov = clampf(fov, CAMERA_FOV_MIN, CAMERA_FOV_MAX);
    Tan_Half_Fov = std::tan(fov * 0.5f);
    Viewport_Mode = 1;
    Aspect = aspect;

    // Taken before any Set_Pane call of this camera narrows the buffer's pane, so that a later
    // viewport can grow back up to this rectangle.
    Screen = Buffer->Get_Pane();
    Vp_x0 = float(Screen.left);
    Vp_y0 = float(Screen.top);
    Vp_x1 = Screen.right + CAMERA_EDGE_EXTRA;
    Vp_y1 = Screen.bottom + CAMERA_EDGE_EXTRA;
    Zoom = clampf(zoom, CAMERA_MIN_ZOOM, CAMERA_MAX_ZOOM);
    Set_Viewport(int(Vp_x0), int(Vp_y0), int(Vp_x1), int(Vp_y1));
    Matrix_3D_Class identity;
    Set_Transform(identity);

    Init_Clipping_Tables();

    Occlusion_Map = new COcclusionMap;
    // Factors from screen pixels to map cells: a width of 640 gives 0.5, so screen x 200 falls in
    // column 100. The viewport methods do not update them.
    Occlusion_Xscale = OCCLUSION_MAP_W / float(Get_Width());
    Occlusion_Yscale = OCCLUSION_MAP_H / float(Get_Height());
    InitVibrations();
}

// Makes a bare camera, marked by its null Buffer. Set_Viewport, Set_Clipping_Rect and Set_Zoom go
// through the buffer and need a camera made by the other constructor.
Camera_Class::Camera_Class()
    : Shake_X(nullptr), Shake_Y(nullptr), Shake_Z(nullptr), Shake_Yaw(nullptr), Shake_Pitch(nullptr),
      Shake_Roll(nullptr), Xadd(0), Yadd(0), Vp_x0(0), Vp_y0(0), Vp_x1(0), Vp_y1(0), Xcenter(0), Ycenter(0),
      Xscale(0), Yscale(0), Zbias(0), Zadd(0), Zscale(0), Tan_Half_Fov(1), Aspect(1), Zoom(1),
      Max_Depth(CAMERA_FAR_MAX), Min_Depth(CAMERA_NEAR_MAX), Poly_Count(0), Viewport_Mode(1), Screen{0, 0, 0, 0},
      Fog{}, Device(nullptr), Buffer(nullptr), View(), Yaw_Offset(0), Pitch_Offset(0), Roll_Offset(0),
      Max_Lights(0), Light_Count(0), Active_Light_Count(0), Lights(nullptr), Active_Lights(nullptr),
      Light_Option(false), Occlusion_Map(nullptr), Occlusion_Test(false), Occlusion_Xscale(0),
      Occlusion_Yscale(0), Night_Vision(false)
{
    for (Vector_3D_Class &corner : Frustrum_Corners)
        corner = Vector_3D_Class(0.0, 0.0, 0.0);
    for (Vector_3D_Class &corner : View_Pyramid)
        corner = Vector_3D_Class(0.0, 0.0, 0.0);
    Init_Clipping_Tables();
}

Camera_Class::~Camera_Class()
{
    if (!Buffer)
        return;   // a bare camera holds nothing
    delete Shake_X;
    delete Shake_Y;
    delete Shake_Z;
    delete Shake_Yaw;
    delete Shake_Pitch;
    delete Shake_Roll;
    // Null slots are skipped. The entries of Active_Lights get no Release of their own; only that
    // array is freed.
    for (int i = 0; i < Light_Count; ++i)
        if (Lights[i])
            Lights[i]->Release();
    delete[] Lights;
    delete[] Active_Lights;
    // Cleared once Release returns 0, so that the static pointer does not outlast the light.
    if (Sun_Light && Sun_Light->Release() == 0)
        Sun_Light = nullptr;
    if (Starlight_Scope && Starlight_Scope->Release() == 0)
        Starlight_Scope = nullptr;
    Buffer->Release();
    delete Occlusion_Map;
}

// View and projection.

void Camera_Class::Set_Projection_Scales()
{
    // Both scales start from Xcenter, so the vertical one follows the width and Aspect corrects
    // it. With Xcenter 320, Zoom 2, Tan_Half_Fov 0.5 and Aspect 1 they are 1280 and -1280. Xscale
    // is positive only until Set_Frustrum flips it.
    Xscale = Xcenter * Zoom / Tan_Half_Fov;
    Yscale = -Xcenter * Zoom * Aspect / Tan_Half_Fov;
}

// Makes the rectangle the whole picture: centre and scales come from its own size, and the edges
// are kept relative to its corner, with Xadd and Yadd holding the offset. A rectangle wholly off
// the screen returns the negative clip result and changes nothing.
int Camera_Class::Set_Viewport(int x0, int y0, int x1, int y1)
{
    PANE rect;
    const int result = order_and_clip(x0, y0, x1, y1, Screen, rect);
    if (result < 0)
        return result;
    Viewport_Mode = 1;
    Buffer->Set_Pane(rect.left, rect.top, rect.right, rect.bottom);
    const PANE pane = Buffer->Get_Pane();
    Vp_x0 = Vp_y0 = 0.0f;
    Xadd = pane.left;
    Yadd = pane.top;
    Vp_x1 = float(pane.right - pane.left) + CAMERA_EDGE_EXTRA;
    Vp_y1 = float(pane.bottom - pane.top) + CAMERA_EDGE_EXTRA;
    const int w = int(Vp_x1), h = int(Vp_y1);
    Xcenter = float(w + 1) * 0.5f;
    Ycenter = float(h + 1) * 0.5f;
    Set_Projection_Scales();
    Set_Frustrum();
    return result;
}

// Limits drawing to a rectangle while keeping the projection of the full screen. Edges stay in
// screen coordinates, so Xadd and Yadd are 0. As in Set_Viewport, a negative clip result leaves
// the camera unchanged.
int Camera_Class::Set_Clipping_Rect(int x0, int y0, int x1, int y1)
{
    PANE rect;
    const int result = order_and_clip(x0, y0, x1, y1, Screen, rect);
    if (result < 0)
        return result;
    Viewport_Mode = 0;
    const int ws = Screen.right - Screen.left + 1, hs = Screen.bottom - Screen.top + 1;
    // The ordered rectangle, not the clipped one: the buffer clips it itself.
    Buffer->Set_Pane(x0, y0, x1, y1);
    const PANE pane = Buffer->Get_Pane();
    Xadd = Yadd = 0;
    Vp_x0 = float(pane.left);
    Vp_y0 = float(pane.top);
    Vp_x1 = pane.right + CAMERA_EDGE_EXTRA;
    Vp_y1 = pane.bottom + CAMERA_EDGE_EXTRA;
    // The centre ignores the rectangle, which therefore crops the picture instead of rescaling it:
    // on a screen from 0 to 639, Xcenter is 320 for any rectangle, and one lying to one side gives
    // a lopsided frustum.
    Xcenter = float(ws) * 0.5f;
    Ycenter = float(hs) * 0.5f;
    Set_Projection_Scales();
    Set_Frustrum();
    return result;
}

// Zoom is stored first because both setters read it when they rebuild the scales and the far
// plane. Going through the setter of the current mode keeps that mode.
void Camera_Class::Set_Zoom(float zoom)
{
    Zoom = clampf(zoom, CAMERA_MIN_ZOOM, CAMERA_MAX_ZOOM);
    // A viewport's edges are kept relative to its pane: the pane's origin is
    // added back, so that zooming leaves the viewport where it was.
    if (Viewport_Mode == 1)
        Set_Viewport(Xadd + int(Vp_x0), Yadd + int(Vp_y0), Xadd + int(Vp_x1), Yadd + int(Vp_y1));
    else
        Set_Clipping_Rect(int(Vp_x0), int(Vp_y0), int(Vp_x1), int(Vp_y1));
}

// Undoes the projection for the four screen corners at the near depth (entries 0 to 3) and the far
// depth (4 to 7), each in the order left-top, right-top, right-bottom, left-bottom.
// Build_Frustrum_Planes and Set_Transform rely on this layout. Expects sx before its sign flip.
void Camera_Class::Build_Frustrum_Corners(float sx, float sy)
{
    const double l = int(Vp_x0) - Xcenter, t = int(Vp_y0) - Ycenter;
    const double r = int(Vp_x1) - Xcenter, b = int(Vp_y1) - Ycenter;
    // Zooming in pushes the far plane out in proportion, up to CAMERA_FAR_MIN. Build_Depth_Mapping
    // repeats this calculation, and the two must agree.
    double f = double(Max_Depth) * Zoom;
    if (f < CAMERA_FAR_MIN)
        f = CAMERA_FAR_MIN;
    const double depths[2] = {Min_Depth, f};
    for (int k = 0; k < 2; ++k) {
        const double z = depths[k];
        Vector_3D_Class *c = Frustrum_Corners + 4 * k;
        c[0] = Vector_3D_Class(l * z / sx, t * z / sy, z);
        c[1] = Vector_3D_Class(r * z / sx, t * z / sy, z);
        c[2] = Vector_3D_Class(r * z / sx, b * z / sy, z);
        c[3] = Vector_3D_Class(l * z / sx, b * z / sy, z);
    }
}

void Camera_Class::Build_Frustrum_Planes()
{
    const Vector_3D_Class o(0, 0, 0);
    const Vector_3D_Class *p = Frustrum_Corners, *q = Frustrum_Corners + 4;
    Frustrum_Planes[PLANE_LEFT] = plane_through(o, q[0], q[3]);
    Frustrum_Planes[PLANE_RIGHT] = plane_through(o, q[1], q[2]);
    Frustrum_Planes[PLANE_TOP] = plane_through(o, q[0], q[1]);
    Frustrum_Planes[PLANE_BOTTOM] = plane_through(o, q[2], q[3]);
    Frustrum_Planes[PLANE_FAR] = plane_through(q[0], q[1], q[2]);
    Frustrum_Planes[PLANE_NEAR] = plane_through(p[0], p[1], p[2]);
    // The inside is the side of the view pyramid's centroid.
    const Vector_3D_Class m = 0.2 * (q[0] + q[1] + q[2] + q[3] + o);
    for (Plane_Class &plane : Frustrum_Planes) {
        // Flipping here makes the order of the three points given to plane_through irrelevant. The
        // near plane relies on the centroid, at 0.8 of the far depth, lying beyond it.
        if (plane.Evalue(m) < 0) {
            plane.Normal.Scale(-1.0);
            plane.D = -plane.D;
        }
    }
}

void Camera_Class::Build_Depth_Mapping()
{
    const double e = DEPTH_EPSILON;
    const double n = std::fabs(Min_Depth);
    double far_z = double(Max_Depth) * Zoom;
    if (far_z < CAMERA_FAR_MIN)
        far_z = CAMERA_FAR_MIN;
    const double f = std::fabs(far_z);
    // Here fp is an adjusted far distance that leaves a margin of e at both ends. With depth =
    // Zadd + Zscale / d, a distance d = n gives e and d = f gives 1 - e.
    const double fp = n * f * (1.0 - 2.0 * e) / (n - 2.0 * e * f);
    Zadd = float(fp / (fp - n) + e);
    Zscale = float(fp * n / (n - fp));
    Zbias = 0.0f;
}

// Must run once after each Set_Projection_Scales, since it flips the sign of Xscale; a second run
// in a row would mirror the corners and the projection.
void Camera_Class::Set_Frustrum()
{
    Build_Frustrum_Corners(Xscale, Yscale);
    Build_Frustrum_Planes();
    // Projection divides by -z, so the sign must change to bring a corner back to its edge. With
    // Xcenter and Xscale 320, the left edge at z = -100 has x = -320 * -100 / 320 = 100;
    // projected, 320 + 100 / 100 * -320 = 0.
    Xscale = -Xscale;
    Build_Depth_Mapping();
}

void Camera_Class::Set_Clipping(int far_distance)
{
    Max_Depth = clampf(-std::fabs(float(far_distance)), CAMERA_FAR_MIN, CAMERA_FAR_MAX);
    // Set_Frustrum has already flipped Xscale, so the minus restores the sign the corners need,
    // while the stored scale stays ready for projection.
    Build_Frustrum_Corners(-Xscale, Yscale);
    Build_Frustrum_Planes();
    Build_Depth_Mapping();
}

// Takes the camera's placement in the world. View_Pyramid becomes the eye followed by the four far
// corners in world space; a later change of zoom, viewport or far distance does not reach it until
// the next call.
void Camera_Class::Set_Transform(Matrix_3D_Class &m)
{
    View_Pyramid[0] = m.Position();
    m.Vector_Transform(View_Pyramid + 1, Frustrum_Corners + 4, 4);
    View = m.Inverse();
}

void Camera_Class::Get_Viewport(float &x0, float &y0, float &x1, float &y1)
{
    x0 = Vp_x0;
    y0 = Vp_y0;
    x1 = Vp_x1;
    y1 = Vp_y1;
}

void Camera_Class::Get_Camera_to_Screen_Constants(float &xc, float &xs, float &yc, float &ys)
{
    xc = Xcenter;
    xs = Xscale;
    yc = Ycenter;
    ys = Yscale;
}

// Reading resets the counter, so each call gives the count since the previous one.
int Camera_Class::Get_Poly_Count()
{
    const int count = Poly_Count;
    Poly_Count = 0;
    return count;
}

// Visibility.

int Camera_Class::Sphere_Test_Camera_Space(const Vector_3D_Class &q, double r)
{
    // The result is -1 when the sphere lies wholly outside one plane, 0 when it is inside all six
    // and 1 when it touches or crosses at least one.
    int result = 0;
    for (int i : {PLANE_NEAR, PLANE_FAR}) {
        // Both planes face along z: only their z components count.
        const double v = q.z * Frustrum_Planes[i].Normal.z + Frustrum_Planes[i].D;
        if (v + r < 0)
            return -1;
        if (v - r < 0)
            result |= 1;
    }
    const double rs = SIDE_SPHERE_FACTOR * r;
    for (int i : {PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM}) {
        const double v = Frustrum_Planes[i].Evalue(q);
        if (v + rs < 0)
            return -1;
        if (v - rs < 0)
            result |= 1;
    }
    return result;
}

int Camera_Class::Sphere_Test(SPHERE &s)
{
    Vector_3D_Class centre(s.x, s.y, s.z), q;
    View.Vector_Transform(&q, &centre, 1);
    return Sphere_Test_Camera_Space(q, s.radius);
}

// Also hands back the centre in camera space, which is filled in even when the sphere is rejected.
int Camera_Class::Sphere_Test2(Vector_3D_Class &centre, double radius, Vector_3D_Class &out)
{
    View.Vector_Transform(&out, &centre, 1);
    return Sphere_Test_Camera_Space(out, radius);
}

// Returns 1 when the box is hidden or off the map and 0 when it may be visible. It compares the
// screen rectangle around the eight projected corners, so a box is judged by an area at least as
// large as its own outline.
int Camera_Class::Box_Occlude_Test(BBOX &b)
{
    SHORT_VECTOR_3D corners[8];
    // The bits of i choose the corner: i = 5 takes x1, y0 and z1.
    for (int i = 0; i < 8; ++i)
        corners[i] = SHORT_VECTOR_3D{float(i & 1 ? b.x1 : b.x0), float(i & 2 ? b.y1 : b.y0),
                                     float(i & 4 ? b.z1 : b.z0)};
    View.Vector_Transform(corners, corners, 8);
    const float cx = Xadd + Xcenter, cy = Yadd + Ycenter;
    float min_x = BOX_START, max_x = -BOX_START, min_y = BOX_START, max_y = -BOX_START;
    for (const SHORT_VECTOR_3D &c : corners) {
        // A box that reaches the eye's plane has no screen rectangle: it
        // is never judged hidden.
        if (!(c.z < 0.0f))
            return 0;
        const float k = -1.0f / c.z;
        const float x = cx + k * c.x * Xscale, y = cy + k * c.y * Yscale;
        min_x = std::fmin(min_x, x), max_x = std::fmax(max_x, x);
        min_y = std::fmin(min_y, y), max_y = std::fmax(max_y, y);
    }
    int x0 = Float_To_Int(min_x * Occlusion_Xscale), x1 = Float_To_Int(max_x * Occlusion_Xscale);
    int y0 = Float_To_Int(min_y * Occlusion_Yscale), y1 = Float_To_Int(max_y * Occlusion_Yscale);
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > OCCLUSION_LAST_X ? OCCLUSION_LAST_X : x1;
    y1 = y1 > OCCLUSION_LAST_Y ? OCCLUSION_LAST_Y : y1;
    // Wholly beside the map after clamping: no cell to read, nothing to
    // see (the loops below would take a negative edge for a column).
    if (x1 < x0 || y1 < y0)
        return 1;

    int result = 1;
    // Hidden means that every mask tested is fully set in the map; one clear bit ends both loops.
    // Each word holds 32 columns: columns 100 to 150 lie in words 3 and 4.
    for (int y = y0; y <= y1 && result; ++y)
        for (int w = x0 / 32; w <= x1 / 32; ++w) {
            const uint32_t mask = Occlusion_Span_Mask(w, x0, x1);
            if ((Occlusion_Map->Bits[y][w] & mask) != mask) {
                result = 0;
                break;
            }
        }
    if (ShowOcclusionMap)
        Draw_Occlusion_Rect(x0, y0, x1, y1, result);
    return result;
}

void Camera_Class::Draw_Occlusion_Rect(int x0, int y0, int x1, int y1, int result)
{
    constexpr float DEPTH = -0.999001f;
    constexpr uint32_t VISIBLE = 0xFFF00005, OCCLUDED = 0xFF2800FF, SPECULAR = 0xFF000000;
    // Without room for the polygon the rectangle is just not drawn; the verdict of
    // Box_Occlude_Test is already settled.
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(Reserve_Polygon(nullptr, 8));
    if (!v)
        return;
    // The 320 x 240 map drawn over a 640 x 480 screen.
    const float xs[4] = {2.0f * x0, 2.0f * x1, 2.0f * x1, 2.0f * x0};
    const float ys[4] = {2.0f * y0, 2.0f * y0, 2.0f * y1, 2.0f * y1};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        v[i].sx = xs[i];
        v[i].sy = ys[i];
        v[i].sz = DEPTH;
        v[i].color = result ? OCCLUDED : VISIBLE;
        v[i].specular = SPECULAR;
        v[i].tu = us[i];
        v[i].tv = vs[i];
    }
    Check_In_Polygon(4, 1, 1);
}
