#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/**
    Hosts one VST3 plug-in for the Playground page: loads and unloads it, plays it in the device
    callback with a test sample fed through it, and renders single notes of it into WAV files.

    processBlock() runs on the audio thread; everything else on the message thread. Lock order:
    pluginLock before sampleLock.
*/
class PlaygroundEngine
{
public:
    PlaygroundEngine() = default;
    ~PlaygroundEngine();

    /** Deletes the hosted plug-in instance, if any. */
    void unloadPlugin();

    /** Loads the VST3 bundle or module file in place of the current plug-in and prepares it at
        44100 Hz with 512-sample blocks. False with the reason in error. */
    bool loadPlugin (const juce::File& vst3, juce::String& error);

    /** The hosted plug-in; null when none is loaded. */
    juce::AudioPluginInstance* getPluginInstance() const noexcept { return plugin.get(); }

    //==============================================================================
    // Audio side (PlaygroundEngineAudio.cpp).

    /** Device start: stores the rate and block size, sizes the work buffers for them and prepares
        the hosted instance. */
    void prepareToPlay (double sampleRate, int blockSize);
    /** Device stop. */
    void releaseResources();
    /** Audio thread: adds the instance's output (and a direct test sample) to the device output.
        Skips the block while a render, load or unload holds pluginLock. */
    void processBlock (juce::AudioBuffer<float>& deviceOutput, const juce::MidiBuffer& midi);

    /** Makes the instance the hosted one, configured and prepared at the live settings; the
        previous one is released and deleted. */
    void adoptPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance);
    bool hasPlugin() const;
    /** The hosted instance's name; empty without one. */
    juce::String getLoadedPluginName() const;

    bool loadSampleFile (const juce::File& file, juce::String& error);
    bool previewFile (const juce::File& file, juce::String& error);
    void clearSampleFile();
    bool hasSampleFile() const;
    double getSampleLengthSeconds() const;

    /** Renders one note into a new 24-bit stereo WAV file; see PlaygroundEngineAudio.cpp. */
    bool renderOneShot (const juce::File& outputFile, int note, double lengthSeconds, double holdSeconds,
                        juce::String& error);

    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    int getCurrentBlockSize() const noexcept { return currentBlockSize; }

    /** Set by the page once the instance's editor is embedded; until then blocks leave it alone. */
    std::atomic<bool> processingEnabled{ false };
    std::atomic<float> pluginOutputGain{ 1.0f };
    std::atomic<float> sampleGain{ 1.0f };
    std::atomic<bool> samplePlaying{ false };
    std::atomic<bool> sampleLooping{ true };
    std::atomic<bool> samplePreviewDirect{ false };
    std::atomic<int> samplePosition{ 0 };

    /** Held by every change of the hosted instance and by a render. */
    juce::CriticalSection pluginLock;

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    void prepareInstanceLocked (double sampleRate, int blockSize);
    void sizeWorkBuffersLocked();
    void processChunkLocked (juce::AudioBuffer<float>& deviceOutput, const juce::MidiBuffer& midi, int start,
                             int length);
    void mixSampleLocked (juce::AudioBuffer<float>& destination, int destinationChannels, int start,
                          int length);

    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;

    // Sized when the device starts or an instance arrives, so that the audio thread never allocates.
    juce::AudioBuffer<float> workBuffer;
    juce::MidiBuffer workMidi;

    juce::CriticalSection sampleLock;
    juce::AudioBuffer<float> sampleBuffer;
    double sampleRateOfFile = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundEngine)
};
