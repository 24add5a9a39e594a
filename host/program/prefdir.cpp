#include "host/program/prefdir.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const SUB_FOLDERS[] = {"terrain", "save"};
// The settings a first start begins with; each is copied only when the
// player has none yet, and a missing default is left to the program's own
// built-in values.
const char *const SEED_FILES[] = {"bindings.def", "options.cfg"};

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
        unlink(to.c_str());   // never leave half a settings file behind
    return ok;
}

}  // namespace

bool Prepare_Preference_Directory(const char *prefDir, const char *dataDir)
{
    std::string pref(prefDir);
    bool ok = true;
    for (const char *sub : SUB_FOLDERS)
        ok = make_folder(pref + "/" + sub) && ok;

    for (const char *name : SEED_FILES) {
        const std::string target = pref + "/" + name;
        if (access(target.c_str(), F_OK) == 0)
            continue;
        const std::string source = std::string(dataDir) + "/" + name;
        if (access(source.c_str(), R_OK) == 0)
            copy_file(source, target);
    }
    return ok;
}
