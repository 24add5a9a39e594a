// The launch window's pass under the library's traffic: ten players in a
// team game, and one Idle draining 100 messages: their player records (the
// threat fields and budgets recomputed for each), list stores of their rows,
// chat lines (or more records) and the library's word that the launch is
// off. What one pass costs against a 16.7 ms frame; the goal is 2 ms at
// most.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/core/ovu_ui.h"
#include "host/net/netfunc.h"
#include "host/win32_file.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/netshell/window_parts.h"
#include "tests/support/lobby_layout.h"
#include "tests/support/lobby_records.h"

namespace {

const int kPlayers = 10;
const int kMessages = 100;
const uint32_t kInGame = NF_PLAYER_IN_GAME | NF_PLAYER_HAS_SETUP;
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void Push(uint16_t code, const std::vector<uint8_t> &body)
{
    g_netfunc->PushMessage(
        new NETFunc::Message(code, body.data(), static_cast<int>(body.size()), NF_LOBBY_MESSAGE_ID));
}

// The lobby shell over the test layout, in a folder of its own (its font
// and its preference directory).
class LaunchUi {
public:
    LaunchUi()
    {
        char pattern[] = "/tmp/launch_idle.XXXXXX";
        const char *made = mkdtemp(pattern);
        if (!made)
            return;
        m_dir = made;
        mkdir((m_dir + "/fonts").c_str(), 0700);
        if (symlink(kFont, (m_dir + "/fonts/dejavusans.ttf").c_str()) != 0)
            return;
        const std::string layout = m_dir + "/lobby.ldl";
        if (FILE *file = std::fopen(layout.c_str(), "w")) {
            std::fputs(kLobbyBlocks, file);
            std::fclose(file);
        }
        setenv("HOME", m_dir.c_str(), 1);
        mt7_SetWindowsDirectory(m_dir.c_str());
        OVU_ERRCODE err = -1;
        m_ui = new ovu_UI(&err, nullptr, nullptr, 640, 480, 16, const_cast<char *>(layout.c_str()));
        if (err != OVU_ERRCODE_SUCCESS || NetShell::Initialize() != OVU_ERRCODE_SUCCESS)
            return;
        g_netshell->GotoScreen(9);
        m_launch = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(11));
    }
    ~LaunchUi()
    {
        delete g_netshell;
        g_netshell = nullptr;
        NetShell::DestroyNETFunc();
        delete m_ui;
        mt7_SetWindowsDirectory(nullptr);
        if (!m_dir.empty())
            std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    LaunchWindow *Launch() const { return m_launch; }

private:
    std::string m_dir;
    ovu_UI *m_ui = nullptr;
    LaunchWindow *m_launch = nullptr;
};

void BM_LaunchIdleOf100Messages(benchmark::State &state)
{
    LaunchUi ui;
    LaunchWindow *launch = ui.Launch();
    if (!launch) {
        state.SkipWithError("no launch window (the DejaVu font is needed)");
        return;
    }
    nf_GameSetup teams;
    teams.SetType(3);
    teams.SetGroups(2);
    teams.SetSize(kPlayers);
    g_gamesetup = teams;
    launch->Update(false, true, &g_gamesetup);
    NETFunc::KeyStruct game;
    game.len = 1;
    game.buf[0] = 9;
    ns_ReKeyPlayers(launch->TeamPlayers(), &game);
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kMessages; ++i) {
            const uint16_t id = static_cast<uint16_t>(1 + i % kPlayers);
            const int8_t group = static_cast<int8_t>(1 + id % 2);
            switch (i % 10) {
            case 0: Push(NF_MSG_PLAYERS_STORE, Lobby_Player_Record(id, group, kInGame, 100 * (turn % 9))); break;
            case 1:
            case 2:
            case 3:
            case 4: Push(NF_MSG_PLAYER_RECORD, Lobby_Player_Record(id, group, kInGame, 100 * ((turn + i) % 9))); break;
            case 5: Push(NF_MSG_LAUNCH_OFF, {}); break;
            default:
                if (state.range(0))
                    g_netfunc->PushChatMessage("a line of the game's chat", NF_CHAT_SYSTEM);
                else
                    Push(NF_MSG_PLAYER_RECORD, Lobby_Player_Record(id, group, kInGame, 100));
                break;
            }
        }
        ++turn;
        state.ResumeTiming();
        launch->Idle();
        benchmark::DoNotOptimize(launch->TeamThreat()[1]);
    }
    state.counters["rows"] = static_cast<double>(launch->TeamPlayers()->NumItems());
}

// With chat lines among the messages (1), and with player records in their
// place (0).
BENCHMARK(BM_LaunchIdleOf100Messages)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
