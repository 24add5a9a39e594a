// Layout edit mode of the UI root: switching it on and off, the small
// information window with the selected region's rectangle, screen rectangle
// and layout name, and the selection frame drawn straight onto the screen.
#include "common/core/ovu_ui.h"

#include <cstdio>
#include <string>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ovu_ldl.h"

namespace {

const long kDialogWidth = 200;
const long kDialogHeight = 82;
const OVU_WINDOW_TYPE kDialogType = 3;
struct LineSpec {
    long x, y, width, height;
};
const LineSpec kRectLine = {5, 5, 190, 17};
const LineSpec kScreenRectLine = {5, 21, 190, 17};
const LineSpec kNameLine = {5, 39, 190, 40};
const char kNoRect[] = "000, 000, 000, 000";
const char kNoName[] = " ";
const int kNameBlanks = 52;
// Four 32-bit numbers take at most 11 characters each; with three separators and the terminator
// that is 44 + 6 + 1 = 51, so no rectangle is cut short.
const int kRectTextSize = 64;

const unsigned int kFrameBlack = 0x000000;
const unsigned int kFrameWhite = 0xFFFFFF;

std::string RectText(const tagRECT &r)
{
    char text[kRectTextSize];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d", r.left, r.top, r.right, r.bottom);
    return text;
}

// The layout name with a blank after every '.', so that the line can wrap.
std::string SpacedName(const char *name)
{
    std::string out;
    // "menu.main.ok" becomes "menu. main. ok". The name must not be null, which SetEditRegion
    // checks before calling.
    for (const char *c = name; *c; ++c) {
        out += *c;
        if (*c == '.')
            out += ' ';
    }
    return out;
}

// Returns a line the caller owns, or null when the constructor reports an error, so callers need
// only a null test.
ovu_Static *MakeLine(const LineSpec &at, const char *text)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Static *line = new ovu_Static(1, &err, ovu_UniqueId(), at.x, at.y, at.width, at.height, text, 0);
    if (line && err != OVU_ERRCODE_SUCCESS) {
        delete line;
        return nullptr;
    }
    return line;
}

}  // namespace

