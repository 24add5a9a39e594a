// The transfer block as both deliverables see it: what the front end writes
// through its accessors is read back at the byte offsets by which the
// simulation and the lobby address the block, and the reverse for what the
// simulation writes back.
#include "shell/transfer_block.h"

#include "common/core/debug_output.h"
#include "gameobjs/world/shell_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Byte offsets of the block's parts, as the simulation counts them.
const size_t SHELL = 4096;
// ShellData takes the 224 bytes from 4096 up to here.
const size_t SIM = 4320;
// 4812 is SIM + 492. The game types lay their own records over this same area, so a block holds
// the fields of one of them at a time.
const size_t MISSION = 4812;   // SimData's game-type area
// A pilot is 16 bytes of name, 32 bytes of gear head and a 520-byte variant: 16 + 32 + 520 = 568.
const size_t PILOT = 568;
const size_t GEAR_IN_PILOT = 16;
// Before the variant come 13 bytes of chassis name, 15 of camouflage name and the 4-byte chassis
// index: 13 + 15 + 4 = 32.
const size_t VARIANT_IN_GEAR = 32;
// A weapon is a 4-byte token, a file name padded to 16 bytes and five 4-byte numbers.
const size_t WEAPON = 40;

// The fill also covers the padding between fields. A value other than zero lets a test tell bytes
// that were never written from bytes written as zero.
std::unique_ptr<DataTransfer> New_Block(uint8_t fill = 0)
{
    auto block = std::make_unique<DataTransfer>();
    memset(block.get(), fill, sizeof(DataTransfer));
    return block;
}

const uint8_t *Bytes(const DataTransfer &block)
{
    return reinterpret_cast<const uint8_t *>(&block);
}

// Copies the bytes out instead of casting the pointer, so an offset need not be aligned for T and
// no aliasing rule is broken.
template <typename T>
T At(const DataTransfer &block, size_t offset)
{
    T value;
    memcpy(&value, Bytes(block) + offset, sizeof value);
    return value;
}

// A field, where the block's readers find it, and how a side writes it.
enum Kind { I32, U8, U16, F32, F64, TEXT };
// One row of the layout table. Only one of the two writers is set, chosen by kind: writeText for
// TEXT and write for the numbers; calling the empty one would throw.
struct Field {
    std::string name;
    size_t at;            // byte offset in the block
    Kind kind;
    // The terminator is not counted, so the field takes maxChars + 1 bytes in the block.
    size_t maxChars = 0;  // TEXT: the most the field keeps
    std::function<void(DataTransfer &, uint32_t)> write;
    std::function<void(DataTransfer &, const char *)> writeText;
};

Field Number(std::string name, size_t at, Kind kind, std::function<void(DataTransfer &, uint32_t)> write)
{
    return Field{std::move(name), at, kind, 0, std::move(write), nullptr};
}

Field Text(std::string name, size_t at, size_t maxChars, std::function<void(DataTransfer &, const char *)> write)
{
    return Field{std::move(name), at, TEXT, maxChars, nullptr, std::move(write)};
}

// A text longer than any field, different for every row.
std::string Long_Text(size_t row)
{
    std::string text;
    // The alphabet runs round from a start that moves seven letters per row: row 0 begins with a,
    // row 1 with h, row 2 with o. 220 characters are more than the longest field here, which keeps
    // 199.
    for (size_t i = 0; text.size() < 220; ++i)
        text += static_cast<char>('a' + (row * 7 + i) % 26);
    return text;
}

// Derived from the row alone, so the check can work it out again without storing it: row 2 gives
// 1006. Narrow fields keep the low bits, so row 0 is 1000 in a 32-bit field and 232 in an 8-bit
// one.
uint32_t Value(size_t row) { return 1000 + static_cast<uint32_t>(row) * 3; }

// Gives each row its own value by its place in the list, so Expect_All must be handed the same
// list in the same order.
void Write_All(DataTransfer &block, const std::vector<Field> &fields)
{
    for (size_t row = 0; row < fields.size(); ++row) {
        if (fields[row].kind == TEXT)
            fields[row].writeText(block, Long_Text(row).c_str());
        else
            fields[row].write(block, Value(row));
    }
}

// Every field holds what was written to it, after all were written (so that
// two fields sharing bytes show).
void Expect_All(const DataTransfer &block, const std::vector<Field> &fields)
{
    for (size_t row = 0; row < fields.size(); ++row) {
        const Field &f = fields[row];
        // Names the field and its offset in each failure, as the checks below are shared by the
        // whole table.
        SCOPED_TRACE(f.name + " at " + std::to_string(f.at));
        uint32_t v = Value(row);
        switch (f.kind) {
        case I32: EXPECT_EQ(At<int32_t>(block, f.at), static_cast<int32_t>(v)); break;
        case U8: EXPECT_EQ(At<uint8_t>(block, f.at), static_cast<uint8_t>(v)); break;
        case U16: EXPECT_EQ(At<uint16_t>(block, f.at), static_cast<uint16_t>(v)); break;
        // The float writers add 0.5 to the number, so a field written as a whole number or read as
        // an integer does not match. Values of this size plus a half are exact in a float.
        case F32: EXPECT_EQ(At<float>(block, f.at), static_cast<float>(v) + 0.5f); break;
        case F64: EXPECT_EQ(At<double>(block, f.at), v + 0.25); break;
        case TEXT: {
            // Looks at one byte more than the field may keep: if the terminator were missing, the
            // string would come out one character too long and the comparison would fail.
            const char *text = reinterpret_cast<const char *>(Bytes(block) + f.at);
            EXPECT_EQ(std::string(text, strnlen(text, f.maxChars + 1)), Long_Text(row).substr(0, f.maxChars));
            break;
        }
        }
    }
}

