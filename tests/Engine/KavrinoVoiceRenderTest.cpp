// The sample voice's output on a fixed sample against renders kept from an earlier build of it:
// a faster voice must sound the same. Each case plays a few notes through the synthesiser in
// blocks of 512 and is compared with its fixture (32-bit float, little-endian, channels one after
// the other): bit for bit where only the order of work changed, and within -90 dB of the render's
// peak at most.
//
// KAVRINO_WRITE_VOICE_RENDERS=<folder> writes the renders there instead of comparing them (to make
// new fixtures when the sound is meant to change).
#include "SampleVoiceFixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace SampleVoiceFixtures;

namespace
{
constexpr double voiceRenderRate = 48000.0;
constexpr int voiceRenderLength = 4096;
constexpr int voiceRenderFrames = 6000;
constexpr double voiceRenderAgreementDb = -90.0;

/** A sample of a few partials and a little noise, the same on every run; a mono one keeps the left side. */
juce::AudioBuffer<float> voiceRenderSample (int numChannels)
{
    juce::AudioBuffer<float> audio (2, voiceRenderFrames);
    juce::Random random (1234);

    for (int i = 0; i < voiceRenderFrames; ++i)
    {
        const auto t = (double) i / 44100.0;
        const auto twoPi = juce::MathConstants<double>::twoPi;
        const auto left = 0.4 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * 661.0 * t);
        const auto right = 0.35 * std::sin (twoPi * 330.0 * t + 0.3) + 0.15 * std::sin (twoPi * 1234.0 * t);
        audio.setSample (0, i, (float) left + 0.02f * (random.nextFloat() - 0.5f));
        audio.setSample (1, i, (float) right + 0.02f * (random.nextFloat() - 0.5f));
    }

    audio.setSize (numChannels, voiceRenderFrames, true);
    return audio;
}

struct VoiceRenderCase
{
    const char* name = "";
    std::vector<int> notes;
    int releaseAt = -1; // -1: held to the end
    int outputChannels = 2, sampleChannels = 2;
    bool looped = false;
    int loopStart = 0, loopEnd = voiceRenderFrames;
    float loopFade = 0.001f, pan = 0.5f, gain = 1.0f;
    int tune = 0;
    float fadeIn = 0.0f, fadeOut = 0.0f;
    EnvelopeParameters envelope = openEnvelope();
    int lfoRouting = KavrinoVoice::lfoToNothing;
    float lfoRate = 1.0f, lfoDepth = 0.0f;
    int modWheel = 0;
};

EnvelopeParameters voiceRenderEnvelope (float attack, float decay, float sustain, float release)
{
    EnvelopeParameters e;
    e.attack = attack;
    e.decay = decay;
    e.sustain = sustain;
    e.release = release;
    return e;
}

/** The case's render; with prepareLoop the sound's loop crossfade is made ahead, as the engine
    does when it applies the settings. */
juce::AudioBuffer<float> renderVoiceCase (const VoiceRenderCase& c, bool prepareLoop = false)
{
    Rig rig ((int) c.notes.size(), voiceRenderRate);

    auto settings = wholeSample (voiceRenderFrames);
    settings.loopMode = c.looped ? 1 : 0;
    settings.loopStart = c.loopStart;
    settings.loopEnd = c.loopEnd;
    settings.loopFade = c.loopFade;
    settings.pan = c.pan;
    settings.gain = c.gain;
    settings.tune = c.tune;
    settings.fadeIn = c.fadeIn;
    settings.fadeOut = c.fadeOut;

    SoundSpec spec;
    spec.sourceRate = 44100.0;
    spec.rootNote = 60;
    auto sound = makeSound (voiceRenderSample (c.sampleChannels), spec, settings, c.envelope);
    if (prepareLoop)
    {
        sound->refreshLoopCrossfade (rig.synth.getLock());
        if (c.looped && sound->getLoopCrossfade() == nullptr)
            ADD_FAILURE() << c.name << ": no prepared crossfade";
    }
    rig.add (sound);

    for (auto* voice : rig.voices)
    {
        voice->setLfoRouting (c.lfoRouting);
        voice->setLfoRate (c.lfoRate);
        voice->setLfoDepth (c.lfoDepth);
        voice->setPitchBendRange (2.0);
    }

    juce::MidiBuffer events;
    if (c.modWheel > 0)
        events.addEvent (juce::MidiMessage::controllerEvent (1, 1, c.modWheel), 0);
    for (auto note : c.notes)
        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    const auto firstPart = c.releaseAt > 0 ? c.releaseAt : voiceRenderLength;
    auto out = rig.render (firstPart, c.outputChannels, events);

    if (c.releaseAt > 0)
    {
        juce::MidiBuffer offs;
        for (auto note : c.notes)
            offs.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        const auto rest = rig.render (voiceRenderLength - firstPart, c.outputChannels, offs);

        juce::AudioBuffer<float> whole (c.outputChannels, voiceRenderLength);
        for (int ch = 0; ch < c.outputChannels; ++ch)
        {
            whole.copyFrom (ch, 0, out, ch, 0, firstPart);
            whole.copyFrom (ch, firstPart, rest, ch, 0, voiceRenderLength - firstPart);
        }
        out = whole;
    }

    return out;
}

