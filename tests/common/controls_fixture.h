// Test helpers for controls and windows: a UI root with a blitter and a
// memory map (so pictures load), a widget that paints its state in plain
// colours and records what reached it, and pixel checks in the screen's
// format.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_memmap.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "tests/common/surface_fixture.h"
#include "tests/common/ui_fixture.h"

// State colours of Paint_Control (0x00BBGGRR).
const unsigned int kNormalColor = 0x00404040;
const unsigned int kActiveColor = 0x0000FF00;
const unsigned int kDownColor = 0x000000FF;
const unsigned int kFocusColor = 0x00FF0000;

// Pixel of a 16-bit surface against a colour (0x00BBGGRR) in its format.
inline bool IsColorOn(ovu_Surface *s, long x, long y, unsigned int color)
{
    unsigned long pixel = 0;
    s->PackColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, &pixel);
    return Get16(s, x, y) == pixel;
}

// A widget that fills its rectangle with the colour of its state (down,
// focused, active, normal), is pressed by the left button and notifies
// action 1 on a click, and keeps the keys it was handed.
class Paint_Control : public ovu_Control {
public:
    Paint_Control(unsigned long id, long x, long y, long w, long h)
        : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                        OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0),
          ovu_Control(1, &err, id, x, y, w, h, nullptr, nullptr)
    {
    }

    unsigned int StateColor() const
    {
        if (IsDown())
            return kDownColor;
        if (GetKeyboardFocus() == this)
            return kFocusColor;
        return IsActive() ? kActiveColor : kNormalColor;
    }

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override
    {
        ovu_Surface *target = TargetSurface(surface);
        if (!IsHidden() && target) {
            tagRECT r = ControlRect(x, y);
            g_ui->TheBlitter()->ColorBlt(target, &r, StateColor(), 0);
        }
        return ovu_Control::DrawThis(surface, x, y, rect);
    }

    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *e) override
    {
        ovu_Control::MouseLGrabInside(e);
        if (GetWhichSeesMouse() == this) {
            m_attributes |= OVU_CONTROL_DOWN;
            ShouldDraw(OVU_DRAW_UPDATE);
            m_mouseReaction = OVU_ERRCODE_TAKEN;
        }
        return OVU_ERRCODE_SUCCESS;
    }
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *e) override
    {
        ovu_Control::MouseLDropInside(e);
        if (IsDown()) {
            m_attributes &= ~OVU_CONTROL_DOWN;
            ShouldDraw(OVU_DRAW_UPDATE);
            ++clicks;
            Notify(1, clicks);
        }
        return OVU_ERRCODE_SUCCESS;
    }
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *e) override
    {
        m_attributes &= ~OVU_CONTROL_DOWN;
        ShouldDraw(OVU_DRAW_UPDATE);
        return ovu_Control::MouseLDropOutside(e);
    }
    OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *e) override
    {
        keys.push_back(e->key);
        ShouldDraw(OVU_DRAW_UPDATE);
        return OVU_ERRCODE_SUCCESS;
    }
    OVU_ERRCODE JoystickCallback(ovu_JoystickEvent *e) override
    {
        joystickControls.push_back(e->control);
        return OVU_ERRCODE_SUCCESS;
    }

    using ovu_Control::m_mouseReaction;
    // Written by the base constructor, so it has no initializer of its own.
    OVU_ERRCODE err;
    int clicks = 0;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> joystickControls;
};

// The UI root of UiFixture with a blitter and a memory map registered.
class ControlsFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        OVU_ERRCODE err = -99;
        blitter.reset(new ovu_Blitter(&err));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->RegisterObject(blitter.get());
        memMap.reset(new ovu_MemMap());
        ui->RegisterObject(memMap.get());
        ovu_Region::SetWhichSeesMouse(nullptr, 1);
    }

    static bool IsColor(ovu_Surface *s, long x, long y, unsigned int color)
    {
        return IsColorOn(s, x, y, color);
    }

    static ovu_MouseEvent Mouse(int x, int y, bool left, uint32_t time, bool right = false)
    {
        ovu_MouseEvent e{};
        e.x = x;
        e.y = y;
        e.lbutton = left;
        e.rbutton = right;
        e.time = time;
        return e;
    }

    // Dispatches one state through the UI root as the last of its batch.
    OVU_ERRCODE Send(int x, int y, bool left, uint32_t time, bool right = false)
    {
        ovu_MouseEvent e = Mouse(x, y, left, time, right);
        return ui->HandleMouseEvents(1, &e);
    }

    std::unique_ptr<ovu_Blitter> blitter;
    std::unique_ptr<ovu_MemMap> memMap;
};
