// Test helpers for controls that draw text: a UI root built over a layout
// file of the test's own, a fonts folder holding DejaVu Sans under the name
// "dejavusans.ttf", a black 16-bit surface, and ink counts over it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "host/win32_file.h"
#include "tests/common/surface_fixture.h"
#include "tests/support/temp_dir.h"

class TextFixture : public ::testing::Test {
protected:
    static constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Call first in each test with the layout file's text.
    void Start(const std::string &layout)
    {
        ASSERT_EQ(access(kDejaVu, R_OK), 0) << "fonts-dejavu-core is needed";
        dir.write("fonts/.keep", "");
        ASSERT_EQ(symlink(kDejaVu, dir.file("fonts/dejavusans.ttf").c_str()), 0);
        mt7_SetWindowsDirectory(dir.path().c_str());
        std::string file = dir.write("test.ldl", layout);
        OVU_ERRCODE err = -99;
        ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, const_cast<char *>(file.c_str()));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        surface = Make_Surface(200, 100);
        Clear();
    }
    void TearDown() override
    {
        surface.reset();
        delete ui;
        mt7_SetWindowsDirectory(nullptr);
    }
    void Clear()
    {
        for (long y = 0; y < surface->Height(); ++y)
            for (long x = 0; x < surface->Width(); ++x)
                Set16(surface.get(), x, y, 0);
    }
    long Ink(long left, long top, long right, long bottom)
    {
        long n = 0;
        for (long y = top; y < bottom; ++y)
            for (long x = left; x < right; ++x)
                n += Get16(surface.get(), x, y) != 0;
        return n;
    }
    long InkAll() { return Ink(0, 0, surface->Width(), surface->Height()); }
    // Leftmost and lowest inked column and row; -1 when nothing is drawn.
    long LeftmostInk()
    {
        for (long x = 0; x < surface->Width(); ++x)
            if (Ink(x, 0, x + 1, surface->Height()))
                return x;
        return -1;
    }
    long LowestInk()
    {
        for (long y = surface->Height() - 1; y >= 0; --y)
            if (Ink(0, y, surface->Width(), y + 1))
                return y;
        return -1;
    }

    Temp_Dir dir;
    ovu_UI *ui = nullptr;
    std::unique_ptr<ovu_Surface> surface;
};
