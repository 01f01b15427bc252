// The exported fixture's processor in this process, played the way JUCE's VST3 wrapper plays a
// plug-in while the message thread moves its controls as a user turning knobs does.
#include "ExportFixtureProject.h"

#include "../TestSupport.h"

#include "Engine/DadiSynthVoice.h"
#include "ExportedPluginProcessor.h"
#include "ShellControlMap.h"
#include "ShellIdentity.h"
#include "SimpleSamplerVoice.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;
constexpr int heldNote = 50;
constexpr int moves = 600;

// Ids the engine finds by their words, beside the table's own ids and aliases.
const char* const wordPairIds[] = { "monopolymode",         "portamentotime",     "fxdelaytime",
                                    "distortionmix",        "reverbdecaytime",    "chorusrateknob",
                                    "phaserfeedbackamount", "bitcrusherbitdepth", "ringmodfreq",
                                    "stereo_width",         "monobassfreq",       "shimmerroomsize",
                                    "granularmotionratehz" };

// The other roads a user's knob takes.
const char* const otherIds[] = { "layer0_gain", "layer0_pan", "veq:band:1:gain", "arpstep3", "Synth Mode" };

/** Position of move m for the id at index i: a triangle between 0.1 and 0.9, each id at its own phase. */
float positionOf (int m, size_t i)
{
    const auto t = std::fmod ((float) m / 120.0f + (float) i * 0.137f, 1.0f);
    return 0.1f + 0.8f * (t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t);
}

/** A host's audio thread as JUCE's VST3 wrapper calls the plug-in: each block under the
    callback lock, cleared (and its MIDI dropped) when it starts while processing is suspended.
    It holds a note and starts a new one every 200 ms, and checks after each new note's block
    that the note sounds. */
class WrapperLikeAudioThread
{
public:
    explicit WrapperLikeAudioThread (ExportedPluginProcessor& p)
        : processor (p)
        , thread ([this] { run(); })
    {
    }

    ~WrapperLikeAudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks{ 0 }, clearedBlocks{ 0 }, noteOns{ 0 }, silentNoteOns{ 0 };
    std::atomic<int> lastSilentNote{ -1 }, lastSilentMode{ -1 };

private:
    bool noteSounds (int note, int synthMode)
    {
        auto& synth = processor.getSynthesiser();
        for (int i = 0; i < synth.getNumVoices(); ++i)
        {
            auto* voice = synth.getVoice (i);
            if (voice->getCurrentlyPlayingNote() == note)
                return true;
            // A running oscillator voice glides to the new key in the mono modes.
            if (synthMode != 1 && dynamic_cast<DadiSynthVoice*> (voice) != nullptr && voice->isVoiceActive())
                return true;
        }
        // The sample voices' mono road plays its newest key on the phrase's voice.
        return synthMode != 1 && processor.getMonoCurrentNote() == note;
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((int) (1.0e6 * hostBlock / hostRate));
        const int blocksPerNote = (int) std::round (0.2 * hostRate / hostBlock);
        auto next = std::chrono::steady_clock::now();
        int lastNote = -1;
        int b = -1;

        while (running)
        {
            midi.clear();
            int newNote = -1;
            // The notes start once the processor's start mute has passed.
            if (b >= 0 || processor.getMuteSamplesRemaining() == 0)
                ++b;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, heldNote, 0.8f), 0);
            if (b >= 0 && b % blocksPerNote == 0)
            {
                if (lastNote >= 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, lastNote), 0);
                newNote = 60 + (b / blocksPerNote) % 12;
                midi.addEvent (juce::MidiMessage::noteOn (1, newNote, 0.8f), 1);
                lastNote = newNote;
            }

            int modeBeforeBlock = -1;
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (processor.isSuspended())
                {
                    buffer.clear();
                    ++clearedBlocks;
                    if (newNote >= 0)
                        ++silentNoteOns; // dropped with the block's MIDI
                    newNote = -1;
                }
                else
                {
                    modeBeforeBlock = processor.getSynthMode();
                    processor.processBlock (buffer, midi);
                }
            }

            ++blocks;
            if (newNote >= 0)
            {
                ++noteOns;
                // The message thread may switch the mode between the block and this look at the
                // voices: the note is judged by the rule of the mode before or after the block.
                const auto modeNow = processor.getSynthMode();
                if (! noteSounds (newNote, modeBeforeBlock) && ! noteSounds (newNote, modeNow))
                {
                    ++silentNoteOns;
                    lastSilentNote = newNote;
                    lastSilentMode = modeNow;
                }
            }

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    ExportedPluginProcessor& processor;
    std::atomic<bool> running{ true };
    std::thread thread;
};

class ExportedProcessorUnderLoad : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        project = ExportFixture::createExportFixtureProject (files);
        if (project.isValid())
            exported = ExportFixture::exportFixtureHeadlessly (project);
        else
            exported.error = "the fixture's files could not be written";
    }

    static void TearDownTestSuite() { project = {}; }

    void SetUp() override
    {
        ASSERT_TRUE (exported.error.isEmpty()) << exported.error;
        setResourcesFolderOverrideForTesting (exported.installedBundle.getChildFile ("Contents/Resources"));
    }

    void TearDown() override { setResourcesFolderOverrideForTesting ({}); }

    static inline ExportFixture::Files files;
    static inline juce::ValueTree project;
    static inline ExportFixture::ExportResult exported;
};
} // namespace