// The fields of one gear, at its offset in the block; `gear` finds the
// record through the front end's accessors.
void Add_Gear_Fields(std::vector<Field> &fields, const std::string &name, size_t at,
                     std::function<dt_Gear &(DataTransfer &)> gear)
{
    // The accessors are captured by value, each building on the one before, because the rows are
    // stored and called long after this function has returned.
    auto variant = [gear](DataTransfer &b) -> dt_GearVariant & { return gear(b).variant; };
    size_t v = at + VARIANT_IN_GEAR;
    // Chassis keeps 12 characters and a terminator, so camouflage starts at byte 13; its 14
    // characters and terminator end at 28, where the chassis index is aligned without padding.
    fields.push_back(Text(name + ".chassis", at, 12, [gear](DataTransfer &b, const char *t) { gear(b).chassis.Set(t); }));
    fields.push_back(Text(name + ".camouflage", at + 13, 14, [gear](DataTransfer &b, const char *t) { gear(b).camouflage.Set(t); }));
    fields.push_back(Number(name + ".chassisIndex", at + 28, I32, [gear](DataTransfer &b, uint32_t x) { gear(b).chassisIndex = x; }));
    fields.push_back(Text(name + ".variant", v, 12, [variant](DataTransfer &b, const char *t) { variant(b).name.Set(t); }));
    fields.push_back(Number(name + ".nWeapons", v + 16, I32, [variant](DataTransfer &b, uint32_t x) { variant(b).nWeapons = x; }));
    fields.push_back(Number(name + ".activeWeapon", v + 20, I32, [variant](DataTransfer &b, uint32_t x) { variant(b).activeWeapon = x; }));
    for (int k = 0; k < DT_MAX_WEAPONS; ++k) {
        // Weapon k lies 40 * k bytes after the first: weapon 2 is at v + 24 + 80 = v + 104. Seven
        // of them end at 24 + 280 = 304, where the ratings start.
        size_t w = v + 24 + WEAPON * k;
        std::string wn = name + ".weapon" + std::to_string(k);
        auto weapon = [variant, k](DataTransfer &b) -> dt_GearHardPoint & { return variant(b).weapons[k]; };
        fields.push_back(Number(wn + ".token", w, I32, [weapon](DataTransfer &b, uint32_t x) { weapon(b).token = x; }));
        fields.push_back(Text(wn + ".fileName", w + 4, 12, [weapon](DataTransfer &b, const char *t) { weapon(b).fileName.Set(t); }));
        fields.push_back(Number(wn + ".fileIndex", w + 20, I32, [weapon](DataTransfer &b, uint32_t x) { weapon(b).fileIndex = x; }));
        fields.push_back(Number(wn + ".ammo", w + 24, I32, [weapon](DataTransfer &b, uint32_t x) { weapon(b).ammo = x; }));
        fields.push_back(Number(wn + ".maxAmmo", w + 28, I32, [weapon](DataTransfer &b, uint32_t x) { weapon(b).maxAmmo = x; }));
        fields.push_back(Number(wn + ".hardPointType", w + 32, I32, [weapon](DataTransfer &b, uint32_t x) { weapon(b).hardPointType = x; }));
        fields.push_back(Number(wn + ".damaged", w + 36, I32, [weapon](DataTransfer &b, uint32_t x) { weapon(b).damaged = x; }));
    }
    // A rating is either a float or a 32-bit integer; one of the two member pointers is set and
    // the other is null, and that choice also decides the kind of the row.
    struct Rating { const char *name; size_t offset; float dt_GearVariant::*f; int32_t dt_GearVariant::*i; };
    const Rating ratings[] = {
        {"iruv", 304, &dt_GearVariant::iruv, nullptr},
        {"radar", 308, &dt_GearVariant::radar, nullptr},
        {"heat", 312, &dt_GearVariant::heat, nullptr},
        {"motion", 316, &dt_GearVariant::motion, nullptr},
        {"mag", 320, &dt_GearVariant::mag, nullptr},
        {"sensors", 324, nullptr, &dt_GearVariant::sensors},
        {"fireControl", 328, nullptr, &dt_GearVariant::fireControl},
        {"armor", 332, nullptr, &dt_GearVariant::armor},
        {"size", 336, nullptr, &dt_GearVariant::size},
        {"maneuver", 340, nullptr, &dt_GearVariant::maneuver},
        {"movement1", 344, nullptr, &dt_GearVariant::movement1},
        {"movement2", 348, nullptr, &dt_GearVariant::movement2},
    };
    for (const Rating &r : ratings) {
        // The loop variable is gone when the row is written, so the member pointer is copied into
        // the writer.
        if (r.f)
            fields.push_back(Number(name + "." + r.name, v + r.offset, F32,
                                    [variant, f = r.f](DataTransfer &b, uint32_t x) { variant(b).*f = x + 0.5f; }));
        else
            fields.push_back(Number(name + "." + r.name, v + r.offset, I32,
                                    [variant, i = r.i](DataTransfer &b, uint32_t x) { variant(b).*i = x; }));
    }
    fields.push_back(Number(name + ".perks", v + 352, I32, [variant](DataTransfer &b, uint32_t x) { variant(b).perks = x; }));
    fields.push_back(Number(name + ".flaws", v + 356, I32, [variant](DataTransfer &b, uint32_t x) { variant(b).flaws = x; }));
    // A single byte at 360; the saved damage state that follows starts at 364 and has a test of
    // its own.
    fields.push_back(Number(name + ".stateSaved", v + 360, U8, [variant](DataTransfer &b, uint32_t x) { variant(b).stateSaved = x; }));
}

