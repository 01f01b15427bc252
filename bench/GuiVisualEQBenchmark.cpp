// The visual EQ display's software paint with eight bands, the post-EQ spectrum and the
// spectrogram on, at a small and a large size; once with the cached curve and once with the
// curve rebuilt every frame, as during a drag; and the frames per second the OpenGL
// renderer reaches on a desktop window (needs a display with GLX).
#include <GUI/VisualEQComponentGL.h>

#include <benchmark/benchmark.h>

// Runs as the program does, so JUCE installs its X error handlers (a display without a window
// manager lacks atoms a window asks for).
static const bool visualEQBenchRunsAsApplication = []
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

namespace
{
struct VisualEQBenchScene
{
    VisualEQBenchScene (int width, int height)
    {
        Kavrino::DSP::ParametricEQ::BandList list;

        for (int i = 0; i < 8; ++i)
        {
            Kavrino::DSP::EQBandParameters band;
            band.type = i;
            band.frequency = 40.0f * std::pow (2.2f, (float) i);
            band.gain = (i % 2 == 0) ? 6.0f : -4.0f;
            list.add (band);
        }

        eq.prepare (48000.0, 512);
        eq.setBands (list);

        tap.prepare (48000.0);
        tap.setHistoryEnabled (true, 64);
        juce::AudioBuffer<float> block (2, 512);
        juce::Random random (7);

        for (int n = 0; n < 256; ++n)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    block.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
            tap.push (block);
        }

        display.bands = &eq;
        display.postEQAnalyser = &tap;
        display.preEQAnalyser = &tap;
        auto s = display.getSettings();
        s.showPreEQ = true;
        s.showSpectrogram = true;
        display.setSettings (s);
        display.stopTimer();
        display.setSize (width, height);
        display.updateBandHandlePositions();
    }

    Kavrino::DSP::ParametricEQ eq;
    Kavrino::DSP::EffectsSpectrumTap tap;
    Kavrino::GUI::VisualEQComponentGL display;
};

void BM_VisualEQPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    const auto rebuildCurve = state.range (2) != 0;
    VisualEQBenchScene scene (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        scene.display.curveDirty = rebuildCurve || scene.display.curveDirty;
        juce::Graphics g (image);
        scene.display.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    state.counters["fps"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

void BM_VisualEQOpenGLFrames (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VisualEQBenchScene scene ((int) state.range (0), (int) state.range (1));
    scene.display.addToDesktop (0);
    scene.display.setVisible (true);
    scene.display.startTimer (33);
    scene.display.setUseOpenGL (true);
    auto& renderer = scene.display.getRenderer();

    for (auto _ : state)
    {
        const auto before = renderer.getNumFramesRendered();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        state.SetIterationTime (seconds);
        state.counters["fps"] = (renderer.getNumFramesRendered() - before) / seconds;
    }

    if (! scene.display.getOpenGLContext().isAttached())
        state.SkipWithError ("no OpenGL context could be made");

    scene.display.setUseOpenGL (false);
}
} // namespace

BENCHMARK (BM_VisualEQOpenGLFrames)
    ->Args ({ 400, 200 })
    ->Args ({ 1200, 600 })
    ->ArgNames ({ "w", "h" })
    ->Iterations (2)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

BENCHMARK (BM_VisualEQPaint)
    ->Args ({ 400, 200, 0 })
    ->Args ({ 400, 200, 1 })
    ->Args ({ 1200, 600, 0 })
    ->Args ({ 1200, 600, 1 })
    ->ArgNames ({ "w", "h", "rebuild" })
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
