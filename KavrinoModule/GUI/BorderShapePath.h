#pragma once

#include <juce_graphics/juce_graphics.h>

/** The outline kinds of the sequencer designs' borderShape. */
enum class BorderShapeKind
{
    rectangle = 0,
    rounded = 1,
    chamfered = 2
};

/** The kind named by a borderShape text: "rounded" or "chamfered" after trimming and
    ignoring case, anything else a rectangle. */
BorderShapeKind borderShapeKindFromName (const juce::String& shapeName);

/** The outline of the rectangle: a rounded rectangle with corners of max(0, radius), an
    octagon whose corners are cut by min(0.45 x width, chamfer) (0 for a negative chamfer),
    or the rectangle itself. */
juce::Path makeBorderShapePath (juce::Rectangle<float> bounds, BorderShapeKind kind, float cornerRadius,
                                float chamfer);