// The accessors return null only for a missing block in these tests; here the block is a
// reference, so the result can be dereferenced.
ShellData &Shell(DataTransfer &b) { return *mt7_GetShellDataTransfer(&b); }
SimData &Sim(DataTransfer &b) { return *mt7_GetSimDataTransfer(&b); }

// What every launch writes: ShellData and the head and options of SimData.
std::vector<Field> Common_Fields()
{
    // These rows come first in the list of each launch type, so they have the same row numbers,
    // and thus the same values, in all three.
    std::vector<Field> f;
    f.push_back(Number("inGame", SHELL + 0, U8, [](DataTransfer &b, uint32_t x) { Shell(b).inGame = x; }));
    f.push_back(Number("multiplayer", SHELL + 1, U8, [](DataTransfer &b, uint32_t x) { Shell(b).multiplayer = x; }));
    f.push_back(Number("cleared", SHELL + 2, U8, [](DataTransfer &b, uint32_t x) { Shell(b).cleared = x; }));
    // The cast puts in a number that need not name a game type: only the place and width of the
    // field matter here.
    f.push_back(Number("shell gameType", SHELL + 4, I32, [](DataTransfer &b, uint32_t x) { Shell(b).gameType = GAME_TYPE(x); }));
    f.push_back(Text("mission", SHELL + 8, 15, [](DataTransfer &b, const char *t) { Shell(b).mission.Set(t); }));
    f.push_back(Text("pilotName", SHELL + 24, 31, [](DataTransfer &b, const char *t) { Shell(b).pilotName.Set(t); }));
    // Five slots of 4 bytes run from 180 to 200, where the pilot status words begin.
    for (int k = 0; k < DT_SQUAD_SLOTS; ++k)
        f.push_back(Number("squadRoster" + std::to_string(k), SHELL + 180 + 4 * k, I32,
                           [k](DataTransfer &b, uint32_t x) { Shell(b).squadRoster[k] = x; }));
    f.push_back(Number("playTitleMovie", SHELL + 220, U8, [](DataTransfer &b, uint32_t x) { Shell(b).playTitleMovie = x; }));
    f.push_back(Number("webLaunch", SHELL + 221, U8, [](DataTransfer &b, uint32_t x) { Shell(b).webLaunch = x; }));

    f.push_back(Number("sim gameType", SIM + 0, I32, [](DataTransfer &b, uint32_t x) { Sim(b).gameType = GAME_TYPE(x); }));
    f.push_back(Number("netAPI", SIM + 4, I32, [](DataTransfer &b, uint32_t x) { Sim(b).netAPI = x; }));
    // 12 characters and the terminator fill bytes 8 to 20, so resumeSave follows directly at 21. A
    // text written one byte too long would change that flag.
    f.push_back(Text("world", SIM + 8, 12, [](DataTransfer &b, const char *t) { Sim(b).world.Set(t); }));
    f.push_back(Number("resumeSave", SIM + 21, U8, [](DataTransfer &b, uint32_t x) { Sim(b).resumeSave = x; }));
    // The three paths take 64 bytes each and stand back to back: 22, 86 and 150, ending at 214;
    // the options start at the next multiple of four.
    f.push_back(Text("savePath", SIM + 22, 63, [](DataTransfer &b, const char *t) { Sim(b).savePath.Set(t); }));
    f.push_back(Text("shellSavePath", SIM + 86, 63, [](DataTransfer &b, const char *t) { Sim(b).shellSavePath.Set(t); }));
    f.push_back(Text("shellSaveDir", SIM + 150, 63, [](DataTransfer &b, const char *t) { Sim(b).shellSaveDir.Set(t); }));
    // The options share one type, so a member pointer and an offset describe each. They come in
    // two runs, before and after the video card name.
    struct Option { const char *name; size_t offset; int32_t SimData::*field; };
    const Option options[] = {
        {"particles", 216, &SimData::particles},
        {"shadows", 220, &SimData::shadows},
        {"specularLighting", 224, &SimData::specularLighting},
        {"detailTexture", 228, &SimData::detailTexture},
        {"soundEffectsVolume", 232, &SimData::soundEffectsVolume},
        {"voiceVolume", 236, &SimData::voiceVolume},
        {"musicVolume", 240, &SimData::musicVolume},
        {"soundQuality", 244, &SimData::soundQuality},
        {"videoCardSelected", 464, &SimData::videoCardSelected},
        {"screenWidth", 468, &SimData::screenWidth},
        {"screenHeight", 472, &SimData::screenHeight},
        {"trilinearFiltering", 476, &SimData::trilinearFiltering},
        {"colorDepth", 480, &SimData::colorDepth},
        {"clippingPlane", 484, &SimData::clippingPlane},
        {"shellVolume", 488, &SimData::shellVolume},
    };
    for (const Option &o : options)
        f.push_back(Number(o.name, SIM + o.offset, I32, [field = o.field](DataTransfer &b, uint32_t x) { Sim(b).*field = x; }));
    // The name takes 200 bytes with its terminator, from 261 to 461, and the second run of options
    // starts at 464.
    f.push_back(Text("videoCardName", SIM + 261, 199, [](DataTransfer &b, const char *t) { Sim(b).videoCardName.Set(t); }));
    return f;
}

