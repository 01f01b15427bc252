#pragma once

#include "Engine/KavrinoSound.h"
#include "Engine/KavrinoSynthesiser.h"
#include "Engine/KavrinoVoice.h"
#include "Parameters/SampleParameters.h"
#include "RenderHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Sounds built from synthetic audio and a small offline rig around the sample synthesiser.
namespace SampleVoiceFixtures
{
/** A reader that serves a buffer held in memory, as a file reader would. */
class BufferReader : public juce::AudioFormatReader
{
public:
    BufferReader (const juce::AudioBuffer<float>& audio, double rate)
        : juce::AudioFormatReader (nullptr, "Buffer")
        , source (audio)
    {
        sampleRate = rate;
        lengthInSamples = source.getNumSamples();
        numChannels = (unsigned int) source.getNumChannels();
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destChannels[c] == nullptr)
                continue;

            auto* dest = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto index = startSampleInFile + i;
                dest[i] = (c < source.getNumChannels() && index >= 0 && index < source.getNumSamples())
                              ? source.getSample (c, (int) index)
                              : 0.0f;
            }
        }

        return true;
    }

private:
    juce::AudioBuffer<float> source;
};

/** A buffer of the given length holding a constant. */
inline juce::AudioBuffer<float> makeConstant (int numSamples, float value = 1.0f, int numChannels = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}

/** A buffer whose sample k holds k. */
inline juce::AudioBuffer<float> makeRamp (int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, (float) i);
    return buffer;
}

/** Settings that play the whole buffer once, centred, without loop. */
inline KavrinoSound::Settings wholeSample (int numSamples)
{
    KavrinoSound::Settings settings;
    settings.end = numSamples;
    settings.loopEnd = numSamples;
    settings.pan = 0.5f;
    return settings;
}

/** An envelope that is fully open from the first sample. */
inline EnvelopeParameters openEnvelope()
{
    EnvelopeParameters envelope;
    envelope.attack = 0.0f;
    envelope.decay = 0.0f;
    envelope.sustain = 1.0f;
    envelope.release = 0.0f;
    return envelope;
}

struct SoundSpec
{
    double sourceRate = 48000.0;
    int rootNote = 60;
    juce::Range<int> keys{ 0, 127 };
    juce::Range<int> velocities{ 0, 127 };
    int roundRobinGroup = 1;
    float transpose = 0.0f;
    bool reversed = false;
    double maximumSeconds = 60.0;
};

inline KavrinoSound::Ptr makeSound (const juce::AudioBuffer<float>& audio, const SoundSpec& spec,
                                    const KavrinoSound::Settings& settings,
                                    const EnvelopeParameters& envelope)
{
    BufferReader reader (audio, spec.sourceRate);
    KavrinoSound::Ptr sound = new KavrinoSound (0, 1, 1, "test", reader, makeNoteRangeSet (spec.keys),
                                                makeNoteRangeSet (spec.velocities), spec.rootNote, 0.1, 0.1,
                                                spec.maximumSeconds, spec.transpose, spec.reversed);
    sound->setRoundRobinGroup (spec.roundRobinGroup);
    sound->setSettings (settings);
    sound->setEnvelope (envelope);
    return sound;
}

/** A synthesiser with a few sample voices, rendered offline into a stereo buffer. */
struct Rig
{
    explicit Rig (int numVoices = 1, double rate = 48000.0, int playMode = KavrinoVoice::polyMode)
        : outputRate (rate)
    {
        synth.setCurrentPlaybackSampleRate (rate);

        for (int i = 0; i < numVoices; ++i)
        {
            auto* voice = new KavrinoVoice (rate, blockSize);
            voice->setPlayMode (playMode);
            voice->setLegatoMode (playMode == KavrinoVoice::monoLegatoMode);
            synth.addVoice (voice);
            voices.push_back (voice);
        }
    }

    KavrinoSound* add (KavrinoSound::Ptr sound)
    {
        synth.addSound (sound.get());
        return sound.get();
    }

    /** Renders numSamples in blocks, returning the output; the MIDI events are handled first. */
    juce::AudioBuffer<float> render (int numSamples, int numChannels = 2, const juce::MidiBuffer& events = {})
    {
        juce::AudioBuffer<float> out (numChannels, numSamples);
        out.clear();
        const juce::MidiBuffer none;

        for (int pos = 0; pos < numSamples; pos += blockSize)
            synth.renderNextBlock (out, pos == 0 ? events : none, pos,
                                   juce::jmin (blockSize, numSamples - pos));

        return out;
    }

    /** Handles one MIDI message the way a block's events are handled. */
    void send (const juce::MidiMessage& message)
    {
        juce::MidiBuffer events;
        events.addEvent (message, 0);
        juce::AudioBuffer<float> scratch (2, 1);
        synth.renderNextBlock (scratch, events, 0, 0);
    }

    int numActiveVoices() const
    {
        int n = 0;
        for (auto* voice : voices)
            n += voice->isVoiceActive() ? 1 : 0;
        return n;
    }

    /** Plays one short note and ends it, so the note under test is not the voices' first. */
    void settle (int note)
    {
        synth.noteOn (1, note, 1.0f);
        render (blockSize);
        for (auto* voice : voices)
            voice->resetVoice();
    }

    static constexpr int blockSize = 512;
    double outputRate;
    KavrinoSynthesiser synth;
    std::vector<KavrinoVoice*> voices;
};

/** The frequency of channel 0 over [from, from + length) samples. */
inline double frequencyOf (const juce::AudioBuffer<float>& buffer, int from, int length, double rate)
{
    return RenderHelpers::estimateFrequency (buffer.getReadPointer (0, from), length, rate);
}
} // namespace SampleVoiceFixtures
