// Test helpers for the widgets: a window on the UI root of ControlsFixture
// at (100, 50), a record of every callback notice, pictures of one colour
// on disk, and mouse and key events sent through the root.
#pragma once

#include <string>
#include <vector>

#include "common/core/ovu_window.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/test_images.h"
#include "tests/support/temp_dir.h"

struct Widget_Notice {
    ovu_Control *control;
    unsigned long action;
    unsigned long data;
};

inline std::vector<Widget_Notice> &Widget_Notices()
{
    static std::vector<Widget_Notice> notices;
    return notices;
}

inline void Record_Notice(ovu_Control *control, unsigned long action, unsigned long data, void *)
{
    Widget_Notices().push_back({control, action, data});
}

class WidgetsFixture : public ControlsFixture {
protected:
    static const long kWindowX = 100, kWindowY = 50;

    void SetUp() override
    {
        ControlsFixture::SetUp();
        Widget_Notices().clear();
        OVU_ERRCODE err = -99;
        window = new ovu_Window(&err, 1, kWindowX, kWindowY, 200, 100, 16, OVU_WINDOW_TYPE_NORMAL);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->AddChild(window);
    }
    void TearDown() override
    {
        ui->RemoveChild(window->Id());
        delete window;
        ControlsFixture::TearDown();
    }

    // Mouse at window coordinates (x, y).
    OVU_ERRCODE At(int x, int y, bool left, uint32_t time)
    {
        return Send(int(kWindowX) + x, int(kWindowY) + y, left, time);
    }
    // Moves the pointer there with no button held and forgets the hover
    // notices (code 0) every control sends as the pointer enters it.
    void Hover(int x, int y, uint32_t time)
    {
        At(x, y, false, time);
        Widget_Notices().clear();
    }
    static void Key(ovu_Control *c, uint32_t key, bool down, uint32_t time)
    {
        ovu_KeyboardEvent e{key, down ? 1u : 0u, time, key < 0x100 ? key : 0u, {}};
        c->HandleKeyboardEvent(&e);
    }
    std::string Picture(const char *name, test_images::Rgb color, int w = 8, int h = 4)
    {
        std::vector<std::vector<test_images::Rgb>> rows(h, std::vector<test_images::Rgb>(w, color));
        return dir.write(name, test_images::Bmp24(w, h, rows));
    }
    static std::vector<unsigned long> Actions()
    {
        std::vector<unsigned long> out;
        for (auto &n : Widget_Notices())
            out.push_back(n.action);
        return out;
    }
    static std::vector<unsigned long> Data()
    {
        std::vector<unsigned long> out;
        for (auto &n : Widget_Notices())
            out.push_back(n.data);
        return out;
    }

    ovu_Window *window = nullptr;
    Temp_Dir dir;
};
