/*
 * Exercises the plug-in processor running as an audio effect: its buses, opening silence, input
 * gate, output ceiling, channel handling, state chunks and preset folders. The audio tests write
 * an instrument into a bundle folder, build the processor over it, prepare it at 48 kHz with
 * 512-frame blocks and compare what processBlock returns with what went in. The flavour is set
 * outside the processor object, so it has to be chosen before a processor is built and put back
 * after that processor is gone. Tests that measure sound first use up the opening silence, during
 * which blocks come back as zeros. The last group builds a folder tree on disk and checks which FX
 * preset folder is picked.
 */
#include "ExportedPluginProcessor.h"
#include "Parameters/Identifiers.h"
#include "PresetLists.h"
#include "ShellFixtures.h"
#include "ShellFlavour.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace ShellFixtures;

namespace
{
constexpr double effectRate = 48000.0;
constexpr int effectBlock = 512;
// Getting past this takes ten blocks: 4800 / 512 is 9.375, so the silence runs out 192 frames into
// the tenth block.
constexpr int startSilence = 4800; // ceil (48000 * 0.1)

/** The shell's classes run as the effect build while it lives. */
struct ScopedEffectFlavour
{
    // Has to run before a processor is constructed, because the bus and voice set-up that the
    // tests read right after construction depends on it.
    ScopedEffectFlavour() { setShellFlavourForTesting (ShellFlavourChoice::effect); }
    // Goes back to asBuilt rather than to the previous choice, so these objects must not be
    // nested: the inner one would end the effect flavour for the outer one too.
    ~ScopedEffectFlavour() { setShellFlavourForTesting (ShellFlavourChoice::asBuilt); }
};

using Properties = std::vector<std::pair<const char*, juce::var>>;

/** An instrument of one preset with the given properties. */
juce::ValueTree instrumentWith (const Properties& properties, const juce::String& name = "Chain")
{
    juce::ValueTree preset ("PRESET");
    // The nullptr here and below means no UndoManager, so these edits are not recorded for undo.
    preset.setProperty ("presetName", name, nullptr);
    // Applied after presetName, so an entry with that key would replace the name argument.
    for (const auto& [key, value] : properties)
        preset.setProperty (key, value, nullptr);

    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (preset, nullptr);
    return instrument;
}

/** A sine of the given peak on every channel, starting at the given frame of an endless tone. */
juce::AudioBuffer<float> sineBlock (int channels, int frames, float peak, int firstFrame = 0,
                                    double frequency = 1000.0)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    // Each channel gets the same samples. The phase is worked out in double from the absolute
    // frame, so a block started at firstFrame 512 joins one started at 0 without a jump.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i,
                              peak * (float) std::sin (juce::MathConstants<double>::twoPi * frequency *
                                                       (firstFrame + i) / effectRate));
    return buffer;
}

juce::AudioBuffer<float> silentBlock (int channels, int frames = effectBlock)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    // A new AudioBuffer has undefined contents, so without this the block would not be dependably
    // silent.
    buffer.clear();
    return buffer;
}

