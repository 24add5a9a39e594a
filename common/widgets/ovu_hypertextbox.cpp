/*
 * Lays text out at a running cursor, wraps it at the box width and scrolls the result.
 * SetHyperText and AppendHyperText store the text in the base, which calls back AddHyperStatics
 * here: tags change the current attributes, and the runs between them become statics placed by
 * PlaceStatic. The layout keeps its total height in m_contentHeight, from which RepositionRanger
 * sets how far the ranger can go, so that has to run after a layout. Scrolling moves no static;
 * DrawParts reads the ranger's value and shifts the drawing by it.
 */
#include "common/widgets/ovu_hypertextbox.h"

#include <cstdio>
#include <cstring>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const char kHypertextboxTextKey[] = "text";
const char kAlwaysRangerKey[] = "alwaysranger";
const char kRangerWord[] = "rangery";
const int kHypertextboxBlockNameSize = 1024;
const unsigned long kHypertextboxRangerChanged = 1;
// Geometry of a ranger made without a block, before it is re-placed.
const long kGeometryRangerY = 10;
const long kGeometryRangerThickness = 10;

// The longest tag body copied for reading (a file tag holds at most 260 characters).
const unsigned long kTagBodySize = ovu_TextBase::kFontNameLength + 16;

long Max(long a, long b) { return a > b ? a : b; }

// Red goes into the lowest byte: 255,0,0 gives 0x0000FF and 0,0,255 gives 0xFF0000. Values above
// 255 keep their low byte, so 256 counts as 0.
unsigned int Rgb(unsigned int r, unsigned int g, unsigned int b)
{
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

ovu_HyperTextBox::ovu_HyperTextBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                                   void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, kHypertextboxTextKey),
      ovu_Control(1, err, id, ldlBlock, callback, cookie), ovu_HyperTextBase(nullptr, ldlBlock)
{
    // The hypertext base was given no error pointer, so *err still holds the control's result
    // here, and a failed base shows as a null m_hypertext. On an early return m_ranger is null
    // from its initializer, which the destructor accepts.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = m_hypertext ? InitCommonLdl(ldlBlock) : OVU_ERRCODE_NOMEMORY;
    if (result == OVU_ERRCODE_SUCCESS)
        result = CreateRanger(ldlBlock);
    if (err)
        *err = result;
}

ovu_HyperTextBox::ovu_HyperTextBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                                   ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY, OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, callback, cookie),
      ovu_HyperTextBase(nullptr, nullptr, 0)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = m_hypertext ? InitCommon() : OVU_ERRCODE_NOMEMORY;
    if (result == OVU_ERRCODE_SUCCESS)
        result = CreateRanger(nullptr);
    if (err)
        *err = result;
}

ovu_HyperTextBox::~ovu_HyperTextBox()
{
    if (m_ranger) {
        ovu_Control::RemoveChild(m_ranger->Id());
        delete m_ranger;
    }
}

OVU_ERRCODE ovu_HyperTextBox::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!block)
        return OVU_ERRCODE_NOBLOCK;
    // InitCommon resets m_alwaysRanger, so the key has to be read after it.
    OVU_ERRCODE result = InitCommon();
    m_alwaysRanger = block->GetBool(kAlwaysRangerKey) ? 1 : 0;
    return result;
}

