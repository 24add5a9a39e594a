// The master lists of gears and weapons, and the mission's text files.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"

namespace {

const char GEAR_MASTER_LIST[] = "mstrgear.bin";
const char WEAPON_MASTER_LIST[] = "mstrwpns.bin";
const int LINE_SIZE = 1023;
const int HUD_TEXT_BASE = 1800;

uint32_t Word(const char *at)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(at);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// Reads the envelope: the checksum, then N and N content bytes, kept as one
// buffer of N + 4 bytes that holds N first. False when the file does not
// open or is shorter than it says; the checksum is then compared over the
// buffer's first N bytes (its last four content bytes are not covered).
bool Read_Envelope(const char *name, char *&buffer, uint32_t &length, bool &checked)
{
    checked = false;
    FILE *file = fopen(name, "rb");
    if (!file)
        return false;
    char head[8];
    bool ok = fread(head, 1, 8, file) == 8;
    uint32_t crc = ok ? Word(head) : 0;
    length = ok ? Word(head + 4) : 0;
    // A length below 4 leaves nothing to check; one past the file's end is
    // caught by the read.
    ok = ok && length >= 4 && length < 0x40000000u;
    if (ok) {
        delete[] buffer;
        buffer = new char[length + 4];
        memcpy(buffer, head + 4, 4);
        ok = fread(buffer + 4, 1, length, file) == length;
    }
    fclose(file);
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "%s: truncated", name);
        return false;
    }
    checked = dp_crc32(reinterpret_cast<const unsigned char *>(buffer), static_cast<int>(length)) == crc;
    if (!checked)
        mt7_log(MT7_LOG_ERROR, "%s: checksum mismatch", name);
    return true;
}

} // namespace

bool CWorld::LoadGearMasterList()
{
    // A table of an earlier load points into the buffer about to go.
    delete[] GearDefinitions;
    delete[] GearDefinitionSizes;
    GearDefinitions = nullptr;
    GearDefinitionSizes = nullptr;
    GearCount = 0;
    uint32_t length = 0;
    bool checked = false;
    if (!Read_Envelope(GEAR_MASTER_LIST, GearMasterBuffer, length, checked) || !checked)
        return false;
    // Walk the content (bytes 4 .. length + 4 of the buffer); every size
    // must stay inside it.
    const uint32_t end = length + 4;
    uint32_t at = 4;
    auto take = [&](uint32_t &out) {
        if (end - at < 4)
            return false;
        out = Word(GearMasterBuffer + at);
        at += 4;
        return true;
    };
    uint32_t skipped = 0, count = 0, size = 0;
    if (!take(skipped))
        return false;
    for (uint32_t i = 0; i < skipped; ++i) {
        if (!take(size) || end - at < size) {
            mt7_log(MT7_LOG_ERROR, "%s: a block passes the end", GEAR_MASTER_LIST);
            return false;
        }
        at += size;
    }
    if (!take(count) || count > (end - at) / 4) {
        mt7_log(MT7_LOG_ERROR, "%s: bad gear count", GEAR_MASTER_LIST);
        return false;
    }
    GearDefinitions = new char *[count + 1]();
    GearDefinitionSizes = new int[count + 1]();
    GearCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!take(size) || end - at < size) {
            mt7_log(MT7_LOG_ERROR, "%s: gear %u passes the end", GEAR_MASTER_LIST, i + 1);
            GearCount = 0;
            return false;
        }
        GearDefinitions[i] = GearMasterBuffer + at;
        GearDefinitionSizes[i] = static_cast<int>(size);
        at += size;
    }
    GearCount = static_cast<int>(count);
    return true;
}

bool CWorld::LoadWeaponMasterList()
{
    delete[] WeaponMasterTable;
    WeaponMasterTable = nullptr;
    WeaponCount = 0;
    uint32_t length = 0;
    bool checked = false;
    Weapon_Records_Remove(WeaponMasterBuffer, 1);
    if (!Read_Envelope(WEAPON_MASTER_LIST, WeaponMasterBuffer, length, checked) || !checked)
        return false;
    const uint32_t end = length + 4;
    uint32_t count = Word(WeaponMasterBuffer + 4);
    if (count > (end - 8) / 4) {
        mt7_log(MT7_LOG_ERROR, "%s: bad weapon count", WEAPON_MASTER_LIST);
        return false;
    }
    WeaponMasterTable = new char *[count + 1]();
    WeaponCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = Word(WeaponMasterBuffer + 8 + 4 * i);
        // Offsets count from the length field, which is the buffer's start.
        if (offset < 8 + 4 * count || offset >= end) {
            mt7_log(MT7_LOG_ERROR, "%s: weapon %u lies outside the file", WEAPON_MASTER_LIST, i + 1);
            return false;
        }
        WeaponMasterTable[i] = WeaponMasterBuffer + offset;
    }
    // Each record is read no further than the end of the list.
    Weapon_Records_Add(WeaponMasterBuffer, length + 4);
    WeaponCount = static_cast<int>(count);
    return true;
}

namespace {

// Reads "number: text" lines into `store(n, text)` for numbers below
// `count`; `trim` removes trailing spaces.
template <class Store>
void Read_Text_Lines(FILE *file, int count, bool trim, Store store)
{
    char line[LINE_SIZE];
    while (fgets(line, sizeof line, file)) {
        // A line that does not begin with a number is skipped, and so is
        // one whose number lies outside the table.
        int number;
        if (sscanf(line, "%d", &number) != 1 || number < 0 || number >= count)
            continue;
        char *colon = strchr(line, ':');
        if (!colon)
            continue;
        char *text = colon + 1;
        for (char *c = text; *c; ++c)
            if (*c == '\n')
                *c = 0;
        if (!*text)
            continue;
        if (trim) {
            size_t n = strlen(text);
            while (n > 0 && text[n - 1] == ' ')
                text[--n] = 0;
        }
        store(number, text);
    }
}

} // namespace

void CWorld::LoadUserText(char *name)
{
    if (!name)
        return;
    const char *dir = Config ? Config->GetMissionsPath() : nullptr;
    FILE *file = fopen(dir ? Make_File_Name(dir, name) : name, "rt");
    if (!file)
        return;
    Read_Text_Lines(file, USER_TEXT_COUNT, false, [this](int n, const char *text) { SetText(n, text); });
    fclose(file);
}

void CWorld::LoadIDText(char *name)
{
    if (name) {
        const char *dir = Config ? Config->GetObjectsPath() : nullptr;
        if (FILE *file = fopen(dir ? Make_File_Name(dir, name) : name, "rt")) {
            Read_Text_Lines(file, ID_TEXT_COUNT, true, [this](int n, const char *text) { SetIDText(n, text); });
            fclose(file);
        }
    }
    InitializeUserHudText();
}

void CWorld::InitializeUserHudText()
{
    hud_text_initialized = true;
    for (int i = 0; i < USER_HUD_STRING_COUNT; ++i) {
        free(UserHudStrings[i]);
        if (const char *text = LookupIDText(HUD_TEXT_BASE + i)) {
            UserHudStrings[i] = strdup(text);
        } else {
            char label[16];
            snprintf(label, sizeof label, "T%d", i);
            UserHudStrings[i] = strdup(label);
        }
    }
}
