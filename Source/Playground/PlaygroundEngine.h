#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    Hosts one VST3 plug-in for the Playground page. For now it loads and unloads the plug-in a
    finished export hands over; playing it through the device callback comes with the page.

    Called on the message thread.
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

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundEngine)
};
