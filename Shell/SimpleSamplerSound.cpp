/*
 * Builds the in-memory sample from a reader or a buffer, as two channels with extra frames at the
 * end, and keeps the loop within those stored frames. Since the loop limits come from the buffer's
 * size, the audio has to be in place before setLoop is called.
 */
#include "SimpleSamplerSound.h"

SimpleSamplerSound::SimpleSamplerSound (const juce::String& soundName, juce::AudioFormatReader& source,
                                        const juce::BigInteger& notes, int midiNoteForNormalPitch,
                                        double /*attackTimeSecs*/, double /*releaseTimeSecs*/,
                                        double maxSampleLengthSeconds)
    : name (soundName)
    , sourceSampleRate (source.sampleRate)
    , midiNotes (notes)
    , rootNote (midiNoteForNormalPitch)
{
    // A reader without a rate or frames leaves the buffer empty, a case setLoop handles.
    if (sourceSampleRate > 0.0 && source.lengthInSamples > 0)
    {
        const auto maxFrames = (juce::int64) (sourceSampleRate * juce::jmax (0.0, maxSampleLengthSeconds));
        // Leaves room for the trailing frames, so the sum below still fits an int. The shortest of
        // file, requested time and this limit wins: 2 seconds at 44100 keep at most 88200 frames.
        const auto limit = (juce::int64) std::numeric_limits<int>::max() - trailingFrames;
        const auto length = (int) juce::jmin (source.lengthInSamples, maxFrames, limit);

        data.setSize (2, length + trailingFrames);
        data.clear();
        // The frames past the cut come from the file when it has them; the reader gives 0 past its end.
        source.read (&data, 0, length + trailingFrames, 0, true, true);
    }
}

SimpleSamplerSound::SimpleSamplerSound (const juce::String& soundName, const juce::AudioBuffer<float>& source,
                                        double sampleRate, const juce::BigInteger& notes,
                                        int midiNoteForNormalPitch)
    : name (soundName)
    , sourceSampleRate (sampleRate > 0.0 ? sampleRate : 44100.0)
    , midiNotes (notes)
    , rootNote (midiNoteForNormalPitch)
{
    // A one-frame source is padded to two, giving 6 stored frames; those not copied stay silent.
    const int n = juce::jmax (2, source.getNumSamples());
    data.setSize (2, n + trailingFrames);
    data.clear();

    if (source.getNumChannels() > 0 && source.getNumSamples() > 0)
    {
        const int frames = source.getNumSamples();
        data.copyFrom (0, 0, source, 0, 0, frames);
        data.copyFrom (1, 0, source, source.getNumChannels() > 1 ? 1 : 0, 0, frames);
    }
}

SimpleSamplerSound::~SimpleSamplerSound() = default;

bool SimpleSamplerSound::appliesToNote (int midiNoteNumber)
{
    // A negative note is refused before the bit lookup; notes past the highest set bit read as
    // false.
    return midiNoteNumber >= 0 && midiNotes[midiNoteNumber];
}

bool SimpleSamplerSound::appliesToChannel (int) { return true; }

void SimpleSamplerSound::setLoop (bool shouldDisableLoop, int newLoopStart, int newLoopEnd, float newLoopFade)
{
    // Includes the trailing frames: a sample of 100 frames counts 104 here.
    const int frames = data.getNumSamples();
    loopFade = juce::jmax (0.0f, newLoopFade);

    // With no audio there is no valid loop position, so the loop is off whatever was asked.
    if (frames <= 0)
    {
        loopDisabled = true;
        loopStart = loopEnd = 0;
        return;
    }

    loopStart = juce::jlimit (0, frames - 1, newLoopStart);
    const int end = newLoopEnd < 1 ? frames : newLoopEnd;
    // Keeps the loop at least one frame long. With 104 frames, a start of 200 becomes 103 and an
    // end of 50 becomes 104.
    loopEnd = end < loopStart + 1 ? loopStart + 1 : juce::jmin (frames, end);
    loopDisabled = shouldDisableLoop;
}
