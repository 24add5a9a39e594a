// The waiting screen of a network game's start.
#include "gameobjs/world/world.h"

#include "cockpit/displays.h"
#include "math3d/math3d.h"
#include "render/camera.h"
#include "render/video_device.h"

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
    screen->Submit_Geometry(Identity_Matrix, *MainCamera, 100, progress);
    MainCamera->End_Scene();
}
