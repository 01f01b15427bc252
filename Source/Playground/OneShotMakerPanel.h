#pragma once

#include "Playground/OneShotMaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The One Shot Maker's controls in the Playground page's right column: names, key range and
    length, the capture list and the actions, over the OneShotMaker that does the work. Every
    outcome goes to the page's status line through onStatus. Message thread only.
*/
class OneShotMakerPanel : public juce::Component
{
public:
    explicit OneShotMakerPanel (PlaygroundEngine& engine);

    OneShotMaker& getMaker() noexcept { return maker; }

    /** The page's status line. */
    std::function<void (const juce::String&)> onStatus;

    /** The height the column's pieces take from the top; the page's mix controls go below. */
    static int getColumnHeight();

    void resized() override;

    /** Rebuilds the capture list and the summary from the captures. */
    void refreshCaptureList();

private:
    void captureRange();
    void showStatus (const juce::String& text);

    OneShotMaker maker;

    juce::Label header, expansionLabel, presetLabel, rangeLabel, lengthLabel, capturesLabel, summary;
    juce::TextEditor expansionField, presetField;
    juce::ComboBox lowNote, highNote, captureList;
    juce::Slider lengthSlider;
    juce::TextButton captureButton{ "Capture Range" }, previewButton{ "Preview" },
        sendButton{ "Send to Sample Editor" }, addButton{ "Add Preset to Expansion" },
        openFolderButton{ "Open Expansion Folder" }, clearButton{ "Clear Captures" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotMakerPanel)
};
