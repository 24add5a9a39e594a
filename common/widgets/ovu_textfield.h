// ovu_TextField: a host-window control whose child is the host's "EDIT"
// window, single- or multi-line, optionally showing its text as stars. Keys
// typed while it holds the keyboard focus go to the edit window as typed
// characters; Enter in a single-line field fires action 1 and Tab is
// swallowed. The edit window's text is mirrored into the control's text,
// which is what is drawn, with a caret bar while the field has the focus.
// A press places the edit window's caret under the mouse, a drag selects and
// a double click selects the word, measured with the field's font. Built
// from code or from a layout block (keys fieldtext, multiline, password).
// Main thread only.
#pragma once

#include "common/widgets/ovu_win.h"

enum : unsigned long { OVU_TEXTFIELD_ACTION_ENTER = 1 };

class ovu_TextField : public ovu_Win {
public:
    static constexpr long kCaretWidth = 2;

    ovu_TextField(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                  void *cookie);
    ovu_TextField(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                  const char *text, ovu_ControlCallback callback, void *cookie);
    ~ovu_TextField() override;

    // -1 when the layout files hold no such block; else InitCommon with its keys.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // 0, 4 without the registered window class, or 3 when the edit window
    // cannot be made.
    OVU_ERRCODE InitCommon(const char *text, int multiLine, int password);
    long GetLineHeight() const { return m_lineHeight; }
    // The character index under a point of the field (client x).
    long CharacterAt(long x);

    long GetFieldText(char *buffer, long size) const;
    long SetFieldText(const char *text);
    int SetMultiLine(int multiLine);
    int SetPasswordReady(int password);
    int IsMultiLine() const { return m_multiLine; }
    int IsPasswordReady() const { return m_password; }
    int IsCaretShown() const { return m_caretShown; }
    // Longest text the field takes (the edit window's limit).
    void SetLimit(long length);
    long GetCaret() const { return Edit_GetCaret(m_window); }
    // Selection from start to end (end -1: to the end of the text).
    void SetSelection(long start, long end);
    void GetSelection(long *start, long *end) const;

    static void HitEnter(void *window);
    static int TextFieldWindowProc(HWND window, unsigned int message, unsigned short wParam,
                                   int lParam);

    ovu_Control *SetKeyboardFocus() override;
    OVU_ERRCODE ReleaseKeyboardFocus() override;
    OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *event) override;
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDoubleClickInside(ovu_MouseEvent *event) override;

protected:
    // A drag of the mouse owner with the left button held also selects.
    OVU_ERRCODE ForwardDrag(ovu_MouseEvent *event, uint32_t drawFlag) override;

private:
    // The caret's x in the field from the text before it.
    long CaretX();
    // Paints the memory context: window colour and, when shown, the caret bar.
    void PaintMemoryContext();
    // With the mouse owned: the selection from the press to the mouse.
    void SelectTo(const ovu_MouseEvent *event);

    // Copies the edit window's text (or as many stars) into the drawn text.
    void MirrorText();
    void DrawCaret(ovu_Surface *surface, const tagRECT &rect);

    int32_t m_caretShown;
    int32_t m_caretTogglePending;
    int32_t m_multiLine;
    int32_t m_password;
    int32_t m_lineHeight;
    long m_pressIndex;    // where the last press put the caret
    long m_drawnCaretX;   // caret x at the last paint, -1 for none

    static WNDPROC m_windowProc;
};
