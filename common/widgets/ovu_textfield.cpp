/*
 * Puts a host edit window behind a drawn control: the edit window holds the text and the
 * selection, while the control draws a copy of the text and its own caret bar. Keys and mouse
 * events go to the edit window first; MirrorText then copies its text back, so a change of text
 * that is not mirrored leaves the old text on screen. Positions are measured on the copy with the
 * control's font and sent back as selections. InitCommon relies on the off-screen place that the
 * ovu_Win constructor has set.
 */
#include "common/widgets/ovu_textfield.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/core/ovu_action.h"
#include "common/core/ovu_blitter.h"
#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/mt7_log.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

// The edit class's own procedure, shared by the fields: InitCommon reads it from the first edit
// window made, and TextFieldWindowProc hands on to it whatever it does not keep.
WNDPROC ovu_TextField::m_windowProc = nullptr;

namespace {
const char kEditClass[] = "EDIT";
const long kMultiLineStyle = 0x26;
const long kSingleLineStyle = 0x05;
const unsigned short kTab = 9;
const unsigned short kReturn = 13;
const unsigned short kBackspace = 8;
const unsigned int kCaretColor = 0x00FFFFFF;
const long kFieldTextMax = 32768;
const int kShowNormal = 1;
const char kTextfieldTextKey[] = "fieldtext";
const char kMultiLineKey[] = "multiline";
const char kPasswordKey[] = "password";
const char kFieldStubFormat[] = "vesk-win32: %s stubbed at %s:%d\n";
const char kFieldSourceName[] = "common/widgets/ovu_textfield";

// The type is tested before the value is read, so a key of another type counts as false.
bool BoolKey(ldl_datablock *block, const char *key)
{
    return block->GetAttributeType(key) == LDL_ATTRIBUTE_BOOL && block->GetBool(key);
}

bool IsWordCharacter(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// Takes the codes 32 to 126 and three control characters; 127 and above are dropped by
// KeyboardCallback and do not reach the edit window.
bool IsTypedKey(uint32_t key)
{
    return key == kBackspace || key == kTab || key == kReturn || (key >= 32 && key < 127);
}
}  // namespace

ovu_TextField::ovu_TextField(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Win(err, id, ldlBlock, callback, cookie), m_caretShown(0), m_caretTogglePending(0),
      m_multiLine(0), m_password(0), m_lineHeight(0), m_pressIndex(0),
      m_drawnCaretX(-1)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (err)
        *err = result;
}

ovu_TextField::ovu_TextField(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                             long height, const char *text, ovu_ControlCallback callback,
                             void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Win(err, id, x, y, width, height, callback, cookie),
      m_caretShown(0), m_caretTogglePending(0), m_multiLine(0), m_password(0), m_lineHeight(0),
      m_pressIndex(0), m_drawnCaretX(-1)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommon(text, 0, 0);
    if (err)
        *err = result;
}

// Runs before the ovu_Win destructor, which destroys the edit window, so m_window still names a
// live window here.
ovu_TextField::~ovu_TextField()
{
    if (m_window && m_windowProc && LiveCount() == 1)
        SetWindowLong(m_window, GWL_WNDPROC_H, long(reinterpret_cast<intptr_t>(m_windowProc)));
}

OVU_ERRCODE ovu_TextField::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *b = ovu_Ldl::GetLdl() ? ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr) : nullptr;
    if (!b)
        return OVU_ERRCODE_NOBLOCK;
    // A fieldtext key that is not a string gives null, which InitCommon turns into an empty text.
    const char *text =
        b->GetAttributeType(kTextfieldTextKey) == LDL_ATTRIBUTE_STRING ? b->GetString(kTextfieldTextKey) : nullptr;
    return InitCommon(text, BoolKey(b, kMultiLineKey), BoolKey(b, kPasswordKey));
}

