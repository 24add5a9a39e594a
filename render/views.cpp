#include "render/views.h"

#include "host/mt7_log.h"
#include "models/animation.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "render/render_links.h"
#include "util/processor.h"
#include "util/timers.h"

#include <algorithm>
#include <cmath>

Camera_Class *View_Class::My_Camera = nullptr;
Hierarchy_Object_Class *View_Class::My_Object = nullptr;
bool Follow_Path_Class::Path_State_Flag = false;

namespace {

constexpr double MIN_ZOOM = 2.0;
constexpr double MIN_ZOOM_STEP = 0.05, MAX_ZOOM_STEP = 1.0;
constexpr double MAX_MAX_ZOOM = 200.0;
constexpr int SIGHT_SAMPLES = 16;
constexpr double SIGHT_CLEARANCE = 0.0625 * 2.2;   // of the near plane's half height, per sample
constexpr double VIEWS_TINY = 0.00001;
constexpr float MIN_DURATION = 0.00001f;
// Squared ground step per frame below which a path counts as standing
// still: it is then played at ten frames per second per unit of speed.
constexpr float MIN_GROUND_STEP2 = 0.01f;
constexpr float PATH_END_STEPS = 2.0f;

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

// The part's transform up to the root of its part tree.
Matrix_3D_Class Root_Transform(Hierarchy_Object_Class &part)
{
    return part.Find_Parent_Transform(&part, nullptr);
}

void Set_Position(Matrix_3D_Class &m, const Vector_3D_Class &position)
{
    m.p[0] = position.x;
    m.p[1] = position.y;
    m.p[2] = position.z;
}

// The centre of the object's bounding sphere in world coordinates.
Vector_3D_Class World_Centre(Object_Class &object)
{
    SPHERE s = object.Get_bSphere();
    Vector_3D_Class local(s.x, s.y, s.z), centre;
    object.Get_Transform()->Vector_Transform(&centre, &local, 1);
    return centre;
}

bool Nearly_Parallel(const Vector_3D_Class &a, const Vector_3D_Class &b)
{
    return (a * b).Mag() <= VIEWS_TINY * a.Mag() * b.Mag();
}

// The frame at `position` whose z axis is `forward` (so that the camera
// looks back along it), rolled to keep y up. A forward of no length says
// nothing about where to look: the camera keeps `last`'s rotation. A
// vertical one says nothing about the roll: `last`'s y axis chooses it, or
// its z axis when that y is vertical too.
Matrix_3D_Class Look_From(const Vector_3D_Class &position, const Vector_3D_Class &forward,
                          const Matrix_3D_Class &last)
{
    Matrix_3D_Class m = last;
    Set_Position(m, position);
    if (forward.Mag() <= VIEWS_TINY)
        return m;
    const Vector_3D_Class ups[] = {Vector_3D_Class(0.0, 1.0, 0.0), last.Row(1), last.Row(2)};
    for (const Vector_3D_Class &up : ups)
        if (!Nearly_Parallel(forward, up))
            return Matrix_3D_Class(position, forward, up);
    return m;
}

// A player of `path` at its start, paced so that the camera covers about
// `speed` world units per second along the ground.
Animation_Class *Make_Path_Player(ANIMATION_DATA &path, float speed)
{
    Animation_Class *player = new Animation_Class(path, 0.0f);
    Vector_3D_Class v = player->Meters_per_Frames();
    float q = static_cast<float>(v.x * v.x + v.z * v.z);
    if (q < MIN_GROUND_STEP2)
        q = MIN_GROUND_STEP2;
    float fps = static_cast<float>(speed * rsqrt(q));
    // A speed from a script that is not a finite number would stop the
    // player; the path is held at its start instead.
    if (!std::isfinite(fps)) {
        mt7_log(1, "views: camera path speed %g is not a finite number; the path is held still\n", speed);
        fps = 0.0f;
    }
    player->Set_Frame_Rate(fps);
    player->Set_Frame(0.0f);
    return player;
}

void Release_Player(Animation_Class *&player)
{
    if (player != nullptr)
        player->Release();
    player = nullptr;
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

void View_Class::Set_Object(Hierarchy_Object_Class *object)
{
    Replace_Ref(My_Object, object);
}

bool View_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &,
                               CTerrain &)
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
    if (d.Mag() <= VIEWS_TINY)
        return true;
    Vector_3D_Class step = (1.0 / SIGHT_SAMPLES) * d;
    double clearance = std::fabs(camera.Get_Frustrum()[0].y) * SIGHT_CLEARANCE;

