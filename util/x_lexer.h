// The keyword lexer of DirectX text files (".x" meshes and animation sets):
// the X_TOKEN numbering, its keyword table, the one lexer object the readers
// share, and the check of the file header every such file starts with.
// Readers run on the main thread (or the loading thread under the
// rendering lock), one file at a time.
#pragma once

#include <cstdio>

#include "util/lexical.h"

// At the end of the file the lexer answers 0, the number of "{".
enum X_TOKEN {
    _OPEN_BRACE = 0,
    _CLOSE_BRACE = 1,
    _HEADER = 2,
    _TEMPLATE = 3,
    _FRAME = 4,
    _MESH = 5,
    _MESHMATERIALLIST = 6,
    _MATERIAL = 7,
    _TEXTUREFILENAME = 8,
    _MESHNORMALS = 9,
    _MESHTEXTURECOORDS = 10,
    _FRAMETRANSFORMMATRIX = 11,
    _ANIMATIONSET = 12,
    _ANIMATION = 13,
    _ANIMATIONKEY = 14,
    _TRANSITION_KEY_FRAMES = 15,
    _X_TOKEN_END = 16,
};

extern const Lexical_Token_Table<X_TOKEN> X_File_Keywords[];
extern Lexical_Class<X_TOKEN> X_Lexer;

// Checks the 16-byte "xof 0302txt 0032" line (the second eight bytes must
// hold "txt" in any case), passes over template declarations and the Header
// block, and leaves in token the first token after them. False for a file
// that is not a DirectX text file.
bool Check_DirectX_Header(FILE *file, X_TOKEN &token);

// Writes the 16-byte format line and a Header block (version 1.0, flags 1).
void Write_DirectX_Header(FILE *file);