// Returns the largest absolute sample difference between one channel of each buffer. The channels
// are chosen separately so that a stereo output can be held against a mono reference. Frames past
// the end of the shorter buffer are ignored, and an empty buffer gives 0.
float largestDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                         int channelB)
{
    float difference = 0.0f;
    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        difference =
            juce::jmax (difference, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return difference;
}

/** An effect processor over a bundle of its own, with the given main layout. */
class EffectShellFixture : public testing::Test
{
protected:
    // Destroys the processor while the bundle folder and the effect flavour it was built under are
    // still in place.
    void TearDown() override { processor.reset(); }

    // Builds a processor that is ready to run. The order is fixed: the instrument is on disk
    // before the constructor reads it, and the bus layout is settled before prepareToPlay. The
    // default arguments give a preset with no effect settings and stereo in and out.
    void makeProcessor (const Properties& presetProperties = {},
                        const juce::AudioChannelSet& input = juce::AudioChannelSet::stereo(),
                        const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo())
    {
        resources.writeInstrument (instrumentWith (presetProperties));
        processor = std::make_unique<ExportedPluginProcessor>();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        // A failed ASSERT returns from this helper alone, so the calling test carries on with a
        // processor that was not prepared.
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (effectRate, effectBlock);
    }

    /** Runs the block in place and hands it back. */
    juce::AudioBuffer<float> run (juce::AudioBuffer<float> buffer, juce::MidiBuffer midi = {})
    {
        // processBlock overwrites its buffer. Both arguments are taken by value, so a caller can
        // pass a const input and still compare it with the result.
        processor->processBlock (buffer, midi);
        return buffer;
    }

    // Feeds silence until the mute counter reaches zero, so that the next block is the first one
    // heard. The channel count must be the wider of input and output, since one buffer serves
    // both.
    void passStartSilence (int channels)
    {
        while (processor->getMuteSamplesRemaining() > 0)
            run (silentBlock (channels));
    }

    // Members are built in this order and destroyed in reverse, so the flavour is set before the
    // bundle or any processor exists and outlasts both.
    ScopedEffectFlavour flavour;
    ScopedResources resources{ "effect-shell-bundle" };
    std::unique_ptr<ExportedPluginProcessor> processor;
};
} // namespace

//==============================================================================
TEST_F (EffectShellFixture, DeclaresAudioBusesAndTakesNoNotes)
{
    makeProcessor();

    // ASSERT rather than EXPECT, because the lines below dereference bus 0 in each direction,
    // which would be null without a bus.
    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor->getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor->getBus (false, 0)->isEnabledByDefault());

    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_EQ (processor->getSynthesiser().getNumVoices(), 0);
    EXPECT_EQ (processor->getName(), "KavrinoFX");
}

// The instrument flavour of the same classes keeps its own buses and voices.
TEST (EffectShellFlavour, InstrumentFlavourIsUnchanged)
{
    // Stands outside the fixture because the fixture would switch to the effect flavour before the
    // body runs.
    ScopedResources resources ("instrument-flavour-bundle");
    setShellFlavourForTesting (ShellFlavourChoice::instrument);
    {
        // The inner scope ends the processor's life before the flavour is put back below.
        ExportedPluginProcessor processor;
        EXPECT_EQ (processor.getBusCount (true), 0);
        EXPECT_TRUE (processor.acceptsMidi());
        EXPECT_EQ (processor.getSynthesiser().getNumVoices(),
                   ExportedPluginProcessor::numSampleVoices + ExportedPluginProcessor::numSynthVoices);
        EXPECT_EQ (processor.getName(), "Kavrino");
    }
    setShellFlavourForTesting (ShellFlavourChoice::asBuilt);
    // In this test program asBuilt means the instrument, so the tests of the effect have to ask
    // for it explicitly.
    EXPECT_FALSE (isEffectShell());
}

//==============================================================================
struct LayoutCase
{
    // Becomes part of the test's name, so it must be unique within the list and use letters and
    // digits only.
    const char* label;
    juce::AudioChannelSet input, output;
    bool supported;
};

class EffectShellLayouts : public testing::TestWithParam<LayoutCase>
{
};

// Asks the same question twice, once of the static rule and once of a real processor, so that the
// two cannot drift apart.
TEST_P (EffectShellLayouts, OnlyMonoOrStereoInToAsWideAnOutput)
{
    const auto& param = GetParam();
    EXPECT_EQ (ExportedPluginProcessor::isEffectLayoutSupported (param.input, param.output), param.supported);

    // Declared ahead of the processor: the flavour decides whether the processor has the input bus
    // that the layout below describes.
    ScopedEffectFlavour flavour;
    ScopedResources resources ("effect-layout-bundle");
    ExportedPluginProcessor processor;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (param.input);
    layout.outputBuses.add (param.output);
    // JUCE first compares the number of buses in the layout with the processor's own and refuses a
    // mismatch. The effect has one each way, so the answer here comes from the processor's own
    // layout rule.
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), param.supported);
}

