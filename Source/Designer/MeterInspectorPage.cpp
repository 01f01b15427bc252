/*
 * Builds the inspector rows for one meter node and returns them sorted into sections. The shared
 * placement rows come first, then the two image rows under style and the range and channel rows
 * under control.
 */
#include "Designer/MeterInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>

InspectorSections createMeterSections (juce::ValueTree meter)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, meter);

    sections.style.add (createInspectorImageRow (meter, IDs::onImageName, IDs::onImagePath, "Load On Meter",
                                                 "Select the on meter image"));
    sections.style.add (createInspectorImageRow (meter, IDs::offImageName, IDs::offImagePath,
                                                 "Load Off Meter", "Select the off meter image"));

    // One slider row edits two properties, minReading and maxReading, both within -96 to 24 dB.
    sections.control.add (
        new juce::TwoValueSliderPropertyComponent (bindInspectorPropertyValue (meter, IDs::minReading),
                                                   bindInspectorPropertyValue (meter, IDs::maxReading),
                                                   "Meter Range (dB)", -96.0, 24.0, 1.0, 1.0, false));
    // The two lists are the same, so the text shown is also the text kept in linkID.
    sections.control.add (createInspectorChoiceRow (meter, IDs::linkID, "Meter Link", { "L Out", "R Out" },
                                                    { "L Out", "R Out" }));
    return sections;
}
