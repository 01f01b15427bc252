#pragma once

// Renders of the visual EQ section on a fixed input, kept as small fixtures: the faster block
// loops must sound as the plain per-sample code they replaced. Set KAVRINO_WRITE_VISUALEQ_RENDERS=1
// to write the fixtures afresh from the code as it stands (only ever from the code they guard).
#include "../../bench/VisualEQBenchSettings.h"
#include "DSP/VisualEQSettings.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace VisualEQRenders
{
constexpr double rate = 48000.0;
constexpr int maximumBlock = 512;
constexpr int numSamples = 3072;

/** Block sizes the render is cut into: full blocks and two shorter ones. */
inline std::vector<int> blockSizes() { return { 512, 512, 300, 212, 512, 512, 512 }; }

/** Stereo noise whose level steps every 256 samples, so the detectors attack and release. */
inline juce::AudioBuffer<float> makeInput()
{
    static constexpr float levels[] = { 0.25f, 0.02f, 0.5f,   0.001f, 0.9f,  0.0f,
                                        0.1f,  0.3f,  0.005f, 0.6f,   0.05f, 0.2f };
    juce::AudioBuffer<float> input (2, numSamples);
    juce::Random random (42);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto level = levels[(size_t) (i / 256) % std::size (levels)];

        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    }

    return input;
}

/** Every band type, the 10-band graphic layout, boosting and below-threshold dynamic bands,
    three multiband bands with knees and make-up, and a transient shaper with output gain. */
inline Kavrino::DSP::VisualEQSettings everyBandType()
{
    Kavrino::DSP::VisualEQSettings s;
    s.enabled = true;
    s.displayMode = 5;
    s.spectrumOn = true;

    static constexpr float frequencies[] = { 90, 300, 700, 1500, 3000, 6000, 9000, 15000 };
    static constexpr float gains[] = { 6, -4, 2, -9, 5, 0, 3, -2 };
    static constexpr float qs[] = { 0.7f, 2.0f, 0.5f, 8.0f, 1.0f, 0.3f, 4.0f, 1.4f };

    for (int i = 0; i < 8; ++i)
    {
        Kavrino::DSP::EQBandParameters band;
        band.type = i;
        band.frequency = frequencies[i];
        band.gain = gains[i];
        band.q = qs[i];
        s.parametricBands.add (band);
    }

    // A switched-off band is passed over.
    Kavrino::DSP::EQBandParameters off;
    off.enabled = false;
    off.gain = 12.0f;
    s.parametricBands.add (off);

    s.graphic.layout = 0;
    for (int i = 0; i < 10; ++i)
        s.graphic.gains.add (i % 3 == 0 ? 4.5f : (i % 3 == 1 ? -6.0f : 0.0f));

    static constexpr int modes[] = { 1, 2, 0 };
    for (int i = 0; i < 3; ++i)
    {
        Kavrino::DSP::DynamicEQBandSettings band;
        band.frequency = 400.0f * std::pow (4.0f, (float) i);
        band.q = 2.0f;
        band.threshold = -18.0f - 6.0f * (float) i;
        band.ratio = 3.0f;
        band.attack = 2.0f;
        band.release = 60.0f;
        band.maxGain = 9.0f;
        band.mode = modes[i];
        s.dynamicBands.add (band);
    }

    auto& m = s.multiband;
    m.nodeExists = true;
    m.numBands = 3;
    m.numCrossovers = 2;
    m.crossoverFrequencies = { 250.0f, 3000.0f, 0.0f };
    m.numBandSettings = 3;
    for (int i = 0; i < 3; ++i)
    {
        auto& band = m.bands[(size_t) i];
        band.threshold = -30.0f + 8.0f * (float) i;
        band.ratio = 2.0f + (float) i;
        band.attack = 5.0f;
        band.release = 80.0f;
        band.knee = i == 1 ? 0.0f : 8.0f;
        band.makeupGain = 2.0f;
        band.autoMakeup = i == 2;
    }

    s.transient.attackAmount = -50.0f;
    s.transient.sustainAmount = 60.0f;
    s.transient.attackTime = 3.0f;
    s.transient.releaseTime = 80.0f;
    s.transient.outputGain = -1.5f;
    s.transient.enabled = true;
    return s;
}

/** The render of the input through a processor, in the blocks of blockSizes(). */
inline juce::AudioBuffer<float> render (const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    auto output = makeInput();
    juce::AudioBuffer<float> block (2, maximumBlock);
    auto start = 0;

    for (auto size : blockSizes())
    {
        block.setSize (2, size, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, output, ch, start, size);

        process (block);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, size);

        start += size;
    }

    return output;
}

inline juce::File fixtureFile (const std::string& name)
{
    return juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("DSP").getChildFile (name + ".f32");
}

/** Channel 0 then channel 1, float32 in the machine's (little-endian) order. */
inline void writeFixture (const std::string& name, const juce::AudioBuffer<float>& render)
{
    juce::MemoryBlock bytes;
    for (int ch = 0; ch < 2; ++ch)
        bytes.append (render.getReadPointer (ch), sizeof (float) * (size_t) numSamples);

    fixtureFile (name).getParentDirectory().createDirectory();
    ASSERT_TRUE (fixtureFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
}

inline bool writingFixtures()
{
    const auto* flag = std::getenv ("KAVRINO_WRITE_VISUALEQ_RENDERS");
    return flag != nullptr && std::string (flag) == "1";
}

/** Compares a render with its fixture: the difference stays 90 dB below the fixture's peak.
    Returns the worst difference relative to the peak in dB (-inf when bit for bit). */
inline double compareWithFixture (const std::string& name, const juce::AudioBuffer<float>& render)
{
    if (writingFixtures())
    {
        writeFixture (name, render);
        return -INFINITY;
    }

    juce::MemoryBlock bytes;
    EXPECT_TRUE (fixtureFile (name).loadFileAsData (bytes)) << name;
    EXPECT_EQ (bytes.getSize(), sizeof (float) * 2 * (size_t) numSamples) << name;

    if (bytes.getSize() != sizeof (float) * 2 * (size_t) numSamples)
        return INFINITY;

    const auto* reference = static_cast<const float*> (bytes.getData());
    auto peak = 0.0, worst = 0.0;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto expected = (double) reference[ch * numSamples + i];
            const auto actual = (double) render.getSample (ch, i);
            EXPECT_TRUE (std::isfinite (actual)) << name << " channel " << ch << " sample " << i;
            peak = std::max (peak, std::abs (expected));
            worst = std::max (worst, std::abs (actual - expected));
        }
    }

    EXPECT_GT (peak, 0.01) << name << ": the fixture is silent";
    const auto relativeDb = worst > 0.0 ? 20.0 * std::log10 (worst / peak) : -INFINITY;
    EXPECT_LE (relativeDb, -90.0) << name << ": differs from the fixture at " << relativeDb << " dB of peak";
    return relativeDb;
}

/** The settings each render is made with, by fixture name. */
inline std::vector<std::pair<std::string, Kavrino::DSP::VisualEQSettings>> renderCases()
{
    return { { "VisualEQEveryModuleOn", everyModuleOn() }, { "VisualEQEveryBandType", everyBandType() } };
}
} // namespace VisualEQRenders
