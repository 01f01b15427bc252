/*
 * Loads the effect build of the plug-in into a test host and checks what it reports about itself
 * and what it does to the sound. Tests mostly go through startEffect, which stages the bundle,
 * loads it and renders past the muted start; the sound tests then render a 1 kHz tone and measure
 * the output against the input. Presets travel as a state file in the bundle, so they are passed
 * in before loading. useLayout needs a loaded plug-in and therefore comes after startEffect.
 */
#include "ShellInstrumentFixtures.h"

#include <cmath>

using namespace ShellHostFixtures;

namespace
{
// A block of 480 samples lasts 10 ms at this rate, so render counts read as times: 10 blocks are
// 100 ms, or 4800 samples.
constexpr double buildRate = 48000.0;
constexpr int buildBlock = 480;

const char* const effectProcessorId = "ABCDEF019182FAEB516C726B4B767266";
const char* const effectControllerId = "ABCDEF011234ABCD516C726B4B767266";

/** One effect preset with the given FX chain properties. */
ShellTestHost::SideFile effectState (Properties properties)
{
    // The preset has no layers, since the sound comes from the host's input and only the chain
    // properties matter here.
    return instrumentState ({ preset ("Chain", {}, std::move (properties)) });
}

/** Stages and loads the effect shell, and renders its silent start. */
testing::AssertionResult startEffect (ShellTestHost& host,
                                      const std::vector<ShellTestHost::SideFile>& files = {})
{
    if (host.stage ("Host Test Effect", files) == juce::File())
        return testing::AssertionFailure() << host.getLastError();

    if (! host.load (buildRate, buildBlock))
        return testing::AssertionFailure() << host.getLastError();

    // Without this the first 100 ms of a test's render would be silence and could not be compared
    // with the input.
    host.renderPastStartMute();
    return testing::AssertionSuccess();
}

/** Switches the loaded plug-in to a main layout, as a host does before it starts playing. */
bool useLayout (ShellTestHost& host, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    auto* plugin = host.getPlugin();
    // VST 3 lets bus arrangements change only while the component is inactive, so the plug-in is
    // released before the new layout is offered.
    plugin->releaseResources();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    const bool accepted = plugin->setBusesLayout (layout);

    // Runs after a refusal too, so the plug-in is left prepared either way and the caller can
    // still inspect it. The start is rendered past again because the plug-in has been prepared
    // anew.
    plugin->prepareToPlay (host.getSampleRate(), host.getBlockSize());
    host.renderPastStartMute();
    return accepted;
}

/** A 1 kHz test tone of peak 0.5, a second long. */
juce::AudioBuffer<float> testTone (int channels = 2)
{
    // One second is 48000 samples, which covers the longest render here, 100 blocks of 480.
    return ShellTestHost::makeSine (1000.0, buildRate, (int) buildRate, channels, 0.5f);
}

// Returns the largest absolute difference between two channels over [start, start + count).
// Samples are paired by index, so a delay between the buffers counts as a difference just as a
// change in level does. Both buffers must reach the end of the range.
float largestDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                         int channelB, int start, int count)
{
    float difference = 0.0f;
    for (int i = start; i < start + count; ++i)
        difference =
            juce::jmax (difference, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return difference;
}
} // namespace

//==============================================================================
// Loaded through the host's factory, the effect build is an effect with fixed identifiers.
TEST (ShellEffectBuild, FactoryReportsAnEffect)
{
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_TRUE (startEffect (host));

    const auto factory = host.readFactoryInfo();
    EXPECT_EQ (factory.vendor, "Quenlark");
    // Stops the test on any other count, because the checks below index both entries.
    ASSERT_EQ (factory.classes.size(), 2u);
    EXPECT_EQ (factory.classes[0].category, "Audio Module Class");
    EXPECT_EQ (factory.classes[0].classId, effectProcessorId);
    EXPECT_EQ (factory.classes[1].category, "Component Controller Class");
    EXPECT_EQ (factory.classes[1].classId, effectControllerId);

    // The processor and the controller are separate classes of the factory but must carry the same
    // name, vendor and version.
    for (const auto& info : factory.classes)
    {
        EXPECT_EQ (info.name, "KavrinoFX");
        EXPECT_EQ (info.vendor, "Quenlark");
        EXPECT_EQ (info.subCategories, "Fx");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info.version, "2.5.5.2");
        // Only the prefix is compared, so the test does not depend on the exact SDK release.
        EXPECT_TRUE (info.sdkVersion.startsWith ("VST 3")) << info.sdkVersion;
    }

    const auto& description = host.getDescription();
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.name, "KavrinoFX");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (host.getPlugin()->getName(), "KavrinoFX");
}

