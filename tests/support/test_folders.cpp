#include "tests/support/test_folders.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// NAME=FOLDER lines of the list beside the running program.
std::map<std::string, std::string> read_folder_list()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "test folders: the program's own location is unknown\n");
        std::abort();
    }
    std::string list(self, static_cast<size_t>(length));
    list = list.substr(0, list.rfind('/') + 1) + "test_folders.txt";
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "test folders: %s is missing (the build writes it beside the test programs)\n",
                     list.c_str());
        std::abort();
    }
    std::map<std::string, std::string> folders;
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            folders[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return folders;
}

}  // namespace

const char *Test_Folder(const char *name)
{
    // Read once, on first use (static objects of the tests call this before
    // main), and never changed after: the strings stay put.
    static const std::map<std::string, std::string> folders = read_folder_list();
    const auto found = folders.find(name);
    if (found == folders.end()) {
        std::fprintf(stderr, "test folders: the list beside the program names no %s\n", name);
        std::abort();
    }
    return found->second.c_str();
}
