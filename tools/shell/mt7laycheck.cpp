// mt7laycheck: checks the front end's layouts as the game reads them
// (tools/shell/lib/layout_check.h says what it looks at).
//
//   mt7laycheck LAYOUT_ROOT DATA_DIR CATALOGUE_DIR
//
// Prints one line per fault, "screen: control: what", and exits 1 when there
// is any (2 for bad arguments or unreadable input).
#include <cstdio>
#include <string>

#include "tools/shell/lib/layout_check.h"

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LAYOUT_ROOT DATA_DIR CATALOGUE_DIR\n", argv[0]);
        return 2;
    }
    std::string report;
    const int status = Check_Layouts(argv[1], argv[2], argv[3], &report);
    if (status == 2) {
        std::fprintf(stderr, "%s: %s\n", argv[0], report.c_str());
        return 2;
    }
    std::fputs(report.c_str(), stdout);
    return status;
}
