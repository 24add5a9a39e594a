/*
 * Shows a tagged text page by page, fading each page in and out. SetCreditFile copies the text
 * from the cache and SetAnimate starts the run; Idle then drives everything, one fade step per
 * period. Each step lays out the current page again at the new brightness, in a fixed set of line
 * statics that are reused for all pages, and notes where the next page starts. When a page has
 * faded out, that place becomes the current page, and an empty page stops the animation and
 * releases the text.
 */
#include "shell/screens/mt7_creditbox.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_static.h"
#include "host/win32_time.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "shell/screens/mt7_ldlattr.h"
#include "util/syscache.h"

namespace {

const unsigned long kCreditboxLineFlags = 1;   // left-justified, one line, not centred vertically
const unsigned long kLineMaxLength = 64;
const unsigned int kWhite = 255 | 255 << 8 | 255u << 16;

// Used only for a word that did not fit the width; ordinary wrapping is left to the font.
bool CreditIsBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Clamps to a byte, since the colours are later packed into eight bits each: 300 becomes 255 and
// -5 becomes 0.
int Component(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// The look of the lines, changed by the tags at the start of a line.
struct TagState {
    // Lives for one layout of one page: a setting carries on from line to line until a tag changes
    // it, and the next layout starts afresh.
    long bold, italic, size;
    char font[ovu_TextBase::kFontNameLength + 1];
    int red, green, blue;
};

// Reads the tags at the start of a line into the state; returns where the
// line's text starts and sets *endsPage for an end tag.
const char *ReadTags(const char *p, TagState *s, const ovu_TextBase &box, bool *endsPage)
{
    // Takes tags as long as the next character is '<', so "<B:1><C:255,0,0>Name" sets bold and red
    // and returns a pointer to "Name". Letters count in either case, and an unknown tag is skipped
    // without effect. A tag further into a line is not read here and stays part of its text.
    while (*p == '<') {
        const char *close = std::strchr(p, '>');
        char tag = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
        int a = 0, b = 0, c = 0;
        if (tag == 'B' && std::sscanf(p + 2, ":%d>", &a) == 1) {
            s->bold = a;
        } else if (tag == 'I' && std::sscanf(p + 2, ":%d>", &a) == 1) {
            s->italic = a;
        } else if (tag == 'P' && std::sscanf(p + 2, ":%d>", &a) == 1) {
            s->size = a;
        } else if (tag == 'T' && p[2] == ':' && close) {
            // The tests above ensure that the '>' lies at or after p + 3, so the length cannot be
            // negative. For "<T:Arial>" the '>' is at 8, giving 8 - 3 = 5 characters. Longer names
            // are cut to the buffer.
            size_t n = static_cast<size_t>(close - (p + 3));
            if (n > ovu_TextBase::kFontNameLength)
                n = ovu_TextBase::kFontNameLength;
            std::memcpy(s->font, p + 3, n);
            s->font[n] = '\0';
        } else if (tag == 'C' && std::sscanf(p + 2, ":%d,%d,%d>", &a, &b, &c) == 3) {
            s->red = Component(a);
            s->green = Component(b);
            s->blue = Component(c);
        } else if (tag == 'E') {
            *endsPage = true;
        } else if (tag == '/') {
            // A closing tag returns to the starting look of the page, not to the value before the
            // opening tag, so tags do not nest.
            switch (std::toupper(static_cast<unsigned char>(p[2]))) {
            case 'B': s->bold = 0; break;
            case 'I': s->italic = 0; break;
            case 'P': s->size = box.GetTextFontSize(); break;
            case 'T': std::snprintf(s->font, sizeof s->font, "%s", box.GetTextFontName()); break;
            case 'C': s->red = s->green = s->blue = 255; break;
            default: break;
            }
        }
        // A tag without its '>' runs to the end of the text.
        p = close ? close + 1 : p + std::strlen(p);
    }
    return p;
}

}  // namespace

mt7_CreditBox::mt7_CreditBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                             ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, "text"),
      ovu_Control(1, err, id, ldlBlock, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    Defaults();
    if (!ovu_Ldl::IsValid(ldlBlock)) {
        *err = OVU_ERRCODE_REFUSED;
        return;
    }
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    if (!block) {
        *err = static_cast<OVU_ERRCODE>(55);
        return;
    }
    m_period = mt7_LdlInt(block, "period", m_period);
    SetGammaIncrement(mt7_LdlInt(block, "gammainc", m_gammaIncrement));
    *err = BuildLines();
}

mt7_CreditBox::mt7_CreditBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                             long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, callback, cookie)
{
    Defaults();
}

mt7_CreditBox::~mt7_CreditBox()
{
    ReleaseText();
    // Takes the lines now shown out of the child list before they are deleted, so that the list
    // keeps no pointer to a dead static.
    for (long i = 0; i < m_lineCount; ++i)
        if (m_lines[i])
            RemoveChild(m_lines[i]->Id());
    for (ovu_Static *&line : m_lines) {
        delete line;
        line = nullptr;
    }
}

