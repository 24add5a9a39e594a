// The item cache's records, opening and closing, the search directories of
// "where.ini", the language letter of "lang.ini" and the fetch operations.
#include "util/syscache_local.h"

#include "util/arraylist.h"
#include "util/processor.h"
#include "util/vesk_paths.h"

#include "host/crt_helpers.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "host/win32.h"

#include <atomic>
#include <cctype>
#include <cpuid.h>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

const char SYSCACHE_UNIT[] = "syscache";
const char WHERE_FILE[] = "where.ini";
const char LANGUAGE_FILE[] = "lang.ini";
const char LANGUAGE_KEY[] = "language =";
const char INTEL_VENDOR[] = "GenuineIntel";
constexpr char DEFAULT_LANGUAGE = 'X';
constexpr int TEXT_LINE_SIZE = 256;   // 255 characters and the terminator
constexpr int PATH_SIZE = VESK_PATH_SIZE + 64;
constexpr int WHERE_NAME_MAX = 4095;

// ---- Records ---------------------------------------------------------------

CACHE_GLOBALS *new_record()
{
    // The zeroed record reads as closed: no type cache, no where list, no open project, which is
    // what FirstCache tests for.
    CACHE_GLOBALS *g = static_cast<CACHE_GLOBALS *>(calloc(1, sizeof(CACHE_GLOBALS)));
    MT7_ASSERT_MSG(g, SYSCACHE_UNIT, "c_gbls");
    return g;
}

void free_record(CACHE_GLOBALS *g)
{
    if (!g)
        return;
    // A thread that ends without LastCache would otherwise leave its items.
    if (g->typeCache || g->whereList || g->projectOpen)
        LastCache();
    free(g);
}

// The one record shared by the whole process, used until CreateCacheGlobals switches to a record
// per thread.
CACHE_GLOBALS *g_process_record = nullptr;
#ifndef MT7_SHELL_BUILD
// No destructor is registered with the key, so a thread's record is not freed when the thread
// ends; the thread has to call FreeCacheGlobals itself.
GPrivate g_record_key = G_PRIVATE_INIT(nullptr);
std::atomic<bool> g_key_created{false};
#endif

// ---- Files -----------------------------------------------------------------

// Reads a regular file whole into a block with a terminating zero; false
// when it does not open.
bool cache_read_item_file(const char *path, void **block, unsigned int *size)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    struct stat st;
    long length = _filelength(_fileno(f));
    // Opening a directory for reading can succeed, so the file type is tested as well. The upper
    // bound exists because sizes are handed to callers as int.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || length < 0 || length > INT32_MAX) {
        fclose(f);
        return false;
    }
    // A short read leaves zeros rather than old heap bytes.
    char *data = static_cast<char *>(calloc(static_cast<size_t>(length) + 1, 1));
    MT7_ASSERT_MSG(data, SYSCACHE_UNIT, "item");
    size_t got = fread(data, 1, static_cast<size_t>(length), f);
    (void)got;
    fclose(f);
    *block = data;
    *size = static_cast<unsigned int>(length);
    return true;
}

// Formats a candidate file name and reads it; a name too long for the
// buffer is not tried.
bool try_file(void **block, unsigned int *size, const char *format, ...) __attribute__((format(printf, 3, 4)));
bool try_file(void **block, unsigned int *size, const char *format, ...)
{
    char path[PATH_SIZE];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(path, sizeof path, format, args);
    va_end(args);
    // The result of vsnprintf is the length the full name needs, so a value of sizeof path or more
    // means it was cut.
    return n >= 0 && n < static_cast<int>(sizeof path) && cache_read_item_file(path, block, size);
}

// Item names come from data files: one with a path separator could reach
// outside the directories searched, so it names no item.
bool safe_key(const char *name, const char *type)
{
    if (strpbrk(name, "/\\") || strpbrk(type, "/\\")) {
        mt7_log(MT7_LOG_ERROR, "item cache: refused item name %s.%s", name, type);
        return false;
    }
    return true;
}

// ---- The where file --------------------------------------------------------

void free_where_node(void *item)
{
    WHERE_NODE *node = static_cast<WHERE_NODE *>(item);
    ArrayList_Free(node->list, nullptr);
    free(node);
}

