// mt7_ShellUi: the shell's UI owner. Its resources come from the packed
// project "mt7shell.prj" (cache types "cache.ini") through mt7_MemMap, its
// layouts from "mt7shell.ldl", its movies from "shell/movies" under the data
// and media paths; "hush" in the configuration leaves it without sound. It
// hands key events to the control with the keyboard focus before the UI
// library sees them, and Escape toggles the escape menu once the menus are
// up. mt7_MemMap fetches items by file name ("name.type") from the item
// cache and remembers what it handed out until it is released.
// Main thread only.
#pragma once

#include "common/core/ovu_memmap.h"
#include "common/core/ovu_shellui.h"
#include "common/core/tech_wllist.h"
#include "shell/astring.h"

class mt7_MemMap : public ovu_MemMap {
public:
    struct _tAlloc {
        unsigned char *bits;
        astring name;
        astring type;
    };

    mt7_MemMap();
    mt7_MemMap(char *project, char *cacheTypes);
    ~mt7_MemMap() override;

    unsigned char *GetFileBits(char *file, unsigned long *size) override;
    void ReleaseFileBits(unsigned char *&bits) override;
    virtual unsigned char *GetFileBits(char *name, char *type, long *size);
    virtual void ReleaseFileBits(char *name, char *type);

    long OpenAllocations() const { return static_cast<long>(m_allocs.GetCount()); }

private:
    tech_WLList<_tAlloc *> m_allocs{20};
};

class mt7_ShellUi : public ovu_ShellUi {
public:
    static constexpr const char *kProject = "mt7shell.prj";
    static constexpr const char *kCacheTypes = "cache.ini";
    static constexpr const char *kLayoutRoot = "mt7shell.ldl";
    static constexpr const char *kProbeSound = "accept.wav";
    static const int kEscape = 27;

    mt7_ShellUi(SHELL_ERRCODE *err, void *window, SDL_Surface *surface, ovu_ShellBase *shell,
                const char *title, long width, long height, long bpp, int exclusive);
    ~mt7_ShellUi() override;

    SHELL_ERRCODE InitWindow() override;
    SHELL_ERRCODE InitScreen() override;
    SHELL_ERRCODE InitMemMap() override;
    SHELL_ERRCODE ShutdownMemMap() override;
    SHELL_ERRCODE InitAudioManager() override;
    SHELL_ERRCODE InitMovieManager() override;
    SHELL_ERRCODE InitUI() override;
    SHELL_ERRCODE HijackEvent(SDL_Surface *surface, unsigned int message, unsigned short w,
                              SDL_Event *event) override;
    SHELL_ERRCODE HandleEvent(SDL_Surface *surface, unsigned int message, unsigned short w,
                              SDL_Event *event) override;

    int IsExclusive() const { return m_exclusive; }
    mt7_MemMap *TheShellMemMap() const { return m_shellMap; }

private:
    int m_exclusive;
    mt7_MemMap *m_shellMap = nullptr;
};
