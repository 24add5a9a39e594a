/*
 * Runs the front end from opening the display to taking it down. Init checks the display, creates
 * the UI and builds the string tables, game data and load screen; Start runs the entry action and
 * then loops until the UI reports shutdown; Shutdown releases things while the UI and tables they
 * depend on still exist. Sounds and backgrounds are asked for by number, which the asset string
 * table turns into a name. The transfer block carries the web launch mark and the in-game flag
 * between this object and its surroundings.
 */
#include "shell/screens/mt7_shellbase.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_mouse.h"
#include "common/core/ovu_sound.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_stringtable.h"
#include "host/mt7_log.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_loadscrn.h"
#include "shell/screens/mt7_moviewindow.h"
#include "shell/screens/mt7_shellui.h"
#include "shell/transfer_block.h"
#include "util/frame_times.h"
#include "util/vesk_config.h"

mt7_ShellBase *g_shellbase = nullptr;

namespace {
const size_t kShellbaseWordSize = 260;
// Filled in with kGameId, this gives ".zelk517".
const char kWebLaunchSuffix[] = ".zelk%d";
const char kLoadScreenBlock[] = "loadscrn";
}  // namespace

mt7_ShellBase::mt7_ShellBase(SHELL_ERRCODE *err, void *window, SDL_Surface *surface,
                             const char *title, long width, long height, long bpp,
                             DataTransfer *transfer)
    : ovu_ShellBase(err, window, surface, title, width, height, bpp, MT7_INTATT_COUNT, 0, 1),
      m_transfer(transfer)
{
}

mt7_ShellBase::~mt7_ShellBase()
{
    m_launch = 0;
    m_transfer = nullptr;
    // Shutdown has already cleared the load screen and backgrounds when it ran, so the deletes
    // below then meet null pointers. They matter for a shell destroyed without it.
    FreeGameData();
    delete m_config;
    delete m_loadScreen;
    delete[] m_backgrounds;
    if (g_shellbase == this)
        g_shellbase = nullptr;
    // The tables are emptied by mt7_ShellTables, the UI by ovu_ShellBase.
}

void mt7_ShellBase::InitializeAtts()
{
    // Attribute 6 is skipped and keeps whatever it holds.
    for (int i = 0; i < MT7_INTATT_COUNT; ++i)
        if (i != MT7_ATT_UNUSED6)
            SetIntAtt(i, 0);
}

ShellData *mt7_ShellBase::GetShellDataTransfer() const
{
    return mt7_GetShellDataTransfer(m_transfer);
}

SimData *mt7_ShellBase::GetSimDataTransfer() const
{
    return mt7_GetSimDataTransfer(m_transfer);
}

void mt7_ShellBase::SetMultiPlayLaunchFilename(const char *name)
{
    if (!name)
        return;
    // Holds at most 4094 characters and cuts off the rest. A null name keeps the earlier one.
    std::snprintf(m_launchFile, kLaunchFileSize - 1, "%s", name);
}

// ---- command line and transfer block ------------------------------------------------------

void mt7_ShellBase::ProcessCommandLine(const char *cmdline)
{
    if (!cmdline)
        return;
    const char *p = cmdline;
    // The cast is needed because isspace is undefined for negative char values other than EOF.
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    char word[kShellbaseWordSize] = {};
    size_t n = 0;
    // Only the first word counts, and quotes let it contain spaces: "C:\My Games\a.zelk517" -x
    // yields C:\My Games\a.zelk517. The loops stop at 259 characters, which leaves the zeroed last
    // byte as terminator.
    if (*p == '"') {
        for (++p; *p && *p != '"' && n < kShellbaseWordSize - 1; ++p)
            word[n++] = *p;
    } else {
        for (; *p && !std::isspace(static_cast<unsigned char>(*p)) && n < kShellbaseWordSize - 1; ++p)
            word[n++] = *p;
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, kWebLaunchSuffix, kGameId);
    if (!std::strstr(word, suffix))
        return;
    // The mark is kept twice: as an attribute for this shell object, and in the transfer block,
    // from which ProcessDataTransfer can restore it in a shell built later.
    SetIntAtt(MT7_ATT_WEB_LAUNCH, 1);
    if (ShellData *shell = GetShellDataTransfer())
        shell->webLaunch = 1;
    SetMultiPlayLaunchFilename(word);
}

void mt7_ShellBase::ProcessDataTransfer()
{
    ShellData *shell = GetShellDataTransfer();
    if (shell && shell->webLaunch == 1)
        SetIntAtt(MT7_ATT_WEB_LAUNCH, 1);
}

