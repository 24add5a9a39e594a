// The lobby's files: its saved lists ("players.cfg", "games.cfg" and the AI
// players' file, read record by record until one does not read, as a list
// box loads them) and the catalogue of a network game (a world file of
// "mission/", the briefing it names and the gear master list). Seeds are
// what the lists' own writer makes and the files the build puts in the data
// tree; the first byte of an input chooses the file it damages.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/netshell/file_lists.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/list_records.h"
#include "shell/netshell/setup_records.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/shell/netshell/catalogue_files.h"
#include "tests/support/test_folders.h"

namespace {

// ---- the saved lists --------------------------------------------------------

enum { PLAYERS, GAMES, AI_PLAYERS, LIST_KINDS };

template <class T>
Fuzz_Bytes Written(uint8_t kind, T &record)
{
    Fuzz_Bytes bytes = {kind};
    FILE *f = tmpfile();
    if (!f)
        return bytes;
    if (ns_WriteFileRecord(f, record) && ns_WriteFileRecord(f, record)) {
        rewind(f);
        int c;
        while ((c = fgetc(f)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
    }
    fclose(f);
    return bytes;
}

// Two records of each list, as the lobby saves them.
std::vector<Fuzz_Bytes> List_Seeds()
{
    nf_PlayerSetup player;
    player.SetName("pilot");
    player.SetThreat(250);
    player.SetVariantName("Striker");
    player.Pack();
    nf_GameSetup game;
    game.SetName("Arena");
    game.SetType(3);
    game.SetCammoFile(0, "red.bmp");
    game.Pack();
    nf_AIPlayer ai;
    ai.SetName("bot");
    ai.Pack();
    return {Written(PLAYERS, player), Written(GAMES, game), Written(AI_PLAYERS, ai)};
}

template <class T>
void Read_All(FILE *file)
{
    for (int guard = 0; guard < 4096; ++guard) {
        T record;
        if (!ns_ReadFileRecord(file, record))
            return;
        record.GetName();
    }
}

void Read_List(const Fuzz_Bytes &input)
{
    if (input.size() < 2)
        return;
    FILE *file = fmemopen(const_cast<uint8_t *>(input.data() + 1), input.size() - 1, "rb");
    if (!file)
        return;
    switch (input[0] % LIST_KINDS) {
    case PLAYERS: Read_All<nf_PlayerSetup>(file); break;
    case GAMES: Read_All<nf_GameSetup>(file); break;
    default: Read_All<nf_AIPlayer>(file); break;
    }
    fclose(file);
}

// ---- the catalogue ------------------------------------------------------------

enum { WORLD, BRIEFING, GEAR_LIST, CATALOGUE_FILES };

std::vector<Fuzz_Bytes> Catalogue_Seeds()
{
    std::vector<Fuzz_Bytes> seeds;
    const auto add = [&](uint8_t kind, const std::string &path) {
        Fuzz_Bytes b = Fuzz_Read_File(path);
        if (b.empty())
            return;
        b.insert(b.begin(), kind);
        seeds.push_back(b);
    };
    const std::string missions = std::string(MT7_BUILD_DATA_DIR) + "/mission";
    for (const std::string &p : Fuzz_List_Files(missions, ".ann"))
        add(WORLD, p);
    for (const std::string &p : Fuzz_List_Files(missions, ".txt"))
        add(BRIEFING, p);
    add(GEAR_LIST, std::string(MT7_BUILD_DATA_DIR) + "/mstrgear.bin");
    return seeds;
}

// The damaged file in a folder of its own, with a plain world file beside
// a damaged briefing; the catalogue is built there (it reads from the
// current folder) and each mission and gear looked at.
void Build_Catalogue(const Fuzz_Bytes &input)
{
    if (input.empty())
        return;
    static const std::string folder = Fuzz_Scratch_Dir() + "/catalogue";
    const std::string world = folder + "/mission/case.ann", briefing = folder + "/mission/case.txt",
                      gears = folder + "/mstrgear.bin";
    const Fuzz_Bytes rest(input.begin() + 1, input.end());
    const std::string plain = World_File(0x1234, "Case", "case.txt", 0x3F);
    const int kind = input[0] % CATALOGUE_FILES;
    if (mkdir(folder.c_str(), 0700) == 0)
        mkdir((folder + "/mission").c_str(), 0700);
    if (!Fuzz_Write_File(world, kind == WORLD ? rest : Fuzz_Bytes(plain.begin(), plain.end())) ||
        !Fuzz_Write_File(briefing, kind == BRIEFING ? rest : Fuzz_Bytes{'B', '\n'}) ||
        !Fuzz_Write_File(gears, kind == GEAR_LIST ? rest : Fuzz_Bytes{}))
        return;
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0)
        return;
    {
        ns_GameSpecs specs;
        for (int type = 0; type < ns_GameSpecs::TYPE_COUNT; ++type)
            for (long i = 0; ns_GameSpecs::Mission *m = ns_GameSpecs::GetMission(i, type); ++i)
                ns_GameSpecs::GetMissionIndex(static_cast<long>(m->crc), type);
        for (int i = 0; i < 4; ++i) {
            ns_GameSpecs::gears->AddGear(i % 2 ? "Striker" : "Warden");
            ns_GameSpecs::gears->AddVariant("Stock", true);
            ns_GameSpecs::GetGearIndex(static_cast<long>(ns_GameSpecs::gears->ValueAt(static_cast<size_t>(i))));
        }
    }
    if (chdir(here) != 0)
        abort();
}

}  // namespace

MT7_FUZZ_TARGET(lobby_files, List_Seeds, Read_List);
MT7_FUZZ_TARGET(game_catalogue, Catalogue_Seeds, Build_Catalogue);
