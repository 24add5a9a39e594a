// mt7ldlgen: writes the front end's layout files from the shell's window,
// control and list-item tables and our placement sheet
// (tools/shell/lib/layout_generator.h says how).
//
//   mt7ldlgen SHEET OUTDIR
//
// Exits 1, with what went wrong on standard error, when the sheet cannot be
// read or the files cannot be written and read back whole.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/shell/lib/layout_generator.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SHEET OUTDIR\n", argv[0]);
        return 2;
    }
    std::vector<std::string> report;
    if (Generate_Layouts(argv[1], argv[2], &report))
        return 0;
    for (const std::string &line : report)
        std::fprintf(stderr, "%s: %s\n", argv[0], line.c_str());
    return 1;
}