TEST_F (ExportedProcessorUnderLoad, KnobsMoveWhileItPlaysWithoutAGapOrALostNote)
{
    ExportedPluginProcessor processor;
    processor.setPlayConfigDetails (0, 2, hostRate, hostBlock);
    processor.prepareToPlay (hostRate, hostBlock);
    ASSERT_GT (processor.getSynthesiser().getNumSounds(), 0);

    // Every id of the engine's table, its aliases and word pairs, then the other roads.
    std::vector<juce::String> ids;
    for (const auto& row : ShellControlMap::getRows())
    {
        ids.push_back (row.id);
        for (const auto& alias : juce::StringArray::fromTokens (row.aliases, " ", ""))
            ids.push_back (alias);
    }
    for (const auto* id : wordPairIds)
        ids.push_back (id);
    for (const auto* id : otherIds)
        ids.push_back (id);

    WrapperLikeAudioThread audio (processor);
    ASSERT_TRUE (TestSupport::waitUntil ([&] { return audio.blocks.load() > 0; }));

    // A user's knobs move at 60 Hz: every id once a tick, 600 ticks.
    const auto tick = std::chrono::microseconds (16667);
    auto next = std::chrono::steady_clock::now();
    for (int m = 0; m < moves; ++m)
    {
        for (size_t i = 0; i < ids.size(); ++i)
        {
            auto position = positionOf (m, i);
            // The arpeggiator's switch stays off, so each key plays as itself.
            if (ids[i] == "arpenabled")
                position *= 0.5f;
            processor.setControlValue (ids[i], position);
        }

        next += tick;
        std::this_thread::sleep_until (next);
    }

    // The last values reach the voices at the start of the next block.
    const auto& handOver = processor.getVoiceSettings();
    EXPECT_TRUE (TestSupport::waitUntil (
        [&] { return handOver.getAppliedSerial() == handOver.getPublishedSerial(); }));
    audio.stop();

    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.clearedBlocks.load(), 0);
    EXPECT_GE (audio.noteOns.load(), 10);
    EXPECT_EQ (audio.silentNoteOns.load(), 0)
        << "note " << audio.lastSilentNote.load() << " in synth mode " << audio.lastSilentMode.load();

    const auto last = [&] (const juce::String& id)
    {
        const auto at = std::find (ids.begin(), ids.end(), id);
        return positionOf (moves - 1, (size_t) std::distance (ids.begin(), at));
    };
    const auto& preset = processor.getWorkingPreset();

    // The chain's values, as the write-back copies them from it.
    EXPECT_NEAR ((float) preset[IDs::reverbMix], 100.0f * last ("reverbmix"), 1.0e-3f);
    EXPECT_NEAR ((float) preset[IDs::chorusMix], 100.0f * last ("chorusmix"), 1.0e-3f);
    EXPECT_NEAR ((float) preset[IDs::compressorRatio], 1.0f + 19.0f * last ("compressorratio"), 1.0e-3f);
    const float cutoff = 20.0f * std::pow (1000.0f, last ("filtercutoff"));
    EXPECT_NEAR ((float) preset[IDs::filterCutoff], cutoff, cutoff * 1.0e-4f);

    // The processor's own values.
    const auto envelope = processor.getEnvelope();
    EXPECT_NEAR (envelope.attack, 0.001f + 9.999f * last ("attack"), 1.0e-4f);
    EXPECT_NEAR (envelope.sustain, last ("sustain"), 1.0e-6f);
    EXPECT_EQ (processor.getSynthMode(), juce::roundToInt (2.0f * last ("Synth Mode")));
    EXPECT_EQ (processor.getPitchBendRange(), (int) (12.0f * last ("pitchbendrange")));
    EXPECT_NEAR (processor.getArpValues().pitches[3], std::round (48.0f * last ("arpstep3") - 24.0f),
                 1.0e-4f);
    EXPECT_NEAR (processor.getControlValue ("veq:band:1:gain"), last ("veq:band:1:gain"), 1.0e-4f);

    // The voices.
    auto& synth = processor.getSynthesiser();
    int oscillatorVoices = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        if (auto* voice = dynamic_cast<DadiSynthVoice*> (synth.getVoice (i)))
        {
            ++oscillatorVoices;
            EXPECT_NEAR (voice->getCutoff(), juce::jlimit (20.0f, 20000.0f, cutoff), cutoff * 1.0e-4f) << i;
            EXPECT_EQ (voice->getPlayMode(), processor.getSynthMode()) << i;
        }
        else if (auto* sampler = dynamic_cast<SimpleSamplerVoice*> (synth.getVoice (i)))
        {
            EXPECT_EQ (sampler->getPitchBendRange(), juce::jlimit (0, 48, processor.getPitchBendRange()))
                << i;
        }
    }
    EXPECT_GT (oscillatorVoices, 0);

    processor.releaseResources();
}