// The pilots of a team: count at `at`, records from at + 4.
void Add_Team_Fields(std::vector<Field> &f, const std::string &team, size_t at,
                     std::function<int32_t &(DataTransfer &)> count, std::function<dt_Pilot *(DataTransfer &)> pilots)
{
    // The count is one 32-bit word, and it is written like any other row: its value is far above
    // the number of records, but nothing here uses it to walk them.
    f.push_back(Number(team + ".count", at, I32, [count](DataTransfer &b, uint32_t x) { count(b) = x; }));
    for (int k = 0; k < DT_MAX_PILOTS; ++k) {
        // Pilot 1, for example, starts at + 4 + 568 = 572 and its gear at 588, counted from the
        // team's start.
        size_t p = at + 4 + PILOT * k;
        std::string name = team + std::to_string(k);
        f.push_back(Text(name + ".name", p, 12, [pilots, k](DataTransfer &b, const char *t) { pilots(b)[k].name.Set(t); }));
        Add_Gear_Fields(f, name, p + GEAR_IN_PILOT, [pilots, k](DataTransfer &b) -> dt_Gear & { return pilots(b)[k].gear; });
    }
}

// Builds the rows of a campaign launch: the common part, the team of pilots and the mates behind
// it.
std::vector<Field> Single_Player_Fields()
{
    std::vector<Field> f = Common_Fields();
    auto single = [](DataTransfer &b) -> dt_SinglePlayer & { return Sim(b).mission.singlePlayer; };
    Add_Team_Fields(f, "pilot", MISSION, [single](DataTransfer &b) -> int32_t & { return single(b).nPilots; },
                    [single](DataTransfer &b) { return single(b).pilots; });
    // Five pilots after the 4-byte count end at 4 + 5 * 568 = 2844, and the mate count is the next
    // word.
    f.push_back(Number("nMates", MISSION + 2844, I32, [single](DataTransfer &b, uint32_t x) { single(b).nMates = x; }));
    for (int m = 0; m < DT_MAX_MATES; ++m) {
        // A mate takes 20 bytes: 13 of name, padding up to 16, and the status word. Mate 1 starts
        // at 2868 and its status is at 2884.
        size_t at = MISSION + 2848 + 20 * m;
        f.push_back(Text("mate" + std::to_string(m), at, 12, [single, m](DataTransfer &b, const char *t) { single(b).mates[m].name.Set(t); }));
        f.push_back(Number("mateStatus" + std::to_string(m), at + 16, I32,
                           [single, m](DataTransfer &b, uint32_t x) { single(b).mates[m].status = x; }));
    }
    return f;
}

// Two teams of the same shape stand one after the other. This list is kept apart from the
// campaign's because the enemies lie on the bytes the mates use there.
std::vector<Field> Instant_Action_Fields()
{
    std::vector<Field> f = Common_Fields();
    auto ia = [](DataTransfer &b) -> dt_InstantAction & { return Sim(b).mission.instantAction; };
    Add_Team_Fields(f, "player", MISSION, [ia](DataTransfer &b) -> int32_t & { return ia(b).nPilots; },
                    [ia](DataTransfer &b) { return ia(b).pilots; });
    Add_Team_Fields(f, "enemy", MISSION + 2844, [ia](DataTransfer &b) -> int32_t & { return ia(b).nEnemies; },
                    [ia](DataTransfer &b) { return ia(b).enemies; });
    // Counted from SimData, the second team ends at 492 + 2 * 2844 = 6180, so the count does not
    // follow it directly but stands 12 bytes further on.
    f.push_back(Number("nFireTeams", SIM + 6192, I32, [ia](DataTransfer &b, uint32_t x) { ia(b).nFireTeams = x; }));
    return f;
}

// This layout uses the head of the mission area for small numbers, yet its first gear stays at
// SimData byte 512, the place of the first pilot's gear in the other two layouts.
std::vector<Field> Multiplayer_Fields()
{
    std::vector<Field> f = Common_Fields();
    auto mp = [](DataTransfer &b) -> dt_MultiPlayer & { return Sim(b).mission.multiPlayer; };
    // The simulation reads team and player number as 16-bit words.
    f.push_back(Number("team", SIM + 496, U16, [mp](DataTransfer &b, uint32_t x) { mp(b).team = x; }));
    // The numbers written here stay below 65536, so the 16-bit read loses nothing; a value with a
    // high half is tried in the multiplayer test.
    f.push_back(Number("playerNumber", SIM + 500, U16, [mp](DataTransfer &b, uint32_t x) { mp(b).playerNumber = x; }));
    f.push_back(Number("gameMode", SIM + 508, I32, [mp](DataTransfer &b, uint32_t x) { mp(b).gameMode = x; }));
    Add_Gear_Fields(f, "gear", SIM + 512, [mp](DataTransfer &b) -> dt_Gear & { return mp(b).gears[0]; });
    f.push_back(Number("timeLimit", SIM + 6044, I32, [mp](DataTransfer &b, uint32_t x) { mp(b).timeLimit = x; }));
    f.push_back(Number("killLimit", SIM + 6048, I32, [mp](DataTransfer &b, uint32_t x) { mp(b).killLimit = x; }));
    f.push_back(Number("scoreLimit", SIM + 6052, I32, [mp](DataTransfer &b, uint32_t x) { mp(b).scoreLimit = x; }));
    // Three words at 6056, 6060 and 6064, after which the single-byte flags start at 6068.
    for (int k = 0; k < 3; ++k)
        f.push_back(Number("lives" + std::to_string(k), SIM + 6056 + 4 * k, I32, [mp, k](DataTransfer &b, uint32_t x) { mp(b).lives[k] = x; }));
    f.push_back(Number("victoryOnFirstHit", SIM + 6068, U8, [mp](DataTransfer &b, uint32_t x) { mp(b).victoryOnFirstHit = x; }));
    f.push_back(Number("captain", SIM + 6069, U8, [mp](DataTransfer &b, uint32_t x) { mp(b).captain = x; }));
    f.push_back(Number("friendlyFire", SIM + 6070, U8, [mp](DataTransfer &b, uint32_t x) { mp(b).friendlyFire = x; }));
    return f;
}

