/*
 * Builds the inspector rows of a VU meter node in three groups: placement first, then the film
 * strip under style, then level range and output link under control. Rows get their property from
 * the node passed in, so each added row needs an identifier of that node.
 */
#include "Designer/VUMeterInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>

InspectorSections createVUMeterSections (juce::ValueTree vuMeter)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, vuMeter);

    // Captures the node by reference, which holds because the lambda is called only while this
    // function runs.
    auto value = [&vuMeter] (const juce::Identifier& id) { return bindInspectorPropertyValue (vuMeter, id); };

    sections.style.add (new LoadImageButton (value (IDs::stripImageName), value (IDs::stripImagePath),
                                             value (IDs::frameHeight), value (IDs::imageWidth),
                                             value (IDs::w), value (IDs::h), "Load film-strip meter", true,
                                             "Select a film strip meter image", value (IDs::numFrames)));
    sections.style.add (createInspectorTextRow (vuMeter, IDs::frameHeight, "Frame Height", 4));

    sections.control.add (new juce::TwoValueSliderPropertyComponent (
        value (IDs::minReading), value (IDs::maxReading), "Meter Range (dB)", -96.0, 24.0, 1.0, 1.0, false));
    // Labels and values are the same strings, so linkID holds the text and not an index.
    sections.control.add (createInspectorChoiceRow (vuMeter, IDs::linkID, "Meter Link", { "L Out", "R Out" },
                                                    { "L Out", "R Out" }));
    return sections;
}
