/*
 * Builds the rows for a step sequencer node: placement in General, lane link and step count in
 * Control, and drawing style, colour, opacity and border in Style. It takes its colour names from
 * the pattern grid page, so a change to that list reaches both pages.
 */
#include "Designer/StepSequencerInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Designer/PatternGridInspectorPage.h"

#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>

InspectorSections createStepSequencerSections (juce::ValueTree sequencer)
{
    InspectorSections sections;
    addBoundPlacementRows (sequencer, sections.general);

    // Makes a choice row whose values are the shown texts, so rewording an entry also changes what
    // is stored. It captures the node by reference and is called only within this function.
    auto textChoice =
        [&sequencer] (const juce::Identifier& property, const char* label, const juce::StringArray& texts)
    {
        juce::Array<juce::var> values;

        for (const auto& text : texts)
            values.add (text);

        return createInspectorChoiceRow (sequencer, property, label, texts, values);
    };

    // Only the arpeggiator lanes: a sequencer drives no drum voice.
    juce::StringArray laneTexts;
    juce::Array<juce::var> laneValues;

    // Texts and values grow together, which keeps each friendly name at the same index as its link
    // id.
    for (const auto& id : getArpLaneLinkIDs())
    {
        laneTexts.add (friendlyArpLaneName (id));
        laneValues.add (id);
    }

    sections.control.add (
        createInspectorChoiceRow (sequencer, IDs::linkID, "Lane Data Link", laneTexts, laneValues));
    sections.control.add (
        createInspectorChoiceRow (sequencer, IDs::numSteps, "Steps", { "8", "16", "32" }, { 8, 16, 32 }));

    sections.style.add (textChoice (IDs::sequencerType, "Lane Style",
                                    { "Bar", "Bipolar Bar", "Grid", "Block", "Gate", "Tie", "Diamond" }));
    sections.style.add (textChoice (IDs::stepColor, "Lane Color", getSequencerLaneColourNames()));
    sections.style.add (
        new ThumbSliderPropertyComponent (bindInspectorPropertyValue (sequencer, IDs::stepOpacity),
                                          "Lane Opacity", 0.0, 100.0, 1.0, 1.0, false, "%"));
    addBoundBorderRows (sequencer, sections.style);
    return sections;
}
