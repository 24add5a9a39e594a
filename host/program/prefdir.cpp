#include "host/program/prefdir.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const SUB_FOLDERS[] = {"terrain", "save"};
const char BINDINGS_FILE[] = "bindings.def";

bool make_folder(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    fprintf(stderr, "mt7: cannot create %s\n", path.c_str());
    return false;
}

bool copy_file(const std::string &from, const std::string &to)
{
    FILE *in = fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE *out = fopen(to.c_str(), "wb");
    if (!out) {
        fclose(in);
        return false;
    }
    char buffer[8192];
    size_t n;
    bool ok = true;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && fwrite(buffer, 1, n, out) == n;
    fclose(in);
    ok = (fclose(out) == 0) && ok;
    if (!ok)
        unlink(to.c_str());   // never leave half a bindings file behind
    return ok;
}

}  // namespace

bool Prepare_Preference_Directory(const char *prefDir, const char *dataDir)
{
    std::string pref(prefDir);
    bool ok = true;
    for (const char *sub : SUB_FOLDERS)
        ok = make_folder(pref + "/" + sub) && ok;

    std::string bindings = pref + "/" + BINDINGS_FILE;
    if (access(bindings.c_str(), F_OK) != 0) {
        std::string source = std::string(dataDir) + "/" + BINDINGS_FILE;
        if (access(source.c_str(), R_OK) == 0)
            copy_file(source, bindings);
    }
    return ok;
}
