/*
 * Draws one expansion record as a framed card and reports presses through onClick. The card keeps
 * a bare pointer to the record and reads it afresh in paint, so its owner has to hand over a new
 * pointer through setExpansion before a deleted record could be painted. Selection is a flag set
 * from outside; a press does not change it here.
 */
#include "PluginExpansionCard.h"

#include "Parameters/Expansion.h"

PluginExpansionCard::PluginExpansionCard (const Expansion* expansionToShow, bool isSelected)
    : expansion (expansionToShow)
    , selected (isSelected)
{
}

void PluginExpansionCard::setExpansion (const Expansion* expansionToShow)
{
    expansion = expansionToShow;
    repaint();
}

void PluginExpansionCard::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void PluginExpansionCard::paint (juce::Graphics& g)
{
    const auto frame = getLocalBounds().toFloat().reduced (3.0f);

    g.setColour (juce::Colour (selected ? 0xFF3A5A8A : 0xFF2A2A2A));
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (juce::Colour (selected ? 0xFF5599DD : 0xFF444444));
    g.drawRoundedRectangle (frame, 6.0f, selected ? 2.0f : 1.0f);

    if (expansion == nullptr)
        return;

    auto content = getLocalBounds().reduced (8);
    // The columns are cut off from the left, clamped to what is there. A card of 483 by 90 has a
    // content of 467 by 74: 70 for the image, 8 for the gap and 389 for the text.
    const auto imageColumn = content.removeFromLeft (juce::jmin (content.getWidth(), 70));

    if (expansion->banner.isValid())
    {
        // A banner smaller than the column keeps its size; a larger one is scaled down in
        // proportion.
        g.drawImageWithin (expansion->banner, imageColumn.getX() + 2, imageColumn.getY() + 2,
                           juce::jmax (0, imageColumn.getWidth() - 4),
                           juce::jmax (0, imageColumn.getHeight() - 4),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (juce::Colour (0xFF333333));
        g.fillRoundedRectangle (imageColumn.reduced (2).toFloat(), 4.0f);
        g.setColour (juce::Colour (0xFF808080));
        g.setFont (9.0f);
        g.drawText ("No Image", imageColumn, juce::Justification::centred);
    }

    content.removeFromLeft (juce::jmin (8, content.getWidth()));
    auto text = content;

    // Each call takes its strip off the top of text, so the order of the calls is the order of the
    // lines. The three rows use 50 pixels; of a content height of 74 the description is left 24,
    // less its margins.
    const auto row = [&text] (int height)
    { return text.removeFromTop (juce::jmin (height, text.getHeight())); };

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (expansion->name, row (20), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xFFD3D3D3));
    g.setFont (11.0f);
    g.drawText ("by " + expansion->author + "  v" + expansion->version, row (16),
                juce::Justification::centredLeft, true);

    // Counts preset files, including those that cannot be read, so the number can exceed the rows
    // in the preset list. The files and the skin are looked up again on each paint.
    auto presets = juce::String (expansion->getPresetFiles().size()) + " presets";
    if (expansion->folder.getChildFile ("GUI").getChildFile ("skin.xml").existsAsFile())
        presets << "  |  GUI Skin";

    g.setColour (juce::Colour (0xFFAAAAAA));
    g.setFont (10.0f);
    g.drawText (presets, row (14), juce::Justification::centredLeft, true);

    if (expansion->description.isNotEmpty())
    {
        g.setColour (juce::Colour (0xFF888888));
        g.setFont (10.0f);
        g.drawFittedText (expansion->description,
                          text.withTrimmedTop (2).withHeight (juce::jmax (0, text.getHeight() - 4)),
                          juce::Justification::topLeft, 2);
    }
}

void PluginExpansionCard::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
