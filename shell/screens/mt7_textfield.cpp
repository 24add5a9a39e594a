/*
 * Keeps typed input in a private character buffer and draws it, or a mask, with a blinking caret.
 * Input arrives by two paths, KeyboardCallback for key events and ReceiveWindowsMessage for
 * character messages. Both edit the buffer in place, then call SetText with a null text, which
 * copies the buffer into the base class's text and asks for a redraw. The base text is therefore
 * only a display copy, and m_buffer is the one to trust. Idle replays the stored key event so a
 * held key repeats, and PostChildrenCallback turns the caret on and off by the same time-out.
 */
#include "shell/screens/mt7_textfield.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/core/ovu_action.h"
#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/win32_time.h"
#include "shell/screens/mt7_ldlattr.h"

// Where a caret was last drawn, shared by all fields: s_caretDraw for passes that draw images and
// text together, s_caretText for text-only passes. With two spots, one kind of pass cannot mark a
// moved caret as already shown for the other.
tagPOINT mt7_TextField::s_caretDraw = {0, 0};
tagPOINT mt7_TextField::s_caretText = {0, 0};

namespace {
const unsigned char kKeyBackspace = 8;
const unsigned char kKeyTab = 9;
const unsigned char kKeyReturn = 13;
const unsigned char kKeyEscape = 27;
const unsigned char kCtrlU = 21;
const unsigned char kCtrlW = 23;
const unsigned long kWordWrap = 0x40;
}

