/*
 * Opens the window and its OpenGL context, sets the starting state, and then serves clears, buffer
 * swaps, input grabbing and screenshots. Construction runs in a fixed order: the driver is loaded
 * and its entry points fetched, the window is made, and after that come the extension queries and
 * state calls, which need a current context. If the window fails, construction stops early and
 * Create_Video_Device turns the half-built device into a null result. The entry points are static,
 * so they are shared by the whole program and are set to null when a device is destroyed.
 */
#include "render/opengl_device.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "host/mt7_log.h"
#include "util/vesk_config.h"
#include "util/vesk_paths.h"

// decltype takes the pointer type from the GL header without evaluating the name, so no symbol has
// to be linked. Inside the class, a call such as glClear(...) finds this static pointer before the
// global function.
#define MT7_GL_DEFINE(name) decltype(&::name) OpenGLDevice::name = nullptr;
MT7_GL_ENTRY_POINTS(MT7_GL_DEFINE)
#undef MT7_GL_DEFINE

PFNGLACTIVETEXTUREARBPROC OpenGLDevice::glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC OpenGLDevice::glClientActiveTextureARB = nullptr;
PFNGLLOCKARRAYSEXTPROC OpenGLDevice::glLockArraysEXT = nullptr;
PFNGLUNLOCKARRAYSEXTPROC OpenGLDevice::glUnlockArraysEXT = nullptr;
MT7_PFN_GLGLOBALTEXTURELODBIASFXMESA OpenGLDevice::glGlobalTextureLODBiasFXMESA = nullptr;
unsigned char OpenGLDevice::useCVAs = 0;