juce::File voiceRenderFixture (const VoiceRenderCase& c)
{
    return juce::File (KAVRINO_FIXTURES_DIR)
        .getChildFile ("Engine/VoiceRenders")
        .getChildFile (juce::String (c.name) + ".f32");
}

bool voiceRenderRead (const juce::File& file, int numChannels, juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) ||
        bytes.getSize() != (size_t) numChannels * voiceRenderLength * sizeof (float))
        return false;

    audio.setSize (numChannels, voiceRenderLength);
    const auto* p = static_cast<const char*> (bytes.getData());
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < voiceRenderLength; ++i, p += 4)
        {
            juce::uint32 bits = juce::ByteOrder::littleEndianInt (p);
            float value = 0.0f;
            std::memcpy (&value, &bits, sizeof (value));
            audio.setSample (ch, i, value);
        }
    return true;
}

bool voiceRenderWrite (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::MemoryOutputStream out;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            out.writeFloat (audio.getSample (ch, i)); // little-endian
    return file.replaceWithData (out.getData(), out.getDataSize());
}

/** The largest difference between two renders relative to the first's peak, in dB. */
double voiceRenderDifferenceDb (const juce::AudioBuffer<float>& kept, const juce::AudioBuffer<float>& render,
                                int& differing)
{
    float peak = 0.0f, difference = 0.0f;
    differing = 0;
    for (int ch = 0; ch < kept.getNumChannels(); ++ch)
        for (int i = 0; i < kept.getNumSamples(); ++i)
        {
            const auto a = kept.getSample (ch, i), b = render.getSample (ch, i);
            peak = juce::jmax (peak, std::abs (a));
            const auto d = std::abs (a - b);
            difference = std::isfinite (d) ? juce::jmax (difference, d) : std::numeric_limits<float>::max();
            differing += a != b ? 1 : 0;
        }

    if (! (peak > 0.0f))
        return std::numeric_limits<double>::infinity();

    return difference == 0.0f ? -std::numeric_limits<double>::infinity()
                              : 20.0 * std::log10 (difference / peak);
}

class KavrinoVoiceRender : public ::testing::TestWithParam<VoiceRenderCase>
{
};
} // namespace

TEST_P (KavrinoVoiceRender, SoundsAsTheKeptRender)
{
    const auto& c = GetParam();
    const auto render = renderVoiceCase (c);
    ASSERT_GT (render.getMagnitude (0, 0, voiceRenderLength), 0.01f) << c.name << " renders silence";

    if (const auto* folder = std::getenv ("KAVRINO_WRITE_VOICE_RENDERS"); folder != nullptr && *folder != 0)
    {
        const juce::File target (folder);
        target.createDirectory();
        ASSERT_TRUE (voiceRenderWrite (target.getChildFile (voiceRenderFixture (c).getFileName()), render));
        return;
    }

    juce::AudioBuffer<float> kept;
    ASSERT_TRUE (voiceRenderRead (voiceRenderFixture (c), c.outputChannels, kept))
        << voiceRenderFixture (c).getFullPathName();

    int differing = 0;
    const auto relativeDb = voiceRenderDifferenceDb (kept, render, differing);
    EXPECT_LE (relativeDb, voiceRenderAgreementDb)
        << c.name << ": " << differing << " samples differ, the largest by " << relativeDb
        << " dB of the peak";
}

