/*
 * Turns clicks on a column of controls into calls on the OneShotMaker the panel owns. Each action
 * returns a sentence, which showStatus passes to the onStatus hook, and after a range or a clear
 * the capture list and summary are read back from the maker. The panel keeps no captures of its
 * own, so the list is rebuilt whole each time. The row table and resized describe the same stack
 * of heights and have to be changed together.
 */
#include "Playground/OneShotMakerPanel.h"

namespace
{
const juce::Colour oneShotPanelPrimary{ 0xffe0e6ef };
const juce::Colour oneShotPanelSecondary{ 0xff8893a3 };
const juce::Colour oneShotPanelField{ 0xff1d232b };

void oneShotPanelLabel (juce::Label& label, const juce::String& text, float height, bool bold,
                        juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
}

// Passing false to setText fills the field without a change message, so text set by code is not
// reported as typing.
void oneShotPanelSetUpField (juce::TextEditor& field, const juce::String& text,
                             const juce::String& placeholder)
{
    field.setText (text, false);
    field.setTextToShowWhenEmpty (placeholder, oneShotPanelSecondary);
    field.setColour (juce::TextEditor::backgroundColourId, oneShotPanelField);
    field.setColour (juce::TextEditor::textColourId, oneShotPanelPrimary);
    field.setColour (juce::TextEditor::outlineColourId, oneShotPanelField.brighter (0.25f));
}

void oneShotPanelList (juce::ComboBox& list)
{
    list.setColour (juce::ComboBox::backgroundColourId, oneShotPanelField);
    list.setColour (juce::ComboBox::textColourId, oneShotPanelPrimary);
}

// The column's pieces from the top, in order; negative heights are gaps.
constexpr int oneShotPanelRows[] = { 22, -6, 16, 28, -6, 16, 28, -8, 16, 30, -8, 16, 30, -10, 34,
                                     -8, 16, 30, -6, 32, -8, 34, -6, 34, -6, 30, -8, 82, -10 };
} // namespace

OneShotMakerPanel::OneShotMakerPanel (PlaygroundEngine& engine)
    : maker (engine)
{
    oneShotPanelLabel (header, "One Shot Maker / Expansion Builder", 13.0f, true, oneShotPanelPrimary);
    addAndMakeVisible (header);

    oneShotPanelLabel (expansionLabel, "Expansion", 12.0f, false, oneShotPanelSecondary);
    addAndMakeVisible (expansionLabel);
    oneShotPanelSetUpField (expansionField, OneShotMaker::defaultExpansionName, "Expansion name");
    addAndMakeVisible (expansionField);

    oneShotPanelLabel (presetLabel, "Preset", 12.0f, false, oneShotPanelSecondary);
    addAndMakeVisible (presetLabel);
    oneShotPanelSetUpField (presetField, "Preset 1", "Preset name");
    addAndMakeVisible (presetField);

    oneShotPanelLabel (rangeLabel, "Range", 12.0f, false, oneShotPanelSecondary);
    addAndMakeVisible (rangeLabel);

    for (auto* list : { &lowNote, &highNote })
    {
        // A ComboBox reserves id 0 for "nothing selected", so ids run one above the notes: note 0
        // has id 1 and note 127 has id 128. captureRange passes the ids on unconverted.
        for (int note = 0; note < 128; ++note)
            list->addItem (oneShotNoteName (note), note + 1);

        oneShotPanelList (*list);
        addAndMakeVisible (*list);
    }

    // Id 25 is note 24 and id 97 is note 96, so the starting range is C0 to C6, 73 notes, counting
    // middle C as C3.
    lowNote.setSelectedId (25, juce::dontSendNotification);
    highNote.setSelectedId (97, juce::dontSendNotification);

    oneShotPanelLabel (lengthLabel, "Length", 12.0f, false, oneShotPanelSecondary);
    addAndMakeVisible (lengthLabel);
    lengthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    lengthSlider.setRange (0.25, 12.0, 0.05);
    lengthSlider.setValue (2.5, juce::dontSendNotification);
    lengthSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 16);
    addAndMakeVisible (lengthSlider);

    oneShotPanelLabel (capturesLabel, "Captures", 12.0f, false, oneShotPanelSecondary);
    addAndMakeVisible (capturesLabel);
    captureList.setTextWhenNothingSelected ("No captures yet");
    captureList.setTextWhenNoChoicesAvailable ("No captures yet");
    oneShotPanelList (captureList);
    addAndMakeVisible (captureList);

    captureButton.onClick = [this] { captureRange(); };
    // With nothing selected the id is 0 and the index -1, which the maker treats as out of range
    // and answers with its last capture.
    previewButton.onClick = [this] { showStatus (maker.previewCapture (captureList.getSelectedId() - 1)); };
    sendButton.onClick = [this] { showStatus (maker.sendCapturesToSampleEditor()); };
    addButton.onClick = [this]
    {
        const auto status = maker.addCapturesToExpansion (expansionField.getText());
        // Whether the button works depends on the folder being on disk, not on the wording of the
        // status, so it is asked again after each add.
        openFolderButton.setEnabled (maker.canOpenExpansionFolder());
        showStatus (status);
    };
    openFolderButton.onClick = [this] { showStatus (maker.openExpansionFolder()); };
    clearButton.onClick = [this]
    {
        // The maker has to be emptied first, because the refresh reads the list and the summary
        // back from it.
        const auto status = maker.clearCaptures();
        refreshCaptureList();
        showStatus (status);
    };

    openFolderButton.setEnabled (false);

    for (auto* button :
         { &captureButton, &previewButton, &sendButton, &addButton, &openFolderButton, &clearButton })
        addAndMakeVisible (*button);

    oneShotPanelLabel (summary, "No one-shots rendered yet.", 12.0f, false, oneShotPanelSecondary);
    addAndMakeVisible (summary);

    // The maker is a member of this panel, so the captured pointer cannot outlive it. The maker's
    // other two hooks are left for the owner to set through getMaker.
    maker.onRenderingStarted = [this] (const juce::String& text) { showStatus (text); };
}

