// prjpack: writes a packed project (".prj" and its ".map") from a folder.
// Files "name.type" become items ("name.typeL" the language-L variant);
// each sub-folder becomes a pack tagged with its name up to the first ".".
#include "util/prjwriter.h"
#include "util/sysfile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(const char *program)
{
    fprintf(stderr,
            "usage: %s [--store | --zlib] FOLDER OUTPUT.prj\n"
            "  --store  keep every item as it is\n"
            "  --zlib   compress every item with zlib\n"
            "  (default: zlib where it makes an item smaller)\n",
            program);
}

}  // namespace

int main(int argc, char **argv)
{
    int method = PRJ_METHOD_SMALLER;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (strcmp(argv[arg], "--store") == 0) {
            method = PRJ_METHOD_STORED;
        } else if (strcmp(argv[arg], "--zlib") == 0) {
            method = PRJ_METHOD_ZLIB;
        } else {
            usage(argv[0]);
            return 2;
        }
    }
    if (argc - arg != 2) {
        usage(argv[0]);
        return 2;
    }
    Prj_Contents contents;
    std::string error;
    if (!Collect_Project_Folder(argv[arg], method, &contents, &error) ||
        !Write_Packed_Project(argv[arg + 1], contents, &error)) {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
