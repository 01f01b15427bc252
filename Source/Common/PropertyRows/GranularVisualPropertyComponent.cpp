/*
 * Draws and edits a granular effect's settings in one tall row, with a title, a freeze switch, an
 * animated-looking display and a mix strip. Seven bound values are the only state: any change to
 * them, or a refresh, pushes them all to the child display and repaints the row. Mouse presses and
 * drags go the other way, from a position through the area functions to a write on a value,
 * followed by a report naming the property. Painting, layout and hit testing share the same area
 * functions, so what is drawn and what responds stay aligned.
 */
#include "Common/PropertyRows/GranularVisualPropertyComponent.h"

#include <Parameters/Identifiers.h>

namespace
{
constexpr int granularRowHeight = 170;
const juce::Colour granularRowAccent{ 0xffffa23d };
const juce::Colour granularRowText{ 0xffe8f6ff };
const juce::Colour granularRowCool{ 0xff35d4ff };
const juce::Colour granularRowWarm{ 0xffff5cf4 };

/** The row's vertical bands: the room inside its 7-pixel margins, the title and the bottom strip. */
struct GranularRowBands
{
    // Each band takes only what the earlier ones leave, so a short row shrinks them to 0 and never
    // below. At the full height of 170, inside is 156, title 22 and bottom 24; at 30, inside is
    // 16, title 16 and bottom 0.
    explicit GranularRowBands (juce::Rectangle<int> row) noexcept
        : inside (juce::jmax (row.getHeight() - 14, 0))
        , title (juce::jmin (inside, 22))
        , bottom (juce::jmin (inside - title, 24))
    {
    }

    // The declaration order matters: members are initialised in this order, and each one is
    // computed from those before it.
    int inside, title, bottom;
};

float granularUnit (float value) noexcept { return juce::jlimit (0.0f, 1.0f, value); }
} // namespace

GranularVisualPropertyComponent::GranularVisualPropertyComponent (
    const juce::Value& mixToUse, const juce::Value& grainSizeToUse, const juce::Value& textureToUse,
    const juce::Value& freezeToUse, const juce::Value& directionToUse, const juce::Value& motionRateToUse,
    const juce::Value& motionDepthToUse, const juce::String& name)
    : juce::PropertyComponent (name, granularRowHeight)
    , mix (mixToUse)
    , grainSizeMs (grainSizeToUse)
    , texture (textureToUse)
    , freeze (freezeToUse)
    , direction (directionToUse)
    , motionRate (motionRateToUse)
    , motionDepth (motionDepthToUse)
{
    // The row takes the clicks and decides what they edit.
    display.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (display);

    // The members are copies that share the caller's value sources, but listeners belong to the
    // copy, so the row registers on its own members and must remove itself from the same ones.
    for (auto* binding : { &mix, &grainSizeMs, &texture, &freeze, &direction, &motionRate, &motionDepth })
        binding->addListener (this);

    // Adding a listener triggers no callback, so the first state has to be pushed by hand.
    pushValuesToDisplay();
}

GranularVisualPropertyComponent::~GranularVisualPropertyComponent()
{
    for (auto* binding : { &mix, &grainSizeMs, &texture, &freeze, &direction, &motionRate, &motionDepth })
        binding->removeListener (this);
}

//==============================================================================
float GranularVisualPropertyComponent::valueAsFloat (const juce::Value& binding)
{
    // A property that was never set arrives as a void var and reads as 0.
    const auto content = binding.getValue();
    return content.isVoid() ? 0.0f : static_cast<float> (content);
}

float GranularVisualPropertyComponent::getNormalisedValue() const
{
    // Freeze is stored as 0 to 100 and returned as 0 to 1. Both the switch's look and its toggle
    // treat anything above 0.5 as on, so a stored 50 is still off.
    return granularUnit (valueAsFloat (freeze) / 100.0f);
}

