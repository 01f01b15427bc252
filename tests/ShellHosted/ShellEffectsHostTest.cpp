#include "ShellInstrumentFixtures.h"

#include <cmath>

using namespace ShellHostFixtures;

namespace
{
/** A 2 kHz tone under a Hann window: one clear energy peak in its middle, peak 0.5. */
juce::AudioBuffer<float> makeBurst (double rate, double burstMs = 5.0, double fileMs = 20.0)
{
    const auto burstFrames = (int) std::round (rate * burstMs / 1000.0);
    juce::AudioBuffer<float> burst (1, (int) std::round (rate * fileMs / 1000.0));
    burst.clear();

    for (int i = 0; i < burstFrames; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (burstFrames - 1));
        burst.setSample (
            0, i, (float) (0.5 * window * std::sin (juce::MathConstants<double>::twoPi * 2000.0 * i / rate)));
    }

    return burst;
}

/** The start of the 1 ms window with the most energy on the left channel, in [start, start + count). */
int energyPeakIn (const juce::AudioBuffer<float>& audio, int start, int count, double rate)
{
    const auto window = juce::jmax (1, (int) std::round (rate / 1000.0));
    const auto* x = audio.getReadPointer (0);
    const auto end = juce::jmin (start + count, audio.getNumSamples()) - window;

    double energy = 0.0;
    for (int i = start; i < start + window; ++i)
        energy += (double) x[i] * x[i];

    double best = energy;
    int bestStart = start;
    for (int i = start + 1; i <= end; ++i)
    {
        energy += (double) x[i + window - 1] * x[i + window - 1] - (double) x[i - 1] * x[i - 1];
        if (energy > best)
        {
            best = energy;
            bestStart = i;
        }
    }

    return bestStart;
}

int framesOf (double ms, double rate) { return (int) std::round (ms * rate / 1000.0); }

/** One preset playing the burst on note 69, with the given effect properties on top. */
ShellTestHost::SideFile burstInstrument (Properties effects)
{
    return instrumentState ({ preset ("Echo", { layer ({ sample ("burst.wav", 69, { { "loopMode", 0 } }) }) },
                                      std::move (effects)) });
}

/** Every effect that mixes into the signal, switched off. */
Properties everyMixAtZero()
{
    return { { "delayMix", 0.0 },      { "delayTimeMSec", 100.0 }, { "delayFeedbackPct", 0.0 },
             { "reverbMix", 0.0 },     { "chorusMix", 0.0 },       { "phaserMix", 0.0 },
             { "compressorMix", 0.0 }, { "distFilterGain", 0.0 },  { "convReverbMix", 0.0 },
             { "granularMix", 0.0 },   { "bitcrusherMix", 0.0 },   { "ringModMix", 0.0 },
             { "shimmerMix", 0.0 },    { "driveOnOff", false },    { "limiterOnOff", false } };
}

Properties halfMixEcho()
{
    auto properties = everyMixAtZero();
    for (auto& [name, value] : properties)
        if (juce::String (name) == "delayMix")
            value = 50.0;

    return properties;
}
} // namespace

//==============================================================================
struct EchoRateCase
{
    const char* label;
    double rate;
    int blockSize;
};

class ShellHostPresetEffects : public testing::TestWithParam<EchoRateCase>
{
};

