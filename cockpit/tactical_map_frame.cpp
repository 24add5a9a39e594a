// The tactical map's frame while it is open: edge scrolling, the world's
// passes under the map, the pick of the ground under the mouse and the
// drawing of the controls, checkpoints and paths.
#include "cockpit/displays.h"

#include <algorithm>
#include <cmath>

#include "aisystem/brain/brain.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/font.h"
#include "cockpit/input_system.h"
#include "cockpit/instrument_draw.h"
#include "cockpit/interface.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/object.h"
#include "render/video_device.h"
#include "render/views.h"
#include "sound/jukebox.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"
#include "util/timers.h"

namespace {

// Widths in pixels of the bands along the viewport's borders where the mouse scrolls the map; the
// top band is the deeper one.
constexpr int SCROLL_EDGE = 14, SCROLL_TOP_EDGE = 24;
constexpr float SCROLL_SPEED = 16;
// Highest x and z the focus can be scrolled to; the lowest is 0.
constexpr double MAP_LIMIT = 4063;
// The mouse ray is sampled from 1 unit in front of the eye and then every half unit, so the step
// sets how far short of the ground a pick can fall.
constexpr double PROBE_START = 1.0, PROBE_STEP = 0.5;
constexpr double RAY_LENGTH = 0.9999999;
constexpr uint32_t CONTROL_TEXT_COLOR = 0xff00ff00u;
constexpr float LABEL_SCALE = 0.7f;
constexpr uint32_t LABEL_COLOR = 0xffffffffu;

// Simulates or post-simulates the live objects of a list; a dead one is
// released and unlinked.
template <class Action>
void Live_Pass(Object_List *list, Action action)
{
    if (!list)
        return;
    // The object is copied out of its slot before ExtractCurrent, which works on the list's own
    // cursor. Unlinking comes before Release, so the list no longer points at an object that the
    // release may destroy. Null entries are unlinked too.
    for (Object_Class **slot = list->Begin(); slot; slot = list->Next()) {
        Object_Class *object = *slot;
        if (!object || !object->IsAlive()) {
            list->ExtractCurrent();
            if (object)
                object->Release();
            continue;
        }
        action(object);
    }
}

void Empty(World_Array_List *list)
{
    // Only the indices and the count are reset; the stored entries are neither cleared nor
    // released.
    if (!list)
        return;
    list->start = list->end = 0;
    list->count = 0;
}

double Floor_At(double x, double y, double z)
{
    // FindFloor_Ex also fills in a plane, which is not needed here. With no terrain loaded the
    // floor counts as height 0.
    Plane_Class plane;
    return Terrain ? Terrain->FindFloor_Ex(x, y, z, plane) : 0.0;
}

}   // namespace

