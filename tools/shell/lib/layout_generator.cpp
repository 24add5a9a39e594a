/*
 * Turns a text sheet of styles, placements, blocks, string tables and screens into three layout
 * files in one folder, then reads them back to see that the names are there. The sheet is parsed
 * into a Sheet first; the shell's tables then say which windows and controls must exist, and the
 * sheet overrides what is worked out for them. Layouter sizes and places controls, Shelves places
 * windows, and Emitter turns the result into blocks. Windows have to be laid out before controls
 * are written, because the control loop takes its boxes and kinds from the Layouter. Emitter keeps
 * the first failure, which stops later files from being written and ends the run with false.
 */
#include "tools/shell/lib/layout_generator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ldl/ldl.h"
#include "shell/screens/mt7_tables.h"

namespace {

const char kRootFile[] = "mt7shell.ldl";
const char kStringsFile[] = "mt7strs.ldl";
const char kMenusFile[] = "mt7menus.ldl";
// The screen size caps windows that are sized automatically; kMargin is the clear edge inside a
// region and kGap the space between neighbours.
const int kScreenWidth = 640;
const int kScreenHeight = 480;
const int kMargin = 8;
const int kGap = 4;

// The type says which member holds the value: number for an integer or a boolean (0 or 1), text
// for a string.
struct Attr {
    std::string key;
    LDL_ATTRIBUTE_TYPE type = LDL_ATTRIBUTE_NONE;
    int32_t number = 0;
    std::string text;
};

struct Style {
    // Empty or "-" when the style builds on no other.
    std::string base;
    std::vector<Attr> attrs;
};

struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
    std::string style;
    std::string text;
    // Tells a placement without a text from one with an empty "" text, which is still written to a
    // control's block.
    bool hasText = false;
    std::vector<Attr> attrs;
};

struct Block {
    std::string name;
    std::string style;
    std::vector<Attr> attrs;
};

// Windows and controls are keyed by lower-case path, so lookups must go through Lower; style names
// keep their case. Blocks, string tables and screens are vectors because they are written in the
// order of the sheet.
struct Sheet {
    std::map<std::string, Style> styles;
    std::map<std::string, Placement> windows;
    std::map<std::string, Placement> controls;
    std::vector<Block> blocks;
    std::vector<std::pair<std::string, std::map<int, std::string>>> strings;
    std::vector<std::pair<std::string, std::string>> screens;  // name, window names
};

// The block that lists the screens (for the layout check; the game reads
// its own lists): an attribute per screen, its windows' names.
const char kScreensBlock[] = "mt7_screens";

std::string Lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads a "quoted string" starting at `at` (backslash escapes the next
// character); false when it is not closed.
bool ReadQuoted(const std::string &line, size_t &at, std::string *out)
{
    // On success `at` is left just after the closing quote, so the caller can check what follows.
    if (at >= line.size() || line[at] != '"')
        return false;
    out->clear();
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        // An escaped n becomes a newline and any other escaped character stands for itself, so
        // "a\"b" reads as a"b without ending at the inner quote.
        if (c == '\\' && at + 1 < line.size()) {
            char n = line[++at];
            *out += n == 'n' ? '\n' : n;
        } else {
            *out += c;
        }
    }
    return false;
}

// The first character decides between a string and the rest. On false the attribute may be half
// filled, so the caller has to drop it.
bool ParseValue(const std::string &value, Attr *attr)
{
    if (value.empty())
        return false;
    if (value[0] == '"') {
        size_t at = 0;
        attr->type = LDL_ATTRIBUTE_STRING;
        // The closing quote must also be the last character: "abc" x is refused.
        return ReadQuoted(value, at, &attr->text) && at == value.size();
    }
    if (value == "TRUE" || value == "FALSE") {
        attr->type = LDL_ATTRIBUTE_BOOL;
        attr->number = value == "TRUE";
        return true;
    }
    // strtol stops at the first character it cannot use, so anything left over, as in 12px or a
    // lone minus, makes the value invalid.
    char *end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (*end)
        return false;
    attr->type = LDL_ATTRIBUTE_INT;
    attr->number = static_cast<int32_t>(n);
    return true;
}

