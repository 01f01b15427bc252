/*
 * Drives the one-shot panel through its own child controls, with a real engine and a test
 * processor behind it but no window. Controls are found by type and child order, buttons by their
 * text, and results are read back from the lists, the fields and the texts passed to onStatus. The
 * steps build on each other: the capture fills the list that preview and export then use, and
 * clearing comes last.
 */
#include "Playground/OneShotMakerPanel.h"
#include "PlaygroundTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Looks at direct children only and keeps their order, which the test relies on to tell controls
// of one type apart.
template <typename Type> std::vector<Type*> oneShotPanelChildren (juce::Component& parent)
{
    std::vector<Type*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            found.push_back (typed);
    return found;
}

// Throws when no button has the text, so callers can use the result directly and a renamed button
// fails the test with its name.
juce::Button& oneShotPanelButton (juce::Component& parent, const juce::String& text)
{
    for (auto* button : oneShotPanelChildren<juce::Button> (parent))
        if (button->getButtonText() == text)
            return *button;

    throw std::runtime_error ("no button " + text.toStdString());
}
} // namespace

TEST (OneShotMakerPanel, ControlsRenderTheRangeAndListTheCaptures)
{
    // Captures left on disk by an earlier run must not influence the files rendered here.
    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kavrino One Shot Captures")
        .deleteRecursively();
    PlaygroundEngine engine;
    engine.prepareToPlay (44100.0, 512);
    engine.adoptPluginInstance (std::make_unique<PlaygroundTestProcessor> (0, 2));

    OneShotMakerPanel panel (engine);
    panel.setSize (300, OneShotMakerPanel::getColumnHeight());
    juce::StringArray statuses;
    panel.onStatus = [&] (const juce::String& text) { statuses.add (text); };

    auto lists = oneShotPanelChildren<juce::ComboBox> (panel);
    auto fields = oneShotPanelChildren<juce::TextEditor> (panel);
    auto sliders = oneShotPanelChildren<juce::Slider> (panel);
    ASSERT_EQ (lists.size(), 3u);
    ASSERT_EQ (fields.size(), 2u);
    ASSERT_EQ (sliders.size(), 1u);
    auto &low = *lists[0], &high = *lists[1], &captures = *lists[2];

    EXPECT_EQ (fields[0]->getText(), "Runtime Expansion");
    EXPECT_EQ (fields[1]->getText(), "Preset 1");
    EXPECT_EQ (low.getNumItems(), 128);
    // An item's index is the note number and its id is one more, so the default ids 25 and 97
    // stand for notes 24 and 96.
    EXPECT_EQ (low.getItemText (0), "C-2");
    EXPECT_EQ (low.getItemText (60), "C3");
    EXPECT_EQ (low.getSelectedId(), 25);
    EXPECT_EQ (high.getSelectedId(), 97);
    EXPECT_EQ (sliders[0]->getValue(), 2.5);
    EXPECT_EQ (sliders[0]->getMinimum(), 0.25);
    EXPECT_EQ (sliders[0]->getMaximum(), 12.0);
    EXPECT_EQ (captures.getTextWhenNothingSelected(), "No captures yet");
    EXPECT_FALSE (oneShotPanelButton (panel, "Open Expansion Folder").isEnabled());
    EXPECT_EQ (low.getWidth(), (300 - 8) / 2);
    EXPECT_EQ (oneShotPanelButton (panel, "Preview").getWidth(), low.getWidth());

    // The low list gets note 72 and the high list note 60. The panel accepts the reversed pair and
    // renders 60 to 72, which is 13 notes.
    low.setSelectedId (73);
    high.setSelectedId (61);
    sliders[0]->setValue (0.25);
    oneShotPanelButton (panel, "Capture Range").onClick();

    ASSERT_EQ (statuses.size(), 2);
    EXPECT_EQ (statuses[0], "Rendering 13 one-shots...");
    EXPECT_EQ (statuses[1],
               "Rendered 13 one-shots. Use Preview, Send to Sample Editor, or Add Preset to Expansion.");
    EXPECT_EQ (fields[1]->getText(), "Preset 14");
    EXPECT_EQ (captures.getNumItems(), 13);
    // The newest capture ends up selected.
    EXPECT_EQ (captures.getSelectedId(), 13);
    EXPECT_EQ (captures.getItemText (0), "Preset_1  C3");

    // Id 2 is the second capture, one semitone above C3.
    captures.setSelectedId (2);
    oneShotPanelButton (panel, "Preview").onClick();
    EXPECT_EQ (statuses.strings.getLast(), "Previewing Preset_1_C#3.wav");

    oneShotPanelButton (panel, "Add Preset to Expansion").onClick();
    EXPECT_TRUE (statuses.strings.getLast().startsWith ("Exported organized one-shot expansion: "));
    // The button was disabled at the start; the finished export gives it a folder to open.
    EXPECT_TRUE (oneShotPanelButton (panel, "Open Expansion Folder").isEnabled());

    oneShotPanelButton (panel, "Clear Captures").onClick();
    EXPECT_EQ (statuses.strings.getLast(), "One-shot capture list cleared.");
    EXPECT_EQ (captures.getNumItems(), 0);
}
