#include "shell/netshell/netshell.h"

#include <new>
#include <string>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_screen.h"
#include "common/core/ovu_sound.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_stringtable.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "host/win32.h"
#include "host/win32_winproc.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/netshell/connectionselectwindow.h"
#include "shell/netshell/file_lists.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/game_session.h"
#include "shell/netshell/game_windows.h"
#include "shell/netshell/handover.h"
#include "shell/netshell/launch_window.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/netshell/lobby_window.h"
#include "shell/netshell/lobby_windows.h"
#include "shell/netshell/player_windows.h"
#include "shell/netshell/playerstatswindow.h"
#include "shell/screens/mt7_shellbase.h"

NetShell *g_netshell = nullptr;
bool g_create_netshell = false;
ovu_Sound *NetShell::m_ambient_sound = nullptr;
ovu_Action *NetShell::setupGear = nullptr;
int NetShell::s_entered = 0;

namespace {

const char kAmbientSound[] = "shelhum3.wav";
const long kAmbientPlayFlag = 1;
// The shell's string table entry that names the lobby's load screen.
const long kLoadScreenText = 33;
const int kLoadSteps = 11;
const uint16_t kLobbyGameType = 517;
const char kLibraryPath[] = "zelk";
const unsigned long kLobbyButtonReleased = 3;
// The library reaches the disconnected status within its own short
// deadline; this one only keeps a library that never does from hanging
// the shell.
const int kQuitWaitMs = 5000;

enum { kConnectionScreen = 0, kLobbyScreen = 4, kNoScreen = 8, kLaunchScreen = 9 };
enum { kLobbyWindow = 6, kGameSelectWindow = 8, kLaunchWindow = 11, kStatsWindow = 12 };

ovu_SdlAudioManager *LobbyAudio()
{
    return g_ui ? dynamic_cast<ovu_SdlAudioManager *>(g_ui->TheAudioManager()) : nullptr;
}

void AdvanceLoadScreen(int step)
{
    if (g_shellbase)
        g_shellbase->UpdateLoadProgress(step);
}

// A window class per window id: null for those not built yet.
ns_Window *MakeLobbyWindow(unsigned long id, OVU_ERRCODE *err)
{
    *err = OVU_ERRCODE_SUCCESS;
    switch (id) {
    case 0: return new ConnectionSelectWindow(err);
    case 1: return new ServerSelectWindow(err);
    case 2: return new PlayerSelectWindow(err);
    case 3: return new PlayerEditWindow(err);
    case 6: return new LobbyWindow(err);
    case 7: return new LobbyChangeWindow(err);
    case 8: return new GameSelectWindow(err);
    case 9: return new GameEditWindow(err);
    case 11: return new LaunchWindow(err);
    case 12: return new PlayerStatsWindow(err);
    default: return nullptr;
    }
}

struct ScreenRow {
    unsigned long window, screen;
    int step;
};
const ScreenRow kScreenRows[] = {
    {0, 0, 2}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {6, 4, 6}, {7, 5, 7}, {8, 6, 8}, {9, 7, 9}, {11, 9, 10},
};

}  // namespace

// ---- actions -------------------------------------------------------------------

void NetShell::CloseButtonAction::Execute(ovu_Control *, unsigned long action, unsigned long)
{
    if (action == kLobbyButtonReleased)
        PostMessage(g_ui ? static_cast<HWND>(g_ui->TheHWND()) : nullptr, WM_CLOSE_H, 0, 0);
}

void NetShell::DestroyAction::Execute(ovu_Control *, unsigned long, unsigned long)
{
    if (!g_netshell)
        return;
    if (ovu_Screen *screen = g_netshell->GetCurrentScreen())
        screen->Hide();
    delete g_netshell;
    g_netshell = nullptr;
}

// ---- construction ----------------------------------------------------------------

NetShell::NetShell(OVU_ERRCODE *err) : ovu_Shell(err)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    if (g_shellbase) {
        ovu_StringTable *strings = g_shellbase->GetStringTable();
        g_shellbase->SetLoadScreenText(strings ? strings->GetString(kLoadScreenText) : nullptr);
        g_shellbase->BeginLoadScreen(kLoadSteps, false);
    }
    *err = InitCommon();
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    *err = CreateScreens();
    if (*err == OVU_ERRCODE_SUCCESS && g_shellbase)
        g_shellbase->EndLoadScreen();
}

