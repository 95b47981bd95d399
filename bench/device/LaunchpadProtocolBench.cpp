// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LaunchpadProtocol.h"

#include <benchmark/benchmark.h>

// Converting all 256 colour bytes to device colours, as an output pass with every pad changed does
// four times over.
static void BM_ColorToRGB (benchmark::State& state)
{
    for (auto _ : state)
        for (int byte = 0; byte < 256; ++byte)
            benchmark::DoNotOptimize (glow::Color::toRGB ((std::uint8_t) byte));

    state.SetItemsProcessed (state.iterations() * 256);
}
BENCHMARK (BM_ColorToRGB);

static void BM_SurfaceFillMessage (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (glow::surfaceFillMessage ({ 0, 0, 0 }));
}
BENCHMARK (BM_SurfaceFillMessage);