OVU_ERRCODE ovu_TextField::InitCommon(const char *text, int multiLine, int password)
{
    m_caretShown = m_caretTogglePending = 0;
    m_multiLine = multiLine;
    m_password = password;
    m_lineHeight = 0;
    if (!IsRegistered())
        return OVU_ERRCODE(4);
    HWND main = g_ui ? HWND(g_ui->TheHWND()) : nullptr;
    // The edit window sits at m_offScreen, one pixel past the UI's width, so it works as a real
    // window while the control draws the text in its place.
    m_window = CreateWindowEx(0, kEditClass, text ? text : "",
                              multiLine ? kMultiLineStyle : kSingleLineStyle, m_offScreen.x,
                              m_offScreen.y, int(Width()), int(Height()), main, nullptr,
                              g_ui ? g_ui->TheHINSTANCE() : nullptr, nullptr);
    if (!m_window)
        return OVU_ERRCODE(3);
    if (g_ui)
        g_ui->AddWin(m_window);
    // The old procedure must be read before the next call replaces it: read afterwards, it would
    // be TextFieldWindowProc itself, and handing a message on would recurse without end.
    if (!m_windowProc)
        m_windowProc = reinterpret_cast<WNDPROC>(intptr_t(GetWindowLong(m_window, GWL_WNDPROC_H)));
    SetWindowLong(m_window, GWL_WNDPROC_H, long(reinterpret_cast<intptr_t>(&TextFieldWindowProc)));
    UpdateWindow(m_window);
    ShowWindow(m_window, kShowNormal);
    std::fprintf(stderr, kFieldStubFormat, "InitCommon", kFieldSourceName, __LINE__);
    // Whole lines only; with no line height known the height stays.
    if (m_lineHeight > 0)
        Resize(Width(), Height() / m_lineHeight * m_lineHeight);
    // Without this first copy a field made with a text would draw empty until the first key.
    MirrorText();
    return OVU_ERRCODE_SUCCESS;
}

long ovu_TextField::GetFieldText(char *buffer, long size) const
{
    return GetWindowText(m_window, buffer, int(size));
}

long ovu_TextField::SetFieldText(const char *text)
{
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    // The edit window takes the text first, since MirrorText below reads it back from there and
    // not from the argument.
    long result = SetWindowText(m_window, text);
    if (m_whichHasFocus == this)
        SetFocus(m_window);
    MirrorText();
    return result;
}

int ovu_TextField::SetMultiLine(int multiLine)
{
    int old = m_multiLine;
    m_multiLine = multiLine;
    // Compares truth values, so going from 1 to 2 leaves the style alone. The XOR flips the bit
    // rather than setting it, so it may run only on a real change.
    if ((old != 0) != (multiLine != 0))
        SetWindowLong(m_window, GWL_STYLE_H, GetWindowLong(m_window, GWL_STYLE_H) ^ ES_MULTILINE_H);
    return old;
}

int ovu_TextField::SetPasswordReady(int password)
{
    int old = m_password;
    m_password = password;
    if (old != password) {
        // The edit window keeps its style: the stars are the field's own.
        SetWindowLong(m_window, GWL_STYLE_H, GetWindowLong(m_window, GWL_STYLE_H));
        // The drawn text switches between letters and stars only when it is copied again.
        MirrorText();
    }
    return old;
}

void ovu_TextField::SetLimit(long length)
{
    SendMessage(m_window, EM_LIMITTEXT_H, 0, int(length));
}

void ovu_TextField::SetSelection(long start, long end)
{
    // Equal values place the caret without selecting anything, which is how a press uses it. The
    // start travels in 16 bits and so must lie within 0 to 65535.
    SendMessage(m_window, EM_SETSEL_H, static_cast<unsigned short>(start), int(end));
}

void ovu_TextField::GetSelection(long *start, long *end) const
{
    // The answer packs the start in the low word and the end in the high one: 0x00070003 gives 3
    // and 7. Either pointer may be null.
    int packed = SendMessage(m_window, EM_GETSEL_H, 0, 0);
    if (start)
        *start = packed & 0xFFFF;
    if (end)
        *end = (packed >> 16) & 0xFFFF;
}

// Does its own lookup from the window handle, so a handle that belongs to no text field is
// ignored.
void ovu_TextField::HitEnter(void *window)
{
    ovu_TextField *field = dynamic_cast<ovu_TextField *>(GetWinFromHWND(window));
    if (!field || field->IsMultiLine())
        return;
    field->Notify(OVU_TEXTFIELD_ACTION_ENTER, 0);
}

int ovu_TextField::TextFieldWindowProc(HWND window, unsigned int message, unsigned short wParam,
                                       int lParam)
{
    // The edit window's own procedure does not see focus changes, so it starts no caret of its
    // own; the visible one is the bar from DrawCaret.
    if (message == WM_SETFOCUS_H || message == WM_KILLFOCUS_H)
        return 0;
    // KeyboardCallback lets Tab through as a typed key; this is where it ends, before it can enter
    // the text.
    if (message == WM_CHAR_H && wParam == kTab)
        return 0;
    bool entered = false;
    // Only a single-line field consumes Enter. In a multi-line one it falls through to the edit
    // window as an ordinary character.
    if (message == WM_CHAR_H && wParam == kReturn) {
        ovu_Win *win = GetWinFromHWND(window);
        ovu_TextField *field = dynamic_cast<ovu_TextField *>(win);
        if (field && !field->IsMultiLine()) {
            HitEnter(window);
            entered = true;
        }
    }
    std::fprintf(stderr, kFieldStubFormat, "TextFieldWindowProc", kFieldSourceName, __LINE__);
    if (entered)
        return 0;
    // Everything else goes on to the edit window's own procedure: without it
    // the field would never take a typed character.
    return CallWindowProc(m_windowProc, window, message, wParam, lParam);
}