WHERE_NODE *find_where(CACHE_GLOBALS *g, const char *type)
{
    for (int i = 0; g->whereList && i < g->whereList->count; ++i) {
        WHERE_NODE *node = static_cast<WHERE_NODE *>(g->whereList->items[i]);
        if (strcasecmp(node->type, type) == 0)
            return node;
    }
    return nullptr;
}

// Finds or creates the node of a type. A type named on several lines gathers its directories in
// one node, in file order. Null means the list is full.
WHERE_NODE *where_node(CACHE_GLOBALS *g, const char *type)
{
    if (WHERE_NODE *node = find_where(g, type))
        return node;
    if (g->whereList->count >= g->whereList->capacity) {
        mt7_log(MT7_LOG_ERROR, "item cache: %s: more than %d types, %s passed over", WHERE_FILE,
                CACHE_MAX_WHERE_TYPES, type);
        return nullptr;
    }
    WHERE_NODE *node = static_cast<WHERE_NODE *>(calloc(1, sizeof(WHERE_NODE)));
    MT7_ASSERT_MSG(node, SYSCACHE_UNIT, "node");
    // A longer type is cut to the key's size (the node came zeroed, so it stays terminated).
    memcpy(node->type, type, strnlen(type, sizeof node->type - 1));
    node->list = ArrayList_Calloc(CACHE_MAX_WHERE_DIRS);
    MT7_ASSERT_MSG(node->list, SYSCACHE_UNIT, "node->list");
    ArrayList_Add(g->whereList, node, nullptr);
    return node;
}

void add_where_directory(WHERE_NODE *node, const char *directory)
{
    while (*directory == ' ' || *directory == '\t')
        ++directory;
    if (!*directory)
        return;
    char *copy = strdup(directory);
    MT7_ASSERT_MSG(copy, SYSCACHE_UNIT, "node->list");
    if (!ArrayList_Add(node->list, copy, nullptr)) {
        mt7_log(MT7_LOG_ERROR, "item cache: %s: more than %d directories for %s, %s passed over", WHERE_FILE,
                CACHE_MAX_WHERE_DIRS, node->type, directory);
        free(copy);
    }
}

void trim_end(char *line)
{
    size_t n = strlen(line);
    while (n > 0 && strchr(" \t\r\n", line[n - 1]))
        line[--n] = '\0';
}

// "type = dir; dir; ..."
void read_where_line(CACHE_GLOBALS *g, char *line)
{
    // From "wav = sounds; music" this makes the type "wav" with the directories "sounds" and
    // "music". The line is cut at the equals sign and the type at its first blank, so a line that
    // begins with a blank has an empty type and is ignored.
    trim_end(line);
    char *equals = strchr(line, '=');
    if (line[0] == '#' || !equals)
        return;
    *equals = '\0';
    line[strcspn(line, " \t")] = '\0';
    WHERE_NODE *node = line[0] ? where_node(g, line) : nullptr;
    if (!node)
        return;
    char *save = nullptr;
    for (char *d = strtok_r(equals + 1, ";", &save); d; d = strtok_r(nullptr, ";", &save))
        add_where_directory(node, d);
}

void read_where_file(CACHE_GLOBALS *g)
{
    // Made before the file is opened, so a missing file leaves an empty list and where_node can
    // count on having one.
    g->whereList = ArrayList_Calloc(CACHE_MAX_WHERE_TYPES);
    MT7_ASSERT_MSG(g->whereList, SYSCACHE_UNIT, "c_gbls->whereList");
    FILE *f = fopen(WHERE_FILE, "r");
    if (!f)
        return;
    char line[TEXT_LINE_SIZE];
    while (Read_Text_Line(f, line, sizeof line))
        read_where_line(g, line);
    fclose(f);
}

void free_where_list(CACHE_GLOBALS *g)
{
    g->whereList = ArrayList_Free(g->whereList, free_where_node);
}

