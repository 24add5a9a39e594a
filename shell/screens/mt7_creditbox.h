// mt7_CreditBox: the credits, page by page. A page is laid out into lines
// whose font and colour come from tags at the start of a line ("<B:1>",
// "<I:1>", "<P:18>", "<T:font.ttf>", "<C:r,g,b>", their closing forms
// "</B>" and so on, and "<E>", which ends the page); it fades in, fades out
// and gives way to the next page until the text runs out. The text is an
// item of the item cache; the lines are 64 statics the box owns. UI thread
// only.
#pragma once

#include "common/core/ovu_control.h"

class ovu_Static;

class mt7_CreditBox : public ovu_Control {
public:
    static const int kMaxLines = 64;

    // From a layout block ("period" ms between fade steps, "gammainc"
    // brightness percent per step): -1 for a bad block name, 55 for an
    // unreadable one.
    mt7_CreditBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                  void *cookie);
    // The defaults only; no lines, so nothing is ever shown.
    mt7_CreditBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                  ovu_ControlCallback callback, void *cookie);
    ~mt7_CreditBox() override;

    OVU_ERRCODE Show() override;
    OVU_ERRCODE Hide() override;
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE Idle() override;

    // Both given: the text is taken from the item cache and the pages start
    // at its top. Either missing: a held text is released. Returns 0.
    long SetCreditFile(char *name, char *type);
    long SetAnimate(long animate);
    OVU_ERRCODE UpdateCreditText(char *unused);
    OVU_ERRCODE CalculateItems(char *text);
    OVU_ERRCODE RepositionItems();
    long GetPeriod() const { return m_period; }
    void SetPeriod(long period) { m_period = period; }
    long IsAnimated() const { return m_animate; }

    // For tests and the fading: the page shown and the one after it.
    const char *CurrentPage() const { return m_currentPage; }
    const char *NextPage() const { return m_nextPage; }
    long LineCount() const { return m_lineCount; }
    long FadeStep() const { return m_fadeStep; }
    long Steps() const { return m_steps; }

private:
    void Defaults();
    void SetGammaIncrement(long increment);
    OVU_ERRCODE BuildLines();
    void ReleaseText();

    long m_steps = 10;
    long m_gammaIncrement = 10;
    long m_period = 0;
    unsigned long m_lastStepTime = 0;
    long m_animate = 0;
    long m_animateOnShow = 0;
    long m_fadingOut = 0;
    long m_lineCount = 0;
    long m_nextLineSlot = 0;
    ovu_Static *m_lines[kMaxLines] = {};
    long m_fadeStep = 0;
    // The cached item stays locked while it is held; the pages are read
    // from a zero-terminated copy (the cache does not terminate its items).
    bool m_holdsItem = false;
    char *m_text = nullptr;
    const char *m_currentPage = nullptr;
    const char *m_nextPage = nullptr;
    char m_itemName[16] = {};
    char m_itemType[8] = {};
};
