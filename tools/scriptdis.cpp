// scriptdis: prints a compiled mission script in our text form, which
// scriptasm turns back into the same bytes.
//   scriptdis FILE
// A file the game's loader would refuse is refused with the same reason.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aisystem/script/script_asm.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: scriptdis FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "scriptdis: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text, error;
    if (!Script_Disassemble(file.data(), file.size(), text, error)) {
        fprintf(stderr, "scriptdis: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    fputs(text.c_str(), stdout);
    return 0;
}