//==============================================================================
juce::Rectangle<int> GranularVisualPropertyComponent::getTitleArea (juce::Rectangle<int> row) noexcept
{
    const GranularRowBands bands (row);
    return { row.getX() + 8, row.getY() + 7, juce::jmax (row.getWidth() - 16, 0), bands.title };
}

juce::Rectangle<int> GranularVisualPropertyComponent::getFreezeSwitchArea (juce::Rectangle<int> row) noexcept
{
    // The switch sits against the right margin and narrows with the row. In a 300-pixel row,
    // across is 284 and the switch spans x 228 to 292.
    const GranularRowBands bands (row);
    const auto across = juce::jmax (row.getWidth() - 16, 0);
    const auto width = juce::jmin (across, 64);
    return { row.getX() + across - width + 8, row.getY() + 9, width, juce::jmax (bands.title - 4, 0) };
}

juce::Rectangle<int> GranularVisualPropertyComponent::getDisplayBounds (juce::Rectangle<int> row) noexcept
{
    // At height 170 the display starts at y 31 and is 156 - 22 - 24 - 4 = 106 high, ending at 137,
    // clear of the mix strip that starts at 142.
    const GranularRowBands bands (row);
    return { row.getX() + 10, row.getY() + 9 + bands.title, juce::jmax (row.getWidth() - 20, 0),
             juce::jmax (bands.inside - bands.title - bands.bottom - 4, 0) };
}

juce::Rectangle<int> GranularVisualPropertyComponent::getMixStripArea (juce::Rectangle<int> row) noexcept
{
    // Below a band of 7 pixels the strip gets no height, which keeps the subtraction from going
    // negative. An empty rectangle contains no point, so such a strip takes no clicks either.
    const GranularRowBands bands (row);
    return { row.getX() + 10, row.getY() + bands.inside - bands.bottom + 10,
             juce::jmax (row.getWidth() - 20, 0), bands.bottom >= 7 ? bands.bottom - 6 : 0 };
}

juce::Rectangle<int> GranularVisualPropertyComponent::getTitleArea() const
{
    return getTitleArea (getLocalBounds());
}

juce::Rectangle<int> GranularVisualPropertyComponent::getFreezeSwitchArea() const
{
    return getFreezeSwitchArea (getLocalBounds());
}

juce::Rectangle<int> GranularVisualPropertyComponent::getDisplayBounds() const
{
    return getDisplayBounds (getLocalBounds());
}

juce::Rectangle<int> GranularVisualPropertyComponent::getMixStripArea() const
{
    return getMixStripArea (getLocalBounds());
}

//==============================================================================
void GranularVisualPropertyComponent::pushValuesToDisplay()
{
    // The row binds only these seven; the rest of the picture keeps a fixed, lively look.
    const auto wholeDirection = juce::jlimit (0, 3, juce::roundToInt (valueAsFloat (direction)));
    // Direction is rounded and held to 0 to 3 before it is passed on, so a stored 5 is shown as 3.
    // The other bound values go through unclamped.
    display.setGranularState (valueAsFloat (mix), valueAsFloat (grainSizeMs), valueAsFloat (texture),
                              valueAsFloat (freeze), 42.0f, 18.0f, wholeDirection, 0.0f, 58.0f, 12.0f,
                              valueAsFloat (motionRate), valueAsFloat (motionDepth));
}

void GranularVisualPropertyComponent::refresh()
{
    pushValuesToDisplay();
    repaint();
}

void GranularVisualPropertyComponent::valueChanged (juce::Value&)
{
    pushValuesToDisplay();
    repaint();
}

// Replaces the base class's placement, which would put the first child in the area to the right of
// a property label.
void GranularVisualPropertyComponent::resized() { display.setBounds (getDisplayBounds()); }