// Writes all rows first and checks them afterwards, so a field that overlaps an earlier one spoils
// it and is noticed.
TEST(TransferBlock, SinglePlayerLaunchReadsBackWhereTheSimulationLooks)
{
    auto block = New_Block();
    std::vector<Field> fields = Single_Player_Fields();
    Write_All(*block, fields);
    Expect_All(*block, fields);

    // The simulation's view has to be the block's own memory, not a copy, or what it writes back
    // would never reach the shell.
    const SimData *sim = Transfer_SimData(block.get());
    ASSERT_EQ(Bytes(*block) + SIM, reinterpret_cast<const uint8_t *>(sim));
    // The player's gear file name is the first pilot's chassis, at byte 512.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(Transfer_PlayerGear(sim)), Bytes(*block) + SIM + 512);
}

TEST(TransferBlock, InstantActionLaunchReadsBackWhereTheSimulationLooks)
{
    auto block = New_Block();
    std::vector<Field> fields = Instant_Action_Fields();
    Write_All(*block, fields);
    Expect_All(*block, fields);

    // The enemies' first gear, and the fire-team count read as the lives.
    EXPECT_EQ(At<int32_t>(*block, MISSION + 2844), block->simData.mission.instantAction.nEnemies);
    // 2864 is the enemy team's start plus 4 for the count and 16 for the pilot's name. The 13
    // bytes compared are the chassis name with its terminator.
    EXPECT_EQ(memcmp(Bytes(*block) + MISSION + 2864, &block->simData.mission.instantAction.enemies[0].gear, 13), 0);
    EXPECT_EQ(Transfer_InstantActionLives(Transfer_SimData(block.get())), block->simData.mission.instantAction.nFireTeams);
}

TEST(TransferBlock, MultiplayerLaunchReadsBackWhereTheSimulationAndLobbyLook)
{
    auto block = New_Block();
    std::vector<Field> fields = Multiplayer_Fields();
    Write_All(*block, fields);
    Expect_All(*block, fields);

    SimData *sim = Transfer_SimData(block.get());
    // Write_All has left a row's number in this field, so a real game type is put in before the
    // simulation's accessors are asked.
    sim->gameType = GAME_MULTI_PLAYER;
    // 0x10002 is 65538; its low 16 bits are 2, which is what Transfer_Team must return.
    sim->mission.multiPlayer.team = 0x10002;   // only the low half counts
    sim->mission.multiPlayer.playerNumber = 1;
    EXPECT_EQ(Transfer_Team(sim), 2);
    EXPECT_EQ(Transfer_PlayerNumber(sim), 1);
    // The same byte as the campaign's player gear, so a reader finds the player's gear at one
    // place in both.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(Transfer_PlayerGear(sim)), Bytes(*block) + SIM + 512);
    // The lobby writes the camouflage file name at SimData byte 525.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(sim->mission.multiPlayer.gears[0].camouflage.c_str()),
              Bytes(*block) + SIM + 525);
}

// Every text is cut to its field: its first MaxChars + 1 bytes are written,
// the rest of the field and whatever follows stay as they were.
TEST(TransferBlock, LongTextsAreCutToTheirField)
{
    // The common texts come in twice, once with each list, which does no harm since each row gets
    // a fresh block.
    std::vector<Field> all = Single_Player_Fields();
    for (const Field &f : Multiplayer_Fields())
        all.push_back(f);
    for (const Field &f : all) {
        if (f.kind != TEXT)
            continue;
        SCOPED_TRACE(f.name);
        // 0xAB is neither the letter written nor a terminator, so a byte that still holds it was
        // left alone.
        auto block = New_Block(0xAB);
        std::string text(300, 'x');
        f.writeText(*block, text.c_str());
        const uint8_t *p = Bytes(*block) + f.at;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(p), f.maxChars), text.substr(0, f.maxChars));
        // For the world name, which keeps 12 characters, bytes 0 to 11 are x, byte 12 is the
        // terminator and byte 13 still holds the fill.
        EXPECT_EQ(p[f.maxChars], 0);
        EXPECT_EQ(p[f.maxChars + 1], 0xAB);
    }
    // A short text and a null one leave the field terminated.
    auto block = New_Block(0xAB);
    block->simData.world.Set("w.ann");
    EXPECT_STREQ(block->simData.world.c_str(), "w.ann");
    EXPECT_EQ(At<uint8_t>(*block, SIM + 21), 0xAB);   // resumeSave untouched
    // A null text counts as an empty one: the field is cleared and does not keep its former text.
    block->simData.world.Set(nullptr);
    EXPECT_TRUE(block->simData.world.empty());
}

