// Entry point of the simulation deliverable: start-up, the main loop and the
// shutdown, in the order the other subsystems rely on.
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/term_signal.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "effects/effects.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/event_script.h"
#include "gameobjs/engine_links.h"
#include "gameobjs/world/shell_transfer.h"
#include "gameobjs/world/sim_video.h"
#include "gameobjs/world/special_effects.h"
#include "gameobjs/world/special_keys.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/world/world.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "models/texture.h"
#include "render/shadows.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/fileio.h"
#include "util/frame_times.h"
#include "util/memreuse.h"
#include "util/mesh_cache.h"
#include "util/processor.h"
#include "util/random.h"
#include "util/sim_random.h"
#include "util/syscache.h"
#include "util/timers.h"
#include "util/vesk_config.h"

int gExitCode = 1;
bool ChristmasHat = false;
bool HalloweenHat = false;
const char SIM_FRAMES_SETTING[] = "simframes";

namespace {

const char CONFIG_FILE[] = "mt7.cfg";
const char DEFAULT_WORLD[] = "world1.wld";
const double FRAME_RATE_CAP = 60.0;
const int ROUND_DOWN = 0x700;
const size_t FRAME_TIMES_ROOM = 16384;
// SDL event types that reach the queue; every other is dropped.
const Uint8 KEPT_EVENTS[] = {SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_JOYBUTTONDOWN, SDL_QUIT};

void Filter_Events()
{
    for (int type = 0; type < 32; ++type) {
        bool kept = false;
        for (Uint8 k : KEPT_EVENTS)
            kept = kept || type == k;
        if (!kept)
            SDL_EventState(static_cast<Uint8>(type), SDL_IGNORE);
    }
}

bool InitGameSubsystems()
{
    Set_Path("");
    Texture_Cache = new Texture_Cache_Class;
    Mesh_Cache = new Mesh_Cache_Class;
    PolyMesh_Cache = new Cache_Class<Tree_Object_Class, 128>;
    Noise_Cache = new Cache_Class<C3DNoise, 128>;
    Init_MemReuse();
    InitSmoke();
    InitShockwave();
    InitRadar();
    InitShadow();
    Reset_Special_Effects();
    Reset_Hud_State();
    time_t now = time(nullptr);
    struct tm local;
    Choose_Seasonal_Hats(localtime_r(&now, &local), rand());
    return true;
}

void ReleaseGameSubsystems(CConfiguration *&config)
{
    // The session's threads stop before anything they reach goes.
    if (Global_Network)
        Global_Network->StopNetwork();
    ReleaseBullet();
    ReleaseShockwave();
    ReleaseSmoke();
    if (World)
        World->Destroy_Scene();
    delete PolyMesh_Cache;
    PolyMesh_Cache = nullptr;
    ReleaseShadow();
    destroyGameControls();
    delete Texture_Cache;
    Texture_Cache = nullptr;
    delete Mesh_Cache;
    Mesh_Cache = nullptr;
    delete World;
    World = nullptr;
    // After the world: its juke box lets go of the sound templates' buffers.
    delete Noise_Cache;
    Noise_Cache = nullptr;
    Kill_MemReuse();
    if (config)
        config->Release();
    config = nullptr;
    Global_Config = nullptr;
    Close_Video_Device();
}

// What sim_main sets up before the settings are read.
void Release_Start()
{
    // The next mission reads "simai" again; until then the AI sleeps.
    Global_AI_Awake = false;
    LastCache();
    FreeCacheTLS();
    Free_TLS();
}

// Everything sim_main built goes, so that the next mission starts afresh.
void ShutDown(CConfiguration *&config)
{
    ReleaseGameSubsystems(config);
    Release_Start();
    SDL_Quit();
}

// A settings file the mission cannot run on (the player may have damaged
// it) ends the mission before SDL starts, not the program: what sim_main
// set up so far goes, and the host takes the player back to the front end.
int Abandon_Start(CConfiguration *&config)
{
    config->Release();
    config = nullptr;
    Global_Config = nullptr;
    Release_Start();
    return ENTRY_FAILED;
}

// "simseed" seeds rand(), the simulation's stream and the effects' stream
// for a repeatable run; otherwise the clock seeds rand() and the effects.
void Seed_Simulation()
{
    // The game's own generator starts where a fresh program's does: the
    // last mission's draws (muzzle sets, melee attacks) do not choose this
    // one's.
    RND = RND_INITIAL_STATE;
    uint32_t seed = 0;
    if (!Get_Sim_Seed(seed)) {
        const auto now = static_cast<unsigned>(time(nullptr));
        srand(now);
        Effect_Random_Seed(now);
        return;
    }
    mt7_log(MT7_LOG_INFO, "sim_main: draws seeded with %u", static_cast<unsigned>(seed));
    srand(seed);
    Effect_Random_Seed(seed);
    Sim_Random_Seed(seed);
    // The brain manager seeds the stream again when a world makes it: with
    // the same number (0 there takes the clock).
    Global_AI_Seed = seed;
}

// The AI plays unless "simai = 0": side brains perceive, fight and hand
// out tactics, and vehicles carry their sensors. Asleep, units only follow
// their orders and scripts.
void Wake_AI()
{
    Global_AI_Awake = Get_Sim_AI();
}

void Push_Quit(int code)
{
    SDL_Event quit;
    memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PeepEvents(&quit, 1, SDL_ADDEVENT, 0);
    gExitCode = code;
}

// What the front end's debriefing will read from the transfer block, for
// the log of a scripted run.
void Log_Mission_Result(DataTransfer *transfer)
{
    const dt_Stats *stats = Transfer_Stats(transfer);
    if (!stats)
        return;
    mt7_log(MT7_LOG_INFO, "sim_main: the transfer block holds result %d, %d kills, %d shots, %d hits",
            static_cast<int>(transfer->shellData.gameResult), static_cast<int>(stats->kills),
            static_cast<int>(stats->shots), static_cast<int>(stats->hits));
}

// A frame's end on the monotonic clock and the process's processor time
// then, in milliseconds ("frametimes").
struct Frame_Drawn {
    double at, cpu;
};

// The frames' ends and the process's peak memory, for the mission-runs
// benchmark: logged once the mission is over, so that writing them costs
// no frame its time.
void Log_Frame_Times(const std::vector<Frame_Drawn> &drawn)
{
    for (size_t i = 0; i < drawn.size(); ++i)
        mt7_log(MT7_LOG_INFO, "sim_main: frame %zu drawn at %.3f ms, %.3f ms of processor time", i, drawn[i].at,
                drawn[i].cpu);
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        mt7_log(MT7_LOG_INFO, "sim_main: peak memory %ld KiB", static_cast<long>(usage.ru_maxrss));
}

} // namespace

