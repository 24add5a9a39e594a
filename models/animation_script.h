// The content of an animation script as plain records: the animation file
// and count, the initial state and animation, and per source state its
// scripted transitions with their candidate cycles. The compiled form
// (".ecy") is read into these records and written from them; the handler
// builds its state machine from them. Plain values, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    ANIMATION_SCRIPT_MAX_STATES = 255,
    ANIMATION_SCRIPT_MAX_ANIMATIONS = 127,
    ANIMATION_SCRIPT_MAX_CONTROLS = 63,
    ANIMATION_SCRIPT_MAX_TRANSITIONS = 4095,
    ANIMATION_SCRIPT_NAME_LENGTH = 63,
    ANIMATION_SCRIPT_PART_CODE_LENGTH = 7,
    ANIMATION_SCRIPT_FILE_LENGTH = 127,
    ANIMATION_SCRIPT_INITIAL_TOKEN = 264,   // the keyword "Initial_State"
    ANIMATION_KIND_MASK = 3,
};

// State kinds.
enum {
    ANIMATION_KIND_NON_LOOP = 0,
    ANIMATION_KIND_LOOP = 1,
    ANIMATION_KIND_STOPPED = 2,
    ANIMATION_KIND_OVERLAY = 3,
};

struct ANIMATION_SCRIPT_CYCLE {
    int32_t Animation;
    float Exit_Phase;
    float Entry_Phase;
};

struct ANIMATION_SCRIPT_TRANSITION {
    int32_t Target_State = 0;
    std::string Part_Code;   // empty for none
    int32_t Target_Kind = 0;
    int32_t Control = 0;
    double Concatenate = 0;  // set when non-zero after truncation
    double Frame_Rate = 0;   // likewise
    float Rate = 0;
    std::vector<ANIMATION_SCRIPT_CYCLE> Cycles;   // in file order
};

struct ANIMATION_SCRIPT_SOURCE {
    int32_t State = 0;
    int32_t Kind = 0;
    std::vector<ANIMATION_SCRIPT_TRANSITION> Transitions;
};

struct ANIMATION_SCRIPT {
    int32_t Animation_Count = 0;
    std::string Animation_File;
    int32_t Initial_Token = ANIMATION_SCRIPT_INITIAL_TOKEN;
    int32_t Initial_State = 0;
    int32_t Initial_Animation = 0;
    std::vector<ANIMATION_SCRIPT_SOURCE> Sources;
};

// A structural error of a script refuses the script, not the program:
// scripts are data a player may have damaged. The reader logs one error
// line naming the script, the failed condition and the unit
// "animation_fsm", and its unit goes without animations.
void Animation_Script_Refuse(const char *script, const char *condition);

// Reads the body of a compiled script (what follows the checksum and size
// words). False when it is cut short, a string is too long, or a number is
// outside the script's limits (states, controls, animations below the
// animation count, at least one cycle per transition, finite numbers). The initial token
// and the source/target rule are left to the caller, which treats them as
// the script's structural errors.
bool Parse_Compiled_Animation_Script(const uint8_t *body, size_t size, ANIMATION_SCRIPT &script);

// The whole compiled file: checksum, size, body.
std::vector<uint8_t> Build_Compiled_Animation_Script(const ANIMATION_SCRIPT &script);