// What the simulation writes back, where the shell's debriefing and its
// save-game code read it.
TEST(TransferBlock, ResultsStatisticsAndStatusReachTheShell)
{
    auto block = New_Block();
    DataTransfer *t = block.get();
    // The mate count limits what Transfer_SetMateStatus accepts: with 3 mates, index 2 is the last
    // one and index 3 must be ignored.
    Sim(*t).mission.singlePlayer.nMates = 3;

    dt_Stats *stats = Transfer_Stats(t);
    // The statistics start 60 bytes into ShellData: 4096 + 60 = 4156.
    ASSERT_EQ(reinterpret_cast<uint8_t *>(stats), Bytes(*block) + 4156);
    // The offsets jump from 12 to 24 because the elapsed seconds, a double, fill the 8 bytes at
    // 16; they are checked apart from the counters.
    struct Counter { size_t offset; int32_t dt_Stats::*field; };
    const Counter counters[] = {
        {0, &dt_Stats::kills}, {4, &dt_Stats::deaths}, {8, &dt_Stats::shots}, {12, &dt_Stats::hits},
        {24, &dt_Stats::score}, {28, &dt_Stats::teamScore}, {32, &dt_Stats::flagCarrierKills},
        {36, &dt_Stats::flagCarrierVictims}, {40, &dt_Stats::flagsCaptured}, {44, &dt_Stats::flagsReturned},
    };
    // The ten counters get 11 to 20, all different, so two swapped fields cannot pass for each
    // other.
    int32_t value = 11;
    for (const Counter &c : counters)
        stats->*c.field = value++;
    stats->elapsedSeconds = 123.5;
    Transfer_SetGameResult(t, GAME_RESULT_PARTIAL_SUCCESS);
    // One entry per squad slot, with neighbours always different, so a status written one slot off
    // is caught.
    const PILOT_STATUS status[] = {PILOT_STATUS_UNHURT, PILOT_STATUS_KILLED, PILOT_STATUS_INJURED,
                                   PILOT_STATUS_KILLED, PILOT_STATUS_INJURED};
    for (int slot = 0; slot < DT_SQUAD_SLOTS; ++slot)
        Transfer_SetPilotStatus(t, slot, status[slot]);
    // Slot 5 would land at 4296 + 20 = 4316, which is playTitleMovie; the check on that byte below
    // shows that the call wrote nothing there.
    Transfer_SetPilotStatus(t, 5, PILOT_STATUS_KILLED);    // no such slot
    Transfer_SetPilotStatus(t, -1, PILOT_STATUS_KILLED);
    Transfer_SetMateStatus(t, 2, PILOT_STATUS_KILLED);
    Transfer_SetMateStatus(t, 3, PILOT_STATUS_INJURED);    // beyond the mate count
    // Leaves 1 in the word at SimData byte 504, checked at the end. In this layout it lies inside
    // the first pilot's name, which this test does not use.
    Transfer_TakeMultiplayerHandOver(Transfer_SimData(t));

    const ShellData &shell = *mt7_GetShellDataTransfer(t);
    // Starts again from the first value, so this loop goes through the counters in the same order
    // as the writes.
    value = 11;
    for (const Counter &c : counters) {
        EXPECT_EQ(shell.stats.*c.field, value) << c.offset;
        // The step to the next value is in the second check because both checks of one counter
        // need the same value.
        EXPECT_EQ(At<int32_t>(*block, SHELL + 60 + c.offset), value++) << c.offset;
    }
    EXPECT_EQ(At<double>(*block, 4156 + 16), 123.5);
    EXPECT_EQ(shell.gameResult, GAME_RESULT_PARTIAL_SUCCESS);
    // The shell reads the result as a plain number, so the enumerator's value is part of the
    // layout: partial success must stay 1.
    EXPECT_EQ(At<int32_t>(*block, 4272), 1);
    for (int slot = 0; slot < DT_SQUAD_SLOTS; ++slot) {
        EXPECT_EQ(shell.pilotStatus[slot], status[slot]);
        // The status words start at SHELL + 200, right behind the roster's five slots.
        EXPECT_EQ(At<int32_t>(*block, 4296 + 4 * slot), status[slot]);
    }
    EXPECT_EQ(At<uint8_t>(*block, SHELL + 220), 0);   // the slot after the last status is untouched
    EXPECT_EQ(Sim(*t).mission.singlePlayer.mates[2].status, PILOT_STATUS_KILLED);
    EXPECT_EQ(Sim(*t).mission.singlePlayer.mates[3].status, 0);
    EXPECT_EQ(At<int32_t>(*block, SIM + 504), 1);
}

// The damage state the simulation saves into a gear variant, which the
// shell passes through untouched.
TEST(TransferBlock, SavedGearStateLiesWhereTheSimulationPutsIt)
{
    auto block = New_Block();
    dt_GearVariant &v = Sim(*block).mission.singlePlayer.pilots[0].gear.variant;
    // 4812 + 4 + 16 + 32 = 4864: past the pilot count, the pilot's name and the gear's head.
    const size_t at = MISSION + 4 + GEAR_IN_PILOT + VARIANT_IN_GEAR;
    ASSERT_EQ(reinterpret_cast<uint8_t *>(&v), Bytes(*block) + at);
    // The values 1 to 10 all differ, so each offset below can match one member only.
    v.stateSaved = 1;
    v.smokeLevel = 2;
    v.limping = 3;
    v.hitPoints = 4;
    v.alive = 5;
    v.fireControlStateCount = 6;
    // The last of 16 words is set to test the array's far end: 384 + 15 * 4 = 444, and the next
    // member starts at 448.
    v.fireControlState[15] = 7;
    v.sensorStateCount = 8;
    v.sensorState[15] = 9;
    v.brainFlag = 10;
    // Offsets are counted from the variant. The last one, 516, and its 4 bytes give the variant's
    // full size of 520.
    const std::pair<size_t, int32_t> expected[] = {{364, 2}, {368, 3}, {372, 4}, {376, 5}, {380, 6},
                                                   {384 + 60, 7}, {448, 8}, {452 + 60, 9}, {516, 10}};
    EXPECT_EQ(At<uint8_t>(*block, at + 360), 1);
    for (auto [offset, value] : expected)
        EXPECT_EQ(At<int32_t>(*block, at + offset), value) << offset;
}

