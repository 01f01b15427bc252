#include "DSP/EffectsSpectrumTap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

using Kavrino::DSP::EffectsSpectrumTap;

namespace
{
// One whole frame of a sine at this amplitude (0: silence).
void tapHistoryPushFrame (EffectsSpectrumTap& tap, float amplitude)
{
    juce::AudioBuffer<float> block (1, tap.getFFTSize());

    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, amplitude * std::sin (0.3f * (float) i));

    tap.push (block);
}
} // namespace

TEST (EffectsSpectrumTapHistory, KeepsTheLastFramesInARing)
{
    auto tap = std::make_unique<EffectsSpectrumTap>();
    EXPECT_FALSE (tap->isHistoryEnabled());
    EXPECT_EQ (tap->getNumHistoryRows(), 0);

    tap->setHistoryEnabled (true, 3);
    ASSERT_EQ (tap->getNumHistoryRows(), 3);
    const auto bins = tap->getNumBins();
    std::vector<float> rows ((size_t) (3 * bins));

    // A fresh ring holds the floor everywhere.
    EXPECT_EQ (tap->copyHistory (rows.data()), 0);
    EXPECT_EQ (*std::max_element (rows.begin(), rows.end()), tap->getFloorDb());

    const auto peak = (int) std::round (0.3 * tap->getFFTSize() / juce::MathConstants<double>::twoPi);
    struct Step
    {
        float amplitude;
        int writeIndex;
    };

    for (const auto& step : { Step{ 1.0f, 1 }, Step{ 1.0f, 2 }, Step{ 1.0f, 0 }, Step{ 0.0f, 1 } })
    {
        tapHistoryPushFrame (*tap, step.amplitude);
        EXPECT_EQ (tap->copyHistory (rows.data()), step.writeIndex);

        // The newest row is the magnitude frame just analysed.
        const auto newest = (size_t) ((step.writeIndex + 2) % 3) * (size_t) bins;
        EXPECT_FLOAT_EQ (rows[newest + (size_t) peak], tap->getMagnitude (peak));
    }

    tap->setHistoryEnabled (false);
    EXPECT_FALSE (tap->isHistoryEnabled());
}

TEST (EffectsSpectrumTapHistory, AnalysisDropsAFrameRatherThanWaitForAReader)
{
    auto tap = std::make_unique<EffectsSpectrumTap>();
    tap->setHistoryEnabled (true, 4);
    std::atomic<bool> stop{ false };

    // A display copying as fast as it can while blocks keep coming (a race check for the
    // sanitizer builds): a frame that meets a copy is dropped, never half written.
    std::thread reader (
        [&]
        {
            std::vector<float> rows ((size_t) (4 * tap->getNumBins()));
            std::vector<float> frame ((size_t) tap->getNumBins());

            while (! stop)
            {
                tap->copyHistory (rows.data());
                tap->getMagnitudes (frame.data(), (int) frame.size());
                std::this_thread::yield();
            }
        });

    // At least 200 blocks, and on until some frame got through: on a loaded machine (or under a
    // sanitizer) the reader can hold the lock through many blocks in a row.
    unsigned int pushed = 0;

    while (pushed < 200 || (tap->getNumFramesAnalysed() == 0 && pushed < 20000))
    {
        tapHistoryPushFrame (*tap, 0.5f);
        ++pushed;
    }

    stop = true;
    reader.join();
    EXPECT_GT (tap->getNumFramesAnalysed(), 0u);
    EXPECT_LE (tap->getNumFramesAnalysed(), pushed);
}
