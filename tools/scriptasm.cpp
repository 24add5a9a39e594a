// scriptasm: assembles a mission script from our text form into the
// compiled file the game loads.
//   scriptasm SOURCE OUTPUT
// The text form is described in aisystem/script/script_asm.h. The output is
// read back through the game's loader checks before the tool succeeds.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aisystem/script/script_asm.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: scriptasm SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "scriptasm: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> file;
    std::string error, check;
    if (!Script_Assemble(text, file, error)) {
        fprintf(stderr, "scriptasm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!Script_Disassemble(file.data(), file.size(), check, error)) {
        fprintf(stderr, "scriptasm: %s: the result is refused: %s\n", argv[1], error.c_str());
        return 1;
    }
    FILE *out = fopen(argv[2], "wb");
    if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
        fprintf(stderr, "scriptasm: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