// Without a block the pointer accessors return null and the number accessors return 0.
TEST(TransferBlock, EveryAccessorAcceptsAMissingBlock)
{
    EXPECT_EQ(mt7_GetShellDataTransfer(nullptr), nullptr);
    EXPECT_EQ(mt7_GetSimDataTransfer(nullptr), nullptr);
    EXPECT_EQ(Transfer_SimData(nullptr), nullptr);
    EXPECT_EQ(Transfer_Stats(nullptr), nullptr);
    EXPECT_EQ(Transfer_PlayerGear(nullptr), nullptr);
    EXPECT_EQ(Transfer_InstantActionLives(nullptr), 0);
    EXPECT_EQ(Transfer_Team(nullptr), 0);
    // These calls return nothing to check; the test passes if they come back without touching
    // memory.
    Transfer_SetGameResult(nullptr, GAME_RESULT_SUCCESS);
    Transfer_SetPilotStatus(nullptr, 0, PILOT_STATUS_KILLED);
    Transfer_SetMateStatus(nullptr, 0, PILOT_STATUS_KILLED);
    Transfer_TakeMultiplayerHandOver(nullptr);
    DumpDataTransfer(nullptr);
}

// ---------------------------------------------------------------------------
// The debug dump.
class DumpTest : public ::testing::Test {
protected:
    // The debug output's target is a setting that outlasts the test, so each test points it at a
    // log in its own folder and TearDown puts it back.
    void SetUp() override
    {
        DEBUG_setLogFileName(dir.file("dump.log").c_str());
        DEBUG_setOutputMethod(DEBUG_OUTPUT_LOGFILE);
    }
    void TearDown() override
    {
        // Output is switched off before the name changes back, so nothing is written under the
        // default name in between.
        DEBUG_setOutputMethod(DEBUG_OUTPUT_NONE);
        DEBUG_setLogFileName("debug.log");
    }
    // The log is read while file output is still switched on, so this relies on the dump having
    // reached the file when DumpDataTransfer returns.
    std::string Dumped() { return Read_File(dir.file("dump.log")); }
    Temp_Dir dir;
};

// Compares the entire text, so the order, the line breaks and the number formats of the dump are
// fixed here. A new or moved line means a change to the expected string.
TEST_F(DumpTest, CampaignLaunchListsEveryPilotAndWeapon)
{
    auto block = New_Block();
    SimData &sim = block->simData;
    sim.gameType = GAME_SINGLE_PLAYER;
    sim.netAPI = 0xBEEF;
    sim.world.Set("m01.ann");
    dt_SinglePlayer &single = sim.mission.singlePlayer;
    single.nPilots = 1;
    dt_Pilot &pilot = single.pilots[0];
    pilot.name.Set("Rook");
    pilot.gear.chassis.Set("Hauler");
    pilot.gear.chassisIndex = 3;
    dt_GearVariant &v = pilot.gear.variant;
    v.name.Set("Scout");
    v.nWeapons = 2;
    v.activeWeapon = 1;
    // The members are token, file name, file index, ammo, maximum ammo, hard point type and
    // damaged. The name starts empty and is set on the next line; the maximum and the damage flag
    // do not appear in the dump.
    v.weapons[0] = dt_GearHardPoint{193, {}, 0, 2, 2, 164, 0};
    v.weapons[0].fileName.Set("hand");
    v.weapons[1] = dt_GearHardPoint{40, {}, 1, 12, 12, 165, 0};
    v.weapons[1].fileName.Set("autocan");
    v.iruv = 1.5f;
    v.radar = 2.25f;
    v.heat = 3;
    v.motion = 4;
    // 0.125 lies exactly between two printable values; with two decimals it comes out as 0.12,
    // since the tie goes to the even digit.
    v.mag = 0.125f;
    v.sensors = 5;
    v.fireControl = 6;
    v.armor = 7;
    v.size = 8;
    v.maneuver = -2;
    v.movement1 = 1;
    v.movement2 = 0;
    // Perks and flaws are printed as one 16-digit number with the perks in front: 0x12 and
    // 0xABCDEF01 give 00000012ABCDEF01.
    v.perks = 0x12;
    v.flaws = 0xABCDEF01;
    DumpDataTransfer(block.get());
    EXPECT_EQ(Dumped(),
              "GAME_SINGLE_PLAYER\n"
              "netAPI = 0X0000BEEF\n"
              "mission = m01.ann\n"
              "nPilots = 1\n"
              "Pilot 0\n"
              "name = Rook\n"
              "chassis = Hauler: chassis index = 3\n"
              "variant = Scout\n"
              "Weapons: nWeapons = 2; activeWeapon = 1\n"
              "Wpn: token = 193, fileName = hand, fileIndex = 0\n"
              "ammo = 2, hptype = 164\n"
              "Wpn: token = 40, fileName = autocan, fileIndex = 1\n"
              "ammo = 12, hptype = 165\n"
              "iruv = 1.50, radar = 2.25\n"
              "heat = 3.00, motion = 4.00, mag = 0.12\n"
              "sensors = 5, fire control = 6, armor = 7\n"
              "size = 8, maneuver = -2\n"
              "movement1 = 1, movement2 = 0\n"
              "0X00000012ABCDEF01\n");
}

// The types without a name of their own in the dump print as unknown, and the pilot list belongs
// to the campaign type alone.
TEST_F(DumpTest, OtherGameTypesListOnlyTheHead)
{
    const std::pair<GAME_TYPE, const char *> cases[] = {
        {GAME_SINGLE_PLAYER_TRAINING, "GAME_SINGLE_PLAYER_TRAINING"},
        {GAME_SINGLE_PLAYER_PAST, "GAME_SINGLE_PLAYER_PAST"},
        {GAME_HISTORICAL_SIMULATION, "GAME_UNKNOWN_TYPE"},
        {GAME_INSTANT_ACTION, "GAME_INSTANT_ACTION"},
        {GAME_MULTI_PLAYER, "GAME_MULTI_PLAYER"},
        {GAME_NONE, "GAME_UNKNOWN_TYPE"},
    };
    for (auto [type, name] : cases) {
        auto block = New_Block();
        block->simData.gameType = type;
        // One pilot is announced, so a dump that listed pilots for these types would print more
        // than the three lines expected.
        block->simData.mission.singlePlayer.nPilots = 1;
        // The log of the previous case is removed, so that Dumped() returns the text of this case
        // only.
        remove(dir.file("dump.log").c_str());
        DumpDataTransfer(block.get());
        EXPECT_EQ(Dumped(), std::string(name) + "\nnetAPI = 0X00000000\nmission = \n");
    }
}