OVU_ERRCODE ovu_HyperTextBox::InitCommon()
{
    // Set to null without a delete: this must run before CreateRanger, not on a box that already
    // has its ranger.
    m_ranger = nullptr;
    m_rangerSize = kDefaultRangerSize;
    m_alwaysRanger = 0;
    m_contentHeight = m_cursorX = m_cursorY = 0;
    // The control's own text supplies the attributes that hold until a tag changes them.
    std::snprintf(m_fontName, sizeof m_fontName, "%s", GetTextFontName());
    m_fontSize = GetTextFontSize();
    m_bold = GetTextBold();
    m_italic = GetTextItalic();
    m_color = GetTextColor();
    m_underline = GetTextUnderline();
    m_shadow = GetTextShadow();
    m_shadowColor = GetTextShadowColor();
    m_flags = ovu_BitmapFont::OVU_TEXT_LEFT;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_HyperTextBox::CreateRanger(char *ldlBlock)
{
    char name[kHypertextboxBlockNameSize];
    bool fromBlock = false;
    if (ldlBlock) {
        std::snprintf(name, sizeof name, "%s.%s", ldlBlock, kRangerWord);
        fromBlock = ovu_Ldl::IsValid(name) != 0;
    }
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Ranger *ranger =
        fromBlock ? new ovu_Ranger(&err, ovu_UniqueId(), name, &HyperTextBoxRangerActionCallback, this)
                  : new ovu_Ranger(&err, ovu_UniqueId(), m_width, kGeometryRangerY,
                                   m_height - 2 * kGeometryRangerY, kGeometryRangerThickness,
                                   OVU_RANGER_TYPE_SCROLLER, OVU_RANGER_ORIENTATION_VERTICAL,
                                   &HyperTextBoxRangerActionCallback, this);
    if (!ranger || err != OVU_ERRCODE_SUCCESS) {
        delete ranger;
        return OVU_ERRCODE_NOMEMORY;
    }
    m_ranger = ranger;
    ovu_Control::AddChild(m_ranger);
    // Whatever position and size the ranger was built with, from a block or not, is replaced here.
    return RepositionRanger();
}

// The ranger stands just right of the box between its arrow buttons and
// scrolls the laid-out height that does not fit.
OVU_ERRCODE ovu_HyperTextBox::RepositionRanger()
{
    if (!m_ranger)
        return OVU_ERRCODE_SUCCESS;
    long button = m_ranger->GetButtonSize();
    // A box 100 high with buttons of 10 gets a ranger 80 high, starting at y 10. A box lower than
    // its two buttons gets height 0, not a negative one.
    m_ranger->Resize(m_rangerSize, Max(m_height - 2 * button, 0));
    m_ranger->Move(m_width, button);
    // Content 250 high in a box of 100 can scroll by 150; content that fits gives 0.
    long maxY = Max(0, m_contentHeight - m_height);
    m_ranger->SetMaximum(m_ranger->GetMaximumX(), maxY);
    // The page may not fall below the increment: whichever keeps the pair
    // in order goes first.
    if (m_height >= m_ranger->GetIncrementY()) {
        m_ranger->SetPage(m_ranger->GetPageX(), m_height);
        m_ranger->SetIncrement(m_ranger->GetIncrementX(), button);
    } else {
        m_ranger->SetIncrement(m_ranger->GetIncrementX(), button);
        m_ranger->SetPage(m_ranger->GetPageX(), m_height);
    }
    if (m_alwaysRanger || (maxY > 0 && !IsHidden())) {
        if (m_ranger->IsHidden())
            m_ranger->Show();
    } else if (!m_ranger->IsHidden()) {
        // The ranger stands outside the box's rectangle, so the parent has to redraw the place it
        // leaves.
        m_ranger->Hide();
        if (m_parent)
            m_parent->ShouldDraw(OVU_DRAWFLAG_UPDATE);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_HyperTextBox::SetRangerSize(long size)
{
    m_rangerSize = size;
    return RepositionRanger();
}

// Stores the flag and returns the new value; the ranger itself follows at the next
// RepositionRanger.
int ovu_HyperTextBox::SetAlwaysRanger(int always)
{
    m_alwaysRanger = always;
    return m_alwaysRanger;
}

OVU_ERRCODE ovu_HyperTextBox::RangerMoved()
{
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_HyperTextBox::HyperTextBoxRangerActionCallback(ovu_Control *, unsigned long action, unsigned long,
                                                        void *cookie)
{
    if (action == kHypertextboxRangerChanged && cookie)
        static_cast<ovu_HyperTextBox *>(cookie)->RangerMoved();
}

// ---- text --------------------------------------------------------------------------------------

OVU_ERRCODE ovu_HyperTextBox::SetHyperText(const char *text)
{
    OVU_ERRCODE result = ovu_HyperTextBase::SetHyperText(text, text ? std::strlen(text) : 0);
    if (result == OVU_ERRCODE_SUCCESS)
        RepositionRanger();
    // Asked for after a failure too: a bad tag leaves the statics laid out before it in the list.
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return result;
}

OVU_ERRCODE ovu_HyperTextBox::AppendHyperText(const char *text)
{
    OVU_ERRCODE result = ovu_HyperTextBase::AppendHyperText(text);
    if (result == OVU_ERRCODE_SUCCESS)
        RepositionRanger();
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return result;
}

// The ranger is placed again after the new layout too: placed only with the
// height of the previous layout, a text first laid out here (the layout
// block's) would keep a hidden ranger and could never be scrolled.
OVU_ERRCODE ovu_HyperTextBox::Resize(long width, long height)
{
    ovu_Region::Resize(width, height);
    RepositionRanger();
    OVU_ERRCODE result = AddHyperStatics(nullptr);
    RepositionRanger();
    return result;
}

// ---- layout ------------------------------------------------------------------------------------

// A null text lays the stored text out again from the top; any other text
// goes on at the cursor with the current attributes. Text is cut into runs
// at tags and just after newlines.
OVU_ERRCODE ovu_HyperTextBox::AddHyperStatics(const char *text)
{
    if (!text) {
        RemoveHyperStatics();
        text = GetHyperText();
        m_contentHeight = m_cursorX = m_cursorY = 0;
    }
    const char *p = text;
    const char *end = text + std::strlen(text);
    while (p < end) {
        if (*p == '<') {
            // ReadTag moves p past the tag. A tag has to lie whole in one text: if an appended
            // text ends inside it, no closing bracket is found and the layout stops with 4.
            OVU_ERRCODE err = ReadTag(&p, end);
            if (err != OVU_ERRCODE_SUCCESS)
                return err;
            continue;
        }
        const char *runEnd = p;
        while (runEnd < end && *runEnd != '<' && *runEnd != '\n')
            ++runEnd;
        // The newline stays at the end of its run, where LayOutRun looks for it: "one\ntwo" gives
        // the runs "one\n" and "two".
        if (runEnd < end && *runEnd == '\n')
            ++runEnd;
        OVU_ERRCODE err = LayOutRun(p, static_cast<unsigned long>(runEnd - p));
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
        p = runEnd;
    }
    return OVU_ERRCODE_SUCCESS;
}

// "<", a letter of the table, ":" and the argument, through the next ">".
// An unknown letter, or a "<" with no ">" after it, ends the layout with 4;
// an argument that cannot be read leaves the attribute as it was.
OVU_ERRCODE ovu_HyperTextBox::ReadTag(const char **p, const char *end)
{
    const char *close = static_cast<const char *>(std::memchr(*p, '>', size_t(end - *p)));
    // An empty tag, just the two brackets, is refused here. A known letter without an argument
    // passes, but the reads below find no colon and change nothing.
    if (!close || close - *p < 2)
        return OVU_ERRCODE_BADARGUMENT;
    char body[kTagBodySize];
    // The body runs from after the letter through the closing bracket: 3 characters for a bold tag
    // with value 1. An overlong one is cut to the buffer, while p still moves past the real
    // bracket.
    size_t n = size_t(close + 1 - (*p + 2));
    if (n > sizeof body - 1)
        n = sizeof body - 1;
    std::memcpy(body, *p + 2, n);
    body[n] = '\0';
    char letter = (*p)[1];
    int value = 0;
    unsigned int r = 0, g = 0, b = 0;
    char file[kFontNameLength + 1];
    switch (letter) {
    case 't':
        // The width 260 in the format may not exceed kFontNameLength, as sscanf adds a null after
        // the characters.
        if (std::sscanf(body, ":%260[^>]", file) == 1)
            std::snprintf(m_fontName, sizeof m_fontName, "%s", file);
        break;
    case 'p':
    case 'b':
    case 'i':
    case 'u':
    case 's':
        // sscanf returns 1 as soon as the number is read, so text between the number and the
        // bracket is ignored.
        if (std::sscanf(body, ":%d>", &value) != 1)
            break;
        if (letter == 'p')
            m_fontSize = value;
        else if (letter == 'b')
            m_bold = value;
        else if (letter == 'i')
            m_italic = value;
        else if (letter == 'u')
            m_underline = value;
        else
            m_shadow = value;
        break;
    case 'c':
    case 'h':
        if (std::sscanf(body, ":%u,%u,%u>", &r, &g, &b) == 3)
            (letter == 'c' ? m_color : m_shadowColor) = Rgb(r, g, b);
        break;
    default:
        return OVU_ERRCODE_BADARGUMENT;
    }
    *p = close + 1;
    return OVU_ERRCODE_SUCCESS;
}

// Each pass makes a static of the whole rest, PlaceStatic cuts it to what it keeps, and the
// remainder goes round again. PlaceStatic keeps at least one character, which ends the loop and
// makes run[used - 1] valid.
OVU_ERRCODE ovu_HyperTextBox::LayOutRun(const char *run, unsigned long length)
{
    while (length > 0) {
        ovu_Static *s = nullptr;
        if (AddStatic(run, length, &s) != OVU_ERRCODE_SUCCESS)
            return OVU_ERRCODE_NOMEMORY;
        unsigned long used = PlaceStatic(s, run, length);
        // If PlaceStatic has already started a new line, calling NewLine again changes nothing,
        // since the content height is the same.
        if (run[used - 1] == '\n')
            NewLine();
        run += used;
        length -= used;
    }
    return OVU_ERRCODE_SUCCESS;
}

// Places a static holding the rest of the run; returns how many characters
// it keeps (at least one).
unsigned long ovu_HyperTextBox::PlaceStatic(ovu_Static *s, const char *run, unsigned long length)
{
    // In a box 200 wide with the cursor at 150, a static of 40 fits and moves the cursor to 190;
    // one of 60 goes on to the search for a break.
    if (m_cursorX + s->Width() <= m_width) {
        Place(s, m_cursorX, m_cursorY);
        m_cursorX += s->Width();
        return length;
    }
    // Where the line breaks: after the last space or tab that fits, or the
    // first one after the overflow, or nowhere (the end of the run).
    const char *q = run + length;
    if (ovu_BitmapFont *font = s->GetTextFont()) {
        tagRECT bound = {0, 0, int32_t(m_width - m_cursorX), 0};
        tagPOINT pen = {0, 0};
        const char *measured = run;
        // A break that keeps no character is not taken, or LayOutRun would make no progress.
        if (font->GetLineInfo(&bound, &pen, nullptr, nullptr, &measured, run + length, 0, 0) ==
                OVU_ERRCODE_SUCCESS &&
            measured > run)
            q = measured;
    }
    if (q >= run + length) {
        // No break point: the whole run starts a line of its own.
        m_cursorX = 0;
        m_cursorY = m_contentHeight;
        Place(s, 0, m_cursorY);
        // A run wider than the box keeps its line to itself, and the cursor goes below it; a
        // narrower one leaves the cursor at its end for the next run.
        if (s->Width() > m_width)
            m_cursorY = m_contentHeight;
        else
            m_cursorX = s->Width();
        return length;
    }
    unsigned long kept = static_cast<unsigned long>(q - run);
    s->SetText(run, kept);
    Place(s, m_cursorX, m_cursorY);
    // The static takes the rest of the line as its width: 50 for a cursor at 150 in a box of 200.
    s->Resize(m_width - m_cursorX, s->Height());
    NewLine();
    return kept;
}

// The content height is the lowest bottom edge so far. As new lines start at it, the highest
// static of a line decides where the next begins: statics of 16 and 24 at y 0 put the next line at
// 24.
void ovu_HyperTextBox::Place(ovu_Static *s, long x, long y)
{
    s->Move(x, y);
    m_contentHeight = Max(m_contentHeight, y + s->Height());
}

void ovu_HyperTextBox::NewLine()
{
    m_cursorX = 0;
    m_cursorY = m_contentHeight;
}

// ---- drawing -----------------------------------------------------------------------------------

OVU_ERRCODE ovu_HyperTextBox::DrawParts(ovu_Surface *surface, long x, long y, tagRECT *rect, bool image,
                                        bool text)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    tagRECT box = ControlRect(x, y);
    if (image) {
        // A see-through image needs the parent's picture beneath it renewed first, or it would be
        // blended over what was drawn before.
        if (GetImageBltFlag() == OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL && m_parent) {
            if (text)
                m_parent->DrawThis(surface, x + m_x, y + m_y, &box);
            else
                m_parent->DrawThisNotText(surface, x + m_x, y + m_y, &box);
        }
        long group = StateImageGroup();
        if (ovu_Surface *alpha = surface->GetAlphaSurface())
            DrawThisStateImageAlpha(group, alpha, &box, rect);
        DrawThisStateImage(group, surface, &box, rect);
    }
    // The ranger's value is the number of pixels scrolled: at 30, a static at y 40 is drawn at 10
    // within the box.
    if (text)
        DrawThisHyperText(surface, &box, 0, m_ranger ? -m_ranger->GetValueY() : 0);
    AddToWindowDirtyList(surface, &box);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_HyperTextBox::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawParts(surface, x, y, rect, true, true);
}

OVU_ERRCODE ovu_HyperTextBox::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawParts(surface, x, y, rect, true, false);
}

OVU_ERRCODE ovu_HyperTextBox::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawParts(surface, x, y, nullptr, false, true);
}
