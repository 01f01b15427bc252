/*
 * Checks which voices are left sounding when one key is played over several sounds. Each case
 * fills a synthesiser with voices and sounds, sends its note-ons, renders a block and counts the
 * sounds of the voices still active.
 */
#include "ShellSynthesiser.h"
#include "Engine/DadiSynthVoice.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double shellSynthRate = 48000.0;
constexpr int shellSynthKey = 60;

SimpleSamplerSound* addSampleSound (ShellSynthesiser& synth, const juce::String& name)
{
    juce::AudioBuffer<float> audio (1, 48000);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), 0.25f, audio.getNumSamples());
    juce::BigInteger notes;
    // All 128 keys are mapped, so each added zone answers the test key.
    notes.setRange (0, 128, true);
    auto* sound = new SimpleSamplerSound (name, audio, shellSynthRate, notes, shellSynthKey);
    // The synthesiser holds the sound by a counted reference, so the returned pointer is good only
    // while the synthesiser keeps it.
    synth.addSound (sound);
    return sound;
}

/** The sounds the synthesiser's active voices play, voice by voice, after a block. */
std::vector<juce::SynthesiserSound*> soundingAfterABlock (ShellSynthesiser& synth)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // A voice cut off by a later note has to turn inactive within these 256 samples, about 5.3 ms
    // at 48 kHz, or it would still be counted.
    synth.renderNextBlock (buffer, juce::MidiBuffer(), 0, buffer.getNumSamples());

    std::vector<juce::SynthesiserSound*> sounds;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = synth.getVoice (i); voice->isVoiceActive())
            sounds.push_back (voice->getCurrentlyPlayingSound().get());
    return sounds;
}

struct KeyCase
{
    const char* name;
    int sampleSounds;
    bool oscillatorSound;
    int noteOns;         // of the same key, without a note-off between them
    int expectedSamples; // sample voices sounding afterwards
    int expectedOscillators;
};

class ShellSynthesiserKeys : public ::testing::TestWithParam<KeyCase>
{
};
} // namespace

// Every sample zone of a key sounds; hitting the key again ends only the earlier voice of each
// zone; the oscillator sound, started after the samples, takes the key over from them.
TEST_P (ShellSynthesiserKeys, ZonesOfAKeySoundTogether)
{
    const auto c = GetParam();
    ShellSynthesiser synth;
    synth.setCurrentPlaybackSampleRate (shellSynthRate);
    // Four sample voices are fewer than the six starts of two zones hit three times, so that case
    // needs ended voices to be reused.
    for (int i = 0; i < 4; ++i)
        synth.addVoice (new SimpleSamplerVoice());
    synth.addVoice (new DadiSynthVoice());
    synth.addVoice (new DadiSynthVoice());

    for (int i = 0; i < c.sampleSounds; ++i)
        addSampleSound (synth, "zone " + juce::String (i));
    // Added last, since the takeover depends on the oscillator starting after the samples.
    if (c.oscillatorSound)
        synth.addSound (new DadiSynthSound());

    for (int i = 0; i < c.noteOns; ++i)
        synth.noteOn (1, shellSynthKey, 0.8f);

    int samples = 0, oscillators = 0;
    std::vector<juce::SynthesiserSound*> seen;
    for (auto* sound : soundingAfterABlock (synth))
    {
        samples += dynamic_cast<SimpleSamplerSound*> (sound) != nullptr ? 1 : 0;
        oscillators += dynamic_cast<DadiSynthSound*> (sound) != nullptr ? 1 : 0;
        // The totals alone could hide a mistake: two voices on zone 0 and none on zone 1 would
        // also count as two samples.
        EXPECT_EQ (std::count (seen.begin(), seen.end(), sound), 0) << "one voice per sound";
        seen.push_back (sound);
    }
    EXPECT_EQ (samples, c.expectedSamples);
    EXPECT_EQ (oscillators, c.expectedOscillators);
}

// Repeated hits do not add up: two zones hit three times still leave two voices, one for each
// zone. With the oscillator present no sample voice remains, whatever the number of zones.
INSTANTIATE_TEST_SUITE_P (
    Keys, ShellSynthesiserKeys,
    ::testing::Values (KeyCase{ "OneZone", 1, false, 1, 1, 0 }, KeyCase{ "TwoZones", 2, false, 1, 2, 0 },
                       KeyCase{ "ThreeZones", 3, false, 1, 3, 0 },
                       KeyCase{ "TwoZonesHitAgain", 2, false, 2, 2, 0 },
                       KeyCase{ "TwoZonesHitThreeTimes", 2, false, 3, 2, 0 },
                       KeyCase{ "OscillatorTakesTheKeyFromTheSamples", 2, true, 1, 0, 1 },
                       KeyCase{ "OscillatorHitAgain", 1, true, 2, 0, 1 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
