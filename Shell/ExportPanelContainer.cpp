/*
 * Paints a titled panel whose three colours come from a layout node. The constructor resolves the
 * title and colours once through readNumberOrTextColour, and paint draws only from those stored
 * values, so changing the node afterwards has no effect on the panel.
 */
#include "ExportPanelContainer.h"

#include "GUI/GuiLayoutTree.h"
#include "Parameters/Identifiers.h"

ExportPanelContainer::ExportPanelContainer (const juce::ValueTree& node)
    : title (node.getProperty (IDs::title, "Panel").toString())
    , backgroundColour (readNumberOrTextColour (node, IDs::bgColor, juce::Colour (defaultBackgroundColour)))
    , headerColour (readNumberOrTextColour (node, IDs::headerColor, juce::Colour (defaultHeaderColour)))
    , borderColour (readNumberOrTextColour (node, IDs::borderColor, juce::Colour (defaultBorderColour)))
{
    setInterceptsMouseClicks (false, true);
}

ExportPanelContainer::~ExportPanelContainer() = default;

juce::Colour ExportPanelContainer::readNumberOrTextColour (const juce::ValueTree& node,
                                                           const juce::Identifier& property,
                                                           juce::Colour defaultColour)
{
    // A missing property yields a void value, whose text is empty, so it ends at the default
    // colour below.
    const auto& value = node.getProperty (property);

    // The mask keeps the low 32 bits, so a colour stored as a negative signed number still gives
    // its ARGB value: -1 becomes 0xffffffff.
    if (value.isInt() || value.isInt64() || value.isDouble())
        return juce::Colour ((juce::uint32) ((juce::int64) value & 0xffffffff));

    const auto text = value.toString().trim();
    if (text.isEmpty())
        return defaultColour;

    // The designer stores these colours as numbers, which come back from GUIState.xml as decimal
    // text; read as hex digits they would give another colour. Nine or more digits, or a sign,
    // cannot be an eight-digit colour text.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // Both "4278190335" and "-16776961" give 0xff0000ff here. Eight plain digits such as
    // "11223344" fall through and are read as hex.
    if (digits.isNotEmpty() && digits.containsOnly ("0123456789") && (digits.length() > 8 || digits != text))
        return juce::Colour ((juce::uint32) (text.getLargeIntValue() & 0xffffffff));

    return juce::Colour::fromString (text);
}

void ExportPanelContainer::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    constexpr float corner = 8.0f;
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (bounds, corner);

    // The header's lower corners are squared off by a plain rectangle over its lower half.
    const auto band = juce::jmin (h, 30.0f);
    g.setColour (headerColour);
    g.fillRoundedRectangle (bounds.getX(), bounds.getY(), w, band, corner);
    g.fillRect (bounds.getX(), bounds.getY() + band / 2.0f, w, band / 2.0f);

    g.setColour (borderColour);
    // The outline is moved in by half a pixel and made one pixel smaller, which keeps most of its
    // stroke inside the component's clip area; the size is held at zero for tiny panels.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, w - 1.0f),
                            juce::jmax (0.0f, h - 1.0f), corner, 1.2f);

    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (
        title,
        juce::Rectangle<float> (bounds.getX() + 12.0f, bounds.getY(), juce::jmax (0.0f, w - 24.0f), band),
        juce::Justification::centredLeft, true);
}