void mt7_ShellBase::WriteSimCommandLine(char *buffer, long size)
{
    if (!buffer || size <= 0)
        return;
    // Clearing first supplies the terminator that strncpy leaves out when it cuts: size 8 turns
    // "mission1" into "mission". Without string attribute 0 the buffer stays empty.
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (IsStringAttSet(0))
        std::strncpy(buffer, GetStringAtt(0).string(), static_cast<size_t>(size - 1));
}

SHELL_ERRCODE mt7_ShellBase::LaunchSim()
{
    // Only raises the flag that GoLaunch and NoLaunch report. It does not end the menu loop, which
    // watches the UI's IsShutdown instead.
    m_launch = 1;
    // Where the mission-runs benchmark starts a mission's load: the
    // player's launch, before the front end closes.
    if (vesk_getconfig_bool(FRAME_TIMES_SETTING))
        mt7_log(MT7_LOG_INFO, "shell: launched at %.3f ms", Monotonic_Ms());
    return SHELL_ERRCODE_SUCCESS;
}

// ---- start-up, loop and shutdown ------------------------------------------------------------

SHELL_ERRCODE mt7_ShellBase::CreateShellUi(void *window, SDL_Surface *surface, const char *title,
                                           long width, long height, long bpp, int exclusive)
{
    SHELL_ERRCODE err = SHELL_ERRCODE_SUCCESS;
    m_ui = new mt7_ShellUi(&err, window, surface, this, title, width, height, bpp, exclusive);
    if (!m_ui)
        return SHELL_ERRCODE_NOSHELLUI_MEMORY;
    return err;
}

bool mt7_ShellBase::DisplayDepthAllowed(int exclusive) const
{
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int depth = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
    // A 32-bit display passes in exclusive mode but fails otherwise, where the depth must be
    // exactly 16. Unknown depth counts as 0 and fails both ways.
    return exclusive == 1 ? depth >= kBpp : depth == kBpp;
}

SHELL_ERRCODE mt7_ShellBase::Init()
{
    m_activeMovie = nullptr;
    SHELL_ERRCODE result = SHELL_ERRCODE_SUCCESS;
    if (!m_ui) {
        // Exclusive is the default here although Config's own field starts at 0, so that field may
        // be read only when exclusiveGiven is set. The same goes for the size and aspectGiven.
        int exclusive = 1;
        long width = m_width, height = m_height;
        if (m_config) {
            if (m_config->exclusiveGiven)
                exclusive = m_config->exclusive;
            if (m_config->aspectGiven) {
                width = m_config->width;
                height = m_config->height;
            }
        }
        // Without a display there is no depth to ask the player about.
        if (!SDL_GetVideoInfo()) {
            mt7_log(MT7_LOG_ERROR, "could not open the display: %s", SDL_GetError());
            return 5;
        }
        if (!DisplayDepthAllowed(exclusive)) {
            mt7_log(MT7_LOG_ERROR, "%s", "Please set your X display to 16 bits per pixel.");
            return 5;
        }
        result = CreateShellUi(m_hinstance, m_sdlSurface, m_name.string(), width, height, m_bpp,
                               exclusive);
        if (m_ui && m_ui->InitInterface() != SHELL_ERRCODE_SUCCESS) {
            mt7_log(MT7_LOG_ERROR, "could not initialize shell interface");
            result = 5;
        }
    }
    if (result != SHELL_ERRCODE_SUCCESS)
        return result;
    // The mouse stays suspended while the data is built. An early return added before Resume would
    // leave it suspended.
    ovu_Mouse *mouse = m_ui->TheMouse();
    if (mouse)
        mouse->Suspend(1);
    InitializeStringTable();
    InitializeAssetStringTable();
    InitializeOutputPath();
    InitializeGearConstruction();
    InitializeBindingsConfig();
    InitializeOptions();
    WireSaveGames();
    InitializeLoadScreen();
    if (mouse)
        mouse->Resume();
    return SHELL_ERRCODE_SUCCESS;
}

// The menus poll and draw at most 60 times a second and sleep out the rest
// of each frame, so that a player who only looks at a screen costs next to
// nothing. A frame that ran late starts the next one at once.
void mt7_ShellBase::RunLoop()
{
    const double frameMs = 1000.0 / kFramesPerSecond;
    // The deadline is kept as a double so the fraction of 16.67 ms is not lost. From 0, a frame
    // finished at 5 sleeps 11 ms and the next deadline is still 33.33; one finished at 40 moves
    // the deadline to 40, so missed frames are not made up.
    double next = SDL_GetTicks();
    while (!m_ui->IsShutdown()) {
        m_ui->GetEvent();
        // GetEvent may itself shut the UI down, in which case nothing more is drawn.
        if (!m_ui->IsShutdown())
            m_ui->Update();
        next += frameMs;
        const double now = SDL_GetTicks();
        if (next > now)
            SDL_Delay(static_cast<Uint32>(next - now));
        else
            next = now;
    }
}

