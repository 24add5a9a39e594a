// The player at the X server, for the tests that play a mission as a player
// would: a connection of its own that sends key, button and pointer events
// to the game's window, and what the game's sound system has playing.
// Main thread only (the test acts from the simulation's clock).
#pragma once

#include <X11/Xlib.h>

#include <SDL_syswm.h>

#include <string>

#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace sim_flight {

class X_Player {
public:
    bool Open()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWMInfo(&info) != 1)
            return false;
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        window = info.info.x11.window;
        return window != 0;
    }
    void Close()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }
    bool Opened() const { return display != nullptr; }

    void Key(KeySym sym, bool down, unsigned int state = 0)
    {
        XEvent e{};
        e.type = down ? KeyPress : KeyRelease;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.state = state;
        e.xkey.time = Next_Time();
        Send(e, down ? KeyPressMask : KeyReleaseMask);
    }
    void Tap(KeySym sym)
    {
        Key(sym, true);
        Key(sym, false);
    }
    // Button1 is "Mouse Button 0" ("Weapon Fire"), Button3 "Mouse Button 1"
    // ("Weapon Cycle"); pressed at the middle of the window.
    void Button(unsigned int button, bool down)
    {
        XEvent e{};
        e.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.x = 320;
        e.xbutton.y = 240;
        e.xbutton.same_screen = True;
        e.xbutton.button = button;
        e.xbutton.state = down ? 0 : (button == Button1 ? Button1Mask : Button3Mask);
        e.xbutton.time = Next_Time();
        Send(e, down ? ButtonPressMask : ButtonReleaseMask);
    }
    // The pointer moves to (x, y) of the window.
    void Move(int x, int y)
    {
        XEvent e{};
        e.type = MotionNotify;
        e.xmotion.window = window;
        e.xmotion.root = DefaultRootWindow(display);
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.same_screen = True;
        e.xmotion.time = Next_Time();
        Send(e, PointerMotionMask);
    }

private:
    // Event times apart: SDL takes a release followed by a press of the
    // same key at the same time for the key's auto-repeat, as the X server
    // reports it, and drops the second press of a doubled letter.
    Time Next_Time() { return eventTime += 50; }
    // Synced: the server has queued the event for the game's connection
    // when this returns.
    void Send(XEvent &e, long mask)
    {
        XSendEvent(display, window, True, mask, &e);
        XSync(display, False);
    }

    Display *display = nullptr;
    Window window = 0;
    Time eventTime = 0;
};

// Whether a copy of a sample whose name holds `part` plays on a source.
inline bool Sample_Playing(const char *part)
{
    if (!JukeBox)
        return false;
    for (C3DNoise *s : JukeBox->PlayingList())
        if (s->Name && std::string(s->Name).find(part) != std::string::npos && s->IsItPlaying())
            return true;
    return false;
}

}   // namespace sim_flight
