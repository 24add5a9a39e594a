// A UI root whose screen is SDL's video surface (640 by 480, 16 bits, on
// SDL's dummy driver), as the SDL front end has it, with a blitter and a
// memory map; the mouse thread and the load screen draw on it from threads
// of their own. Helpers push mouse events into SDL's queue as a player's
// hand would.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_region.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"

class Sdl_Screen_UI : public ovu_UI {
public:
    explicit Sdl_Screen_UI(OVU_ERRCODE *err) : ovu_UI(err, nullptr, nullptr, 640, 480, 16, nullptr)
    {
        OVU_ERRCODE screenErr = -99;
        ovu_Surface *screen = new ovu_Surface(&screenErr, SDL_GetVideoSurface(), 1);
        if (err && *err == OVU_ERRCODE_SUCCESS)
            *err = screenErr;
        ReplacePrimary(screen);
    }
};

class Sdl_Screen_Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_NE(SDL_SetVideoMode(640, 480, 16, SDL_SWSURFACE), nullptr);
        SDL_Event drop;
        while (SDL_PollEvent(&drop)) {
        }
        OVU_ERRCODE err = -99;
        ui = new Sdl_Screen_UI(&err);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(g_ui, ui);
        blitter = new ovu_Blitter(&err);
        memMap = new ovu_MemMap();
        ui->RegisterObject(blitter);
        ui->RegisterObject(memMap);
        ui->SetBackgroundColor(0);
        ovu_Region::SetWhichSeesMouse(nullptr, 1);
    }
    void TearDown() override
    {
        delete mouse;
        delete blitter;
        delete memMap;
        delete ui;
        SDL_Quit();
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }
    void Move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = Uint16(x);
        e.motion.y = Uint16(y);
        Push(e);
    }
    void Button(bool down, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = Uint16(x);
        e.button.y = Uint16(y);
        Push(e);
    }
    // The window gains (or loses) the mouse focus.
    void Focus(bool gain)
    {
        SDL_Event e{};
        e.type = SDL_ACTIVEEVENT;
        e.active.gain = gain ? 1 : 0;
        e.active.state = SDL_APPMOUSEFOCUS;
        Push(e);
    }

    Sdl_Screen_UI *ui = nullptr;
    ovu_Blitter *blitter = nullptr;
    ovu_MemMap *memMap = nullptr;
    // Deleted at the end of the test, before the UI root.
    ovu_SdlMouse *mouse = nullptr;
};