// The same renders with the sound's crossfade prepared ahead, which a voice in the loop reads
// instead of blending two reads of the frames.
TEST_P (KavrinoVoiceRender, SoundsAsTheKeptRenderFromThePreparedCrossfade)
{
    const auto& c = GetParam();
    if (std::getenv ("KAVRINO_WRITE_VOICE_RENDERS") != nullptr)
        GTEST_SKIP() << "renders are written by SoundsAsTheKeptRender";

    juce::AudioBuffer<float> kept;
    ASSERT_TRUE (voiceRenderRead (voiceRenderFixture (c), c.outputChannels, kept))
        << voiceRenderFixture (c).getFullPathName();

    int differing = 0;
    const auto relativeDb = voiceRenderDifferenceDb (kept, renderVoiceCase (c, true), differing);
    EXPECT_LE (relativeDb, voiceRenderAgreementDb)
        << c.name << ": " << differing << " samples differ, the largest by " << relativeDb
        << " dB of the peak";
}

// neutral: a plain one-shot read at the sample's pitch; looped: held notes over a short loop with
// its crossfade, as the 32-voice benchmark and an organ bank play; the others move every stage
// of the voice (envelope, fades, tune, pan, pitch and pan LFO, release, a mono output, mono samples).
namespace
{
std::vector<VoiceRenderCase> voiceRenderCases()
{
    std::vector<VoiceRenderCase> cases;
    const auto add = [&cases] (const char* name, std::vector<int> notes, auto&& adjust)
    {
        VoiceRenderCase c;
        c.name = name;
        c.notes = std::move (notes);
        adjust (c);
        cases.push_back (c);
    };
    const auto loop = [] (VoiceRenderCase& c, int start, int end)
    {
        c.looped = true;
        c.loopStart = start;
        c.loopEnd = end;
    };

    add ("neutral", { 60 }, [] (VoiceRenderCase&) {});
    add ("looped", { 36, 48, 55, 60, 67 }, [&] (VoiceRenderCase& c) { loop (c, 2000, 2300); });
    add ("looped-wide-fade", { 41, 72 },
         [&] (VoiceRenderCase& c)
         {
             loop (c, 1500, 3500);
             c.loopFade = 0.3f;
         });
    add ("envelope-fades-pan", { 57, 64 },
         [] (VoiceRenderCase& c)
         {
             c.pan = 0.3f;
             c.gain = 0.8f;
             c.tune = 2;
             c.fadeIn = 0.01f;
             c.fadeOut = 0.02f;
             c.envelope = voiceRenderEnvelope (0.01f, 0.02f, 0.6f, 0.02f);
             c.releaseAt = 2500;
         });
    add ("pitch-lfo", { 48, 60 },
         [&] (VoiceRenderCase& c)
         {
             loop (c, 2000, 2300);
             c.pan = 0.6f;
             c.envelope = voiceRenderEnvelope (0.005f, 0.05f, 0.7f, 0.03f);
             c.lfoRouting = KavrinoVoice::lfoToPitch;
             c.lfoRate = 5.0f;
             c.lfoDepth = 0.8f;
             c.modWheel = 100;
             c.releaseAt = 3000;
         });
    add ("pan-lfo", { 52, 59 },
         [&] (VoiceRenderCase& c)
         {
             loop (c, 2000, 2300);
             c.gain = 0.9f;
             c.lfoRouting = KavrinoVoice::lfoToPan;
             c.lfoRate = 3.0f;
             c.lfoDepth = 0.9f;
         });
    add ("mono-output", { 50, 62 },
         [&] (VoiceRenderCase& c)
         {
             loop (c, 2000, 2300);
             c.outputChannels = 1;
             c.pan = 0.2f;
             c.tune = -3;
             c.envelope = voiceRenderEnvelope (0.002f, 0.0f, 1.0f, 0.01f);
             c.releaseAt = 3500;
         });
    // A bank's mono zones, over a loop shorter than its crossfade and over a longer one.
    add ("mono-sample", { 48, 60, 79, 91 },
         [&] (VoiceRenderCase& c)
         {
             loop (c, 2000, 2020);
             c.sampleChannels = 1;
             c.pan = 0.0f;
             c.releaseAt = 3000;
         });
    add ("mono-sample-modulated", { 55, 67 },
         [&] (VoiceRenderCase& c)
         {
             loop (c, 2000, 2100);
             c.sampleChannels = 1;
             c.pan = 0.7f;
             c.envelope = voiceRenderEnvelope (0.003f, 0.02f, 0.5f, 0.01f);
             c.lfoRouting = KavrinoVoice::lfoToPan;
             c.lfoRate = 4.0f;
             c.lfoDepth = 0.7f;
             c.releaseAt = 2800;
         });
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Cases, KavrinoVoiceRender, ::testing::ValuesIn (voiceRenderCases()),
    [] (const ::testing::TestParamInfo<VoiceRenderCase>& param)
    { return juce::String (param.param.name).replaceCharacter ('-', '_').toStdString(); });

namespace
{
enum class VoiceFadeTable
{
    none,     // the voices blend the frames themselves
    stale,    // prepared for the loop before the change and not made again
    refreshed // made again after the change
};

/** Three held notes over a short loop whose points (or whose audio, reversed) change half-way. */
juce::AudioBuffer<float> renderLoopChange (VoiceFadeTable table, bool reverse)
{
    Rig rig (3, voiceRenderRate);
    auto settings = wholeSample (voiceRenderFrames);
    settings.loopMode = 1;
    settings.loopStart = 2000;
    settings.loopEnd = 2020;

    SoundSpec spec;
    spec.sourceRate = 44100.0;
    spec.rootNote = 60;
    auto sound = makeSound (voiceRenderSample (2), spec, settings, openEnvelope());
    if (table != VoiceFadeTable::none)
        sound->refreshLoopCrossfade (rig.synth.getLock());
    rig.add (sound);

    juce::MidiBuffer events;
    for (auto note : { 48, 60, 72 })
        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    auto out = rig.render (voiceRenderLength / 2, 2, events);

    if (reverse)
    {
        sound->reverseAudio();
    }
    else
    {
        settings.loopStart = 2100;
        settings.loopEnd = 2164;
        settings.loopFade = 0.4f;
        sound->setSettings (settings);
    }

    if (table == VoiceFadeTable::refreshed)
        sound->refreshLoopCrossfade (rig.synth.getLock());
    // Reversing the audio lets go of the crossfade made from the old frames.
    EXPECT_EQ (sound->getLoopCrossfade() == nullptr,
               table == VoiceFadeTable::none || (table == VoiceFadeTable::stale && reverse));

    const auto rest = rig.render (voiceRenderLength / 2, 2);
    juce::AudioBuffer<float> whole (2, voiceRenderLength);
    for (int ch = 0; ch < 2; ++ch)
    {
        whole.copyFrom (ch, 0, out, ch, 0, voiceRenderLength / 2);
        whole.copyFrom (ch, voiceRenderLength / 2, rest, ch, 0, voiceRenderLength / 2);
    }
    return whole;
}
} // namespace

// A prepared crossfade is only read where it was made for the loop being played: after the loop
// moves (the voices glide there) or the audio is reversed, a stale one must not be heard.
TEST (KavrinoVoicePreparedCrossfade, ChangesWhileNotesHoldSoundAsWithoutIt)
{
    for (const auto reverse : { false, true })
    {
        const auto plain = renderLoopChange (VoiceFadeTable::none, reverse);
        ASSERT_GT (plain.getMagnitude (0, voiceRenderLength / 2, voiceRenderLength / 2), 0.01f);

        for (const auto table : { VoiceFadeTable::stale, VoiceFadeTable::refreshed })
        {
            int differing = 0;
            const auto relativeDb =
                voiceRenderDifferenceDb (plain, renderLoopChange (table, reverse), differing);
            EXPECT_LE (relativeDb, voiceRenderAgreementDb)
                << (reverse ? "reversed" : "loop moved") << ", table " << (int) table << ": " << differing
                << " samples differ, the largest by " << relativeDb << " dB";
        }
    }
}
