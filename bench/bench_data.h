// Where the benchmarks find the data tree the build made: $MT7_DATA, else
// data/ beside the folder of the running program (build/bin -> build/data).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string Bench_Data_Folder()
{
    if (const char *data = getenv("MT7_DATA"))
        return data;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "data";
    std::string path(exe, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/data";
}