OVU_ERRCODE NetShell::InitCommon()
{
    if (!g_netshell)
        g_netshell = this;
    m_wasMinimizing = 0;
    if (!g_gamespecs)
        g_gamespecs = new ns_GameSpecs;
    UpdateGearInventory();
    if (!setupGear)
        setupGear = new SetupGear(g_shellbase);
    if (ovu_SdlAudioManager *audio = LobbyAudio())
        m_ambient_sound = audio->AttachSound(const_cast<char *>(kAmbientSound), kAmbientPlayFlag);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_shortTypes = new ovu_StringTable(&err, const_cast<char *>("host.shorttypes"));
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    m_playerTypes = new ovu_StringTable(&err, const_cast<char *>("host.playertypes"));
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    m_pingNotAvailable = new ns_String("lobby.pingna");
    m_serverSilent = new ns_String("lobby.serversilent");
    AdvanceLoadScreen(1);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE NetShell::CreateScreens()
{
    for (const ScreenRow &row : kScreenRows) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        m_screens[row.screen] = new ovu_Screen(&err, row.screen);
        if (!m_screens[row.screen])
            return OVU_ERRCODE_NOMEMORY;
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
        m_windows[row.window] = MakeLobbyWindow(row.window, &err);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
        AdvanceLoadScreen(row.step);
        m_screens[row.screen]->AddWindow(m_windows[row.window], 0);
    }
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_windows[kStatsWindow] = MakeLobbyWindow(kStatsWindow, &err);
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    AdvanceLoadScreen(kLoadSteps);
    return OVU_ERRCODE_SUCCESS;
}

void NetShell::DestroyScreens()
{
    if (m_savedPlayers)
        m_savedPlayers->Save();
    if (m_savedGames)
        m_savedGames->Save();
    m_savedPlayers = nullptr;
    m_savedGames = nullptr;
    for (ovu_Screen *&screen : m_screens) {
        delete screen;
        screen = nullptr;
    }
    for (ns_Window *&window : m_windows) {
        if (window && g_ui)
            g_ui->RemoveChild(window->Id());
        delete window;
        window = nullptr;
    }
}

NetShell::~NetShell()
{
    if (ovu_SdlAudioManager *audio = LobbyAudio()) {
        audio->DetachSound(const_cast<char *>(kAmbientSound));
        m_ambient_sound = nullptr;
    }
    DestroyScreens();
    DestroyNETFunc();
    delete g_gamespecs;
    g_gamespecs = nullptr;
    delete setupGear;
    setupGear = nullptr;
    delete m_shortTypes;
    delete m_playerTypes;
    delete m_pingNotAvailable;
    delete m_serverSilent;
    m_shortTypes = m_playerTypes = nullptr;
    m_pingNotAvailable = m_serverSilent = nullptr;
}