// The where search; bases are the two roots tried for each directory.
bool search_where(CACHE_GLOBALS *g, const char *name, const char *type, void **block, unsigned int *size)
{
    WHERE_NODE *node = find_where(g, type);
    if (!node)
        return false;
    char lowerName[WHERE_NAME_MAX + 1];
    char lowerType[WHERE_NAME_MAX + 1];
    snprintf(lowerName, sizeof lowerName, "%s", name);
    snprintf(lowerType, sizeof lowerType, "%s", type);
    strlwr(lowerName);
    strlwr(lowerType);
#ifdef MT7_SHELL_BUILD
    const char *bases[2] = {vesk_getprefpath(), vesk_getdatapath()};
#else
    const char *bases[2] = {vesk_getprefpath(), "."};
#endif
    // Directories are tried in file order, each under both roots, and the name with the language
    // letter goes first. For BOOM.WAV, directory "sounds" and letter X, that is sounds/boom.wavX
    // and sounds/boom.wav under the preference path, then the same two under the second root.
    for (int i = 0; i < node->list->count; ++i) {
        const char *dir = static_cast<const char *>(node->list->items[i]);
        for (const char *base : bases) {
            if (try_file(block, size, "%s/%s/%s.%s%c", base, dir, lowerName, lowerType, g->language) ||
                try_file(block, size, "%s/%s/%s.%s", base, dir, lowerName, lowerType))
                return true;
        }
    }
    return false;
}

// ---- Fetching --------------------------------------------------------------

// Steps 3 and 4 of a miss: the loose files, in the deliverable's order.
bool search_files(CACHE_GLOBALS *g, const char *nameKey, const char *typeKey, void **block, unsigned int *size)
{
    char name[CACHE_KEY_NAME_SIZE];
    char type[CACHE_KEY_TYPE_SIZE];
    snprintf(name, sizeof name, "%s", nameKey);
    snprintf(type, sizeof type, "%s", typeKey);
    strlwr(name);
    strlwr(type);
    const char *pref = vesk_getprefpath();
#ifdef MT7_SHELL_BUILD
    const char *data = vesk_getdatapath();
    return try_file(block, size, "%s/%s.%s", pref, name, type) ||
           try_file(block, size, "%s/%s.%s%c", data, name, type, g->language) ||
           try_file(block, size, "%s/%s.%s", data, name, type);
#else
    // The letter is lowered here, whereas search_where uses it as a capital.
    char letter = static_cast<char>(tolower(static_cast<unsigned char>(g->language)));
    // The first file that opens wins. Both names with the language letter come before both plain
    // ones, so a localized file in the current directory beats a plain one in the preference path.
    return try_file(block, size, "%s/%s.%s%c", pref, name, type, letter) ||
           try_file(block, size, "%s.%s%c", name, type, letter) ||
           try_file(block, size, "%s/%s.%s", pref, name, type) ||
           try_file(block, size, "%s.%s", name, type);
#endif
}

bool load_from_project(CACHE_GLOBALS *g, char *nameKey, char *typeKey, void **block, unsigned int *size)
{
    if (!g->projectOpen)
        return false;
    *block = LoadPrjItem(nameKey, typeKey, size);
    return *block != nullptr;
}

// Adds a found block to the store and reports its size.
void *keep(CACHE_GLOBALS *g, void *block, const char *name, const char *type, unsigned int count, int *size)
{
    if (!Store_Item(g, block, name, type, count))
        return nullptr;
    if (size)
        *size = static_cast<int>(count);
    return block;
}

// Steps 1 and 2 of every fetch: the scratch copies in capitals and the
// lookup. Null keys when the name cannot name an item.
void *lookup(CACHE_GLOBALS *g, Cache_Entry_Point entry, const char *name, const char *type, char **nameKey,
             char **typeKey, unsigned int *count)
{
    // Each entry point has its own scratch keys. UseAndProcess still needs its keys after the
    // process callback, and a UseItemEx call made inside that callback does not overwrite them.
    CACHE_SCRATCH &s = g->scratch[entry];
    snprintf(s.name, sizeof s.name, "%s", name ? name : "");
    snprintf(s.type, sizeof s.type, "%s", type ? type : "");
    strupr(s.name);
    strupr(s.type);
    *nameKey = nullptr;
    *typeKey = nullptr;
    if (!safe_key(s.name, s.type))
        return nullptr;
    *nameKey = s.name;
    *typeKey = s.type;
    return Find_Cached_Item(g, s.name, s.type, count);
}