SHELL_ERRCODE mt7_ShellBase::Start()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOSHELLUI;
    ShellData *shell = GetShellDataTransfer();
    if (!shell) {
        std::fprintf(stderr, "vesk-win32: %s stubbed at %s:%d\n", "Start", __FILE__, 874);
        std::fprintf(stderr, "m_transfer is NULL... Should SIGSEGV.\nBailing out...\n");
        return SHELL_ERRCODE_NOSHELLUI;
    }
    // The entry action needs the block's inGame flag, which is why Start gives up without a
    // transfer block. It runs once, before the loop polls for events.
    mt7_uimActionEntry entry(this);
    entry.Execute(nullptr, 0, shell->inGame);
    RunLoop();
    if (ovu_Mouse *mouse = m_ui->TheMouse())
        mouse->Suspend(1);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE mt7_ShellBase::Shutdown()
{
    // The menu's loop sound stops first: the play modes' shut-downs (the
    // pilot inventory written, the lobby taken down) run in silence.
    DetachAmbientSound();
    ShutdownHistoricalSimulationPlay();
    ShutdownSinglePlay();
    ShutdownInstantAction();
    ShutdownMultiPlay();
    ShutdownLoadScreen();
    destroy_Background();
    destroy_AllWindows();
    // The tables go only after the sound and backgrounds: DetachAmbientSound looks up the sound's
    // name in m_assetStrings, and destroy_Background skips unloading without it. The base Shutdown
    // comes last because the steps above still use the UI.
    delete m_strings;
    m_strings = nullptr;
    delete m_assetStrings;
    m_assetStrings = nullptr;
    return ovu_ShellBase::Shutdown();
}

void mt7_ShellBase::InitializeStringTable()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_strings = new ovu_StringTable(&err, const_cast<char *>("mt7_strings"));
}

void mt7_ShellBase::InitializeAssetStringTable()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_assetStrings = new ovu_StringTable(&err, const_cast<char *>("mt7_asset_strings"));
}

// ---- load screen ------------------------------------------------------------------------------

void mt7_ShellBase::InitializeLoadScreen()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // Deleting the old screen first lets this be called again without a leak.
    delete m_loadScreen;
    m_loadScreen = new mt7_LoadScrn(&err, ovu_UniqueId(), const_cast<char *>(kLoadScreenBlock));
}

void mt7_ShellBase::ShutdownLoadScreen()
{
    delete m_loadScreen;
    m_loadScreen = nullptr;
}

void mt7_ShellBase::SetLoadScreenText(char *text)
{
    if (m_loadScreen && text)
        m_loadScreen->SetText(text, static_cast<unsigned long>(-1));
}

int mt7_ShellBase::BeginLoadScreen(int maximum, bool threaded)
{
    // Without a load screen, this and the two calls below answer 0, so loading code can report
    // progress without checking for one.
    return m_loadScreen ? m_loadScreen->BeginLoadScreen(maximum, threaded) : 0;
}

int mt7_ShellBase::EndLoadScreen()
{
    return m_loadScreen ? m_loadScreen->EndLoadScreen() : 0;
}

int mt7_ShellBase::UpdateLoadProgress(int value)
{
    return m_loadScreen ? m_loadScreen->UpdateLoadProgress(value) : 0;
}

// ---- ambient sound and movies -------------------------------------------------------------

ovu_SdlSound **mt7_ShellBase::AttachAmbientSound(int key, int play)
{
    // A missing or different kind of audio manager gives null, and the call then attaches nothing.
    auto *audio = m_ui && m_ui->GetUI() ? dynamic_cast<ovu_SdlAudioManager *>(
                                              m_ui->GetUI()->TheAudioManager())
                                        : nullptr;
    const char *name = m_assetStrings ? m_assetStrings->GetString(key) : nullptr;
    if (audio && name && *name) {
        ovu_SdlSound *sound = audio->AttachSound(const_cast<char *>(name), 1);
        if (sound) {
            // The member is simply replaced, so call DetachAmbientSound first if a sound is
            // attached; otherwise its key is lost and it can no longer be detached from here.
            m_ambient = sound;
            m_ambientKey = key;
            if (play == 1)
                sound->Play();
        }
    }
    // The address is returned even when nothing was attached. It then leads to the earlier sound
    // or to null.
    return &m_ambient;
}

