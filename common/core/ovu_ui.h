// ovu_UI: the root of the UI tree (region 0 at (0, 0) with the screen's size)
// and the hub of the front end's UI library. Its children are the windows on
// screen, in stacking order (descending window type, front first); it owns
// the primary surface, the image and cursor caches, the screen's dirty list,
// the background and the queue of deferred actions, and holds the devices
// the shell registers. Process() makes one UI pass: idle work, mouse,
// keyboard and joystick input, deferred actions, drawing by dirty
// rectangles. There is one root at a time, g_ui; it is the first UI object an
// application builds. Main thread only; the screen itself is written only
// through the mouse (which draws the cursor on its own thread).
#pragma once

#include "common/core/ovu_mouseevent.h"
#include "common/core/ovu_region.h"
#include "common/core/tech_memory.h"
#include "common/core/tech_wllist.h"

template <class T>
class ovu_Resource;
class ovu_Sound;
class ovu_Action;
class ovu_AudioManager;
class ovu_Blitter;
class ovu_Control;
class ovu_Cursor;
class ovu_DirtyList;
class ovu_Image;
class ovu_BitmapFont;
class ovu_Joystick;
class ovu_Keyboard;
class ovu_Ldl;
class ovu_MemMap;
class ovu_Mouse;
class ovu_Movie;
class ovu_MovieManager;
class ovu_Static;
class ovu_Surface;
class ovu_Window;

class ovu_UI : public ovu_Region {
public:
    // One piece of a window's surface to be copied to the screen; the
    // rectangle is in the window's coordinates.
    struct DirtyRectInfo {
        tagRECT rect;
        ovu_Window *window;
    };
    typedef tech_WLList<DirtyRectInfo *> DirtyRectInfoList;

    static constexpr uint32_t kBlockSize = 20;
    static constexpr unsigned int kNoBackgroundColor = 0xFF000000;
    static constexpr int kMouseBatch = 48;

    // The region part first; g_ui becomes this root when it and its own
    // dimension are the only live UI objects, otherwise g_ui is cleared.
    // Then the lists, caches and layout registry, then the screen.
    ovu_UI(OVU_ERRCODE *err, void *hinstance, void *hwnd, long width, long height, long bpp,
           char *ldlFile);
    ~ovu_UI() override;

    // Stores handles and depth, makes the caches, lists and the layout
    // registry and binds the root to the empty layout name; 3 on failure.
    OVU_ERRCODE InitCommon(void *hinstance, void *hwnd, long bpp, char *ldlFile);
    // The primary surface as an off-screen surface of the root's size; 3.
    OVU_ERRCODE CreateScreen();

    // A non-null device is stored; a null one changes nothing.
    void RegisterObject(ovu_Blitter *blitter);
    void RegisterObject(ovu_MemMap *memMap);
    // Also clips the mouse to the screen.
    void RegisterObject(ovu_Mouse *mouse);
    // The mouse is going: the root forgets it when it is the registered one.
    void ForgetMouse(ovu_Mouse *mouse);
    void RegisterObject(ovu_Keyboard *keyboard);
    void RegisterObject(ovu_Joystick *joystick);
    void RegisterObject(ovu_AudioManager *audioManager);
    void RegisterObject(ovu_MovieManager *movieManager);

    void *TheHINSTANCE() const { return m_hinstance; }
    void *TheHWND() const { return m_hwnd; }
    long TheBpp() const { return m_bpp; }
    ovu_Surface *Primary() const { return m_primary; }
    ovu_Blitter *TheBlitter() const { return m_blitter; }
    ovu_MemMap *TheMemMap() const { return m_memMap; }
    ovu_Mouse *TheMouse() const { return m_mouse; }
    ovu_Keyboard *TheKeyboard() const { return m_keyboard; }
    ovu_Joystick *TheJoystick() const { return m_joystick; }
    ovu_AudioManager *TheAudioManager() const { return m_audioManager; }
    ovu_MovieManager *TheMovieManager() const { return m_movieManager; }

    // ---- windows ----
    using ovu_Region::Draw;
    using ovu_Region::Idle;
    OVU_ERRCODE AddChild(ovu_Region *window) override;
    OVU_ERRCODE RemoveChild(unsigned long id) override;
    OVU_ERRCODE AddWindow(ovu_Region *window) { return AddChild(window); }
    OVU_ERRCODE RemoveWindow(unsigned long id) { return RemoveChild(id); }
    ovu_Window *GetWindow(unsigned long id) const;
    ovu_Window *TopWindow() const;
    OVU_ERRCODE ShowWindow(unsigned long id);
    OVU_ERRCODE HideWindow(unsigned long id);
    OVU_ERRCODE BringWindowToTop(ovu_Window *window);
    OVU_ERRCODE BringWindowToTop(unsigned long id);

