// The compass's checkpoint block, as a resumed mission hands it to the
// player's compass, and its text form, as annmake reads it; seeded with
// what the compass and annmake's writer make of a few tables.
#include <string>
#include <vector>

#include "cockpit/checkpoint_block.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "tests/fuzz/fuzz_driver.h"

namespace {

const char *const CHECKPOINT_TEXTS[] = {
    "selected 0\n",
    "# a rally point and a spare\n"
    "selected 2\n"
    "slot 2 0xFF0000FF 1 1 5 20.5 10 0 -30 RALLY MISSION\n"
    "slot 6 4294901760 0 1 -1 16 1 2 3 -\n",
    "selected 25\n"
    "slot 0 0 1 1 0 8 -1e6 0 1e6 A\n"
    "slot 25 16777215 1 0 3 64 0.5 0.25 0.125 LAST SCRIPT\n",
};

std::vector<Fuzz_Bytes> Checkpoint_Block_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const char *text : CHECKPOINT_TEXTS) {
        Checkpoint_Block block;
        if (!Parse_Checkpoint_Text(text, block))
            continue;
        Fuzz_Bytes bytes;
        Write_Checkpoint_Block(block, bytes);
        seeds.push_back(bytes);
    }
    return seeds;
}

void Read_Checkpoint_Block_Into_Compass(const Fuzz_Bytes &input)
{
    // A copy of exactly the input's size: a read past it is seen.
    std::vector<char> bytes(input.begin(), input.end());
    Entity_Class *player = new Entity_Class(true);
    CCompass *compass = new CCompass(player, nullptr, nullptr, 640, 480);
    if (compass->LoadCheckPoints(bytes.data(), bytes.size()) >= 0) {
        // The player steps through what was taken: both walks must end.
        compass->NextCheckPoint();
        compass->PrevCheckPoint();
        // What was taken is saved again as the next resume would.
        std::vector<uint8_t> again = compass->SaveCheckPoints();
        Checkpoint_Block back;
        Read_Checkpoint_Block(again.data(), again.size(), back);
    }
    compass->Release();
    player->Release();
}

MT7_FUZZ_TARGET(checkpoint_block, Checkpoint_Block_Seeds, Read_Checkpoint_Block_Into_Compass);

std::vector<Fuzz_Bytes> Checkpoint_Text_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    for (const char *text : CHECKPOINT_TEXTS)
        seeds.emplace_back(text, text + std::char_traits<char>::length(text));
    return seeds;
}

void Read_Checkpoint_Text(const Fuzz_Bytes &input)
{
    Checkpoint_Block block;
    if (!Parse_Checkpoint_Text(std::string(input.begin(), input.end()), block))
        return;
    Fuzz_Bytes bytes;
    Write_Checkpoint_Block(block, bytes);
    Read_Checkpoint_Block(bytes.data(), bytes.size(), block);
}

MT7_FUZZ_TARGET(checkpoint_text, Checkpoint_Text_Seeds, Read_Checkpoint_Text);

}   // namespace
