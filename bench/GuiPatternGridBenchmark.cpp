// One paint of the largest pattern grid: 16 lanes of 64 steps, live with the playhead, every
// cell style and ratchets in use, into a 1200 x 560 software image; with the rectangular
// outline and with a rounded one, which clips to a path.
#include <GUI/KPatternGridDesign.h>
#include <Parameters/Identifiers.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int gridLanes = 16;
constexpr int gridSteps = 64;

juce::ValueTree makeFullGrid()
{
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree grid (IDs::PatternGrid);
    grid.setProperty (IDs::w, 1200, nullptr);
    grid.setProperty (IDs::h, 560, nullptr);
    grid.setProperty (IDs::numSteps, gridSteps, nullptr);
    grid.setProperty (IDs::numLanes, gridLanes, nullptr);

    const char* styles[] = { "Bar", "Block", "Gate" };
    // The fixed seed gives both benchmarks, and every run, the same steps, so the two differ by
    // the outline and not by the data.
    juce::Random random (42);

    for (int lane = 0; lane < gridLanes; ++lane)
    {
        const auto prefix = "lane" + juce::String (lane);
        grid.setProperty (prefix + "_style", styles[lane % 3], nullptr);
        // Lanes 0 to 11 share one link; lanes 12 to 15 get drum:0 to drum:3.
        grid.setProperty (prefix + "_linkID", lane >= 12 ? "drum:" + juce::String (lane - 12) : "arpPitch",
                          nullptr);

        for (int step = 0; step < gridSteps; ++step)
        {
            const auto key = prefix + "_step" + juce::String (step);
            // The first draw decides whether the step is on, the second gives its value: 0.7 then
            // 0.4 stores 0.4, while 0.3 stores 0 and makes no second draw. About half of the 1,024
            // steps end up at zero.
            grid.setProperty (key, random.nextFloat() > 0.5f ? random.nextFloat() : 0.0f, nullptr);
            // nextInt (4) gives 0 to 3, so ratchets run from 1 to 4; steps at zero get one too.
            grid.setProperty (key + "_ratchet", 1 + random.nextInt (4), nullptr);
        }
    }

    gui.appendChild (grid, nullptr);
    return grid;
}

void paintFullGrid (benchmark::State& state, const char* borderShape)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto grid = makeFullGrid();
    grid.setProperty (IDs::borderShape, borderShape, nullptr);
    KPatternGridDesign design (grid);
    design.setLiveMode (true);

    juce::Image image (juce::Image::ARGB, design.getWidth(), design.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Calling paint directly leaves out child components. The image is not cleared between
        // iterations, so each frame is drawn over the last.
        design.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}

void BM_PatternGridPaint16Lanes64Steps (benchmark::State& state) { paintFullGrid (state, "Rectangle"); }
void BM_PatternGridPaint16Lanes64StepsRounded (benchmark::State& state) { paintFullGrid (state, "rounded"); }
} // namespace

BENCHMARK (BM_PatternGridPaint16Lanes64Steps)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PatternGridPaint16Lanes64StepsRounded)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
