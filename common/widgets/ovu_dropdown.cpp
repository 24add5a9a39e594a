#include "common/widgets/ovu_dropdown.h"

#include <cstdio>

#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_button.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const int kDropdownBlockNameSize = 1024;
const long kFallbackBpp = 16;
const unsigned long kDropDownChosen = 1;
// The open list floats over the screen's other windows (the list's
// ordering puts a higher type above): a layout's list window above a dialog
// of type 4, one made from geometry level with it, newest first.
const OVU_WINDOW_TYPE kLayoutListWindowType = 5;
const OVU_WINDOW_TYPE kGeometryListWindowType = 4;

bool SubBlock(char *out, const char *ldlBlock, const char *word)
{
    if (!ldlBlock)
        return false;
    // A name cut short would name some other block, or none.
    const int length = std::snprintf(out, kDropdownBlockNameSize, "%s.%s", ldlBlock, word);
    if (length < 0 || length >= kDropdownBlockNameSize)
        return false;
    return ovu_Ldl::IsValid(out) != 0;
}

long IntOr0(ldl_datablock *block, const char *key)
{
    return block->GetAttributeType(key) == LDL_ATTRIBUTE_INT ? block->GetInt(key) : 0;
}

// The list floats above the screen as an ordinary top-level window of the
// screen's depth.
long ScreenBpp()
{
    ovu_Surface *primary = g_ui ? g_ui->Primary() : nullptr;
    long bpp = primary ? primary->BitsPerPixel() : 0;
    return bpp ? bpp : kFallbackBpp;
}

}  // namespace