    double lowest = 0.0;
    bool blocked = false;
    Vector_3D_Class block(0.0, 0.0, 0.0);
    for (int i = 0; i < SIGHT_SAMPLES; i++) {
        Vector_3D_Class p = centre + static_cast<double>(i) * step;
        Plane_Class plane;
        double e = p.y - Render_GetLinks().Find_Floor(terrain, p.x, p.y, p.z, plane) - i * clearance;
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
    if (h.Mag() <= VIEWS_TINY)
        return true;

    f = Matrix_3D_Class(-theta, -h.z, 0.0, h.x);
    Vector_3D_Class turned = f.Rotate_Vector(centre);
    Vector_3D_Class pos = turned.Mag() <= VIEWS_TINY ? centre : centre - turned;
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
    bool (*const pressed)(Camera_Control) = Render_GetLinks().Control_Pressed;
    if (pressed(CAMERA_CONTROL_LEFT)) {
        m_Heading -= m_HeadingStep;
        m_Heading = Fmod(m_Heading, m_HeadingRange);
    }
    if (pressed(CAMERA_CONTROL_RIGHT)) {
        m_Heading += m_HeadingStep;
        m_Heading = Fmod(m_Heading, m_HeadingRange);
    }
    if (pressed(CAMERA_CONTROL_UP)) {
        m_Pitch += m_PitchStep;
        if (m_Pitch > m_MaxPitch)
            m_Pitch = m_MaxPitch;
    }
    if (pressed(CAMERA_CONTROL_DOWN)) {
        m_Pitch -= m_PitchStep;
        if (m_Pitch <= m_MinPitch)
            m_Pitch = m_MinPitch;
    }
    if (pressed(CAMERA_CONTROL_ZOOM_IN)) {
        m_Zoom -= m_ZoomStep;
        if (m_Zoom < MIN_ZOOM)
            m_Zoom = MIN_ZOOM;
    }
    if (pressed(CAMERA_CONTROL_ZOOM_OUT)) {
        m_Zoom += m_ZoomStep;
        if (m_Zoom > m_MaxZoom)
            m_Zoom = m_MaxZoom;
    }
}

bool Chase_View_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object, Hierarchy_Object_Class &,
                                     CTerrain &terrain)
{
    Set_Camera(&camera);
    Set_Object(&object);

    Vector_3D_Class centre = World_Centre(object);
    double p = m_PitchFilter.Update(m_Pitch);
    double distance = m_ZoomFilter.Update(m_Zoom) * object.Get_bSphere().radius;
    double cp = std::cos(p), sp = std::sin(p);
    Matrix_3D_Class r1 = Rotation(1, 0, 0, 0, cp, -sp, 0, sp, cp, Vector_3D_Class(0, distance * sp, distance * cp));
    double h = m_HeadingFilter.Update(m_Heading);
    double ch = std::cos(h), sh = std::sin(h);
    Matrix_3D_Class r2 = Rotation(ch, 0, sh, 0, 1, 0, -sh, 0, ch, Vector_3D_Class(0, 0, 0));

    Matrix_3D_Class f = Root_Transform(object);
    Set_Position(f, centre);
    Matrix_3D_Class t = r1 * r2 * f;

    if (!Render_GetLinks().Is_Space(terrain) && !Is_LineofSight_Free(f, t, centre, camera, terrain)) {
        t = t * f;
        m_Pitch = std::acos(Clamp_Unit(t.m[1][1]));
        m_PitchFilter.Update(m_Pitch);
    }
    camera.Set_Transform(t);
    return true;
}

OnBoard_View_Class::OnBoard_View_Class(Hierarchy_Object_Class *part)
{
    if (part != nullptr)
        Attach(part);
}

OnBoard_View_Class::~OnBoard_View_Class()
{
    Detach(m_Part);
}

