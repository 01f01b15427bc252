/*
 * Draws one template as a card, with a picture or a placeholder above its name and description,
 * and hands its stored template to the click callback.
 */
#include "FXEditor/TemplateGridItem.h"

TemplateGridItem::TemplateGridItem (const FXTemplateItem& itemToShow)
    : juce::Component (itemToShow.name)
    , item (itemToShow)
{
}

void TemplateGridItem::mouseUp (const juce::MouseEvent& event)
{
    // Either test lets a right click through, and both releases of a left double click.
    if ((event.mods.isLeftButtonDown() || event.getNumberOfClicks() == 1) && onClick)
        onClick (item);
}

void TemplateGridItem::paint (juce::Graphics& g)
{
    // The parts are cut from the top in turn: at a card height of 140, the 132 left here hold 80 +
    // 4 + 18 + 28 = 130.
    auto r = getLocalBounds().reduced (4);

    g.setColour (isMouseOver() ? juce::Colour (55, 55, 60) : juce::Colour (40, 40, 45));
    g.fillRoundedRectangle (r.toFloat(), 6.0f);

    const auto preview = r.removeFromTop (80).reduced (4);

    if (item.thumbnail.isValid())
    {
        // The picture keeps its proportions and is centred in the preview box.
        g.drawImageWithin (item.thumbnail, preview.getX(), preview.getY(), preview.getWidth(),
                           preview.getHeight(), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (juce::Colour (60, 60, 65));
        g.fillRoundedRectangle (preview.toFloat(), 4.0f);
        g.setColour (juce::Colour (100, 100, 105));
        g.drawText ("Preview", preview, juce::Justification::centred, true);
    }

    r.removeFromTop (4);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (item.name, r.removeFromTop (18), juce::Justification::centred, true);
    g.setColour (juce::Colour (150, 150, 155));
    g.setFont (juce::Font (10.0f));
    g.drawText (item.description, r.removeFromTop (28), juce::Justification::centred, true);
}
