/*
 * Sets up the shared keyword lexer, and reads and writes the opening of a DirectX text file. The
 * check consumes the format line, the templates and the Header block in that order. It hands its
 * caller one token of lookahead, from which the mesh reader goes on.
 */
#include "util/x_lexer.h"

#include <cstring>

#include "host/crt_helpers.h"

const Lexical_Token_Table<X_TOKEN> X_File_Keywords[] = {
    {"}", _CLOSE_BRACE},
    {"{", _OPEN_BRACE},
    {"Header", _HEADER},
    {"template", _TEMPLATE},
    {"Frame", _FRAME},
    {"Mesh", _MESH},
    {"MeshMaterialList", _MESHMATERIALLIST},
    {"Material", _MATERIAL},
    {"TextureFilename", _TEXTUREFILENAME},
    {"MeshNormals", _MESHNORMALS},
    {"MeshTextureCoords", _MESHTEXTURECOORDS},
    {"FrameTransformMatrix", _FRAMETRANSFORMMATRIX},
    {"AnimationSet", _ANIMATIONSET},
    {"Animation", _ANIMATION},
    {"AnimationKey", _ANIMATIONKEY},
    {"Transition_Key_Frames", _TRANSITION_KEY_FRAMES},
    {nullptr, _X_TOKEN_END},
};

Lexical_Class<X_TOKEN> X_Lexer(X_File_Keywords);

namespace {
const size_t X_MAGIC_SIZE = 8;
const size_t X_FORMAT_SIZE = 8;
} // namespace

bool Check_DirectX_Header(FILE *file, X_TOKEN &token)
{
    char magic[X_MAGIC_SIZE];
    // The ninth byte stays zero and ends the text for strlwr and strstr.
    char format[X_FORMAT_SIZE + 1] = {};
    if (fread(magic, 1, X_MAGIC_SIZE, file) != X_MAGIC_SIZE ||
        fread(format, 1, X_FORMAT_SIZE, file) != X_FORMAT_SIZE)
        return false;
    strlwr(format);
    if (!std::strstr(format, "txt"))
        return false;
    token = X_Lexer.Get_Token(file);
    while (token == _TEMPLATE && !feof(file)) {
        // At the end of the file the lexer answers "{", never "}", so without feof this loop would
        // not end.
        while (X_Lexer.Get_Token(file) != _CLOSE_BRACE && !feof(file)) {
        }
        token = X_Lexer.Get_Token(file);
    }
    if (token != _HEADER)
        return true;   // no Header block: the token stands for what follows
    X_Lexer.Get_Token(file);
    int major, minor, flags;
    if (fscanf(file, "%d; %d; %d;", &major, &minor, &flags) != 3)
        return false;
    // Takes the closing brace, so that the next call reads the first token after the block.
    X_Lexer.Get_Token(file);
    token = X_Lexer.Get_Token(file);
    return true;
}

void Write_DirectX_Header(FILE *file)
{
    fputs("xof 0302txt 0032\n\n", file);
    fputs("Header {\n 1;\n 0;\n 1;\n}\n\n", file);
}
