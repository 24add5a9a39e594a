#include "common/widgets/ovu_textbox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "ldl/ovu_ldl.h"

namespace {

const char kTextboxTextKey[] = "text";
const char kEmptyAppend[] = " ";
const unsigned long kLineFlags = 0x01;  // left, no wrapping: a line is already cut to fit

// The longest tag body copied for reading (a file tag holds at most 260 characters).
const unsigned long kTextboxTagBodySize = ovu_TextBase::kFontNameLength + 16;

bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

// ---- line --------------------------------------------------------------------------------------

ovu_TextBoxLine::ovu_TextBoxLine(OVU_ERRCODE *err, unsigned long id, long width, long height,
                                 unsigned long maxLength)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY, OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", maxLength), ovu_Item(1, err, id, 0, 0, width, height, nullptr, nullptr)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    SetBlindness(1);
    SetDrawMask(OVU_DRAW_UPDATE);
}

// ---- construction ------------------------------------------------------------------------------

ovu_TextBox::ovu_TextBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, kTextboxTextKey), ovu_ListBox(err, id, ldlBlock, callback, cookie)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (err)
        *err = result;
}

ovu_TextBox::ovu_TextBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height, char *,
                         ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY, OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", kCodeMaxLength), ovu_ListBox(err, id, x, y, width, height, callback, cookie)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommon();
    if (err)
        *err = result;
}

ovu_TextBox::~ovu_TextBox()
{
    RemoveAllLines();
    for (ovu_TextBoxLine *&line : m_lines) {
        delete line;
        line = nullptr;
    }
}

OVU_ERRCODE ovu_TextBox::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    return InitCommon();
}

OVU_ERRCODE ovu_TextBox::InitCommon()
{
    m_lineCount = 0;
    m_nextLine = 0;
    m_appendColor = kNoColor;
    m_appendBold = 0;
    m_appendItalic = 0;
    m_unshownPrefix = GetTextLength();
    m_pendingTrim = 0;
    m_plain.clear();
    m_storedFront = 0;
    TextReloadFont();
    long height = GetTextFont() ? GetTextFont()->GetMaxHeight() : 0;
    long deflateX = 0, deflateY = 0;
    GetTextRectDeflation(&deflateX, &deflateY);
    for (long i = 0; i < kMaxLines; ++i) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        ovu_TextBoxLine *line = new ovu_TextBoxLine(&err, ovu_UniqueId(), LineWidth(), height, kLineMaxLength);
        if (!line || err != OVU_ERRCODE_SUCCESS) {
            delete line;
            return OVU_ERRCODE_NOMEMORY;
        }
        m_lines[i] = line;
        m_lineSource[i] = 0;
        *line->TextFlags() = kLineFlags;
        line->SetTextFont(const_cast<char *>(GetTextFontName()));
        line->SetTextFontSize(GetTextFontSize());
        line->SetTextColor(GetTextColor());
        line->SetTextRectDeflation(deflateX, deflateY);
    }
    return OVU_ERRCODE_SUCCESS;
}

ovu_TextBoxLine *ovu_TextBox::GetLine(long poolIndex) const
{
    return poolIndex >= 0 && poolIndex < kMaxLines ? m_lines[poolIndex] : nullptr;
}

long ovu_TextBox::LineWidth() const { return m_itemWidth > 0 ? m_itemWidth : m_width; }

// ---- text --------------------------------------------------------------------------------------

OVU_ERRCODE ovu_TextBox::SetText(const char *text, unsigned long count)
{
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    m_plain.clear();
    m_storedFront = 0;
    OVU_ERRCODE result = ovu_TextBase::SetText(text, count);
    CalculateItems(nullptr);
    return result;
}

OVU_ERRCODE ovu_TextBox::AppendText(char *text) { return AppendText(text, kNoColor, 0, 0); }

