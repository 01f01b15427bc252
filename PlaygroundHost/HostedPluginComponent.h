#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** The VST3 format among the manager's formats, or nullptr. */
juce::AudioPluginFormat* findVST3Format (juce::AudioPluginFormatManager& formatManager);

/**
    Loads one plug-in file and plays it from the default audio output: the plug-in's editor
    in a scrollable view, an on-screen keyboard below it, a title and a status line above.

    The load runs once, from the constructor, and writes each of its steps to the host's trace.
    A failed load leaves the component showing the failure on its status line.
*/
class HostedPluginComponent : public juce::Component, private juce::MidiKeyboardState::Listener
{
public:
    explicit HostedPluginComponent (const juce::File& pluginFile);
    ~HostedPluginComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The size kept for an editor that reports the given size: 900 x 520 when either side is
        below 32, else the size itself. */
    static juce::Point<int> chooseEditorSize (int width, int height);

    /** The channel counts the plug-in is configured with, from the counts it reports:
        inputs as reported (none when below 1), outputs as reported when 3 or more, else 2. */
    static juce::Point<int> choosePlayChannels (int reportedInputs, int reportedOutputs);

    /** The editor's size, or 900 x 520 while there is no editor. */
    juce::Point<int> getEditorSize() const noexcept { return editorSize; }

    juce::String getTitleText() const { return titleLabel.getText(); }
    juce::String getStatusText() const { return statusLabel.getText(); }

    juce::AudioPluginInstance* getPluginInstance() const noexcept { return pluginInstance.get(); }
    juce::AudioProcessorEditor* getPluginEditor() const noexcept { return pluginEditor.get(); }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }

private:
    void loadPlugin();
    void setStatus (const juce::String& text);

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                       float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                        float velocity) override;

    juce::File pluginFile;
    juce::AudioPluginFormatManager formatManager;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player{ false };
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard{ keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    juce::Label titleLabel;
    juce::Label statusLabel;
    juce::Component editorHolder;
    juce::Viewport viewport;
    std::unique_ptr<juce::AudioPluginInstance> pluginInstance;
    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;
    juce::Point<int> editorSize{ 900, 520 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginComponent)
};
