#include "tools/shell/lib/layout_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/core/ovu_imagemap.h"
#include "common/core/ovu_resource.h"
#include "common/core/projectfile.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/win32_file.h"
#include "ldl/ldl.h"
#include "shell/screens/mt7_tables.h"
#include "tools/lib/catalogue.h"

namespace {

const char kImageArchive[] = "rim565.zfs";
const char kDefaultFont[] = "arial.ttf";
const long kDefaultFontSize = 12;
const char kScreensBlock[] = "mt7_screens";
const int kPictureGroups = 8;  // state groups looked at for a gap
const char kMovieFolder[] = "shell/movies";
// The lobby's dialogs and notices: the lobby makes each from its block by
// name when it pops it up, so none is in the shell's tables.
const char kLobbyScreen[] = "lobby";
const char *const kLobbyDialogs[] = {
    "dialupmsgdialogboxwindow",        "serverfulldialogboxwindow",    "loginrefuseddialogboxwindow",
    "takenoverdialogboxwindow",        "serversilentdialogboxwindow",  "connectionendeddialogboxwindow",
    "needupdatedialogboxwindow",       "delplayermsgdialogboxwindow",  "joinlobbydialogboxwindow",
    "leavelobbydialogboxwindow",       "playercmddialogboxwindow",     "muteplayercmddialogboxwindow",
    "delgamemsgdialogboxwindow",       "entergamedialogboxwindow",     "gplayercmddialogboxwindow",
    "playercaptaincmddialogboxwindow", "playerhostcmddialogboxwindow", "invalidweaponsmsgdialogboxwindow",
};
// The lobby's windows, whose controls the lobby makes from their sub-blocks.
const char *const kLobbyWindows[] = {
    "connectionselectwindow", "serverselectwindow", "playerselectwindow", "playereditwindow",   "lobbywindow",
    "lobbychangewindow",      "gameselectwindow",   "gameeditwindow",     "launchcreatewindow", "playerstatswindow",
};

std::string Lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::vector<std::string> Words(const char *text)
{
    std::vector<std::string> out;
    std::istringstream in(text ? text : "");
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// What faults call the screen of a window that no screen lists: the first
// word of its name, the squad screen's windows going by several, the bottom
// bar's ("low_", "back", "exit") as one.
std::string ScreenByName(const std::string &window)
{
    std::string first = window.substr(0, window.find('_'));
    for (const char *squad : {"r", "pilot", "away", "squad", "sqdl", "sqds"})
        if (first == squad)
            return "pilot";
    if (first == "back" || first == "exit")
        return "low";
    return first;
}

struct Box {
    long x = 0, y = 0, w = 0, h = 0;
    bool Overlaps(const Box &o) const
    {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// The drop-down list's own default button width, when its block names none.
const long kDropDownButton = 10;
// A list's column headings stand side by side, each from its column's left
// edge: a heading that reaches this close to the next one's start reads as
// one with it.
const long kHeadingGap = 10;

bool IsDropDown(const ldl_datablock *b)
{
    for (const ldl_datablock *c = b->FirstChild(); c; c = c->NextSibling())
        if (std::strcmp(c->ShortName(), "staticpane") == 0)
            return true;
    return false;
}

// Where a control draws: its box, and for a drop-down list the arrow button
// it puts right of its box (its "button" block's width, else "buttonsize").
Box BoxOf(const ldl_datablock *b)
{
    Box box = {b->GetInt("xpix"), b->GetInt("ypix"), b->GetInt("widthpix"), b->GetInt("heightpix")};
    bool dropDown = false;
    long button = b->GetInt("buttonsize");
    for (const ldl_datablock *c = b->FirstChild(); c; c = c->NextSibling()) {
        if (std::strcmp(c->ShortName(), "staticpane") == 0)
            dropDown = true;
        if (std::strcmp(c->ShortName(), "button") == 0 && c->GetInt("widthpix") > 0)
            button = c->GetInt("widthpix");
    }
    if (dropDown)
        box.w += button > 0 ? button : kDropDownButton;
    return box;
}

// Texts the catalogue gives controls to show, by list name.
class CatalogueTexts {
public:
    bool Load(const std::string &dir, std::string *error)
    {
        Catalogue cat;
        if (!Load_Catalogue(dir, &cat, error))
            return false;
        for (const Cat_Chassis &c : cat.chassis) {
            m_lists["chassis"].push_back(c.name);
            for (const Cat_Variant &v : c.variants)
                m_lists["variants"].push_back(v.name);
        }
        for (const Cat_Weapon_Class &wc : cat.weapon_classes)
            for (const Cat_Weapon &w : wc.weapons)
                m_lists["weapons"].push_back(w.name);
        for (const Cat_Perk &p : cat.perks)
            m_lists[p.flaw ? "flaws" : "perks"].push_back(p.list_name);
        for (const Cat_Statement &s : cat.rules)
            if (s.words.size() == 4 && s.words[0] == "hard_point_text")
                m_lists["hardpoints"].push_back(s.words[3]);
        std::vector<Cat_Statement> terrains;
        if (!Cat_Parse_File(dir + "/terrains.cat", &terrains, error))
            return false;
        for (const Cat_Statement &s : terrains)
            if (s.words.size() >= 2 && s.words[0] == "terrain")
                m_lists["terrains"].push_back(s.words[1]);
        return true;
    }
    const std::vector<std::string> *List(const std::string &name) const
    {
        auto it = m_lists.find(name);
        return it == m_lists.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::vector<std::string>> m_lists;
};

class Checker {
public:
    Checker(ldl *reader, const CatalogueTexts &cat, ProjectFile *images, const std::string &data)
        : m_ldl(reader), m_cat(cat), m_images(images), m_data(data)
    {
    }
    ~Checker()
    {
        for (auto &f : m_fonts)
            delete f.second;
    }

    int faults = 0;
    std::string report;  // a line per fault

    void CheckWindows()
    {
        ReadScreens();
        for (int w = 0; w < EWINDOW_COUNT; ++w) {
            const char *name = g_Window_LDL[w].string();
            if (!name)
                continue;
            ldl_datablock *b = m_ldl->FindDataBlock(name, nullptr);
            if (!b) {
                Fault(ScreenOf(name), name, "no layout block");
                continue;
            }
            CheckBlock(ScreenOf(name), b);
        }
        for (auto &screen : m_screens)
            CheckSiblings(screen.first, screen.second);
        for (int c = 0; c < ECONTROL_COUNT; ++c) {
            const char *path = g_Control_LDL[c].string();
            if (!path)
                continue;
            ldl_datablock *b = m_ldl->FindDataBlock(path, nullptr);
            std::string screen = ScreenOf(std::string(path).substr(0, std::string(path).find('.')));
            if (!b) {
                Fault(screen, path, "no layout block");
                continue;
            }
            CheckBlock(screen, b);
        }
        // Sibling controls: the table's controls grouped by parent path.
        std::map<std::string, std::vector<ldl_datablock *>> families;
        for (int c = 0; c < ECONTROL_COUNT; ++c) {
            const char *path = g_Control_LDL[c].string();
            if (!path)
                continue;
            std::string p = path;
            if (ldl_datablock *b = m_ldl->FindDataBlock(path, nullptr))
                families[p.substr(0, p.rfind('.'))].push_back(b);
        }
        for (auto &family : families) {
            const std::string screen = ScreenOf(family.first.substr(0, family.first.find('.')));
            CheckSiblings(screen, family.second);
            // A drop-down's rows lie in its list's window below it, not on
            // its own field.
            if (ldl_datablock *parent = m_ldl->FindDataBlock(family.first.c_str(), nullptr))
                if (!IsDropDown(parent))
                    CheckInside(screen, parent, family.second);
        }
        for (int m = 0; m < EMISCLDL_COUNT; ++m)
            if (ldl_datablock *b = m_ldl->FindDataBlock(g_Misc_LDL[m].string(), nullptr))
                CheckPictures("lists", b);
        CheckLobbyDialogs();
    }

    // Each lobby dialog: its title, text and buttons fit and keep inside
    // its box, clear of each other. In the lobby's windows, the text each
    // control is laid out with fits it.
    void CheckLobbyDialogs()
    {
        for (const char *name : kLobbyWindows) {
            if (ldl_datablock *window = m_ldl->FindDataBlock(name, nullptr))
                CheckOwnTexts(window);
            else
                Fault(kLobbyScreen, name, "no layout block");
        }
        for (const char *name : kLobbyDialogs) {
            ldl_datablock *dialog = m_ldl->FindDataBlock(name, nullptr);
            if (!dialog) {
                Fault(kLobbyScreen, name, "no layout block");
                continue;
            }
            CheckBlock(kLobbyScreen, dialog);
            std::vector<ldl_datablock *> parts;
            for (ldl_datablock *part = dialog->FirstChild(); part; part = part->NextSibling()) {
                CheckBlock(kLobbyScreen, part);
                parts.push_back(part);
            }
            CheckSiblings(kLobbyScreen, parts);
            CheckInside(kLobbyScreen, dialog, parts);
        }
    }

    // The sub-blocks of `b` that have a box and a text of their own (not
    // the lists of strings and the parts a control reads without a box). A
    // list's column heading (a block of its "header") keeps clear of the
    // next heading.
    void CheckOwnTexts(const ldl_datablock *b)
    {
        const bool headings = std::strcmp(b->ShortName(), "header") == 0;
        for (const ldl_datablock *part = b->FirstChild(); part; part = part->NextSibling()) {
            const char *text = part->GetString("text");
            const long width = part->GetInt("widthpix");
            if (text && *text && width > 0)
                CheckTexts(kLobbyScreen, part, part, headings ? width - kHeadingGap : width, part->GetInt("heightpix"),
                           {text});
            CheckOwnTexts(part);
        }
    }

    // Pictures a string table names (the backgrounds and the like).
    void CheckTablePictures(const char *table)
    {
        if (ldl_datablock *b = m_ldl->FindDataBlock(table, nullptr))
            CheckPictures("strings", b);
    }

private:
    // The screens the layouts list: the windows of each, shown together.
    void ReadScreens()
    {
        ldl_datablock *list = m_ldl->FindDataBlock(kScreensBlock, nullptr);
        for (const ldl_attribute *a = list ? list->FirstAttribute() : nullptr; a; a = a->m_next) {
            if (a->m_type != LDL_ATTRIBUTE_STRING)
                continue;
            std::vector<ldl_datablock *> &windows = m_screens[a->m_name];
            for (const std::string &w : Words(a->m_value.s)) {
                ldl_datablock *b = m_ldl->FindDataBlock(w.c_str(), nullptr);
                if (!b || b->Parent()) {
                    Fault(a->m_name, w, "the screen lists a window that has no layout block");
                    continue;
                }
                windows.push_back(b);
                m_screenOf[Lower(w)] = a->m_name;
            }
        }
    }

    std::string ScreenOf(const std::string &window) const
    {
        auto it = m_screenOf.find(Lower(window));
        return it == m_screenOf.end() ? ScreenByName(window) : it->second;
    }

    void Fault(const std::string &screen, const std::string &control, const std::string &what)
    {
        report += screen + ": " + control + ": " + what + "\n";
        ++faults;
    }

    ovu_BitmapFont *Font(const ldl_datablock *b)
    {
        const char *name = b->GetString("fontname");
        long size = b->GetAttributeType("fontsize") == LDL_ATTRIBUTE_INT ? b->GetInt("fontsize") : kDefaultFontSize;
        char descriptor[ovu_BitmapFont::kNameSize + 80];
        ovu_BitmapFont::AttributesToDescriptor(descriptor, name ? name : kDefaultFont, size, b->GetInt("boldfont"),
                                               b->GetInt("italicfont"));
        auto it = m_fonts.find(descriptor);
        if (it != m_fonts.end())
            return it->second;
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        auto *font = new ovu_BitmapFont(&err, descriptor);
        if (err != OVU_ERRCODE_SUCCESS || font->Load() != OVU_ERRCODE_SUCCESS) {
            delete font;
            font = nullptr;
        }
        m_fonts[descriptor] = font;
        return font;
    }

    // The rim of a block's picture on the screen, across and down: its
    // "imagerim" (picture pixels) scaled as the picture is stretched to the
    // block's box, a part of a pixel counting whole.
    Box RimOf(const ldl_datablock *b)
    {
        Box rim;
        const long r = b->GetInt("imagerim");
        const char *image = b->GetString("image0");
        if (r <= 0 || !image || !*image)
            return rim;
        rim.w = rim.h = r;
        const char *blt = b->GetString("imageblttype");
        if (!blt || Lower(blt) != "stretch")
            return rim;
        std::string base = Lower(image);
        size_t slash = base.find_last_of("/\\");
        if (slash != std::string::npos)
            base = base.substr(slash + 1);
        const std::string record = base.substr(0, base.rfind('.')) + ".rim";
        long length = 0;
        void *data = m_images->getData(record.c_str(), &length);
        ovu_RimHeader header{};
        const unsigned char *pixels = nullptr;
        if (data && length > 0 &&
            ovu_ImageMaps::ParseRim(static_cast<const unsigned char *>(data), static_cast<unsigned long>(length),
                                    &header, &pixels)) {
            const long w = b->GetInt("widthpix"), h = b->GetInt("heightpix");
            rim.w = (r * w + header.width - 1) / header.width;
            rim.h = (r * h + header.height - 1) / header.height;
        }
        if (data)
            m_images->freeData(data);
        return rim;
    }

    // The height the text's glyphs take, from the highest to the lowest.
    static long InkHeight(ovu_BitmapFont *font, const std::string &text)
    {
        tagPOINT pen = {0, 0};
        const char *p = text.c_str();
        long top = 0, bottom = 0;
        if (font->GetLineInfo(nullptr, &pen, &top, &bottom, &p, p + text.size(), 0, 0))
            return 0;
        return bottom - top;
    }

    // The lines the font breaks the text into within `width`, or -1 when a
    // word alone is wider than that (the font would cut it).
    static long WrappedLines(ovu_BitmapFont *font, const std::string &text, long width)
    {
        std::istringstream words(text);
        for (std::string w; words >> w;)
            if (font->GetStringWidth(w.c_str()) > width)
                return -1;
        tagRECT bound = {0, 0, static_cast<int32_t>(width), 1 << 20};
        const char *p = text.c_str(), *end = p + text.size();
        long lines = 0;
        while (p < end) {
            tagPOINT pen = {0, 0};
            const char *before = p;
            if (font->GetLineInfo(&bound, &pen, nullptr, nullptr, &p, end, 1, 0) || p == before)
                return -1;
            ++lines;
        }
        return lines;
    }

    // Checks the texts a control shows; one fault a control: the widest
    // text that does not fit a line, or the first that does not wrap into
    // the box.
    void CheckTexts(const std::string &screen, const ldl_datablock *b, const std::vector<std::string> &texts)
    {
        CheckTexts(screen, b, b, b->GetInt("widthpix"), b->GetInt("heightpix"), texts);
    }
    // The same for texts drawn in the font and margins of the block `drawn`
    // (a list's item) within a box of `boxWidth` by `boxHeight`.
    void CheckTexts(const std::string &screen, const ldl_datablock *b, const ldl_datablock *drawn, long boxWidth,
                    long boxHeight, const std::vector<std::string> &texts)
    {
        if (texts.empty())
            return;
        ovu_BitmapFont *font = Font(drawn);
        if (!font) {
            Fault(screen, b->FullName(), "its font cannot be read");
            return;
        }
        // The text keeps inside its margins and clear of the rim of the
        // picture it is drawn on.
        const Box rim = RimOf(drawn);
        const long width = boxWidth - 2 * std::max<long>(drawn->GetInt("deflatetextrectx"), rim.w);
        const long height = boxHeight - 2 * std::max<long>(drawn->GetInt("deflatetextrecty"), rim.h);
        auto quoted = [](const std::string &t) { return "\"" + t + "\""; };
        if (!b->GetBool("wordwrap")) {
            const std::string *widest = nullptr;
            long need = 0;
            for (const std::string &t : texts) {
                long w = font->GetStringWidth(t.c_str());
                if (!widest || w > need) {
                    widest = &t;
                    need = w;
                }
            }
            if (need > width)
                Fault(screen, b->FullName(),
                      quoted(*widest) + " is " + std::to_string(need) + " px wide in a " + std::to_string(width) +
                          " px box");
            else if (InkHeight(font, *widest) > height && height > 0)
                Fault(screen, b->FullName(),
                      quoted(*widest) + " is taller than its " + std::to_string(height) + " px box");
            return;
        }
        for (const std::string &t : texts) {
            long lines = WrappedLines(font, t, width);
            if (lines < 0) {
                Fault(screen, b->FullName(),
                      quoted(t) + " has a word wider than its " + std::to_string(width) + " px box");
                return;
            }
            long need = lines * font->GetLineSkip();
            if (need > height && !b->GetBool("scrolls")) {
                Fault(screen, b->FullName(),
                      quoted(t) + " wraps to " + std::to_string(lines) + " lines, " + std::to_string(need) +
                          " px in a " + std::to_string(height) + " px box");
                return;
            }
        }
    }

    // The texts a "shows" word names; false (reported) for an unknown word.
    bool Shown(const std::string &screen, const ldl_datablock *b, const std::string &word,
               std::vector<std::string> *out)
    {
        if (const std::vector<std::string> *list = m_cat.List(word)) {
            *out = *list;
            return true;
        }
        // TABLE:INDEX, or TABLE:INDEX+TAIL for a string the code follows with
        // a value (the widest it shows).
        size_t colon = word.find(':');
        if (colon != std::string::npos) {
            size_t plus = word.find('+', colon);
            ldl_datablock *table = m_ldl->FindDataBlock(word.substr(0, colon).c_str(), nullptr);
            std::string key = "string" + word.substr(colon + 1, plus == std::string::npos ? plus : plus - colon - 1);
            const char *s = table ? table->GetString(key.c_str()) : nullptr;
            if (s) {
                out->assign(1, std::string(s) + (plus == std::string::npos ? "" : word.substr(plus + 1)));
                return true;
            }
        }
        Fault(screen, b->FullName(), "shows \"" + word + "\", which names no list or string");
        return false;
    }

    // A list's texts are drawn by its items, each an "items" block (the
    // list-item layout the code builds the list's items from): in that
    // block's font and margins, within the item's width or the list's
    // inside (its width less its margins), the narrower.
    void CheckBlock(const std::string &screen, ldl_datablock *b)
    {
        std::vector<std::string> texts, shownTexts;
        if (const char *text = b->GetString("text"))
            if (*text)
                texts.push_back(text);
        for (const std::string &word : Words(b->GetString("shows"))) {
            std::vector<std::string> shown;
            if (Shown(screen, b, word, &shown))
                shownTexts.insert(shownTexts.end(), shown.begin(), shown.end());
        }
        const char *items = b->GetString("items");
        ldl_datablock *item = items && *items ? m_ldl->FindDataBlock(items, nullptr) : nullptr;
        if (items && *items && !item)
            Fault(screen, b->FullName(), std::string("its items' block ") + items + " does not exist");
        if (item) {
            const long inside = b->GetInt("widthpix") - 2 * b->GetInt("inflatex");
            CheckTexts(screen, b, item, std::min<long>(inside, item->GetInt("widthpix")), item->GetInt("heightpix"),
                       shownTexts);
            // A selected row is highlighted across its item's width: a row
            // narrower than the list leaves its bar short of the far side.
            if (item->GetInt("widthpix") < inside)
                Fault(screen, b->FullName(),
                      std::string("its rows (") + items + ") are " + std::to_string(item->GetInt("widthpix")) +
                          " px wide in a " + std::to_string(inside) + " px list");
        } else {
            texts.insert(texts.end(), shownTexts.begin(), shownTexts.end());
        }
        CheckTexts(screen, b, texts);
        CheckPictures(screen, b);
        CheckMovies(screen, b);
        CheckListRim(screen, b);
        CheckThumb(screen, b);
    }

    // A slider's thumb is dragged only within its track: one wider or
    // higher than the track cannot move, and the slider reads no value from
    // it. A resizable thumb takes its size from the track.
    void CheckThumb(const std::string &screen, const ldl_datablock *b)
    {
        if (b->GetBool("resizablethumb"))
            return;
        for (const ldl_datablock *c = b->FirstChild(); c; c = c->NextSibling()) {
            if (std::strcmp(c->ShortName(), "thumb") != 0)
                continue;
            const long w = c->GetInt("widthpix"), h = c->GetInt("heightpix");
            const long trackW = b->GetInt("widthpix"), trackH = b->GetInt("heightpix");
            if (w > trackW || h > trackH)
                Fault(screen, b->FullName(),
                      "its thumb is " + std::to_string(w) + " by " + std::to_string(h) + " px on a " +
                          std::to_string(trackW) + " by " + std::to_string(trackH) + " px track");
        }
    }

    // A list ("itemheight") lays its rows from its corner, moved in only by
    // its margins ("inflatex", "inflatey", which only a pop-up list keeps):
    // a highlighted row covers whatever rim its picture has beyond them.
    void CheckListRim(const std::string &screen, const ldl_datablock *b)
    {
        if (b->GetInt("itemheight") <= 0)
            return;
        const Box rim = RimOf(b);
        if (rim.w > b->GetInt("inflatex") || rim.h > b->GetInt("inflatey"))
            Fault(screen, b->FullName(),
                  "its highlighted rows lie over its picture's " + std::to_string(std::max(rim.w, rim.h)) +
                      " px rim");
    }

    // The size of an MPEG stream's pictures, from its first sequence header
    // (its start code, then 12 bits of width and 12 of height); false when
    // the file cannot be read or has none near its start.
    static bool MovieSize(const std::string &path, long *width, long *height)
    {
        unsigned char bytes[4096];
        FILE *file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        const size_t length = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
        for (size_t i = 0; i + 7 <= length; ++i)
            if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3) {
                *width = (long(bytes[i + 4]) << 4) | (bytes[i + 5] >> 4);
                *height = (long(bytes[i + 5] & 0x0F) << 8) | bytes[i + 6];
                return true;
            }
        return false;
    }

    // The movies a block plays fill it: the decoder draws their pictures
    // at their own size from the block's corner, so a smaller movie leaves
    // a strip of the panel beside and below it.
    void CheckMovies(const std::string &screen, const ldl_datablock *b)
    {
        const long w = b->GetInt("widthpix"), h = b->GetInt("heightpix");
        for (const std::string &movie : Words(b->GetString("plays"))) {
            long mw = 0, mh = 0;
            if (!MovieSize(m_data + "/" + kMovieFolder + "/" + movie, &mw, &mh)) {
                Fault(screen, b->FullName(), "movie \"" + movie + "\" is not in the data");
                continue;
            }
            if (mw != w || mh != h)
                Fault(screen, b->FullName(),
                      "movie \"" + movie + "\" is " + std::to_string(mw) + " by " + std::to_string(mh) + " px in a " +
                          std::to_string(w) + " by " + std::to_string(h) + " px box");
        }
    }

    // The state groups a block's pictures fill: counted up to the first
    // group without one unless "numimagegroups" gives them, so a picture of
    // a later group would never be loaded.
    void CheckPictureGroups(const std::string &screen, const ldl_datablock *b)
    {
        if (b->GetInt("numimagegroups") > 0)
            return;
        static const char *const kKeys[] = {"image", "activeimage", "focusimage", "activefocusimage",
                                            "disabledimage"};
        auto any = [&](int group) {
            for (const char *k : kKeys)
                if (b->GetAttribute((k + std::to_string(group)).c_str()))
                    return true;
            return false;
        };
        int counted = 0;
        while (any(counted))
            ++counted;
        for (int group = counted + 1; group < kPictureGroups; ++group)
            if (any(group)) {
                Fault(screen, b->FullName(),
                      "pictures of state group " + std::to_string(group) + " are never loaded: group " +
                          std::to_string(counted) + " has none and no \"numimagegroups\" counts them");
                return;
            }
    }

    void CheckPictures(const std::string &screen, const ldl_datablock *b)
    {
        if (!m_pictured.insert(b).second)
            return;  // a sub-block met again as a control of the tables
        CheckPictureGroups(screen, b);
        for (const ldl_attribute *a = b->FirstAttribute(); a; a = a->m_next) {
            if (a->m_type != LDL_ATTRIBUTE_STRING || !a->m_value.s)
                continue;
            std::string value = Lower(a->m_value.s);
            if (!EndsWith(value, ".bmp") && !EndsWith(value, ".tga"))
                continue;
            size_t slash = value.find_last_of("/\\");
            std::string base = slash == std::string::npos ? value : value.substr(slash + 1);
            std::string record = base.substr(0, base.rfind('.')) + ".rim";
            if (!m_images->exists(record.c_str()))
                Fault(screen, b->FullName(), std::string("picture \"") + a->m_value.s + "\" is not in the data");
        }
        for (const ldl_datablock *child = b->FirstChild(); child; child = child->NextSibling())
            CheckPictures(screen, child);
    }

    static bool Stacks(const ldl_datablock *a, const ldl_datablock *b)
    {
        const std::string name = Lower(b->ShortName());
        for (std::string w : Words(a->GetString("stacks"))) {
            w = Lower(w);
            if (w == name || (EndsWith(w, "*") && name.compare(0, w.size() - 1, w, 0, w.size() - 1) == 0))
                return true;
        }
        return false;
    }

    // Controls stay inside their parent, clear of the rim of its picture
    // ("frame" pixels, or its stretched "imagerim", the wider).
    void CheckInside(const std::string &screen, const ldl_datablock *parent, const std::vector<ldl_datablock *> &children)
    {
        const Box rim = RimOf(parent);
        const long frameX = std::max<long>(parent->GetInt("frame"), rim.w);
        const long frameY = std::max<long>(parent->GetInt("frame"), rim.h);
        const Box p = BoxOf(parent);
        for (const ldl_datablock *c : children) {
            const Box b = BoxOf(c);
            if (b.x >= frameX && b.y >= frameY && b.x + b.w <= p.w - frameX && b.y + b.h <= p.h - frameY)
                continue;
            std::string what = std::string("reaches over the edge of ") + parent->FullName();
            if (frameX == frameY && frameX)
                what += " (" + std::to_string(frameX) + " px rim)";
            else if (frameX || frameY)
                what += " (" + std::to_string(frameX) + " by " + std::to_string(frameY) + " px rim)";
            Fault(screen, c->FullName(), what);
        }
    }

    // Siblings overlap only when one stacks on the other. Two that name each
    // other take turns at one place (a slot of the bottom row and the
    // buttons shown there): they share the whole of it, since what stands
    // in part over another leaves the rest of that one showing beside it.
    void CheckSiblings(const std::string &screen, const std::vector<ldl_datablock *> &blocks)
    {
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t j = i + 1; j < blocks.size(); ++j) {
                const ldl_datablock *a = blocks[i], *b = blocks[j];
                const Box p = BoxOf(a), q = BoxOf(b);
                if (!p.Overlaps(q))
                    continue;
                const bool ab = Stacks(a, b), ba = Stacks(b, a);
                if (ab && ba && (p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h))
                    Fault(screen, a->FullName(), std::string("shares its place with ") + b->FullName() + " only in part");
                else if (!ab && !ba)
                    Fault(screen, a->FullName(), std::string("overlaps ") + b->FullName());
            }
    }

    ldl *m_ldl;
    const CatalogueTexts &m_cat;
    ProjectFile *m_images;
    std::string m_data;
    std::map<std::string, ovu_BitmapFont *> m_fonts;
    std::map<std::string, std::vector<ldl_datablock *>> m_screens;
    std::map<std::string, std::string> m_screenOf;  // window (lower case) -> a screen that shows it
    std::set<const ldl_datablock *> m_pictured;     // blocks whose pictures are checked
};

}  // namespace

int Check_Layouts(const std::string &root, const std::string &data, const std::string &catalogue,
                  std::string *report)
{
    report->clear();
    CatalogueTexts cat;
    std::string error;
    if (!cat.Load(catalogue, &error)) {
        *report = error;
        return 2;
    }
    // The layout reader counts its reports for the whole program: only the
    // ones made reading these layouts count against them.
    const int reportsBefore = ldl::ReportCount();
    ldl reader(root.c_str(), nullptr, 1);
    if (ldl::ReportCount() != reportsBefore || !reader.FindDataBlock("mt7_strings", nullptr)) {
        *report = root + " does not read as the game's layouts";
        return 2;
    }
    ProjectFile images;
    if (!images.addPath((data + "/" + kImageArchive).c_str(), 1)) {
        *report = "no image archive in " + data;
        return 2;
    }
    // The bitmap fonts look in the data directory's "fonts" folder, through
    // the font cache.
    mt7_SetWindowsDirectory(data.c_str());
    auto *fontCache = new ovu_Resource<ovu_BitmapFont>;
    int faults = 0;
    {
        Checker check(&reader, cat, &images, data);
        check.CheckWindows();
        check.CheckTablePictures("mt7_asset_strings");
        faults = check.faults;
        *report = check.report;
    }
    delete fontCache;
    mt7_SetWindowsDirectory(nullptr);
    if (faults) {
        *report += std::to_string(faults) + " layout faults\n";
        return 1;
    }
    return 0;
}
