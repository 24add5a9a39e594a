#include "render/views.h"

#include "cockpit/input_binding.h"
#include "render/camera.h"
#include "render/object.h"
#include "terrain/terrain.h"
#include "util/processor.h"

#include <algorithm>
#include <cmath>

Camera_Class *View_Class::My_Camera = nullptr;
Object_Class *View_Class::My_Object = nullptr;

namespace {

constexpr double MIN_ZOOM = 2.0;
constexpr double MIN_ZOOM_STEP = 0.05, MAX_ZOOM_STEP = 1.0;
constexpr double MAX_MAX_ZOOM = 200.0;
constexpr int SIGHT_SAMPLES = 16;
constexpr double SIGHT_CLEARANCE = 0.0625 * 2.2;   // of the near plane's half height, per sample
constexpr double TINY = 0.00001;

double Clamp_Unit(double v)
{
    return std::min(1.0, std::max(-1.0, v));
}

Vector_3D_Class Normalized(Vector_3D_Class v)
{
    v.Normalize();
    return v;
}

// The rotation rows of `r`, with `position` as its position.
Matrix_3D_Class Rotation(double r00, double r01, double r02, double r10, double r11, double r12,
                         double r20, double r21, double r22, const Vector_3D_Class &position)
{
    Matrix_3D_Class m;
    const double rows[3][3] = {{r00, r01, r02}, {r10, r11, r12}, {r20, r21, r22}};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            m.m[r][c] = rows[r][c];
    m.p[0] = position.x;
    m.p[1] = position.y;
    m.p[2] = position.z;
    return m;
}

// The object's transform up to the root of its part tree. Objects carry no
// parents yet, so that is their own transform.
Matrix_3D_Class Root_Transform(Object_Class &object)
{
    return *object.Get_Transform();
}

template <class T> void Replace_Ref(T *&slot, T *value)
{
    if (slot == value)
        return;
    if (value != nullptr)
        value->Add_Ref();
    if (slot != nullptr)
        slot->Release();
    slot = value;
}

}  // namespace

View_Class::View_Class()
{
    // A fresh set of views starts without shared state; what an earlier set
    // held was released by its destructors.
    My_Camera = nullptr;
    My_Object = nullptr;
}

View_Class::~View_Class()
{
    Set_Camera(nullptr);
    Set_Object(nullptr);
}

void View_Class::Set_Camera(Camera_Class *camera)
{
    Replace_Ref(My_Camera, camera);
}

void View_Class::Set_Object(Object_Class *object)
{
    Replace_Ref(My_Object, object);
}

bool View_Class::Update_Camera(Camera_Class &camera, Object_Class &object, Object_Class &, CTerrain &)
{
    Set_Camera(&camera);
    Set_Object(&object);
    return true;
}

void View_Class::RestorePitch()
{
    m_Pitch = m_SavedPitch;
    m_PitchFilter.Set_Memories(m_Pitch, m_Pitch);
}

void View_Class::RestoreZoom()
{
    m_Zoom = m_SavedZoom;
    m_ZoomFilter.Set_Memories(m_Zoom, m_Zoom);
}

bool View_Class::Is_LineofSight_Free(Matrix_3D_Class &f, Matrix_3D_Class &t, Vector_3D_Class &centre,
                                     Camera_Class &camera, CTerrain &terrain)
{
    Vector_3D_Class d = t.Position() - centre;
    if (d.Mag() <= TINY)
        return true;
    Vector_3D_Class step = (1.0 / SIGHT_SAMPLES) * d;
    double clearance = std::fabs(camera.Get_Frustrum()[0].y) * SIGHT_CLEARANCE;

    double lowest = 0.0;
    bool blocked = false;
    Vector_3D_Class block(0.0, 0.0, 0.0);
    for (int i = 0; i < SIGHT_SAMPLES; i++) {
        Vector_3D_Class p = centre + static_cast<double>(i) * step;
        Plane_Class plane;
        double e = p.y - terrain.FindFloor_Ex(p.x, p.y, p.z, plane) - i * clearance;
        if (e < lowest) {
            lowest = e;
            block = p;
            blocked = true;
        }
    }
    if (!blocked)
        return true;

    Vector_3D_Class u = block - centre;
    u.y -= lowest;
    u.Normalize();
    Vector_3D_Class v = Normalized(t.Position() - centre);
    double theta = std::acos(Clamp_Unit(u.Dot_Product(v)));
    Vector_3D_Class h = Normalized(Vector_3D_Class(v.x, 0.0, v.z));
    // A camera straight above the centre has no horizontal direction to turn
    // about; nothing below it can block the line then.
    if (h.Mag() <= TINY)
        return true;

    f = Matrix_3D_Class(-theta, -h.z, 0.0, h.x);
    Vector_3D_Class turned = f.Rotate_Vector(centre);
    Vector_3D_Class pos = turned.Mag() <= TINY ? centre : centre - turned;
    f.p[0] = pos.x;
    f.p[1] = pos.y;
    f.p[2] = pos.z;
    return false;
}

