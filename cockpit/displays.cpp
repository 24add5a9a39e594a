/*
 * Runs the pause menu and draws the loading picture. The menu reads its buttons from a layout
 * file, and each GameLoop turn polls the input, lets a pressed button act through MessageLoop,
 * moves the view's camera and then draws the scene with the menu over it. Hit test and drawing
 * share the global screen multipliers, which must therefore be set before either. The loading
 * screen keeps two textures and shows a share of the second that follows the work done.
 */
#include "cockpit/displays.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cockpit/font.h"
#include "cockpit/input_system.h"
#include "cockpit/interface.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "render/object.h"
#include "render/video_device.h"
#include "render/views.h"
#include "sound/jukebox.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"
#include "util/fileio.h"
#include "util/timers.h"

namespace {

// The pause menu's button ids.
enum : unsigned { PAUSE_ABORT = 1, PAUSE_QUIT = 2, PAUSE_RESUME = 3 };
// The marker box the pause frame draws in the world.
const BBOX PAUSE_MARKER = {63, 10, 63, 65, 10, 65};

// The menu stands on an opaque dark panel a margin (in layout pixels)
// round its controls: over a bright sky the translucent buttons alone
// turned pale and their green captions could not be read.
constexpr uint32_t PAUSE_PANEL_COLOR = 0xFF281C14u;
constexpr double PAUSE_PANEL_MARGIN = 12;
constexpr uint32_t PAUSE_CAPTION_COLOR = 0xFF00FF00u;
enum : unsigned { PAUSE_RIGHT_BRACKET = 4, PAUSE_LEFT_BRACKET = 8 };

// A control with its place on the screen, worked out once per drawing so that the panel, the box
// and the caption agree.
struct Placed_Control {
    Base_Interface_Class *control;
    Interface_Placement at;
};

// The rectangle round all the controls' boxes, the margin wider.
BBOX Pause_Panel(const std::vector<Placed_Control> &shown)
{
    // The list must not be empty, since front() has no meaning then; Draw_Menu checks this before
    // the call.
    BBOX panel = shown.front().at.box;
    for (const Placed_Control &item : shown) {
        const BBOX &b = item.at.box;
        panel = {std::min(panel.x0, b.x0), std::min(panel.y0, b.y0), 0,
                 std::max(panel.x1, b.x1), std::max(panel.y1, b.y1), 0};
    }
    // The margin grows with the layout: at a multiplier of 2 it is 24 screen pixels.
    const double mx = PAUSE_PANEL_MARGIN * Global_scr_x_multiplier;
    const double my = PAUSE_PANEL_MARGIN * Global_scr_y_multiplier;
    return {panel.x0 - mx, panel.y0 - my, 0, panel.x1 + mx, panel.y1 + my, 0};
}

constexpr int LOAD_HALF = 128;
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

// The names are filled in before Get_Texture is called, and snprintf cuts one that does not fit.
// The caller must release the material.
FACE_MATERIAL *Texture_Material(const char *name)
{
    FACE_MATERIAL *material = new FACE_MATERIAL;
    snprintf(material->Name, sizeof material->Name, "%s", name);
    snprintf(material->Texture_Name, sizeof material->Texture_Name, "%s", name);
    material->Get_Texture();
    return material;
}

}   // namespace


// Only the pointer to the layout name is kept, so the string must outlive the menu: Load reads it
// again each time Initialize runs.
CPauseMode::CPauseMode(CWorld *world_, Video_Device_Class *device, Entity_Class *unit, const char *layoutFile)
    : CInstrument(nullptr, 640, 480, nullptr), world(world_), player(unit), videoDevice(device),
      layoutName(layoutFile ? layoutFile : "pausemode.txt")
{
    if (videoDevice)
        videoDevice->Add_Ref();
    Initialize();
}

CPauseMode::~CPauseMode()
{
    if (videoDevice)
        videoDevice->Release();
    Release_Controls();
}

// Clearing the list after the releases makes a second call harmless.
void CPauseMode::Release_Controls()
{
    for (Base_Interface_Class *control : controls)
        control->Release();
    controls.clear();
}

// May be run again: the old controls go before Load adds the file's, or each would be listed
// twice, and the lowered flag makes the input controls be looked up anew.
void CPauseMode::Initialize()
{
    controlsFound = false;
    Release_Controls();
    if (videoDevice) {
        videoDevice->Lock_Buffer();
        videoDevice->Unlock_Buffer();
    }
    Load();
    Initialize_Controls();
}