void TerminateSimulation()
{
    Push_Quit(ENTRY_MISSION_ENDED);
}

void TerminateGame()
{
    Push_Quit(ENTRY_QUIT);
}

void Choose_Seasonal_Hats(const struct tm *date, int draw)
{
    // Chosen afresh for each mission: the host keeps the library loaded,
    // and a hat drawn once would otherwise stay on for every later one.
    ChristmasHat = HalloweenHat = false;
    if (!date)
        return;
    if (date->tm_mon == 11 && date->tm_mday >= 21 && date->tm_mday <= 26) {
        if (draw & 4)
            ChristmasHat = true;
    } else if (date->tm_mon == 9 && date->tm_mday == 31) {
        HalloweenHat = true;
    }
}

extern "C" int sim_main(char *cmdline, DataTransfer *transfer)
{
    // Taken before the video opens: the video system leaves a TERM that
    // already has a handler alone.
    Term_Signal_Watch term;
    Initialize_TLS();
    CreateCacheGlobals();
    mt7_log_set_level(0);
    Install_Engine_Links();
    mt7_log(MT7_LOG_INFO, "sim_main: started with \"%s\"", cmdline ? cmdline : "");
    // Run alone, a mission's load starts here rather than at the front
    // end's launch.
    const bool frameTimes = vesk_getconfig_bool(FRAME_TIMES_SETTING) != 0;
    if (frameTimes)
        mt7_log(MT7_LOG_INFO, "sim_main: entered at %.3f ms", Monotonic_Ms());
    // The frame timer outlives a mission: the next one counts its frames
    // (and, on a fixed step, its time) from the start again.
    Timer.Restart();
    Seed_Simulation();
    Wake_AI();
    // Alone (--simonly) nothing is handed over: the world is the command
    // line's, already logged above.
    if (const SimData *sim = Transfer_SimData(transfer); sim && sim->gameType != GAME_NONE)
        mt7_log(MT7_LOG_INFO, "sim_main: game type %d, world \"%.*s\"", static_cast<int>(sim->gameType),
                static_cast<int>(sim->world.length()), sim->world.c_str());
    else
        mt7_log(MT7_LOG_INFO, "sim_main: alone, on the world of the command line");

    CConfiguration *config = new CConfiguration(CONFIG_FILE);
    Global_Config = config;
    if (!config->IsRead() || !config->Load()) {
        mt7_log(MT7_LOG_ERROR, "could not load mt7.cfg");
        return Abandon_Start(config);
    }
    config->ProcessShellTransfer(Transfer_SimData(transfer));
    if (GetResolutionIndex(config->GetScreenWidth(), config->GetScreenHeight(), config->GetScreenDepth()) < 0) {
        mt7_log(MT7_LOG_ERROR, "unknown resolution mode: -1");
        return Abandon_Start(config);
    }
    config->ProcessCmdLine(cmdline);
    // Without the front end, a network game comes from the settings.
    if (!config->IsMultiPlayer())
        config->ProcessSimNetwork();

    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    if (!vesk_getconfig_bool("nosound"))
        flags |= SDL_INIT_AUDIO;
    if (SDL_Init(flags) < 0) {
        mt7_log(MT7_LOG_ERROR, "SDL: %s", SDL_GetError());
        mt7_log(MT7_LOG_FATAL, "could not load SDL");
    }
    Filter_Events();
    Open_Video_Device(config->GetScreenWidth(), config->GetScreenHeight(), config->GetScreenDepth());
    createGameControls();

    if (!InitGameSubsystems()) {
        Close_Video_Device();
        mt7_log(MT7_LOG_FATAL, "could not initialize critical game subsystems");
    }
    MT7DRIVERS drivers = {oglDevice, gInputSystem, config};
    World = new CWorld(DEFAULT_WORLD, &drivers, transfer);
    Set_Rounding(ROUND_DOWN);
    // The load's length goes to the log: the launch benchmark reads it.
    const Uint32 loadStart = SDL_GetTicks();
    const bool loaded = World->Load_Scene();
    mt7_log(MT7_LOG_INFO, "sim_main: the world took %u ms to load", static_cast<unsigned>(SDL_GetTicks() - loadStart));
    if (!loaded) {
        // A world that cannot be built ends the mission, not the program:
        // the host takes the player back to the front end.
        mt7_log(MT7_LOG_ERROR, "could not load world");
        ShutDown(config);
        return ENTRY_FAILED;
    }
    InitBullet();

    // "simstep" runs the frames on a fixed step, for repeatable runs.
    const double fixedStep = Get_Sim_Step();
    if (fixedStep > 0.0)
        Timer.Set_Time_Mode(fixedStep);
    else
        Timer.Set_Time_Mode();
    Timer.Reset();
    Timer.Cap_Frame_Rate(FRAME_RATE_CAP);
    const long frameLimit = vesk_getconfig_int(SIM_FRAMES_SETTING);
    long frames = 0;
    // "simevents": a scripted player's input, posted at its frames.
    Sim_Event_Player *events = Sim_Events_Open();
    std::vector<Frame_Drawn> drawn;
    // Room for the frames of a long mission: growing the list would cost
    // a frame a copy of it.
    if (frameTimes)
        drawn.reserve(FRAME_TIMES_ROOM);

    for (;;) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUITMASK) > 0)
            break;
        if (Term_Signal_Watch::Received()) {
            mt7_log(MT7_LOG_INFO, "sim_main: a TERM signal ends the program");
            gExitCode = ENTRY_QUIT;
            break;
        }
        Timer.Update_Timer();
        if (events)
            events->Play(static_cast<uint32_t>(frames));
        if (gInputSystem)
            gInputSystem->update();
        World->Game_Main_Loop();
        if (frameTimes)
            drawn.push_back({Monotonic_Ms(), Process_Cpu_Ms()});
        if (++frames == frameLimit)
            TerminateSimulation();
    }
    mt7_log(MT7_LOG_INFO, "sim_main: the mission ended after %ld frames", frames);
    delete events;
    Synthetic_Input_Clear();

    ShutDown(config);
    // After the window has gone: closing it does not wait on the list.
    if (frameTimes)
        Log_Frame_Times(drawn);
    Log_Mission_Result(transfer);
    return gExitCode;
}