OVU_ERRCODE ovu_TextBox::AppendText(char *text, unsigned int color, long bold, long italic)
{
    return Append(text, color, bold, italic, false);
}

OVU_ERRCODE ovu_TextBox::AppendPlainText(const char *text, unsigned int color, long bold, long italic)
{
    return Append(text, color, bold, italic, true);
}

OVU_ERRCODE ovu_TextBox::Append(const char *text, unsigned int color, long bold, long italic, bool plain)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!*text)
        text = kEmptyAppend;
    m_appendColor = color;
    m_appendBold = bold;
    m_appendItalic = italic;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    m_appendPlain = plain;
    CalculateAppendedItems(const_cast<char *>(text));
    m_appendPlain = false;
    if (plain) {
        const unsigned long begin = m_storedFront + GetTextLength();
        m_plain.push_back({begin, begin + static_cast<unsigned long>(std::strlen(text))});
    }
    StoreAppended(text);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_TextBox::SetTextFont(char *name)
{
    ovu_TextBase::SetTextFont(name);
    for (ovu_TextBoxLine *line : m_lines)
        if (line)
            line->SetTextFont(name);
    CalculateItems(nullptr);
}

void ovu_TextBox::SetTextFontSize(long size)
{
    ovu_TextBase::SetTextFontSize(size);
    TextReloadFont();
    long height = GetTextFont() ? GetTextFont()->GetMaxHeight() : 0;
    for (ovu_TextBoxLine *line : m_lines)
        if (line) {
            line->SetTextFontSize(size);
            line->Resize(LineWidth(), height);
        }
    CalculateItems(nullptr);
}

// The appended text joins the stored text; the text of recycled lines (and
// anything older) leaves its front. When the result is still longer than the
// maximum, whole oldest lines go (only a last line longer than the maximum is
// cut inside), so the last lines are kept and a rebuild walks exactly the
// text the lines came from.
void ovu_TextBox::StoreAppended(const char *text)
{
    std::string joined(GetText());
    joined += text;
    unsigned long trim = m_pendingTrim < joined.size() ? m_pendingTrim : joined.size();
    joined.erase(0, trim);
    ForgetStoredFront(trim);
    m_pendingTrim = 0;
    if (joined.size() > GetMaxLength()) {
        const unsigned long cut = DropOldestSources(joined.size() - GetMaxLength(), joined.size());
        joined.erase(0, cut);
        ForgetStoredFront(cut);
    }
    ovu_TextBase::SetText(joined.c_str(), joined.size());
}

// `count` characters have left the stored text's front; plain spans wholly
// before the new front are forgotten.
void ovu_TextBox::ForgetStoredFront(unsigned long count)
{
    m_storedFront += count;
    const unsigned long front = m_storedFront;
    m_plain.erase(std::remove_if(m_plain.begin(), m_plain.end(), [front](const Span &s) { return s.end <= front; }),
                  m_plain.end());
}

// Forgets the unshown prefix and then the oldest lines' sources until at
// least `excess` characters are accounted; returns how many to cut.
unsigned long ovu_TextBox::DropOldestSources(unsigned long excess, unsigned long total)
{
    unsigned long cut = m_unshownPrefix;
    m_unshownPrefix = 0;
    for (long k = 0; k < m_lineCount && cut < excess; ++k) {
        long slot = (m_nextLine - m_lineCount + k + kMaxLines) % kMaxLines;
        unsigned long source = m_lineSource[slot];
        if (cut + source >= total) {
            // The newest text alone is too long: keep its last characters.
            m_lineSource[slot] = source - (excess - cut);
            return excess;
        }
        cut += source;
        m_lineSource[slot] = 0;
    }
    return cut < excess ? excess : cut;
}

void ovu_TextBox::TrimStoredFront(unsigned long count)
{
    std::string rest(GetText());
    const unsigned long cut = count < rest.size() ? count : static_cast<unsigned long>(rest.size());
    rest.erase(0, cut);
    ForgetStoredFront(cut);
    ovu_TextBase::SetText(rest.c_str(), rest.size());
}

