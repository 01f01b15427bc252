/*
 * Builds the inspector rows of an EQ display node: placement under general, and the drawing
 * switches with the display mode under control.
 */
#include "Designer/VisualEQInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorPageRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createVisualEQSections (juce::ValueTree visualEQ)
{
    InspectorSections sections;
    addBoundPlacementRows (visualEQ, sections.general);

    auto toggle = [&visualEQ] (const juce::Identifier& property, const char* label)
    { return createBoundBooleanRow (visualEQ, property, label, {}).release(); };

    auto& control = sections.control;
    control.add (toggle (IDs::useOpenGL, "Use OpenGL"));
    // The value is the number at the label's position, so "Graphic" stands for 1. Reordering one
    // list without the other would change what existing designs mean.
    control.add (createInspectorChoiceRow (visualEQ, IDs::displayMode, "Display Mode",
                                           { "Parametric", "Graphic", "Both" }, { 0, 1, 2 }));
    control.add (toggle (IDs::showSpectrum, "Show Spectrum"));
    control.add (toggle (IDs::showPostEQ, "Show Post EQ"));
    control.add (toggle (IDs::enableGlow, "Enable Glow"));
    control.add (toggle (IDs::enableGradient, "Enable Gradient"));
    return sections;
}