namespace {

const char WINDOW_CAPTION[] = "Kestrovar 2";
const char ICON_NAME[] = "mt7";
const int COLOUR_BITS = 5;
const int DEPTH_BITS = 16;
const float LOD_BIAS = -0.5f;
const int X_ERROR_TEXT_SIZE = 128;
const unsigned char TGA_TRUE_COLOUR = 2;
const unsigned char TGA_BITS_PER_PIXEL = 24;
const size_t SCREENSHOT_PATH_SIZE = 4096;

// putenv keeps the strings themselves, so they must outlive the process.
char Mesa_Windowed[] = "MESA_GLX_FX=w";
char Mesa_Fullscreen[] = "MESA_GLX_FX=f";
char Mesa_No_Signals[] = "MESA_FX_NO_SIGNALS=1";
char Glide_No_Splash[] = "FX_GLIDE_NO_SPLASH=1";

// Replaces Xlib's default handler, which ends the program. Returning lets the program carry on
// after a failed request; Xlib ignores the value returned.
int X_Error_Handler(Display *display, XErrorEvent *event)
{
    char text[X_ERROR_TEXT_SIZE] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    mt7_log(MT7_LOG_ERROR, "X error: %s", text);
    return 0;
}

// The connection to the display is lost at this point, and Xlib exits the process even if this
// handler returns.
int X_IO_Error_Handler(Display *)
{
    mt7_log(MT7_LOG_FATAL, "X I/O error");
    return 0;
}

template <typename T> void Fetch(T &pointer, const char *name)
{
    pointer = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

bool Has_Extension(const char *extensions, const char *name)
{
    // Whole words only: one extension's name can begin another's.
    size_t length = strlen(name);
    // The search resumes one character after a failed match, so a longer name does not hide the
    // right one. Looking for GL_EXT_texture in "GL_EXT_texture3D GL_EXT_texture", the first hit is
    // followed by '3' and refused, and the second ends the string and is accepted.
    for (const char *p = strstr(extensions, name); p; p = strstr(p + 1, name)) {
        bool starts = p == extensions || p[-1] == ' ';
        bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

bool Is_Software_Rasteriser(const char *renderer)
{
    if (!renderer)
        return false;
    for (const char *name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (strstr(renderer, name))
            return true;
    return false;
}

// Sizes are stored low byte first: a width of 640 (0x280) becomes 0x80, 0x02. The last byte stays
// 0, which places the origin at the bottom left. That matches the row order of glReadPixels, so
// the picture needs no flipping.
void Put_TGA_Header(unsigned char *header, unsigned int width, unsigned int height)
{
    memset(header, 0, SCREENSHOT_TGA_HEADER_SIZE);
    header[2] = TGA_TRUE_COLOUR;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>((width >> 8) & 0xFF);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>((height >> 8) & 0xFF);
    header[16] = TGA_BITS_PER_PIXEL;
}

// The first free screenshot name; false when all of them are taken.
bool Free_Screenshot_Name(char *path)
{
    for (int n = 0; n < SCREENSHOT_LIMIT; ++n) {
        snprintf(path, SCREENSHOT_PATH_SIZE, MT7_SCREENSHOT_PATTERN, vesk_getprefpath(), n);
        // A name counts as free when it cannot be opened for reading. The lowest such number wins,
        // so gaps left by deleted files are filled again.
        FILE *file = fopen(path, "rb");
        if (!file)
            return true;
        fclose(file);
    }
    return false;
}

}  // namespace

OpenGLDevice::OpenGLDevice(bool windowed, VIDEO_RESOLUTION resolution)
    : Video_Device_Class(0, 0, 0), Rendering_Lock(SDL_CreateMutex()), Window_Open(false), Front_Readable(true)
{
    XSetErrorHandler(X_Error_Handler);
    XSetIOErrorHandler(X_IO_Error_Handler);
    getOpenGL();
    Window_Open = createWindow(windowed, resolution);
    // Without a window there is no context, so everything below, including the GL calls, must be
    // skipped. Has_Window reports this to the creator.
    if (!Window_Open)
        return;
    grabKeyboardAndMouse(true);
    GRAPHIC_BUFFER screen{static_cast<int>(Width), static_cast<int>(Height), static_cast<int>(Bpp), nullptr};
    Screen_Buffer = new Graphic_Buffer_Class(screen.Width, screen.Height, screen.Bpp, &screen);
    // Pane limits are inclusive, hence the -1: a width of 640 spans 0 to 639.
    Screen_Buffer->Set_Pane(0, 0, screen.Width - 1, screen.Height - 1);
    findExtensions();
    initializeState();
    initializeViewport();
}

OpenGLDevice::~OpenGLDevice()
{
    if (Rendering_Lock)
        SDL_DestroyMutex(Rendering_Lock);
    // The context goes with the device: textures made or released after
    // this point keep their records but must not call into a driver that
    // has no context (or has been unloaded).
#define MT7_GL_FORGET(name) name = nullptr;
    MT7_GL_ENTRY_POINTS(MT7_GL_FORGET)
#undef MT7_GL_FORGET
}

void OpenGLDevice::getOpenGL()
{
    // Without a library named in the configuration SDL's default one is
    // loaded here, so that the entry points below are fetched from a loaded
    // driver rather than coming back null.
    const char *library = vesk_getconfig_str("opengl");
    // An empty setting counts as no setting; SDL then receives null and picks its default library.
    // SDL needs the library loaded before the video mode is set, so this precedes createWindow.
    bool named = library && library[0];
    if (SDL_GL_LoadLibrary(named ? library : nullptr) < 0)
        mt7_log(MT7_LOG_FATAL, "could not initialize OpenGL Library '%s'", named ? library : SDL_GetError());
#define MT7_GL_FETCH(name) Fetch(name, #name);
    MT7_GL_ENTRY_POINTS(MT7_GL_FETCH)
#undef MT7_GL_FETCH
}

bool OpenGLDevice::createWindow(int windowed, VIDEO_RESOLUTION resolution)
{
    setWidth(static_cast<unsigned int>(GetResolutionWidth(resolution)));
    setHeight(static_cast<unsigned int>(GetResolutionHeight(resolution)));
    setBpp(static_cast<unsigned int>(GetResolutionBpp(resolution)));
    // These are minimum sizes per channel, and SDL reads them when the mode is set, so they must
    // come before SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, COLOUR_BITS);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, COLOUR_BITS);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, COLOUR_BITS);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, DEPTH_BITS);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Set before the context is created, as the driver reads its environment then. This variable
    // is overwritten each time to match the chosen mode, while the two below keep a value the user
    // has already set.
    putenv(windowed ? Mesa_Windowed : Mesa_Fullscreen);
    if (!getenv("MESA_FX_NO_SIGNALS"))
        putenv(Mesa_No_Signals);
    if (!getenv("FX_GLIDE_NO_SPLASH"))
        putenv(Glide_No_Splash);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_SetCaption(WINDOW_CAPTION, ICON_NAME);
    Uint32 flags = windowed ? SDL_OPENGL : SDL_OPENGL | SDL_FULLSCREEN;
    // A width of 0 takes the failure path without asking SDL for a mode.
    if (!Width || !SDL_SetVideoMode(static_cast<int>(Width), static_cast<int>(Height), static_cast<int>(Bpp), flags)) {
        mt7_log(MT7_LOG_ERROR, "could not set video mode %ux%ux%u: %s", Width, Height, Bpp, SDL_GetError());
        return false;
    }
    return true;
}

void OpenGLDevice::findExtensions()
{
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    // The extension string decides, not the fetched address, because a GL loader can return a
    // non-null pointer for a function the driver does not support.
    if (extensions && Has_Extension(extensions, "GL_ARB_multitexture")) {
        Fetch(glActiveTextureARB, "glActiveTextureARB");
        Fetch(glClientActiveTextureARB, "glClientActiveTextureARB");
    }
    if (extensions && Has_Extension(extensions, "GL_EXT_compiled_vertex_array")) {
        Fetch(glLockArraysEXT, "glLockArraysEXT");
        Fetch(glUnlockArraysEXT, "glUnlockArraysEXT");
    }
    // This follows the configuration alone. It can be 1 while the lock pointers are still null, so
    // it does not prove that the extension exists.
    useCVAs = vesk_getconfig_bool("usecvas") ? 1 : 0;
    if (extensions && Has_Extension(extensions, "GL_FXMESA_global_texture_lod_bias"))
        Fetch(glGlobalTextureLODBiasFXMESA, "glGlobalTextureLODBiasFXMESA");
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    Front_Readable = !Is_Software_Rasteriser(renderer);
}

void OpenGLDevice::initializeState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Equal depth passes, so a second layer drawn at the same depth as the first still shows.
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_DONT_CARE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Null unless the extension was found, so findExtensions has to run before this. The negative
    // bias favours larger, sharper mipmap levels.
    if (glGlobalTextureLODBiasFXMESA)
        glGlobalTextureLODBiasFXMESA(LOD_BIAS);
    Log_GL_Error("OpenGLDevice::intializeState(): GL error: %d");
}

void OpenGLDevice::initializeViewport()
{
    glViewport(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Origin at the top-left corner, y downwards, eye z from 0 to -1.
    glOrtho(0, Width, Height, 0, 0, 1);
    // Leaves the modelview matrix current, so later matrix calls do not disturb the projection.
    glMatrixMode(GL_MODELVIEW);
    Log_GL_Error("OpenGLDevice::initializeViewport(): GL error: %d");
}

// The format must hold exactly one %d. One call reads and clears one error flag, so the code
// logged may come from any GL call since the last check.
void OpenGLDevice::Log_GL_Error(const char *format)
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        mt7_log(MT7_LOG_ERROR, format, static_cast<int>(error));
}

bool OpenGLDevice::Blit()
{
    // glClear obeys the depth mask: with writes left off by earlier drawing, the depth buffer
    // would keep its old contents. Colour is not cleared here.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}

bool OpenGLDevice::BlitFill(unsigned char r, unsigned char g, unsigned char b)
{
    // Maps 128 to 0.5 and 255 to 0.99609375.
    const float byte_scale = 0.00390625f;   // 1 / 256
    glClearColor(r * byte_scale, g * byte_scale, b * byte_scale, 0.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void OpenGLDevice::swapBuffers()
{
    SDL_GL_SwapBuffers();
}

// Must be paired with unlockRendering on the same thread. SDL mutexes are recursive, so nested
// locks need an equal number of unlocks.
void OpenGLDevice::lockRendering()
{
    SDL_mutexP(Rendering_Lock);
}

void OpenGLDevice::unlockRendering()
{
    SDL_mutexV(Rendering_Lock);
}

void OpenGLDevice::grabKeyboardAndMouse(bool grab)
{
    // Under "nograb" a release returns here as well, so the mouse is not moved either.
    if (vesk_getconfig_bool("nograb"))
        return;
    if (grab) {
        SDL_WM_GrabInput(SDL_GRAB_ON);
        return;
    }
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    SDL_WarpMouse(static_cast<Uint16>(Width >> 1), static_cast<Uint16>(Height >> 1));
}

void OpenGLDevice::screenShot()
{
    char path[SCREENSHOT_PATH_SIZE];
    // With all the numbers taken, the screenshot is dropped without a message.
    if (!Free_Screenshot_Name(path))
        return;
    size_t pixels = static_cast<size_t>(Width) * Height;
    // Header and pixels share one block so that a single write stores the file: 640 by 480 takes
    // 307200 * 3 + 18 = 921618 bytes.
    std::vector<unsigned char> image(pixels * 3 + SCREENSHOT_TGA_HEADER_SIZE);
    Put_TGA_Header(image.data(), Width, Height);
    unsigned char *rgb = image.data() + SCREENSHOT_TGA_HEADER_SIZE;
    // Rows packed tight whatever the width, so the read never overruns.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(Presented_Buffer());
    glReadPixels(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height), GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // OpenGL delivers red, green, blue, while TGA stores blue, green, red, so the outer two bytes
    // of each pixel change places.
    for (size_t i = 0; i < pixels; ++i) {
        unsigned char red = rgb[i * 3];
        rgb[i * 3] = rgb[i * 3 + 2];
        rgb[i * 3 + 2] = red;
    }
    FILE *file = fopen(path, "wb");
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "could not open %s for screenshot", path);
        return;
    }
    mt7_log(MT7_LOG_INFO, "placing screenshot in %s", path);
    // With an element size of 1, fwrite returns bytes, so a short write, such as on a full disk,
    // shows up as a mismatch.
    if (fwrite(image.data(), 1, image.size(), file) != image.size())
        mt7_log(MT7_LOG_ERROR, "could not write screenshot %s", path);
    fclose(file);
}

OpenGLDevice *Create_Video_Device(bool windowed, VIDEO_RESOLUTION resolution)
{
    OpenGLDevice *device = new OpenGLDevice(windowed, resolution);
    if (device->Has_Window())
        return device;
    // Drops the one reference the new device holds, instead of deleting it directly.
    device->Release();
    return nullptr;
}

// Translates the code it is given and makes no GL call, so it works without a context and leaves
// the pending error alone. The strings are literals and must not be freed.
const char *mt7ErrorString(unsigned int error)
{
    switch (error) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "none";
    }
}
