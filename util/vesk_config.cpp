/*
 * Keeps the program's settings as a linked list of key and value strings, filled from profile
 * files and command-line switches, and reads them back as text, truth values or numbers. Both
 * sources end in vesk_insertconfig, where a later value replaces an earlier one, so the order of
 * calls sets the precedence: vesk_parseargs overrides the profiles when it runs after
 * vesk_initconfig. Options have to be registered before the arguments are parsed. The list, the
 * option table and the default are plain globals without locking.
 */
#include "util/vesk_config.h"
#include "util/vesk_paths.h"

#include "host/game_version.h"
#include "host/mt7_assert.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <strings.h>

namespace {

constexpr int MAX_OPTIONS = 255;
constexpr int BUILTIN_OPTIONS = 6;
constexpr int PROFILE_LINE = 8191;   // 8190 characters and the terminator
const char PROFILE_FILE[] = "userprofile.txt";

// The table is in glibc's long-option layout so getopt_long_only takes it
// as it is; the entry after the last option stays all zero.
struct option g_options[MAX_OPTIONS + 1] = {
    {"help", 0, nullptr, 'h'},
    {"version", 0, nullptr, 'v'},
    {"fullscreen", 0, nullptr, 'f'},
    {"windowed", 0, nullptr, 'w'},
    {"nosound", 0, nullptr, 's'},
    {"nocdrom", 0, nullptr, 'c'},
};
// Shares its index with g_options, so an option's entries in both must be set together. A null
// entry prints no help text.
const char *g_help[MAX_OPTIONS] = {
    "Display this help message",
    "Display the game version",
    "Run the game fullscreen",
    "Run the game in a window",
    "Do not access the soundcard",
    "Do not access the CD-ROM",
};
int g_option_count = BUILTIN_OPTIONS;

struct Config_Entry {
    char *key;
    char *value;
    Config_Entry *next;
};
Config_Entry *g_first = nullptr;
Config_Entry *g_last = nullptr;
char *g_default = nullptr;

char *copy_string(const char *s)
{
    // Null stays null, and the number and truth readers turn it into 0.
    if (!s)
        return nullptr;
    char *c = strdup(s);
    MT7_ASSERT_MSG(c, "vesk_config", "vesk_insertconfig: out of memory");
    return c;
}

Config_Entry *config_find_entry(const char *key)
{
    for (Config_Entry *e = g_first; e; e = e->next)
        if (strcasecmp(e->key, key) == 0)
            return e;
    return nullptr;
}

bool is_blank(char c)
{
    // isspace needs a value in unsigned char range, and a plain char above 127 may be negative.
    return isspace(static_cast<unsigned char>(c)) != 0;
}

// One profile line: "key = value", blanks around both trimmed.
void read_profile_line(char *line)
{
    while (is_blank(*line))
        ++line;
    // The first '=' splits the line, so "a = b=c" stores "b=c" under "a". A line without one is
    // skipped.
    char *equals = strchr(line, '=');
    if (!equals)
        return;
    char *key_end = equals;
    while (key_end > line && is_blank(key_end[-1]))
        --key_end;
    *key_end = '\0';
    char *value = equals + 1;
    while (is_blank(*value))
        ++value;
    // Trimming the end also removes the newline that fgets leaves in the buffer.
    char *value_end = value + strlen(value);
    while (value_end > value && is_blank(value_end[-1]))
        --value_end;
    *value_end = '\0';
    // A line with an empty key or value stores nothing, so it cannot clear a setting made earlier.
    if (*line && *value)
        vesk_insertconfig(line, value);
}

}  // namespace

void vesk_readprofile(const char *file)
{
    FILE *f = fopen(file, "r");
    if (!f)
        return;
    static char line[PROFILE_LINE];
    while (fgets(line, sizeof line, f))
        read_profile_line(line);
    fclose(f);
}