// A stereo input and output, and no event bus in either direction.
TEST (ShellEffectBuild, AudioBusesAndNoMidi)
{
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_TRUE (startEffect (host));

    // The first argument of getBuses chooses event buses (true) or audio buses (false), the second
    // the input or output side; each direction must have one audio bus and no event bus.
    for (const bool inputs : { true, false })
    {
        const auto buses = host.getBuses (false, inputs);
        ASSERT_EQ (buses.size(), 1u);
        EXPECT_EQ (buses[0].name, inputs ? "Input" : "Output");
        EXPECT_EQ (buses[0].channelCount, 2);
        EXPECT_TRUE (buses[0].isMain);
        EXPECT_TRUE (buses[0].isDefaultActive);

        EXPECT_TRUE (host.getBuses (true, inputs).empty()) << (inputs ? "event inputs" : "event outputs");
    }

    EXPECT_FALSE (host.getPlugin()->acceptsMidi());
    EXPECT_FALSE (host.getPlugin()->producesMidi());
}

//==============================================================================
struct ToneCase
{
    const char* label;
    Properties chain;
    // Linear, not in decibels: -12 dB is 10^(-12 / 20) = 0.25119.
    float factor; // output level over input level, on both channels
    float tolerance;
};

class ShellEffectTone : public testing::TestWithParam<ToneCase>
{
};

// A 1 kHz sine goes through the chain the bundle's preset sets up, at its own frequency.
TEST_P (ShellEffectTone, RunsTheInputThroughTheChain)
{
    const auto& param = GetParam();
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_TRUE (startEffect (host, { effectState (param.chain) }));

    const auto in = testTone();
    // 48000 / 480 = 100 blocks, the whole length of the tone.
    const auto out = host.render ((int) buildRate / buildBlock, {}, &in);
    ASSERT_EQ (out.getNumChannels(), 2);

    // Past the filters' settling time.
    const int start = 4800, count = 38400;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Dividing by the input's level over the same samples cancels the tone's own level. The
        // range holds 38400 / 48 = 800 whole periods of the tone, so no partial period skews the
        // RMS.
        const auto ratio =
            ShellTestHost::rmsOf (out, ch, start, count) / ShellTestHost::rmsOf (in, ch, start, count);
        EXPECT_NEAR (ratio, param.factor, param.tolerance) << "channel " << ch;
        // The level alone would not show that the output is still the same tone.
        EXPECT_NEAR (ShellTestHost::estimateFrequency (out, ch, start, count, buildRate), 1000.0, 1.0)
            << "channel " << ch;
    }
}

// The filter factors match a second-order Butterworth response at 1000 / 250 = 4 times the corner:
// the low-pass leaves 1 / sqrt(1 + 4^4) = 0.0624 and the high-pass 16 / sqrt(257) = 0.998.
INSTANTIATE_TEST_SUITE_P (
    Chains, ShellEffectTone,
    testing::Values (
        ToneCase{ "NoEffectPassesThrough", {}, 1.0f, 0.005f },
        ToneCase{ "GainMinusTwelve", { { "gain", -12.0 } }, 0.25119f, 0.0025f },
        // Two octaves above a 12 dB/octave low-pass corner: about -24 dB.
        ToneCase{ "LowPassAt250Hz", { { "filterType", 1 }, { "filterCutoff", 250.0 } }, 0.0624f, 0.01f },
        ToneCase{ "HighPassAt250Hz", { { "filterType", 2 }, { "filterCutoff", 250.0 } }, 0.998f, 0.01f }),
    [] (const testing::TestParamInfo<ToneCase>& paramInfo) { return std::string (paramInfo.param.label); });

//==============================================================================
TEST (ShellEffectBuild, StartIsSilentWhateverTheInput)
{
    // Stages and loads directly instead of through startEffect, which would render past the very
    // silence this test measures.
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_NE (host.stage ("Silent Start"), juce::File()) << host.getLastError();
    ASSERT_TRUE (host.load (buildRate, buildBlock)) << host.getLastError();

    const auto in = testTone();
    // 20 blocks are 9600 samples: the first 4800 must be exactly zero although the tone is already
    // coming in, the rest must carry it at its peak of 0.5.
    const auto out = host.render (20, {}, &in);

    // 100 ms of silence, then the tone.
    EXPECT_EQ (peakOf (out, 0, 4800), 0.0f);
    EXPECT_NEAR (peakOf (out, 4800, 4800), 0.5f, 0.01f);
}

TEST (ShellEffectBuild, MidiFromTheHostChangesNothing)
{
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_TRUE (startEffect (host));

    const auto in = testTone();
    // A note and a volume controller (7) set to 0 would be heard if the plug-in acted on them. All
    // three events lie within the 4800 samples rendered below.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 2000);

    const auto out = host.render (10, midi, &in);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (largestDifference (out, ch, in, ch, 0, out.getNumSamples()), 1.0e-4f) << "channel " << ch;
}

