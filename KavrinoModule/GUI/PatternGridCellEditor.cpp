/*
 * Edits a private copy of one cell's values with up to four sliders and reports the outcome
 * through a modal dialog. Each slider move goes straight into that copy, and Cancel does not
 * restore it, so only isAccepted() or the modal result tells whether getValues() should be
 * applied. The window owns the editor, so the values must be read before the window is destroyed.
 */
#include "PatternGridCellEditor.h"

PatternGridCellEditor::PatternGridCellEditor (int laneIndex, int stepIndex, Values initialValues,
                                              bool isDrumLike, bool showPitch)
    : lane (laneIndex)
    , step (stepIndex)
    , values (initialValues)
    , drumLike (isDrumLike)
    , pitchShown (showPitch)
{
    title.setText ("Lane " + juce::String (lane + 1) + "  Step " + juce::String (step + 1),
                   juce::dontSendNotification);
    title.setFont (juce::Font (16.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (title);

    struct RowSetup
    {
        const char* text;
        double minimum, maximum, interval, value;
    };

    // The entries must stay in the order of enum Row, because the loop below pairs setups[i] with
    // rows[i] and sliderValueChanged() finds its field by the same indices.
    const RowSetup setups[numRows] = {
        { "Velocity / Height", 0.0, 1.0, 0.01, values.velocity },
        { "Ratchet (repeats)", 1.0, 4.0, 1.0, (double) values.ratchet },
        { "Octave shift", -2.0, 2.0, 1.0, (double) values.octave },
        { "Pitch (semitones)", -12.0, 12.0, 1.0, values.pitch },
    };

    const auto pitchRowsVisible = pitchShown && ! drumLike;

    for (int i = 0; i < numRows; ++i)
    {
        auto& row = rows[i];
        const auto& setup = setups[i];
        const auto visible = i < octaveRow || pitchRowsVisible;

        row.label.setText (setup.text, juce::dontSendNotification);
        row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        row.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 18);
        row.slider.setRange (setup.minimum, setup.maximum, setup.interval);
        // The range has to be set first, since the slider fits the value into it. An initial value
        // outside the range is therefore shown limited, while the copy in values keeps the
        // original until the slider is moved.
        row.slider.setValue (setup.value, juce::dontSendNotification);
        row.slider.addListener (this);

        addChildComponent (row.label);
        addChildComponent (row.slider);
        row.label.setVisible (visible);
        row.slider.setVisible (visible);
    }

    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
}

PatternGridCellEditor::~PatternGridCellEditor()
{
    for (auto& row : rows)
        row.slider.removeListener (this);

    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void PatternGridCellEditor::resized()
{
    auto area = getLocalBounds().reduced (12);
    title.setBounds (area.removeFromTop (28));
    area.removeFromTop (8);

    for (auto& row : rows)
    {
        // Hidden rows take up no height, so the visible ones close up. Each visible row uses 34
        // pixels, 28 for the line and 6 for the gap.
        if (! row.slider.isVisible())
            continue;

        auto line = area.removeFromTop (28);
        row.label.setBounds (line.removeFromLeft (130));
        row.slider.setBounds (line);
        area.removeFromTop (6);
    }

    auto buttons = area.removeFromBottom (32);
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (8);
    okButton.setBounds (buttons.removeFromRight (90));
}

void PatternGridCellEditor::sliderValueChanged (juce::Slider* slider)
{
    const auto value = slider->getValue();

    // The ratchet and octave sliders move in steps of 1, so the casts to int drop no fraction.
    if (slider == &rows[velocityRow].slider)
        values.velocity = (float) value;
    else if (slider == &rows[ratchetRow].slider)
        values.ratchet = (int) value;
    else if (slider == &rows[octaveRow].slider)
        values.octave = (int) value;
    else if (slider == &rows[pitchRow].slider)
        values.pitch = (float) value;
}

void PatternGridCellEditor::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        accepted = true;

    // The flag is set before this point because the modal result is derived from it. An editor
    // outside a DialogWindow only records the acceptance and closes nothing.
    if (button == &okButton || button == &cancelButton)
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (accepted ? 1 : 0);
}

//==============================================================================
PatternGridCellEditorWindow::PatternGridCellEditorWindow (std::unique_ptr<PatternGridCellEditor> editor,
                                                          bool showPitch)
    : juce::DialogWindow ("Step Cell", juce::Colour (0xff1a1a1a), true, true, 1.0f)
{
    // Ownership passes to the window here. The false keeps the window from taking its size from
    // the editor, which has none yet; the next call sets it.
    setContentOwned (editor.release(), false);
    centreWithSize (width, showPitch ? heightWithPitch : heightWithoutPitch);
    setResizable (false, false);
}

PatternGridCellEditor* PatternGridCellEditorWindow::getEditor() const
{
    return dynamic_cast<PatternGridCellEditor*> (getContentComponent());
}

// Hiding deletes neither the window nor its editor, so getEditor() still works after the modal
// loop has ended.
void PatternGridCellEditorWindow::closeButtonPressed() { setVisible (false); }
