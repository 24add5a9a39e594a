// The console's command trees: the world registers one, the multiplayer
// tree in a network game, the single-play tree otherwise. Every handler
// takes the length of the text after the matched words and that text.
#include <SDL.h>

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "effects/effects.h"
#include "gameobjs/world/world.h"
#include "host/win32_debug.h"
#include "simnet/network.h"
#include "sound/jukebox.h"

namespace {

// One word of a tree: its parent's index in the table (-1 for a top-level
// word), its name and its handler (null: it only groups).
struct Command_Word {
    int parent;
    const char *name;
    console_action_handler handler;
};

const Command_Word SINGLE_PLAYER_TREE[] = {
    {-1, "exit", c_console_class_callback},
    {-1, "set", nullptr},
    {1, "camti", set_target_invincible},
    {1, "mission", end_mission},
    {1, "cd", Stop_CD},
    {1, "voice", Voice_Channel},
    {1, "sfx", Sfx_Channel},
    {1, "audioTrack", AudioTrack_Channel},
    {1, "all", All_Channel},
    // The effects' own switches: particles shown, camera shake.
    {1, "particles", psEffects_SetParticlesVisible},
    {1, "shake", SetScreenShakeVibration},
};

const Command_Word MULTIPLAYER_TREE[] = {
    {-1, "sn", CWorld::SendToNotify},
    {-1, "chat", SendChatMessage},
    {-1, "friendchat", SendChatMessageToFriends},
    {-1, "ping", set_ping_debug},
    {-1, "set", nullptr},
    {4, "voice", Voice_Channel},
    {4, "sfx", Sfx_Channel},
    {4, "audioTrack", AudioTrack_Channel},
    {4, "all", All_Channel},
    // Only the whole four words act.
    {-1, "nnet", nullptr},
    {9, "self", nullptr},
    {10, "destruct", nullptr},
    {11, "engage", kill_named},
    {4, "particles", psEffects_SetParticlesVisible},
    {4, "shake", SetScreenShakeVibration},
};

// Registers the words in table order; a word whose parent was refused is
// not registered, nor anything below it.
template <size_t Count> void Register(CConsole_Class *console, const Command_Word (&tree)[Count])
{
    if (!console)
        return;
    int ids[Count];
    for (size_t i = 0; i < Count; ++i) {
        const Command_Word &w = tree[i];
        const int parent = w.parent < 0 ? -1 : ids[w.parent];
        if (w.parent >= 0 && parent < 0)
            ids[i] = -1;
        else
            ids[i] = w.parent < 0 ? console->AddAction(w.name, w.handler)
                                  : console->AddSubAction(parent, w.name, w.handler);
    }
}

}   // namespace

void SetSinglePlayerConsoleCommands(CConsole_Class *console)
{
    Register(console, SINGLE_PLAYER_TREE);
}

void SetMultiPlayerConsoleCommands(CConsole_Class *console)
{
    Register(console, MULTIPLAYER_TREE);
}

void SetConsoleCommands(CConsole_Class *) {}

void c_console_class_callback(int, char *)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void SendChatMessage(int length, char *text)
{
    if (Global_Network)
        Global_Network->SendChatMessage(length, text);
}

void SendChatMessageToFriends(int length, char *text)
{
    if (Global_Network)
        Global_Network->SendChatMessageToFriends(length, text);
}

void BreakToDebugger(int, char *)
{
    DebugBreak();
}