// The three accepted pairs are followed by narrowing, by each side disabled in turn, and by
// layouts wider than stereo. The 5.1 pair shows that equal widths alone are not enough.
INSTANTIATE_TEST_SUITE_P (
    Layouts, EffectShellLayouts,
    testing::Values (
        LayoutCase{ "MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        LayoutCase{ "MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true },
        LayoutCase{ "StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                    true },
        LayoutCase{ "StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        LayoutCase{ "NoInput", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
        LayoutCase{ "NoOutput", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false },
        LayoutCase{ "MonoToQuad", juce::AudioChannelSet::mono(), juce::AudioChannelSet::quadraphonic(),
                    false },
        LayoutCase{ "SurroundToSurround", juce::AudioChannelSet::create5point1(),
                    juce::AudioChannelSet::create5point1(), false }),
    [] (const testing::TestParamInfo<LayoutCase>& paramInfo) { return std::string (paramInfo.param.label); });

//==============================================================================
TEST_F (EffectShellFixture, StartIsSilentWhateverTheInputThenTheInputPasses)
{
    makeProcessor();

    int frame = 0;
    // Runs ten times, leaving frame at 5120. The last block starts at 4608 and reaches past the
    // 4800 silent frames, yet it must still be zero throughout: a block in which the silence ends
    // is muted as a whole.
    while (frame < startSilence)
    {
        const auto out = run (sineBlock (2, effectBlock, 0.5f, frame));
        ASSERT_EQ (out.getMagnitude (0, effectBlock), 0.0f) << "at frame " << frame;
        frame += effectBlock;
    }

    // 4800 less the 5120 frames played would be -320, so this also shows that the counter stops at
    // zero.
    EXPECT_EQ (processor->getMuteSamplesRemaining(), 0);

    // No effect configured: the sine comes out as it went in.
    const auto in = sineBlock (2, effectBlock, 0.5f, frame);
    const auto out = run (in);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (largestDifference (out, ch, in, ch), 1.0e-4f) << "channel " << ch;
}

TEST_F (EffectShellFixture, SilenceKeepsTheChainIdleUntilInputAboveTheGate)
{
    // The delay gives the chain a tail, and zero feedback limits it to a single echo.
    makeProcessor ({ { "delayMix", 50.0 }, { "delayTimeMSec", 100.0 }, { "delayFeedbackPct", 0.0 } });
    passStartSilence (2);

    // These blocks come after the opening silence, so the zeros are no longer the work of the
    // mute.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (run (silentBlock (2)).getMagnitude (0, effectBlock), 0.0f);
    EXPECT_FALSE (processor->isFxActive());

    // At the gate itself the chain stays idle; just above it, it starts.
    auto atGate = silentBlock (2);
    // One sample in one channel is enough to decide the state of the whole block.
    atGate.setSample (0, 10, 1.0e-7f);
    // The tiny sample itself is gone from the output: an idle chain gives exact zeros and does not
    // pass its input through.
    EXPECT_EQ (run (atGate).getMagnitude (0, effectBlock), 0.0f);
    EXPECT_FALSE (processor->isFxActive());

    auto aboveGate = silentBlock (2);
    // Negative and on the other channel, so the gate has to look at absolute values and at both
    // channels.
    aboveGate.setSample (1, 10, -2.0e-7f);
    run (aboveGate);
    EXPECT_TRUE (processor->isFxActive());

    // prepareToPlay stops it again.
    processor->prepareToPlay (effectRate, effectBlock);
    EXPECT_FALSE (processor->isFxActive());
}

// Input frames 0 to 511 return as frames 4800 to 5311. Stopping the chain as soon as the input
// fell silent would cut that echo off.
TEST_F (EffectShellFixture, SilentStretchAfterInputStillPlaysTheTail)
{
    makeProcessor ({ { "delayMix", 50.0 }, { "delayTimeMSec", 100.0 }, { "delayFeedbackPct", 0.0 } });
    passStartSilence (2);

    run (sineBlock (2, effectBlock, 0.5f));

    // The echo of the block comes 100 ms (4800 frames) later, while the input is silent.
    float tailPeak = 0.0f;
    // Eleven silent blocks, starting at frames 512 to 5632, reach frame 6143. The echo straddles
    // the blocks that start at 4608 and 5120, hence the peak is gathered over the whole loop.
    for (int frame = effectBlock; frame < 6000; frame += effectBlock)
        tailPeak = juce::jmax (tailPeak, run (silentBlock (2)).getMagnitude (0, effectBlock));

    EXPECT_GT (tailPeak, 0.1f);
    // More than 800 silent frames have passed since the end of the echo, and the chain is still
    // running.
    EXPECT_TRUE (processor->isFxActive());
}

// The chain itself holds its samples finite and within one; whatever the host feeds, the block
// that reaches it is finite and below the limit.
TEST_F (EffectShellFixture, NonFiniteInputNeverReachesTheHost)
{
    // 12 dB is a factor of about 3.98, which would lift a 0.5 sine to nearly 2, so the ceiling is
    // at work in this test as well.
    makeProcessor ({ { "gain", 12.0 } });
    passStartSilence (2);
    // The chain must be running before the bad block arrives. An idle one gives zeros, which would
    // pass the checks without testing anything.
    run (sineBlock (2, effectBlock, 0.5f));
    ASSERT_TRUE (processor->isFxActive());

    auto poisoned = sineBlock (2, effectBlock, 0.5f, effectBlock);
    poisoned.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 200, std::numeric_limits<float>::infinity());
    // Finite on its own, but 1.0e38 times 3.98 is beyond the largest float, about 3.4e38, so the
    // gain could turn it into infinity.
    poisoned.setSample (1, 201, 1.0e38f);

    // A braced list is evaluated from left to right, so the silent block and the clean sine really
    // run after the poisoned block. They would show a NaN that had lodged in the chain's state,
    // for instance in a filter or a delay line.
    for (const auto& out : { run (poisoned), run (silentBlock (2)), run (sineBlock (2, effectBlock, 0.5f)) })
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < effectBlock; ++i)
            {
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " frame " << i;
                ASSERT_LE (std::abs (out.getSample (ch, i)), 0.98f);
            }
}