OVU_ERRCODE NetShell::Initialize()
{
    if (!g_netfunc && CreateNETFunc() != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    if (g_netshell)
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    NetShell *shell = new NetShell(&err);
    if (!shell)
        return OVU_ERRCODE_NOMEMORY;
    g_netshell = shell;
    if (err != OVU_ERRCODE_SUCCESS)
        mt7_log(MT7_LOG_ERROR, "lobby: cannot be built (%d)", static_cast<int>(err));
    return err;
}

OVU_ERRCODE NetShell::CreateNETFunc()
{
    NETFunc::GameType = kLobbyGameType;
    NETFunc::DllPath = kLibraryPath;
    g_netfunc = new (std::nothrow) NETFunc();
    return g_netfunc ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOMEMORY;
}

void NetShell::DestroyNETFunc()
{
    delete g_netfunc;
    g_netfunc = nullptr;
}

// ---- navigation ----------------------------------------------------------------

ovu_Screen *NetShell::FindScreen(unsigned long id)
{
    return id < static_cast<unsigned long>(kScreenCount) ? m_screens[id] : nullptr;
}

ovu_Screen *NetShell::LeaveCurrentScreen()
{
    return ovu_Shell::LeaveCurrentScreen();
}

ns_Window *NetShell::FindWindow(unsigned long id) const
{
    return id < static_cast<unsigned long>(kWindowCount) ? m_windows[id] : nullptr;
}

// ---- entering and leaving ----------------------------------------------------------

// Back from the gear lab onto the screen that was current when the lobby
// was suspended: the launch window on screen 9, else the lobby window.
void NetShell::ResumeFromGear()
{
    if (!g_netshell)
        return;
    ovu_Screen *noted = g_netshell->GetCurrentScreen();
    bool onLaunch = noted && noted->ScreenId() == kLaunchScreen;
    ns_Window *window = g_netshell->FindWindow(onLaunch ? kLaunchWindow : kLobbyWindow);
    if (window && g_ui)
        g_ui->RemoveChild(window->Id());
    if (noted)
        noted->Show();
    if (window)
        window->Show();
    if (auto *launch = dynamic_cast<LaunchWindow *>(window))
        launch->Update(false, false, &g_gamesetup);
    else if (auto *lobby = dynamic_cast<LobbyWindow *>(window))
        lobby->Update(false, 0);
}

// False when the lobby could not be entered and the main menu is back.
bool NetShell::EnterFromOutside(unsigned long flags, char *webLaunchFilename)
{
    if (!g_netfunc || !g_netshell)
        return false;
    if (flags & kWebLaunch) {
        // The way into the file's game (connection, login, lobby, join) goes
        // on while the menus do: the launch window waits for it under its
        // entering dialog and hears how it ended (WebLaunchEntered, or
        // WebLaunchFailed).
        const int asked = webLaunchFilename ? g_netfunc->ConnectLaunchFile(webLaunchFilename, nullptr, false) : NF_REFUSED;
        if (asked == NF_PENDING) {
            g_gamesetup.SetLobby(true);
            g_netshell->GotoScreen(kLaunchScreen);
            if (auto *launch = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(kLaunchWindow))) {
                launch->AwaitWebLaunch();
                launch->Update(false, true, &g_gamesetup);
            }
            return true;
        }
        WebLaunchFailed();
        return false;
    }
    // Back from a game: the library takes the player's setup again, the
    // game's setup comes back from the game's session, and the game is left.
    g_netfunc->ReConnect();
    // The profile played under came through the game in the transfer block.
    ShellData *shellData = g_shellbase ? g_shellbase->GetShellDataTransfer() : nullptr;
    if (shellData)
        g_netshell->PlayAs(std::string(shellData->pilotName.c_str(), shellData->pilotName.length()).c_str());
    g_playersetup = g_netshell->PlayerSetupOf(g_netfunc->GetPlayer());
    g_netfunc->SetPlayerSetup(&g_playersetup);
    SimData *sim = g_shellbase ? g_shellbase->GetSimDataTransfer() : nullptr;
    if (!ns_TakeBackGameSetup(sim, g_gamesetup))
        mt7_log(MT7_LOG_INFO, "lobby: no game setup came back from the game");
    g_netfunc->Leave();
    mt7_log(MT7_LOG_INFO, "lobby: back from the game");
    g_netshell->GotoScreen(kLobbyScreen);
    if (auto *lobby = dynamic_cast<LobbyWindow *>(g_netshell->FindWindow(kLobbyWindow)))
        lobby->Update(true, g_gamesetup.GetType());
    // The game's statistics as this machine's session ended with them.
    if (auto *stats = dynamic_cast<PlayerStatsWindow *>(g_netshell->FindWindow(kStatsWindow)))
        stats->ShowTallies(ns_TakeBackTallies(sim));
    // All the game kept is read: its session, and its handle, go.
    ns_ReleaseGameSession(sim);
    return true;
}

void NetShell::WebLaunchFailed()
{
    mt7_log(MT7_LOG_ERROR, "lobby: the web launch cannot reach its game; the shell is asked to close");
    CloseButtonAction close;
    close.Execute(nullptr, kLobbyButtonReleased, 0);
    // The shell closes on its next pass. Meanwhile the library leaves the
    // server, and should a hook of the shell keep the close request from
    // it, the player is not left without a screen: the main menu comes back.
    Leave(0, 0);
}

