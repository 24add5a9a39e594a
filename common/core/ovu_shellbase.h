// ovu_ShellBase: the front end's application object. It keeps the screen
// geometry and three attribute tables (integers, floats, strings) the shell
// keeps its settings in, creates and owns the shell UI and runs the main
// loop until a quit event or a shutdown request. A derived shell overrides
// its hooks. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "shell/astring.h"

class ovu_ShellUi;

typedef int32_t SHELL_ERRCODE;

enum : int32_t {
    SHELL_ERRCODE_SUCCESS = 0,
    SHELL_ERRCODE_NOATTRIBUTES = 1,
    SHELL_ERRCODE_NOSHELLUI_MEMORY = 2,
    SHELL_ERRCODE_NOSHELLUI = 4,
    SHELL_ERRCODE_NOUI = 35,
    SHELL_ERRCODE_NOMOUSE = 37,
};

class ovu_ShellBase {
public:
    ovu_ShellBase(SHELL_ERRCODE *err, void *hinstance, SDL_Surface *surface, const char *name,
                  long width, long height, long bpp, unsigned long numIntAtts,
                  unsigned long numFloatAtts, unsigned long numStringAtts);
    virtual ~ovu_ShellBase();
    ovu_ShellBase(const ovu_ShellBase &) = delete;
    ovu_ShellBase &operator=(const ovu_ShellBase &) = delete;

    // Stores the values and makes the three tables (the old ones go); 1 when
    // a table of non-zero size cannot be made.
    virtual SHELL_ERRCODE Initialize(void *hinstance, SDL_Surface *surface, const char *name,
                                     long width, long height, long bpp, unsigned long numIntAtts,
                                     unsigned long numFloatAtts, unsigned long numStringAtts);
    // 2 when the shell UI cannot be allocated, else its construction code.
    virtual SHELL_ERRCODE CreateShellUi(void *hinstance, SDL_Surface *surface, const char *name,
                                        long width, long height, long bpp, int rebuildMouse);
    // 4 without a shell UI.
    virtual SHELL_ERRCODE DestroyShellUi();
    // Creates the shell UI and brings its interface up; with one already
    // there, 0 and nothing done. The interface's own code is the derived
    // shell's to check (through GetUi()).
    virtual SHELL_ERRCODE Init();
    virtual SHELL_ERRCODE Shutdown();
    virtual SHELL_ERRCODE LaunchSim();
    // The main loop: one event pump and one UI pass per turn until shutdown.
    // 4 without a shell UI.
    virtual SHELL_ERRCODE Start();

    // No index check: callers stay below the sizes given.
    void SetIntAtt(int i, long v) { m_intAtts[i] = static_cast<int32_t>(v); }
    long GetIntAtt(int i) const { return m_intAtts[i]; }
    void SetFloatAtt(int i, float v) { m_floatAtts[i] = v; }
    float GetFloatAtt(int i) const { return m_floatAtts[i]; }
    void SetStringAtt(int i, const astring &v) { m_stringAtts[i] = v; }
    void SetStringAtt(int i, const char *v) { m_stringAtts[i] = v; }
    const astring &GetStringAtt(int i) const { return m_stringAtts[i]; }
    int IsStringAttSet(int i) const;

    ovu_ShellUi *GetUi() const { return m_ui; }
    SDL_Surface *TheSDL_Surface() const { return m_sdlSurface; }
    const char *Name() const { return m_name.string(); }
    long Width() const { return m_width; }
    long Height() const { return m_height; }
    long Bpp() const { return m_bpp; }

protected:
    void FreeAttributes();

    ovu_ShellUi *m_ui = nullptr;
    void *m_hinstance = nullptr;
    SDL_Surface *m_sdlSurface = nullptr;
    astring m_name;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bpp = 0;
    int32_t *m_intAtts = nullptr;
    float *m_floatAtts = nullptr;
    astring *m_stringAtts = nullptr;
    uint32_t m_numIntAtts = 0;
    uint32_t m_numFloatAtts = 0;
    uint32_t m_numStringAtts = 0;
};