//==============================================================================
void GranularVisualPropertyComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto mixValue = valueAsFloat (mix);
    const auto sizeValue = valueAsFloat (grainSizeMs);
    const auto textureValue = valueAsFloat (texture);
    const auto mix01 = granularUnit (mixValue / 100.0f);
    // Maps 5 to 500 ms onto 0 to 1, the inverse of the mapping in `editAt`. Longer grains keep the
    // handle at the right edge, while the text still shows the real number.
    const auto size01 = granularUnit ((sizeValue - 5.0f) / 495.0f);
    const auto tex01 = granularUnit (textureValue / 100.0f);

    // Panel.
    g.setColour (juce::Colour (0xff161a22));
    g.fillRoundedRectangle (bounds.reduced (2.0f), 6.0f);
    g.setColour (juce::Colour (0xff303844));
    g.drawRoundedRectangle (bounds.reduced (2.5f), 6.0f, 1.0f);

    g.setColour (granularRowText);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("Granular Visual", getTitleArea(), juce::Justification::centredLeft, true);

    // FREEZE switch.
    const auto frozen = getNormalisedValue() > 0.5f;
    const auto freezeArea = getFreezeSwitchArea().toFloat();
    g.setColour (frozen ? granularRowAccent.withAlpha (0.18f) : juce::Colour (0xff202733));
    g.fillRoundedRectangle (freezeArea, 4.0f);
    g.setColour (frozen ? granularRowAccent : juce::Colour (0xff46505c));
    g.drawRoundedRectangle (freezeArea, 4.0f, 1.0f);
    g.setColour (frozen ? granularRowAccent : juce::Colour (0xff7f8a96));
    g.setFont (juce::Font (11.0f));
    g.drawText ("FREEZE", freezeArea, juce::Justification::centred, true);

    // Under the display: seen only at its rounded corners and its one-pixel margin.
    const auto area = getDisplayBounds().toFloat();
    const auto dx = area.getX(), dy = area.getY(), dw = area.getWidth(), dh = area.getHeight();
    juce::ColourGradient background (juce::Colour (0xff101824), dx, dy, juce::Colour (0xff231532),
                                     area.getRight(), area.getBottom(), false);
    background.addColour (0.55, juce::Colour (0xff102132));
    g.setGradientFill (background);
    g.fillRoundedRectangle (area, 5.0f);

    g.setColour (juce::Colour (0xff2a3440));

    for (int i = 1; i < 5; ++i)
        g.drawLine (dx + (float) i * dw / 5.0f, dy, dx + (float) i * dw / 5.0f, dy + dh);

    for (int i = 1; i < 4; ++i)
        g.drawLine (dx, dy + (float) i * dh / 4.0f, dx + dw, dy + (float) i * dh / 4.0f);

    // Texture sets the number of dots, the waves and their height; grain size sets the dash
    // length. At texture 50 there are 35 dots over 4.5 periods, swinging 0.2 of the height either
    // way; at 252.5 ms each dash reaches 6.12 pixels to both sides.
    const auto numDots = juce::roundToInt (34.0f * tex01) + 18;
    const auto periods = 5.0f * tex01 + 2.0f;
    const auto amplitude = (0.24f * tex01 + 0.08f) * dh;
    const auto halfLength = (52.0f * size01 + 8.0f) * 0.18f;
    const auto dashWidth = 1.5f * tex01 + 1.2f;
    const auto dotAlpha = 0.65f * mix01 + 0.22f;

    for (int i = 0; i < numDots; ++i)
    {
        // Runs from exactly 0 at the first dot to 1 at the last, driving the position, the wave's
        // phase and the colour blend together.
        const auto t = (float) i / (float) juce::jmax (numDots - 1, 1);
        const auto px = dx + 12.0f + t * (dw - 24.0f);
        const auto py =
            dy + dh * 0.5f + amplitude * std::sin (juce::MathConstants<float>::twoPi * periods * t);
        g.setColour (granularRowCool.interpolatedWith (granularRowWarm, t).withAlpha (dotAlpha));
        g.drawLine (px - halfLength, py, px + halfLength, py, dashWidth);
        g.fillEllipse (px - 2.0f, py - 2.0f, 4.0f, 4.0f);
    }

    // Size runs left to right and texture bottom to top, hence the subtraction from the lower
    // edge. The handle therefore lands where a click set the two values, apart from the lowest
    // sizes, which `editAt` raises to 8 ms.
    const auto handle = juce::Point<float> (dx + size01 * dw, dy + dh - tex01 * dh);
    g.setColour (granularRowAccent.withAlpha (0.18f));
    g.fillEllipse (juce::Rectangle<float> (36.0f, 36.0f).withCentre (handle));
    g.setColour (granularRowAccent);
    g.drawEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (handle), 2.0f);
    g.drawLine (dx, handle.y, dx + dw, handle.y, 0.7f);
    g.drawLine (handle.x, dy, handle.x, dy + dh, 0.7f);

    // Mix strip and the values.
    const auto strip = getMixStripArea().toFloat();
    g.setColour (juce::Colour (0xff222a34));
    g.fillRoundedRectangle (strip, 4.0f);
    g.setColour (granularRowCool.interpolatedWith (granularRowWarm, mix01));
    // The filled part uses the clamped mix, so it cannot outgrow the strip, whereas the label
    // prints the stored value.
    g.fillRoundedRectangle (strip.withWidth (strip.getWidth() * mix01), 4.0f);

    const auto textArea = strip.reduced (8.0f, 0.0f);
    g.setColour (granularRowText);
    g.setFont (juce::Font (10.0f));
    g.drawText ("Mix " + juce::String (mixValue) + "%", textArea, juce::Justification::centredLeft, true);
    g.drawText ("Size " + juce::String (sizeValue) + " ms   Texture " + juce::String (textureValue) + "%",
                textArea, juce::Justification::centredRight, true);
}

