/*
 * Edits a panel's title and three colours directly in its ValueTree node. Construction copies the
 * node into the text editor and the colours array, which paint shows as swatches. A colour change
 * is written to its own property at once, while leaving the name editor writes the title and all
 * three colours. The colour pop-up runs asynchronously, so colourBeingEdited remembers its row and
 * openSelector lets the destructor detach from it.
 */
#include "ContainerManager.h"

#include "Parameters/Identifiers.h"

namespace
{
constexpr int containerManagerMargin = 20;
constexpr int containerManagerLabelWidth = 120;
constexpr int containerManagerRowHeight = 30;

const juce::Identifier& containerManagerColourProperty (int row)
{
    static const juce::Identifier* const properties[] = { &IDs::headerColor, &IDs::bgColor,
                                                          &IDs::borderColor };
    // The order must match the row numbers used to index colours and chooseButtons, or a colour
    // would be saved under another row's property.
    return *properties[juce::jlimit (0, 2, row)];
}
} // namespace

ContainerManager::ContainerManager (const juce::ValueTree& containerNode)
    : node (containerNode)
{
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);

    for (auto* label : { &titleLabel, &nameLabel, &headerColorLabel, &bgColorLabel, &borderColorLabel })
        addAndMakeVisible (label);

    addAndMakeVisible (nameEditor);
    nameEditor.addListener (this);

    for (auto& button : chooseButtons)
    {
        button.setButtonText ("Choose...");
        button.addListener (this);
        addAndMakeVisible (button);
    }

    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    loadFromNode();
}

ContainerManager::~ContainerManager()
{
    // The pop-up owns the selector and may still be open. The listener goes first, so that closing
    // the box cannot call back into a component being destroyed.
    if (auto* selector = openSelector.getComponent())
    {
        selector->removeChangeListener (this);

        if (auto* box = selector->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
}

//==============================================================================
juce::Colour ContainerManager::readPanelColour (const juce::ValueTree& panel,
                                                const juce::Identifier& property, juce::uint32 defaultColour)
{
    if (! panel.hasProperty (property))
        return juce::Colour (defaultColour);

    // Keeps the low 32 bits, so both signed and unsigned forms of a colour read alike: 4281150765
    // and -13816531 both give 0xff2d2d2d.
    const auto stored = static_cast<juce::int64> (panel.getProperty (property));
    return juce::Colour (static_cast<juce::uint32> (stored & 0xffffffff));
}

void ContainerManager::writePanelColour (juce::ValueTree& panel, const juce::Identifier& property,
                                         juce::Colour colour)
{
    // Stored as 64 bits because an ARGB value with a high alpha does not fit a signed 32-bit
    // integer. The nullptr means the change is not recorded for undo.
    panel.setProperty (property, static_cast<juce::int64> (colour.getARGB()), nullptr);
}

void ContainerManager::loadFromNode()
{
    if (! node.isValid())
        return;

    // The false keeps the editor from reporting this as a text change.
    nameEditor.setText (node.getProperty (IDs::title, "Panel").toString(), false);
    colours[headerRow] = readPanelColour (node, IDs::headerColor, defaultHeaderColour);
    colours[backgroundRow] = readPanelColour (node, IDs::bgColor, defaultBackgroundColour);
    colours[borderRow] = readPanelColour (node, IDs::borderColor, defaultBorderColour);
    repaint();
}

void ContainerManager::applyChanges()
{
    if (! node.isValid())
        return;

    node.setProperty (IDs::title, nameEditor.getText(), nullptr);

    // Also writes colours the node did not have, so the defaults become stored properties the
    // first time the name editor loses focus.
    for (int row = headerRow; row <= borderRow; ++row)
        writePanelColour (node, containerManagerColourProperty (row), colours[(size_t) row]);
}

//==============================================================================
void ContainerManager::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // Has an effect only when the component sits inside a DialogWindow.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->closeButtonPressed();

        return;
    }

    for (int row = headerRow; row <= borderRow; ++row)
        if (button == &chooseButtons[(size_t) row])
            chooseColour (row);
}

