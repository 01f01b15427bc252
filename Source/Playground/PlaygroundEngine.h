#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Playground/PlaygroundInstanceRetirer.h"

#include <atomic>
#include <functional>
#include <memory>

/**
    The non-visual half of the Playground: the list of known VST3 plug-ins with its cache, the
    scan that fills it, and the one hosted plug-in instance, which it plays in the device
    callback with a test sample fed through it and renders single notes of into WAV files.

    processBlock() runs on the audio thread and scanForPlugins on a worker; everything else on
    the message thread. Lock order: pluginLock before sampleLock. The audio thread only ever tries
    either lock and goes on without what it guards when the message thread holds it.
*/
class PlaygroundEngine
{
public:
    PlaygroundEngine();
    ~PlaygroundEngine();

    //==============================================================================
    /** Rebuilds the known list from the VST3 folders, saves the cache and reports through
        onScanProgress and onScanFinished. Blocks for the whole scan; run it on a worker thread. */
    void scanForPlugins();

    /** As scanForPlugins, over these folders. */
    void scanForPlugins (const juce::StringArray& folders);

    /** Loads the plug-in file or bundle at the path in place of the current one. False with the
        reason in error; a load that fails before the old instance is unloaded leaves it playing. */
    bool loadPlugin (const juce::File& path, juce::String& error);

    /** The first half of loadPlugin: opens the plug-in in the host program, which a crash or a
        hang takes down instead of us, and waits for it. Any thread; false with the reason in
        error. setProbeProgram must not be called while it runs. */
    bool probePlugin (const juce::File& path, juce::String& error) const;

    /** The second half of loadPlugin, for a path that probePlugin passed; message thread. */
    bool loadProbedPlugin (const juce::File& path, juce::String& error);

    /** Removes the hosted instance; with notify, onPluginUnloading is called first. The instance
        is deleted on a later turn of the message loop, once its editor and every handler it gave
        the loop have gone. */
    void unloadPlugin (bool notify = true);

    /** Removes known entries whose file is gone; returns how many. */
    int flushMissingPlugins();

    /** Removes the known entries of this plug-in file or bundle. */
    void removeKnownTypesForFile (const juce::String& path);

    /** The file of the known entry at the index, or empty text when there is none. */
    juce::String getKnownPluginFile (int index) const;

    /** Whether an instance is hosted. */
    bool hasPlugin() const;

    /** The hosted instance's cleaned name; empty when none is hosted. */
    juce::String getLoadedPluginName() const;

    /** The bundle the hosted instance was loaded from; empty when none is hosted. */
    juce::String getLoadedPluginFile() const;

    /** The hosted instance's editor, owned by the caller, who deletes it before the instance
        goes; null when there is no instance or it has no editor. Exceptions pass through. */
    std::unique_ptr<juce::AudioProcessorEditor> createEditor();

    /** The known plug-ins, newest additions first. */
    const juce::KnownPluginList& getKnownPlugins() const noexcept { return knownPlugins; }

    /** Writes the known list to the cache file. */
    void saveKnownPlugins();

    /** The hosted plug-in; null when none is loaded. */
    juce::AudioPluginInstance* getPluginInstance() const noexcept { return plugin.get(); }

    /** The host program that opens a plug-in first, and how long it may take. */
    void setProbeProgram (const juce::File& program, int timeLimitMs);

    //==============================================================================
    std::function<void()> onPluginLoaded;
    std::function<void()> onPluginUnloading;
    std::function<void (int)> onScanProgress;
    std::function<void (int)> onScanFinished;

    //==============================================================================
    // Audio side.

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

    bool loadSampleFile (const juce::File& file, juce::String& error);
    bool previewFile (const juce::File& file, juce::String& error);
    void clearSampleFile();
    bool hasSampleFile() const;
    double getSampleLengthSeconds() const;

    /** Renders one note into a new 24-bit stereo WAV file. */
    bool renderOneShot (const juce::File& outputFile, int note, double lengthSeconds, double holdSeconds,
                        juce::String& error);

    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    int getCurrentBlockSize() const noexcept { return currentBlockSize; }

    /** Set by the page once the instance's editor is embedded; until then blocks leave it alone. */
    void setProcessingEnabled (bool shouldProcess) noexcept { processingEnabled.store (shouldProcess); }
    bool isProcessingEnabled() const noexcept { return processingEnabled.load(); }

    /** The factor the instance's output is added with, 0 to 2. */
    void setPluginOutputGain (float gain) noexcept { pluginOutputGain.store (gain); }
    float getPluginOutputGain() const noexcept { return pluginOutputGain.load(); }

    /** The factor the test sample is played with, 0 to 2. */
    void setSampleGain (float gain) noexcept { sampleGain.store (gain); }
    float getSampleGain() const noexcept { return sampleGain.load(); }

    void setSamplePlaying (bool shouldPlay) noexcept { samplePlaying.store (shouldPlay); }
    bool isSamplePlaying() const noexcept { return samplePlaying.load(); }

    void setSampleLooping (bool shouldLoop) noexcept { sampleLooping.store (shouldLoop); }
    bool isSampleLooping() const noexcept { return sampleLooping.load(); }

    /** Whether the test sample goes straight to the output (a preview), past any effect. */
    bool isSamplePreviewDirect() const noexcept { return samplePreviewDirect.load(); }

    /** The test sample's play position in samples. */
    void setSamplePosition (int position) noexcept { samplePosition.store (position); }
    int getSamplePosition() const noexcept { return samplePosition.load(); }

private:
    friend class PlaygroundEngineTestAccess;

    juce::AudioPluginFormat* findVST3Format() const;

    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String loadedName, loadedFile;
    juce::File probeProgram;
    int probeTimeLimitMs = 20000;

    void prepareInstanceLocked (double sampleRate, int blockSize);
    void sizeWorkBuffersLocked();
    void processChunkLocked (juce::AudioBuffer<float>& deviceOutput, const juce::MidiBuffer& midi, int start,
                             int length);
    void mixSampleLocked (juce::AudioBuffer<float>& destination, int destinationChannels, int start,
                          int length);

    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;

    /** Held by every change of the hosted instance and by a render. */
    juce::CriticalSection pluginLock;
    std::atomic<bool> processingEnabled{ false };
    std::atomic<float> pluginOutputGain{ 1.0f };
    std::atomic<float> sampleGain{ 1.0f };
    std::atomic<bool> samplePlaying{ false };
    std::atomic<bool> sampleLooping{ true };
    std::atomic<bool> samplePreviewDirect{ false };
    std::atomic<int> samplePosition{ 0 };

    // Instances let go of, until the message loop has no more use for them.
    PlaygroundInstanceRetirer retirer;

    // Sized when the device starts or an instance arrives, so that the audio thread never allocates.
    juce::AudioBuffer<float> workBuffer;
    juce::MidiBuffer workMidi;

    juce::CriticalSection sampleLock;
    juce::AudioBuffer<float> sampleBuffer;
    double sampleRateOfFile = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundEngine)
};
