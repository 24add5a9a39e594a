/*
 * Puts aiming marks on the screen by projecting a world point through the camera and submitting
 * the mark's mesh there as a 2D model. The standard and sniper marks use a point five metres along
 * the aim frame passed to the draw call; the lead mark uses the point its last Simulate stored, so
 * it needs that call first. The standard reticle also keeps an aiming beam firing along the frame,
 * and the sniper sight drives its camera's zoom. Meshes are shared, so each scaling is recorded to
 * keep a model from being scaled twice.
 */
#include "cockpit/reticles.h"

#include <algorithm>
#include <cstdio>

#include "aisystem/brain/ailib.h"
#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/aim_beam.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/mesh.h"
#include "terrain/terrain.h"

namespace {

constexpr double RT_LEAD_MODEL_SCALE = 400;
constexpr double RT_RETICLE_MODEL_SCALE = 200, RT_CENTER_TORSO_SCALE = 100, RT_FIRING_RANGE_SCALE = 200;
// Marks are drawn five metres ahead along the aim axis (frames look along
// minus their third row), turned half round to face the viewer.
constexpr double RT_AIM_POINT_DISTANCE = -5;
constexpr double RT_MARK_TURN = 3.1415922;
constexpr double RT_SNIPER_MODEL_SCALE = 40;
constexpr float RT_SNIPER_CAMERA_MIN_ZOOM = 0.5f, RT_SNIPER_CAMERA_MAX_ZOOM = 16;
// A step in and a step out nearly cancel: 0.75 * 1.3333 is about 0.99998.
constexpr float RT_SNIPER_MOUSE_IN = 0.75f, RT_SNIPER_MOUSE_OUT = 1.3333f;
constexpr float RT_SNIPER_TEXT_SIZE = 0.8f;

// Each reticle class scales its model on its first construction with the
// model (the model's geometry is shared through the mesh cache).
template <class Kind> void RT_Scale_Once(CInstrument *reticle, double factor)
{
    // One record exists per Kind, shared by its instances for the whole run.
    static Reticle_Model_Scale scale;
    scale.Apply(reticle, factor);
}

Reticle_Model_Scale RT_LeadModelScale;

}   // namespace

void Reticle_Model_Scale::Apply(Object_Class *reticle, double factor)
{
    const SINGLE_MESH_GEOMETRY *g = reticle ? reticle->Get_Geometry() : nullptr;
    // The address alone cannot reveal a mesh read afresh into the same place, so the radius is
    // compared too. With factor 200, a radius of 0.02 is recorded as 4; a fresh read shows 0.02
    // again and is scaled.
    if (!g || (g == geometry && g->bSphere.radius == radius))
        return;
    reticle->Scale_Geometry(factor);
    geometry = g;
    // Must be read after scaling: the earlier radius would not match on the next call, and the
    // model would grow again.
    radius = g->bSphere.radius;
}

CReticle::CReticle(const char *meshName, CFont *font_, Entity_Class *owner_) : CReticle(meshName, font_, owner_, 0, 0) {}

CReticle::CReticle(const char *meshName, CFont *font_, Entity_Class *owner_, unsigned width_, unsigned height_)
    : CReticle(meshName, font_, owner_, width_, height_, Own_Scale())
{
    // Scaling stays out of the tagged constructor so that a kind with its own factor can skip it;
    // otherwise the centre torso model would get 200 and then 100, a factor of 20000.
    RT_Scale_Once<CReticle>(this, RT_RETICLE_MODEL_SCALE);
}

CReticle::CReticle(const char *meshName, CFont *font_, Entity_Class *owner_, unsigned width_, unsigned height_,
                   Own_Scale)
    : CInstrument(meshName, width_, height_, font_), reticleOwner(owner_)
{
    Set_Label("RETICLE");
    int w, h;
    Instrument_Viewport_Size(w, h);
    SetScreenPos(static_cast<short>(w / 2), static_cast<short>(h / 2));
    // A 640 by 480 viewport puts the label at (380, 380).
    labelPos[0] = w / 2 + 60;
    labelPos[1] = h - 1 - 99;
    SetInstrumentColor(0, 255, 0, 255);
    // The sight is drawn in its own colour, never lit by the scene.
    Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
    const int count = Get_Linear_Array(parts);
    for (int i = 0; i < count; ++i)
        if (parts[i])
            *parts[i]->GetGameFlags() &= ~OBJ_FLAG_LIT;
    char beamMesh[] = "wtr10005.m";
    beam = new CAimBeam(beamMesh, owner_);
}

CReticle::~CReticle()
{
    // Released rather than deleted, because the bullet list may still hold the reference added in
    // Simulate.
    if (beam)
        beam->Release();
}

