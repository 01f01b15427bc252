/*
 * Draws a text tab whose fill and text opacity follow its selected and hover state, and reports
 * clicks through a callback; it doesn't select itself, so the owner has to call setSelected.
 */
#include "FXEditor/FXTabButton.h"

FXTabButton::FXTabButton (const juce::String& buttonText)
    : juce::Component (buttonText)
    , text (buttonText)
{
}

void FXTabButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void FXTabButton::paint (juce::Graphics& g)
{
    const auto hovered = isMouseOver();
    const auto box = getLocalBounds().reduced (2).toFloat();

    if (selected || hovered)
    {
        g.setColour (selected ? juce::Colour (200, 140, 60) : juce::Colour (55, 55, 60));
        g.fillRoundedRectangle (box, 4.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (selected ? 1.0f : hovered ? 0.8f : 0.6f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
}

void FXTabButton::mouseUp (const juce::MouseEvent& event)
{
    // JUCE sends the release to the component that got the press, so a press dragged off the
    // button and let go outside is dropped here.
    if (getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}
