// A 128-frame strip rendered from a flat 256 x 256 dial (or meter face, or fader cap) at 128 and
// 512 px per frame, in every motion mode, as the builder renders on each change of a setting.
// The source is prepared (matte removed, trimmed) on every render, as the builder does.
#include "../tests/Assets/FilmstripFixtures.h"
#include "Assets/FilmstripRenderer.h"
#include "MessageThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_FilmstripStrip (benchmark::State& state)
{
    const auto mode = (int) state.range (0);
    const auto frameSize = (int) state.range (1);
    const auto kind = getFilmstripMode (mode).kind;

    const auto source = kind == FilmstripKindId::meter        ? FilmstripFixtures::makeMeterFace (256, 192)
                        : kind == FilmstripKindId::faderThumb ? FilmstripFixtures::makeFaderCap()
                                                              : FilmstripFixtures::makeDial (256);
    FilmstripSettings settings;
    settings.kind = kind;
    settings.mode = mode;
    settings.frameSize = frameSize;
    settings.frameCount = 128;

    const FilmstripRenderer renderer;
    for (auto _ : state)
    {
        const auto render = renderer.renderAsset (settings, source);
        benchmark::DoNotOptimize (render.strip.getPixelAt (frameSize / 2, frameSize / 2));
    }

    state.SetLabel (getFilmstripMode (mode).keyword);
    state.counters["frames"] = settings.getFrameCount();
}

void allModesAtBothSizes (benchmark::internal::Benchmark* benchmark)
{
    for (const auto& mode : getFilmstripModes())
        for (const int frameSize : { 128, 512 })
            benchmark->Args ({ mode.id, frameSize });
}
} // namespace

BENCHMARK (BM_FilmstripStrip)
    ->Apply (allModesAtBothSizes)
    ->ArgNames ({ "mode", "px" })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