//==============================================================================
void GranularVisualPropertyComponent::mouseDown (const juce::MouseEvent& e)
{
    editAt (e.getPosition(), true);
}

void GranularVisualPropertyComponent::mouseDrag (const juce::MouseEvent& e)
{
    editAt (e.getPosition(), false);
}

void GranularVisualPropertyComponent::editAt (juce::Point<int> position, bool isPress)
{
    // The target is looked up again for every event and not remembered from the press, so a drag
    // that leaves the strip for the display starts editing size and texture. Positions outside the
    // three areas change nothing.
    if (getFreezeSwitchArea().contains (position))
    {
        // Drags are swallowed here, otherwise each mouse move across the switch would flip it
        // again.
        if (! isPress)
            return;

        freeze = getNormalisedValue() > 0.5f ? 0.0 : 100.0;
        report (IDs::granularFreeze.toString());
        return;
    }

    // The division below needs a width above 0, which the hit test guarantees because an empty
    // area contains no point. The display branch relies on the same.
    if (const auto strip = getMixStripArea(); strip.contains (position))
    {
        const auto across = (float) (position.x - strip.getX()) / (float) strip.getWidth();
        mix = (double) juce::jlimit (0.0f, 100.0f, across * 100.0f);
        report (IDs::granularMix.toString());
        return;
    }

    if (const auto area = getDisplayBounds(); area.contains (position))
    {
        const auto u = granularUnit ((float) (position.x - area.getX()) / (float) area.getWidth());
        // Screen y grows downwards, so it is inverted to put full texture at the top.
        const auto v = granularUnit (1.0f - (float) (position.y - area.getY()) / (float) area.getHeight());
        // A click at the middle gives 495 * 0.5 + 5 = 252.5 ms. At the left edge the formula
        // yields 5, which the limit lifts to 8.
        grainSizeMs = (double) juce::jlimit (8.0f, 640.0f, 495.0f * u + 5.0f);
        texture = (double) juce::jlimit (0.0f, 100.0f, 100.0f * v);
        // Both values are written before either report, so a callback that reads them sees the new
        // pair.
        report (IDs::granularSizeMs.toString());
        report (IDs::granularTexture.toString());
    }
}

void GranularVisualPropertyComponent::report (const juce::String& property)
{
    // The callback is optional; without it the bound values are still written.
    if (onParameterChanged != nullptr)
        onParameterChanged (property);
}
