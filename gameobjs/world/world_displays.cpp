// The waiting screen of a network game's start.
#include "gameobjs/world/world.h"

#include <chrono>

#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "host/mt7_log.h"
#include "math3d/math3d.h"
#include "render/camera.h"
#include "render/video_device.h"
#include "util/vesk_config.h"

namespace {
const int LOAD_BAR_FULL = 100;
const double MICROSECONDS_PER_MILLISECOND = 1000;
}   // namespace

// The centre is worked out once: a 640 by 480 picture gives 320, 240, and a later change of size
// does not move it. Null comes back while there is neither a screen nor a main camera, so callers
// test the result.
CLoadScreen *CWorld::Get_Load_Screen()
{
    // Centred on the main camera's picture, made on first use.
    if (!LoadScreen && MainCamera)
        LoadScreen = new CLoadScreen(nullptr, static_cast<unsigned>(MainCamera->Get_Width() / 2),
                                     static_cast<unsigned>(MainCamera->Get_Height() / 2));
    return LoadScreen;
}

void CWorld::DisplaySyncScreen(int progress)
{
    CLoadScreen *screen = Get_Load_Screen();
    if (!screen)
        return;
    if (Device)
        Device->Blit();
    MainCamera->Begin_Scene();
    // The total is fixed at 100, so progress counts as a percentage.
    screen->Submit_Geometry(Identity_Matrix, *MainCamera, 100, progress);
    MainCamera->End_Scene();
}

void CWorld::Draw_Timed_Load_Screen(int total, int done)
{
    CLoadScreen *screen = Get_Load_Screen();
    if (!screen || !MainCamera)
        return;
    if (Device)
        Device->Blit();
    // The frame's own drawing is timed, not the buffer swap before it.
    const auto before = std::chrono::steady_clock::now();
    MainCamera->Begin_Scene();
    Matrix_3D_Class identity = Identity_Matrix;
    screen->Submit_Geometry(identity, *MainCamera, total, done);
    MainCamera->End_Scene();
    // The span is held in microseconds, the unit Check_Rendering_Speed divides by 1000 for its
    // messages; a 3 ms frame is added as 3000.
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - before;
    LoadSpeed.Add(took.count());
}

void CWorld::Check_Rendering_Speed(const char *name)
{
    // Tops up the timings with full bars when loading drew too few. The camera and screen are part
    // of the condition because Draw_Timed_Load_Screen returns without adding a time when either is
    // absent, and the loop would then never end.
    while (LoadSpeed.Drawings() < Render_Speed::WANTED_DRAWINGS && MainCamera && Get_Load_Screen())
        Draw_Timed_Load_Screen(LOAD_BAR_FULL, LOAD_BAR_FULL);
    // The best time and the verdict are both taken before Reset, which prepares the record for the
    // next measurement. A best of 250000 microseconds is reported as 250 ms. The "software" option
    // only silences the report.
    const double best = LoadSpeed.Best() / MICROSECONDS_PER_MILLISECOND;
    const bool slow = !LoadSpeed.Adequate() && !vesk_getconfig_bool("software");
    LoadSpeed.Reset();
    if (!slow)
        return;
    mt7_log(MT7_LOG_ERROR,
            "%s: the renderer takes %.0f ms at best to draw a frame (more than %.0f ms); play goes on but will "
            "stutter: is the OpenGL driver using the graphics card? The \"software\" option accepts a slow renderer",
            name ? name : "", best, Render_Speed::ADEQUATE_MICROSECONDS / MICROSECONDS_PER_MILLISECOND);
    if (Console)
        Console->SetMessageText("SLOW RENDERER: %.0f MS A FRAME. PLAY MAY STUTTER.", best);
}