ovu_Control *ovu_TextField::SetKeyboardFocus()
{
    if (!IsDisabled()) {
        // The caret shows at once on gaining the focus instead of waiting for the next blink.
        m_caretShown = 1;
        m_caretTogglePending = 0;
        m_startWaitTime = 0;
    }
    return ovu_Win::SetKeyboardFocus();
}

OVU_ERRCODE ovu_TextField::ReleaseKeyboardFocus()
{
    m_caretShown = 0;
    m_caretTogglePending = 0;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return ovu_Win::ReleaseKeyboardFocus();
}

OVU_ERRCODE ovu_TextField::KeyboardCallback(ovu_KeyboardEvent *event)
{
    if (!event || !event->keydown || !IsTypedKey(event->character) || m_whichHasFocus != this)
        return OVU_ERRCODE_SUCCESS;
    if (GetFocus() != m_window)
        SetFocus(m_window);
    // SendMessage returns only after the edit window has handled the character, so the MirrorText
    // below already sees the new text.
    SendMessage(m_window, WM_CHAR_H, static_cast<unsigned short>(event->character), 0);
    m_caretShown = 1;
    // Restarts the blink period, so the caret stays lit while keys keep coming.
    m_startWaitTime = event->time;
    MirrorText();
    ShouldDraw(OVU_DRAWFLAG_KEYBOARD);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextField::PostChildrenCallback(ovu_MouseEvent *event)
{
    // Only the last state of a batch counts for the caret.
    if (!event || m_whichHasFocus != this || event->movecount || event->framecount)
        return ovu_Win::PostChildrenCallback(event);
    if (GetFocus() != m_window)
        SetFocus(m_window);
    m_caretTogglePending = 1;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    // The blink: the caret flips once more than a full time-out has passed since the last flip,
    // key or press. With a time-out of 500 and a start at 1000, it flips at 1501, not at 1500.
    if (event->time - m_startWaitTime > GetTimeOut()) {
        m_caretTogglePending = 0;
        m_startWaitTime = event->time;
        m_caretShown = !m_caretShown;
    }
    return ovu_Win::PostChildrenCallback(event);
}

// Each character becomes exactly one star, so an index measured on the drawn text also fits the
// edit window's text.
void ovu_TextField::MirrorText()
{
    char buffer[kFieldTextMax];
    long n = GetFieldText(buffer, sizeof buffer);
    if (m_password)
        ovu_TextBase::SetText(std::string(size_t(n), '*').c_str(), n);
    else
        ovu_TextBase::SetText(buffer, n);
}

void ovu_TextField::DrawCaret(ovu_Surface *surface, const tagRECT &rect)
{
    ovu_Blitter *blitter = ovu_TheBlitter();
    if (!blitter || !surface)
        return;
    const char *text = GetText();
    std::string before(text ? text : "", 0, size_t(std::max(0L, GetCaret())));
    long x = rect.left;
    if (ovu_BitmapFont *font = GetTextFont())
        x += font->GetStringWidth(before.c_str());
    // The bar is cut at the right edge. With the text's end at 130 it covers 130 to 132; if the
    // field ends at 131 it is one pixel wide, and if it ends at 130 nothing is drawn.
    tagRECT bar{int32_t(x), rect.top, int32_t(std::min<long>(x + kCaretWidth, rect.right)),
                rect.bottom};
    if (bar.right > bar.left)
        blitter->ColorBlt(surface, &bar, kCaretColor, 0);
}

void ovu_TextField::PaintMemoryContext()
{
    if (!m_window || !m_memoryDC)
        return;
    tagRECT all = {0, 0, int32_t(Width()), int32_t(Height())};
    FillRect(m_memoryDC, &all, GetSysColorBrush(COLOR_WINDOW));
    InvalidateRect(m_window, nullptr, FALSE);
    SendMessage(m_window, WM_PRINTCLIENT_H,
                static_cast<unsigned short>(reinterpret_cast<uintptr_t>(m_memoryDC) & 0xFFFF), 0);
    if (m_whichHasFocus != this || GetFocus() != m_window)
        return;
    long caretX = CaretX();
    // m_drawnCaretX starts at -1, which no measured x equals, so the first paint with the focus
    // takes this branch even with the caret hidden.
    if (m_caretShown || caretX != m_drawnCaretX) {
        long height = m_lineHeight > 0 ? m_lineHeight : Height();
        BitBlt(m_memoryDC, int(caretX), 0, int(kCaretWidth), int(height), m_memoryDC, 0, 0, PATINVERT);
        // The memory context's picture goes no further than this.
        mt7_log(1, "BitBlt stubbed at %s, %s:%d", "DrawThis", kFieldSourceName, __LINE__);
    }
    m_drawnCaretX = caretX;
}

OVU_ERRCODE ovu_TextField::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    PaintMemoryContext();
    // Calls ovu_Control and not ovu_Win, whose DrawThis prints the child window instead of drawing
    // the mirrored text. The caret comes after it, or the text's drawing could cover the bar.
    OVU_ERRCODE result = ovu_Control::DrawThis(surface, x, y, rect);
    if (m_whichHasFocus == this && m_caretShown)
        DrawCaret(TargetSurface(surface), ControlRect(x, y));
    return result;
}

