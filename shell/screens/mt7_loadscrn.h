// mt7_LoadScrn: the full-screen load picture with a line of text and a
// progress bar, shown while the shell builds many windows at once. It draws
// straight to the UI's primary surface (it is never in a window), redrawing
// when progress is reported or, for a threaded load screen, every 10 ms from
// its own animation thread until EndLoadScreen stops it (waiting up to 2 s,
// then killing it). The main thread holds the UI loop and the mouse thread
// while a load screen is up; frames and progress updates take the control's
// drawing lock, so the two threads never draw or change the bar at once.
#pragma once

#include <mutex>

#include "host/win32.h"
#include "shell/screens/mt7_progressbar.h"

class mt7_LoadScrn : public mt7_ProgressBar {
public:
    static const unsigned kFrameMicroseconds = 10000;
    static const unsigned long kStopWaitMs = 2000;

    mt7_LoadScrn(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    mt7_LoadScrn(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                 char *picture, char *text);
    ~mt7_LoadScrn() override;

    // 0 (nothing shown) for a negative maximum, else 1.
    int BeginLoadScreen(int maximum, bool threaded);
    // The previous progress value.
    int UpdateLoadProgress(int value);
    int EndLoadScreen();
    // 1 when both events were set (and resets them), else 0.
    int RequestTerminateThread();
    void LoadScreenAnimation();

    bool IsActive() const { return m_active; }
    bool IsThreaded() const { return m_threaded; }
    HANDLE Thread() const { return m_thread; }
    int Progress() const { return m_progress; }
    int Maximum() const { return m_maximum; }
    tagRECT BarRect() const { return m_barRect; }
    tagRECT TextRect() const { return m_textRect; }
    // Frames drawn since construction (read by the tests).
    unsigned long FramesDrawn() const;

private:
    void ReadLayout(char *ldlBlock);
    void ClearRunState();
    void FillScreen();
    void ShowScreen();
    void DrawFrameLocked(bool withBar);
    static DWORD AnimationThread(LPVOID self);

    tagRECT m_barRect = {0, 0, 0, 0};
    tagRECT m_textRect = {0, 0, 0, 0};
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_endEvent = nullptr;
    int m_progress = 0;
    int m_maximum = 0;
    bool m_threaded = false;
    bool m_active = false;
    mutable std::mutex m_drawLock;
    unsigned long m_frames = 0;
};