    // ---- dirty rectangles and drawing ----
    OVU_ERRCODE AddDirtyRect(long left, long top, long right, long bottom);
    // Null means the whole screen.
    OVU_ERRCODE AddDirtyRect(tagRECT *rect);
    OVU_ERRCODE Invalidate(tagRECT *rect);
    void FlushDirtyList();
    void FlushDirtyRectInfoList();
    OVU_ERRCODE InsertDirtyRectInfo(tagRECT *rect, ovu_Window *window);
    ovu_DirtyList *GetDirtyList() const { return m_dirtyList; }
    DirtyRectInfoList *GetDirtyRectInfoList() const { return m_dirtyRectInfoList; }
    virtual OVU_ERRCODE DrawOne(ovu_Window *window);
    virtual OVU_ERRCODE ClipAndConsolidate();
    OVU_ERRCODE Draw();
    unsigned int SetBackgroundColor(unsigned int color);
    unsigned int GetBackgroundColor() const { return m_backgroundColor; }
    ovu_Image *SetBackgroundImage(ovu_Image *image, long x, long y);
    ovu_Image *GetBackgroundImage() const { return m_backgroundImage; }
    ovu_DirtyList *ColorAreaList() const { return m_colorAreaList; }
    ovu_DirtyList *ImageAreaList() const { return m_imageAreaList; }

    // ---- events ----
    virtual OVU_ERRCODE Idle(ovu_Region *region);
    // A message of the host's window layer: 50 for another window or an
    // unknown message, 51 when handled.
    virtual OVU_ERRCODE HandleWindowsMessage(void *hwnd, unsigned int message,
                                             unsigned short wParam, int lParam);
    virtual OVU_ERRCODE Process();
    // With no events, the mouse's queued states, after those a window's
    // coming or going left over from the last such batch; the keys typed
    // between them are handed over in their place (the keyboard's TakeKeys).
    OVU_ERRCODE HandleMouseEvents(long count, ovu_MouseEvent *events);
    static void TagMouseEvents(long count, ovu_MouseEvent *events);
    // The keyboard's input, then the keys that came after every mouse state
    // handled so far.
    OVU_ERRCODE HandleKeyboardEvents();
    // The keys that may be handed over now: those that no more mouse-thread
    // events came before than the states handled so far hold (a key waits
    // for the states of the events before it); every key (kEveryKey) while
    // no mouse thread runs.
    uint32_t KeysDueThrough() const;
    static constexpr uint32_t kEveryKey = 0xFFFFFFFF;
    OVU_ERRCODE HandleJoystickEvents();
    virtual OVU_ERRCODE AltTabOut();
    virtual OVU_ERRCODE AltTabIn();
    // Kept for the callers that ask for it: the window is never minimised
    // on alt-tab, so it returns 0 and changes nothing.
    OVU_ERRCODE MinimizeOnAltTabOut(int minimize);
    virtual ovu_Control *GrabKeyboard(ovu_Control *control);
    virtual ovu_Control *IsKeyboardGrabbed();
    OVU_ERRCODE AddAction(ovu_Action *action);
    OVU_ERRCODE HandleActions();
    int IsMinimize() const { return m_minimize; }

    // ---- layout edit mode ----
    // On: the information window comes up and every region's mouse dispatch
    // picks and changes regions instead of working the controls. Off: it
    // goes, and the selection is forgotten. 0, or 3 when the window cannot
    // be built.
    OVU_ERRCODE SetEditMode(int on);
    int GetEditMode() const { return m_editMode; }
    OVU_ERRCODE CreateEditModeDialog(int create);
    // Selects a region (null: none) and shows its name and rectangles.
    void SetEditRegion(ovu_Region *region);
    ovu_Region *TheEditRegion() const { return m_editRegion; }
    tagRECT TheEditRect() const { return m_editRect; }
    // The selection frame, straight onto the screen; called by Draw.
    void ShowSelectedRegion(ovu_Region *region);
    // For a region being destroyed: no longer selected, nothing redrawn.
    void ForgetEditRegion(ovu_Region *region);
    ovu_Window *EditDialog() const { return m_editDialog; }
    ovu_Static *EditStaticRect() const { return m_editStaticRect; }
    ovu_Static *EditStaticScreenRect() const { return m_editStaticScreenRect; }
    ovu_Static *EditStaticName() const { return m_editStaticName; }

