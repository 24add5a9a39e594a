/*
 * Keeps each window as a heap record whose address is the handle, and sends messages through the
 * procedure stored in that record. Creation chooses the procedure, SetWindowLong can replace it,
 * and a replacement can hand messages on to the old one with CallWindowProc. For edit windows the
 * messages end in changes to the text, caret and anchor, which are byte positions. Handles are not
 * looked up anywhere, so none may be used after DestroyWindow.
 */
#include "host/win32_edit.h"

#include "host/win32_window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char kEditClass[] = "EDIT";
const unsigned short kBackspace = 8;
const long kDefaultLimit = 30000;

struct Host_Window {
    std::string text;
    long style = 0;
    WNDPROC proc = nullptr;
    bool edit = false;
    long caret = 0;     // selection runs from anchor to caret
    long anchor = 0;
    long limit = kDefaultLimit;
};

HWND g_focus = nullptr;

Host_Window *From(HWND window) { return static_cast<Host_Window *>(window); }

// A negative or too large index means the end: in a text of 5, both -1 and 9 give 5.
long Clamp(const Host_Window *w, long i)
{
    long n = long(w->text.size());
    return (i < 0 || i > n) ? n : i;
}

void ReplaceSelection(Host_Window *w, const std::string &with)
{
    long a = std::min(w->anchor, w->caret), b = std::max(w->anchor, w->caret);
    // The selected bytes are about to go, so they count as free: with limit 10, a text of 10 and 3
    // selected, there is room for 3. Longer input is cut to fit.
    long room = w->limit - (long(w->text.size()) - (b - a));
    std::string put = with.substr(0, size_t(std::max(0L, std::min(room, long(with.size())))));
    // An empty replacement passes this test, since that is how backspace deletes.
    if (put.empty() && !with.empty())
        return;  // full: the text and the selection stay as they are
    w->text.replace(size_t(a), size_t(b - a), put);
    w->caret = w->anchor = a + long(put.size());
}

int EditChar(Host_Window *w, unsigned short ch)
{
    if (ch == kBackspace) {
        // With nothing selected, moving the anchor back selects the character before the caret,
        // and the same call then removes it. At the start of the text the range stays empty and
        // nothing changes.
        if (w->caret == w->anchor && w->caret > 0)
            --w->anchor;
        ReplaceSelection(w, "");
        return 0;
    }
    if (ch == '\r' && (w->style & ES_MULTILINE_H))
        ReplaceSelection(w, "\r\n");
    else if (ch >= 32 && ch < 256 && ch != 127)
        ReplaceSelection(w, std::string(1, char(ch)));
    return 0;
}

int EditProc(HWND window, unsigned int message, unsigned short wParam, int lParam)
{
    Host_Window *w = From(window);
    switch (message) {
    case WM_CHAR_H:
        return EditChar(w, wParam);
    case EM_SETSEL_H:
        // The 16-bit wParam carries -1 as 65535; the cast to short brings the sign back.
        w->anchor = Clamp(w, short(wParam) < 0 ? -1 : wParam);
        w->caret = Clamp(w, lParam);
        return 0;
    case EM_GETSEL_H:
        // The lower end goes in the low 16 bits and the upper end above it: a selection from 2 to
        // 5 answers 0x50002.
        return int(std::min(w->anchor, w->caret) | (std::max(w->anchor, w->caret) << 16));
    case EM_LIMITTEXT_H:
        w->limit = lParam > 0 ? lParam : kDefaultLimit;
        return 0;
    default:
        return 0;
    }
}

}  // namespace

HWND CreateWindowEx(DWORD, const char *className, const char *text, long style, int, int, int,
                    int, HWND, void *, void *, void *)
{
    if (!className)
        return nullptr;
    Host_Window *w = new Host_Window;
    w->edit = strcmp(className, kEditClass) == 0;
    WNDPROC classProc = mt7_ClassProcedure(className);
    // The built-in edit procedure wins over a registered class of the same name; a class without a
    // procedure gets the default one, which answers 0 to everything.
    w->proc = w->edit ? EditProc : (classProc ? classProc : DefWindowProc);
    w->style = style;
    w->text = text ? text : "";
    w->caret = w->anchor = long(w->text.size());
    return w;
}

BOOL DestroyWindow(HWND window)
{
    if (!window)
        return 0;
    // The focus is cleared directly, without a kill-focus message to the window that is going
    // away.
    if (g_focus == window)
        g_focus = nullptr;
    mt7_ForgetWindow(window);
    delete From(window);
    return 1;
}

BOOL IsWindow(HWND window) { return window != nullptr; }

int GetWindowText(HWND window, char *buffer, int size)
{
    if (!window || !buffer || size <= 0)
        return 0;
    const std::string &t = From(window)->text;
    // One byte is kept for the terminator: "Hello" into a buffer of 4 gives "Hel" and the answer
    // 3.
    int n = std::min(int(t.size()), size - 1);
    memcpy(buffer, t.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

BOOL SetWindowText(HWND window, const char *text)
{
    if (!window)
        return 0;
    Host_Window *w = From(window);
    w->text = text ? text : "";
    if (w->edit && long(w->text.size()) > w->limit)
        w->text.resize(size_t(w->limit));
    w->caret = w->anchor = 0;
    return 1;
}

long GetWindowLong(HWND window, int index)
{
    if (!window)
        return 0;
    if (index == GWL_WNDPROC_H)
        return long(reinterpret_cast<intptr_t>(From(window)->proc));
    return index == GWL_STYLE_H ? From(window)->style : 0;
}

long SetWindowLong(HWND window, int index, long value)
{
    long old = GetWindowLong(window, index);
    if (!window)
        return 0;
    if (index == GWL_WNDPROC_H)
        From(window)->proc = reinterpret_cast<WNDPROC>(intptr_t(value));
    else if (index == GWL_STYLE_H)
        From(window)->style = value;
    return old;
}

int SendMessage(HWND window, unsigned int message, unsigned short wParam, int lParam)
{
    if (!window || !From(window)->proc)
        return 0;
    return From(window)->proc(window, message, wParam, lParam);
}

int CallWindowProc(WNDPROC proc, HWND window, unsigned int message, unsigned short wParam,
                   int lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

int DefWindowProc(HWND, unsigned int, unsigned short, int) { return 0; }

HWND SetFocus(HWND window)
{
    HWND old = g_focus;
    // The old window hears of the loss while GetFocus still names it, and the new one hears of the
    // gain after the change. Setting the focus to the window that has it sends nothing.
    if (old && old != window)
        SendMessage(old, WM_KILLFOCUS_H, 0, 0);
    g_focus = window;
    if (window && old != window)
        SendMessage(window, WM_SETFOCUS_H, 0, 0);
    return old;
}

HWND GetFocus() { return g_focus; }

long Edit_GetCaret(HWND window) { return window ? From(window)->caret : -1; }
