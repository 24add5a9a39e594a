/*
 * Gives access to the two halves of the transfer block, prints the block for debugging and reads a
 * path out of a simulation save. The dump goes from the game type down to pilots and their
 * weapons, holding counts to the array sizes before it loops. The save reader walks the file in
 * order, and each step runs only if the one before it succeeded.
 */
#include "shell/transfer_block.h"

#include "common/core/debug_output.h"
#include "util/byte_cursor.h"

#include <cstdint>

ShellData *mt7_GetShellDataTransfer(DataTransfer *transfer)
{
    // The result points into the block itself, so writes through it change the block and it lasts
    // only as long as the block does.
    return transfer ? &transfer->shellData : nullptr;
}

SimData *mt7_GetSimDataTransfer(DataTransfer *transfer)
{
    return transfer ? &transfer->simData : nullptr;
}

namespace {

const char *Game_Type_Name(int32_t type)
{
    switch (type) {
    case GAME_SINGLE_PLAYER: return "GAME_SINGLE_PLAYER";
    case GAME_SINGLE_PLAYER_TRAINING: return "GAME_SINGLE_PLAYER_TRAINING";
    case GAME_SINGLE_PLAYER_PAST: return "GAME_SINGLE_PLAYER_PAST";
    case GAME_INSTANT_ACTION: return "GAME_INSTANT_ACTION";
    case GAME_MULTI_PLAYER: return "GAME_MULTI_PLAYER";
    default: return "GAME_UNKNOWN_TYPE";
    }
}

// A count read from the block, held to what its array holds.
int Clamp_Count(int32_t count, int limit)
{
    // With a limit of 8, a count of -3 becomes 0 and 12 becomes 8, so a loop up to the result
    // stays inside the array.
    return count < 0 ? 0 : count > limit ? limit : count;
}

// The precision of "%.*s" must be an int, hence the cast; it also stops the print at the text's
// length.
template <size_t Size, size_t MaxChars>
int Text_Length(const dt_Text<Size, MaxChars> &text)
{
    return static_cast<int>(text.length());
}

void Dump_Weapon(const dt_GearHardPoint &weapon)
{
    DEBUG_printf("Wpn: token = %d, fileName = %.*s, fileIndex = %d\n", weapon.token,
                 Text_Length(weapon.fileName), weapon.fileName.c_str(), weapon.fileIndex);
    DEBUG_printf("ammo = %d, hptype = %d\n", weapon.ammo, weapon.hardPointType);
}

void Dump_Pilot(int index, const dt_Pilot &pilot)
{
    const dt_Gear &gear = pilot.gear;
    const dt_GearVariant &variant = gear.variant;
    DEBUG_printf("Pilot %d\n", index);
    DEBUG_printf("name = %.*s\n", Text_Length(pilot.name), pilot.name.c_str());
    DEBUG_printf("chassis = %.*s: chassis index = %d\n", Text_Length(gear.chassis), gear.chassis.c_str(),
                 gear.chassisIndex);
    DEBUG_printf("variant = %.*s\n", Text_Length(variant.name), variant.name.c_str());
    DEBUG_printf("Weapons: nWeapons = %d; activeWeapon = %d\n", variant.nWeapons, variant.activeWeapon);
    // The line above prints the count as stored, while the loop uses the clamped one, so a bad
    // count still shows in the dump.
    int weapons = Clamp_Count(variant.nWeapons, DT_MAX_WEAPONS);
    for (int i = 0; i < weapons; ++i)
        Dump_Weapon(variant.weapons[i]);
    DEBUG_printf("iruv = %2.2f, radar = %2.2f\n", variant.iruv, variant.radar);
    DEBUG_printf("heat = %2.2f, motion = %2.2f, mag = %2.2f\n", variant.heat, variant.motion, variant.mag);
    DEBUG_printf("sensors = %d, fire control = %d, armor = %d\n", variant.sensors, variant.fireControl,
                 variant.armor);
    DEBUG_printf("size = %d, maneuver = %d\n", variant.size, variant.maneuver);
    DEBUG_printf("movement1 = %d, movement2 = %d\n", variant.movement1, variant.movement2);
    // Two words of eight hex digits run together: perks 1 and flaws 2 print as 0X0000000100000002.
    DEBUG_printf("0X%08X%08X\n", variant.perks, variant.flaws);
}

}  // namespace

extern "C" void DumpDataTransfer(DataTransfer *transfer)
{
    const SimData *sim = mt7_GetSimDataTransfer(transfer);
    if (!sim)
        return;
    DEBUG_printf("%s\n", Game_Type_Name(sim->gameType));
    DEBUG_printf("netAPI = 0X%08X\n", sim->netAPI);
    DEBUG_printf("mission = %.*s\n", Text_Length(sim->world), sim->world.c_str());
    // Only this game type goes on to the pilots; training and past missions end here too.
    if (sim->gameType != GAME_SINGLE_PLAYER)
        return;
    const dt_SinglePlayer &single = sim->mission.singlePlayer;
    DEBUG_printf("nPilots = %d\n", single.nPilots);
    int pilots = Clamp_Count(single.nPilots, DT_MAX_PILOTS);
    for (int i = 0; i < pilots; ++i)
        Dump_Pilot(i, single.pilots[i]);
}

namespace {

// Moves past one zero-terminated string; false at the end of the file.
bool Skip_String(FILE *file)
{
    for (;;) {
        // Kept as an int so that a byte of 255 is not mistaken for EOF.
        int c = fgetc(file);
        if (c == EOF)
            return false;
        if (c == '\0')
            return true;
    }
}

}  // namespace

void GetLastShellSaveFromANNFile(char *out, FILE *file)
{
    if (!out || !file)
        return;
    // The word at byte 8 is the length of a section; the path follows that
    // many bytes after the word, and one string further on.
    uint8_t word[4];
    // Stays 0 if any step fails, which leaves out as an empty string. A full read of 64 bytes
    // gives up its last byte to the terminator.
    size_t got = 0;
    if (fseek(file, 8, SEEK_SET) == 0 && fread(word, 1, sizeof word, file) == sizeof word) {
        uint32_t length = 0;
        Byte_Cursor(word, sizeof word).Read_U32(length);
        // A seek past the end can succeed, so it is Skip_String that notices a length too large
        // for the file. With a length of 100 the seek goes from byte 12 to 112, and a string of 3
        // characters and its zero puts the path at 116.
        if (fseek(file, static_cast<long>(length), SEEK_CUR) == 0 && Skip_String(file))
            got = fread(out, 1, ANN_SHELL_SAVE_PATH_SIZE, file);
    }
    // Whatever could be read stays, and always ends inside the buffer.
    out[got < ANN_SHELL_SAVE_PATH_SIZE ? got : ANN_SHELL_SAVE_PATH_SIZE - 1] = '\0';
}
