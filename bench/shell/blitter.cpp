// Full-screen 16-bit blits through the blitter: what one redraw of a
// 640 x 480 window costs per blit kind.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_surface.h"

namespace {

const long kWidth = 640, kHeight = 480;

std::unique_ptr<ovu_Surface> MakeSurface(long bpp)
{
    OVU_ERRCODE err;
    return std::unique_ptr<ovu_Surface>(new ovu_Surface(&err, kWidth, kHeight, bpp, 0, nullptr, 0));
}

// Everything but the flags is the same for each caller, so differences between the four timings
// come from the blit kind alone. Surfaces are built and filled before the loop and stay out of the
// timing.
void BlitKind(benchmark::State &state, unsigned long flags)
{
    OVU_ERRCODE err;
    ovu_Blitter blitter(&err);
    auto src = MakeSurface(16), dst = MakeSurface(16), alpha = MakeSurface(8);
    auto *p = static_cast<unsigned char *>(src->Buffer());
    // The cast keeps the product modulo 256: i = 37 gives 259, stored as 3. As 7 is odd, 256
    // successive bytes take 256 different values before the pattern repeats.
    for (long i = 0; i < src->Size(); ++i)
        p[i] = static_cast<unsigned char>(i * 7);
    auto *a = static_cast<unsigned char *>(alpha->Buffer());
    // A ramp from 0 to 255, over and over, so the alpha blit meets the full range of values.
    for (long i = 0; i < alpha->Size(); ++i)
        a[i] = static_cast<unsigned char>(i);
    src->SetAlphaSurface(alpha.get());
    tagRECT whole = {0, 0, static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight)};
    for (auto _ : state)
        benchmark::DoNotOptimize(blitter.Blt(dst.get(), 0, 0, src.get(), &whole, flags));
    // An item is one pixel, 307,200 per blit, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Copy(benchmark::State &s) { BlitKind(s, OVU_BLTFLAG_COPY); }
void BM_ColourKey(benchmark::State &s) { BlitKind(s, OVU_BLTFLAG_CHROMAKEY); }
void BM_Blend(benchmark::State &s) { BlitKind(s, OVU_BLTFLAG_BLEND); }
void BM_Alpha(benchmark::State &s) { BlitKind(s, OVU_BLTFLAG_ALPHA); }

BENCHMARK(BM_Copy);
BENCHMARK(BM_ColourKey);
BENCHMARK(BM_Blend);
BENCHMARK(BM_Alpha);

} // namespace
