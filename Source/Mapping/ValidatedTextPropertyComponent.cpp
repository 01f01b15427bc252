/*
 * Implements a text row whose label opens an editor limited by a filter and a maximum length, and
 * which may be bound to a value. Dropped files are first typed into a scratch editor configured
 * like the real one, so drops and typing obey the same limits. The row owns the caller's filter,
 * the label owns a restriction that wraps it, and an open editor points at that restriction.
 * Teardown has to run the other way round: editor, label, filter.
 */
#include "ValidatedTextPropertyComponent.h"

// The row's filter first, then the length limit, so that the whole text never exceeds it.
class ValidatedTextPropertyComponent::LabelComp::Restriction : public juce::TextEditor::InputFilter
{
public:
    // The empty character set lets the length restriction accept any character, so it enforces the
    // count alone.
    Restriction (juce::TextEditor::InputFilter* rowFilter, int maxLength)
        : filter (rowFilter)
        , length (maxLength, {})
    {
    }

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
    {
        // With room for three characters and a filter that drops dashes, pasting "a-b-c" gives
        // "abc"; cutting to length first would give only "ab".
        const auto passed = filter != nullptr ? filter->filterNewText (editor, newInput) : newInput;
        return length.filterNewText (editor, passed);
    }

private:
    juce::TextEditor::InputFilter* filter;
    juce::TextEditor::LengthAndCharacterRestriction length;
};

//==============================================================================
ValidatedTextPropertyComponent::LabelComp::LabelComp (ValidatedTextPropertyComponent& rowOwner, int maximum,
                                                      bool multiline, juce::TextEditor::InputFilter* filter)
    : Label ({}, {})
    , owner (rowOwner)
    , maxChars (maximum)
    , isMultiline (multiline)
    , inputFilter (filter)
    , restriction (std::make_unique<Restriction> (filter, maximum))
{
}

// The restriction is a member here and so dies before the Label base that owns the editor. Passing
// true discards unfinished text, so no change message leaves a half-destroyed label.
ValidatedTextPropertyComponent::LabelComp::~LabelComp()
{
    // The editor keeps a pointer to the restriction: it goes first.
    hideEditor (true);
}

void ValidatedTextPropertyComponent::LabelComp::configureEditor (juce::TextEditor& ed) const
{
    // False leaves ownership with the label, because the live editor and scratch editors share
    // this one restriction.
    ed.setInputFilter (restriction.get(), false);

    if (isMultiline)
    {
        ed.setMultiLine (true, true);
        // Return now inserts a line break, so a multi-line edit is committed by losing focus.
        ed.setReturnKeyStartsNewLine (true);
    }
}

juce::TextEditor* ValidatedTextPropertyComponent::LabelComp::createEditorComponent()
{
    auto* ed = Label::createEditorComponent();
    configureEditor (*ed);
    return ed;
}

// Only insertTextAtCaret passes through the filter; setText loads the existing text as it is. With
// a maximum of 10 and no row filter, adding "snare.wav" to "Kick" gives "Kicksnare.".
juce::String ValidatedTextPropertyComponent::LabelComp::withTypedText (const juce::String& text) const
{
    juce::TextEditor scratch;
    configureEditor (scratch);
    scratch.setText (getText(), false);
    scratch.moveCaretToEnd();
    scratch.insertTextAtCaret (text);
    return scratch.getText();
}

void ValidatedTextPropertyComponent::LabelComp::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop is typing: a name bound here may become a path at export.
    const auto paths = files.joinIntoString (isMultiline ? "\n" : ", ");
    // The drop is committed before the editor opens, so cancelling that editor afterwards keeps
    // the dropped text.
    setText (withTypedText (paths), juce::sendNotificationSync);
    showEditor();
}

// Draws the hint of an empty label, but not during editing, when it would cover the editor. The
// alpha starts at 0, so the hint stays invisible until one is set.
void ValidatedTextPropertyComponent::LabelComp::paintOverChildren (juce::Graphics& g)
{
    if (getText().isNotEmpty() || isBeingEdited() || textToDisplayWhenEmpty.isEmpty())
        return;

    const auto labelFont = getLookAndFeel().getLabelFont (*this);
    const auto area = getBorderSize().subtractedFrom (getLocalBounds());
    g.setColour (owner.findColour (juce::TextPropertyComponent::textColourId)
                     .withMultipliedAlpha (alphaToUseForEmptyText));
    g.setFont (labelFont);
    // The line limit is the number of whole lines that fit, at least one: a height of 90 with a
    // 15-high font allows 6.
    g.drawFittedText (textToDisplayWhenEmpty, area, getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / labelFont.getHeight())),
                      getMinimumHorizontalScale());
}

//==============================================================================
ValidatedTextPropertyComponent::ValidatedTextPropertyComponent (const juce::String& name, int maxNumChars,
                                                                bool multiLine,
                                                                juce::TextEditor::InputFilter* filter,
                                                                bool isEditable)
    : PropertyComponent (name, multiLine ? 100 : 25)
    , isMultiLine (multiLine)
    , inputFilter (filter)
    , undoStep (name)
{
    createEditor (maxNumChars, isEditable);
}

ValidatedTextPropertyComponent::ValidatedTextPropertyComponent (const juce::Value& value,
                                                                const juce::String& name, int maxNumChars,
                                                                bool multiLine,
                                                                juce::TextEditor::InputFilter* filter,
                                                                bool isEditable)
    : ValidatedTextPropertyComponent (name, maxNumChars, multiLine, filter, isEditable)
{
    // The delegated constructor has already built the label and the undo step, both of which this
    // line needs.
    textEditor->getTextValue().referTo (undoStep.wrap (value));
}

// Default destruction would take undoStep first, as it is declared last; the reset ends the label
// while the undo step and filter still exist.
ValidatedTextPropertyComponent::~ValidatedTextPropertyComponent() { textEditor.reset(); }

void ValidatedTextPropertyComponent::createEditor (int maxNumChars, bool isEditable)
{
    textEditor = std::make_unique<LabelComp> (*this, maxNumChars, isMultiLine, inputFilter.get());
    // The final false makes focus loss keep the edit rather than discard it.
    textEditor->setEditable (isEditable, isEditable, false);
    addAndMakeVisible (*textEditor);

    if (isMultiLine)
        textEditor->setJustificationType (juce::Justification::topLeft);

    applyColours();
}

// Copies the row's colours into the label's own colour ids, so it has to run again whenever the
// row's colours change.
void ValidatedTextPropertyComponent::applyColours()
{
    textEditor->setColour (juce::Label::backgroundColourId,
                           findColour (juce::TextPropertyComponent::backgroundColourId));
    textEditor->setColour (juce::Label::outlineColourId,
                           findColour (juce::TextPropertyComponent::outlineColourId));
    textEditor->setColour (juce::Label::textColourId, findColour (juce::TextPropertyComponent::textColourId));
    textEditor->repaint();
}

void ValidatedTextPropertyComponent::refresh()
{
    // Sends no notification, so a refresh cannot trigger another write; Label::setText also closes
    // an open editor and drops its typed text.
    textEditor->setText (getText(), juce::dontSendNotification);
}

void ValidatedTextPropertyComponent::setText (const juce::String& newText)
{
    textEditor->setText (newText, juce::sendNotificationSync);
}

juce::String ValidatedTextPropertyComponent::getText() const { return textEditor->getText(); }

void ValidatedTextPropertyComponent::cancelEditing()
{
    if (textEditor != nullptr)
        textEditor->hideEditor (true);
}

void ValidatedTextPropertyComponent::colourChanged() { applyColours(); }
