// The lobby's game list under the library's traffic: a list of 200 games,
// sorted by name, taking one store message for a game it shows (the row's
// cells refreshed, the list re-sorted and laid out again). What one message
// costs against a 16.7 ms frame; the goal is 1 ms at most.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/core/ovu_ui.h"
#include "host/net/wire.h"
#include "host/win32_file.h"
#include "shell/netshell/list_boxes.h"

namespace {

const int kGames = 200;
const long kNameColumn = 2;
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLayout[] =
    "games {\n int xpix 0\n int ypix 0\n int widthpix 400\n int heightpix 300\n int itemheight 16\n"
    " item {\n int xpix 0\n int ypix 0\n int widthpix 80\n int heightpix 16\n"
    " string fontname \"dejavusans.ttf\"\n int fontsize 10\n }\n}\n";

// A game's store message as the library hands it on: its key, name, players
// and flags.
NETFunc::Message GameStore(int id, const std::string &name, int players)
{
    NetFrame f = Frame_Lobby(NF_MSG_GAMES_STORE);
    BodyWriter w(f);
    NetKey key;
    key.length = 3;
    key.bytes[0] = NF_KEY_GAME;
    key.bytes[1] = static_cast<uint8_t>(id);
    key.bytes[2] = static_cast<uint8_t>(id >> 8);
    const uint8_t field[NF_USER_FIELD_BYTES] = {};
    w.Key(key);
    w.String(name.c_str());
    w.U16(static_cast<uint16_t>(players));
    w.U16(8);
    w.U8(2);
    w.U8(static_cast<uint8_t>(id % 3 == 0 ? NF_GAME_HAS_PASSWORD : 0));
    w.U16(1);
    w.Raw(field, sizeof field);
    return NETFunc::Message(f.code, f.body, f.size, NF_LOBBY_MESSAGE_ID);
}

std::string GameName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Game %03d", (i * 37) % 1000);
    return name;
}

// A UI over a layout of the benchmark's own, with the font it names.
class LobbyUi {
public:
    LobbyUi()
    {
        char pattern[] = "/tmp/lobby_lists.XXXXXX";
        const char *made = mkdtemp(pattern);
        if (!made)
            return;
        m_dir = made;
        mkdir((m_dir + "/fonts").c_str(), 0700);
        if (symlink(kFont, (m_dir + "/fonts/dejavusans.ttf").c_str()) != 0)
            return;
        const std::string layout = m_dir + "/lobby.ldl";
        if (FILE *file = std::fopen(layout.c_str(), "w")) {
            std::fputs(kLayout, file);
            std::fclose(file);
        }
        mt7_SetWindowsDirectory(m_dir.c_str());
        OVU_ERRCODE err = -1;
        m_ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, const_cast<char *>(layout.c_str()));
        if (err != OVU_ERRCODE_SUCCESS) {
            delete m_ui;
            m_ui = nullptr;
        }
    }
    ~LobbyUi()
    {
        delete m_ui;
        mt7_SetWindowsDirectory(nullptr);
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    bool Ready() const { return m_ui != nullptr; }

private:
    std::string m_dir;
    ovu_UI *m_ui = nullptr;
};

void BM_GameListStoreOf200(benchmark::State &state)
{
    LobbyUi ui;
    if (!ui.Ready()) {
        state.SkipWithError("no UI (the DejaVu font is needed)");
        return;
    }
    OVU_ERRCODE err = -1;
    ns_GameListBox games(&err, 1, const_cast<char *>("games"), nullptr, nullptr);
    if (err != OVU_ERRCODE_SUCCESS) {
        state.SkipWithError("the game list cannot be made");
        return;
    }
    for (int i = 0; i < kGames; ++i) {
        NETFunc::Message store = GameStore(i, GameName(i), 1 + i % 8);
        games.Handle(&store);
    }
    games.SortByColumn(kNameColumn, 1);
    int turn = 0;
    for (auto _ : state) {
        // A game somewhere in the list changes its name and its players.
        const int id = (turn * 71) % kGames;
        NETFunc::Message store = GameStore(id, GameName(id + turn), 1 + turn % 8);
        ++turn;
        games.Handle(&store);
        benchmark::DoNotOptimize(games.NumItems());
    }
    state.counters["rows"] = static_cast<double>(games.NumItems());
}

BENCHMARK(BM_GameListStoreOf200)->Unit(benchmark::kMicrosecond);

}  // namespace