// Counts out of range list only what the records hold; a name that fills
// its field is not read past.
TEST_F(DumpTest, CountsAreHeldToTheRecords)
{
    // With every byte set to z no text in the block has a terminator, so the dump has to stop at
    // each field's size by itself.
    auto block = New_Block('z');
    SimData &sim = block->simData;
    sim.gameType = GAME_SINGLE_PLAYER;
    // The count is printed as it stands, 9, but only the five records that exist may be listed:
    // Pilot 0 to Pilot 4.
    sim.mission.singlePlayer.nPilots = 9;
    // A negative count must list no weapon at all, as the search for a weapon line below confirms.
    for (dt_Pilot &pilot : sim.mission.singlePlayer.pilots)
        pilot.gear.variant.nWeapons = -3;
    DumpDataTransfer(block.get());
    std::string dump = Dumped();
    EXPECT_NE(dump.find("nPilots = 9\n"), std::string::npos);
    EXPECT_NE(dump.find("Pilot 4\n"), std::string::npos);
    EXPECT_EQ(dump.find("Pilot 5\n"), std::string::npos);
    EXPECT_EQ(dump.find("Wpn:"), std::string::npos);
    // The byte after the field is also z, so reading on would make the line longer and the search
    // for exactly 13 letters before the line break would fail.
    EXPECT_NE(dump.find("mission = zzzzzzzzzzzzz\n"), std::string::npos);   // the whole 13-byte field, no more
}

// ---------------------------------------------------------------------------
// The shell-save path of a simulation save: after the section whose length
// is the word at byte 8 (counted from the byte after that word) and one
// string.
std::string Ann_File(uint32_t sectionLength, const std::string &section, const std::string &tail)
{
    // Eight bytes stand in front of the length word, which puts it at byte 8.
    std::string file = "ANNWORLD";
    // The length is written low byte first: 1000 is 0x3E8 and becomes E8 03 00 00. It need not
    // match the section that follows, which lets a case claim more bytes than the file has.
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>(sectionLength >> (8 * i) & 0xFF);
    return file + section + tail;
}

std::string Read_Shell_Save(const Temp_Dir &dir, const std::string &content)
{
    std::string name = dir.write("save.ann", content);
    // One byte more than the reader may fill, kept as a guard.
    char out[ANN_SHELL_SAVE_PATH_SIZE + 1];
    // The marks show how far the reader wrote; a terminator it failed to set would leave them in
    // the returned text.
    memset(out, '#', sizeof out);
    FILE *file = fopen(name.c_str(), "rb");
    GetLastShellSaveFromANNFile(out, file);
    if (file)
        fclose(file);
    EXPECT_EQ(out[ANN_SHELL_SAVE_PATH_SIZE], '#');   // nothing past the 64 bytes
    // The length is bounded, so a buffer without a terminator gives 64 characters and a failed
    // comparison, not a read past the end.
    return std::string(out, strnlen(out, ANN_SHELL_SAVE_PATH_SIZE));
}

TEST(ShellSaveOfAnnFile, ReadsThePathAfterSectionAndString)
{
    Temp_Dir dir;
    std::string path = "save/pilot1/game0001.sgm";
    // In the file the path stands in a field of fixed size, filled up with zero bytes to 64.
    std::string padded = path + std::string(64 - path.size(), '\0');
    // The texts with a zero byte inside give their length, or std::string would stop at it. In the
    // first case the section ends at 8 + 4 + 5 = 17, the 8-byte string at 25, and the path starts
    // there. A path cut off by the file's end is kept as far as it goes, one without an end is cut
    // to 63 characters, and the broken heads give an empty text.
    const struct {
        const char *name;
        std::string content;
        std::string expected;
    } cases[] = {
        {"whole", Ann_File(5, "12345", std::string("m01.ann\0", 8) + padded + "more"), path},
        {"empty section and string", Ann_File(0, "", std::string("\0", 1) + padded), path},
        {"path cut by the end of the file", Ann_File(2, "ab", std::string("w\0", 2) + "save/pi"), "save/pi"},
        {"path without an end", Ann_File(0, "", std::string("\0", 1) + std::string(70, 'p')), std::string(63, 'p')},
        {"string runs to the end", Ann_File(0, "", "no end"), ""},
        {"file shorter than its section", Ann_File(1000, "short", ""), ""},
        {"no length word", "ANNWOR", ""},
        {"empty file", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Read_Shell_Save(dir, c.content), c.expected) << c.name;
}

TEST(ShellSaveOfAnnFile, MissingFileOrBufferChangesNothing)
{
    char out[ANN_SHELL_SAVE_PATH_SIZE] = "kept";
    // fopen returns null for a path that does not exist, so the reader gets no file and must leave
    // the buffer as it was.
    GetLastShellSaveFromANNFile(out, fopen("/nonexistent/save.ann", "rb"));
    EXPECT_STREQ(out, "kept");
    Temp_Dir dir;
    std::string name = dir.write("a.ann", Ann_File(0, "", std::string("\0p", 2)));
    FILE *file = fopen(name.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The file itself is valid here, so only the missing buffer can stop the reader.
    GetLastShellSaveFromANNFile(nullptr, file);
    // The caller still owns the file after the call; if the reader closed it, this would close it
    // twice.
    fclose(file);
}

}  // namespace
