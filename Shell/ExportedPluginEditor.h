#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ExportedPluginProcessor;
class GUIRenderer;

/** The window sizes that follow from a design size and a screen's user area. */
struct EditorSizing
{
    double scale = 1.0;
    int width = 0, height = 0;
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
};

/** The design size of a GUI tree: guiW (else width, else 800) x guiH (else height, else 600),
    at least 120 x 80. An invalid tree gives 800 x 600. */
juce::Point<int> readEditorDesignSize (const juce::ValueTree& guiRoot);

/** The opening size and the resize limits for a design on a screen: at most the design size,
    at most 75 % for a design wider than 1200 or taller than 760. */
EditorSizing computeInitialEditorSizing (int designWidth, int designHeight, juce::Rectangle<int> userArea);

/** The user area of the display that holds the rectangle, else of the primary display; empty
    without a display. */
juce::Rectangle<int> getEditorUserArea (juce::Rectangle<int> rectangle);

/** The scale that fits the design into the user area, 0.2 to 1. */
float computeFitToScreenScale (int designWidth, int designHeight, juce::Rectangle<int> userArea);

/** The window size of the design at a scale (clamped to 0.2 to 3), at least 240 x 160. */
juce::Point<int> computeScaledEditorSize (int designWidth, int designHeight, float scale);

/**
    The plug-in's window: the designed interface (a GUIRenderer over the processor's GUI tree),
    a "Settings" drop-down that scales the window, and audio file drops with their overlay.
    Message thread only.
*/
class ExportedPluginEditor : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget
{
public:
    explicit ExportedPluginEditor (ExportedPluginProcessor&);
    ~ExportedPluginEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getDesignWidth() const noexcept { return designWidth; }
    int getDesignHeight() const noexcept { return designHeight; }
    const juce::String& getDropStatusText() const noexcept { return dropStatusText; }
    bool isDropStatusError() const noexcept { return dropStatusIsError; }
    bool isFileDragActive() const noexcept { return fileDragActive; }

    /** How long a drop result stays in the overlay. */
    static constexpr int dropStatusMilliseconds = 2600;

private:
    void populatePluginSettingsMenu();
    void handleSettingsMenuChange();
    float getFitToScreenScale() const;
    void applyScale (float scale);
    void setRuntimeDropStatus (const juce::String& text, bool isError);

    ExportedPluginProcessor& processor;
    std::unique_ptr<GUIRenderer> renderer;
    juce::ComboBox settingsMenu;
    bool fileDragActive = false;
    bool dropStatusIsError = false;
    juce::String dropStatusText;
    int designWidth = 800;
    int designHeight = 600;
    juce::uint32 dropStatusSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportedPluginEditor)
};