// Runs one frame: input and scrolling first, then the brains, the objects and collisions, then the
// view, and drawing last, so that the picture shows positions from this same frame. Both exits
// return true.
bool CTacticalMap::GameLoop()
{
    const double dt = Timer.Time_Step();
    GlobalTimeStep = dt;
    Label(true);
    if (squad)
        squad->ViewFormation(0, 0, false);
    Simulate(dt);
    UpdateControl();
    if (Global_Console)
        Global_Console->Simulate(dt);
    Camera_Class *mapCamera = Map_Camera();
    if (Global_User_Entity && mapCamera && Terrain)
        Global_User_Entity->UpdateControls(*mapCamera, *Terrain, dt);
    // Both lists are emptied before the brains and the objects run, so entries from the last frame
    // do not carry over.
    ECM_List_Clear();
    Empty(Global_LaserTargetList);
    if (brainManager && Terrain)
        brainManager->Simulate(*Terrain, dt);
    // A special function replaces DoControls for as long as it is set. It is called once a frame
    // until it returns true; DoControls then resumes in the next frame, not in this one.
    if (specialFunction) {
        if ((this->*specialFunction)())
            specialFunction = nullptr;
    } else {
        DoControls(static_cast<float>(dt));
    }
    // Objects are simulated, then collisions are solved, then the objects are post-simulated.
    // These are separate passes, so PostSimulate sees the state after the solver, and an object
    // that died in between is dropped by the second pass instead of being run.
    Live_Pass(Global_Dynamic_List, [dt](Object_Class *o) { o->Simulate(dt); });
    SimulateWeather(dt);
    if (Terrain)
        Terrain->CollisionSolver(dt);
    Live_Pass(Global_Dynamic_List, [dt](Object_Class *o) { o->PostSimulate(dt); });
    psMT7_ParticleSystem.psUpdate(static_cast<float>(dt));
    View_Class *current = World ? World->GetCurrentView() : nullptr;
    if (current && mapCamera && focus && Terrain) {
        current->Update_Controls();
        current->Update_Camera(*mapCamera, *focus, *focus, *Terrain);
    }
    // Without a map camera the world has still advanced by this frame; only the drawing and the
    // sound update are skipped.
    if (!mapCamera)
        return true;
    if (videoDevice) {
        videoDevice->Blit();
        videoDevice->BlitFill(0, 0, 0);
    }
    Camera_Class &cam = *mapCamera;
    cam.Begin_Scene();
    Camera_Class::SetStoreBuffers(true);
    Draw_Controls(cam);
    if (squad)
        squad->Submit_Geometry(cam);
    // The display list is purged of its dead objects here, independently of the dynamic list
    // above.
    Live_Pass(Global_Display_List, [&cam](Object_Class *o) { o->Submit_Geometry(*o->Get_Transform(), cam); });
    Submit_2D_Geometry(cam);
    Camera_Class::SetStoreBuffers(false);
    RenderBeamWeapons(&cam);
    if (Global_Console)
        Global_Console->Submit_Geometry(&cam);
    cam.End_Scene();
    // The listener is placed by Global_Camera, not by the map's camera. The inverse turns its
    // world-to-camera transform into its place in the world.
    if (JukeBox && Global_Camera) {
        Matrix_3D_Class listener = Global_Camera->Get_Transform().Inverse();
        JukeBox->Simulate(listener);
    }
    return true;
}

void CTacticalMap::Simulate(double)
{
    if (!controlsInitialized)
        Initialize_Controls();
    Camera_Class *cam = Map_Camera();
    if (cam && focus && chaseView) {
        float x0, y0, x1, y1;
        cam->Get_Viewport(x0, y0, x1, y1);
        const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
        const int x = Global_Sys_MouseX, y = Global_Sys_MouseY;
        // In a viewport 640 wide, x from 627 up gives -16, x up to 14 gives +16, and anything
        // between gives 0.
        const float horizontal = x > w - SCROLL_EDGE ? -SCROLL_SPEED : (x <= SCROLL_EDGE ? SCROLL_SPEED : 0);
        const float vertical = y > h - SCROLL_EDGE ? SCROLL_SPEED : (y <= SCROLL_TOP_EDGE ? -SCROLL_SPEED : 0);
        // Scrolling waits until the mouse has once been clear of all four bands, so a pointer
        // already resting on an edge when the map opens does not move it.
        if (horizontal == 0 && vertical == 0) {
            scrollingArmed = true;
        } else if (scrollingArmed) {
            // The step grows with the zoom value.
            const double step = static_cast<float>(chaseView->GetZoom()) * scrollFactor;
            Matrix_3D_Class toWorld = cam->Get_Transform().Inverse();
            Vector_3D_Class right = toWorld.Rotate_Vector(Vector_3D_Class(1, 0, 0));
            Vector_3D_Class up = toWorld.Rotate_Vector(Vector_3D_Class(0, 1, 0));
            Vector_3D_Class p = GetFocus();
            // Only the ground components of the camera's axes are used, so the focus keeps its
            // height. In a corner both movements add up.
            p.x += (right.x * horizontal - up.x * vertical) * step;
            p.z += (right.z * horizontal - up.z * vertical) * step;
            p.x = std::min(std::max(p.x, 0.0), MAP_LIMIT);
            p.z = std::min(std::max(p.z, 0.0), MAP_LIMIT);
            SetFocus(p);
        }
    }
    for (int b = 0; b < 2; ++b) {
        if (!mouseButtons[b])
            continue;
        mouseButtons[b]->update();
        const bool down = mouseButtons[b]->getValue() > 0.5f;
        // True only in the frame where the button goes down: held for three frames, it reads true,
        // false, false. The old state must be compared before the next line overwrites it.
        clickEdge[b] = down && !buttonWasDown[b];
        buttonWasDown[b] = down;
    }
}

