// The front end's cut-down input system: it reads no device, it only keeps
// the names of the game bindings of the shared control table
// (util/game_controls.h, compiled into both deliverables), as
// the keyword table of the binding files (BINDINGS_CONFIG_KEYS). A name's
// value is its slot in the binding configuration; after the names come the
// section names (1000 to 1006) and the file words (2000 to 2009), then the
// empty word (2010), which a block's closing brace reads as.
// Filled by createGameControls, emptied by destroyGameControls. Main thread.
#pragma once

#include "util/lexical.h"

enum { BINDINGS_CONFIG_KEY_COUNT = 200 };

// Zeroed entries end the table for the lexer.
extern Lexical_Token_Table<long> BINDINGS_CONFIG_KEYS[BINDINGS_CONFIG_KEY_COUNT];
// The eight section names; the eighth, "[CUSTOM]", is never a keyword.
extern const char BINDINGS_CATEGORY_STRINGS[8][32];
// "}" ... "SENSITIVITY" and a null pointer (the empty word).
extern const char *const BINDINGS_COMMANDS_STRINGS[11];

// The simulation's binding class; the front end never reads one, so every
// registered name gets the same object.
class CInputBinding {
public:
    CInputBinding(const char *name, int type);
    virtual ~CInputBinding() = default;
};

class CInputSystem {
public:
    CInputSystem() = default;
    // Null for "Abort" (in any case; the writer adds its line by itself) and
    // once the table is full; otherwise the shared binding object.
    CInputBinding *createBinding(const char *name, int type);
    // Appends the section names and file words. The argument is unused.
    void loadBindings(bool);
    // Frees every entry's text and zeroes the table.
    void Release();
    long Count() const { return m_count; }

private:
    void Append(const char *text, long value);
    long m_count = 0;
};

extern CInputSystem *gInputSystem;
// What createGameControls got for each entry of the shared table
// GAME_CONTROLS (util/game_controls.h): null for "Abort".
extern CInputBinding *gShellGameControls[];

// Makes a new registry in gInputSystem and fills the table.
void createGameControls();
// Empties the table (the registry object stays, as it always has).
void destroyGameControls();
