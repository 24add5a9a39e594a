// renderdemo: opens the simulation's window, draws a small lit walker on a
// ground plane with its projected shadow, seen by the chase view, and saves
// the frame as the device's screenshot ("mt7-000.tga" or the next free name
// in the preference directory). With "--frames N" it draws N frames first
// (the chase view settles on its set pitch and zoom).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/mt7_log.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/shadows.h"
#include "tests/support/renderdemo_scene.h"
#include "util/vesk_config.h"
#include "util/vesk_paths.h"

namespace {

constexpr int DEFAULT_FRAMES = 3;
constexpr int MAX_FRAMES = 10000;
constexpr VIDEO_RESOLUTION WINDOW_MODE = 7;   // 640 x 480 x 32
constexpr float NEAR_DISTANCE = 0.5f, FAR_DISTANCE = 500.0f, FIELD_OF_VIEW = 1.5707964f;

int Frames_From(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--frames") == 0) {
        const int n = atoi(argv[2]);
        if (n >= 1 && n <= MAX_FRAMES)
            return n;
    }
    if (argc != 1)
        fprintf(stderr, "usage: renderdemo [--frames N]  (N from 1 to %d)\n", MAX_FRAMES);
    return argc == 1 ? DEFAULT_FRAMES : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    const int frames = Frames_From(argc, argv);
    if (frames < 0)
        return 2;
    vesk_setgamename("mt7");
    vesk_initpaths(argv[0]);
    vesk_insertconfig("windowed", "1");
    vesk_insertconfig("nograb", "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "renderdemo: no display: %s\n", SDL_GetError());
        return 1;
    }
    OpenGLDevice *device = Create_Video_Device(true, WINDOW_MODE);
    if (!device) {
        fprintf(stderr, "renderdemo: could not open the OpenGL window\n");
        SDL_Quit();
        return 1;
    }
    Camera_Class *camera =
        Create_Camera(device->Lock_Buffer(), NEAR_DISTANCE, FAR_DISTANCE, FIELD_OF_VIEW, 1.0f, 1.0f, 128, false);
    static_cast<OpenGLCamera *>(camera)->registerDevice(device);
    InitShadow();
    {
        renderdemo::Scene scene;
        for (int i = 0; i < frames; ++i) {
            device->BlitFill(renderdemo::SKY[0], renderdemo::SKY[1], renderdemo::SKY[2]);
            scene.Draw(*camera);
            camera->End_Scene();
        }
        device->screenShot();
    }
    ReleaseShadow();
    camera->Release();
    device->Release();
    SDL_Quit();
    printf("renderdemo: screenshot written to %s\n", vesk_getprefpath());
    return 0;
}
