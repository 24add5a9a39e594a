// Our text form of compiled mission scripts: the assembler that writes the
// 100-byte header and the body, and the disassembler that prints a file
// back in the same form, so that assembling the printout gives the same
// bytes. Used by tools/scriptasm, tools/scriptdis and the tests.
//
// The text, one item a line, ";" starting a comment:
//   header0 WORD | word N WORD     header word 0, or another unread word
//   global SIZE | static SIZE      data segment sizes
//   string "TEXT"                  the string table, in order
//   type NAME NUMBER SIZE          record types
//   import NAME                    imported variables
//   export NAME OFFSET [tag N]     exported variables (global data offsets)
//   staticvar NAME OFFSET          static variables
//   function NAME VARIANT [defined LABEL | import]
//   state NUMBER LABEL [flags N] [byte0 N]
//   code                           the instructions follow
//   LABEL:                         names the next instruction
//   OPCODE OPERANDS...             one instruction
// A NAME is "TEXT" (the first string of that text, added when new) or #N.
// Operands: a label (jumps, gosub), a number (adjust, lineno, the function
// record of egosub), a result flags byte aN with "m" (result to the first
// operand) and "c" (constant on the left) appended, a member reference
// CLASS INDEX+OFFSET:TYPE with CLASS one of i g s f t a (import, global,
// static, frame, top, accumulator), and a constant TYPE:VALUE (int:-5,
// float:1.5, vector:1,2,3, string:"TEXT", opaque:0x10).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// False with "line N: reason" when the text is not valid.
bool Script_Assemble(const std::string &text, std::vector<uint8_t> &out, std::string &error);
// False with the loader's reason when the file is not a valid script.
bool Script_Disassemble(const uint8_t *file, size_t size, std::string &out, std::string &error);