int CPauseMode::Load()
{
    if (Global_Config && Global_Config->GetAsciiPath())
        Set_Path(Global_Config->GetAsciiPath());
    const char *path = Make_File_Name(layoutName);
    FILE *file = fopen(path, "rt");
    if (!file) {
        // No menu to show: the pause key still resumes.
        mt7_log(MT7_LOG_ERROR, "pausemode: \"%s\" cannot be opened; the pause menu has no buttons", path);
        return 0;
    }
    // Each control read goes to AddControl, which stores it without adding a reference;
    // Release_Controls later gives up the one it came with.
    Read_Interface_Controls(file, [this](Base_Interface_Class *control) { AddControl(control); });
    fclose(file);
    return 1;
}

void CPauseMode::Initialize_Controls()
{
    // The lookup counts as done only when all four controls are found. Until then Simulate tries
    // again on each turn, so an input system that appears late is still picked up.
    if (controlsFound || !gInputSystem)
        return;
    mouseXControl = gInputSystem->findControl("X-", CONTROL_MOUSE_AXIS);
    mouseYControl = gInputSystem->findControl("Y-", CONTROL_MOUSE_AXIS);
    button0Control = gInputSystem->findControl("0", CONTROL_MOUSE_BUTTON);
    button1Control = gInputSystem->findControl("1", CONTROL_MOUSE_BUTTON);
    controlsFound = mouseXControl && mouseYControl && button0Control && button1Control;
}

void CPauseMode::AddControl(Base_Interface_Class *control)
{
    if (!control)
        return;
    // The control must be in the list before Selectable is called, because that searches the list
    // by id.
    controls.push_back(control);
    Selectable(control->CtlID());
}

// Controls that share an id are all switched together; an unknown id changes nothing.
void CPauseMode::Selectable(unsigned id)
{
    for (Base_Interface_Class *control : controls)
        if (control->CtlID() == id)
            control->Activate(true);
}

void CPauseMode::UnSelectable(unsigned id)
{
    for (Base_Interface_Class *control : controls)
        if (control->CtlID() == id)
            control->Activate(false);
}

void CPauseMode::Simulate(double)
{
    if (!controlsFound)
        Initialize_Controls();
    // Either button may still be null while the lookup is incomplete.
    for (CInputControl *button : {button0Control, button1Control}) {
        if (!button)
            continue;
        button->update();
        button->getValue();
    }
}

// The first control whose status is not -1 ends the pass: its status is taken as the button id and
// acted on, and the controls after it are not simulated on this turn.
int CPauseMode::DoControls(float dt)
{
    for (Base_Interface_Class *control : controls) {
        control->Simulate(dt);
        const int status = control->GetStatus();
        if (status != -1) {
            MessageLoop(static_cast<unsigned>(status));
            return status;
        }
    }
    return -1;
}

void CPauseMode::MessageLoop(unsigned id)
{
    switch (id) {
    case PAUSE_ABORT:
        if (JukeBox)
            JukeBox->ClearChannels();
        // The pause is ended first, then the mission is terminated as failed.
        if (world) {
            world->EndPauseMode();
            world->Terminate(0.0f, GAME_RESULT_FAILED, true);
        }
        break;
    case PAUSE_QUIT:
        if (JukeBox)
            JukeBox->ClearChannels();
        TerminateGame();
        break;
    case PAUSE_RESUME:
        if (world)
            world->EndPauseMode();
        break;
    default:
        break;
    }
}

// A button may end the pause in the middle of a turn; the rest of the turn still runs and draws
// the menu once more.
void CPauseMode::GameLoop(Entity_Class *unit)
{
    // The layout is scaled to the screen it is shown on, for the hit test
    // as for the drawing.
    if (Global_Camera)
        ComputeScreenMultipliers(static_cast<float>(Global_Camera->Get_Width()),
                                 static_cast<float>(Global_Camera->Get_Height()));
    const double dt = Timer.Time_Step();
    // Code that reads the global step during this turn gets the same value as the menu.
    GlobalTimeStep = dt;
    Simulate(dt);
    UpdateControl();
    DoControls(static_cast<float>(dt));
    player = unit;
    View_Class *current = world ? world->GetCurrentView() : nullptr;
    if (current && Global_Camera && player && Terrain) {
        current->Update_Controls();
        current->Update_Camera(*Global_Camera, *player, *player, *Terrain);
    }
    if (videoDevice) {
        videoDevice->Blit();
        videoDevice->BlitFill(0, 0, 0);
    }
    if (!Global_Camera)
        return;
    Camera_Class &camera = *Global_Camera;
    camera.Begin_Scene();
    // This is a static switch, not a setting of this one camera, so it is turned off again before
    // the scene ends.
    Camera_Class::SetStoreBuffers(true);
    if (Global_Display_List) {
        // The object pointer is copied out of the slot first, because a dead object is taken out
        // of the list before its reference is released.
        for (Object_Class **slot = Global_Display_List->Begin(); slot; slot = Global_Display_List->Next()) {
            Object_Class *object = *slot;
            if (!object || !object->IsAlive()) {
                Global_Display_List->ExtractCurrent();
                if (object)
                    object->Release();
                continue;
            }
            object->Submit_Geometry(*object->Get_Transform(), camera);
        }
    }
    Submit_2D_Geometry(camera);
    // The scene is drawn whole before the menu, which lies over all of it.
    camera.Flush_Translucent();
    Draw_Menu(camera);
    Camera_Class::SetStoreBuffers(false);
    camera.End_Scene();
}