// ---- building lines ----------------------------------------------------------------------------

void ovu_TextBox::RemoveAllLines()
{
    for (long i = 0; i < m_lineCount && i < kMaxLines; ++i)
        if (m_lines[i])
            RemoveItem(m_lines[i]->Id());
    m_lineCount = 0;
    m_nextLine = 0;
    m_unshownPrefix = 0;
    for (unsigned long &source : m_lineSource)
        source = 0;
}

OVU_ERRCODE ovu_TextBox::CalculateItems(char *text)
{
    long noted = m_rangerY ? m_rangerY->GetValueY() : 0;
    bool atMaximum = m_rangerY && noted >= m_rangerY->GetMaximumY();
    bool rebuild = text == nullptr;
    if (rebuild) {
        RemoveAllLines();
        text = const_cast<char *>(GetText());
    }
    if (!*text || !m_lines[0])
        return OVU_ERRCODE_SUCCESS;

    const LineStyle plainStyle = StartStyle();
    LineStyle style = plainStyle;
    m_pendingTrim = 0;
    const char *p = text;
    const char *end = text + std::strlen(text);
    while (p < end) {
        const char *start = p;
        const char *markupEnd = rebuild ? MarkupEnd(text, p, end) : m_appendPlain ? p : end;
        // Plain text looks as it did when it came, whatever tags went before.
        const LineStyle &shown = markupEnd == p ? plainStyle : style;
        p = ReadTags(p, markupEnd, &style);
        ovu_TextBoxLine *line = TakeNextLine();
        line->SetTextBold(shown.bold);
        line->SetTextItalic(shown.italic);
        line->SetTextFontSize(shown.size);
        line->SetTextFont(const_cast<char *>(shown.file));
        line->TextReloadFont();
        const char *lineEnd = MeasureLine(line, p, end);
        AddLine(line, start, p, lineEnd);
        p = lineEnd;
    }
    // A rebuild reads the stored text itself, so recycled lines leave it
    // only now; an append's are taken off when its text is stored.
    if (rebuild && m_pendingTrim) {
        TrimStoredFront(m_pendingTrim);
        m_pendingTrim = 0;
    }
    RestoreRanger(noted, atMaximum);
    return OVU_ERRCODE_SUCCESS;
}

// The styles lines start with: the append's, at the box's font.
ovu_TextBox::LineStyle ovu_TextBox::StartStyle() const
{
    LineStyle style = {m_appendBold, m_appendItalic, GetTextFontSize(), {}};
    std::snprintf(style.file, sizeof style.file, "%s", GetTextFontName());
    return style;
}

// Where the mark-up that may start at p ends in the stored text: at p
// inside plain text, else at the next plain text or the end.
const char *ovu_TextBox::MarkupEnd(const char *text, const char *p, const char *end) const
{
    const unsigned long at = m_storedFront + static_cast<unsigned long>(p - text);
    for (const Span &s : m_plain) {
        if (s.end <= at)
            continue;
        if (s.begin <= at)
            return p;
        const unsigned long room = s.begin - at;
        return room < static_cast<unsigned long>(end - p) ? p + room : end;
    }
    return end;
}

// Tags at a line's start: "<" and a letter up to the next ">", or the
// closing form "</" and a letter. A "<" followed by anything else, or with
// no ">" after it, is text.
const char *ovu_TextBox::ReadTags(const char *p, const char *end, LineStyle *style) const
{
    while (p < end && *p == '<' && p + 1 < end) {
        bool closing = p[1] == '/';
        const char *letter = closing ? p + 2 : p + 1;
        if (letter >= end || !std::isalpha(static_cast<unsigned char>(*letter)))
            break;
        const char *close = static_cast<const char *>(std::memchr(letter, '>', size_t(end - letter)));
        if (!close)
            break;
        ApplyTag(p + 1, static_cast<unsigned long>(close + 1 - (p + 1)), style);
        p = close + 1;
    }
    return p;
}

