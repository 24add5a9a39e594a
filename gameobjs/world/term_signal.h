// A TERM signal while a mission runs ends the program, as the pause menu's
// quit does: the mission is not ended as a loss and no result reaches the
// front end's debriefing. Without this watch the window system's quit event
// that a TERM becomes would end the mission only, and the front end would
// record it.
//
// One watch lives for one mission (the simulation's entry point): it takes
// the signal over while it lives and gives the earlier handling back after.
#pragma once

#include <csignal>

class Term_Signal_Watch {
public:
    Term_Signal_Watch();
    ~Term_Signal_Watch();
    Term_Signal_Watch(const Term_Signal_Watch &) = delete;
    Term_Signal_Watch &operator=(const Term_Signal_Watch &) = delete;

    // A TERM came since the watch began.
    static bool Received();

private:
    struct sigaction earlier;
    bool installed = false;
};
