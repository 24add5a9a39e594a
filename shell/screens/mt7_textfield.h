// mt7_TextField: a single-line text entry over a plain control. It keeps the
// real text in its own buffer (at most "textfieldlength" characters, typed
// input one fewer), shows it or mask characters ("password"), blinks a caret
// while focused and repeats a held key every 150 ms from its idle step.
// Return runs the cookie action with code 1. UI thread only.
#pragma once

#include "common/core/ovu_control.h"

class mt7_TextField : public ovu_Control {
public:
    static const long kDefaultLength = 1024;
    static const unsigned long kTimeOut = 150;   // ms: key repeat and caret blink
    static const unsigned int kMessageChar = 2;  // the host's character message

    mt7_TextField(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                  ovu_ControlCallback callback, void *cookie);
    mt7_TextField(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                  char *text, ovu_ControlCallback callback, void *cookie);
    ~mt7_TextField() override;

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE Idle() override;
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    ovu_Control *SetKeyboardFocus() override;
    OVU_ERRCODE ReleaseKeyboardFocus() override;
    OVU_ERRCODE ReceiveWindowsMessage(unsigned int message, unsigned short wParam,
                                      int lParam) override;
    OVU_ERRCODE KeyboardCallback(ovu_KeyboardEvent *event) override;

    // Copies at most min(maximum length, count) characters; a null text only
    // refreshes the shown text from the buffer.
    OVU_ERRCODE SetText(const char *text, unsigned long count) override;
    virtual OVU_ERRCODE SetNumText(int value);

    const char *GetRealText() const { return m_buffer; }
    int IsEditable() const { return m_editable; }
    void SetEditable(int editable) { m_editable = editable; }
    int IsPassword() const { return m_password; }
    int IsCaretVisible() const { return m_caretVisible; }
    long MaxLength() const { return m_maxLength; }

private:
    OVU_ERRCODE InitBuffer(long length);
    void RefreshShown();
    bool Full() const;
    void Backspace();
    void DeleteWord();
    void Append(char c);
    void RunCookie();
    OVU_ERRCODE DrawSteps(ovu_Surface *surface, long x, long y, tagRECT *rect, bool images,
                          bool text);
    void DrawCaret(ovu_Surface *surface, tagPOINT *remembered);

    int m_caretVisible = 0;
    int m_blinkPending = 0;
    char *m_buffer = nullptr;
    long m_maxLength = kDefaultLength;
    unsigned char m_lastKey = 0;
    uint32_t m_lastKeyTime = 0;
    int m_editable = 1;
    int m_password = 0;

    static tagPOINT s_caretDraw;
    static tagPOINT s_caretText;
};
