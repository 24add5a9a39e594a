// The inside of the script machine, shared by script.cpp, the built-ins,
// the tools and the tests: decoding an instruction of unlinked code,
// checking and loading a compiled file, linking an image and running a
// thread. Each returns null on success or the reason of a refusal, which
// the caller logs as "script NAME: reason". Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "aisystem/script/script_format.h"

class Base_Project_Class;
class Script_Context_Class;
struct Script_Image;

struct Script_Operand {
    mt7script::Operand kind = mt7script::OPD_END;
    uint32_t at = 0;      // code offset of the operand
    uint32_t word = 0;    // first word (type of a constant; word A of a member)
    uint32_t word2 = 0;   // word B of a member
    uint8_t flags = 0;
};

struct Script_Instruction {
    uint32_t opcode = 0;
    uint32_t flavour = 0;
    uint32_t length = 0;   // bytes, the word included
    int count = 0;
    Script_Operand operands[4];
};

// Decodes the unlinked instruction at `offset`; its operands must lie
// inside the code.
const char *Script_Decode(const uint8_t *code, uint32_t codeSize, uint32_t offset, Script_Instruction &out);

// A plain file name: no directory part, no "..".
bool Script_Plain_Name(const char *name);

// Checks a whole compiled file and builds its image: strings added to the
// project, exported functions and variables registered; the caller gets
// one reference, the project keeps another. Null and a reason when the
// file is refused (then nothing was registered).
Script_Image *Script_Check_And_Load(Base_Project_Class &project, const uint8_t *file, size_t size, const char *&why);

// Resolves imports and rewrites the code into executor indices.
const char *Script_Link_Image(Base_Project_Class &project, Script_Image &image);

// Runs the context's thread for at most `budget` instructions.
const char *Script_Run(Script_Context_Class &context, uint32_t budget);
// The executor index that linking writes for an opcode and flavour.
uint32_t Script_Executor_Index(uint32_t opcode, uint32_t flavour);
