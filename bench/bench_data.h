// Where the benchmarks find what the build made: the folder of the running
// program (build/bin), and the data tree, $MT7_DATA, else data/ beside that
// folder (build/bin -> build/data).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

// The running program's folder; "." when it cannot be read.
inline std::string Bench_Bin_Folder()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    const std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

inline std::string Bench_Data_Folder()
{
    if (const char *data = getenv("MT7_DATA"))
        return data;
    const std::string bin = Bench_Bin_Folder();
    if (bin == ".")
        return "data";
    return bin.substr(0, bin.rfind('/')) + "/data";
}