TEST_F (EffectShellFixture, ChainOutputAboveTheLimitIsScaledToIt)
{
    // +6.02 dB on a 0.75 peak asks for 1.5; the chain holds its output within one, and the shell
    // scales the whole block down to 0.98.
    makeProcessor ({ { "gain", 20.0 * std::log10 (2.0) } });
    passStartSilence (2);

    // 48000 / 375 is 128 frames per period, so a block holds four periods. The crest falls exactly
    // on frame 32, which makes the sampled peak the full 0.75.
    const auto in = sineBlock (2, effectBlock, 0.75f, 0, 375.0); // a whole number of periods per block
    const auto out = run (in);

    // Frame 5 lies low on the slope: the input is about 0.182, doubled 0.365 and scaled by 0.98
    // about 0.357. It shows that the scaling reaches samples far below the ceiling and not just
    // the clipped crests.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (out.getMagnitude (ch, 0, effectBlock), 0.98f, 1.0e-3f) << "channel " << ch;
        // Below the chain's own limit the shape is kept, only scaled.
        EXPECT_NEAR (out.getSample (ch, 5), in.getSample (ch, 5) * 2.0f * 0.98f, 2.0e-3f) << "channel " << ch;
    }
}

TEST_F (EffectShellFixture, MidiChangesNothing)
{
    makeProcessor();
    passStartSilence (2);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    // Controller 7 is channel volume. A value of 0 would silence a part that obeyed it, so an
    // unchanged sine shows that it is ignored.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 5);

    const auto in = sineBlock (2, effectBlock, 0.5f);
    const auto out = run (in, midi);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (largestDifference (out, ch, in, ch), 1.0e-4f);

    // The note still reaches the keyboard state, although the processor reports that it accepts no
    // MIDI and the sound is untouched.
    EXPECT_TRUE (processor->getKeyboardState().isNoteOn (1, 60));
    EXPECT_EQ (processor->getSynthesiser().getNumSounds(), 0);
}