extern "C" {

void vesk_registeroption(const char *name, char letter, const char *help)
{
    // The count is at most 254 past this test, so the all-zero entry written below lands at index
    // 255 at the latest, the last one in the table. getopt needs that entry to find the end.
    if (g_option_count >= MAX_OPTIONS || !name)
        return;
    struct option &o = g_options[g_option_count];
    o.name = copy_string(name);
    o.has_arg = 0;
    o.flag = nullptr;
    o.val = static_cast<signed char>(letter);
    // Unlike the name, the help text is not copied, so it must live as long as the table does.
    g_help[g_option_count] = help;
    ++g_option_count;
    g_options[g_option_count] = {nullptr, 0, nullptr, 0};
}

void vesk_printusage(const char *program, const char *usageTail)
{
    printf("mt7: a mech-combat game, its menus and its mission simulation.\n");
    printf("For help with the game, see the README that came with it.\n");
    printf("Settings may also be given in userprofile.txt in the\n");
    printf("preference directory, one \"key = value\" per line.\n");
    printf("\n");
    printf("Usage: %s [options]\n", program ? program : "");

    size_t longest = 0;
    for (int i = 0; i < g_option_count; ++i)
        if (strlen(g_options[i].name) > longest)
            longest = strlen(g_options[i].name);
    size_t width = longest + 4;

    for (int i = 0; i < g_option_count; ++i) {
        const struct option &o = g_options[i];
        printf("     [");
        // A letterless option gets five blanks, the width of "-h | ", which keeps the names in one
        // column.
        if (o.val)
            printf("-%c | ", o.val);
        else
            printf("     ");
        printf("--%s", o.name);
        printf("]");
        if (g_help[i]) {
            // Lines up the help texts: with "fullscreen" the longest name, width is 14, so "help"
            // is followed by 11 blanks and "fullscreen" by 5, both ending at column 15 of the name
            // field.
            size_t blanks = width - strlen(o.name) + 1;
            printf("%*s%s", static_cast<int>(blanks), "", g_help[i]);
        }
        printf("\n");
    }
    if (usageTail)
        printf("%s", usageTail);
    printf("\n");
}

int vesk_parseargs(int argc, char **argv, const char *usageTail)
{
    // The short letters in table order; a letterless option ends the string.
    char letters[MAX_OPTIONS + 1];
    // The built-in options alone give "hvfwsc"; with no colon after a letter, none of them takes
    // an argument.
    int n = 0;
    for (int i = 0; i < g_option_count; ++i) {
        letters[n] = static_cast<char>(g_options[i].val);
        if (letters[n] == '\0')
            break;
        ++n;
    }
    letters[n] = '\0';

    const char *program = argc > 0 && argv[0] ? argv[0] : "";
    for (;;) {
        // Every flag is null, so this returns the option's val, '?' for an unknown option and -1
        // at the end. The "only" form also takes long names after a single dash, as in -windowed.
        int c = getopt_long_only(argc, argv, letters, g_options, nullptr);
        if (c == -1)
            return -1;
        if (c == 'h') {
            vesk_printusage(program, usageTail);
            exit(0);
        }
        if (c == 'v') {
            printf("%s", game_version);
            printf("Built with glibc-%d.%d\n", 2, 1);
            exit(0);
        }
        int match = -1;
        for (int i = 0; i < g_option_count && match < 0; ++i)
            if (g_options[i].val == c)
                match = i;
        if (match < 0) {
            vesk_printusage(program, usageTail);
            exit(0);
        }
        // The setting goes by the long name whichever form was typed: -w matches entry 3 and
        // stores "1" under "windowed".
        vesk_insertconfig(g_options[match].name, "1");
    }
}

int vesk_initconfig(void)
{
    // Set before the home directory test, so the default is in place even when this returns 0.
    vesk_configdefault("");
    const char *home = vesk_gethomedir();
    if (!home)
        return 0;
    char file[VESK_PATH_SIZE];
    snprintf(file, sizeof file, "%s/.vesk/%s", home, PROFILE_FILE);
    vesk_readprofile(file);
    snprintf(file, sizeof file, "%s/%s", vesk_getprefpath(), PROFILE_FILE);
    vesk_readprofile(file);
    return 1;
}

void vesk_configdefault(const char *value)
{
    free(g_default);
    g_default = copy_string(value);
}

void vesk_insertconfig(const char *key, const char *value)
{
    if (!key)
        return;
    if (Config_Entry *e = config_find_entry(key)) {
        // Copied before the old value is freed, so value may be the very pointer
        // vesk_getconfig_str returned for this key.
        char *copy = copy_string(value);
        free(e->value);
        e->value = copy;
        return;
    }
    Config_Entry *e = static_cast<Config_Entry *>(malloc(sizeof(Config_Entry)));
    MT7_ASSERT_MSG(e, "vesk_config", "vesk_insertconfig: out of memory");
    e->key = copy_string(key);
    e->value = copy_string(value);
    e->next = nullptr;
    if (g_last)
        g_last->next = e;
    else
        g_first = e;
    g_last = e;
}

const char *vesk_getconfig_str(const char *key)
{
    Config_Entry *e = key ? config_find_entry(key) : nullptr;
    // The list keeps ownership: the pointer holds until the same key is inserted again or, for the
    // default, until vesk_configdefault is called.
    return e ? e->value : g_default;
}

int vesk_getconfig_bool(const char *key)
{
    const char *s = vesk_getconfig_str(key);
    if (!s)
        return 0;
    // Text outside this list counts as true, so "2" and "maybe" do as well as "yes". Case is
    // ignored.
    static const char *const false_words[] = {"false", "no", "off", "0", ""};
    for (const char *w : false_words)
        if (strcasecmp(s, w) == 0)
            return 0;
    return 1;
}

int vesk_getconfig_int(const char *key)
{
    const char *s = vesk_getconfig_str(key);
    if (!s)
        return 0;
    // Reading stops at the first character that is not part of the number: "12px" gives 12 and
    // "on" gives 0.
    long v = strtol(s, nullptr, 10);
    // The value is a C int on every platform; out-of-range text saturates.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double vesk_getconfig_float(const char *key)
{
    const char *s = vesk_getconfig_str(key);
    // Text that does not start with a number gives 0.0. strtod takes its decimal point from the
    // current locale.
    return s ? strtod(s, nullptr) : 0.0;
}

}  // extern "C"
