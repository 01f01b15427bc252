// One frame of the animated granular display, painted in software at 800 x 200 and at
// 1920 x 400: with the display's own settings and with the busiest cloud (110 grains, full
// glow, the largest grains). Each frame advances the animation a step, as the 30 Hz timer does.
#include "GUI/CloudLatticeGranularDisplay.h"
#include "MessageThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_GranularDisplayPaint (benchmark::State& state)
{
    const auto width = (int) state.range (0), height = (int) state.range (1);
    const auto busiest = state.range (2) != 0;

    Kavrino::GUI::CloudLatticeGranularDisplay display;
    display.stopTimer();
    display.setSize (width, height);

    if (busiest)
        display.setGranularState (100, 640, 100, 0, 100, 100, 2, 24, 100, 100, 12, 100);

    juce::Image target (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        display.timerCallback();
        juce::Graphics g (target);
        display.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelAt (width / 2, height / 2));
    }

    state.counters["grains"] = Kavrino::GUI::CloudLatticeGranularDisplay::getNumGrains (display.getState());
    state.counters["fps"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_GranularDisplayPaint)
    ->Args ({ 800, 200, 0 })
    ->Args ({ 800, 200, 1 })
    ->Args ({ 1920, 400, 0 })
    ->Args ({ 1920, 400, 1 })
    ->ArgNames ({ "w", "h", "busiest" })
    ->Unit (benchmark::kMillisecond);

// The display's timer and repaints need a message manager on this thread.
int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
