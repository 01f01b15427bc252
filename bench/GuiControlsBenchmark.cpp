// Cost of the designer's busiest controls: one paint of a 64-step sequencer on an 800 x 100
// design, per lane style; and one VU meter built from a 256 x 25600 strip (100 frames of 256),
// once with each frame's content inset so the strip is trimmed, once fully opaque.
#include "GUI/KStepSequencerDesign.h"
#include "GUI/KVUMeter.h"
#include "MessageThreadBenchmarkMain.h"
#include "Parameters/Identifiers.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_StepSequencer64StepsPaint (benchmark::State& state)
{
    const auto& types = KStepSequencerDesign::getSequencerTypes();
    const auto type = types[(int) state.range (0)];

    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree node (IDs::StepSequencer);
    node.setProperty (IDs::numSteps, 64, nullptr);
    node.setProperty (IDs::sequencerType, type, nullptr);
    node.setProperty (IDs::borderShape, "rounded", nullptr);
    node.setProperty (IDs::w, 800, nullptr);
    node.setProperty (IDs::h, 100, nullptr);

    for (int i = 0; i < 64; ++i)
        node.setProperty (juce::Identifier ("step" + juce::String (i)), (float) (i % 9) / 8.0f, nullptr);

    gui.appendChild (node, nullptr);

    KStepSequencerDesign design (node);
    juce::Image target (juce::Image::ARGB, design.getWidth(), design.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        design.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (400, 50));
    }

    state.SetLabel (type.toStdString());
}

juce::Image makeTallStrip (bool insetContent)
{
    constexpr int width = 256, frameHeight = 256, frames = 100;
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour::fromHSV ((float) k / (float) frames, 0.8f, 0.9f, 1.0f));
        const juce::Rectangle<int> frame (0, k * frameHeight, width, frameHeight);
        g.fillRect (insetContent ? frame.reduced (64, 32) : frame);
    }

    return strip;
}

void BM_VUMeterFromStrip256x25600 (benchmark::State& state)
{
    const auto insetContent = state.range (0) == 0;
    const auto strip = makeTallStrip (insetContent);
    int frameWidth = 0;

    for (auto _ : state)
    {
        KVUMeter meter ([] { return -24.0f; }, strip, 256, -60.0f, 12.0f, false, 1.0f);
        frameWidth = meter.getFrameWidth();
        benchmark::DoNotOptimize (frameWidth);
    }

    state.SetLabel (insetContent ? "content inset, trimmed" : "fully opaque");
    state.counters["frameWidth"] = (double) frameWidth;
}
} // namespace

BENCHMARK (BM_StepSequencer64StepsPaint)->DenseRange (0, 6)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_VUMeterFromStrip256x25600)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The controls' timers and tree listeners need a message manager on this thread.
int main (int argc, char** argv) { return runBenchmarksOnTheMessageThread (argc, argv); }
