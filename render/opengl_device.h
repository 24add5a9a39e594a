// OpenGLDevice: the simulation's window and OpenGL context, opened through
// SDL 1.2. Every OpenGL call of the simulation goes through the entry points
// fetched here into static pointers (named as the GL functions themselves),
// so no GL symbol is linked. The device also owns the rendering lock that
// keeps the multiplayer loading thread off OpenGL while the main thread
// draws a buffer, grabs the input and writes screenshots. Built once on the
// main thread after SDL_Init; the statics keep their values afterwards.
#pragma once

#include <GL/gl.h>

#include "render/video_device.h"

struct SDL_mutex;

// The 51 entry points, in the order they are fetched.
#define MT7_GL_ENTRY_POINTS(X)                                                                          \
    X(glClearColor) X(glClear) X(glAlphaFunc) X(glBlendFunc) X(glPolygonMode) X(glReadBuffer)           \
    X(glEnable) X(glDisable) X(glIsEnabled) X(glEnableClientState) X(glDisableClientState)              \
    X(glGetError) X(glGetString) X(glGetIntegerv) X(glHint) X(glDepthFunc) X(glDepthMask)               \
    X(glDepthRange) X(glMatrixMode) X(glOrtho) X(glFrustum) X(glViewport) X(glLoadIdentity)             \
    X(glTranslatef) X(glBegin) X(glEnd) X(glVertex3f) X(glVertex3fv) X(glColor4ubv) X(glTexCoord4f)     \
    X(glTexCoord4fv) X(glVertexPointer) X(glColorPointer) X(glTexCoordPointer) X(glDrawElements)        \
    X(glShadeModel) X(glPixelStorei) X(glReadPixels) X(glTexEnvf) X(glTexEnvi) X(glTexParameterf)       \
    X(glTexParameteri) X(glTexImage2D) X(glGenTextures) X(glIsTexture) X(glDeleteTextures)              \
    X(glBindTexture) X(glTexSubImage2D) X(glFogf) X(glFogi) X(glFogfv)

typedef void (*MT7_PFN_GLGLOBALTEXTURELODBIASFXMESA)(GLfloat bias);

// Screenshots go to the preference directory under this pattern.
#define MT7_SCREENSHOT_PATTERN "%s/mt7-%03d.tga"
enum {
    SCREENSHOT_LIMIT = 1000,
    SCREENSHOT_TGA_HEADER_SIZE = 18
};

class OpenGLDevice : public Video_Device_Class {
public:
    OpenGLDevice(bool windowed, VIDEO_RESOLUTION resolution);
    ~OpenGLDevice() override;

    bool Blit() override;
    bool BlitFill(unsigned char r, unsigned char g, unsigned char b) override;
    void swapBuffers() override;

    void lockRendering();
    void unlockRendering();
    // Takes or releases the keyboard and mouse (not at all under "nograb");
    // a release also puts the mouse in the middle of the window.
    void grabKeyboardAndMouse(bool grab);
    // Writes the front buffer to the first free "mt7-NNN.tga" of the
    // preference directory.
    void screenShot();

    // False when the video mode could not be set; nothing was drawn then.
    bool Has_Window() const { return Window_Open; }
    // The colour buffer that holds the frame last presented: the front one,
    // except under Mesa's software rasterisers, which present by copying
    // the back buffer to the window and keep no readable front buffer.
    GLenum Presented_Buffer() const { return Front_Readable ? GL_FRONT : GL_BACK; }

#define MT7_GL_DECLARE(name) static decltype(&::name) name;
    MT7_GL_ENTRY_POINTS(MT7_GL_DECLARE)
#undef MT7_GL_DECLARE

    // Extensions: null while the driver does not offer them.
    static PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
    static PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;
    static PFNGLLOCKARRAYSEXTPROC glLockArraysEXT;
    static PFNGLUNLOCKARRAYSEXTPROC glUnlockArraysEXT;
    static MT7_PFN_GLGLOBALTEXTURELODBIASFXMESA glGlobalTextureLODBiasFXMESA;
    // Draw with compiled vertex arrays: the configuration flag "usecvas".
    static unsigned char useCVAs;

private:
    void getOpenGL();
    void findExtensions();
    bool createWindow(int windowed, VIDEO_RESOLUTION resolution);
    void initializeState();
    void initializeViewport();
    void Log_GL_Error(const char *format);

    SDL_mutex *Rendering_Lock;
    bool Window_Open;
    bool Front_Readable;
};

// A new device with one reference, or null when its window could not be
// opened. The caller has checked the row with GetResolutionIndex.
OpenGLDevice *Create_Video_Device(bool windowed, VIDEO_RESOLUTION resolution);

// The name of an OpenGL error code ("none" for a code it does not know).
const char *mt7ErrorString(unsigned int error);