// Kinds without a lock report no target and ignore the setters; CLockingReticle overrides these.
bool CReticle::IsLocked()
{
    return false;
}
Entity_Class *CReticle::GetTargetEntity()
{
    return nullptr;
}
Entity_Class *CReticle::GetLastNetworkTarget()
{
    return nullptr;
}
void CReticle::SetLocked(bool) {}
void CReticle::SetTargetEntity(Entity_Class *) {}
void CReticle::SetLastNetworkTarget(Entity_Class *) {}
void CReticle::SwitchWeapon() {}

void CReticle::Simulate(Matrix_3D_Class &aim, double dt)
{
    // Stored even while the beam is off, since GetAimPoint depends on it.
    aimFrame = aim;
    if (beamActive) {
        // A live beam only ages; a dead one is fired again with its age back at 0. Both are then
        // advanced by dt, so a new beam already moves in the update that fired it.
        if (beam->IsAlive()) {
            beamTime += dt;
        } else {
            beam->Fire(aim);
            // One more reference for the projectile list while it flies.
            if (Terrain) {
                beam->Add_Ref();
                Terrain->AddToBulletList(beam, true, false);
            }
            beamTime = 0;
        }
        beam->Simulate(dt);
    } else if (beam->IsAlive()) {
        beam->InstantDeath();
    }
}

Matrix_3D_Class CReticle::GetAimPoint() const
{
    Matrix_3D_Class ahead;
    ahead.p[2] = RT_AIM_POINT_DISTANCE;
    // With the offset on the left, the five metres run along the aim frame's own axis, not the
    // world's.
    return ahead * aimFrame;
}

void CReticle::Project(Camera_Class &camera, const Vector_3D_Class &p, double &sx, double &sy, double &w)
{
    Vector_3D_Class v;
    camera.Get_Transform().Vector_Transform(&v, &p, 1);
    // Points ahead have negative v.z. At v.z = -5, w is 1 / -4.5 = -0.222, so v.x = 1 lands at
    // Xcenter + 0.222 * Xscale.
    w = 1.0 / (v.z + 0.5);
    sx = camera.Xcenter - v.x * camera.Xscale * w;
    sy = camera.Ycenter - v.y * camera.Yscale * w;
}

void CReticle::Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &camera)
{
    CInstrument::Submit_Geometry(aim, camera);
    Matrix_3D_Class ahead;
    ahead.p[2] = RT_AIM_POINT_DISTANCE;
    const Vector_3D_Class p = (ahead * aim).Position();
    double sx, sy, w;
    Project(camera, p, sx, sy, w);
    Matrix_3D_Class place(0, RT_MARK_TURN, 0, Vector_3D_Class(sx, sy, w));
    Submit_2D_Geometry(this, place, camera);
}

CLobbingReticle::CLobbingReticle(const char *meshName, CFont *font_, Entity_Class *owner_)
    : CReticle(meshName, font_, owner_)
{}
CHandHandReticle::CHandHandReticle(const char *meshName, CFont *font_, Entity_Class *owner_)
    : CReticle(meshName, font_, owner_)
{}
CCenterTorso::CCenterTorso(const char *meshName, CFont *font_, Entity_Class *owner_)
    : CReticle(meshName, font_, owner_, 0, 0, Own_Scale())
{
    RT_Scale_Once<CCenterTorso>(this, RT_CENTER_TORSO_SCALE);
}
CFiringRange::CFiringRange(const char *meshName, CFont *font_, Entity_Class *owner_)
    : CReticle(meshName, font_, owner_, 0, 0, Own_Scale())
{
    RT_Scale_Once<CFiringRange>(this, RT_FIRING_RANGE_SCALE);
}

CLeadingReticle::CLeadingReticle(const char *meshName, CFont *font_, Entity_Class *owner_)
    : CInstrument(meshName, 0, 0, font_), owner(owner_)
{
    Set_Label("LEADING");
    int w, h;
    Instrument_Viewport_Size(w, h);
    labelPos[0] = w / 2 + 180;
    labelPos[1] = h - 1 - 63;
}

void CLeadingReticle::Simulate(Matrix_3D_Class &, double, Entity_Class *target)
{
    // An early return keeps the previous lead point and marks nothing.
    if (damaged || !owner || !target)
        return;
    leadPoint = AILIB_leading_vector(owner, target);
    // Raises the mark by half the y of the target's bounding sphere: 6 lifts it by 3.
    leadPoint.y += target->Get_bSphere().y * 0.5;
    target->Game_Flags |= UNIT_FLAG_TARGETED;
}

void CLeadingReticle::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    CInstrument::Submit_Geometry(m, camera);
    if (damaged)
        return;
    // Checked at every draw; once the model is scaled this costs only two comparisons.
    RT_LeadModelScale.Apply(this, RT_LEAD_MODEL_SCALE);
    Vector_3D_Class v;
    camera.Get_Transform().Vector_Transform(&v, &leadPoint, 1);
    const double w = 1.0 / (v.z + 0.5);
    // Written as a negation so that NaN is rejected too. A point at v.z = -0.3 gives w = 5 and is
    // also dropped, so the limit lies half a metre ahead of the camera.
    if (!(w < 0))
        return;   // behind the camera
    Matrix_3D_Class place;
    place.p[0] = camera.Xcenter - v.x * camera.Xscale * w;
    place.p[1] = camera.Ycenter - v.y * camera.Yscale * w;
    place.p[2] = w;
    Submit_2D_Geometry(this, place, camera);
}