// The preset is applied while the shell is built, before the host's first prepare: its 100 ms echo
// must still be 100 ms at whatever rate the host then runs, with no second echo at feedback 0.
TEST_P (ShellHostPresetEffects, PresetDelayEchoesAfterAHundredMilliseconds)
{
    const auto param = GetParam();
    const auto rate = param.rate;
    ShellTestHost host;
    ASSERT_TRUE (startInstrument (host, { burstInstrument (halfMixEcho()) },
                                  { { "Samples/burst.wav", makeBurst (rate), rate, 24 } }, rate,
                                  param.blockSize));

    const auto out = renderSamples (host, framesOf (320.0, rate), noteEvents (69, 0));

    const auto dry = energyPeakIn (out, 0, framesOf (50.0, rate), rate);
    const auto echo = energyPeakIn (out, framesOf (50.0, rate), framesOf (130.0, rate), rate);
    EXPECT_NEAR ((echo - dry) * 1000.0 / rate, 100.0, 2.0);

    // Half dry, half echo: both at half the burst's level, the echo a copy of the dry sound.
    const auto dryPeak = peakOf (out, 0, framesOf (20.0, rate));
    const auto echoPeak = peakOf (out, dry + framesOf (90.0, rate), framesOf (20.0, rate));
    EXPECT_NEAR (dryPeak, 0.25f, 0.025f);
    EXPECT_NEAR (echoPeak / dryPeak, 1.0f, 0.02f);

    // Silent between the burst and its echo, and after the echo (no feedback).
    EXPECT_LT (peakOf (out, framesOf (10.0, rate), framesOf (80.0, rate)), silence);
    EXPECT_LT (peakOf (out, dry + framesOf (110.0, rate), framesOf (190.0, rate)), silence);
}

// With every effect's mix at 0 the chain passes the burst alone, at its own level.
TEST_P (ShellHostPresetEffects, EveryMixAtZeroPlaysTheDryBurstOnly)
{
    const auto param = GetParam();
    const auto rate = param.rate;
    ShellTestHost host;
    ASSERT_TRUE (startInstrument (host, { burstInstrument (everyMixAtZero()) },
                                  { { "Samples/burst.wav", makeBurst (rate), rate, 24 } }, rate,
                                  param.blockSize));

    const auto out = renderSamples (host, framesOf (320.0, rate), noteEvents (69, 0));

    EXPECT_NEAR (peakOf (out, 0, framesOf (10.0, rate)), 0.5f, 0.05f);
    EXPECT_LT (peakOf (out, framesOf (10.0, rate), framesOf (300.0, rate)), silence);
}

INSTANTIATE_TEST_SUITE_P (Rates, ShellHostPresetEffects,
                          testing::Values (EchoRateCase{ "At44k", 44100.0, 441 },
                                           EchoRateCase{ "At48k", 48000.0, 480 },
                                           EchoRateCase{ "At96k", 96000.0, 512 },
                                           EchoRateCase{ "At192k", 192000.0, 1024 }),
                          [] (const testing::TestParamInfo<EchoRateCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

//==============================================================================
struct MasterGainCase
{
    const char* label;
    const char* property; // "gain", or the older name it falls back to
    double decibels;
    float factor; // of the sample's own level
};

class ShellHostPresetMasterGain : public testing::TestWithParam<MasterGainCase>
{
};

// The preset's master gain scales the whole output; the older property name counts when "gain"
// is missing, and the gain goes no lower than -60 dB.
TEST_P (ShellHostPresetMasterGain, ScalesTheOutput)
{
    const auto param = GetParam();
    ShellTestHost host;
    const auto state = instrumentState (
        { preset ("Gain", { layer ({ sample ("sine.wav", 69) }) }, { { param.property, param.decibels } }) });
    ASSERT_TRUE (startInstrument (host, { state }, { sine440 ("Samples/sine.wav") }, 48000.0, 480));

    const auto out = renderSamples (host, 24000, noteEvents (69, 0));

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (ShellTestHost::rmsOf (out, ch, 1000, 20000) / fullRms, param.factor,
                     param.factor * 0.01f)
            << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (
    Gains, ShellHostPresetMasterGain,
    testing::Values (MasterGainCase{ "ZeroDecibels", "gain", 0.0, 1.0f },
                     MasterGainCase{ "MinusTwelve", "gain", -12.0, 0.25119f },
                     MasterGainCase{ "OlderNameMinusTwelve", "masterGain_dB", -12.0, 0.25119f },
                     MasterGainCase{ "FloorAtMinusSixty", "masterGain_dB", -80.0, 0.001f }),
    [] (const testing::TestParamInfo<MasterGainCase>& paramInfo)
    { return std::string (paramInfo.param.label); });