void ContainerManager::chooseColour (int row)
{
    // Set before the pop-up opens, because the change callback says which selector changed but not
    // which row it serves.
    colourBeingEdited = row;

    auto selector = std::make_unique<juce::ColourSelector> (
        juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
            juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace,
        4, 7);

    // Quietly: showing the colour is not an edit.
    selector->setCurrentColour (colours[(size_t) row], juce::dontSendNotification);
    // The call-out box fits itself around its content, so the size has to be set before launch.
    selector->setSize (400, 500);
    selector->addChangeListener (this);
    // Taken before the move below, which leaves the unique_ptr empty.
    openSelector = selector.get();

    // Returns at once, with the box now owning the selector. Screen coordinates are needed because
    // no parent component is given.
    juce::CallOutBox::launchAsynchronously (std::move (selector),
                                            chooseButtons[(size_t) row].getScreenBounds(), nullptr);
}

void ContainerManager::textEditorFocusLost (juce::TextEditor&) { applyChanges(); }

void ContainerManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    if (selector == nullptr)
        return;

    // Ignores a change that arrives with no valid row, which would otherwise index outside
    // colours.
    if (colourBeingEdited >= headerRow && colourBeingEdited <= borderRow)
    {
        const auto colour = selector->getCurrentColour();
        colours[(size_t) colourBeingEdited] = colour;

        if (node.isValid())
            writePanelColour (node, containerManagerColourProperty (colourBeingEdited), colour);
    }

    repaint();
}

//==============================================================================
juce::Rectangle<int> ContainerManager::getSwatchBounds (int row) const
{
    const auto& cell = swatchCells[(size_t) juce::jlimit (0, 2, row)];
    // At most 60 wide, less 2 on each side: a 70 by 30 cell gives a 56 by 26 swatch.
    return cell.withWidth (juce::jmin (60, cell.getWidth())).reduced (2);
}

void ContainerManager::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2d2d2d));

    for (int row = headerRow; row <= borderRow; ++row)
    {
        const auto swatch = getSwatchBounds (row);
        g.setColour (colours[(size_t) row]);
        g.fillRect (swatch);
        g.setColour (juce::Colours::white);
        g.drawRect (swatch, 1);
    }
}

void ContainerManager::resized()
{
    // Each row is cut from the top of what remains, so the order of the calls is the order on
    // screen.
    auto area = getLocalBounds().reduced (containerManagerMargin);

    titleLabel.setBounds (area.removeFromTop (30));
    area.removeFromTop (20);

    auto nameRow = area.removeFromTop (containerManagerRowHeight);
    nameLabel.setBounds (nameRow.removeFromLeft (containerManagerLabelWidth));
    nameEditor.setBounds (nameRow);

    juce::Label* const rowLabels[] = { &headerColorLabel, &bgColorLabel, &borderColorLabel };

    for (int row = headerRow; row <= borderRow; ++row)
    {
        area.removeFromTop (10);
        auto rowArea = area.removeFromTop (containerManagerRowHeight);
        rowLabels[row]->setBounds (rowArea.removeFromLeft (containerManagerLabelWidth));
        swatchCells[(size_t) row] = rowArea.removeFromLeft (juce::jmin (rowArea.getWidth(), 70));
        chooseButtons[(size_t) row].setBounds (rowArea.removeFromLeft (juce::jmin (rowArea.getWidth(), 100)));
    }

    area.removeFromTop (10);
    // The title, name and colour rows with their gaps use 210 pixels inside the margins, so a
    // height of 280 is the least that leaves 30 for the button. Below that it is centred on the
    // remaining strip and may overlap the row above.
    const auto closeY = area.getHeight() >= 30 ? area.getBottom() - 30 : area.getCentreY() - 15;
    closeButton.setBounds (area.getCentreX() - 50, closeY, 100, 30);
}
