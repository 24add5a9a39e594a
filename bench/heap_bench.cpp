// Push and pop rates of the priority heap with the key types its users have.
#include "util/heaps.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

template <class K>
std::vector<K> random_keys(int count)
{
    std::mt19937_64 random(42);
    std::vector<K> keys(count);
    for (K &key : keys)
        key = static_cast<K>(random() % 1000000007ULL);
    return keys;
}

// Fill to n entries, then empty: 2n operations per iteration.
template <class K>
void BM_PushPop(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<K> keys = random_keys<K>(n);
    Heap_Class<int, K> heap(n, std::numeric_limits<K>::max());
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            heap.Push(i, keys[i]);
        int64_t sum = 0;
        while (heap.Get_Count() > 0) {
            sum += heap.Data(0);
            heap.Pop();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n);
}
BENCHMARK_TEMPLATE(BM_PushPop, double)->Arg(64)->Arg(4096)->Arg(65536);
BENCHMARK_TEMPLATE(BM_PushPop, long long)->Arg(64)->Arg(4096)->Arg(65536);

// A full heap where each step removes an entry from the middle and pushes a
// new one: the render list's pattern.
void BM_RemovePush(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<long long> keys = random_keys<long long>(n * 2);
    Heap_Class<int, long long> heap(n, LLONG_MAX);
    for (int i = 0; i < n; ++i)
        heap.Push(i, keys[i]);
    size_t next = 0;
    for (auto _ : state) {
        heap.Remove(int(next % n));
        heap.Push(int(next), keys[next % keys.size()]);
        ++next;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_RemovePush)->Arg(4096);

} // namespace