// The layout scaled to the screen about its centre, as the buttons are
// hit-tested: the panel, then the boxes on it, then (drawn after them, so
// over them) the captions and the cursor.
void CPauseMode::Draw_Menu(Camera_Class &camera)
{
    std::vector<Placed_Control> shown;
    // Plain controls without text are left out, so they neither show nor widen the panel.
    for (Base_Interface_Class *control : controls)
        if (!control->DrawMySelf() && control->GetText())
            shown.push_back({control, Interface_Place(*control, true)});
    if (!shown.empty()) {
        BBOX panel = Pause_Panel(shown);
        Display_2D_Box(panel, camera, PAUSE_PANEL_COLOR, nullptr, nullptr);
        for (Placed_Control &item : shown)
            Draw_Control_Box(camera, *item.control, item.at.box);
        // The translucent boxes are flushed here so that they are on the screen before the
        // captions are drawn.
        camera.Flush_Translucent();
        // A negative double has no defined conversion to unsigned, so a caption placed at -3.5 is
        // drawn from 0.
        for (const Placed_Control &item : shown)
            if (GlobalFont)
                GlobalFont->DrawString(camera, static_cast<unsigned>(std::max(item.at.textX, 0.0)),
                                       static_cast<unsigned>(std::max(item.at.textY, 0.0)), PAUSE_CAPTION_COLOR,
                                       item.at.scaleX, item.at.scaleY, item.control->GetText());
    }
    for (Base_Interface_Class *control : controls)
        if (control->DrawMySelf())
            control->Submit_Geometry(*Get_Transform(), camera);
}

void CPauseMode::Draw_Control_Box(Camera_Class &camera, Base_Interface_Class &control, BBOX &box)
{
    Display_2D_Box(box, camera, control.GetColor(), nullptr, nullptr);
    const double height = box.y1 - box.y0;
    // The geometry value is a set of bits: 12 draws both brackets, 4 only the right one. The
    // vector's third number carries the box height, not a depth.
    if (control.GetGeometry() & PAUSE_LEFT_BRACKET)
        Draw_Zigouigui(camera, Vector_3D_Class(box.x0, box.y0, height), PAUSE_CAPTION_COLOR, false);
    if (control.GetGeometry() & PAUSE_RIGHT_BRACKET)
        Draw_Zigouigui(camera, Vector_3D_Class(box.x1, box.y0, height), PAUSE_CAPTION_COLOR, true);
}

void CPauseMode::Submit_2D_Geometry(Camera_Class &camera)
{
    DrawBox(*Get_Transform(), camera, PAUSE_MARKER, 255, 255, 255, 255);
}

CLoadScreen::CLoadScreen(const char *meshName, unsigned int x, unsigned int y)
    : CInstrument(meshName, x, y, nullptr), background(Texture_Material("SBKLOADG.TGA")),
      progressImage(Texture_Material("SLOADNG2.TGA"))
{
    // The subtraction is done on unsigned numbers, so a centre below 128 would wrap round to a
    // huge value. A centre x of 320 gives a box from 192 to 448.
    box.x0 = static_cast<double>(x - LOAD_HALF);
    box.y0 = static_cast<double>(y - LOAD_HALF);
    box.x1 = static_cast<double>(x + LOAD_HALF);
    box.y1 = static_cast<double>(y + LOAD_HALF);
}

CLoadScreen::~CLoadScreen()
{
    background->Release();
    progressImage->Release();
}

void CLoadScreen::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera, int total, int done)
{
    SetInstrumentColor(255, 255, 255, 255);
    UV_PAIR whole[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    Display_2D_Box(box, camera, OPAQUE_WHITE, background, whole);
    // The background is drawn even when there is no progress; returning here also keeps a total of
    // zero out of the division.
    if (total <= 0 || done <= 0)
        return;
    // Work beyond the total counts as complete, so the picture never grows past its box.
    const float r = done >= total ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
    BBOX part = box;
    // With 2 of 8 done, r is 0.25: the part is 64 pixels wide and shows the left quarter of the
    // texture. Cutting the box and the texture by the same share uncovers the image without
    // squeezing it.
    part.x1 = box.x0 + r * 2 * LOAD_HALF;
    UV_PAIR uncovered[4] = {{0, 0}, {0, 1}, {r, 0}, {r, 1}};
    Display_2D_Box(part, camera, OPAQUE_WHITE, progressImage, uncovered);
}