ovu_DropDown::ovu_DropDown(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                           ovu_ControlCallback callback, void *cookie, int createComponents)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, callback, cookie)
{
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (result == OVU_ERRCODE_SUCCESS && createComponents == 1)
        result = CreateComponents(ldlBlock);
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_DropDown::ovu_DropDown(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                           long height, long buttonSize, long windowSize,
                           ovu_ControlCallback callback, void *cookie, int createComponents)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_StateControl(1, err, id, x, y, width, height, callback, cookie)
{
    OVU_ERRCODE result = InitCommon(buttonSize, windowSize);
    if (result == OVU_ERRCODE_SUCCESS && createComponents == 1)
        result = CreateComponents(nullptr);
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_DropDown::~ovu_DropDown()
{
    if (m_button) {
        ovu_Control::RemoveChild(m_button->Id());
        delete m_button;
    }
    if (m_listWindow) {
        if (IsListShown())
            g_ui->RemoveChild(m_listWindow->Id());
        if (m_listBox)
            m_listWindow->RemoveChild(m_listBox->Id());
        delete m_listWindow;
    }
    delete m_listBox;
    if (m_staticPane) {
        if (GetChild(m_staticPane->Id()))
            ovu_Control::RemoveChild(m_staticPane->Id());
        delete m_staticPane;
    }
}

OVU_ERRCODE ovu_DropDown::InitCommonLdl(char *ldlBlock)
{
    InitCommon(0, 0);  // every field set before anything can fail
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *b = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!b)
        return OVU_ERRCODE_NOBLOCK;
    OVU_ERRCODE result = InitCommon(IntOr0(b, "buttonsize"), IntOr0(b, "windowsize"));
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    m_alwaysPopup = b->GetAttributeType("alwayspopup") == LDL_ATTRIBUTE_BOOL &&
                    b->GetBool("alwayspopup");
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::InitCommon(long buttonSize, long windowSize)
{
    m_button = nullptr;
    m_listBox = nullptr;
    m_listWindow = nullptr;
    m_staticPane = nullptr;
    m_buttonSize = buttonSize ? buttonSize : kDefaultButtonSize;
    m_windowSize = windowSize ? windowSize : m_width;
    m_alwaysPopup = 0;
    m_selectedItem = -1;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::CreateComponents(char *ldlBlock)
{
    char name[kDropdownBlockNameSize];
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    if (SubBlock(name, ldlBlock, "staticpane")) {
        m_staticPane = new ovu_Static(1, &err, ovu_UniqueId(), name);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
        ovu_Ldl::Remove(m_staticPane);
    }
    if (SubBlock(name, ldlBlock, "button")) {
        m_button = new ovu_Button(&err, ovu_UniqueId(), name, &DropDownButtonActionCallback, this);
        if (err != OVU_ERRCODE_SUCCESS) {
            delete m_button;
            m_button = nullptr;
        } else {
            m_buttonSize = m_button->Width();
        }
    }
    if (!m_button) {
        err = OVU_ERRCODE_SUCCESS;
        m_button = new ovu_Button(&err, ovu_UniqueId(), 0, 0, 0, 0, &DropDownButtonActionCallback,
                                  this);
        if (err != OVU_ERRCODE_SUCCESS)
            return OVU_ERRCODE_NOMEMORY;
    }
    char windowName[kDropdownBlockNameSize];
    if (SubBlock(windowName, ldlBlock, "window")) {
        m_listWindow = NewListWindow(windowName);
        if (m_listWindow) {
            ovu_Ldl::Remove(m_listWindow);
            m_windowSize = m_listWindow->Height();
            m_listWindow->Resize(m_width + m_buttonSize, m_windowSize);
            if (SubBlock(name, windowName, "listbox"))
                m_listBox = NewListBox(name);
        }
    }
    if (!m_listWindow) {
        err = OVU_ERRCODE_SUCCESS;
        m_listWindow = new ovu_Window(&err, ovu_UniqueId(), 0, 0, m_width + m_buttonSize,
                                      m_windowSize, ScreenBpp(), kGeometryListWindowType);
        if (err != OVU_ERRCODE_SUCCESS)
            return OVU_ERRCODE_NOMEMORY;
    }
    if (!m_listBox) {
        err = OVU_ERRCODE_SUCCESS;
        m_listBox = new ovu_ListBox(&err, ovu_UniqueId(), 0, 0, 0, 0,
                                    &DropDownListBoxActionCallback, this);
        if (err != OVU_ERRCODE_SUCCESS)
            return OVU_ERRCODE_NOMEMORY;
    }
    m_listBox->SetForceSelect(1);
    m_listBox->EnableDragDrop(0);
    ovu_Control::AddChild(m_button);
    m_listWindow->AddChild(m_listBox);
    RepositionButton();
    RepositionListBoxWindow();
    // Nothing is chosen yet: the placeholder shows from the start.
    ShowPlaceholder();
    return OVU_ERRCODE_SUCCESS;
}

ovu_Window *ovu_DropDown::NewListWindow(char *ldlBlock)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Window *window =
        new ovu_Window(&err, ovu_UniqueId(), ldlBlock, ScreenBpp(), kLayoutListWindowType);
    if (err != OVU_ERRCODE_SUCCESS) {
        delete window;
        return nullptr;
    }
    return window;
}

ovu_ListBox *ovu_DropDown::NewListBox(char *ldlBlock)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_ListBox *list =
        new ovu_ListBox(&err, ovu_UniqueId(), ldlBlock, &DropDownListBoxActionCallback, this);
    if (err != OVU_ERRCODE_SUCCESS) {
        delete list;
        return nullptr;
    }
    return list;
}

// ---- entries -----------------------------------------------------------------------------------

OVU_ERRCODE ovu_DropDown::AddItem(ovu_Item *item)
{
    if (!m_listBox)
        return OVU_ERRCODE_BADARGUMENT;
    m_listBox->AddItem(item);
    SetSelectedItem(m_listBox->GetSelectedItemIndex());
    ShouldDraw(OVU_DRAW_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::RemoveItem(unsigned long id)
{
    if (!m_listBox)
        return OVU_ERRCODE_BADARGUMENT;
    m_listBox->RemoveItem(id);
    SetSelectedItem(m_listBox->GetSelectedItemIndex());
    ShouldDraw(OVU_DRAW_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

ovu_Item *ovu_DropDown::GetItem(unsigned long id) const
{
    return m_listBox ? m_listBox->GetItem(id) : nullptr;
}

void ovu_DropDown::ShowPlaceholder()
{
    if (!m_staticPane)
        return;
    bool nothing = m_selectedItem < 0 || !m_listBox || m_selectedItem >= m_listBox->NumItems();
    bool shown = GetChild(m_staticPane->Id()) != nullptr;
    if (nothing && !shown)
        ovu_Control::AddChild(m_staticPane);
    else if (!nothing && shown)
        ovu_Control::RemoveChild(m_staticPane->Id());
}

long ovu_DropDown::SetSelectedItem(long row)
{
    long previous = m_selectedItem;
    m_selectedItem = row;
    ShowPlaceholder();
    ShouldDraw(OVU_DRAW_UPDATE);
    return previous;
}

OVU_ERRCODE ovu_DropDown::UpdateSelectedItem(int takeFromList)
{
    if (takeFromList && m_listBox)
        SetSelectedItem(m_listBox->GetSelectedItemIndex());
    ShowListBoxWindow(0);
    Notify(kDropDownChosen, 0);
    return OVU_ERRCODE_SUCCESS;
}

// ---- the list window ---------------------------------------------------------------------------

int ovu_DropDown::IsListShown() const
{
    return m_listWindow && g_ui && g_ui->GetChild(m_listWindow->Id()) == m_listWindow;
}

// A list of one entry opens too: shown that one entry, the player knows
// there is no other choice (a list that never opened left him guessing).
// An empty one opens only when asked to always.
bool ovu_DropDown::CanOpen() const
{
    return m_listWindow && m_listBox && (m_alwaysPopup || m_listBox->NumItems() >= 1);
}

OVU_ERRCODE ovu_DropDown::ShowListBoxWindow(int show)
{
    if (!show)
        return CloseIfOpen();
    if (!CanOpen() || IsListShown() || !g_ui)
        return OVU_ERRCODE_SUCCESS;
    RepositionListBoxWindow();
    g_ui->AddChild(m_listWindow);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::CloseIfOpen()
{
    if (IsListShown())
        g_ui->RemoveChild(m_listWindow->Id());
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::ToggleListBoxWindow()
{
    return ShowListBoxWindow(IsListShown() ? 0 : 1);
}

OVU_ERRCODE ovu_DropDown::RepositionListBoxWindow()
{
    if (!m_listWindow || !m_listBox)
        return OVU_ERRCODE_SUCCESS;
    // The open list is as tall as its rows, up to the window size: no empty
    // box below the last row over what lies under it.
    const long rowsHeight = m_listBox->NumItems() * m_listBox->MaxItemHeight();
    const long height = rowsHeight > 0 && rowsHeight < m_windowSize ? rowsHeight : m_windowSize;
    if (m_listWindow->Height() != height)
        m_listWindow->Resize(m_listWindow->Width(), height);
    if (m_parentWindow) {
        tagPOINT corner = {m_x, m_y + m_height};
        ToScreen(&corner);
        m_listWindow->Move(corner.x, corner.y);
        KeepListOnScreen(corner.y - m_height);
    }
    // The ranger, when the rows overflow, stands inside the window.
    FitListBox(m_listWindow->Width(), height);
    if (m_listBox->GetVerticalRanger() && m_listBox->GetVerticalRanger()->GetMaximumY() != 0)
        FitListBox(m_listWindow->Width() - m_listBox->GetRangerSize(), height);
    m_listBox->Move(0, 0);
    return OVU_ERRCODE_SUCCESS;
}

// The list opens below the control; where the screen ends before the
// list's last row, it opens above the control (whose top lies at `top` on
// the screen) instead, and where neither side holds it, it is moved up
// until its last row is on the screen. It is moved left as far as it
// reaches past the screen's right edge.
void ovu_DropDown::KeepListOnScreen(long top)
{
    if (!g_ui || g_ui->Width() <= 0 || g_ui->Height() <= 0)
        return;
    long x = m_listWindow->X(), y = m_listWindow->Y();
    const long width = m_listWindow->Width(), height = m_listWindow->Height();
    if (y + height > g_ui->Height())
        y = top - height >= 0 ? top - height : g_ui->Height() - height;
    if (x + width > g_ui->Width())
        x = g_ui->Width() - width;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (x != m_listWindow->X() || y != m_listWindow->Y())
        m_listWindow->Move(x, y);
}

// A list box counts its rows a page when its items change, from the height
// it has then, and keeps that count through a resize. Its height here
// follows its rows, so an earlier, shorter opening would leave it counting
// too few (rows hidden behind a ranger in a window tall enough for them):
// the count is taken again from the height given now.
void ovu_DropDown::FitListBox(long width, long height)
{
    m_listBox->Resize(width, height);
    m_listBox->CalculateDimensions();
    m_listBox->RepositionHeaderSwitches();
    m_listBox->RepositionRangers();
    m_listBox->RepositionItems();
}

OVU_ERRCODE ovu_DropDown::RepositionButton()
{
    if (!m_button)
        return OVU_ERRCODE_SUCCESS;
    m_button->Resize(m_buttonSize, m_height);
    m_button->Move(m_width, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::SetButtonSize(long size)
{
    m_buttonSize = size;
    return RepositionButton();
}

OVU_ERRCODE ovu_DropDown::Resize(long width, long height)
{
    ovu_Region::Resize(width, height);
    RepositionButton();
    RepositionListBoxWindow();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::Hide()
{
    CloseIfOpen();
    return ovu_Region::Hide();
}

// ---- drawing -----------------------------------------------------------------------------------

OVU_ERRCODE ovu_DropDown::DrawSelectedItem(ovu_Surface *surface, long x, long y)
{
    ovu_Item *item = m_listBox ? m_listBox->GetItemByIndex(m_selectedItem) : nullptr;
    if (IsHidden() || !item)
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    tagPOINT dest = {int32_t(m_x + x), int32_t(m_y + y)};
    ToWindow(&dest);
    tagRECT dirty = {dest.x, dest.y, int32_t(dest.x + item->Width()),
                     int32_t(dest.y + item->Height())};
    AddToWindowDirtyList(surface, &dirty);
    tagPOINT itemAt = {int32_t(item->X()), int32_t(item->Y())};
    item->ToWindow(&itemAt);
    bool wasHidden = item->IsHidden() != 0;
    if (wasHidden)
        item->Show();
    OVU_ERRCODE result = item->Draw(surface, dest.x - itemAt.x, dest.y - itemAt.y);
    if (wasHidden)
        item->Hide();
    return result;
}

OVU_ERRCODE ovu_DropDown::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    ovu_StateControl::DrawThis(surface, x, y, rect);
    return DrawSelectedItem(surface, x, y);
}

OVU_ERRCODE ovu_DropDown::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    ovu_StateControl::DrawThisNotText(surface, x, y, rect);
    return DrawSelectedItem(surface, x, y);
}

OVU_ERRCODE ovu_DropDown::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    ovu_StateControl::DrawThisOnlyText(surface, x, y);
    return DrawSelectedItem(surface, x, y);
}

// ---- mouse -------------------------------------------------------------------------------------

bool ovu_DropDown::InButton(long x, long y) const
{
    return m_button && m_button->IsInside(int(x - m_x), int(y - m_y));
}

OVU_ERRCODE ovu_DropDown::MouseLGrabInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    BeginPress();
    ToggleListBoxWindow();
    return OVU_ERRCODE_SUCCESS;
}

// A press or release elsewhere closes the open list when it falls outside the
// button and, for a press, outside the list window; for a release, inside the
// list box (a choice made after a press on the drop-down).
OVU_ERRCODE ovu_DropDown::CloseFromOutside(ovu_MouseEvent *event, bool press)
{
    if (!IsListShown() || !event || InButton(event->x, event->y))
        return OVU_ERRCODE_SUCCESS;
    tagPOINT at = {event->x, event->y};
    ToScreen(&at);
    bool close = press ? !m_listWindow->IsInside(&at)
                       : m_listBox->IsInside(int(at.x - m_listWindow->X()),
                                             int(at.y - m_listWindow->Y())) != 0;
    if (close)
        CloseIfOpen();
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_DropDown::MouseLGrabOutside(ovu_MouseEvent *event)
{
    return CloseFromOutside(event, true);
}

OVU_ERRCODE ovu_DropDown::MouseLDropOutside(ovu_MouseEvent *event)
{
    return CloseFromOutside(event, false);
}

void ovu_DropDown::DropDownButtonActionCallback(ovu_Control *, unsigned long action,
                                                unsigned long data, void *dropDown)
{
    if (action == 1 && data == 0 && dropDown)
        static_cast<ovu_DropDown *>(dropDown)->ToggleListBoxWindow();
}

void ovu_DropDown::DropDownListBoxActionCallback(ovu_Control *, unsigned long action,
                                                 unsigned long, void *dropDown)
{
    if (action == OVU_LISTBOX_ACTION_SELECT && dropDown)
        static_cast<ovu_DropDown *>(dropDown)->UpdateSelectedItem(1);
}
