#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

/**
    One mapped sample held in memory: a two-channel copy of the audio plus four trailing frames,
    the notes it answers, its root note, gain, pan and an optional hard loop.

    Everything except gain and pan is fixed once the sound is handed to the synthesiser; gain and
    pan are single float stores that a playing voice picks up at its next block.
*/
class SimpleSamplerSound : public juce::SynthesiserSound
{
public:
    /** Frames kept after the sample so interpolation near the end reads real audio or silence. */
    static constexpr int trailingFrames = 4;

    /** Reads up to maxSampleLengthSeconds of the reader's audio (a mono file fills both channels). */
    SimpleSamplerSound (const juce::String& soundName, juce::AudioFormatReader& source,
                        const juce::BigInteger& notes, int midiNoteForNormalPitch, double attackTimeSecs,
                        double releaseTimeSecs, double maxSampleLengthSeconds);

    /** Copies a buffer (at least two frames; a mono buffer fills both channels). */
    SimpleSamplerSound (const juce::String& soundName, const juce::AudioBuffer<float>& source,
                        double sampleRate, const juce::BigInteger& notes, int midiNoteForNormalPitch);

    ~SimpleSamplerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    /** Sets the hard loop; start and end are frames of the stored buffer and are kept inside it.
        A loop end below 1 means the end of the stored frames. The fade is kept but not played. */
    void setLoop (bool shouldDisableLoop, int newLoopStart, int newLoopEnd, float newLoopFade);

    const juce::String& getName() const noexcept { return name; }
    const juce::AudioBuffer<float>* getAudioData() const noexcept { return &data; }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    int getRootNote() const noexcept { return rootNote; }
    const juce::BigInteger& getMidiNotes() const noexcept { return midiNotes; }

    bool isLoopDisabled() const noexcept { return loopDisabled; }
    int getLoopStart() const noexcept { return loopStart; }
    int getLoopEnd() const noexcept { return loopEnd; }
    float getLoopFade() const noexcept { return loopFade; }

    /** Linear gain (1 = unity) and pan (-1 left .. +1 right); safe to set while the sound plays. */
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    void setGain (float newGain) noexcept { gain.store (newGain, std::memory_order_relaxed); }
    float getPan() const noexcept { return pan.load (std::memory_order_relaxed); }
    void setPan (float newPan) noexcept { pan.store (newPan, std::memory_order_relaxed); }

    /** Where the sound came from in the preset tree (-1 = not from a layer or sample node). */
    int layerIndex = -1;
    int sampleIndex = -1;

    /** Set on the sounds the drum fallback makes. */
    bool isDrumFallback = false;

private:
    juce::String name;
    juce::AudioBuffer<float> data;
    double sourceSampleRate = 0.0;
    juce::BigInteger midiNotes;
    int rootNote = 60;

    std::atomic<float> gain{ 1.0f };
    std::atomic<float> pan{ 0.0f };

    bool loopDisabled = true;
    int loopStart = 0;
    int loopEnd = 0;
    float loopFade = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleSamplerSound)
};