mt7_TextField::mt7_TextField(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Control(1, err, id, ldlBlock, callback, cookie)
{
    // Failures are reported only through *err, and the object exists even when setup stops here,
    // so the caller must check *err before using the field.
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    *err = InitBuffer(mt7_LdlInt(block, "textfieldlength", kDefaultLength));
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    m_editable = mt7_LdlBool(block, "editabletext", true) ? 1 : 0;
    m_password = mt7_LdlBool(block, "password", false) ? 1 : 0;
    if (!GetTextFont())
        TextReloadFont();
    if (!GetTextFont()) {
        *err = OVU_ERRCODE_NOMEMORY;
        return;
    }
    // Done last, so a field that got no buffer or no font does not take the keyboard. The one
    // time-out paces both key repeat and caret blink.
    GrabKeyboard();
    SetTimeOut(kTimeOut);
}

mt7_TextField::mt7_TextField(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                             long height, char *, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    *err = InitBuffer(kDefaultLength);
    // A field built from coordinates starts read-only: a click gives it no focus and no caret is
    // drawn until SetEditable turns editing on.
    m_editable = 0;
    m_password = 0;
    GrabKeyboard();
    SetTimeOut(kTimeOut);
}

mt7_TextField::~mt7_TextField()
{
    // Gives up the focus first, so that the focus pointer does not go on naming a destroyed field.
    if (m_whichHasFocus == this)
        ovu_Control::ReleaseKeyboardFocus();
    delete[] m_buffer;
}

OVU_ERRCODE mt7_TextField::InitBuffer(long length)
{
    // A length below 1 leaves no room for typing; keep at least the end byte.
    m_maxLength = length > 0 ? length : 0;
    // The extra byte is for the terminating zero, and the trailing () zeroes the block, so the
    // field starts as an empty string. Call this once per object, since an earlier buffer is not
    // freed.
    m_buffer = new (std::nothrow) char[m_maxLength + 1]();
    return m_buffer ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

// Calls the base SetText by its qualified name: an unqualified call would reach this class's
// override, which calls RefreshShown again without end. For a password only the length is handed
// on, so the display copy does not hold the real characters.
void mt7_TextField::RefreshShown()
{
    if (!m_buffer)
        return;
    if (m_password)
        SetPasswordText(std::strlen(m_buffer));
    else
        ovu_TextBase::SetText(m_buffer, static_cast<unsigned long>(-1));
}

OVU_ERRCODE mt7_TextField::SetText(const char *text, unsigned long count)
{
    if (!m_buffer)
        return ovu_Control::SetText(text, count);
    // The buffer is cleared before the copy, so text must not point into it, as the result of
    // GetRealText does. The clearing also supplies the terminating zero that strncpy leaves out
    // when it stops at n. A count of -1 becomes the largest unsigned long, which means "up to the
    // maximum length".
    if (text) {
        std::memset(m_buffer, 0, m_maxLength + 1);
        unsigned long n = static_cast<unsigned long>(m_maxLength);
        if (count < n)
            n = count;
        std::strncpy(m_buffer, text, n);
    }
    RefreshShown();
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_TextField::SetNumText(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetText(text, static_cast<unsigned long>(-1));
}

// With a maximum length of 10 the buffer has 11 bytes and typing stops at 9 characters, while
// SetText may still store 10. Lengths 0 and 1 accept no typed character at all.
bool mt7_TextField::Full() const
{
    return static_cast<long>(std::strlen(m_buffer)) >= m_maxLength - 1;
}

void mt7_TextField::Backspace()
{
    size_t n = std::strlen(m_buffer);
    if (n)
        m_buffer[n - 1] = 0;
}

// Drops trailing blanks first, then the word before them, and keeps the blank ahead of that word:
// "ab cd  " becomes "ab ". The casts matter because isspace is undefined for negative char values.
void mt7_TextField::DeleteWord()
{
    size_t n = std::strlen(m_buffer);
    while (n && std::isspace(static_cast<unsigned char>(m_buffer[n - 1])))
        m_buffer[--n] = 0;
    while (n && !std::isspace(static_cast<unsigned char>(m_buffer[n - 1])))
        m_buffer[--n] = 0;
}

// Writes two bytes without checking for room, so callers must test Full first.
void mt7_TextField::Append(char c)
{
    size_t n = std::strlen(m_buffer);
    m_buffer[n] = c;
    m_buffer[n + 1] = 0;
}

void mt7_TextField::RunCookie()
{
    // The cookie is cast unchecked, so whoever builds the field must pass an ovu_Action pointer or
    // null.
    if (m_cookie)
        static_cast<ovu_Action *>(m_cookie)->Execute(this, 1, 0);
}

OVU_ERRCODE mt7_TextField::KeyboardCallback(ovu_KeyboardEvent *event)
{
    if (!event || !m_buffer || m_whichOwnsMouse)
        return OVU_ERRCODE_UNHANDLED;
    HideTipWindow();
    // Keys are told apart by the low byte of their code (a release carries no
    // character); what is typed is the event's character.
    const unsigned char key = static_cast<unsigned char>(event->key & 0xFF);
    // Forgetting the key on release lets a quick second press type at once, as in "aa", instead of
    // being taken for a repeat. Releasing some other key leaves the held one alone.
    if (!event->keydown) {
        if (key == m_lastKey) {
            m_lastKey = 0;
            m_lastKeyTime = 0;
        }
        return OVU_ERRCODE_HANDLED;
    }
    // Escape while typing is the field's: it neither types nor reaches the
    // menus, so the escape menu cannot take the player away from a name
    // half typed.
    if (event->key == kKeyEscape)
        return OVU_ERRCODE_HANDLED;
    const bool editKey = event->key == kKeyBackspace || event->key == kKeyTab || event->key == kKeyReturn;
    const uint32_t c = event->character;
    // Keys that give no character (shift, arrows, function keys) type nothing.
    if (!editKey && (c == 0 || c > 0xFF))
        return OVU_ERRCODE_UNHANDLED;
    // With a time-out of 150, a key taken at 1000 is swallowed up to 1150 and types again from
    // 1151. A different key passes at once.
    if (key == m_lastKey && event->time - m_lastKeyTime <= GetTimeOut())
        return OVU_ERRCODE_HANDLED;   // a held key repeats at most every time-out
    m_lastKey = key;
    m_lastKeyTime = event->time;
    // Other keys are switched on as 0, so they reach the default case and are typed by their
    // character, not their key code.
    switch (editKey ? event->key : 0) {
    case kKeyBackspace:
        if (!m_buffer[0])
            return OVU_ERRCODE_HANDLED;
        Backspace();
        break;
    case kKeyTab:
        return OVU_ERRCODE_HANDLED;
    case kKeyReturn:
        RunCookie();
        return OVU_ERRCODE_HANDLED;
    default:
        if (Full())
            return OVU_ERRCODE_HANDLED;
        // Control-U empties the text, control-W takes its last word.
        if (c == kCtrlU)
            m_buffer[0] = 0;
        else if (c == kCtrlW)
            DeleteWord();
        else
            Append(static_cast<char>(c));
        break;
    }
    SetText(nullptr, 0);
    return OVU_ERRCODE_HANDLED;
}

OVU_ERRCODE mt7_TextField::ReceiveWindowsMessage(unsigned int message, unsigned short wParam, int)
{
    if (message != kMessageChar || !m_buffer)
        return OVU_ERRCODE_FAILED;
    unsigned char c = static_cast<unsigned char>(wParam & 0xFF);
    if (c == kKeyBackspace) {
        if (!m_buffer[0])
            return OVU_ERRCODE_FAILED;
        Backspace();
    } else if (c == kKeyReturn) {
        // A cookie takes Return for itself. Without one, Return adds a line break, but only in a
        // word-wrapping field that still has room.
        if (m_cookie) {
            RunCookie();
            return OVU_ERRCODE_SUCCESS;
        }
        if (!(*TextFlags() & kWordWrap) || Full())
            return OVU_ERRCODE_FAILED;
        Append('\n');
    } else {
        if (Full() || !(std::isprint(c) || c == ' '))
            return OVU_ERRCODE_FAILED;
        Append(static_cast<char>(c));
    }
    SetText(nullptr, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_TextField::Idle()
{
    if (m_whichHasFocus != this)
        return OVU_ERRCODE_SUCCESS;
    // Works on a copy with a fresh time, leaving the stored event as it was. The current time is
    // what lets the replay get past the repeat check in KeyboardCallback.
    ovu_KeyboardEvent again = m_keyboardEvent;
    again.time = GetTickCount();
    HandleKeyboardEvent(&again);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_TextField::MouseLGrabInside(ovu_MouseEvent *event)
{
    if (!m_editable)
        return OVU_ERRCODE_SUCCESS;
    // While another control sees the mouse, the press counts as outside this field and must not
    // move the focus here.
    if (m_whichSeesMouse && m_whichSeesMouse != this)
        return MouseLGrabOutside(event);
    SetWhichSeesMouse(this, 0);
    HideTipWindow();
    SetKeyboardFocus();
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_TextField::PostChildrenCallback(ovu_MouseEvent *event)
{
    if (!event || m_whichHasFocus != this)
        return OVU_ERRCODE_SUCCESS;
    if (!event->movecount && !event->framecount) {
        m_blinkPending = 1;
        ShouldDraw(OVU_DRAWFLAG_UPDATE);
    }
    if (m_blinkPending && event->time - m_startWaitTime > GetTimeOut()) {
        m_blinkPending = 0;
        m_startWaitTime = event->time;
        m_caretVisible = !m_caretVisible;
    }
    return OVU_ERRCODE_SUCCESS;
}

ovu_Control *mt7_TextField::SetKeyboardFocus()
{
    if (!IsDisabled()) {
        m_caretVisible = 1;
        m_blinkPending = 0;
        m_startWaitTime = 0;
    }
    return ovu_Control::SetKeyboardFocus();
}

OVU_ERRCODE mt7_TextField::ReleaseKeyboardFocus()
{
    m_caretVisible = 0;
    m_blinkPending = 0;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return ovu_Control::ReleaseKeyboardFocus();
}

void mt7_TextField::DrawCaret(ovu_Surface *surface, tagPOINT *remembered)
{
    ovu_BitmapFont *font = GetTextFont();
    if (!m_editable || m_whichHasFocus != this || !font || !surface || !surface->Pixmap())
        return;
    tagPOINT pos;
    if (!font->GetCaretPos(&pos))
        return;
    // In the blink's dark half the caret still shows once where typing has
    // moved it, so the place of the next character is never lost.
    if (!m_caretVisible && pos.x == remembered->x && pos.y == remembered->y)
        return;
    *remembered = pos;
    // The pen stands one line below the last line drawn, an empty text's
    // one line included: the caret goes back up to that line, unless a
    // word-wrapping text ends with a line break (the caret starts the next).
    long y = pos.y - font->GetPointSize();
    size_t n = std::strlen(m_buffer);
    if (!(n && (*TextFlags() & kWordWrap) && m_buffer[n - 1] == '\n'))
        y -= font->GetLineSkip();
    SDL_Surface *sdl = surface->Pixmap();
    SDL_Rect r = {static_cast<Sint16>(pos.x), static_cast<Sint16>(y), 2,
                  static_cast<Uint16>(GetTextFontSize())};
    SDL_FillRect(sdl, &r, SDL_MapRGB(sdl->format, 255, 255, 255));
}

OVU_ERRCODE mt7_TextField::DrawSteps(ovu_Surface *surface, long x, long y, tagRECT *rect,
                                     bool images, bool text)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    if (images && text)
        ovu_Control::DrawThis(surface, x, y, rect);
    else if (images)
        return ovu_Control::DrawThisNotText(surface, x, y, rect);
    if (!text)
        return OVU_ERRCODE_SUCCESS;
    // DrawThis has refreshed the display copy before coming here, but a text-only pass has not, so
    // it is done now.
    if (!images) {
        RefreshShown();
        ovu_Control::DrawThisOnlyText(surface, x, y);
    }
    DrawCaret(surface, images ? &s_caretDraw : &s_caretText);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_TextField::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    RefreshShown();
    return DrawSteps(surface, x, y, rect, true, true);
}

OVU_ERRCODE mt7_TextField::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawSteps(surface, x, y, rect, true, false);
}

OVU_ERRCODE mt7_TextField::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawSteps(surface, x, y, nullptr, false, true);
}