OVU_ERRCODE ovu_TextField::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawThis(surface, x, y, rect);
}

OVU_ERRCODE ovu_TextField::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawThis(surface, x, y, nullptr);
}

// ---- mouse: the edit window's caret and selection, measured with our font ----------------------

long ovu_TextField::CharacterAt(long x)
{
    const char *text = GetText();
    long n = text ? long(std::strlen(text)) : 0;
    ovu_BitmapFont *font = GetTextFont();
    if (!font || x <= 0)
        return 0;
    std::string prefix;
    long previous = 0;
    for (long i = 0; i < n; ++i) {
        prefix.push_back(text[i]);
        long width = font->GetStringWidth(prefix.c_str());
        // Splits each character at its middle. With characters 10 wide the limits are 5, 15 and so
        // on: x 4 gives index 0, x 5 gives 1. Whole prefixes are measured, not single characters,
        // and an x past the last middle gives the text's length.
        if (x < (previous + width + 1) / 2)
            return i;
        previous = width;
    }
    return n;
}

long ovu_TextField::CaretX()
{
    const char *text = GetText();
    // A negative caret counts as 0, and one past the end takes the whole text.
    std::string before(text ? text : "", 0, size_t(std::max(0L, GetCaret())));
    ovu_BitmapFont *font = GetTextFont();
    return font ? font->GetStringWidth(before.c_str()) : 0;
}

OVU_ERRCODE ovu_TextField::MouseLGrabInside(ovu_MouseEvent *event)
{
    ovu_Win::MouseLGrabInside(event);
    // The base call may have treated the press as one outside, so ownership is tested after it. It
    // has also sent the button message, and the selection set here replaces the caret place the
    // edit window chose with its own font.
    if (m_whichOwnsMouse == this && event) {
        m_pressIndex = CharacterAt(ClientPoint(event).x);
        SetSelection(m_pressIndex, m_pressIndex);
        m_caretShown = 1;
        m_startWaitTime = event->time;
    }
    return OVU_ERRCODE_SUCCESS;
}

// Keeps the press as the fixed end: a press at 5 dragged back to 2 sends 5 and 2. The button test
// keeps right-button drags from selecting.
void ovu_TextField::SelectTo(const ovu_MouseEvent *event)
{
    if (m_whichOwnsMouse != this || !event || !event->lbutton)
        return;
    SetSelection(m_pressIndex, CharacterAt(ClientPoint(event).x));
}

OVU_ERRCODE ovu_TextField::ForwardDrag(ovu_MouseEvent *event, uint32_t drawFlag)
{
    // The base goes first because its mouse message lets the edit window select by its own
    // measure; SelectTo then overrides that.
    ovu_Win::ForwardDrag(event, drawFlag);
    SelectTo(event);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextField::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    ovu_Win::MouseLDoubleClickInside(event);
    if (m_whichOwnsMouse != this || !event)
        return OVU_ERRCODE_SUCCESS;
    char buffer[kFieldTextMax];
    long n = GetFieldText(buffer, sizeof buffer);
    // The index is measured on the drawn text but used in the buffer, so it is held to the length
    // just read.
    long at = std::min(CharacterAt(ClientPoint(event).x), n);
    long start = at, end = at;
    // Grows both ways from the click to the nearest blanks. In "set x10" a click at index 5 gives
    // 4 to 7; between two blanks the selection stays empty.
    while (start > 0 && IsWordCharacter(buffer[start - 1]))
        --start;
    while (end < n && IsWordCharacter(buffer[end]))
        ++end;
    SetSelection(start, end);
    // A drag that follows the double click then selects from the word's start.
    m_pressIndex = start;
    return OVU_ERRCODE_SUCCESS;
}
