// Per-vertex rates of the renderer's hot path: the array transforms of
// Matrix_3D_Class over the vertex records meshes use.
#include "math3d/math3d.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures how fast Matrix_3D_Class transforms arrays of several vertex record types, and what one
// product with its inverse costs. The array benchmarks fill a source buffer before timing, then
// send it through the one shared matrix into a separate buffer, so each pass reads the same input.
// That matrix is a function-local static, built on the first call and only returned afterwards.
const Matrix_3D_Class &transform()
{
    static const Matrix_3D_Class m(0.4, -0.3, 1.2, Vector_3D_Class(10, -20, 30));
    return m;
}

template <class Record>
std::vector<Record> records(int n)
{
    std::vector<Record> v(n);
    for (int i = 0; i < n; ++i) {
        v[i] = Record{};
        // Record 9 becomes (9, 2, -9): x and z grow apart while y cycles through 0 to 6.
        v[i].x = float(i);
        v[i].y = float(i % 7);
        v[i].z = float(-i);
    }
    return v;
}

template <class Record>
void BM_Vector_Transform(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<Record> src = records<Record>(n), dst(n);
    for (auto _ : state) {
        transform().Vector_Transform(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    // Counting n items a pass makes the reported rate vertices per second, comparable between
    // array sizes.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Screen_Vertex_Transform(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<_D3DTLVERTEX> src(n), dst(n);
    for (int i = 0; i < n; ++i)
        src[i] = _D3DTLVERTEX{float(i), 1, float(-i), 0xFFFFFFFFu, 0, 0.5f, 0.5f, 0, 1, {0, 0}};
    for (auto _ : state) {
        transform().Vector_Transform(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Compose_And_Invert(benchmark::State &state)
{
    Matrix_3D_Class a(0.1, 0.2, 0.3, Vector_3D_Class(1, 2, 3)), b(-0.4, 0.5, -0.6, Vector_3D_Class(4, 5, 6));
    for (auto _ : state) {
        // Both the product and the inverse are inside the timing, so the figure is for the pair.
        Matrix_3D_Class c = (a * b).Inverse();
        benchmark::DoNotOptimize(c);
    }
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Vector_Transform, SHORT_VECTOR_3D)->Arg(1024)->Arg(65536);
BENCHMARK_TEMPLATE(BM_Vector_Transform, LONG_VECTOR_3D)->Arg(1024);
BENCHMARK(BM_Screen_Vertex_Transform)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Compose_And_Invert);
