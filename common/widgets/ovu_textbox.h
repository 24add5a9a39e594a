// ovu_TextBox: a scrolling, read-only box of text lines (debriefings, notes,
// chat). A list box whose rows are line controls: the text is broken into
// lines that fit the row width, each with its own font, styles and colour,
// and tags at a line's start ("<P:16>", "</B>") change them. Text that
// others wrote (a player's chat, a name, a server's message) is appended
// plain: it shows as it is, tags and all, wherever its lines start. The box
// owns a ring of 200 line controls made at set-up; older lines are recycled
// and their text leaves the front of the stored text. Main thread only.
#pragma once

#include <vector>

#include "common/widgets/ovu_listbox.h"

// One line of a text box: a list item set up as a static is (blind to the
// mouse, redrawn only on update), since list rows must be items.
class ovu_TextBoxLine : public ovu_Item {
public:
    ovu_TextBoxLine(OVU_ERRCODE *err, unsigned long id, long width, long height, unsigned long maxLength);
};

class ovu_TextBox : public ovu_ListBox {
public:
    static const long kMaxLines = 200;
    static const unsigned long kLineMaxLength = 256;
    static const unsigned long kCodeMaxLength = 51200;
    // The append colour that means: the previous line's colour.
    static const unsigned int kNoColor = 0xFF000000;

    ovu_TextBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                void *cookie);
    // The text argument is not used: the box starts empty.
    ovu_TextBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height, char *text,
                ovu_ControlCallback callback, void *cookie);
    ~ovu_TextBox() override;

    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // Fetches the box's font and makes the line pool; builds no lines.
    OVU_ERRCODE InitCommon();

    // ---- text: every change rebuilds or adds lines ----
    OVU_ERRCODE SetText(const char *text, unsigned long count) override;
    OVU_ERRCODE AppendText(char *text) override;
    // 4 for null; an empty text is appended as one space. A colour of
    // kNoColor takes the previous line's.
    virtual OVU_ERRCODE AppendText(char *text, unsigned int color, long bold, long italic);
    // The same, but no tag in the text is read, at its start or where it
    // wraps, now or when the lines are built again: it shows literally.
    OVU_ERRCODE AppendPlainText(const char *text, unsigned int color, long bold, long italic);
    void SetTextFont(char *name) override;
    void SetTextFontSize(long size) override;

    // A null text rebuilds every line from the stored text.
    OVU_ERRCODE CalculateItems(char *text);
    OVU_ERRCODE CalculateAppendedItems(char *text) { return CalculateItems(text); }

    long GetLineCount() const { return m_lineCount; }
    long GetNextLine() const { return m_nextLine; }
    ovu_TextBoxLine *GetLine(long poolIndex) const;
    long LineWidth() const;

    // ---- region slots ----
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE Show() override;

protected:
    // Places only the lines that show and hides those that no longer do:
    // every other line is hidden already (lines join the list hidden), so
    // an append costs the view, not the 200 lines of the ring.
    OVU_ERRCODE RepositionItems() override;

private:
    // Styles carried from line to line while lines are built.
    struct LineStyle {
        long bold;
        long italic;
        long size;
        char file[kFontNameLength + 1];
    };

    OVU_ERRCODE Append(const char *text, unsigned int color, long bold, long italic, bool plain);
    void RemoveAllLines();
    LineStyle StartStyle() const;
    const char *MarkupEnd(const char *text, const char *p, const char *end) const;
    void ForgetStoredFront(unsigned long count);
    const char *ReadTags(const char *p, const char *end, LineStyle *style) const;
    void ApplyTag(const char *tag, unsigned long length, LineStyle *style) const;
    const char *MeasureLine(ovu_TextBoxLine *line, const char *p, const char *end) const;
    ovu_TextBoxLine *TakeNextLine();
    void AddLine(ovu_TextBoxLine *line, const char *start, const char *p, const char *lineEnd);
    void RestoreRanger(long noted, bool atMaximum);
    void StoreAppended(const char *text);
    unsigned long DropOldestSources(unsigned long excess, unsigned long total);
    void TrimStoredFront(unsigned long count);

    long m_lineCount = 0;
    long m_nextLine = 0;
    ovu_TextBoxLine *m_lines[kMaxLines] = {};
    unsigned int m_appendColor = kNoColor;
    long m_appendBold = 0;
    long m_appendItalic = 0;
    // Characters of the stored text each shown line stands for (its tags
    // included); the stored text is the unshown prefix and then these, so
    // that a recycled line's text can leave its front exactly.
    unsigned long m_lineSource[kMaxLines] = {};
    unsigned long m_unshownPrefix = 0;
    unsigned long m_pendingTrim = 0;
    // Plain text (AppendPlainText) in the stored text, as [begin, end)
    // counted from the first character ever stored; m_storedFront is the
    // count of characters that have left its front. The lines being built
    // from an append are plain when m_appendPlain is set.
    struct Span {
        unsigned long begin, end;
    };
    std::vector<Span> m_plain;
    unsigned long m_storedFront = 0;
    bool m_appendPlain = false;
    // The lines the last placing showed; a pass over every line is due
    // after the box and all it holds were shown.
    std::vector<ovu_Region *> m_shown;
    std::vector<ovu_Region *> m_placing;
    bool m_placeAll = true;
};
