// ovu_HyperTextBox: a control that lays hypertext out like words in a
// paragraph, wrapping at its width, and scrolls it with a vertical ranger
// standing right of it. Tags ("<c:255,0,0>", "<p:16>") change the
// attributes of the text after them; each run of equal attributes on a line
// becomes one static, owned by the hypertext base and drawn by the box
// itself (they are not its children). The box owns its ranger. Main thread
// only.
#pragma once

#include "common/core/ovu_control.h"
#include "common/widgets/ovu_hypertext.h"

class ovu_Ranger;

class ovu_HyperTextBox : public ovu_Control, public ovu_HyperTextBase {
public:
    static const long kDefaultRangerSize = 10;

    ovu_HyperTextBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                     void *cookie);
    ovu_HyperTextBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                     ovu_ControlCallback callback, void *cookie);
    ~ovu_HyperTextBox() override;

    // InitCommon, then the key alwaysranger.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // Takes the text attributes of the control's text; no ranger yet.
    OVU_ERRCODE InitCommon();
    // From the block "<ldlBlock>.rangery" when there is one, else from
    // geometry; 3 when it cannot be made.
    OVU_ERRCODE CreateRanger(char *ldlBlock);
    OVU_ERRCODE RepositionRanger();

    // The whole text, laid out again; 4 for null or for an unknown tag.
    virtual OVU_ERRCODE SetHyperText(const char *text);
    using ovu_HyperTextBase::SetHyperText;
    OVU_ERRCODE AppendHyperText(const char *text) override;
    OVU_ERRCODE AddHyperStatics(const char *text) override;

    ovu_Ranger *GetRanger() const { return m_ranger; }
    long GetRangerSize() const { return m_rangerSize; }
    OVU_ERRCODE SetRangerSize(long size);
    int SetAlwaysRanger(int always);
    int GetAlwaysRanger() const { return m_alwaysRanger; }
    long GetContentHeight() const { return m_contentHeight; }
    long GetCursorX() const { return m_cursorX; }
    long GetCursorY() const { return m_cursorY; }

    OVU_ERRCODE RangerMoved();
    static void HyperTextBoxRangerActionCallback(ovu_Control *control, unsigned long action, unsigned long data,
                                                 void *cookie);

    // ---- region slots ----
    OVU_ERRCODE Resize(long width, long height) override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

private:
    // The current attributes are the hypertext's, not the control text's.
    using ovu_HyperTextBase::m_bold;
    using ovu_HyperTextBase::m_color;
    using ovu_HyperTextBase::m_flags;
    using ovu_HyperTextBase::m_fontName;
    using ovu_HyperTextBase::m_fontSize;
    using ovu_HyperTextBase::m_italic;
    using ovu_HyperTextBase::m_shadow;
    using ovu_HyperTextBase::m_shadowColor;
    using ovu_HyperTextBase::m_underline;

    OVU_ERRCODE ReadTag(const char **p, const char *end);
    OVU_ERRCODE LayOutRun(const char *run, unsigned long length);
    unsigned long PlaceStatic(ovu_Static *s, const char *run, unsigned long length);
    void Place(ovu_Static *s, long x, long y);
    void NewLine();
    OVU_ERRCODE DrawParts(ovu_Surface *surface, long x, long y, tagRECT *rect, bool image, bool text);

    ovu_Ranger *m_ranger = nullptr;
    long m_rangerSize = kDefaultRangerSize;
    int m_alwaysRanger = 0;
    long m_contentHeight = 0;
    long m_cursorX = 0;
    long m_cursorY = 0;
};