// Marches along the ray through the mouse pixel and returns the last sample not below the floor,
// or the focus when there is no camera.
Vector_3D_Class CTacticalMap::ConvertMousePointTo3D()
{
    Camera_Class *cam = Map_Camera();
    if (!cam)
        return GetFocus();
    const Matrix_3D_Class toWorld = cam->Get_Transform().Inverse();
    const Vector_3D_Class eye = toWorld.Position();
    // The mouse pixel on the near plane, in camera space (looking down -z).
    const double depth = -cam->Get_Min_Depth();
    // Undoes the projection: with a depth of 1 and an Xscale of 400, a pixel 100 past the centre
    // lies at 0.25 in camera space.
    Vector_3D_Class onNear((Global_Sys_MouseX - cam->Xadd - cam->Xcenter) * depth / cam->Xscale,
                           (Global_Sys_MouseY - cam->Yadd - cam->Ycenter) * depth / cam->Yscale, -depth);
    Vector_3D_Class world;
    toWorld.Vector_Transform(&world, &onNear, 1);
    Vector_3D_Class dir(world.x - eye.x, world.y - eye.y, world.z - eye.z);
    const double length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (length > 0) {
        dir.x *= RAY_LENGTH / length;
        dir.y *= RAY_LENGTH / length;
        dir.z *= RAY_LENGTH / length;
    }
    // A ray that never meets the floor stops at the camera's far distance.
    const double far = -cam->Get_Max_Depth();
    Vector_3D_Class found = eye;
    // If the ray crosses the floor between 20.0 and 20.5, the point at 20.0 is returned. If the
    // first sample is already below the floor, the result is the eye itself.
    for (double d = PROBE_START; d <= far; d += PROBE_STEP) {
        const Vector_3D_Class probe(eye.x + dir.x * d, eye.y + dir.y * d, eye.z + dir.z * d);
        if (Floor_At(static_cast<float>(probe.x), static_cast<float>(probe.y), static_cast<float>(probe.z)) > probe.y)
            break;
        found = probe;
    }
    return found;
}

void CTacticalMap::Submit_2D_Geometry(Camera_Class &cam)
{
    // The boxes are built in world coordinates, so they need no further transform.
    Matrix_3D_Class identity = Identity_Matrix;
    for (tactical_checkpoint_struct &c : Checkpoints) {
        if (!c.set)
            continue;
        // The marker hangs 2 units above the floor found at the checkpoint, not at its stored
        // height.
        const double h = Floor_At(c.position.x, c.position.y, c.position.z) + 2;
        BBOX box = {c.position.x - 1, h, c.position.z - 1, c.position.x + 1, h + 1, c.position.z + 1};
        DrawBox(identity, cam, box, 100, 100, 255, 255);
        if (c.name && GlobalFont)
            GlobalFont->TextDisplay3D(cam, Vector_3D_Class(box.x0, box.y1, box.z0), LABEL_COLOR, LABEL_SCALE,
                                      LABEL_SCALE, "%s", c.name);
    }
    for (tactical_path_struct &path : Paths) {
        if (!path.set || path.count <= 0)
            continue;
        // The first point's name labels the whole path, with numbers from 1: a path named "A"
        // shows "A 1", "A 2" and so on.
        const char *name = path.points[0].name ? path.points[0].name : "";
        for (int i = 0; i < path.count && i < TACTICAL_PATH_POINTS; ++i) {
            const Vector_3D_Class &p = path.points[i].position;
            const double h = Floor_At(p.x, p.y, p.z) + 2;
            BBOX box = {p.x - 1, h, p.z - 1, p.x + 1, h + 2, p.z + 1};
            DrawBox(identity, cam, box, 255, 255, 255, 255);
            if (GlobalFont)
                GlobalFont->TextDisplay3D(cam, Vector_3D_Class(p.x, h + 2, p.z), LABEL_COLOR, LABEL_SCALE,
                                          LABEL_SCALE, "%s %d", name, i + 1);
        }
    }
}

