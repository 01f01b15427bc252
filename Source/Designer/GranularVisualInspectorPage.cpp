/*
 * Builds the inspector sections of a granular display node: placement, two colours typed as text,
 * and a set of sliders created from a local table. Each table entry becomes one control row, in
 * table order, bound to its property on the node.
 */
#include "Designer/GranularVisualInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>

InspectorSections createGranularVisualSections (juce::ValueTree granularVisual)
{
    InspectorSections sections;
    addBoundPlacementRows (granularVisual, sections.general);

    // Typed as ARGB hexadecimal; the display reads whatever is stored.
    sections.style.add (
        createBoundTextRow (granularVisual, IDs::primaryColour, "Primary Colour", 8, false).release());
    sections.style.add (
        createBoundTextRow (granularVisual, IDs::secondaryColour, "Secondary Colour", 8, false).release());

    // Describes one slider row. The property is held as a pointer to the shared identifier and is
    // dereferenced in the loop, so it must not be null.
    struct GranularVisualPageSlider
    {
        const juce::Identifier* property;
        const char* label;
        double minimum, maximum, interval, skew;
        const char* unit;
    };

    // Grain Size and Motion Rate are the two entries with a skew other than 1.
    const GranularVisualPageSlider sliders[] = {
        { &IDs::granularMix, "Mix", 0.0, 100.0, 0.1, 1.0, "%" },
        { &IDs::granularSizeMs, "Grain Size", 8.0, 640.0, 0.1, 0.45, "ms" },
        { &IDs::granularTexture, "Texture", 0.0, 100.0, 0.1, 1.0, "%" },
        { &IDs::granularFreeze, "Freeze", 0.0, 100.0, 0.1, 1.0, "%" },
        { &IDs::granularMotionRate, "Motion Rate", 0.0, 12.0, 0.01, 0.55, " Hz" },
        { &IDs::granularMotionDepth, "Motion Depth", 0.0, 100.0, 0.1, 1.0, "%" },
    };

    for (const auto& s : sliders)
        sections.control.add (new ThumbSliderPropertyComponent (
            bindInspectorPropertyValue (granularVisual, *s.property), s.label, s.minimum, s.maximum,
            s.interval, s.skew, false, s.unit));
    return sections;
}