// tag: from the letter (or "/") through the ">" inclusive. An opening tag
// whose argument cannot be read leaves its attribute as it was.
void ovu_TextBox::ApplyTag(const char *tag, unsigned long length, LineStyle *style) const
{
    char body[kTextboxTagBodySize];
    unsigned long n = length < sizeof body - 1 ? length : sizeof body - 1;
    std::memcpy(body, tag, n);
    body[n] = '\0';
    if (body[0] == '/') {
        switch (std::toupper(static_cast<unsigned char>(body[1]))) {
        case 'B': style->bold = m_appendBold; break;
        case 'I': style->italic = m_appendItalic; break;
        case 'P': style->size = GetTextFontSize(); break;
        case 'T': std::snprintf(style->file, sizeof style->file, "%s", GetTextFontName()); break;
        default: break;
        }
        return;
    }
    int value = 0;
    char file[kFontNameLength + 1];
    switch (std::toupper(static_cast<unsigned char>(body[0]))) {
    case 'B':
        if (std::sscanf(body + 1, ":%d>", &value) == 1)
            style->bold = value;
        break;
    case 'I':
        if (std::sscanf(body + 1, ":%d>", &value) == 1)
            style->italic = value;
        break;
    case 'P':
        if (std::sscanf(body + 1, ":%d>", &value) == 1)
            style->size = value;
        break;
    case 'T':
        if (std::sscanf(body + 1, ":%260[^>]", file) == 1)
            std::snprintf(style->file, sizeof style->file, "%s", file);
        break;
    default: break;
    }
}

ovu_TextBoxLine *ovu_TextBox::TakeNextLine()
{
    ovu_TextBoxLine *line = m_lines[m_nextLine];
    if (m_lineCount < kMaxLines) {
        ++m_lineCount;
        return line;
    }
    RemoveItem(line->Id());
    m_pendingTrim += m_unshownPrefix + m_lineSource[m_nextLine];
    m_unshownPrefix = 0;
    m_lineSource[m_nextLine] = 0;
    return line;
}

// What fits in the line's text width, broken after the last space or tab, or cut
// at the overflowing character of a word too long; a newline ends a line
// after it. When nothing can be measured the line runs to the next break.
const char *ovu_TextBox::MeasureLine(ovu_TextBoxLine *line, const char *p, const char *end) const
{
    if (p >= end)
        return p;
    ovu_BitmapFont *font = line->GetTextFont() ? line->GetTextFont() : GetTextFont();
    if (font) {
        // A line draws its text inside its deflated text rectangle: what is
        // measured against the whole line width loses its last word there.
        long insetX = 0, insetY = 0;
        line->GetTextRectDeflation(&insetX, &insetY);
        const long room = LineWidth() - 2 * insetX;
        tagRECT bound = {0, 0, int32_t(room > 0 ? room : LineWidth()), 0};
        tagPOINT pen = {0, 0};
        const char *q = p;
        if (font->GetLineInfo(&bound, &pen, nullptr, nullptr, &q, end, 1, 0) == OVU_ERRCODE_SUCCESS && q > p)
            return q;
    }
    const char *q = p;
    while (q < end && !IsBreak(*q))
        ++q;
    return q < end ? q + 1 : end;
}

void ovu_TextBox::AddLine(ovu_TextBoxLine *line, const char *start, const char *p, const char *lineEnd)
{
    // Hidden until a placing shows it (a recycled line may still show).
    line->Hide();
    line->SetText(p, static_cast<unsigned long>(lineEnd - p));
    long previous = (m_nextLine + kMaxLines - 1) % kMaxLines;
    line->SetTextColor(m_appendColor != kNoColor ? m_appendColor : m_lines[previous]->GetTextColor());
    AddItem(line);
    m_lineSource[m_nextLine] = static_cast<unsigned long>(lineEnd - start);
    m_nextLine = (m_nextLine + 1) % kMaxLines;
}

