// Synthetic mouse input for region tests: pushes SDL 1.2 mouse events into
// SDL's queue (dummy video driver), takes them back out the way the mouse
// thread reads its events, and turns them into ovu_MouseEvent states with the
// times the test chose.
#pragma once

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "common/core/ovu_mouseevent.h"

class SdlMouseFeed {
public:
    SdlMouseFeed()
    {
        ok = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_SetVideoMode(640, 480, 16, SDL_SWSURFACE) != nullptr;
        SDL_Event drop;
        while (ok && SDL_PollEvent(&drop)) {
        }
    }
    ~SdlMouseFeed() { SDL_Quit(); }

    void Move(int x, int y, uint32_t time)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        Push(e, time);
    }
    void Button(bool down, int button, int x, int y, uint32_t time)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = static_cast<Uint8>(button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
        Push(e, time);
    }
    void Press(int button, int x, int y, uint32_t time) { Button(true, button, x, y, time); }
    void Release(int button, int x, int y, uint32_t time) { Button(false, button, x, y, time); }

    // Every queued event as a mouse state, in order; the batch counts are
    // left 0 (each state is dispatched as the last of its batch).
    std::vector<ovu_MouseEvent> Take()
    {
        std::vector<ovu_MouseEvent> states;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (!Apply(e))
                continue;
            current.time = times.empty() ? 0 : times.front();
            if (!times.empty())
                times.pop_front();
            states.push_back(current);
        }
        return states;
    }

    bool ok = false;
    ovu_MouseEvent current{};

private:
    void Push(SDL_Event &e, uint32_t time)
    {
        ASSERT_EQ(SDL_PushEvent(&e), 0);
        times.push_back(time);
    }
    bool Apply(const SDL_Event &e)
    {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            current.x = e.motion.x;
            current.y = e.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            current.x = e.button.x;
            current.y = e.button.y;
            uint32_t held = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT)
                current.lbutton = held;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                current.rbutton = held;
            return true;
        }
        default:
            return false;
        }
    }
    std::deque<uint32_t> times;
};
