#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

/**
    The dialog in which the user edits one panel container's name and its header,
    background and border colours.

    Every edit goes straight into the PanelContainer node, without the undo manager; the
    colours are stored as numbers holding the 32-bit ARGB value. The name is written, with
    all three colours, when the name field loses the keyboard focus; a colour is written at
    every change of the colour selector, so the panel follows the selector while the user
    drags.
*/
class ContainerManager : public juce::Component,
                         private juce::Button::Listener,
                         private juce::TextEditor::Listener,
                         private juce::ChangeListener
{
public:
    static constexpr juce::uint32 defaultHeaderColour = 0xff3a3a3a;
    static constexpr juce::uint32 defaultBackgroundColour = 0xff2a2a2a;
    static constexpr juce::uint32 defaultBorderColour = 0xff4a4a4a;

    /** The colour rows, in the order of colourBeingEdited. */
    enum ColourRow
    {
        headerRow = 0,
        backgroundRow = 1,
        borderRow = 2
    };

    explicit ContainerManager (const juce::ValueTree& containerNode);
    ~ContainerManager() override;

    /** Shows the node's title and colours (defaults for missing ones); writes nothing. */
    void loadFromNode();

    /** Writes the name field's text as title and the three current colours. */
    void applyChanges();

    /** A panel colour as stored: the low 32 bits of the number are the ARGB value. */
    static juce::Colour readPanelColour (const juce::ValueTree& node, const juce::Identifier& property,
                                         juce::uint32 defaultColour);

    /** Stores a panel colour as a number. */
    static void writePanelColour (juce::ValueTree& node, const juce::Identifier& property,
                                  juce::Colour colour);

    juce::Colour getColour (int row) const { return colours[(size_t) juce::jlimit (0, 2, row)]; }
    int getColourBeingEdited() const noexcept { return colourBeingEdited; }

    /** The swatch drawn for a colour row, in this dialog's coordinates. */
    juce::Rectangle<int> getSwatchBounds (int row) const;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getChooseButton (int row) noexcept
    {
        return chooseButtons[(size_t) juce::jlimit (0, 2, row)];
    }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void chooseColour (int row);

    juce::ValueTree node;
    juce::TextButton closeButton{ "Close" };
    juce::Label titleLabel{ "titleLabel", "Container Manager" };
    juce::Label nameLabel{ "nameLabel", "Name:" };
    juce::TextEditor nameEditor;
    juce::Label headerColorLabel{ "headerColorLabel", "Header Color:" };
    juce::Label bgColorLabel{ "bgColorLabel", "Background Color:" };
    juce::Label borderColorLabel{ "borderColorLabel", "Border Color:" };
    std::array<juce::TextButton, 3> chooseButtons;
    std::array<juce::Colour, 3> colours{ juce::Colour (defaultHeaderColour),
                                         juce::Colour (defaultBackgroundColour),
                                         juce::Colour (defaultBorderColour) };
    std::array<juce::Rectangle<int>, 3> swatchCells;
    int colourBeingEdited = -1;

    // The selector lives in its call-out box; this dialog may be closed first.
    juce::Component::SafePointer<juce::ColourSelector> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerManager)
};