//==============================================================================
struct HostLayoutCase
{
    const char* label;
    juce::AudioChannelSet input, output;
};

class ShellEffectLayout : public testing::TestWithParam<HostLayoutCase>
{
};

// A mono input is processed as an identical pair: every output channel carries the tone, halved
// by the preset's -6 dB.
TEST_P (ShellEffectLayout, MonoInputReachesEveryOutputChannel)
{
    const auto& param = GetParam();
    ShellTestHost host ("KavrinoFX.vst3");
    // The gain is computed so that the factor is exactly one half. A plain -6 dB would give
    // 0.5012, which at a peak of 0.5 is off by about 0.0006, more than the 0.0001 allowed below.
    ASSERT_TRUE (startEffect (host, { effectState ({ { "gain", 20.0 * std::log10 (0.5) } }) }));
    ASSERT_TRUE (useLayout (host, param.input, param.output));
    // Reads the channel counts back, so the test goes on only if the layout is really in force and
    // not merely reported as accepted.
    ASSERT_EQ (host.getPlugin()->getTotalNumInputChannels(), 1);
    ASSERT_EQ (host.getPlugin()->getTotalNumOutputChannels(), param.output.size());

    // Serves first as the input and then, once rendered, as the reference. The gain must come
    // after the render, or the input would be halved as well.
    auto expected = testTone (1);
    const auto out = host.render (10, {}, &expected);
    expected.applyGain (0.5f);

    ASSERT_EQ (out.getNumChannels(), param.output.size());
    // Each output channel is compared with the same single reference channel, so the two sides of
    // a stereo output must also match each other.
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        EXPECT_LT (largestDifference (out, ch, expected, 0, 0, out.getNumSamples()), 1.0e-4f)
            << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (Layouts, ShellEffectLayout,
                          testing::Values (HostLayoutCase{ "MonoToStereo", juce::AudioChannelSet::mono(),
                                                           juce::AudioChannelSet::stereo() },
                                           HostLayoutCase{ "MonoToMono", juce::AudioChannelSet::mono(),
                                                           juce::AudioChannelSet::mono() }),
                          [] (const testing::TestParamInfo<HostLayoutCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

// A refused layout must leave the stereo one in place: useLayout reports the refusal, prepares the
// plug-in again, and the channel counts still read 2 and 2.
TEST (ShellEffectBuild, StereoToMonoIsRefused)
{
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_TRUE (startEffect (host));

    EXPECT_FALSE (useLayout (host, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()));
    EXPECT_EQ (host.getPlugin()->getTotalNumInputChannels(), 2);
    EXPECT_EQ (host.getPlugin()->getTotalNumOutputChannels(), 2);
}

//==============================================================================
// An instrument's chunk with dropped samples loads without error; the effect keeps none of them,
// so with no preset to remember it writes an empty chunk, and the input still passes.
TEST (ShellEffectBuild, InstrumentChunkWithDroppedSamplesIsWrittenBackEmpty)
{
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_TRUE (startEffect (host));

    // The sample is really written, next to the bundle, so the empty chunk below cannot be put
    // down to a path that leads nowhere.
    const auto wav = host.getBundle().getParentDirectory().getChildFile ("dropped.wav");
    ASSERT_TRUE (ShellTestHost::writeAudioFile (wav, testTone (1), buildRate));

    juce::ValueTree root ("KavrinoRuntimeState");
    root.setProperty ("runtimeDroppedSamplePath", wav.getFullPathName(), nullptr);
    root.setProperty ("runtimeDroppedSampleName", "dropped", nullptr);
    juce::ValueTree drops ("RuntimeDroppedSamples");
    // One entry has a note outside MIDI's range of 0 to 127, the other an ordinary one; neither
    // may be kept.
    for (const int note : { -1, 38 })
    {
        juce::ValueTree entry ("RuntimeSample");
        entry.setProperty ("path", wav.getFullPathName(), nullptr);
        entry.setProperty ("name", "dropped", nullptr);
        entry.setProperty ("midiNote", note, nullptr);
        drops.appendChild (entry, nullptr);
    }
    root.appendChild (drops, nullptr);

    juce::MemoryBlock chunk;
    // copyXmlToBinary packs the XML into JUCE's binary form for plug-in state; hostStateFor then
    // wraps that chunk in the state a host would hand over, and componentChunkOf takes it out
    // again below.
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    host.setState (ShellTestHost::hostStateFor (chunk));

    EXPECT_EQ (ShellTestHost::componentChunkOf (host.getState()).getSize(), 0u);

    const auto in = testTone();
    // Rendered after the state was set, to show that loading the chunk left the tone unchanged on
    // the left channel.
    const auto out = host.render (10, {}, &in);
    EXPECT_LT (largestDifference (out, 0, in, 0, 0, out.getNumSamples()), 1.0e-4f);
}