    // ---- resources ----
    ovu_Image *LoadImage(char *name);
    OVU_ERRCODE UnloadImage(ovu_Image *image);
    OVU_ERRCODE UnloadImage(char *name);
    OVU_ERRCODE AddImageSearchPath(char *path);
    OVU_ERRCODE RemoveImageSearchPath(char *path);
    ovu_Cursor *LoadCursor(char *name);
    // The shared image cache (the one LoadImage and UnloadImage use).
    ovu_Resource<ovu_Image> *GetImageResource() const { return m_imageResource; }
    // The cache every control's text takes its bitmap font from.
    ovu_Resource<ovu_BitmapFont> *GetBitmapFontResource() const { return m_bitmapFontResource; }
    OVU_ERRCODE UnloadCursor(ovu_Cursor *cursor);
    OVU_ERRCODE UnloadCursor(char *name);
    OVU_ERRCODE AddCursorSearchPath(char *path);
    OVU_ERRCODE RemoveCursorSearchPath(char *path);
    ovu_BitmapFont *LoadBitmapFont(char *name);
    OVU_ERRCODE UnloadBitmapFont(ovu_BitmapFont *font);
    OVU_ERRCODE UnloadBitmapFont(char *name);
    OVU_ERRCODE AddBitmapFontSearchPath(char *path);
    OVU_ERRCODE RemoveBitmapFontSearchPath(char *path);
    // Through the audio manager: without one, none or -1.
    ovu_Sound *LoadSound(char *name);
    OVU_ERRCODE UnloadSound(ovu_Sound *sound);
    OVU_ERRCODE UnloadSound(char *name);
    OVU_ERRCODE AddSoundSearchPath(char *path);
    OVU_ERRCODE RemoveSoundSearchPath(char *path);
    // Through the movie manager, as the sounds.
    ovu_Movie *LoadMovie(char *name);
    OVU_ERRCODE UnloadMovie(ovu_Movie *movie);
    OVU_ERRCODE UnloadMovie(char *name);
    OVU_ERRCODE AddMovieSearchPath(char *path);
    OVU_ERRCODE RemoveMovieSearchPath(char *path);

    // Host child windows (text fields) that belong to the UI; no duplicates.
    OVU_ERRCODE AddWin(void *handle);
    OVU_ERRCODE RemoveWin(void *handle);
    tech_WLList<void *>::Link *IsChildWin(void *handle) const;

protected:
    // Makes `surface` the screen in place of the one the root made (the SDL
    // front end's video surface); the root owns it from then on.
    void ReplacePrimary(ovu_Surface *surface);

private:
    void ComposeBackgroundAreas();
    typedef tech_WLList<ovu_Region *>::Link ChildListLink;
    void RecomposeSeeThrough(ovu_Window *window);
    void PaintBackgroundInto(ovu_Window *window, ovu_Surface *mixing);
    void CopyPiecesWithoutMouse();
    tagRECT ScreenRect() const { return {0, 0, m_width, m_height}; }
    void SetEditLine(ovu_Static *line, const char *text);
    void DestroyEditModeDialog();
    void HoldMouseStates(const ovu_MouseEvent *states, long count);

    tech_Memory<DirtyRectInfo> *m_dirtyRectInfoMemory;
    DirtyRectInfoList *m_dirtyRectInfoList;
    void *m_hinstance;
    void *m_hwnd;
    int32_t m_bpp;
    ovu_Ldl *m_ldl;
    ovu_Surface *m_primary;
    ovu_Blitter *m_blitter;
    ovu_MemMap *m_memMap;
    ovu_Mouse *m_mouse;
    ovu_Keyboard *m_keyboard;
    ovu_Joystick *m_joystick;
    ovu_DirtyList *m_dirtyList;
    unsigned int m_backgroundColor;
    ovu_Image *m_backgroundImage;
    tagRECT m_backgroundImageRect;
    ovu_DirtyList *m_colorAreaList;
    ovu_DirtyList *m_imageAreaList;
    ovu_Control *m_keyboardGrab;
    int32_t m_editMode;
    ovu_Region *m_editRegion = nullptr;
    tagRECT m_editRect = {0, 0, 0, 0};
    ovu_Window *m_editDialog = nullptr;
    ovu_Static *m_editStaticRect = nullptr;
    ovu_Static *m_editStaticScreenRect = nullptr;
    ovu_Static *m_editStaticName = nullptr;
    ovu_Resource<ovu_Image> *m_imageResource;
    ovu_Resource<ovu_Cursor> *m_cursorResource;
    ovu_Resource<ovu_BitmapFont> *m_bitmapFontResource = nullptr;
    ovu_AudioManager *m_audioManager;
    ovu_MovieManager *m_movieManager;
    tech_WLList<ovu_Action *> *m_actionList;
    tech_WLList<void *> *m_childWinList;
    int32_t m_minimize;
    // The states of the mouse's last batch left when a window came or went
    // under the one before them: the next pass takes them first, so that a
    // click made while a slow pass ran is not lost with its batch.
    ovu_MouseEvent m_heldMouse[kMouseBatch] = {};
    long m_heldMouseCount = 0;
    // The mouse-thread events that the states handled so far cover.
    uint32_t m_mouseHandled = 0;
};

// The UI root, or null when none is up.
extern ovu_UI *g_ui;
