/*
 * Offers zoom levels and an info entry in one drop-down. The constructor parses the levels from
 * the node's text and turns each into an item whose id is the rounded percentage. On a choice,
 * itemChosen reads that id, puts the box back to its "Settings" text and passes the id divided by
 * 100 to onScaleSelected.
 */
#include "ExportPluginToolbar.h"

#include "GUI/GuiLayoutTree.h"
#include "Parameters/Identifiers.h"

#include <cmath>

ExportPluginToolbar::ExportPluginToolbar (const juce::ValueTree& node)
    : backgroundColour (readColourProperty (node, IDs::toolbarBgColor, juce::Colour (0xcc151a1d)))
    , textColour (readColourProperty (node, IDs::toolbarTextColor, juce::Colour (0xffffffff)))
    , accentColour (readColourProperty (node, IDs::toolbarAccentColor, juce::Colour (0xffff9500)))
{
    scales = parseScales (node.getProperty (IDs::toolbarScales, "75,100,125,150").toString(),
                          node.getProperty (IDs::toolbarShowReset, true));

    settingsBox.setTextWhenNothingSelected ("Settings");

    for (const auto level : scales)
    {
        // Two levels that round to one id (112.4 and 112.45) would choose the same factor anyway.
        if (settingsBox.indexOfItemId (scaleItemId (level)) < 0)
            settingsBox.addItem (scaleItemText (level), scaleItemId (level));
    }

    settingsBox.addSeparator();
    settingsBox.addItem ("Plugin Info", pluginInfoItemId);

    settingsBox.setColour (juce::ComboBox::backgroundColourId, backgroundColour);
    settingsBox.setColour (juce::ComboBox::textColourId, textColour);
    settingsBox.setColour (juce::ComboBox::outlineColourId, accentColour.withAlpha (0.85f));
    settingsBox.setColour (juce::ComboBox::arrowColourId, accentColour);

    settingsBox.onChange = [this] { itemChosen(); };
    addAndMakeVisible (settingsBox);
}

ExportPluginToolbar::~ExportPluginToolbar() = default;

juce::Array<float> ExportPluginToolbar::parseScales (const juce::String& text, bool showReset)
{
    juce::Array<float> levels;
    // Compares with the levels taken so far, so a repeated entry in the text is dropped and the
    // first one keeps its place.
    const auto near = [&levels] (double v)
    {
        for (const auto level : levels)
            if (std::abs ((double) level - v) <= 0.01)
                return true;
        return false;
    };

    for (auto piece : juce::StringArray::fromTokens (text, ",; ", ""))
    {
        // Dropping other characters turns "75%" into "75"; a piece without digits or dots becomes
        // empty and is skipped.
        piece = piece.trim().retainCharacters ("0123456789.").trim();
        if (piece.isEmpty())
            continue;

        const auto v = piece.getDoubleValue();
        if (v >= 25.0 && v <= 300.0 && ! near (v))
            levels.add ((float) v);
    }

    // The reset level goes last, whatever its size: "75,150" gives 75, 150, 100.
    if (showReset && ! near (100.0))
        levels.add (100.0f);

    return levels;
}

juce::String ExportPluginToolbar::scaleItemText (float level)
{
    // Gives "75%" for 75 and "110.5%" for 110.5.
    const auto hasFraction = level != std::floor (level);
    return (hasFraction ? juce::String (level, 1) : juce::String ((int) level)) + "%";
}

// Parsed levels lie in 25..300, so their ids stay clear of 0, which a ComboBox uses for no
// selection, and of pluginInfoItemId.
int ExportPluginToolbar::scaleItemId (float level)
{
    const auto v = (double) level;
    return (int) (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5));
}

void ExportPluginToolbar::itemChosen()
{
    const auto id = settingsBox.getSelectedId();
    // The id must be read before this reset. Without the reset, choosing the same level twice
    // would bring no second change callback; the silent form keeps this method from being called
    // again.
    settingsBox.setSelectedId (0, juce::dontSendNotification); // back to "Settings"

    // "Plugin Info" has no action of its own here.
    if (id < 1 || id == pluginInfoItemId)
        return;

    // The factor comes from the rounded id, not the item text: 112.4 has id 112 and reports 1.12.
    if (onScaleSelected != nullptr)
        onScaleSelected ((float) id / 100.0f);
}

void ExportPluginToolbar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (bounds, 4.0f);

    g.setColour (accentColour.withAlpha (0.8f));
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                            juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 4.0f, 1.0f);
}

void ExportPluginToolbar::resized()
{
    // Leaves 6 px at the sides and 4 px above and below, so the painted frame stays visible around
    // the box.
    settingsBox.setBounds (6, 4, juce::jmax (0, getWidth() - 12), juce::jmax (0, getHeight() - 8));
}
