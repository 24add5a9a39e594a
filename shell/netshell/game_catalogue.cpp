/*
 * Builds the lobby's mission lists and gear list from files and answers lookups in them by value,
 * name or position. The constructor makes the lists first, then hands each world file it finds to
 * AddMission, which reads the mission block and the briefing and puts a copy into the list of each
 * type flagged. The gear list starts with values only: gears come later through AddGear, and
 * AddVariant works on the gear added last, so the order of those calls matters. Lookups answer -1
 * or null when there is no catalogue or no such entry.
 */
#include "shell/netshell/game_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "host/mt7_log.h"
#include "host/win32_find.h"
#include "shell/netshell/record_packing.h"
#include "util/byte_cursor.h"

ns_GameSpecs *g_gamespecs = nullptr;
ns_GameSpecs::Missions *ns_GameSpecs::missions[ns_GameSpecs::TYPE_COUNT + 1] = {};
ns_GameSpecs::Gears *ns_GameSpecs::gears = nullptr;

namespace {

const char *const MISSION_FOLDER = "mission/";
const char *const GEAR_LIST = "mstrgear.bin";

// The world file's mission block as the lobby reads it.
const size_t MISSION_BLOCK_SIZE = 267;
// The lobby type flags lie this far past the briefing name's terminator.
const size_t FLAGS_AFTER_BRIEFING = 66;
// SimData's world field holds 12 characters: a longer name cannot be played.
const size_t WORLD_NAME_MAX = 12;
// The first line of a zero-gravity mission's briefing.
const char *const ZERO_G_LINE = "<space>\n";
// Counts the terminator too, so the code takes one less: 13 characters.
const int ZERO_G_LINE_READ = 14;

// Lobby type flag bits, in the order a mission is added to the lists.
struct Type_Flag {
    uint32_t bit;
    ns_GameSpecs::Type type;
};
// Bits and types do not run in parallel: flags 0x0C hold 0x04 and 0x08, which puts the mission
// into lists 0 and 3.
const Type_Flag TYPE_FLAGS[] = {{0x01, 1}, {0x04, 0}, {0x08, 3}, {0x10, 2}, {0x20, 4}};

// The position of the first item that matches, or -1.
template <class T, class Match>
int Index_Of(const std::list<T *> &items, Match match)
{
    int i = 0;
    for (const T *item : items) {
        // A null item matches nothing but is still counted, so the result stays a position that
        // std::next can reach in the same list.
        if (item && match(*item))
            return i;
        ++i;
    }
    return -1;
}

bool Valid_Type(ns_GameSpecs::Type type)
{
    return type >= 0 && type < ns_GameSpecs::TYPE_COUNT;
}

// The whole file, or false when it does not open or read.
bool Read_Whole(const std::string &path, const char *mode, std::vector<uint8_t> &out)
{
    FILE *f = fopen(path.c_str(), mode);
    if (!f)
        return false;
    out.clear();
    uint8_t chunk[4096];
    size_t n;
    // fread gives 0 at the end and on an error alike; ferror below tells them apart. An empty file
    // counts as read.
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The values of the gear records of a gear master list's bytes; false when
// the list does not read to the end of its gear records.
bool Read_Gear_Values(const std::vector<uint8_t> &file, std::vector<uint32_t> &values)
{
    // Two words come first, the second being the length of the body. The body holds two counted
    // runs of length-prefixed records: the first run is skipped, and each record of the second
    // gives its first word as a value.
    Byte_Cursor in(file.data(), file.size());
    uint32_t first = 0, n = 0, skipped = 0, count = 0;
    if (!in.Read_U32(first) || !in.Read_U32(n))
        return false;
    // A file cut short keeps the values before the cut.
    Byte_Cursor body(in.Here(), std::min<size_t>(n, in.Left()));
    body.Read_U32(skipped);
    for (uint32_t i = 0; i < skipped && !body.Failed(); ++i) {
        uint32_t length = 0;
        if (body.Read_U32(length))
            body.Skip(length);
    }
    body.Read_U32(count);
    for (uint32_t i = 0; i < count && !body.Failed(); ++i) {
        uint32_t length = 0, value = 0;
        if (!body.Read_U32(length) || !body.Has(length))
            return false;
        // The value is read through a cursor that ends with the record, so a record of fewer than
        // four bytes fails instead of taking bytes of the next one.
        Byte_Cursor record(body.Here(), length);
        if (!record.Read_U32(value))
            return false;
        values.push_back(value);
        body.Skip(length);
    }
    return !body.Failed();
}

// A briefing file's name is a plain name inside "mission/".
bool Briefing_Name_Is_Plain(const char *name)
{
    // The name comes out of the world file and is appended to the folder, so separators of both
    // kinds and the two dot names are refused, as is an empty name.
    return name[0] && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

std::string Lower_Case(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

char *Copy_Briefing(const uint8_t *bytes, size_t n)
{
    // From malloc, because Mission releases its briefing with free.
    char *text = static_cast<char *>(malloc(n + 1));
    if (!text)
        return nullptr;
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (n)
        memcpy(text, bytes, n);
    text[n] = '\0';
    return text;
}

// Reads the briefing into the mission: a first line "<space>" (any case)
// marks a zero-gravity mission and is not part of the text, which then also
// loses its last byte.
void Read_Briefing(const char *briefingName, ns_GameSpecs::Mission &mission)
{
    if (!Briefing_Name_Is_Plain(briefingName)) {
        // An empty name is no error: the mission simply has no briefing, and nothing is logged.
        if (briefingName[0])
            mt7_log(MT7_LOG_ERROR, "lobby: mission %s names a briefing outside %s; none taken", mission.fileName,
                    MISSION_FOLDER);
        return;
    }
    std::vector<uint8_t> file;
    if (!Read_Whole(Lower_Case(std::string(MISSION_FOLDER) + briefingName), "rb", file))
        return;
    const size_t marker = strlen(ZERO_G_LINE);
    // The first line as a read of at most 13 characters takes it.
    size_t line = 0;
    while (line < file.size() && line < static_cast<size_t>(ZERO_G_LINE_READ - 1)) {
        if (file[line++] == '\n')
            break;
    }
    // The newline is part of the line, and the file is read in binary: "<space>" ended by "\r\n"
    // is 9 characters, not 8, and does not count as the marker.
    const std::string first(file.begin(), file.begin() + static_cast<long>(line));
    if (first.size() == marker && Lower_Case(first) == ZERO_G_LINE) {
        mission.zeroG = true;
        // The marker is 8 bytes, so a file of 20 gives 11 bytes of text from offset 8. A file of
        // just the marker gives an empty text.
        const size_t rest = file.size() > marker ? file.size() - marker - 1 : 0;
        mission.briefing = Copy_Briefing(file.data() + marker, rest);
    } else {
        mission.briefing = Copy_Briefing(file.data(), file.size());
    }
}

// The mission block's display name, briefing name and type flags; false
// when the world file does not reach its block.
bool Read_Mission_Block(const std::vector<uint8_t> &file, ns_GameSpecs::Mission &mission, std::string &briefing,
                        uint32_t &flags)
{
    Byte_Cursor in(file.data(), file.size());
    uint32_t crc = 0, unused = 0, section = 0;
    if (!in.Read_U32(crc) || !in.Read_U32(unused) || !in.Read_U32(section))
        return false;
    // Added in 64 bits: 0xFFFFFFFC + 8 would wrap to 4 in 32 bits and pass the test below.
    const uint64_t start = static_cast<uint64_t>(section) + 8;
    if (start >= file.size())
        return false;
    // The block as read: what the file holds of its 267 bytes, the rest zero.
    uint8_t block[MISSION_BLOCK_SIZE] = {};
    memcpy(block, file.data() + start, std::min<uint64_t>(MISSION_BLOCK_SIZE, file.size() - start));
    const char *text = reinterpret_cast<const char *>(block);
    const size_t name = strnlen(text, MISSION_BLOCK_SIZE);
    if (name + 1 >= MISSION_BLOCK_SIZE)
        return false;
    // The position of the briefing name's terminator. With a display name of 5 characters and a
    // briefing name of 9 it is 6 + 9 = 15, and the flags lie at 81. The four flag bytes must still
    // fit into the 267, so this position can be 197 at most.
    const size_t after = name + 1 + strnlen(text + name + 1, MISSION_BLOCK_SIZE - name - 1);
    const size_t at = after + FLAGS_AFTER_BRIEFING;
    if (at + 4 > MISSION_BLOCK_SIZE)
        return false;
    mission.crc = crc;
    ns_CopyText(mission.name.text, sizeof mission.name.text, text);
    briefing.assign(text + name + 1, after - name - 1);
    Byte_Cursor(block + at, 4).Read_U32(flags);
    return true;
}

}   // namespace

// ---- names, gears, missions -------------------------------------------------

ns_GameSpecs::Name::Name(const char *value)
{
    ns_CopyText(text, sizeof text, value);
}

bool ns_GameSpecs::Name::Equals(const Name *other) const
{
    return other && strcmp(text, other->text) == 0;
}

bool ns_GameSpecs::Name::Equals(const char *other) const
{
    return other && strcmp(text, other) == 0;
}

bool ns_GameSpecs::Gear::Equals(const Gear *other) const
{
    return other && crc == other->crc && name.Equals(&other->name);
}

ns_GameSpecs::Variant *ns_GameSpecs::Gear::GetVariant(long index)
{
    if (index < 0 || index >= static_cast<long>(m_items.size()))
        return nullptr;
    return *std::next(m_items.begin(), index);
}

ns_GameSpecs::Mission::Mission() : zeroG(false), crc(0), briefing(nullptr)
{
    fileName[0] = '\0';
}

// Delegates to the default constructor first, so that the assignment finds a null briefing to free
// rather than an unset pointer.
ns_GameSpecs::Mission::Mission(const Mission &other) : Mission()
{
    *this = other;
}

ns_GameSpecs::Mission &ns_GameSpecs::Mission::operator=(const Mission &other)
{
    // Needed because the old briefing is freed before the other's is copied; on itself that would
    // copy freed memory.
    if (this == &other)
        return *this;
    name = other.name;
    zeroG = other.zeroG;
    crc = other.crc;
    memcpy(fileName, other.fileName, sizeof fileName);
    free(briefing);
    briefing = other.briefing ? Copy_Briefing(reinterpret_cast<const uint8_t *>(other.briefing), strlen(other.briefing))
                              : nullptr;
    return *this;
}

ns_GameSpecs::Mission::~Mission()
{
    free(briefing);
}

// Without the file crcs stays empty, and ValueAt then makes up a value for each gear. After a
// partial read the values already taken are kept.
ns_GameSpecs::Gears::Gears()
{
    std::vector<uint8_t> file;
    if (!Read_Whole(GEAR_LIST, "rb", file))
        return;
    if (!Read_Gear_Values(file, crcs))
        mt7_log(MT7_LOG_ERROR, "lobby: %s does not read; gears past its %zu values get values of their own",
                GEAR_LIST, crcs.size());
}

uint32_t ns_GameSpecs::Gears::ValueAt(size_t index) const
{
    if (index < crcs.size())
        return crcs[index];
    // Counting down from the top, the values the file does not hold.
    size_t beyond = index - crcs.size();
    // With file values 5 and 0xFFFFFFFF, position 2 skips the taken 0xFFFFFFFF and gets
    // 0xFFFFFFFE; position 3 gets 0xFFFFFFFD. Skipping keeps made-up values apart from the file's.
    for (uint32_t value = 0xFFFFFFFFu;; --value) {
        if (std::find(crcs.begin(), crcs.end(), value) != crcs.end())
            continue;
        if (beyond-- == 0)
            return value;
    }
}

void ns_GameSpecs::Gears::AddGear(const char *name)
{
    Gear *gear = new Gear;
    gear->name = Name(name);
    // The value belongs to the place the gear would take at the end of the list, so gears must be
    // added in the order of the file's records.
    gear->crc = ValueAt(m_items.size());
    for (Gear *&item : m_items) {
        if (item && item->Equals(gear)) {
            // Replaced in place, so the positions of the other gears do not shift. The old gear is
            // freed, its variants' list with it.
            delete item;
            item = gear;
            return;
        }
    }
    m_items.push_back(gear);
}

void ns_GameSpecs::Gears::AddVariant(const char *name, bool stock)
{
    if (m_items.empty() || !m_items.back())
        return;
    Gear *gear = m_items.back();
    // A name the gear already has only gets its stock flag changed; no second row appears.
    for (Variant *v : gear->m_items) {
        if (v && v->name.Equals(name)) {
            v->stock = stock;
            return;
        }
    }
    Variant *v = new Variant;
    v->name = Name(name);
    v->stock = stock;
    gear->m_items.push_back(v);
}

// ---- the catalogue ---------------------------------------------------------------

ns_GameSpecs::ns_GameSpecs()
{
    // Before the search, because AddMission adds only to lists that exist.
    for (int t = 0; t < TYPE_COUNT; ++t)
        missions[t] = new Missions;
    missions[TYPE_COUNT] = nullptr;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile("mission/*.ann", &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            AddMission(found.cFileName);
        while (FindNextFile(find, &found));
        FindClose(find);
    }
    gears = new Gears;
}

ns_GameSpecs::~ns_GameSpecs()
{
    // Runs over the extra last slot too, where deleting null does nothing. The pointers are
    // cleared because the static lookups test them.
    for (Missions *&list : missions) {
        delete list;
        list = nullptr;
    }
    delete gears;
    gears = nullptr;
}

void ns_GameSpecs::AddMission(const char *fileName)
{
    if (!fileName)
        return;
    // The extension counts: "mission1.ann" has exactly 12 characters and passes.
    if (strlen(fileName) > WORLD_NAME_MAX) {
        mt7_log(MT7_LOG_ERROR, "lobby: world %s skipped: its name is longer than %zu characters", fileName,
                WORLD_NAME_MAX);
        return;
    }
    std::vector<uint8_t> file;
    if (!Read_Whole(std::string(MISSION_FOLDER) + fileName, "rb", file))
        return;
    Mission mission;
    std::string briefing;
    uint32_t flags = 0;
    if (!Read_Mission_Block(file, mission, briefing, flags)) {
        mt7_log(MT7_LOG_ERROR, "lobby: world %s skipped: no mission block", fileName);
        return;
    }
    // Set before the briefing is read, whose error message names the mission by it.
    ns_CopyText(mission.fileName, sizeof mission.fileName, fileName);
    Read_Briefing(briefing.c_str(), mission);
    // Each list gets a mission of its own with its own copy of the briefing, so the lists can be
    // freed independently.
    for (const Type_Flag &f : TYPE_FLAGS)
        if ((flags & f.bit) && missions[f.type])
            missions[f.type]->m_items.push_back(new Mission(mission));
}

int ns_GameSpecs::GetMissionIndex(long crc, Type type)
{
    if (!Valid_Type(type) || !missions[type])
        return -1;
    // Compared as 32-bit values, because a checksum above 0x7FFFFFFF can arrive as a negative
    // long: -2 finds 0xFFFFFFFE.
    return Index_Of(missions[type]->m_items, [crc](const Mission &m) { return m.crc == static_cast<uint32_t>(crc); });
}

// Null past the last mission, which callers can use as the end when they count up from 0.
ns_GameSpecs::Mission *ns_GameSpecs::GetMission(long index, Type type)
{
    if (!Valid_Type(type) || !missions[type] || index < 0 || index >= static_cast<long>(missions[type]->m_items.size()))
        return nullptr;
    return *std::next(missions[type]->m_items.begin(), index);
}

int ns_GameSpecs::GetGearIndex(long crc)
{
    if (!gears)
        return -1;
    return Index_Of(gears->m_items, [crc](const Gear &g) { return g.crc == static_cast<uint32_t>(crc); });
}

int ns_GameSpecs::GetGearIndex(const char *name)
{
    if (!gears || !name)
        return -1;
    return Index_Of(gears->m_items, [name](const Gear &g) { return g.name.Equals(name); });
}

int ns_GameSpecs::GetVariantIndex(int gear, const char *name)
{
    Gear *g = GetGear(gear);
    if (!g || !name)
        return -1;
    return Index_Of(g->m_items, [name](const Variant &v) { return v.name.Equals(name); });
}

ns_GameSpecs::Gear *ns_GameSpecs::GetGear(long index)
{
    if (!gears || index < 0 || index >= static_cast<long>(gears->m_items.size()))
        return nullptr;
    return *std::next(gears->m_items.begin(), index);
}

int ns_GameSpecs::GearCount()
{
    return gears ? static_cast<int>(gears->m_items.size()) : 0;
}