// UseItemEx and its project-only form: the cache, then on a miss the files,
// the project and the where directories (or the project alone).
void *fetch(Cache_Entry_Point entry, const char *name, const char *type, int *size, bool projectOnly)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    char *nameKey, *typeKey;
    unsigned int count = 0;
    if (void *hit = lookup(g, entry, name, type, &nameKey, &typeKey, &count)) {
        if (size)
            *size = static_cast<int>(count);
        return hit;
    }
    if (!nameKey)
        return nullptr;
    // Read again on each miss, so a changed language file takes effect for items not yet in the
    // cache.
    g->language = GetLanguageCode();
    void *block = nullptr;
    // Loose files come before the project, and the project before the where directories, so a
    // loose file overrides a project item of the same name.
    bool found = projectOnly ? load_from_project(g, nameKey, typeKey, &block, &count)
                             : search_files(g, nameKey, typeKey, &block, &count) ||
                                   load_from_project(g, nameKey, typeKey, &block, &count) ||
                                   search_where(g, nameKey, typeKey, &block, &count);
    return found ? keep(g, block, nameKey, typeKey, count, size) : nullptr;
}

// The processor's vendor words, when the processor tells them.
void read_vendor(char *cpuID)
{
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return;
    // The processor returns its vendor name in the order EBX, EDX, ECX: "Genu", "ineI", "ntel".
    memcpy(cpuID, &ebx, 4);
    memcpy(cpuID + 4, &edx, 4);
    memcpy(cpuID + 8, &ecx, 4);
}

void choose_timer(CACHE_GLOBALS *g)
{
    // The zeros end the twelve vendor characters as a string. If no vendor is read, the comparison
    // below fails and GetTimeWrap is chosen.
    memset(g->cpuID, 0, sizeof g->cpuID);
#ifdef MT7_SHELL_BUILD
    read_vendor(g->cpuID);
#else
    if (IsIntel(nullptr, nullptr, nullptr))
        read_vendor(g->cpuID);
#endif
    g->useRDTSC = strcasecmp(g->cpuID, INTEL_VENDOR) == 0;
    g->timer_fn = g->useRDTSC ? GetRDTSC : GetTimeWrap;
}

}  // namespace

// Returns the calling thread's record, or the process record before CreateCacheGlobals, and
// creates it on first use.
CACHE_GLOBALS *GetCacheGlobals(void)
{
#ifndef MT7_SHELL_BUILD
    if (g_key_created.load()) {
        CACHE_GLOBALS *g = static_cast<CACHE_GLOBALS *>(g_private_get(&g_record_key));
        if (!g) {
            g = new_record();
            g_private_set(&g_record_key, g);
        }
        return g;
    }
#endif
    if (!g_process_record)
        g_process_record = new_record();
    return g_process_record;
}

extern "C" {

// Call this before any other use of the cache: items already stored in the process record are no
// longer found once threads have their own.
void CreateCacheGlobals(void)
{
#ifndef MT7_SHELL_BUILD
    g_key_created.store(true);
#endif
}

void FreeCacheGlobals(void)
{
#ifndef MT7_SHELL_BUILD
    if (g_key_created.load()) {
        // The slot is cleared only after the record is freed, because LastCache looks the record
        // up through it.
        free_record(static_cast<CACHE_GLOBALS *>(g_private_get(&g_record_key)));
        g_private_set(&g_record_key, nullptr);
        return;
    }
#endif
    CACHE_GLOBALS *g = g_process_record;
    g_process_record = nullptr;
    free_record(g);
}

void FreeCacheTLS(void)
{
    FreeCacheGlobals();
}

// Opens the cache for the current record and closes it first if it is already open. A project that
// does not open is no failure here: projectOpen stays 0 and fetches skip that step. The result is
// that of InitTypeCache alone.
int FirstCache(char *project, const char *typeFile)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    if (g->typeCache || g->whereList || g->projectOpen)
        LastCache();
    choose_timer(g);
    g->projectOpen = project ? FirstPrjFile(project, AddItemToCache, GetLanguageCode()) : 0;
    read_where_file(g);
    return InitTypeCache(typeFile);
}

