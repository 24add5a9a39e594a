#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

void make_parents(const std::string &file)
{
    for (size_t i = 1; i < file.size(); ++i)
        if (file[i] == '/')
            mkdir(file.substr(0, i).c_str(), 0700);
}

}  // namespace

// The game lower-cases the file names it builds, directories included (a
// name joined to the base path): a folder name with capitals, as mkdtemp
// makes them, would now and then send a test's files elsewhere. So the
// random part of the name is lower case and digits only.
Temp_Dir::Temp_Dir()
{
    const char *base = getenv("TMPDIR");
    const std::string prefix = std::string(base && *base ? base : "/tmp") + "/mt7test.";
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed() ^ static_cast<unsigned>(getpid()));
    for (int tries = 0; tries < 100; ++tries) {
        std::string candidate = prefix;
        for (int i = 0; i < 10; ++i)
            candidate += letters[pick() % (sizeof letters - 1)];
        if (mkdir(candidate.c_str(), 0700) == 0) {
            path_ = candidate;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw std::runtime_error("no temporary folder could be made");
}

Temp_Dir::~Temp_Dir()
{
    nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string Temp_Dir::file(const std::string &name) const
{
    return path_ + "/" + name;
}

std::string Temp_Dir::write(const std::string &name, const std::string &text) const
{
    std::string full = file(name);
    make_parents(full);
    FILE *f = fopen(full.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + full);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return full;
}

std::string Read_File(const std::string &name)
{
    std::string text;
    FILE *f = fopen(name.c_str(), "rb");
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}