CSniperReticle::CSniperReticle(const char *meshName, CFont *font_, Entity_Class *, Camera_Class *camera_,
                               float maxZoom_, unsigned width_, unsigned height_)
    : CInstrument(meshName, width_, height_, font_), maxZoom(maxZoom_), camera(camera_)
{
    Set_Label("SNIPER");
    int w, h;
    Instrument_Viewport_Size(w, h);
    labelPos[0] = w / 2 - 40;
    labelPos[1] = h - 1 - 27;
    RT_Scale_Once<CSniperReticle>(this, RT_SNIPER_MODEL_SCALE);
    // Balanced by the destructor. Without a camera the mark is still drawn, but the zoom controls
    // do nothing.
    if (camera)
        camera->Add_Ref();
}

CSniperReticle::~CSniperReticle()
{
    if (camera)
        camera->Release();
}

void CSniperReticle::Apply_Zoom()
{
    if (!camera)
        return;
    // Only the camera's value is clamped: with a maxZoom of 32, zoom can reach 32 and be displayed
    // so while the camera stays at 16.
    camera->Set_Zoom(std::max(RT_SNIPER_CAMERA_MIN_ZOOM, std::min(RT_SNIPER_CAMERA_MAX_ZOOM, zoom)));
    const int x0 = static_cast<int>(camera->Vp_x0), y0 = static_cast<int>(camera->Vp_y0);
    const int x1 = static_cast<int>(camera->Vp_x1), y1 = static_cast<int>(camera->Vp_y1);
    // The rectangle is handed back with its corners cut to whole numbers, through the call that
    // fits the camera's mode.
    if (camera->Viewport_Mode)
        camera->Set_Viewport(x0, y0, x1, y1);
    else
        camera->Set_Clipping_Rect(x0, y0, x1, y1);
}

void CSniperReticle::UpdateControl()
{
    if (OutsideView || damaged || !camera)
        return;
    if (Control_Pressed(gamectrlZoomIn)) {
        zoom *= 2;
        // A step cut off by the limit leaves the mouse scale alone, so repeated presses cannot
        // slow it further. With maxZoom 4, zoom goes 1, 2, 4, 4 and the scale 1, 0.75, 0.5625,
        // 0.5625.
        if (zoom > maxZoom)
            zoom = maxZoom;
        else
            mouseScale *= RT_SNIPER_MOUSE_IN;
    }
    if (Control_Pressed(gamectrlZoomOut)) {
        zoom *= 0.5f;
        if (zoom < 1)
            zoom = 1;
        else
            mouseScale *= RT_SNIPER_MOUSE_OUT;
    }
    Apply_Zoom();
}

void CSniperReticle::Reset()
{
    mouseScale = zoom = 1;
    // Passes the reset zoom to the camera at once, even when the sight is damaged.
    Apply_Zoom();
    CInstrument::Reset();
}

void CSniperReticle::Submit_Geometry(Matrix_3D_Class &aim, Camera_Class &cam)
{
    CInstrument::Submit_Geometry(aim, cam);
    if (damaged)
        return;
    if (font) {
        char text[16];
        snprintf(text, sizeof text, "%iX", static_cast<int>(zoom));
        // Right-aligns the text ten units from the edge: width 200 and text 30 give x = 160. The
        // float cast and the floor at 0 keep a narrow instrument from wrapping to a huge unsigned
        // position.
        const float x = static_cast<float>(width) - 10 - font->GetTextSizeX(text, RT_SNIPER_TEXT_SIZE);
        font->TextDisplay(cam, static_cast<unsigned>(std::max(0.0f, x)), height - 137, GetInstrumentColor(),
                          RT_SNIPER_TEXT_SIZE, "%s", text);
    }
    Matrix_3D_Class ahead;
    ahead.p[2] = RT_AIM_POINT_DISTANCE;
    double sx, sy, w;
    CReticle::Project(cam, (ahead * aim).Position(), sx, sy, w);
    Matrix_3D_Class place(0, RT_MARK_TURN, 0, Vector_3D_Class(sx, sy, w));
    Submit_2D_Geometry(this, place, cam);
}

CWeapon *Reticle_Selected_Weapon(Entity_Class *owner)
{
    // Active weapons count from 1 and GetWeapon's index from 0, so weapon 3 is read at index 2.
    return owner ? owner->GetWeapon(owner->GetActiveWeapon() - 1) : nullptr;
}
