// Item loads from a packed project, stored and zlib-compressed, against a
// plain zlib uncompress of the same compressed bytes already in memory. The
// packed load decodes with libdeflate; its counter "vs_uncompress" is how
// many times faster it is than uncompress alone, measured in the same run.
#include "util/prjwriter.h"
#include "util/syscache.h"
#include "util/sysfile.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr size_t ITEM_SIZE = 256 * 1024;

std::vector<uint8_t> item_bytes()
{
    std::vector<uint8_t> out(ITEM_SIZE);
    uint32_t seed = 1;
    for (size_t i = 0; i < out.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>((i % 5 == 0) ? (seed >> 16) : ('a' + i % 17));
    }
    return out;
}

// A project with the item stored (STORED.DAT) and compressed (PACKED.DAT).
struct Project {
    std::string dir;
    std::string path;
    std::vector<uint8_t> compressed;

    Project()
    {
        char pattern[] = "/tmp/mt7bench.XXXXXX";
        dir = mkdtemp(pattern);
        path = dir + "/bench.prj";
        Prj_Contents contents;
        contents.items.push_back({"stored", "dat", item_bytes(), PRJ_METHOD_STORED});
        contents.items.push_back({"packed", "dat", item_bytes(), PRJ_METHOD_ZLIB});
        std::string error;
        if (!Write_Packed_Project(path, contents, &error))
            abort();
        std::vector<uint8_t> raw = item_bytes();
        uLongf length = compressBound(raw.size());
        compressed.resize(length);
        compress2(compressed.data(), &length, raw.data(), raw.size(), Z_BEST_COMPRESSION);
        compressed.resize(length);
        std::string buffer = path;
        if (!FirstPrjFile(&buffer[0], nullptr, 'X'))
            abort();
    }
    ~Project()
    {
        LastPrjFile();
        unlink(path.c_str());
        unlink((dir + "/bench.map").c_str());
        rmdir(dir.c_str());
    }
};

Project &project()
{
    static Project p;
    return p;
}

void load_item(benchmark::State &state, const char *itemName)
{
    project();
    for (auto _ : state) {
        std::string name = itemName, type = "DAT";
        unsigned int size = 0;
        void *data = LoadPrjItem(&name[0], &type[0], &size);
        benchmark::DoNotOptimize(data);
        free(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ITEM_SIZE);
}

void BM_LoadPrjItem_Stored(benchmark::State &state)
{
    load_item(state, "STORED");
}

// CPU time of this thread, in seconds: on a shared machine the wall clock
// would count the time other programs take.
double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds zlib's uncompress takes for the item, over `rounds` calls.
double uncompress_seconds(int rounds)
{
    const std::vector<uint8_t> &compressed = project().compressed;
    std::vector<uint8_t> out(ITEM_SIZE);
    double start = cpu_seconds();
    for (int i = 0; i < rounds; ++i) {
        uLongf length = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &length, compressed.data(), compressed.size()));
    }
    return (cpu_seconds() - start) / rounds;
}

void BM_LoadPrjItem_Zlib(benchmark::State &state)
{
    project();
    double start = cpu_seconds();
    load_item(state, "PACKED");
    double per_load = (cpu_seconds() - start) / static_cast<double>(state.iterations());
    state.counters["vs_uncompress"] = uncompress_seconds(200) / per_load;
}

void BM_Uncompress_InMemory(benchmark::State &state)
{
    const std::vector<uint8_t> &compressed = project().compressed;
    std::vector<uint8_t> out(ITEM_SIZE);
    for (auto _ : state) {
        uLongf length = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &length, compressed.data(), compressed.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ITEM_SIZE);
}

}  // namespace

BENCHMARK(BM_LoadPrjItem_Stored);
BENCHMARK(BM_LoadPrjItem_Zlib);
BENCHMARK(BM_Uncompress_InMemory);
