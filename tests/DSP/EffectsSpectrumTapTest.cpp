#include "DSP/EffectsSpectrumTap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Kavrino::DSP::EffectsSpectrumTap;

// The tap's magnitudes against a direct transform of the Hann-windowed mean of the channels,
// for stereo noise pushed in uneven blocks: one frame, every bin.
TEST (EffectsSpectrumTap, MagnitudesAreTheWindowedFramesTransform)
{
    auto tap = std::make_unique<EffectsSpectrumTap>();
    tap->prepare (48000.0);
    const auto size = tap->getFFTSize();

    juce::AudioBuffer<float> signal (2, size);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < size; ++i)
            signal.setSample (ch, i,
                              (ch == 0 ? 0.5f : 0.2f) * (2.0f * random.nextFloat() - 1.0f) +
                                  0.3f * std::sin (0.05f * (float) i));

    for (int start = 0, blockSize = 300; start < size; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, size - start);
        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, start, n);
        tap->push (block);
    }

    ASSERT_EQ (tap->getNumFramesAnalysed(), 1u);

    // After one frame a magnitude is 0.3 of its level plus 0.7 of the floor it started from.
    const auto floorDb = (double) tap->getFloorDb();

    for (int k = 0; k < tap->getNumBins(); ++k)
    {
        double re = 0.0, im = 0.0;

        for (int n = 0; n < size; ++n)
        {
            const auto x = 0.5 * ((double) signal.getSample (0, n) + (double) signal.getSample (1, n)) *
                           (double) tap->getWindowValue (n);
            const auto angle = -juce::MathConstants<double>::twoPi * (double) k * (double) n / size;
            re += x * std::cos (angle);
            im += x * std::sin (angle);
        }

        const auto m = 2.0 / size * std::sqrt (re * re + im * im);
        const auto level =
            juce::jlimit (floorDb, (double) tap->getCeilingDb(), m > 0.0 ? 20.0 * std::log10 (m) : floorDb);
        const auto expected = 0.3 * level + 0.7 * floorDb;

        // Float rounding of the transform only: far below anything a display shows.
        EXPECT_NEAR (tap->getMagnitude (k), expected, level > -80.0 ? 0.002 : 0.05) << "bin " << k;
    }
}