void mt7_CreditBox::Defaults()
{
    SetGammaIncrement(10);
    m_period = 0;
    m_lastStepTime = 0;
    m_animate = m_animateOnShow = m_fadingOut = 0;
    m_lineCount = m_nextLineSlot = m_fadeStep = 0;
}

void mt7_CreditBox::SetGammaIncrement(long increment)
{
    // A step of nothing (or of more than the whole range) would never end a page.
    if (increment <= 0 || increment > 100)
        increment = 10;
    m_gammaIncrement = increment;
    // Integer division: 10 gives 10 steps, while 30 gives 3 steps and a page that peaks at 90
    // hundredths of its brightness.
    m_steps = 100 / increment;
}

// Creates the statics once with the box's own font and colour. They are not children yet;
// CalculateItems adds those that a page needs. The font is reloaded first because the line height
// comes from it.
OVU_ERRCODE mt7_CreditBox::BuildLines()
{
    TextReloadFont();
    long height = GetTextFont() ? GetTextFont()->GetMaxHeight() : 0;
    long deflateX = 0, deflateY = 0;
    GetTextRectDeflation(&deflateX, &deflateY);
    for (ovu_Static *&line : m_lines) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        line = new ovu_Static(1, &err, ovu_UniqueId(), 0, 0, m_width, height, "", kLineMaxLength);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
        *line->TextFlags() = kCreditboxLineFlags;
        line->SetTextFont(const_cast<char *>(GetTextFontName()));
        line->SetTextFontSize(GetTextFontSize());
        line->SetTextColor(GetTextColor());
        line->SetTextRectDeflation(deflateX, deflateY);
    }
    return OVU_ERRCODE_SUCCESS;
}

void mt7_CreditBox::ReleaseText()
{
    // The unlock needs the stored names, so it comes before they are cleared. The page pointers
    // point into m_text and must go with it. A second call finds nothing to release.
    if (m_holdsItem)
        UnlockItemEx(m_itemName, m_itemType);
    m_holdsItem = false;
    delete[] m_text;
    m_text = nullptr;
    m_currentPage = m_nextPage = nullptr;
    m_itemName[0] = m_itemType[0] = '\0';
}

// Drops the old text first, so null or empty names serve as a plain release, which is how Idle
// uses it. The result is 0 in every case.
long mt7_CreditBox::SetCreditFile(char *name, char *type)
{
    ReleaseText();
    if (!name || !type || !*name || !*type)
        return 0;
    std::snprintf(m_itemName, sizeof m_itemName, "%s", name);
    std::snprintf(m_itemType, sizeof m_itemType, "%s", type);
    int length = 0;
    const char *item = static_cast<const char *>(UseItemEx(m_itemName, m_itemType, &length));
    if (!item)
        return 0;   // no page: the next step stops the animation
    m_holdsItem = true;
    if (length < 0)
        length = 0;
    // One byte more than the item, for a terminator: the layout searches the text with string
    // functions and must find its end.
    m_text = new char[length + 1];
    std::memcpy(m_text, item, static_cast<size_t>(length));
    m_text[length] = '\0';
    m_currentPage = m_nextPage = m_text;
    return 0;
}

// Restarts the fade of the current page from black but does not go back to the first page. A last
// step time of 0 normally lets the next Idle step at once.
long mt7_CreditBox::SetAnimate(long animate)
{
    m_animate = m_animateOnShow = animate;
    m_lastStepTime = 0;
    m_fadeStep = 0;
    m_fadingOut = 0;
    return 0;
}

OVU_ERRCODE mt7_CreditBox::Show()
{
    if (m_animateOnShow)
        m_animate = 1;
    return ovu_Control::Show();
}

// Clears only m_animate. m_animateOnShow keeps the wish, so Show goes on from the same page and
// fade step.
OVU_ERRCODE mt7_CreditBox::Hide()
{
    m_animate = 0;
    return ovu_Control::Hide();
}

OVU_ERRCODE mt7_CreditBox::UpdateCreditText(char *)
{
    CalculateItems(const_cast<char *>(m_currentPage));
    return RepositionItems();
}

