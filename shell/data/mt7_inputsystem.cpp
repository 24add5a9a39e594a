#include "shell/data/mt7_inputsystem.h"

#include <cstring>
#include <strings.h>

#include "util/game_controls.h"

Lexical_Token_Table<long> BINDINGS_CONFIG_KEYS[BINDINGS_CONFIG_KEY_COUNT];

const char BINDINGS_CATEGORY_STRINGS[8][32] = {
    "SYSTEM", "MOVEMENT", "TARGETING_HUD", "SQUAD_NETWORK",
    "MISCELLANEOUS", "TRANSLATION", "KEY_TRANSLATION", "[CUSTOM]",
};

const char *const BINDINGS_COMMANDS_STRINGS[11] = {
    "}", "{", "*", ":", "+", "BINDINGS", "CONTROL", "LINK", "INVERTED", "SENSITIVITY", nullptr,
};

CInputSystem *gInputSystem = nullptr;
CInputBinding *gShellGameControls[GAME_CONTROL_COUNT];

namespace {
CInputBinding gBinding(nullptr, 0);
// The registries replaced by createGameControls; kept until unload, since
// the old one may still be referred to by whoever made it.
CInputSystem gRegistries[1];
} // namespace

CInputBinding::CInputBinding(const char *, int) {}

void CInputSystem::Append(const char *text, long value)
{
    if (m_count >= BINDINGS_CONFIG_KEY_COUNT - 1)   // the last entry always ends the table
        return;
    const size_t n = strlen(text);
    char *copy = new char[n + 1];
    memcpy(copy, text, n + 1);
    BINDINGS_CONFIG_KEYS[m_count].Keyword = copy;
    BINDINGS_CONFIG_KEYS[m_count].Token = value;
    ++m_count;
}

CInputBinding *CInputSystem::createBinding(const char *name, int)
{
    if (!name || strcasecmp(name, "Abort") == 0)
        return nullptr;
    if (m_count >= BINDINGS_CONFIG_KEY_COUNT - 1)   // the last entry always ends the table
        return nullptr;
    Append(name, m_count);
    return &gBinding;
}

void CInputSystem::loadBindings(bool)
{
    for (int i = 0; i < 7; ++i)
        Append(BINDINGS_CATEGORY_STRINGS[i], 1000 + i);
    for (int i = 0; i < 11; ++i)
        Append(BINDINGS_COMMANDS_STRINGS[i] ? BINDINGS_COMMANDS_STRINGS[i] : "", 2000 + i);
}

void CInputSystem::Release()
{
    for (auto &entry : BINDINGS_CONFIG_KEYS) {
        delete[] entry.Keyword;
        entry.Keyword = nullptr;
        entry.Token = 0;
    }
}

void createGameControls()
{
    // One registry object is reused: a fresh count each time, no leak.
    gRegistries[0] = CInputSystem();
    gInputSystem = &gRegistries[0];
    for (int i = 0; i < GAME_CONTROL_COUNT; ++i)
        gShellGameControls[i] = gInputSystem->createBinding(GAME_CONTROLS[i].name, GAME_CONTROLS[i].kind);
    gInputSystem->loadBindings(true);
}

void destroyGameControls()
{
    if (gInputSystem)
        gInputSystem->Release();
}