Chase_View_Class::Chase_View_Class(double minPitch, double maxPitch, double pitchStep, double headingRange,
                                   double headingStep, double maxZoom, double zoomStep)
    : m_PitchStep(pitchStep), m_MinPitch(minPitch), m_MaxPitch(maxPitch), m_HeadingStep(headingStep),
      m_HeadingRange(headingRange), m_ZoomStep(std::min(MAX_ZOOM_STEP, std::max(MIN_ZOOM_STEP, zoomStep))),
      m_MaxZoom(std::min(MAX_MAX_ZOOM, std::max(MIN_ZOOM, maxZoom)))
{
    m_Heading = 0.0;
    m_Pitch = 0.0;
    m_Zoom = MIN_ZOOM;
    m_SavedPitch = 0.0;
    m_SavedZoom = MIN_ZOOM;
    m_HeadingFilter.Set_Memories(0.0, 0.0);
    m_PitchFilter.Set_Memories(0.0, 0.0);
    m_ZoomFilter.Set_Memories(MIN_ZOOM, MIN_ZOOM);
}

void Chase_View_Class::Update_Controls()
{
    if (Control_Pressed(gamectrlCameraLeft)) {
        m_Heading -= m_HeadingStep;
        m_Heading = Fmod(m_Heading, m_HeadingRange);
    }
    if (Control_Pressed(gamectrlCameraRight)) {
        m_Heading += m_HeadingStep;
        m_Heading = Fmod(m_Heading, m_HeadingRange);
    }
    if (Control_Pressed(gamectrlCameraUp)) {
        m_Pitch += m_PitchStep;
        if (m_Pitch > m_MaxPitch)
            m_Pitch = m_MaxPitch;
    }
    if (Control_Pressed(gamectrlCameraDown)) {
        m_Pitch -= m_PitchStep;
        if (m_Pitch <= m_MinPitch)
            m_Pitch = m_MinPitch;
    }
    if (Control_Pressed(gamectrlZoomIn)) {
        m_Zoom -= m_ZoomStep;
        if (m_Zoom < MIN_ZOOM)
            m_Zoom = MIN_ZOOM;
    }
    if (Control_Pressed(gamectrlZoomOut)) {
        m_Zoom += m_ZoomStep;
        if (m_Zoom > m_MaxZoom)
            m_Zoom = m_MaxZoom;
    }
}

bool Chase_View_Class::Update_Camera(Camera_Class &camera, Object_Class &object, Object_Class &, CTerrain &terrain)
{
    Set_Camera(&camera);
    Set_Object(&object);

    Matrix_3D_Class w = *object.Get_Transform();
    SPHERE s = object.Get_bSphere();
    Vector_3D_Class local(s.x, s.y, s.z), centre;
    w.Vector_Transform(&centre, &local, 1);

    double p = m_PitchFilter.Update(m_Pitch);
    double distance = m_ZoomFilter.Update(m_Zoom) * s.radius;
    double cp = std::cos(p), sp = std::sin(p);
    Matrix_3D_Class r1 = Rotation(1, 0, 0, 0, cp, -sp, 0, sp, cp, Vector_3D_Class(0, distance * sp, distance * cp));
    double h = m_HeadingFilter.Update(m_Heading);
    double ch = std::cos(h), sh = std::sin(h);
    Matrix_3D_Class r2 = Rotation(ch, 0, sh, 0, 1, 0, -sh, 0, ch, Vector_3D_Class(0, 0, 0));

    Matrix_3D_Class f = Root_Transform(object);
    f.p[0] = centre.x;
    f.p[1] = centre.y;
    f.p[2] = centre.z;
    Matrix_3D_Class t = r1 * r2 * f;

    if (!terrain.Is_Space() && !Is_LineofSight_Free(f, t, centre, camera, terrain)) {
        t = t * f;
        m_Pitch = std::acos(Clamp_Unit(t.m[1][1]));
        m_PitchFilter.Update(m_Pitch);
    }
    camera.Set_Transform(t);
    return true;
}

OnBoard_View_Class::OnBoard_View_Class(Object_Class *part)
{
    if (part != nullptr)
        Attach(part);
}

OnBoard_View_Class::~OnBoard_View_Class()
{
    if (m_Part != nullptr)
        Detach(m_Part);
}

void OnBoard_View_Class::Attach(Object_Class *part)
{
    if (m_Part != nullptr)
        Detach(m_Part);
    m_Part = part;
    if (part != nullptr)
        part->Add_Ref();
}

void OnBoard_View_Class::Detach(Object_Class *part)
{
    if (part != nullptr)
        part->Release();
    m_Part = nullptr;
}

bool OnBoard_View_Class::Update_Camera(Camera_Class &camera, Object_Class &, Object_Class &, CTerrain &)
{
    if (m_Part == nullptr)
        return false;
    Set_Camera(&camera);
    Set_Object(m_Part);
    Matrix_3D_Class t = Root_Transform(*m_Part);
    camera.Set_Transform(t);
    return true;
}