// Adds the sizes of rows and gaps alike, 584 in all. resized uses 574 of them; the last 10 are the
// space below the summary. A height changed in only one of the two places makes the controls run
// past the panel or leaves a hole.
int OneShotMakerPanel::getColumnHeight()
{
    int height = 0;

    for (const auto row : oneShotPanelRows)
        height += std::abs (row);

    return height;
}

void OneShotMakerPanel::resized()
{
    auto area = getLocalBounds();
    // Two equal halves around a gap of 8: a width of 330 gives 161 and 161.
    const int listWidth = (area.getWidth() - 8) / 2;

    auto splitRow = [&] (juce::Rectangle<int> row, juce::Component& left, juce::Component& right)
    {
        left.setBounds (row.removeFromLeft (listWidth));
        row.removeFromLeft (8);
        // The right side takes whatever is left, so an odd width loses nothing: 331 gives 161 and
        // 162.
        right.setBounds (row);
    };

    header.setBounds (area.removeFromTop (22));
    area.removeFromTop (6);
    expansionLabel.setBounds (area.removeFromTop (16));
    expansionField.setBounds (area.removeFromTop (28));
    area.removeFromTop (6);
    presetLabel.setBounds (area.removeFromTop (16));
    presetField.setBounds (area.removeFromTop (28));
    area.removeFromTop (8);
    rangeLabel.setBounds (area.removeFromTop (16));
    splitRow (area.removeFromTop (30), lowNote, highNote);
    area.removeFromTop (8);
    lengthLabel.setBounds (area.removeFromTop (16));
    lengthSlider.setBounds (area.removeFromTop (30));
    area.removeFromTop (10);
    captureButton.setBounds (area.removeFromTop (34));
    area.removeFromTop (8);
    capturesLabel.setBounds (area.removeFromTop (16));
    captureList.setBounds (area.removeFromTop (30));
    area.removeFromTop (6);
    splitRow (area.removeFromTop (32), previewButton, clearButton);
    area.removeFromTop (8);
    sendButton.setBounds (area.removeFromTop (34));
    area.removeFromTop (6);
    addButton.setBounds (area.removeFromTop (34));
    area.removeFromTop (6);
    openFolderButton.setBounds (area.removeFromTop (30));
    area.removeFromTop (8);
    summary.setBounds (area.removeFromTop (82));
}

// The result is shown last, so it replaces the "Rendering" text that the maker sends through
// onRenderingStarted while the call is still running.
void OneShotMakerPanel::captureRange()
{
    const auto status =
        maker.captureRange (expansionField.getText(), presetField.getText(), lowNote.getSelectedId(),
                            highNote.getSelectedId(), lengthSlider.getValue());

    // The name is empty unless the range was completed, so after an incomplete one the preset
    // field keeps what the user typed and the same range can be tried again under it.
    if (maker.getNextPresetName().isNotEmpty())
        presetField.setText (maker.getNextPresetName(), false);

    refreshCaptureList();
    showStatus (status);
}

void OneShotMakerPanel::refreshCaptureList()
{
    // Read before the clear, which drops the selection along with the items.
    const int selected = captureList.getSelectedId();
    captureList.clear (juce::dontSendNotification);
    const auto items = maker.getCaptureListItems();

    for (int i = 0; i < items.size(); ++i)
        captureList.addItem (items[i], i + 1);

    // Keeps the selected position while it still exists, otherwise takes the last item. With 5
    // items, id 3 stays 3, while 0 (nothing selected) or 8 becomes 5. An empty list selects
    // nothing and shows its "No captures yet" text.
    if (! items.isEmpty())
        captureList.setSelectedId (selected >= 1 && selected <= items.size() ? selected : items.size(),
                                   juce::dontSendNotification);

    summary.setText (maker.getSummaryText(), juce::dontSendNotification);
}

void OneShotMakerPanel::showStatus (const juce::String& text)
{
    // An empty text leaves the line as it is, and without a listener the text is dropped.
    if (text.isNotEmpty() && onStatus != nullptr)
        onStatus (text);
}