void LastCache(void)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    Free_Type_Cache(g);
    free_where_list(g);
    if (g->projectOpen)
        LastPrjFile();
    g->projectOpen = 0;
}

void *UseItemEx(char *name, char *type, int *size)
{
    return fetch(SCRATCH_USE, name, type, size, false);
}

// The cache is still asked first, so an item that UseItemEx loaded from a loose file is returned
// here too.
void *UseItemExFromProjectFileOnly(char *name, char *type, int *size)
{
    return fetch(SCRATCH_USE_PROJECT, name, type, size, true);
}

// Differs from UseItemEx in its search: the name in capitals in the current directory, then the
// project if one is open, or else the where directories, but not both. A hit returns the stored
// object without calling process again.
void *UseAndProcess(char *name, char *type, Cache_Process process, Cache_Free freeFunc)
{
    CACHE_GLOBALS *g = GetCacheGlobals();
    char *nameKey, *typeKey;
    unsigned int count = 0;
    if (void *hit = lookup(g, SCRATCH_USE_AND_PROCESS, name, type, &nameKey, &typeKey, &count))
        return hit;
    if (!nameKey)
        return nullptr;
    void *block = nullptr;
    bool found = try_file(&block, &count, "%s.%s", nameKey, typeKey);
    if (!found)
        found = g->projectOpen ? load_from_project(g, nameKey, typeKey, &block, &count)
                               : search_where(g, nameKey, typeKey, &block, &count);
    if (!found)
        return nullptr;
    if (process) {
        size_t processed = count;
        // When process returns an object, the raw block is freed here, so process must neither
        // free it nor return it. Null keeps the raw block as the item.
        if (void *object = process(block, &processed)) {
            free(block);
            block = object;
            count = static_cast<unsigned int>(processed);
        }
    }
    // The free function belongs to the type, not the item, so a later call with the same type
    // replaces it.
    if (TYPE_NODE *t = Find_Or_Add_Type(g, typeKey))
        t->freeFunc = freeFunc;
    return keep(g, block, nameKey, typeKey, count, nullptr);
}

char GetLanguageCode(void)
{
    FILE *f = fopen(LANGUAGE_FILE, "r");
    if (!f)
        return DEFAULT_LANGUAGE;
    char line[TEXT_LINE_SIZE] = {};
    bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    // Only the first line counts, and the key must match exactly, case included. The last
    // character that is not blank is the letter: "language = e" gives E. The key ends in "=", so
    // the trimmed line is not empty.
    if (!read || !strstr(line, LANGUAGE_KEY))
        return DEFAULT_LANGUAGE;
    trim_end(line);
    unsigned char letter = static_cast<unsigned char>(line[strlen(line) - 1]);
    // "language =" with nothing after it names no language.
    return isalpha(letter) ? static_cast<char>(toupper(letter)) : DEFAULT_LANGUAGE;
}

// Splits at the first dot: "door.wav.old" gives "door" and "wav.old". With a null type nothing is
// written and the result is the length of the name part, here 4; otherwise it is the name pointer.
// Both buffers must be large enough, as no size is passed.
intptr_t SplitFileType(const char *file, char *name, char *type)
{
    const char *dot = strchr(file, '.');
    size_t length = dot ? static_cast<size_t>(dot - file) : strlen(file);
    if (!type)
        return static_cast<intptr_t>(length);
    memcpy(name, file, length);
    name[length] = '\0';
    strcpy(type, dot ? dot + 1 : "");
    return reinterpret_cast<intptr_t>(name);
}

#ifdef MT7_SHELL_BUILD
int IsIntel(void)
{
    return 1;
}
#else
// Tells the architecture and not the maker, which is why choose_timer still compares the vendor
// name. The three pointers are ignored.
int IsIntel(unsigned int *, unsigned int *, unsigned int *)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? 1 : 0;
}
#endif

uint64_t GetRDTSC(void)
{
    return Cpu_Time_Stamp();
}

// Milliseconds from a 32-bit counter that wraps after about 49.7 days; the wider return type does
// not change that.
uint64_t GetTimeWrap(void)
{
    return timeGetTime();
}

}  // extern "C"
