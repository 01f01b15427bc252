/*
 * Paints one expansion as a card with a banner column on the left and stacked text lines on the
 * right, and reports presses to whoever set its callbacks. The card holds a reference to the
 * expansion and reads it again on each paint, so a change there shows after the next repaint.
 * Selection is a flag set from outside; a press does not change it here.
 */
#include "Expansions/ExpansionCard.h"

#include <Parameters/Expansion.h>

ExpansionCard::ExpansionCard (Expansion& expansionToShow, int cardIndex)
    : expansion (expansionToShow)
    , index (cardIndex)
{
    // The manager is a shared instance that outlives the card, so the destructor has to take this
    // listener off again.
    ThemeManager::getInstance().addListener (this);
}

ExpansionCard::~ExpansionCard() { ThemeManager::getInstance().removeListener (this); }

void ExpansionCard::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

// With 12 preset files and a skin this gives "12 presets  |  Has GUI Skin"; marks that do not
// apply leave no separator behind.
juce::String ExpansionCard::getContentsLine() const
{
    auto line = juce::String (expansion.getPresetFiles().size()) + " presets";

    if (expansion.hasSkin())
        line << "  |  Has GUI Skin";

    if (expansion.productId.isNotEmpty())
        line << "  |  Kellsmarket";

    return line;
}

void ExpansionCard::paint (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    const auto card = colours.surface;
    const auto box = getLocalBounds().reduced (2).toFloat();

    g.setColour (selected ? colours.accent.withAlpha (0.15f) : card);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (selected ? colours.accent : card.brighter (0.1f));
    g.drawRoundedRectangle (box, 6.0f, selected ? 2.0f : 1.0f);

    // The image column is at most 80 wide: a 300 x 90 card gets 80 x 74 at (8, 8), and its text
    // starts at x = 98.
    const juce::Rectangle<int> imageArea (8, 8, juce::jmin (80, getWidth() - 16), getHeight() - 16);

    if (expansion.banner.isValid())
    {
        // A banner smaller than the column keeps its size; a larger one is shrunk in proportion.
        g.drawImageWithin (expansion.banner, imageArea.getX(), imageArea.getY(), imageArea.getWidth(),
                           imageArea.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (card.brighter (0.05f));
        g.fillRoundedRectangle (imageArea.reduced (2).toFloat(), 4.0f);
        g.setColour (colours.text.withAlpha (0.3f));
        g.setFont (10.0f);
        g.drawText ("No Image", imageArea, juce::Justification::centred);
    }

    auto text = getLocalBounds().withLeft (imageArea.getRight() + 10).withTrimmedRight (8);

    // Each call cuts its strip off the top of the remaining area, so call order is the layout and
    // a skipped description leaves no gap.
    const auto line =
        [&g, &text] (int height, float fontHeight, juce::Colour colour, const juce::String& content)
    {
        g.setColour (colour);
        g.setFont (fontHeight);
        g.drawText (content, text.removeFromTop (height), juce::Justification::centredLeft, true);
    };

    line (22, 16.0f, colours.text, expansion.name);
    line (18, 12.0f, colours.text.withAlpha (0.6f), "by " + expansion.author + "  |  v" + expansion.version);

    if (expansion.description.isNotEmpty())
        line (16, 11.0f, colours.text.withAlpha (0.6f), expansion.description);

    line (16, 11.0f, colours.accent.withAlpha (0.7f), getContentsLine());
}

void ExpansionCard::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick (index);
}

// JUCE has by then called mouseDown() for both presses, so onClick runs before this.
void ExpansionCard::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr)
        onDoubleClick (index);
}