void CTacticalMap::Draw_Controls(Camera_Class &cam)
{
    // Controls that draw themselves wait for the last loop; one that neither does so nor has a
    // text is not drawn at all. Entries of ActiveControls must not be null.
    for (Base_Interface_Class *control : ActiveControls)
        if (!control->DrawMySelf() && control->GetText())
            Draw_Control_Box(cam, *control, true);
    // What is drawn so far is drawn now: the captions come after their
    // boxes, over them, in every frame.
    cam.Flush_Translucent();
    for (Base_Interface_Class *control : ActiveControls)
        if (!control->DrawMySelf() && control->GetText())
            Draw_Control_Caption(cam, *control, true);
    for (Base_Interface_Class *control : ActiveControls)
        if (control->DrawMySelf())
            control->Submit_Geometry(*Get_Transform(), cam);
}

void CTacticalMap::DrawControl(Camera_Class &cam, Base_Interface_Class *control, bool scaled)
{
    if (!control || !control->GetText())
        return;
    // The same order as in Draw_Controls, for a single control: without the flush between them the
    // caption could end up under its box.
    Draw_Control_Box(cam, *control, scaled);
    cam.Flush_Translucent();
    Draw_Control_Caption(cam, *control, scaled);
}

// The box stands on the dark panel: its own colour is translucent, and over
// bright ground its green caption could not be read on it.
void CTacticalMap::Draw_Control_Box(Camera_Class &cam, Base_Interface_Class &control, bool scaled)
{
    Interface_Placement at = Interface_Place(control, scaled);
    BBOX &box = at.box;
    Instrument_Screen_Backing(cam, box, INSTRUMENT_PANEL_COLOR);
    const double height = box.y1 - box.y0;
    // Bit 8 puts a mark at the box's left edge and bit 4 one at its right edge. The vector's third
    // component carries the mark's size, here the box's height, not a depth.
    if (control.GetGeometry() & 8)
        Draw_Zigouigui(cam, Vector_3D_Class(box.x0, box.y0, height), CONTROL_TEXT_COLOR, false);
    if (control.GetGeometry() & 4)
        Draw_Zigouigui(cam, Vector_3D_Class(box.x1, box.y0, height), CONTROL_TEXT_COLOR, true);
    Display_2D_Box(box, cam, control.GetColor(), nullptr, nullptr);
}

void CTacticalMap::Draw_Control_Caption(Camera_Class &cam, Base_Interface_Class &control, bool scaled)
{
    // Must be given the same scaled flag as the box, since both work out their placement
    // separately.
    const Interface_Placement at = Interface_Place(control, scaled);
    // Clamped before the cast, because a negative coordinate cannot be converted to unsigned with
    // a defined result.
    if (GlobalFont)
        GlobalFont->DrawString(cam, static_cast<unsigned>(std::max(at.textX, 0.0)),
                               static_cast<unsigned>(std::max(at.textY, 0.0)), CONTROL_TEXT_COLOR, at.scaleX, at.scaleY,
                               control.GetText());
}
