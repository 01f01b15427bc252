/*
 * Feeds sine blocks into an effects spectrum tap and checks that the spectrum over it turns ready
 * once a full frame is transformed and stays so until it is cleared. A second test checks that a
 * component placed inside the main component finds it as its spectrum owner, and that the spectrum
 * it hands out has the transform size of the visual EQ's post tap.
 */
#include "App/EngineOutputSpectrum.h"
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// bin counts whole cycles per 2048 samples, so the sine falls exactly on that transform bin. start
// carries the phase on, so pushes at 0 and 1000 join into one unbroken sine.
void pushSine (Kavrino::DSP::EffectsSpectrumTap& tap, int bin, int start, int numSamples)
{
    juce::AudioBuffer<float> block (2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (
                c, i, (float) std::sin (juce::MathConstants<double>::twoPi * bin * (start + i) / 2048.0));
    tap.push (block);
}
} // namespace

TEST (EngineOutputSpectrum, ReadyAfterEachNewTransformUntilCopied)
{
    Kavrino::DSP::EffectsSpectrumTap tap;
    tap.prepare (48000.0);
    EngineOutputSpectrum spectrum (tap);

    EXPECT_FALSE (spectrum.isReady());
    EXPECT_EQ (spectrum.getFFTSize(), 2048);
    EXPECT_FLOAT_EQ (spectrum.getFloorValue(), -100.0f);

    pushSine (tap, 64, 0, 1000);
    EXPECT_FALSE (spectrum.isReady()) << "half a frame is no transform";

    // 1000 + 1048 samples complete the 2048-sample frame.
    pushSine (tap, 64, 1000, 1048);
    ASSERT_TRUE (spectrum.isReady());
    EXPECT_GT (spectrum.getBinValue (64), spectrum.getBinValue (300) + 20.0f);

    spectrum.clearReady();
    EXPECT_FALSE (spectrum.isReady());

    pushSine (tap, 64, 0, 2048);
    EXPECT_TRUE (spectrum.isReady());
}

TEST (EngineOutputSpectrum, TheMainComponentGivesItsEnginesSpectrumToAnalyzersInside)
{
    FakeAppDialogs dialogs;
    MainComponent mc (createBlankProjectRoot(), nullptr, dialogs);
    juce::Component page;
    mc.addAndMakeVisible (page);

    auto* owner = page.findParentComponentOfClass<KSpectrumAnalyzerDesign::SpectrumOwner>();
    ASSERT_EQ (owner, &mc);
    ASSERT_NE (owner->getOutputSpectrum(), nullptr);
    EXPECT_EQ (owner->getOutputSpectrum()->getFFTSize(),
               mc.getAudioModuleManager()->getEffectsProcessor().getVisualEQ().getPostTap().getFFTSize());
}