void OnBoard_View_Class::Attach(Hierarchy_Object_Class *part)
{
    Detach(m_Part);
    m_Part = part;
    for (Hierarchy_Object_Class *p = part; p != nullptr; p = p->Get_Parent())
        p->Add_Ref();
}

void OnBoard_View_Class::Detach(Hierarchy_Object_Class *part)
{
    // Only the attached part's chain carries our references. The part goes
    // first: its ancestors keep it alive until the root's release.
    if (part == nullptr || part != m_Part)
        return;
    for (Hierarchy_Object_Class *p = part; p != nullptr;) {
        Hierarchy_Object_Class *parent = p->Get_Parent();
        p->Release();
        p = parent;
    }
    m_Part = nullptr;
}

// The camera sits exactly on the part and is pushed nowhere: what keeps it
// out of a unit standing in front is the collision between the two units'
// hulls, and the cockpit camera's near plane (0.2 m, the least a camera
// takes) hides only what lies closer than that. A unit pressed
// closer than its hull allows is seen from inside.
bool OnBoard_View_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &, Hierarchy_Object_Class &,
                                       CTerrain &)
{
    if (m_Part == nullptr)
        return false;
    Set_Camera(&camera);
    Set_Object(m_Part);
    Matrix_3D_Class t = Root_Transform(*m_Part);
    camera.Set_Transform(t);
    return true;
}

Follow_Path_Class::Follow_Path_Class()
{
    Path_State_Flag = false;
}

Follow_Path_Class::~Follow_Path_Class()
{
    Release_Player(m_PathAnimation);
    Release_Player(m_TargetAnimation);
}

void Follow_Path_Class::Set_Path(float speed, ANIMATION_DATA *path, float targetSpeed, ANIMATION_DATA *targetPath,
                                 Object_Class *, int completionState, int abortionState, float duration)
{
    m_CompletionState = completionState;
    m_AbortionState = abortionState;
    // The new players take their data before the old ones let theirs go: a
    // path may be replayed from the data only the old player still holds.
    Animation_Class *player = path != nullptr ? Make_Path_Player(*path, speed) : nullptr;
    Animation_Class *target_player = targetPath != nullptr ? Make_Path_Player(*targetPath, targetSpeed) : nullptr;
    Release_Player(m_PathAnimation);
    Release_Player(m_TargetAnimation);
    m_PathAnimation = player;
    m_TargetAnimation = target_player;
    Path_State_Flag = false;
    m_Timed = false;
    if (duration > MIN_DURATION) {
        m_Duration = duration;
        m_Timed = true;
    }
}

bool Follow_Path_Class::Operation_Complete()
{
    if (m_Timed)
        return m_Duration < MIN_DURATION;
    return Path_State_Flag;
}

float Follow_Path_Class::Begin_Frame(Camera_Class &camera, Hierarchy_Object_Class &object)
{
    Set_Camera(&camera);
    Set_Object(&object);
    float dt = static_cast<float>(Timer.Time_Step());
    if (m_Timed)
        m_Duration -= dt;
    return dt;
}

bool Follow_Path_Class::Has_Frames(const Animation_Class *animation)
{
    return animation != nullptr && animation->Get_Key_Frames_Data()->Frame_Count >= 1;
}

bool Follow_Path_Class::Path_Ended(const Animation_Class *animation, float dt)
{
    // A missing path, or one without frames, has nothing to fly: it ends at
    // once, so that the operation completes rather than waiting forever.
    if (!Has_Frames(animation))
        return true;
    float inv = animation->Get_Inv_Frame_Count();
    float from = 1.0f - PATH_END_STEPS * animation->Get_Frame_Rate() * dt * inv;
    return Circular_Range_Compare(from, 1.0f, animation->Get_Current_Frame() * inv) >= 0;
}

void Follow_Path_Constant_View_Vector_Class::Set_Path(float speed, ANIMATION_DATA *path, float targetSpeed,
                                                      ANIMATION_DATA *targetPath, Object_Class *target,
                                                      int completionState, int abortionState, float duration)
{
    Follow_Path_Class::Set_Path(speed, path, targetSpeed, targetPath, target, completionState, abortionState,
                                duration);
    if (m_PathAnimation == nullptr)
        return;
    m_PathAnimation->Next_Frame(nullptr, m_ViewMatrix, 0.0f);
    // The view direction is the target path's first orientation.
    if (m_TargetAnimation != nullptr)
        m_TargetAnimation->Next_Frame(nullptr, m_ViewMatrix, 0.0f);
}