// A box scrolled to its end follows the new lines; one scrolled up stays.
void ovu_TextBox::RestoreRanger(long noted, bool atMaximum)
{
    if (!m_rangerY)
        return;
    long maximum = m_rangerY->GetMaximumY();
    long value = atMaximum || noted > maximum ? maximum : noted;
    m_rangerY->SetValue(m_rangerY->GetValueX(), value);
}

// ---- placing -------------------------------------------------------------------------------------

OVU_ERRCODE ovu_TextBox::Show()
{
    m_placeAll = true;
    return ovu_ListBox::Show();
}

OVU_ERRCODE ovu_TextBox::RepositionItems()
{
    if (!m_pane)
        return OVU_ERRCODE_BADARGUMENT;
    const long first = FirstRow(), end = EndRow();
    // Columns or a sideways scroll: the list's own placing, over every line.
    const bool plain = m_columnWidths->IsEmpty() && !(m_rangerX && m_rangerX->GetValueX() > 0);
    if (m_placeAll || !plain) {
        OVU_ERRCODE result = ovu_ListBox::RepositionItems();
        m_placeAll = false;
        m_shown.clear();
        long i = 0;
        for (auto *l = m_pane->ChildList()->GetHead(); l && i < end; l = l->next, ++i)
            if (i >= first)
                m_shown.push_back(l->element);
        return result;
    }
    // The lines in view, found from the nearer end of the list: a box that
    // follows its chat shows its last lines.
    m_placing.clear();
    const long rows = m_pane->NumChildren();
    if (rows - end < first) {
        long i = rows - 1;
        for (auto *l = m_pane->ChildList()->GetTail(); l && i >= first; l = l->prev, --i)
            if (i < end)
                m_placing.push_back(l->element);
        std::reverse(m_placing.begin(), m_placing.end());
    } else {
        long i = 0;
        for (auto *l = m_pane->ChildList()->GetHead(); l && i < end; l = l->next, ++i)
            if (i >= first)
                m_placing.push_back(l->element);
    }
    long row = 0;
    for (ovu_Region *line : m_placing) {
        if (!IsHidden())
            line->Show();
        line->Move(0, row++ * m_maxItemHeight);
    }
    for (ovu_Region *line : m_shown)
        if (std::find(m_placing.begin(), m_placing.end(), line) == m_placing.end())
            line->Hide();
    m_shown.swap(m_placing);
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

// ---- drawing and mouse -------------------------------------------------------------------------

OVU_ERRCODE ovu_TextBox::Draw(ovu_Surface *surface, long x, long y)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    if (DrawThis(surface, x, y, nullptr) == OVU_ERRCODE_SUCCESS && !m_selectImage)
        DrawChildren(surface, x, y);
    m_draw = 0;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBox::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    tagRECT box = ControlRect(x, y);
    if (GetImageBltFlag() == OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL && m_parent)
        m_parent->DrawThis(surface, x + m_x, y + m_y, &box);
    long group = StateImageGroup();
    if (ovu_Surface *alpha = surface->GetAlphaSurface())
        DrawThisStateImageAlpha(group, alpha, &box, rect);
    DrawThisStateImage(group, surface, &box, rect);
    AddToWindowDirtyList(surface, &box);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBox::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return ovu_ListBox::DrawThisNotText(surface, x, y, rect);
}

// The lines draw themselves as the box's children.
OVU_ERRCODE ovu_TextBox::DrawThisOnlyText(ovu_Surface *, long, long) { return OVU_ERRCODE_SUCCESS; }

// A text box is read only: pressing in it selects no line.
OVU_ERRCODE ovu_TextBox::MouseLGrabInside(ovu_MouseEvent *) { return OVU_ERRCODE_SUCCESS; }
