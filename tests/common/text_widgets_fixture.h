// Test helpers for widgets that draw text and take the mouse: the UI root of
// TextFixture over the test's own layout file (DejaVu Sans as
// "dejavusans.ttf"), with a blitter, a memory map and a 200 by 100 window at
// (100, 50), mouse states sent through the root and callback notices kept.
#pragma once

#include <memory>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_window.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/text_fixture.h"
#include "tests/common/widgets_fixture.h"

class TextWidgetsFixture : public TextFixture {
protected:
    static const long kWindowX = 100, kWindowY = 50;

    // Call first in each test with the layout file's text.
    void StartWidgets(const std::string &layout)
    {
        Start(layout);
        Widget_Notices().clear();
        OVU_ERRCODE err = -99;
        blitter.reset(new ovu_Blitter(&err));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->RegisterObject(blitter.get());
        memMap.reset(new ovu_MemMap());
        ui->RegisterObject(memMap.get());
        ovu_Region::SetWhichSeesMouse(nullptr, 1);
        window = new ovu_Window(&err, 1, kWindowX, kWindowY, 200, 100, 16, OVU_WINDOW_TYPE_NORMAL);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->AddChild(window);
    }
    void TearDown() override
    {
        if (shown) {
            window->RemoveChild(shown->Id());
            delete shown;
        }
        if (window) {
            ui->RemoveChild(window->Id());
            delete window;
        }
        memMap.reset();
        blitter.reset();
        TextFixture::TearDown();
    }
    // Puts the control in the window (it is destroyed at the end of the test)
    // and settles the walk of the mouse after the tree changed.
    template <class T> T *Show(T *control)
    {
        window->AddChild(control);
        shown = control;
        At(190, 95, false);
        return control;
    }
    // One mouse state at window coordinates (x, y).
    OVU_ERRCODE At(int x, int y, bool left)
    {
        ovu_MouseEvent e{};
        e.x = int(kWindowX) + x;
        e.y = int(kWindowY) + y;
        e.lbutton = left;
        e.time = clock += 300;
        return ui->HandleMouseEvents(1, &e);
    }
    void Click(int x, int y)
    {
        At(x, y, false);
        At(x, y, true);
        At(x, y, false);
    }

    std::unique_ptr<ovu_Blitter> blitter;
    std::unique_ptr<ovu_MemMap> memMap;
    ovu_Window *window = nullptr;
    ovu_Control *shown = nullptr;
    uint32_t clock = 1000;
};