bool Follow_Path_Class::Step_Path(Camera_Class &camera, Hierarchy_Object_Class &object, Matrix_3D_Class &pose)
{
    float dt = Begin_Frame(camera, object);
    if (Path_Ended(m_PathAnimation, dt)) {
        Path_State_Flag = true;
        return false;
    }
    m_PathAnimation->Next_Frame(nullptr, pose, dt);
    return true;
}

bool Follow_Path_Constant_View_Vector_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object,
                                                           Hierarchy_Object_Class &, CTerrain &)
{
    if (Step_Path(camera, object, m_PathMatrix)) {
        Set_Position(m_ViewMatrix, m_PathMatrix.Position());
        camera.Set_Transform(m_ViewMatrix);
    }
    return true;
}

bool Follow_Path_With_Orientation_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object,
                                                       Hierarchy_Object_Class &, CTerrain &)
{
    if (Step_Path(camera, object, m_ViewMatrix))
        camera.Set_Transform(m_ViewMatrix);
    return true;
}

bool Follow_Path_Target_Path_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object,
                                                  Hierarchy_Object_Class &, CTerrain &)
{
    float dt = Begin_Frame(camera, object);
    bool camera_ended = Path_Ended(m_PathAnimation, dt);
    bool target_ended = Path_Ended(m_TargetAnimation, dt);
    // Both paths are needed: without either there is nothing to look along.
    if ((camera_ended && target_ended) || !Has_Frames(m_PathAnimation) || !Has_Frames(m_TargetAnimation)) {
        Path_State_Flag = true;
        return true;
    }
    Matrix_3D_Class last = m_ViewMatrix;
    // A path that has ended holds its last point while the other runs on.
    m_PathAnimation->Next_Frame(nullptr, m_ViewMatrix, camera_ended ? 0.0f : dt);
    m_TargetAnimation->Next_Frame(nullptr, m_PathMatrix, target_ended ? 0.0f : dt);
    Vector_3D_Class eye = m_ViewMatrix.Position();
    m_ViewMatrix = Look_From(eye, eye - m_PathMatrix.Position(), last);
    camera.Set_Transform(m_ViewMatrix);
    return true;
}

Follow_Path_Target_Object_Class::~Follow_Path_Target_Object_Class()
{
    Release_Target();
}

void Follow_Path_Target_Object_Class::Release_Target()
{
    if (m_Target != nullptr)
        m_Target->Release();
    m_Target = nullptr;
}

void Follow_Path_Target_Object_Class::Set_Path(float speed, ANIMATION_DATA *path, float targetSpeed,
                                               ANIMATION_DATA *targetPath, Object_Class *target,
                                               int completionState, int abortionState, float duration)
{
    Follow_Path_Class::Set_Path(speed, path, targetSpeed, targetPath, target, completionState, abortionState,
                                duration);
    if (m_PathAnimation != nullptr)
        m_PathAnimation->Next_Frame(nullptr, m_ViewMatrix, 0.0f);
    Replace_Ref(m_Target, target);
}

bool Follow_Path_Target_Object_Class::Update_Camera(Camera_Class &camera, Hierarchy_Object_Class &object,
                                                    Hierarchy_Object_Class &, CTerrain &)
{
    float dt = Begin_Frame(camera, object);
    if (m_Target == nullptr || Path_Ended(m_PathAnimation, dt)) {
        Path_State_Flag = true;
        Release_Target();
        return true;
    }
    Matrix_3D_Class last = m_ViewMatrix;
    m_PathAnimation->Next_Frame(nullptr, m_ViewMatrix, dt);
    Vector_3D_Class eye = m_ViewMatrix.Position();
    m_ViewMatrix = Look_From(eye, eye - World_Centre(*m_Target), last);
    camera.Set_Transform(m_ViewMatrix);
    return true;
}
