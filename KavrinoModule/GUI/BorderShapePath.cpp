/*
 * Resolves shape text to a kind, then builds a closed outline for that kind within the given
 * bounds.
 */
#include "BorderShapePath.h"

BorderShapeKind borderShapeKindFromName (const juce::String& shapeName)
{
    const auto name = shapeName.trim().toLowerCase();

    if (name == "rounded")
        return BorderShapeKind::rounded;

    if (name == "chamfered")
        return BorderShapeKind::chamfered;

    // Empty or unknown text ends here, so a caller gets a drawable kind for whatever it passes.
    return BorderShapeKind::rectangle;
}

juce::Path makeBorderShapePath (juce::Rectangle<float> bounds, BorderShapeKind kind, float cornerRadius,
                                float chamfer)
{
    juce::Path path;

    if (kind == BorderShapeKind::rounded)
    {
        path.addRoundedRectangle (bounds, juce::jmax (0.0f, cornerRadius));
        return path;
    }

    if (kind == BorderShapeKind::chamfered)
    {
        // The cut follows the width only, as the designs have always drawn it.
        const auto k = chamfer >= 0.0f ? juce::jmin (0.45f * bounds.getWidth(), chamfer) : 0.0f;
        const auto x = bounds.getX(), y = bounds.getY(), r = bounds.getRight(), b = bounds.getBottom();

        // Clockwise from the top edge, with two points per corner. For a width of 100 and a
        // chamfer of 60, k is 45, so the top edge keeps 10 units; the 0.45 factor stops the two
        // cuts from meeting.
        path.startNewSubPath (x + k, y);
        path.lineTo (r - k, y);
        path.lineTo (r, y + k);
        path.lineTo (r, b - k);
        path.lineTo (r - k, b);
        path.lineTo (x + k, b);
        path.lineTo (x, b - k);
        path.lineTo (x, y + k);
        path.closeSubPath();
        return path;
    }

    path.addRectangle (bounds);
    return path;
}