OVU_ERRCODE ovu_UI::SetEditMode(int on)
{
    m_editMode = on;
    EditModeClear();
    if (on)
        return CreateEditModeDialog(1);
    CreateEditModeDialog(0);
    m_editRect = {0, 0, 0, 0};
    // The frame lies on the screen itself, so the region is asked to redraw over it, and that must
    // happen before the pointer is dropped.
    if (m_editRegion)
        m_editRegion->ShouldDraw(OVU_DRAW_THIS);
    m_editRegion = nullptr;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_UI::CreateEditModeDialog(int create)
{
    if (!create) {
        // The dialog leaves the root's child list before it is deleted, or the list would keep a
        // dangling pointer.
        if (m_editDialog)
            RemoveChild(m_editDialog->Id());
        DestroyEditModeDialog();
        return OVU_ERRCODE_SUCCESS;
    }
    if (m_editDialog)
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    long depth = m_primary ? m_primary->BitsPerPixel() : m_bpp;
    m_editDialog = new ovu_Window(&err, ovu_UniqueId(), 0, 0, kDialogWidth, kDialogHeight, depth, kDialogType);
    m_editStaticRect = MakeLine(kRectLine, kNoRect);
    m_editStaticScreenRect = MakeLine(kScreenRectLine, kNoRect);
    m_editStaticName = MakeLine(kNameLine, std::string(kNameBlanks, ' ').c_str());
    // All four objects must exist; otherwise whatever was made is freed, and a later call finds
    // m_editDialog null and can try again.
    if (!m_editDialog || err != OVU_ERRCODE_SUCCESS || !m_editStaticRect || !m_editStaticScreenRect ||
        !m_editStaticName) {
        DestroyEditModeDialog();
        return OVU_ERRCODE_NOMEMORY;
    }
    m_editDialog->SetDraggable(1);
    m_editDialog->AddControl(m_editStaticRect);
    m_editDialog->AddControl(m_editStaticScreenRect);
    m_editDialog->AddControl(m_editStaticName);
    AddChild(m_editDialog);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_UI::DestroyEditModeDialog()
{
    // Copes with a partly built set. Each line is taken out of the window before it is deleted, so
    // that the window does not hold a freed control, and the cleared pointers make a second call
    // do nothing.
    ovu_Static *lines[] = {m_editStaticRect, m_editStaticScreenRect, m_editStaticName};
    for (ovu_Static *line : lines) {
        if (line && m_editDialog)
            m_editDialog->RemoveControl(line->Id());
        delete line;
    }
    delete m_editDialog;
    m_editDialog = nullptr;
    m_editStaticRect = nullptr;
    m_editStaticScreenRect = nullptr;
    m_editStaticName = nullptr;
}

void ovu_UI::SetEditLine(ovu_Static *line, const char *text)
{
    if (line)
        line->SetText(text, static_cast<unsigned long>(-1));
}

void ovu_UI::SetEditRegion(ovu_Region *region)
{
    if (!region) {
        if (m_editRegion)
            m_editRegion->ShouldDraw(OVU_DRAW_THIS);
        m_editRegion = nullptr;
        SetEditLine(m_editStaticName, kNoName);
        SetEditLine(m_editStaticRect, kNoRect);
        SetEditLine(m_editStaticScreenRect, kNoRect);
        m_editRect = {0, 0, 0, 0};
        if (m_editDialog)
            m_editDialog->ShouldDraw(OVU_DRAW_THIS);
        EditModeClear();
        return;
    }
    m_editRegion = region;
    if (m_ldl) {
        const char *name = ovu_Ldl::GetBlock(region);
        SetEditLine(m_editStaticName, name ? SpacedName(name).c_str() : kNoName);
    }
    // Right and bottom are exclusive edges: a region at 10, 20 that is 30 wide and 40 high shows
    // as "10, 20, 40, 60".
    tagRECT local = {static_cast<int32_t>(region->X()), static_cast<int32_t>(region->Y()),
                     static_cast<int32_t>(region->X() + region->Width()),
                     static_cast<int32_t>(region->Y() + region->Height())};
    SetEditLine(m_editStaticRect, RectText(local).c_str());
    m_editRect = region->EditScreenRect();
    // The region may change the rectangle here; the result is both the text of the screen line and
    // the place where ShowSelectedRegion draws the frame.
    region->ExpandRect(&m_editRect);
    SetEditLine(m_editStaticScreenRect, RectText(m_editRect).c_str());
    if (m_editDialog)
        m_editDialog->Draw(nullptr, 0, 0);
}

void ovu_UI::ForgetEditRegion(ovu_Region *region)
{
    // Acts only on the selected region, and drops the pointer without calling into the region or
    // redrawing anything.
    if (!region || m_editRegion != region)
        return;
    m_editRegion = nullptr;
    m_editRect = {0, 0, 0, 0};
}

// Three one-pixel rings along the inside of the frame: black, white, black.
void ovu_UI::ShowSelectedRegion(ovu_Region *region)
{
    // The region is only tested for null; the frame's place comes from m_editRect, so
    // SetEditRegion must have run for it first.
    if (!region || !m_blitter || !m_primary)
        return;
    const unsigned int colours[] = {kFrameBlack, kFrameWhite, kFrameBlack};
    for (int i = 0; i < 3; ++i) {
        const int32_t l = m_editRect.left + i, t = m_editRect.top + i;
        const int32_t r = m_editRect.right - i, b = m_editRect.bottom - i;
        // Left, top, right and bottom sides, each one pixel thick. For a frame of 100, 100, 200,
        // 150 the second ring spans 101, 101, 199, 149, and its left side is 101, 101, 102, 149.
        tagRECT sides[] = {{l, t, l + 1, b}, {l, t, r, t + 1}, {r - 1, t, r, b}, {l, b - 1, r, b}};
        for (tagRECT &side : sides)
            m_blitter->ColorBlt(m_primary, &side, colours[i], 0);
    }
}
