/*
 * Feeds a granular display with colours from a layout node and settings from the processor. The
 * constructor copies the node, sets the colours and the level source, then syncs once; calling
 * syncFromProcessor again repeats the read. Each setting passes through a static reader that turns
 * the node's value into a 0..1 fallback, asks for the control's value and converts the answer to
 * the display's scale.
 */
#include "ExportGranularVisualComponent.h"

#include "ExportedPluginProcessor.h"
#include "Parameters/CreativeControlRanges.h"
#include "Parameters/Identifiers.h"

// The node is deep-copied, so later edits to the layout tree do not change the fallbacks used
// here.
ExportGranularVisualComponent::ExportGranularVisualComponent (ExportedPluginProcessor& p,
                                                              const juce::ValueTree& layoutNode)
    : processor (p)
    , node (layoutNode.createCopy())
{
    setName ("GranularVisual");
    setInterceptsMouseClicks (false, false);

    setLevelSource (
        [this] {
            // The louder of the two channels counts, so a signal on one side alone still moves the
            // display.
            return juce::jmax (processor.getOutputMeterLevel ("L Out"),
                               processor.getOutputMeterLevel ("R Out"));
        });

    // An empty text gives transparent black.
    setPrimaryColour (
        juce::Colour::fromString (node.getProperty (IDs::primaryColour, "ff24d9ff").toString()));
    setSecondaryColour (
        juce::Colour::fromString (node.getProperty (IDs::secondaryColour, "ffff4dff").toString()));

    syncFromProcessor();
}

ExportGranularVisualComponent::~ExportGranularVisualComponent() = default;

// With a node value of 42 the fallback becomes 0.42, and an answer of 0.42 becomes 42 again.
// Exactly 1 counts as a fraction on both sides, so it means 100 percent.
float ExportGranularVisualComponent::readPercentSetting (const ControlReader& ask, const juce::ValueTree& n,
                                                         const juce::Identifier& property, float nodeDefault)
{
    auto v = (float) n.getProperty (property, nodeDefault);
    if (v > 1.0f)
        v *= 0.01f;
    v = juce::jlimit (0.0f, 1.0f, v);

    auto r = ask (property.toString(), v);
    if (r <= 1.0f)
        r *= 100.0f;
    return juce::jlimit (0.0f, 100.0f, r);
}

float ExportGranularVisualComponent::readRangeSetting (const ControlReader& ask, const juce::ValueTree& n,
                                                       const juce::Identifier& property, float minimum,
                                                       float maximum, float nodeDefault)
{
    auto d = (float) n.getProperty (property, nodeDefault);
    const bool alreadyNormalised = d >= 0.0f && d <= 1.0f && (nodeDefault < 0.0f || nodeDefault > 1.0f);

    // For -24..24 a node value of 0 becomes (0 + 24) / 48 = 0.5, and an answer of 0.5 maps back to
    // -24 + 48 * 0.5 = 0. Equal limits give 0 rather than a division by zero.
    if (! alreadyNormalised)
        d = minimum >= maximum ? 0.0f : juce::jlimit (0.0f, 1.0f, (d - minimum) / (maximum - minimum));

    auto e = ask (property.toString(), d);
    if (e <= 1.0f)
        e = minimum + (maximum - minimum) * e;
    return juce::jlimit (minimum, maximum, e);
}

// A stored direction of 2 asks with 0.667 and comes back as 2; rounding absorbs the float error of
// dividing and multiplying by three.
int ExportGranularVisualComponent::readDirectionSetting (const ControlReader& ask, const juce::ValueTree& n)
{
    auto d = (float) n.getProperty (IDs::granularDirection, 0.0f);
    if (d > 1.0f)
        d /= 3.0f;
    d = juce::jlimit (0.0f, 1.0f, d);

    auto e = ask (IDs::granularDirection.toString(), d);
    if (e <= 1.0f)
        e *= 3.0f;
    return juce::jlimit (0, 3, juce::roundToInt (e));
}

void ExportGranularVisualComponent::syncFromProcessor()
{
    const ControlReader ask = [this] (const juce::String& id, float fallback)
    { return processor.getControlValue (id, fallback); };

    // Asked in this order; the display takes all twelve at once.
    const auto motionDepth = readPercentSetting (ask, node, IDs::granularMotionDepth, 0.0f);
    const auto motionRate = readRangeSetting (ask, node, IDs::granularMotionRate, 0.0f, 12.0f, 0.35f);
    const auto feedback = readPercentSetting (ask, node, IDs::granularFeedback, 0.0f);
    const auto spread = readPercentSetting (ask, node, IDs::granularSpread, 50.0f);
    const auto pitch = readRangeSetting (ask, node, IDs::granularPitch, -24.0f, 24.0f, 0.0f);
    const auto direction = readDirectionSetting (ask, node);
    const auto spray = readPercentSetting (ask, node, IDs::granularSpray, 0.0f);
    const auto density = readPercentSetting (ask, node, IDs::granularDensity, 42.0f);
    const auto freeze = readPercentSetting (ask, node, IDs::granularFreeze, 0.0f);
    const auto texture = readPercentSetting (ask, node, IDs::granularTexture, 62.0f);
    const auto sizeMs =
        readRangeSetting (ask, node, IDs::granularSizeMs, 8.0f, 640.0f, defaultGranularSizeMs);
    const auto mix = readPercentSetting (ask, node, IDs::granularMix, 54.0f);

    setGranularState (mix, sizeMs, texture, freeze, density, spray, direction, pitch, spread, feedback,
                      motionRate, motionDepth);
}
