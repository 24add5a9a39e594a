// Cost of one shadow texture in the software rasteriser: clear, a unit's
// triangles, one filter pass, the transfer and the clearing of the ring,
// per texture side and triangle count.
#include "render/shadows.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Triangles of a unit seen from the light: small pieces scattered over the
// middle of the texture, as the parts of a gear fall into it.
std::vector<SHORT_VECTOR_3D> unit_triangles(int side, int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> centre(side * 0.2f, side * 0.8f);
    std::uniform_real_distribution<float> offset(-side * 0.15f, side * 0.15f);
    std::vector<SHORT_VECTOR_3D> corners;
    for (int i = 0; i < count; ++i) {
        float cx = centre(random), cy = centre(random);
        for (int k = 0; k < 3; ++k)
            corners.push_back({cx + offset(random), cy + offset(random), 0.0f});
    }
    return corners;
}

void BM_ShadowTexture(benchmark::State &state)
{
    const int side = int(state.range(0));
    const int triangles = int(state.range(1));
    std::vector<uint32_t> texels(side * side);
    GRAPHIC_BUFFER record{side, side, 4, reinterpret_cast<unsigned char *>(texels.data())};
    Shadow_Geometry_Class_32 shadow(2.0f, side, false, SHADOW_DIST_GEAR, nullptr);
    shadow.m_LOD_Index = SHADOW_HIGH;
    shadow.m_FilterPasses = 1;
    shadow.currentbuffer = &record;
    std::vector<SHORT_VECTOR_3D> corners = unit_triangles(side, triangles);
    for (auto _ : state) {
        shadow.Clear_Shadow_Texture();
        for (size_t i = 0; i < corners.size(); i += 3)
            shadow.DrawShadowTriangle(corners[i], corners[i + 1], corners[i + 2]);
        shadow.Finish_Shadow_Texture();
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetLabel(std::to_string(side) + "px, " + std::to_string(triangles) + " triangles");
}

}  // namespace

BENCHMARK(BM_ShadowTexture)->ArgsProduct({{32, 64, 128}, {100, 1000}});
