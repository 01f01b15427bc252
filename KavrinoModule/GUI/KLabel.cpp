/*
 * Turns a LABEL node's properties into the text, colour and font of a juce::Label. showNode()
 * pushes the results of the static readers into the label, and the readers keep no state, so a
 * design wrapper can ask for the text or the height without having a label. Nothing here listens
 * to the node: a later change shows only after another showNode() or a direct setText().
 */
#include "KLabel.h"

#include "GuiLayoutTree.h"
#include "Parameters/FontLibrary.h"
#include "Parameters/Identifiers.h"

#include <cmath>

namespace
{
constexpr float defaultFontHeight = 24.0f;
} // namespace

KLabel::KLabel()
    : juce::Label ({}, {})
{
    const auto clear = juce::Colour (0x00ffffffu);
    setColour (juce::Label::backgroundColourId, clear);
    setColour (juce::Label::outlineColourId, clear);
    setColour (juce::Label::backgroundWhenEditingColourId, clear);
    setColour (juce::Label::outlineWhenEditingColourId, clear);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (0.1f);
    setInterceptsMouseClicks (false, false);
    setEditable (false, false, false);
}

void KLabel::showNode (const juce::ValueTree& node)
{
    // Set without notification, so that showing a node is not reported to label listeners as an
    // edit.
    setText (getDisplayText (node), juce::dontSendNotification);
    setColour (juce::Label::textColourId, getTextColour (node));
    setFont (getFontFor (node));
}

juce::String KLabel::getDisplayText (const juce::ValueTree& node)
{
    if (! (bool) node.getProperty (IDs::dynamicTextEnabled, false))
        return node.getProperty (IDs::text, "Label").toString();

    // The toggle state counts only when componentValue is missing: toggleState true alone gives
    // 1.0 and the "on" text, but with componentValue 0.3 the text is "off". Exactly 0.5 is also
    // "off".
    const auto fallback = (bool) node.getProperty (IDs::toggleState, false) ? 1.0 : 0.0;
    const auto value = (double) node.getProperty (IDs::componentValue, fallback);

    return value > 0.5 ? node.getProperty (IDs::dynamicTextOn, "On").toString()
                       : node.getProperty (IDs::dynamicTextOff, "Off").toString();
}

float KLabel::getFontHeight (const juce::ValueTree& node)
{
    const auto height = (float) (double) node.getProperty (IDs::fontHeight, defaultFontHeight);

    // NaN fails the comparison as well and falls back.
    return height > 0.0f && std::isfinite (height) ? height : defaultFontHeight;
}

juce::Font KLabel::getFontFor (const juce::ValueTree& node)
{
    auto family = node[IDs::labelTypeface].toString();

    // A missing typeface reads as an empty string, so both cases end up with the default
    // sans-serif name.
    if (family.isEmpty())
        family = juce::Font::getDefaultSansSerifFontName();

    return FontLibrary::getFont (family, getFontHeight (node));
}

juce::Colour KLabel::getTextColour (const juce::ValueTree& node)
{
    return readColourProperty (node, IDs::textColor);
}