void NetShell::WebLaunchEntered()
{
    if (!g_netshell || !g_netfunc)
        return;
    // The host opens the game under his saved rules of that name.
    auto *games = dynamic_cast<GameSelectWindow *>(g_netshell->FindWindow(kGameSelectWindow));
    NETFunc::Session *session = g_netfunc->GetSession();
    if (!NETFunc::IsHost() || !games || !session)
        return;
    g_gamesetup = games->GetGameSetup(session);
    g_gamesetup.SetLobby(true);
    g_gamesetup.SetSize(session->GetMaxPlayers());
    if (auto *launch = dynamic_cast<LaunchWindow *>(g_netshell->FindWindow(kLaunchWindow)))
        launch->Update(true, true, &g_gamesetup);
}

OVU_ERRCODE NetShell::Enter(unsigned long flags, char *webLaunchFilename)
{
    ++s_entered;
    if (flags & kFromGear) {
        UpdateGearInventory();
        if (g_netshell) {
            g_playersetup.SetGearIndex(ns_GameSpecs::GetGearIndex(g_gearinfo.chassis.string()));
            g_playersetup.SetVariantName(g_gearinfo.variant.string());
            g_netshell->UpdatePlayerSetup(&g_playersetup);
        }
        ResumeFromGear();
        return OVU_ERRCODE_SUCCESS;
    }
    if (flags & kCreate)
        Initialize();
    g_create_netshell = (flags & kCreate) != 0;
    LeaveMainMenu();
    if (!g_netshell) {
        mt7_log(MT7_LOG_ERROR, "lobby: entered before it was made; back to the main menu");
        EnterMainMenu();
        return OVU_ERRCODE_SUCCESS;
    }
    g_netshell->m_wasMinimizing = g_ui ? g_ui->MinimizeOnAltTabOut(1) : 0;
    if (flags & (kWebLaunch | kAfterGame)) {
        if (!EnterFromOutside(flags, webLaunchFilename))
            return OVU_ERRCODE_SUCCESS;
    } else {
        g_netshell->GotoScreen(kConnectionScreen);
    }
    if (m_ambient_sound)
        m_ambient_sound->Play();
    return OVU_ERRCODE_SUCCESS;
}

void NetShell::SuspendForGear(unsigned long flags)
{
    if (!g_netshell)
        return;
    if (!setupGear) {
        mt7_log(MT7_LOG_INFO, "lobby: the gear lab cannot be opened without a shell");
        return;
    }
    ovu_Screen *screen = g_netshell->GetCurrentScreen();
    ns_Window *window = g_netshell->FindWindow((flags & kGearFromLaunch) ? kLaunchWindow : kLobbyWindow);
    if (screen)
        screen->Hide();
    if (window)
        window->Hide();
    // The hidden window stays in the UI tree while the gear lab is shown; it
    // goes in first, so that a gear lab that cannot open brings it straight
    // back.
    if (window && g_ui)
        g_ui->AddChild(window);
    setupGear->Execute(nullptr, kLobbyButtonReleased, 0);
}

// Quits the server and takes every message until the library says it has
// left, so that nothing of the session is left queued.
void NetShell::QuitLibrary()
{
    if (!g_netfunc)
        return;
    g_netfunc->Quit();
    if (!ns_AwaitStatus(g_netfunc, kStatusDisconnected, kQuitWaitMs))
        mt7_log(MT7_LOG_ERROR, "lobby: the network library did not leave the server in time");
}

void NetShell::Leave(unsigned long flags, int deferred)
{
    if (flags & (kGearFromLaunch | kGearFromLobby)) {
        SuspendForGear(flags);
        return;
    }
    if (m_ambient_sound)
        m_ambient_sound->Stop();
    if (g_netshell) {
        if (g_ui)
            g_ui->MinimizeOnAltTabOut(g_netshell->m_wasMinimizing);
        if (!(flags & kForGame)) {
            QuitLibrary();
            EnterMainMenu();
        }
        g_netshell->LeaveCurrentScreen();
    }
    if (g_create_netshell) {
        if (flags & kDestroyLibrary)
            DestroyNETFunc();
        if (flags & (kDestroyShell | kForGame)) {
            DestroyAction *destroy = new DestroyAction();
            if (deferred && g_ui) {
                g_ui->AddAction(destroy);
            } else {
                destroy->Execute(nullptr, 0, 0);
                delete destroy;
            }
        }
    }
    if (flags & kForGame)
        LaunchGame();
}
