// Test helpers for the shell's widgets: the text-widget fixture of the UI
// library tests (layout of the test's own, DejaVu Sans, a 200 by 100 window
// at (100, 50)), plus mouse states with either button at chosen times and
// pixel counts of one exact colour after a control drew itself.
#pragma once

#include <string>
#include <vector>

#include "tests/common/text_widgets_fixture.h"

class ShellWidgetFixture : public TextWidgetsFixture {
protected:
    // One mouse state at window coordinates, at an explicit time.
    OVU_ERRCODE Mouse(int x, int y, bool left, bool right, uint32_t time)
    {
        ovu_MouseEvent e{};
        e.x = int(kWindowX) + x;
        e.y = int(kWindowY) + y;
        e.lbutton = left;
        e.rbutton = right;
        e.time = time;
        clock = time;
        return ui->HandleMouseEvents(1, &e);
    }
    // One turn of the wheel at window coordinates (down when `down`), then
    // the state after it.
    void Wheel(int x, int y, bool down, uint32_t time)
    {
        ovu_MouseEvent e{};
        e.x = int(kWindowX) + x;
        e.y = int(kWindowY) + y;
        (down ? e.wheelDown : e.wheelUp) = 1;
        e.time = time;
        clock = time;
        ui->HandleMouseEvents(1, &e);
        Mouse(x, y, false, false, time + 1);
    }
    // Pixels of exactly `color` (0x00BBGGRR) after the control drew itself
    // alone on the cleared test surface.
    long Drawn(ovu_Control *c, unsigned int color)
    {
        Clear();
        c->DrawThis(surface.get(), 0, 0, nullptr);
        return Count(color);
    }
    long Count(unsigned int color)
    {
        long n = 0;
        for (long y = 0; y < surface->Height(); ++y)
            for (long x = 0; x < surface->Width(); ++x)
                n += IsColorOn(surface.get(), x, y, color);
        return n;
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
    static char *Name(const char *n) { return const_cast<char *>(n); }
};

// Colours used by the layouts of the shell widget tests (0x00BBGGRR).
const unsigned int kRed = 0x0000FF;
const unsigned int kGreen = 0x00FF00;
const unsigned int kBlue = 0xFF0000;
const unsigned int kYellow = 0x00FFFF;
