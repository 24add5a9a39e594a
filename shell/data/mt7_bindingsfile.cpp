// The binding files: user sets (.dff), the translation file (.tra), the
// defaults (.dft) and bindings.def, the active set the simulation reads. All
// are plain text of sections "NAME {" holding lines
//   BINDINGS "command"  CONTROL "control"  [LINK "command"] [INVERTED] [SENSITIVITY f]
// with controls in the simulation's file form, after an optional [CUSTOM]
// header that lists the joysticks present when the file was written.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "common/widgets/ovu_stringtable.h"
#include "host/crt_helpers.h"
#include "host/mt7_log.h"
#include "host/win32_profile.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_inputsystem.h"
#include "util/vesk_paths.h"

namespace {

// One number space serves three kinds of keyword: slots are 0 to 199, section names start at 1000
// and these words at 2000, so a single token value tells the parser which kind it read. The values
// have to agree with BINDINGS_CONFIG_KEYS.
enum {
    WORD_CLOSE = 2000,
    WORD_OPEN = 2001,
    WORD_BINDINGS = 2005,
    WORD_CONTROL = 2006,
    WORD_LINK = 2007,
    WORD_INVERTED = 2008,
    WORD_SENSITIVITY = 2009,
    WORD_EMPTY = 2010,
};

// Indexed by hat direction: 0 up, 1 right, 2 down, 3 left. The labels array in WriteInTextFormat
// and hatLabels in ParseBindingsConfig use the same order; changing one alone would swap
// directions between saving and loading.
const char *const HAT_BINDINGS[4] = {"POV_UP", "POV_RIGHT", "POV_DOWN", "POV_LEFT"};

// Joysticks are numbered from 0 in the file and from 1 on screen; no
// machine has this many.
const long JOYSTICK_NUMBER_LIMIT = 999;

// Ignores case. An empty prefix matches nothing, otherwise an unset mouse or joystick label would
// claim every control.
bool BindingsFile_Starts_With(const char *text, const char *prefix)
{
    const size_t n = strlen(prefix);
    return n > 0 && strncasecmp(text, prefix, n) == 0;
}

std::string Lower(const char *text)
{
    std::string s(text ? text : "");
    // tolower is defined only for unsigned char values and EOF, so a byte above 127 must not reach
    // it as a negative char.
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name the player typed becomes a file name: it must stay one.
bool Plain_File_Name(const char *name)
{
    return name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strchr(name, '/') &&
           !strchr(name, '\\');
}

// "Joystick<n><rest>" with n moved by delta; text is what follows the word
// "Joystick" (or the label). Unchanged when no number follows.
// A number no joystick can have (a damaged or hand-edited file) leaves
// the name as it is.
std::string Renumber(const char *afterWord, int delta)
{
    char *end = nullptr;
    // With "1 Button 3" and delta -1, n is 1 and end points at " Button 3", which gives "Joystick0
    // Button 3".
    const long n = strtol(afterWord, &end, 10);
    if (end == afterWord)
        return std::string("Joystick") + afterWord;
    // strtol clamps an overflowing number to the limits of long, so that case ends here too, and n
    // + delta below cannot overflow.
    if (n < 0 || n > JOYSTICK_NUMBER_LIMIT) {
        mt7_log(MT7_LOG_ERROR, "bindings: joystick number %.24s is out of range", afterWord);
        return std::string("Joystick") + afterWord;
    }
    return "Joystick" + std::to_string(n + delta) + end;
}

// Looks a word up in the same table the lexer uses: a binding's name yields its slot number, a
// word of the format its WORD_ value, and an unknown word -1.
long Keyword_Value(const char *word)
{
    Lexical_Class<long> lexer(BINDINGS_CONFIG_KEYS);
    const Lexical_Token_Table<long> *entry = nullptr;
    return lexer.Is_A_Match(word, &entry) ? entry->Token : -1;
}

// A category outside the named sections, such as the -1 of a slot never read from a file, falls
// back to the movement section.
const char *Category_Name(long category)
{
    if (category >= CATEGORY_SYSTEM && category <= CATEGORY_KEY_TRANSLATION)
        return BINDINGS_CATEGORY_STRINGS[category - CATEGORY_SYSTEM];
    return BINDINGS_CATEGORY_STRINGS[CATEGORY_MOVEMENT - CATEGORY_SYSTEM];
}

} // namespace

// --- names -----------------------------------------------------------------

std::string mt7_BindingsConfig::ToFileForm(const char *control) const
{
    // The pairs come first because they also shift button numbers. Their file names still count
    // joysticks from 1, hence the -1: "Joystick1 Button 1" finds the pair for "Joystick1 Button 0"
    // and becomes "Joystick0 Button 0".
    for (auto *l = m_keyTranslations->GetHead(); l; l = l->next) {
        if (strcasecmp(mt7_Text(l->element->displayName), control) == 0) {
            const char *file = mt7_Text(l->element->fileName);
            if (BindingsFile_Starts_With(file, "Joystick"))
                return Renumber(file + 8, -1);
            return file;
        }
    }
    const char *mouse = mt7_Text(m_mouseLabel), *joystick = mt7_Text(m_joystickLabel);
    // The label gives way to the fixed word "Mouse"; n + 1 also skips the blank after the label.
    // The length test keeps a bare label from being read past its end.
    if (BindingsFile_Starts_With(control, mouse)) {
        const size_t n = strlen(mouse);
        return std::string("Mouse ") + (strlen(control) > n ? control + n + 1 : "");
    }
    if (BindingsFile_Starts_With(control, joystick))
        return Renumber(control + strlen(joystick), -1);
    return control;
}

// The labels first, then the key translations, which number buttons from 1
// as the capture does: one control gets one name whether read or pressed.
std::string mt7_BindingsConfig::ToDisplayForm(const char *control) const
{
    // The reverse of ToFileForm, in the opposite order. With the label "Joystick", "Joystick0
    // Button 0" is first renumbered to "Joystick1 Button 0", the form in which the pairs are
    // stored, and then translated to "Joystick1 Button 1".
    std::string labelled = control;
    const char *joystick = mt7_Text(m_joystickLabel);
    if (BindingsFile_Starts_With(control, "Mouse "))
        labelled = std::string(mt7_Text(m_mouseLabel)) + " " + (control + 6);
    else if (BindingsFile_Starts_With(control, joystick))
        labelled = Renumber(control + strlen(joystick), 1);
    // Cut to what shown can hold, because a name without a pair is copied there as it is.
    labelled.resize(std::min<size_t>(labelled.size(), CONTROL_SIZE - 1));
    char shown[CONTROL_SIZE];
    m_keyTranslations->FindKeyTranslation(shown, labelled.c_str(), sizeof shown - 1);
    shown[sizeof shown - 1] = '\0';
    return shown;
}

// A missing table or entry gives an empty string, so the writers can print the result without a
// test.
std::string mt7_BindingsConfig::StringTableEntry(long index) const
{
    const char *text = m_stringTable ? m_stringTable->GetString(index) : nullptr;
    return text ? text : "";
}

// Tells whether a file-form control is a joystick's hat and, if so, cuts it to "JOYSTICK<k> " so
// that the caller can append a direction label. The buffer must hold CONTROL_SIZE bytes; when the
// answer is false it is left unchanged.
bool mt7_BindingsConfig::IsaPOV(char *control) const
{
    if (!BindingsFile_Starts_With(control, "JOYSTICK") || control[8] == '\0')
        return false;
    char *end = nullptr;
    const long k = strtol(control + 8, &end, 10);
    if (end == control + 8 || k < 0)
        return false;
    // Anything glued to the number is skipped; the control's own name starts after the first blank
    // and must not be empty.
    char *p = end;
    while (*p && *p != ' ')
        ++p;
    if (*p != ' ' || p[1] == '\0')
        return false;
    const char *rest = p + 1;
    const mt7_BindingDevices devices = mt7_QueryBindingDevices();
    // k counts from 0 as in the file, so it indexes hatNames directly. A joystick that is absent
    // or names no hat leaves hat empty.
    const std::string hat =
        (devices.joystickOpened && static_cast<size_t>(k) < devices.hatNames.size()) ? devices.hatNames[k] : "";
    // "POV 0" is the name POVWriteInTextFormat writes when the device gives none, and here a
    // prefix is enough. A named hat must match in full.
    const bool match = hat.empty() ? strncasecmp(rest, "POV 0", 5) == 0 : strcasecmp(rest, hat.c_str()) == 0;
    if (!match)
        return false;
    // Only now may control be overwritten, since rest points into it.
    snprintf(control, CONTROL_SIZE, "JOYSTICK%ld ", k);
    return true;
}

// --- where the files are -----------------------------------------------------

int mt7_BindingsConfig::BindingsConfigPath(char *path, const char *name, long kind) const
{
    const char *type = kind == CATEGORY_CUSTOM        ? ASSET_TYPE_DEFAULTS
                       : kind == CATEGORY_TRANSLATION ? ASSET_TYPE_TRANSLATION
                       : kind == CATEGORY_BINDINGS_DEF ? ASSET_TYPE_BINDINGS_DEF
                                                       : ASSET_TYPE_BINDINGS;
    // bindings.def lies directly in the root; the other kinds have a directory for their type.
    const std::string dir = kind == CATEGORY_BINDINGS_DEF ? "." : mt7_OutputDirectory(m_output, type);
    const std::string ext = Lower(type);
    const char *roots[2] = {vesk_getprefpath(), vesk_getdatapath()};
    // The player's directory is searched before the installed data, so a saved set hides a shipped
    // one of the same name. Defaults are looked for only in the installed data.
    const int first = kind == CATEGORY_CUSTOM ? 1 : 0;
    path[0] = '\0';
    for (int i = first; i < 2; ++i) {
        snprintf(path, BINDINGS_PATH_SIZE, "%s/%s/%s.%s", roots[i], dir.c_str(), name, ext.c_str());
        if (access(path, R_OK) == 0)
            return 0;
    }
    return 3;
}

// Results: 0; 1 without a UI; 2 out of memory; 3 when the file is missing, empty or does not
// parse; 4 for a null name.
int mt7_BindingsConfig::LoadBindingsConfig(const char *name, long kind)
{
    if (!name)
        return 4;
    if (!m_ui)
        return 1;
    char path[BINDINGS_PATH_SIZE];
    if (!Plain_File_Name(name) || BindingsConfigPath(path, name, kind) != 0)
        return 3;
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return 3;
    const long length = _filelength(fd);
    if (length <= 0) {
        close(fd);
        return 3;
    }
    // The extra zeroed byte ends the text for strstr and the lexer, and after a short read the
    // unread remainder is zero as well.
    char *text = static_cast<char *>(calloc(static_cast<size_t>(length) + 1, 1));
    if (!text) {
        close(fd);
        return 2;
    }
    const ssize_t got = read(fd, text, static_cast<size_t>(length));
    close(fd);
    if (got <= 0) {
        free(text);
        return 3;
    }
    char *start = text;
    if (kind != CATEGORY_TRANSLATION) {
        // The joystick names of the [CUSTOM] header must never reach the
        // lexer: parsing starts after the line of the last one.
        int keys = 0;
        // Counts Joystick0, Joystick1 and so on up to the first key that is absent or empty,
        // matching the unbroken numbering WriteInTextFormat produces.
        for (;; ++keys) {
            char key[32], value[260];
            snprintf(key, sizeof key, "Joystick%d", keys);
            GetPrivateProfileString("CUSTOM", key, "", value, sizeof value, path);
            if (value[0] == '\0')
                break;
        }
        if (keys > 0) {
            char last[32];
            // With two joysticks keys is 2, so the line looked for is that of "Joystick1". A
            // header whose last line has no newline has no bindings after it and fails.
            snprintf(last, sizeof last, "Joystick%d", keys - 1);
            char *line = strstr(text, last);
            char *newline = line ? strchr(line, '\n') : nullptr;
            if (!newline) {
                free(text);
                return 3;
            }
            // start points into text, so text remains the pointer to free.
            start = newline;
        }
    }
    // length may exceed what is left after the header; the parser uses it only to size its buffers
    // and finds the end by the terminating zero.
    const int result = ParseBindingsConfig(start, static_cast<unsigned long>(length));
    free(text);
    // Every nonzero parse result is reported as 3. Nothing is rolled back: slots changed before
    // the failure keep their new values.
    return result == 0 ? 0 : 3;
}

// Results: 0; 1 without a UI; 4 for a null name; 7 for an unusable name or a file that could not
// be written; 6 when the writer itself returned an error.
int mt7_BindingsConfig::SaveBindingsConfig(const char *name, const astring &type)
{
    if (!name)
        return 4;
    if (!m_ui)
        return 1;
    if (!Plain_File_Name(name))
        return 7;
    const char *t = mt7_Text(type);
    // Saving goes to the player's directory whatever the type, which is the first place
    // BindingsConfigPath searches for everything but defaults.
    const std::string dir = (strcmp(t, ASSET_TYPE_BINDINGS_DEF) == 0 || !m_output) ? "." : mt7_OutputDirectory(m_output, t);
    char path[BINDINGS_PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s/%s.%s", vesk_getprefpath(), dir.c_str(), name, Lower(t).c_str());
    // Replaced whole: a full disk keeps the last bindings, never a file
    // that stops half-way through a section.
    int result = 0;
    if (!mt7_WriteWhole(path, [this](FILE *f) { return WriteInTextFormat(f); }, &result))
        return result ? 6 : 7;
    return 0;
}

int mt7_BindingsConfig::Read(char *text, unsigned long len)
{
    if (!text)
        return 3;
    return ParseBindingsConfig(text, len);
}

int mt7_BindingsConfig::Write(FILE *file, bool text)
{
    if (!file)
        return 4;
    return text ? WriteInTextFormat(file) : WriteInBinaryFormat(file);
}

// --- writing -----------------------------------------------------------------

void mt7_BindingsConfig::WriteBindingLine(FILE *file, const BindingsConfigNode &slot, const std::string &fileControl)
{
    fprintf(file, "\tBINDINGS \"%s\"\tCONTROL \"%s\"", mt7_Text(slot.command), fileControl.c_str());
    if (mt7_Text(slot.link)[0]) {
        // A link is kept as a display name but the file needs the command, so it is looked up
        // here. A name that no slot carries is written as an empty link.
        const long k = SlotByDisplayName(mt7_Text(slot.link));
        fprintf(file, "\tLINK \"%s\"", k >= 0 ? mt7_Text(m_nodes[k].command) : "");
    }
    // 0x10 alone only says that the binding can be inverted, so it writes nothing.
    if (slot.invert == 0x11)
        fprintf(file, "\tINVERTED");
    // -1 means no sensitivity was set; the word is then left out.
    if (slot.sensitivity > -1.0f)
        fprintf(file, "\tSENSITIVITY %f", slot.sensitivity);
    fprintf(file, "\n");
}

// Writes the joystick header, the fixed modifier lines, one section for each category from
// movement to miscellaneous, and last the hat directions. The hats must stay last and in complete
// groups of four, because ParseBindingsConfig tells their directions apart by counting.
int mt7_BindingsConfig::WriteInTextFormat(FILE *file)
{
    const mt7_BindingDevices devices = mt7_QueryBindingDevices();
    if (devices.joystickOpened) {
        fprintf(file, "[CUSTOM]\n");
        for (size_t i = 0; i < devices.deviceNames.size(); ++i)
            fprintf(file, "Joystick%zu = %s\n", i, devices.deviceNames[i].c_str());
        fprintf(file, "\n");
    }

    // The modifiers' own keys come from the string table, not the slots.
    static const struct { const char *binding; long entry; } fixed[] = {
        {"CTRL", 64}, {"CTRL", 63}, {"ALT", 66}, {"ALT", 65}, {"SHIFT", 68}, {"SHIFT", 67},
    };
    fprintf(file, "SYSTEM\n{\n");
    for (const auto &line : fixed)
        fprintf(file, "\tBINDINGS \"%s\"\tCONTROL \"%s\"\n", line.binding, StringTableEntry(line.entry).c_str());
    fprintf(file, "}\n");

    // Only searched for a match, so this array need not follow the direction order of
    // HAT_BINDINGS.
    const char *hats[4] = {mt7_Text(m_povUp), mt7_Text(m_povDown), mt7_Text(m_povLeft), mt7_Text(m_povRight)};
    for (long category = CATEGORY_MOVEMENT; category <= CATEGORY_MISCELLANEOUS; ++category) {
        fprintf(file, "%s {\n", Category_Name(category));
        for (const BindingsConfigNode &slot : m_nodes) {
            // A slot whose category is -1 or the system section is therefore never written by this
            // loop.
            if (slot.category != category)
                continue;
            const std::string control = ToFileForm(mt7_Text(slot.control));
            // The text after the first blank is the control without its joystick number, which is
            // what the hat labels are compared with.
            const size_t blank = control.find(' ');
            bool hat = false;
            // Only a joystick's control can be a hat ("Page Up" is a key).
            if (blank != std::string::npos && BindingsFile_Starts_With(control.c_str(), "Joystick"))
                for (const char *label : hats)
                    hat = hat || (label[0] && strcasecmp(control.c_str() + blank + 1, label) == 0);
            // A hat direction is left to POVWriteInTextFormat, which gives it the simulation's hat
            // name and its place in the count.
            if (!hat)
                WriteBindingLine(file, slot, control);
        }
        if (category == CATEGORY_MISCELLANEOUS)
            fprintf(file, "\tBINDINGS \"Abort\"\tCONTROL \"%s\"\n", StringTableEntry(69).c_str());
        fprintf(file, "}\n");
    }

    if (devices.joystickOpened) {
        // In direction order, unlike hats above: the index is handed on as the direction and
        // decides the order in the file. h counts joysticks from 1, as on screen.
        const astring *labels[4] = {&m_povUp, &m_povRight, &m_povDown, &m_povLeft};
        for (int h = 1; h <= static_cast<int>(devices.deviceNames.size()); ++h)
            for (long direction = 0; direction < 4; ++direction)
                POVWriteInTextFormat(file, *labels[direction], direction, h);
    }
    return 0;
}

// Writes one hat direction as a small section of its own. The slot is found by its display
// control, and joystick counts from 1 for that search but from 0 in the file.
int mt7_BindingsConfig::POVWriteInTextFormat(FILE *file, const astring &label, long direction, int joystick)
{
    BindingsConfigNode node;
    node.control = ("Joystick" + std::to_string(joystick) + " " + mt7_Text(label)).c_str();
    const bool found = FindBind(&node, FIND_CONTROL) == 0;

    const mt7_BindingDevices devices = mt7_QueryBindingDevices();
    const size_t index = static_cast<size_t>(joystick - 1);
    std::string hat = index < devices.hatNames.size() ? devices.hatNames[index] : "";
    if (hat.empty())
        hat = "POV 0";
    // All four directions get this same control, for instance "JOYSTICK0 POV 0"; only their order
    // in the file distinguishes them.
    const std::string control = "JOYSTICK" + std::to_string(joystick - 1) + " " + hat;

    // An unbound direction must still write an entry, or the parser's count would give the
    // following directions the wrong label.
    if (!found) {
        // The direction then drives the simulation's own hat binding.
        fprintf(file, "MOVEMENT\n{\n\tBINDINGS \"%s\"\tCONTROL \"%s\"\n}\n", HAT_BINDINGS[direction], control.c_str());
        return 0;
    }
    // For right and down with a mate the word is reversed: a slot that is not inverted writes
    // INVERTED, and an inverted one omits it. ParseBindingsConfig undoes this when it reads the
    // hat.
    const bool inverted = node.invert == 0x11;
    // The simulation reads right and down as the positive end of the hat.
    const bool flip = ValidSlot(node.mate) && (direction == 1 || direction == 2);
    // The section is that of the slot's category, so reading the file back restores the category.
    fprintf(file, "%s \n{\n\tBINDINGS \"%s\"\tCONTROL \"%s\"", Category_Name(node.category), mt7_Text(node.command),
            control.c_str());
    if (flip ? !inverted : inverted)
        fprintf(file, "\tINVERTED");
    if (node.sensitivity > -1.0f)
        fprintf(file, "\tSENSITIVITY %f", node.sensitivity);
    fprintf(file, "\n}\n");
    return 0;
}

// --- reading -----------------------------------------------------------------

int mt7_BindingsConfig::ParseBindingsConfig(char *text, unsigned long len)
{
    // Only links and conflicts are cleared for every slot. Controls, display names and
    // sensitivities that the text does not mention keep their current values.
    for (BindingsConfigNode &slot : m_nodes) {
        slot.link = "";
        slot.conflict = -1;
    }
    Lexical_Class<long> lexer(BINDINGS_CONFIG_KEYS);
    char *cursor = text;
    const unsigned long minimum = CONTROL_SIZE;
    // No string can be longer than the text itself, so len + 1 bytes hold any of them with its
    // terminator.
    std::vector<char> value(len + 1 > minimum ? len + 1 : minimum);
    const int size = static_cast<int>(value.size());
    int result = 0;
    // Direction of the next hat entry, in HAT_BINDINGS order. It runs on across sections, since
    // each hat direction is written in a section of its own.
    long hatCounter = 0;
    bool readNext = true;
    long token = 0;
    const astring *hatLabels[4] = {&m_povUp, &m_povRight, &m_povDown, &m_povLeft};

    for (;;) {
        if (readNext)
            token = lexer.Get_Token(&cursor);
        readNext = true;
        // Token 0 alone does not mean the end, because 0 is also a valid slot number; the cursor
        // must be at the terminating zero as well.
        if (token == 0 && *cursor == '\0')
            break;
        if (token == CATEGORY_TRANSLATION) {
            result = ParseTranslation(&cursor, len);
            break;
        }
        // Words between sections are skipped until a section name turns up.
        if (token < CATEGORY_SYSTEM || token > CATEGORY_MISCELLANEOUS)
            continue;
        const long category = token;
        result = 0;
        if (lexer.Get_Token(&cursor) != WORD_OPEN)
            return 8;
        // No slot is chosen yet; until a BINDINGS names one, the other words are read but change
        // nothing.
        long current = -1;
        for (;;) {
            token = lexer.Get_Token(&cursor);
            if (token == 0 && *cursor == '\0')
                break;
            if (token == WORD_BINDINGS) {
                lexer.Get_String(&cursor, value.data(), size);
                const long slot = Keyword_Value(value.data());
                if (slot < 0) {
                    // The rest of the line is skipped, so that its CONTROL does not land on the
                    // slot named before it.
                    while (*cursor && *cursor != '\n' && static_cast<unsigned char>(*cursor) != 0xFF)
                        ++cursor;
                    // The writer adds the "Abort" line itself; it is no
                    // fault of the file that no slot takes it.
                    if (strcasecmp(value.data(), "Abort") != 0)
                        result = 9;
                    continue;
                }
                int hatIndex = -1;
                for (int i = 0; i < 4; ++i)
                    if (strcasecmp(value.data(), HAT_BINDINGS[i]) == 0)
                        hatIndex = i;
                if (hatIndex >= 0) {
                    // An unbound direction uses up its place in the count: after POV_UP the
                    // counter is 1 and the next hat control is taken as right. POV_LEFT ends the
                    // group and returns it to 0. The control that follows is read but not stored.
                    hatCounter = hatIndex == 3 ? 0 : hatCounter + 1;
                    current = slot;
                    lexer.Get_Token(&cursor);
                    lexer.Get_String(&cursor, value.data(), size);
                    continue;
                }
                // A known keyword that is not a slot number, so the strings on its line are read
                // without changing a slot.
                if (!ValidSlot(slot)) {
                    current = -1;
                    continue;
                }
                current = slot;
                BindingsConfigNode &node = m_nodes[slot];
                node.command = value.data();
                node.category = category;
                // A name already given, for instance by the translation file, is kept; the command
                // stands in only where there is none.
                if (!mt7_Text(node.displayName)[0])
                    node.displayName = value.data();
                // Back to not inverted, because a line without INVERTED has to switch off an
                // inversion left from the previous set.
                if (node.invert & 0x10)
                    node.invert = 0x10;
            } else if (token == WORD_CONTROL) {
                lexer.Get_String(&cursor, value.data(), size);
                if (current < 0)
                    continue;
                // IsaPOV may rewrite the text and assumes CONTROL_SIZE bytes, so it works on a
                // copy of that size.
                char control[CONTROL_SIZE];
                snprintf(control, sizeof control, "%s", value.data());
                if (IsaPOV(control)) {
                    BindingsConfigNode &node = m_nodes[current];
                    // A hat's direction comes from its position: the first hat control of a group
                    // is up, then right, down and left. IsaPOV left "JOYSTICK0 ", to which the
                    // direction's label is added.
                    const long direction = hatCounter & 3;
                    strncat(control, mt7_Text(*hatLabels[direction]), sizeof control - strlen(control) - 1);
                    // Right and down start out inverted, the counterpart of flip in
                    // POVWriteInTextFormat; an INVERTED later on the line turns them back to 0x10.
                    if ((direction == 1 || direction == 2) && ValidSlot(node.mate) && (node.invert & 0x10))
                        node.invert = 0x11;
                    hatCounter = (hatCounter + 1) & 3;
                }
                // Translated as it is read: a control this file leaves
                // alone is in display form already, and translating it
                // again would move a button on by one.
                m_nodes[current].control = ToDisplayForm(control).c_str();
            } else if (token == WORD_LINK) {
                lexer.Get_String(&cursor, value.data(), size);
                if (current < 0)
                    continue;
                // The file names the linked binding by command while the slot keeps its display
                // name. An unknown command leaves the link empty.
                BindingsConfigNode node;
                node.command = value.data();
                m_nodes[current].link = FindBind(&node, FIND_COMMAND) == 0 ? node.displayName : astring("");
            } else if (token == WORD_INVERTED) {
                // CONTROL has already advanced the counter, so 2 and 3 here mean that right or
                // down was just read. For those with a mate INVERTED means not inverted;
                // everything else gets 0x11.
                if (current >= 0)
                    m_nodes[current].invert =
                        (ValidSlot(m_nodes[current].mate) && (hatCounter == 2 || hatCounter == 3)) ? 0x10 : 0x11;
            } else if (token == WORD_SENSITIVITY) {
                // Text that is not a number leaves the previous sensitivity in place.
                float sensitivity;
                if (current >= 0 && sscanf(cursor, "%f", &sensitivity) == 1)
                    m_nodes[current].sensitivity = sensitivity;
            } else if (token == WORD_CLOSE || token == WORD_EMPTY) {
                // nothing
            } else {
                // A closing brace does not end this loop; the first word that is not part of a
                // binding line does. That token is kept for the outer loop, which would otherwise
                // miss the section name.
                readNext = false;   // the next section's name, or a stray word
                break;
            }
        }
        if (readNext)
            break;   // the end of the text
    }

    return result;
}

// Reads pairs of a binding's command and the name the screen shows for it, then goes on to the key
// translations. A missing opening brace returns 8.
int mt7_BindingsConfig::ParseTranslation(char **cursor, unsigned long len)
{
    Lexical_Class<long> lexer(BINDINGS_CONFIG_KEYS);
    if (lexer.Get_Token(cursor) != WORD_OPEN)
        return 8;
    std::vector<char> a(len + 1), b(len + 1);
    for (;;) {
        lexer.Get_String(cursor, a.data(), static_cast<int>(a.size()));
        const long value = Keyword_Value(a.data());
        if (value == WORD_EMPTY) {
            lexer.Get_Token(cursor);   // the "}"
            break;
        }
        // The second string is read before the slot is checked, so a pair for a keyword without a
        // slot is passed over whole.
        lexer.Get_String(cursor, b.data(), static_cast<int>(b.size()));
        if (ValidSlot(value))
            m_nodes[value].displayName = b.data();
    }
    return ParseKeyTranslation(cursor, len);
}

// Reads the pairs of file name and display name for controls, then adds generated pairs that shift
// button numbers by one.
int mt7_BindingsConfig::ParseKeyTranslation(char **cursor, unsigned long len)
{
    Lexical_Class<long> lexer(BINDINGS_CONFIG_KEYS);
    for (;;) {
        const long token = lexer.Get_Token(cursor);
        if (token == CATEGORY_KEY_TRANSLATION)
            break;
        // The text ended, or a brace closed, before a key translation section appeared. There is
        // nothing to add, and the generated button pairs are not added either.
        if (token == WORD_CLOSE || (token == 0 && **cursor == '\0'))
            return 0;
    }
    if (lexer.Get_Token(cursor) != WORD_OPEN)
        return 8;
    std::vector<char> a(len + 1), b(len + 1);
    for (;;) {
        lexer.Get_String(cursor, a.data(), static_cast<int>(a.size()));
        if (Keyword_Value(a.data()) == WORD_EMPTY)
            break;
        lexer.Get_String(cursor, b.data(), static_cast<int>(b.size()));
        m_keyTranslations->Push(new BindingsConfigKeyTranslationNode{a.data(), b.data()});
    }
    // Button numbers as the player counts them, found before the file's own.
    const mt7_BindingDevices devices = mt7_QueryBindingDevices();
    if (devices.joystickOpened) {
        for (size_t i = 1; i <= devices.deviceNames.size(); ++i)
            for (int button = 0; button < 32; ++button) {
                // For the first joystick's button 0 the pair is "Joystick1 Button 0" and
                // "Joystick1 Button 1". Both sides number the joystick from 1; ToFileForm and
                // ToDisplayForm convert that number separately.
                const std::string stem = "Joystick" + std::to_string(i) + " Button ";
                m_keyTranslations->Push(new BindingsConfigKeyTranslationNode{
                    (stem + std::to_string(button)).c_str(), (stem + std::to_string(button + 1)).c_str()});
            }
    }
    if (devices.mouseOpened)
        for (int button = 0; button < 5; ++button)
            m_keyTranslations->Push(new BindingsConfigKeyTranslationNode{
                ("Mouse Button " + std::to_string(button)).c_str(), ("Mouse Button " + std::to_string(button + 1)).c_str()});
    return 11;
}
