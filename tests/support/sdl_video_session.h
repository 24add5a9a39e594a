// For tests that open the simulation's window: a home directory of their
// own (so the preference directory, where screenshots go, is fresh), SDL's
// video started and stopped around the test, no input grab unless a test
// asks for it, and the log lines collected for inspection.
#pragma once

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "host/mt7_log.h"
#include "tests/support/temp_dir.h"
#include "util/vesk_config.h"
#include "util/vesk_paths.h"

class Sdl_Video_Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *home = getenv("HOME");
        Saved_Home = home ? home : "";
        setenv("HOME", Home.path().c_str(), 1);
        vesk_setgamename("mt7");
        vesk_initpaths("/bin/sh");
        vesk_insertconfig("nograb", "1");
        vesk_insertconfig("usecvas", "0");
        vesk_insertconfig("windowed", "0");
        vesk_insertconfig("fullscreen", "0");
        mt7_log_set_sink(&Sdl_Video_Session::Collect, this);
        int result = Start_Video();
        ASSERT_EQ(result, 0) << SDL_GetError();
    }

    // The virtual display may refuse a connection for a moment while other
    // test programs come and go; it is tried again shortly.
    static int Start_Video()
    {
        int result = -1;
        for (int tries = 0; tries < 100 && result != 0; ++tries) {
            result = SDL_InitSubSystem(SDL_INIT_VIDEO);
            if (result != 0)
                SDL_Delay(100);
        }
        return result;
    }

    void TearDown() override
    {
        SDL_Quit();
        mt7_log_set_sink(nullptr, nullptr);
        setenv("HOME", Saved_Home.c_str(), 1);
    }

    bool Logged(const std::string &text) const
    {
        for (const std::string &line : Lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string Pref_File(const std::string &name) const { return std::string(vesk_getprefpath()) + "/" + name; }

    Temp_Dir Home;
    std::vector<std::string> Lines;

private:
    static void Collect(int, const char *line, void *context)
    {
        static_cast<Sdl_Video_Session *>(context)->Lines.push_back(line);
    }
    std::string Saved_Home;
};