//==============================================================================
struct ChannelCase
{
    const char* label;
    juce::AudioChannelSet input, output;
    // Cases write it as 20 * log10 (factor), so a factor of 0.5 is about -6.02 dB and
    // expectedFactor can be stated exactly.
    double gainDb;
    float expectedFactor; // of the input, on every output channel
};

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test, and TestWithParam would bring in that base a second time.
class EffectShellChannels : public EffectShellFixture, public testing::WithParamInterface<ChannelCase>
{
};

// A mono input runs as an identical pair; a mono output hears the average of the pair.
TEST_P (EffectShellChannels, MonoInputRunsAsAStereoPair)
{
    const auto& param = GetParam();
    makeProcessor ({ { "gain", param.gainDb } }, param.input, param.output);

    // processBlock works in place, so mono to stereo needs a buffer of two channels even though
    // just the first carries input.
    const int channels = juce::jmax (param.input.size(), param.output.size());
    passStartSilence (channels);

    // For mono to stereo, channel 1 of this block is overwritten below with a constant 0.9. If
    // that leaked into the output, the difference from the expected sine would be far above
    // 1.0e-4.
    auto block = sineBlock (channels, effectBlock, 0.4f);
    const auto in = sineBlock (1, effectBlock, 0.4f);

    // What the host leaves in the channels above the input is not the input.
    for (int ch = param.input.size(); ch < channels; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.9f, effectBlock);

    const auto out = run (block);
    auto expected = in;
    expected.applyGain (param.expectedFactor);

    // A mono output that summed the identical pair instead of averaging it would peak at 0.8 where
    // 0.4 is expected, and fail here.
    for (int ch = 0; ch < param.output.size(); ++ch)
        EXPECT_LT (largestDifference (out, ch, expected, 0), 1.0e-4f) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (
    Layouts, EffectShellChannels,
    testing::Values (ChannelCase{ "MonoToStereo", juce::AudioChannelSet::mono(),
                                  juce::AudioChannelSet::stereo(), 0.0, 1.0f },
                     ChannelCase{ "MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(),
                                  0.0, 1.0f },
                     ChannelCase{ "MonoToMonoHalfGain", juce::AudioChannelSet::mono(),
                                  juce::AudioChannelSet::mono(), 20.0 * std::log10 (0.5), 0.5f },
                     ChannelCase{ "StereoToStereoHalfGain", juce::AudioChannelSet::stereo(),
                                  juce::AudioChannelSet::stereo(), 20.0 * std::log10 (0.5), 0.5f }),
    [] (const testing::TestParamInfo<ChannelCase>& paramInfo)
    { return std::string (paramInfo.param.label); });

//==============================================================================
TEST_F (EffectShellFixture, PresetSetsTheChainButBuildsNoSounds)
{
    // Taken before the processor exists, because the log line looked for below is written while it
    // is being constructed.
    const LogMark mark;

    // The layer carries both a file-based SAMPLE and an OSC with synthEnabled set. Neither may
    // leave a sound in the synthesiser.
    juce::ValueTree sample ("SAMPLE");
    sample.setProperty ("sampleFilePath", "missing.wav", nullptr);
    sample.setProperty ("rootNote", 60, nullptr);
    juce::ValueTree layer ("LAYER");
    layer.appendChild (sample, nullptr);
    juce::ValueTree osc ("OSC");
    osc.setProperty ("synthEnabled", true, nullptr);
    layer.appendChild (osc, nullptr);

    auto instrument =
        instrumentWith ({ { "attack", 0.25 }, { "arpEnabled", true }, { "gain", -6.0 } }, "Wide Chain");
    // getChild returns a handle to the same node, so appending through it changes the tree that is
    // written on the next line.
    instrument.getChild (0).appendChild (layer, nullptr);
    resources.writeInstrument (instrument);

    // makeProcessor is not used here: it would write an instrument of its own over this one, and
    // the checks below look at what construction alone has done.
    processor = std::make_unique<ExportedPluginProcessor>();

    EXPECT_EQ (processor->getSynthesiser().getNumSounds(), 0);
    // The preset asks for the arpeggiator, yet it reads as off, while the attack from the same
    // preset is taken over.
    EXPECT_FALSE (processor->getArpValues().enabled);
    EXPECT_FLOAT_EQ (processor->getEnvelope().attack, 0.25f);
    EXPECT_EQ (processor->getWorkingPreset().getProperty ("presetSource").toString(), "SYSTEM");
    EXPECT_TRUE (mark.textSince().contains ("loadSamplesForPreset called for preset: Wide Chain"));

    // Control values are stored without building the layers again, and drum transport changes
    // nothing that sounds.
    processor->setControlValue ("filterCutoff", 0.5f);
    processor->setControlValue ("drumTransportPlay", 1.0f);
    EXPECT_EQ (processor->getSynthesiser().getNumSounds(), 0);
    EXPECT_FALSE (processor->getArpValues().enabled);
    // The transport flag itself does change, even though no sound or arpeggiator follows from it.
    EXPECT_TRUE (processor->isDrumTransportPlaying());

    // Needed because the processor was built by hand. Without a layout call it keeps the default
    // stereo buses.
    processor->prepareToPlay (effectRate, effectBlock);
    passStartSilence (2);
    const auto in = sineBlock (2, effectBlock, 0.5f);
    const auto out = run (in);
    // -6 dB is a factor of about 0.501. The ratio also shows that storing filterCutoff above did
    // not change the level of the 1 kHz tone beyond the tolerance.
    EXPECT_NEAR (out.getMagnitude (0, 0, effectBlock) / in.getMagnitude (0, 0, effectBlock),
                 std::pow (10.0f, -6.0f / 20.0f), 0.01f);
}

TEST_F (EffectShellFixture, SampleDropsAreNeverTaken)
{
    makeProcessor();

    const auto wav = resources.folder.getChildFile ("drop.wav");
    {
        // The writer takes over the stream and completes the WAV header when it is destroyed, so
        // this scope must close before the file is offered to the processor.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), effectRate, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto tone = sineBlock (1, 4800, 0.5f);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    // The file is a real, complete WAV, so the refusals come from the effect flavour and not from
    // the file.
    EXPECT_FALSE (ExportedPluginProcessor::isSupportedAudioFile (wav));
    EXPECT_FALSE (processor->loadRuntimeSampleFiles ({ wav }));
    EXPECT_FALSE (processor->loadRuntimeSampleFileForMidiNote (wav, 36));
    EXPECT_EQ (processor->getSynthesiser().getNumSounds(), 0);
    EXPECT_TRUE (processor->getRuntimeDroppedSamplePath().isEmpty());

    // An instrument's chunk naming the same file loads without error and keeps nothing of it.
    juce::ValueTree root (IDs::KavrinoRuntimeState);
    root.setProperty (IDs::runtimeDroppedSamplePath, wav.getFullPathName(), nullptr);
    root.setProperty (IDs::runtimeDroppedSampleName, "drop", nullptr);
    juce::ValueTree drops (IDs::RuntimeDroppedSamples);
    // One entry with -1, which is outside the MIDI note range, and one with an actual note, so
    // that both kinds are seen to be dropped.
    for (const int note : { -1, 40 })
    {
        juce::ValueTree entry ("RuntimeSample");
        entry.setProperty (IDs::path, wav.getFullPathName(), nullptr);
        entry.setProperty (IDs::name, "drop", nullptr);
        entry.setProperty (IDs::midiNote, note, nullptr);
        drops.appendChild (entry, nullptr);
    }
    root.appendChild (drops, nullptr);

    juce::MemoryBlock chunk;
    // Wraps the XML in JUCE's binary form, the same form in which the processor's own chunk is
    // read back below.
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (processor->getSynthesiser().getNumSounds(), 0);
    EXPECT_EQ (processor->getRuntimeDroppedSamples().getNumChildren(), 0);

    juce::MemoryBlock written;
    processor->getStateInformation (written);
    // An empty chunk is acceptable too. If anything was written, it must be readable and hold no
    // trace of the dropped file.
    if (written.getSize() > 0)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (written.getData(), (int) written.getSize());
        ASSERT_NE (xml, nullptr);
        const auto state = juce::ValueTree::fromXml (*xml);
        EXPECT_FALSE (state.getChildWithName (IDs::RuntimeDroppedSamples).isValid());
        // A missing property reads as an empty string, so leaving it out and writing it empty both
        // pass.
        EXPECT_TRUE (state.getProperty (IDs::runtimeDroppedSamplePath).toString().isEmpty());
    }
}

//==============================================================================
TEST_F (EffectShellFixture, UserPresetsAreFxChainPresetsInTheFxFolder)
{
    makeProcessor();

    const auto folder = processor->getUserPresetsFolder();
    EXPECT_EQ (folder, findFXPresetsFolder (getCompanyFolderName(), getPluginFolderName()));
    EXPECT_TRUE (folder.getFullPathName().endsWith ("Presets/FX Chains")) << folder.getFullPathName();

    // The folder may already hold presets, so the listing is judged by its growth and not by a
    // fixed count.
    const auto before = findUserPresetFiles (folder);

    // The slash in the name becomes an underscore, so it cannot open a further folder level. The
    // second and third arguments do become nested folders: Mine/Wide/My_Chain.fxpreset.
    ASSERT_TRUE (processor->saveUserPreset ("My/Chain", "Mine", "Wide", ""))
        << processor->getUserPresetMessage();
    const auto saved = folder.getChildFile ("Mine/Wide/My_Chain.fxpreset");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Mine/Wide/My_Chain.preset").exists());

    // Only FX chain presets are listed from the folder.
    const auto instrumentPreset = folder.getChildFile ("Mine/Wide/Keys.preset");
    const auto looseXml = folder.getChildFile ("Mine/Wide/Loose.xml");
    ASSERT_TRUE (instrumentPreset.replaceWithText ("<PRESET presetName=\"Keys\"/>"));
    ASSERT_TRUE (looseXml.replaceWithText ("<PRESET presetName=\"Loose\"/>"));

    const auto listed = findUserPresetFiles (folder);
    // Three files now lie side by side in Mine/Wide, but the count grows by one. The search goes
    // down into subfolders and goes by the extension.
    EXPECT_EQ (listed.size(), before.size() + 1);
    EXPECT_TRUE (listed.contains (saved));
    EXPECT_FALSE (listed.contains (instrumentPreset));
    EXPECT_FALSE (listed.contains (looseXml));

    // Removes just what this test added and leaves the presets folder itself standing.
    folder.getChildFile ("Mine").deleteRecursively();
}

//==============================================================================
namespace
{
juce::File documentsFolder() { return TestSupport::testHome().getChildFile ("Documents"); }

class EffectShellFxPresetFolder : public testing::Test
{
protected:
    // Clears the documents folder as well, since a preset folder left there would change the
    // fallback that the search returns.
    void SetUp() override
    {
        root = TestSupport::freshFolder ("tmp/fxpresetfolders");
        documentsFolder().deleteRecursively();
        // Seven levels lie below root. levelUp (1) is Contents, levelUp (2) is Fx.vst3, levelUp
        // (3) is l4, levelUp (6) is l7 and levelUp (7) is root.
        moduleFolder = root.getChildFile ("l7/l6/l5/l4/Fx.vst3/Contents/x86_64-linux");
        ASSERT_TRUE (moduleFolder.createDirectory());
    }

    void TearDown() override
    {
        root.deleteRecursively();
        documentsFolder().deleteRecursively();
    }

    // Climbs n parents from the module folder. The test comes after the decrement, so 0 gives the
    // module folder itself and 3 takes three steps.
    juce::File levelUp (int n) const
    {
        auto folder = moduleFolder;
        while (--n >= 0)
            folder = folder.getParentDirectory();
        return folder;
    }

    juce::File find() const { return findFXPresetsFolder ("Firm", "Verb", moduleFolder); }

    juce::File root, moduleFolder;
};
} // namespace

TEST_F (EffectShellFxPresetFolder, NearestFolderWinsThenTheNamesInTheirOrder)
{
    // Folders are added at one level from the weakest name to the strongest, and each new one must
    // win over those already there. This gives the order FX Presets, Presets/FX Chains,
    // Presets/FX, Assets/FX Presets.
    ASSERT_TRUE (levelUp (3).getChildFile ("Assets/FX Presets").createDirectory());
    EXPECT_EQ (find(), levelUp (3).getChildFile ("Assets/FX Presets"));

    ASSERT_TRUE (levelUp (3).getChildFile ("Presets/FX").createDirectory());
    EXPECT_EQ (find(), levelUp (3).getChildFile ("Presets/FX"));

    ASSERT_TRUE (levelUp (3).getChildFile ("Presets/FX Chains").createDirectory());
    EXPECT_EQ (find(), levelUp (3).getChildFile ("Presets/FX Chains"));

    ASSERT_TRUE (levelUp (3).getChildFile ("FX Presets").createDirectory());
    EXPECT_EQ (find(), levelUp (3).getChildFile ("FX Presets"));

    // A nearer folder of any of the names comes first.
    ASSERT_TRUE (levelUp (1).getChildFile ("Assets/FX Presets").createDirectory());
    // The weakest name two levels nearer beats the strongest one further up, so distance is
    // weighed before the name.
    EXPECT_EQ (find(), levelUp (1).getChildFile ("Assets/FX Presets"));
}

TEST_F (EffectShellFxPresetFolder, InstrumentPresetFoldersAndFarFoldersDoNotCount)
{
    // Three decoys: a plain Presets folder right beside the module, a proper name one level too
    // far up, and a proper name that belongs to a file.
    ASSERT_TRUE (moduleFolder.getChildFile ("Presets").createDirectory());
    ASSERT_TRUE (levelUp (7).getChildFile ("FX Presets").createDirectory());
    ASSERT_TRUE (levelUp (2).getChildFile ("FX Presets").replaceWithText ("a file, not a folder"));

    EXPECT_EQ (find(), documentsFolder().getChildFile ("Firm/Verb/Presets/FX Chains"));

    // Level 6 is the last one searched. The same kind of folder at level 7 was passed over above.
    ASSERT_TRUE (levelUp (6).getChildFile ("Presets/FX").createDirectory());
    EXPECT_EQ (find(), levelUp (6).getChildFile ("Presets/FX"));
}

TEST_F (EffectShellFxPresetFolder, DocumentsFallbacksInOrder)
{
    const auto own = documentsFolder().getChildFile ("Firm/Verb/Presets/FX Chains");
    const auto shared = documentsFolder().getChildFile ("Kavrino/Presets/FX Chains");

    EXPECT_EQ (find(), own);
    // Nothing existed before the first search, so the search itself created this folder.
    EXPECT_TRUE (own.isDirectory());

    // An existing folder of the plug-in's own wins over the shared one.
    ASSERT_TRUE (shared.createDirectory());
    EXPECT_EQ (find(), own);
    ASSERT_TRUE (documentsFolder().getChildFile ("Firm").deleteRecursively());
    EXPECT_EQ (find(), shared);
    // With the shared folder present, the search returns it and does not create the plug-in's own
    // folder again.
    EXPECT_FALSE (own.exists());

    // Without a plug-in name the company's own folder is used.
    ASSERT_TRUE (documentsFolder().getChildFile ("Firm/Presets/FX Chains").createDirectory());
    // The shared folder still exists at this point, so the company's folder is also seen to come
    // before it.
    EXPECT_EQ (findFXPresetsFolder ("Firm", {}, moduleFolder),
               documentsFolder().getChildFile ("Firm/Presets/FX Chains"));
}