// Carriage returns count as blanks, so a sheet with CRLF line ends reads the same as one with LF.
std::string Trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Expects the stream to stand just after the header's word and name. The four numbers and the
// style are required ("-" for no style); the quoted text is optional.
bool ParsePlacement(std::istringstream &in, Placement *p)
{
    if (!(in >> p->x >> p->y >> p->w >> p->h >> p->style))
        return false;
    std::string rest;
    // The text is taken from the rest of the line as a whole, since >> would break it at its first
    // space.
    std::getline(in, rest);
    rest = Trim(rest);
    if (rest.empty())
        return true;
    size_t at = 0;
    p->hasText = true;
    return ReadQuoted(rest, at, &p->text) && Trim(rest.substr(at)).empty();
}

// A line that starts in the first column is a header, and the indented lines after it belong to
// it. On false *error names the place, and the sheet may hold what was read before the fault.
bool LoadSheet(const char *path, Sheet *sheet, std::string *error)
{
    std::ifstream file(path);
    if (!file) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    // At most one of these three is set at a time; it says where indented lines go. Before the
    // first header all are null, which is how a stray attribute line is caught.
    std::vector<Attr> *attrs = nullptr;
    std::map<int, std::string> *table = nullptr;
    std::string *screen = nullptr;
    std::string line;
    // The count includes blank lines and comments, so the number in an error is the line's place
    // in the file.
    for (int number = 1; std::getline(file, line); ++number) {
        std::string body = Trim(line);
        // Tested on the trimmed text, so a comment may be indented, and neither a blank line nor a
        // comment ends the section of a header.
        if (body.empty() || body[0] == '#')
            continue;
        auto fail = [&](const char *what) {
            *error = std::string(path) + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        std::istringstream in(body);
        // Looks at the raw line, because the indentation is gone from body.
        if (line[0] == ' ' || line[0] == '\t') {
            if (screen) {
                *screen += (screen->empty() ? "" : " ") + body;
                continue;
            }
            if (table) {
                int index = -1;
                std::string rest;
                in >> index;
                // If the index is not a number the stream has failed and this reads nothing, so
                // the empty rest is refused below as unquoted. An index given twice keeps the
                // later text.
                std::getline(in, rest);
                rest = Trim(rest);
                size_t at = 0;
                std::string text;
                if (index < 0 || !ReadQuoted(rest, at, &text) || at != rest.size())
                    return fail("a string line is INDEX \"TEXT\"");
                (*table)[index] = text;
                continue;
            }
            if (!attrs)
                return fail("an attribute line outside a header");
            Attr attr;
            std::string value;
            in >> attr.key;
            std::getline(in, value);
            if (!ParseValue(Trim(value), &attr))
                return fail("a value is an integer, TRUE, FALSE or a \"quoted string\"");
            attrs->push_back(attr);
            continue;
        }
        std::string word, name;
        in >> word >> name;
        // Cleared before the new header is read: the indented branch asks for screen first, then
        // table, so one left over from an earlier header would swallow the new header's attribute
        // lines.
        table = nullptr;
        attrs = nullptr;
        screen = nullptr;
        if (name.empty())
            return fail("a header names what it describes");
        // A style may have several headers; its attributes gather in one entry, in the order read.
        if (word == "style") {
            Style &s = sheet->styles[name];
            in >> s.base;
            attrs = &s.attrs;
        } else if (word == "window" || word == "control") {
            auto &map = word == "window" ? sheet->windows : sheet->controls;
            Placement p;
            if (!ParsePlacement(in, &p))
                return fail("a placement is NAME X Y W H STYLE [\"TEXT\"]");
            // A second placement of the same name replaces the first whole, its attributes
            // included.
            attrs = &(map[Lower(name)] = p).attrs;
        } else if (word == "block") {
            Block b;
            b.name = name;
            in >> b.style;
            sheet->blocks.push_back(b);
            // The pointer goes to the copy in the vector, not to b. A later push_back can move the
            // elements, but by then the next header has reset the pointer.
            attrs = &sheet->blocks.back().attrs;
        } else if (word == "strings") {
            sheet->strings.emplace_back(name, std::map<int, std::string>());
            table = &sheet->strings.back().second;
        } else if (word == "screen") {
            sheet->screens.emplace_back(name, "");
            screen = &sheet->screens.back().second;
        } else {
            return fail("unknown header");
        }
    }
    return true;
}

// ---- Kinds and automatic placement -------------------------------------------

std::string ShortName(const std::string &path)
{
    // "a.b.c" gives "c"; a name without a dot is its own short name.
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

// "a.b.c" gives "a.b", and a window's name gives "", which the tests on a parent's name do not
// match.
std::string ParentPath(const std::string &path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? "" : path.substr(0, dot);
}

bool EndsWith(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    // The length is tested first because s.size() - n would wrap round for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool StartsWith(const std::string &s, const char *head)
{
    // compare stops at the end of s, so a string shorter than head is merely unequal and needs no
    // length test.
    return s.compare(0, std::strlen(head), head) == 0;
}

// The two vectors run in parallel and must both have ECONTROL_COUNT entries, since a control's
// number indexes both.
struct Tables {
    std::vector<std::string> controls;   // index: ECONTROL; "" when never built
    std::vector<bool> hasAction;
    bool HasChildren(const std::string &path) const
    {
        // The dot keeps "a.bc" from passing as a child of "a.b".
        std::string prefix = path + ".";
        for (const std::string &c : controls)
            if (StartsWith(c, prefix.c_str()))
                return true;
        return false;
    }
};

// The style a control of the tables takes when the sheet does not place it,
// from what its name says it is.
std::string KindOf(const Tables &t, int control)
{
    const std::string &path = t.controls[control];
    const std::string s = ShortName(path);
    const std::string parent = ShortName(ParentPath(path));
    // The tests run from here in order and the first match wins, so moving one can change the look
    // of controls that fit several.
    if (StartsWith(s, "pl_"))
        return "popuplist";
    if (s == "lb" || StartsWith(s, "lb_") || EndsWith(s, "lb") || s == "listbox")
        return "listbox";
    if (s.find("ranger") != std::string::npos)
        return "ranger";
    if (EndsWith(s, "dropdown"))
        return "dropdown";
    if (s == "item")
        return "listitem";
    // A group of radios has no look of its own; a switch holding a row of
    // texts and buttons is drawn as a switch.
    const bool groupWindow = StartsWith(path, "gear_wpn_switch.") || StartsWith(path, "gear_pf_switch.");
    // Must come before the radio test: the parent of "gear_wpn_switch.sw" ends in "_switch" too,
    // and the group would be taken for one of its own radios. It must also come before the plain
    // "sw" test, which makes a switch of it in other windows.
    if (EndsWith(s, "_switch") || (groupWindow && s == "sw"))
        return "group";
    if (EndsWith(parent, "_switch") || (groupWindow && parent == "sw"))
        return "radio";
    if (s == "sw")
        return "switch";
    if (s == "pane" || s == "bkgnd" || s == "bg")
        return "pane";
    if (s == "tb" || s == "textbox" || s == "body" || s == "display")
        return "textbox";
    if (s == "input" || s == "name_input")
        return "field";
    // An action makes a button only of a control whose name has said nothing so far; one called
    // "input" stays a field even with an action.
    if (t.hasAction[control] || s == "btn" || s == "enter")
        return "button";
    if (s == "image" || s == "static" || s == "screen" || s == "cb")
        return "picture";
    // "val" counts anywhere in the name, so "interval" is a value too.
    if (s.find("val") != std::string::npos || s == "value" || s == "current")
        return "value";
    return "label";
}

// The least size of an automatic control; LayOut enlarges it when its children need more. Each
// kind KindOf returns has an entry, so the 160 by 24 fallback is for a kind added without one.
void KindSize(const std::string &kind, int *w, int *h)
{
    static const std::map<std::string, std::pair<int, int>> sizes = {
        {"button", {160, 28}}, {"label", {180, 20}},    {"value", {80, 20}},     {"listbox", {260, 180}},
        {"popuplist", {200, 150}}, {"ranger", {200, 18}}, {"switch", {200, 24}}, {"radio", {110, 24}},
        {"textbox", {300, 120}}, {"picture", {160, 100}}, {"dropdown", {200, 24}}, {"listitem", {200, 20}},
        {"group", {240, 28}},  {"pane", {280, 120}},     {"field", {200, 26}},
    };
    auto it = sizes.find(kind);
    *w = it == sizes.end() ? 160 : it->second.first;
    *h = it == sizes.end() ? 24 : it->second.second;
}

// "splash_single_player" -> "Single Player"; the words of a name as a label.
std::string Humanize(std::string name)
{
    // The prefixes are tried once each in this order, so two can come off one name: "dlg_ia_start"
    // becomes "Start". A name that is nothing but a prefix is kept, so the label does not come out
    // empty.
    for (const char *prefix : {"splash_", "low_", "dlg_", "ln_brf_", "dbrf_", "ia_", "gear_", "character_"})
        if (StartsWith(name, prefix) && name.size() > std::strlen(prefix))
            name = name.substr(std::strlen(prefix));
    std::string out;
    bool start = true;
    for (char c : name) {
        if (c == '_' || c == '.') {
            out += ' ';
            start = true;
        } else {
            // Only the first letter of a word is changed; capitals further on stay as they are.
            out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            start = false;
        }
    }
    return out;
}

// A rectangle within its parent.
struct Box {
    int x, y, w, h;
};

// Places the children (by ECONTROL order) of a region `parent` (a window's or
// a control's path) in columns down its inside; returns the size they need.
class Layouter {
public:
    // Keeps references, so the tables and the sheet must outlive the Layouter.
    Layouter(const Tables &t, const Sheet &s) : m_t(t), m_sheet(s) {}

    // Keyed by path as the tables spell it, not in lower case. LayOut has to run over a window
    // before its controls are looked up here, or [] hands back a box of zeros.
    std::map<std::string, Box> boxes;  // every control and window, by path
    std::map<std::string, std::string> kinds;

    // Size of `path`'s content when laid out automatically, with every
    // child's box filled in.
    void LayOut(const std::string &path, int *needW, int *needH)
    {
        // x and y are where the next child goes, columnW is the widest child of the current
        // column, and maxW and maxH are the extent so far with the margin included. Without
        // children both results are 0.
        int x = kMargin, y = kMargin, columnW = 0, maxW = 0, maxH = 0;
        const std::string prefix = path + ".";
        for (size_t c = 0; c < m_t.controls.size(); ++c) {
            const std::string &child = m_t.controls[c];
            // Takes direct children only: a further dot after the prefix means a grandchild, which
            // the recursion below reaches through its own parent.
            if (child.empty() || !StartsWith(child, prefix.c_str()) || child.find('.', prefix.size()) != std::string::npos)
                continue;
            std::string kind = KindOf(m_t, static_cast<int>(c));
            kinds[child] = kind;
            int w, h;
            KindSize(kind, &w, &h);
            // Children are laid out before the sheet is asked about their parent, so that they get
            // boxes and kinds even when the sheet places the parent itself.
            if (m_t.HasChildren(child)) {
                int cw, ch;
                LayOut(child, &cw, &ch);
                w = std::max(w, cw);
                h = std::max(h, ch);
            }
            // A control the sheet places takes no room in the columns, but it still widens the
            // region so that the window around it is large enough.
            auto placed = m_sheet.controls.find(Lower(child));
            if (placed != m_sheet.controls.end()) {
                boxes[child] = {placed->second.x, placed->second.y, placed->second.w, placed->second.h};
                maxW = std::max(maxW, placed->second.x + placed->second.w + kMargin);
                maxH = std::max(maxH, placed->second.y + placed->second.h + kMargin);
                continue;
            }
            // Columns end at 480 - 16 = 464. Five pictures 100 high go to y 8, 112, 216 and 320;
            // the fifth would start at 424 and end at 524, so it opens a column at x = 8 + 160 + 4
            // = 172. The test on y lets a child taller than a column stay at the top instead of
            // leaving an empty column before it.
            if (y + h > kScreenHeight - 2 * kMargin && y > kMargin) {
                x += columnW + kGap;
                y = kMargin;
                columnW = 0;
            }
            boxes[child] = {x, y, w, h};
            columnW = std::max(columnW, w);
            y += h + kGap;
            maxW = std::max(maxW, x + w + kMargin);
            // y already includes the gap below the child, which is taken back before the margin is
            // added: one button 28 high gives y = 40 and a height of 40 - 4 + 8 = 44.
            maxH = std::max(maxH, y - kGap + kMargin);
        }
        *needW = maxW;
        *needH = maxH;
    }

private:
    const Tables &m_t;
    const Sheet &m_sheet;
};

// Windows the sheet does not place: those of one screen (the first word of
// their names) side by side in rows over the screen's middle, between the
// title area and the bottom bar; a window too large for that is centred.
class Shelves {
public:
    // The result depends on the order of the calls, as each window goes after the last one of its
    // screen.
    Box Place(const std::string &window, int w, int h)
    {
        // The shelf area is 620 by 320. A larger window is centred and leaves the shelf as it was,
        // so it moves no other window.
        if (w > kScreenWidth - 2 * kLeft || h > kBottom - kTop)
            return {(kScreenWidth - w) / 2, (kScreenHeight - h) / 2, w, h};
        Shelf &s = m_screens[Screen(window)];
        // Two windows 300 wide go to x 10 and 314; the next would start at 618 and so opens a row
        // below the tallest of the two. The first window of a row never wraps, since 10 + 620 just
        // reaches the limit of 630.
        if (s.x + w > kScreenWidth - kLeft) {
            s.x = kLeft;
            s.y += s.rowH + kGap;
            s.rowH = 0;
        }
        // After the reset the window is sure to fit, as 110 + 320 is 430, but it may lie over
        // windows placed earlier.
        if (s.y + h > kBottom)  // the screen is full: start over at the top
            s = Shelf();
        Box box = {s.x, s.y, w, h};
        s.x += w + kGap;
        s.rowH = std::max(s.rowH, h);
        return box;
    }

private:
    static const int kLeft = 10, kTop = 110, kBottom = 430;
    // The next free place on one screen: y is the top of the current row and rowH the height of
    // its tallest window.
    struct Shelf {
        int x = kLeft, y = kTop, rowH = 0;
    };
    static std::string Screen(const std::string &window)
    {
        // A name without an underscore is taken whole, because find then gives npos.
        std::string first = window.substr(0, window.find('_'));
        // The squad screen's windows go by several names.
        for (const char *squad : {"r", "pilot", "away", "squad", "sqdl", "sqds"})
            if (first == squad)
                return "pilot";
        return first;
    }
    std::map<std::string, Shelf> m_screens;
};

// ---- Writing blocks ------------------------------------------------------------

class Emitter {
public:
    Emitter(const Sheet &sheet) : m_sheet(sheet) {}

    // Turns false at the first failure and stays so. The setters go on regardless, so whoever
    // writes a file has to test it first.
    bool ok = true;
    std::string error;

    ldl_datablock *Make(ldl *writer, const std::string &name)
    {
        // Looks before making, because a block may be there already: the sub-blocks of a style can
        // create a control's block before the control loop comes to it.
        ldl_datablock *b = writer->FindDataBlock(name.c_str(), nullptr);
        return b ? b : new ldl_datablock(writer, name.c_str(), nullptr, nullptr);
    }

    // Callers set attributes from the general to the particular: the base, the style, the box,
    // then what the sheet says of this one item. Keep that order when adding a step.
    void Set(ldl_datablock *b, const Attr &a)
    {
        int done = 0;
        switch (a.type) {
        case LDL_ATTRIBUTE_INT: done = b->AddAttribute(a.key.c_str(), a.number); break;
        case LDL_ATTRIBUTE_BOOL: done = b->AddAttribute(a.key.c_str(), a.number != 0); break;
        default: done = b->AddAttribute(a.key.c_str(), a.text.c_str()); break;
        }
        // A zero from AddAttribute is taken to mean that the key is already there with another
        // type, for instance an integer in the style and a string in the placement.
        if (!done)
            Fail("attribute \"" + a.key + "\" of block \"" + b->FullName() + "\" changes type");
    }
    void SetInt(ldl_datablock *b, const char *key, int32_t value)
    {
        Attr a;
        a.key = key;
        a.type = LDL_ATTRIBUTE_INT;
        a.number = value;
        Set(b, a);
    }
    void SetText(ldl_datablock *b, const char *key, const std::string &value)
    {
        Attr a;
        a.key = key;
        a.type = LDL_ATTRIBUTE_STRING;
        a.text = value;
        Set(b, a);
    }

    // The style's attributes (its base's first) and its sub-blocks.
    void ApplyStyle(ldl *writer, ldl_datablock *b, const std::string &name, int depth = 0)
    {
        if (name.empty() || name == "-")
            return;
        auto it = m_sheet.styles.find(name);
        // The depth limit ends a loop of bases such as a on b on a, which would otherwise recurse
        // without end; a chain of nine styles still passes.
        if (it == m_sheet.styles.end() || depth > 8) {
            Fail("no style \"" + name + "\" (or a loop of bases) for block \"" + b->FullName() + "\"");
            return;
        }
        ApplyStyle(writer, b, it->second.base, depth + 1);
        for (const Attr &a : it->second.attrs)
            Set(b, a);
        // For a control "w.list" with the style "listbox", a style "listbox.item" fills the block
        // "w.list.item". The recursion above does the same for the sub-styles of each base. A
        // sub-style gives its own attributes here, not those of a base it names.
        const std::string prefix = name + ".";
        for (const auto &sub : m_sheet.styles)
            if (StartsWith(sub.first, prefix.c_str())) {
                ldl_datablock *child = Make(writer, std::string(b->FullName()) + "." + sub.first.substr(prefix.size()));
                for (const Attr &a : sub.second.attrs)
                    Set(child, a);
            }
    }

    void Place(ldl_datablock *b, const Box &box)
    {
        SetInt(b, "xpix", box.x);
        SetInt(b, "ypix", box.y);
        SetInt(b, "widthpix", box.w);
        SetInt(b, "heightpix", box.h);
    }

    void Fail(const std::string &what)
    {
        // Later failures are often consequences of the first, so only the first is kept for the
        // report.
        if (ok)
            error = what;
        ok = false;
    }

private:
    const Sheet &m_sheet;
};

// Any file of that name is overwritten, and the imports are written in the order given.
bool WriteStub(const std::string &path, const std::vector<std::string> &imports)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    for (const std::string &i : imports)
        std::fprintf(f, "import \"%s\"\n", i.c_str());
    // The writes are buffered, so a full disk may show only when the file is closed.
    return std::fclose(f) == 0;
}

}  // namespace

// Lines are added to *report without clearing it. The sheet must define the styles "window" and
// "listitem", and one for each kind that an unplaced control gets, or the run fails.
bool Generate_Layouts(const std::string &sheetPath, const std::string &out, std::vector<std::string> *report)
{
    // The layout reader counts its reports for the whole program: only the
    // ones made here count against these files.
    const int reportsBefore = ldl::ReportCount();
    Sheet sheet;
    std::string error;
    if (!LoadSheet(sheetPath.c_str(), &sheet, &error)) {
        report->push_back(error);
        return false;
    }

    Tables tables;
    tables.hasAction.assign(ECONTROL_COUNT, false);
    // A control without a name still gets an entry, "", so that the positions go on matching the
    // ECONTROL numbers.
    for (int c = 0; c < ECONTROL_COUNT; ++c)
        tables.controls.push_back(g_Control_LDL[c].string() ? g_Control_LDL[c].string() : "");
    for (int a = 0; a < EACTION_COUNT; ++a)
        if (g_Action_Slots[a].actionClass)
            tables.hasAction[g_Action_Slots[a].control] = true;

    Emitter emit(sheet);
    Layouter layout(tables, sheet);
    Shelves shelves;

    // The windows and their controls.
    {
        // The braces end this object's life before the root file is opened and reads the finished
        // files.
        ldl menus((out + "/" + kMenusFile).c_str(), nullptr, 0);
        for (int w = 0; w < EWINDOW_COUNT; ++w) {
            if (!g_Window_LDL[w].string())
                continue;
            const std::string name = g_Window_LDL[w].string();
            int needW, needH;
            // Called even for a window the sheet places: the size is then ignored, but the boxes
            // and kinds of its controls are needed in the next loop.
            layout.LayOut(name, &needW, &needH);
            auto placed = sheet.windows.find(Lower(name));
            Box box;
            std::string style = "window";
            const std::vector<Attr> *extra = nullptr;
            if (placed != sheet.windows.end()) {
                box = {placed->second.x, placed->second.y, placed->second.w, placed->second.h};
                style = placed->second.style;
                extra = &placed->second.attrs;
            } else {
                // A window without controls gets 16 by 16 pixels, and one that needs more than the
                // screen is cut to it.
                needW = std::min(std::max(needW, 2 * kMargin), kScreenWidth);
                needH = std::min(std::max(needH, 2 * kMargin), kScreenHeight);
                box = shelves.Place(name, needW, needH);
            }
            ldl_datablock *b = emit.Make(&menus, name);
            emit.ApplyStyle(&menus, b, style);
            emit.Place(b, box);
            if (extra)
                for (const Attr &a : *extra)
                    emit.Set(b, a);
        }
        for (int c = 0; c < ECONTROL_COUNT; ++c) {
            const std::string &path = tables.controls[c];
            if (path.empty())
                continue;
            auto placed = sheet.controls.find(Lower(path));
            const std::string kind = layout.kinds[path];
            ldl_datablock *b = emit.Make(&menus, path);
            if (placed != sheet.controls.end()) {
                // The placement's own style stands in for the one guessed from the name, and no
                // text is made up: the control shows what its style or the sheet gives it.
                emit.ApplyStyle(&menus, b, placed->second.style);
                emit.Place(b, layout.boxes[path]);
                if (placed->second.hasText)
                    emit.SetText(b, "text", placed->second.text);
                for (const Attr &a : placed->second.attrs)
                    emit.Set(b, a);
                continue;
            }
            emit.ApplyStyle(&menus, b, kind);
            emit.Place(b, layout.boxes[path]);
            const std::string s = ShortName(path);
            std::string text;
            // Short names that say nothing of their own take their caption from the window:
            // "splash_single_player.btn" reads "Single Player", while "w.load_game" reads "Load
            // Game". The other kinds get no text here.
            if (kind == "value")
                text = "0";
            else if (kind == "button" || kind == "label" || kind == "switch" || kind == "radio")
                text = (s == "btn" || s == "enter" || s == "escape" || s == "static" || s == "name" || s == "title")
                           ? Humanize(path.substr(0, path.find('.')))
                           : Humanize(s);
            if (!text.empty())
                emit.SetText(b, "text", text);
        }
        // These blocks belong to no window's layout, so they get the list item style but no box.
        for (int m = 0; m < EMISCLDL_COUNT; ++m)
            emit.ApplyStyle(&menus, emit.Make(&menus, g_Misc_LDL[m].string()), "listitem");
        if (emit.ok && !menus.WriteData(nullptr))
            emit.Fail(std::string("cannot write ") + kMenusFile);
    }
    // The string tables.
    {
        ldl strings((out + "/" + kStringsFile).c_str(), nullptr, 0);
        for (const auto &table : sheet.strings) {
            ldl_datablock *b = emit.Make(&strings, table.first);
            // The count is the highest index plus one, not the number of lines: indices 0, 1 and 4
            // give numstrings 5, with string2 and string3 written as empty texts so that the
            // numbering has no holes.
            int count = table.second.empty() ? 0 : table.second.rbegin()->first + 1;
            emit.SetInt(b, "numstrings", count);
            for (int i = 0; i < count; ++i) {
                auto it = table.second.find(i);
                emit.SetText(b, ("string" + std::to_string(i)).c_str(), it == table.second.end() ? "" : it->second);
            }
        }
        if (!sheet.screens.empty()) {
            ldl_datablock *b = emit.Make(&strings, kScreensBlock);
            for (const auto &screen : sheet.screens)
                emit.SetText(b, screen.first.c_str(), screen.second);
        }
        if (emit.ok && !strings.WriteData(nullptr))
            emit.Fail(std::string("cannot write ") + kStringsFile);
    }
    // The root: its imports read back through the reader, then its own blocks,
    // then every file written again by the writer.
    const std::string root = out + "/" + kRootFile;
    // Comes after both other files are written, because opening the root below follows these
    // imports.
    if (emit.ok && !WriteStub(root, {kStringsFile, kMenusFile}))
        emit.Fail("cannot write " + root);
    if (emit.ok) {
        ldl writer(root.c_str(), nullptr, 1);
        for (const Block &block : sheet.blocks) {
            ldl_datablock *b = emit.Make(&writer, block.name);
            emit.ApplyStyle(&writer, b, block.style);
            for (const Attr &a : block.attrs)
                emit.Set(b, a);
        }
        if (emit.ok && !writer.WriteData(nullptr))
            emit.Fail("cannot write " + root);
    }
    // The reader and writer can report trouble without any call here failing, so a changed report
    // count fails the run even while emit.ok holds.
    if (!emit.ok || ldl::ReportCount() != reportsBefore) {
        report->push_back(emit.ok ? "the layout writer reported an error" : emit.error);
        return false;
    }

    // Read everything back as the game does and look for every name.
    ldl reader(root.c_str(), nullptr, 1);
    int missing = 0;
    // Null names are table entries that are never built and are passed over. Each missing block
    // gets its own line, so one run shows them all.
    auto check = [&](const char *name) {
        if (name && !reader.FindDataBlock(name, nullptr)) {
            report->push_back(std::string("no block \"") + name + "\" read back");
            ++missing;
        }
    };
    for (int w = 0; w < EWINDOW_COUNT; ++w)
        check(g_Window_LDL[w].string());
    // Asks the table itself rather than tables.controls, where a null name has become "" and would
    // be looked up as a block.
    for (int c = 0; c < ECONTROL_COUNT; ++c)
        check(g_Control_LDL[c].string());
    for (int m = 0; m < EMISCLDL_COUNT; ++m)
        check(g_Misc_LDL[m].string());
    for (const auto &table : sheet.strings)
        check(table.first.c_str());
    for (const Block &block : sheet.blocks)
        check(block.name.c_str());
    // Reports raised while reading back count too, even when every name was found.
    if (missing || ldl::ReportCount() != reportsBefore) {
        report->push_back("the layout files do not read back whole");
        return false;
    }
    return true;
}