OVU_ERRCODE mt7_CreditBox::CalculateItems(char *text)
{
    // m_lineCount still tells how many slots are children from the last layout, so the removal
    // must come before it is reset.
    for (long i = 0; i < m_lineCount; ++i)
        if (m_lines[i])
            RemoveChild(m_lines[i]->Id());
    m_lineCount = 0;
    m_nextLineSlot = 0;
    const char *p = text ? text : GetText();
    if (!*p || !m_lines[0])
        return OVU_ERRCODE_SUCCESS;

    TagState state = {0, 0, GetTextFontSize(), {}, 255, 255, 255};
    std::snprintf(state.font, sizeof state.font, "%s", GetTextFontName());
    const char *end = p + std::strlen(p);
    bool endsPage = false;
    // An end tag stops the loop only after its own line has been laid out, so the next page starts
    // behind that line.
    while (p < end && !endsPage) {
        p = ReadTags(p, &state, *this, &endsPage);
        ovu_Static *line = m_lines[m_nextLineSlot];
        line->SetTextBold(state.bold);
        line->SetTextItalic(state.italic);
        line->SetTextFontSize(state.size);
        line->SetTextFont(state.font);
        line->TextReloadFont();

        // What fits the width, broken after a space or tab, or up to the
        // newline; a word wider than the box runs to its next break.
        ovu_BitmapFont *font = line->GetTextFont() ? line->GetTextFont() : GetTextFont();
        const char *lineEnd = p;
        if (font && p < end) {
            tagRECT bound = {0, 0, static_cast<int32_t>(m_width), 0};
            tagPOINT pen = {0, 0};
            if (font->GetLineInfo(&bound, &pen, nullptr, nullptr, &lineEnd, end, 0, 0) !=
                OVU_ERRCODE_SUCCESS)
                lineEnd = p;
        }
        // Guarantees progress: at least one character is consumed while text remains, or the loop
        // would never end.
        if (lineEnd <= p) {
            lineEnd = p;
            while (lineEnd < end && !CreditIsBreak(*lineEnd))
                ++lineEnd;
            if (lineEnd < end)
                ++lineEnd;
        }
        if (lineEnd > end)
            lineEnd = end;

        // A page with more than kMaxLines lines reuses the oldest slot. Its static is still a
        // child, so it is removed before being added again below, and the page ends up with its
        // last kMaxLines lines.
        if (++m_lineCount > kMaxLines) {
            m_lineCount = kMaxLines;
            RemoveChild(line->Id());
        }
        // The line without its newline: a static draws one line.
        const char *shown = lineEnd;
        while (shown > p && (shown[-1] == '\n' || shown[-1] == '\r'))
            --shown;
        line->SetText(p, static_cast<unsigned long>(shown - p));
        // In hundredths, so that the last step is full brightness: a step of
        // 0.1 in floats comes to 0.99999997 after ten, and 255 to 254.
        const float bright = static_cast<float>(m_fadeStep * m_gammaIncrement) / 100.0f;
        // At step 5 with an increment of 10 the factor is 0.5, so 255 becomes 127. Step 0 is
        // black. Red goes into the lowest byte.
        unsigned int r = static_cast<unsigned int>(state.red * bright) & 0xff;
        unsigned int g = static_cast<unsigned int>(state.green * bright) & 0xff;
        unsigned int b = static_cast<unsigned int>(state.blue * bright) & 0xff;
        line->SetTextColor(r | g << 8 | b << 16);
        AddChild(line);
        m_nextLineSlot = (m_nextLineSlot + 1) % kMaxLines;
        p = lineEnd;
    }
    m_nextPage = p;
    return OVU_ERRCODE_SUCCESS;
}

// Stacks the children in list order, each as high as its own font, since tags can change the size:
// heights of 20 and 12 put the lines at 0 and 20.
OVU_ERRCODE mt7_CreditBox::RepositionItems()
{
    long y = 0;
    for (long i = 0;; ++i) {
        ovu_Region *child = GetChildByIndex(i);
        if (!child)
            break;
        auto *control = dynamic_cast<ovu_Control *>(child);
        ovu_BitmapFont *font = control ? control->GetTextFont() : nullptr;
        long height = font ? font->GetMaxHeight() : 0;
        child->Resize(m_width, height);
        child->Move(child->X(), y);
        y += height;
    }
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_CreditBox::Idle()
{
    if (!m_animate)
        return static_cast<OVU_ERRCODE>(50);
    unsigned long now = GetTickCount();
    // More than m_period must have passed; with a period of 0 a step is taken whenever the tick
    // count has moved.
    if (now - m_lastStepTime <= static_cast<unsigned long>(m_period))
        return static_cast<OVU_ERRCODE>(50);
    m_lastStepTime = now;
    if (m_currentPage && *m_currentPage) {
        // With 10 steps a page takes 20: up from 1 to 10, where the direction turns, then down
        // from 9 to 0. At 0 the next page becomes current and is laid out black in the same call.
        if (!m_fadingOut) {
            if (++m_fadeStep >= m_steps)
                m_fadingOut = 1;
        } else if (--m_fadeStep <= 0) {
            m_fadingOut = 0;
            m_currentPage = m_nextPage;
        }
        UpdateCreditText(nullptr);
        return OVU_ERRCODE_SUCCESS;
    }
    // Also clears m_animateOnShow, so a later Show does not start the finished credits again.
    SetAnimate(0);
    if (m_holdsItem || m_text)
        SetCreditFile(nullptr, nullptr);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_CreditBox::Draw(ovu_Surface *surface, long x, long y)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    return ovu_Control::Draw(surface, x, y);
}

// The box's own text is never drawn: only its picture, then the lines.
OVU_ERRCODE mt7_CreditBox::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return ovu_Control::DrawThisNotText(surface, x, y, rect);
}
