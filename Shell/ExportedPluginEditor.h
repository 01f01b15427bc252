#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ExportedPluginProcessor;

/** The plug-in's editor. For now a plain panel; the designed interface is built on it later. */
class ExportedPluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit ExportedPluginEditor (ExportedPluginProcessor&);
    ~ExportedPluginEditor() override = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportedPluginEditor)
};
