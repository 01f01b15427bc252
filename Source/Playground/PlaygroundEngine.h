#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    The non-visual half of the Playground: the list of known VST3 plug-ins with its cache, the
    scan that fills it, and the one hosted plug-in instance.

    All calls but scanForPlugins are made on the message thread.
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

    /** Removes and deletes the hosted instance; with notify, onPluginUnloading is called first. */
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

    /** Set by the page once it has embedded the new instance's editor. */
    std::atomic<bool> processingEnabled{ false };

private:
    juce::AudioPluginFormat* findVST3Format() const;

    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPlugins;
    juce::CriticalSection pluginLock;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String loadedName;
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    juce::File probeProgram;
    int probeTimeLimitMs = 20000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundEngine)
};