int mt7_ShellBase::DetachAmbientSound()
{
    // A key of -1 means no sound is attached, so a second call does nothing.
    if (m_ambientKey == -1)
        return 0;
    auto *audio = m_ui && m_ui->GetUI() ? dynamic_cast<ovu_SdlAudioManager *>(
                                              m_ui->GetUI()->TheAudioManager())
                                        : nullptr;
    // The manager releases sounds by name, so the name is looked up again from the key stored at
    // attachment.
    const char *name = m_assetStrings ? m_assetStrings->GetString(m_ambientKey) : nullptr;
    if (audio && m_ambient) {
        unsigned long status = 0;
        if (m_ambient->GetStatus(&status) == OVU_ERRCODE_SUCCESS && (status & 1))
            m_ambient->Stop();
        if (name)
            audio->DetachSound(const_cast<char *>(name));
    }
    m_ambient = nullptr;
    m_ambientKey = -1;
    return 0;
}

void mt7_ShellBase::PlayMovie(const char *file, long left, long top, long right, long bottom,
                              bool quiet)
{
    if (!file)
        return;
    // The movie window is created on first use and afterwards only shown again.
    if (!GetWindow(EW_MOVIE))
        create_Window(EW_MOVIE);
    else if (GetWindow(EW_MOVIE)->IsHidden())
        GetWindow(EW_MOVIE)->Show();
    auto *movie = dynamic_cast<mt7_MovieWindow *>(GetWindow(EW_MOVIE));
    if (!movie)
        return;
    // Passing false does not switch quiet off; it leaves the window's setting alone.
    if (quiet)
        movie->SetQuiet(true);
    movie->SetMovie(file, left, top, right, bottom);
}

void mt7_ShellBase::PlayMovieCentered(const char *file, long width, long height, tagRECT *area,
                                      bool quiet)
{
    tagRECT screen = {0, 0, static_cast<int>(m_width), static_cast<int>(m_height)};
    tagRECT *a = area ? area : &screen;
    // A 320 by 240 movie on a 640 by 480 screen gets left 160, top 120, right 480 and bottom 360.
    // One larger than the area starts at a negative offset from it and overhangs both sides.
    long left = a->left + ((a->right - a->left) - width) / 2;
    long top = a->top + ((a->bottom - a->top) - height) / 2;
    PlayMovie(file, left, top, left + width, top + height, quiet);
}

// ---- backgrounds --------------------------------------------------------------------------

void mt7_ShellBase::create_Background(int background)
{
    if (background < 0 || background >= EBACKGROUND_COUNT || !m_ui || !m_ui->GetUI())
        return;
    // The parentheses zero the array, so a null slot means not loaded.
    if (!m_backgrounds)
        m_backgrounds = new ovu_Image *[EBACKGROUND_COUNT]();
    // Loading again would take a second cache reference, while destroy_Background gives back just
    // one per slot.
    if (m_backgrounds[background])
        return;
    // The background number is also its key in the asset string table.
    const char *name = m_assetStrings ? m_assetStrings->GetString(background) : nullptr;
    if (name && ovu_ImageCache())
        m_backgrounds[background] = ovu_ImageCache()->Load(name);
}

ovu_Image *mt7_ShellBase::BackgroundImage(int background) const
{
    if (!m_backgrounds || background < 0 || background >= EBACKGROUND_COUNT)
        return nullptr;
    return m_backgrounds[background];
}

void mt7_ShellBase::show_Background(int background)
{
    if (!m_ui || !m_ui->GetUI() || background < 0 || background >= EBACKGROUND_COUNT)
        return;
    // This always leaves the array allocated, since the same conditions were checked above. The
    // slot itself may still be null if the picture did not load.
    create_Background(background);
    ovu_UI *ui = m_ui->GetUI();
    ui->SetBackgroundImage(m_backgrounds[background], 0, 0);
    ui->AddDirtyRect(0, 0, ui->Width(), ui->Height());
}

void mt7_ShellBase::refresh_Background()
{
    if (m_ui && m_ui->GetUI())
        m_ui->GetUI()->SetBackgroundColor(0);
}

void mt7_ShellBase::destroy_Background()
{
    if (m_ui && m_ui->GetUI() && m_assetStrings) {
        // The UI lets go of its picture before the images are unloaded, so it is not left pointing
        // at one the cache has freed.
        m_ui->GetUI()->SetBackgroundImage(nullptr, 0, 0);
        for (int k = 0; k < EBACKGROUND_COUNT; ++k) {
            // Only the images this shell loaded are released: the cache
            // counts references, and another holder's must stay.
            if (m_backgrounds && m_backgrounds[k] && ovu_ImageCache())
                ovu_ImageCache()->Unload(m_backgrounds[k]);
        }
    }
    delete[] m_backgrounds;
    m_backgrounds = nullptr;
}

void mt7_ShellBase::EscapeWindow()
{
    // The action lives on the stack for this one call.
    mt7_uimActionEscape escape(this);
    escape.Execute(nullptr, 0, 0);
}
