/*
 * Builds the inspector rows for a pattern grid: placement, border, step and lane counts, then one
 * group of rows per lane. Each choice row gets two parallel lists, the texts to show and the
 * values behind them, matched by position. A lane's settings are flat properties of the grid node,
 * named by makeLanePropertyKey from the lane number and a suffix. The finished lists go back to
 * UIEditor, which moves the rows into its property panel.
 */
#include "Designer/PatternGridInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>

namespace
{
// Equals the largest entry of the Lanes row, so each count offered there gets all its groups.
constexpr int patternGridPageMaxLaneGroups = 16;

// Makes the value list for rows whose stored value is the shown text itself, as with colours and
// styles.
juce::Array<juce::var> patternGridPageTextValues (const juce::StringArray& texts)
{
    juce::Array<juce::var> values;

    for (const auto& text : texts)
        values.add (text);

    return values;
}

// The drum voices first, their link id in brackets, then the arpeggiator lanes.
void patternGridPageLaneLinks (juce::StringArray& texts, juce::Array<juce::var>& values)
{
    // The position is the voice number in the link id: "Kick" becomes "Kick (drum:0)" and "FX"
    // becomes "FX (drum:7)". New voices belong at the end, as an insertion would move the later
    // names to other ids.
    const char* drums[] = { "Kick", "Snare", "Clap", "Hat", "OH Hat", "Tom", "Perc", "FX" };

    for (int voice = 0; voice < (int) std::size (drums); ++voice)
    {
        const auto id = "drum:" + juce::String (voice);
        texts.add (juce::String (drums[voice]) + " (" + id + ")");
        values.add (id);
    }

    // Must follow the order of getArpLaneLinkIDs() and hold a name for each id, because the loop
    // below runs to the number of ids and indexes both lists with it.
    const char* arpLanes[] = { "Arp Pitch", "Arp Velocity", "Arp Gate", "Arp Probability", "Arp Ratchet" };
    const auto& ids = getArpLaneLinkIDs();

    for (int lane = 0; lane < ids.size(); ++lane)
    {
        texts.add (arpLanes[lane]);
        values.add (ids[lane]);
    }
}
} // namespace

const juce::StringArray& getSequencerLaneColourNames()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The lane colour rows use these texts as values too, so renaming one also changes what is
    // stored.
    static const juce::StringArray names{
        "Orange", "Blue", "Pink", "Cyan", "Yellow", "Green", "Purple", "Red"
    };
    return names;
}

int getPatternGridLaneGroupCount (const juce::ValueTree& grid)
{
    // A count of 12 gives 12 groups, 40 gives 16, and 0 or -3 gives 1.
    const int lanes = (int) grid.getProperty (IDs::numLanes, 8);
    return lanes > 0 ? juce::jmin (lanes, patternGridPageMaxLaneGroups) : 1;
}

InspectorSections createPatternGridSections (juce::ValueTree grid)
{
    InspectorSections sections;
    addBoundPlacementRows (grid, sections.general);
    addBoundBorderRows (grid, sections.style);

    auto& control = sections.control;
    control.add (createInspectorChoiceRow (grid, IDs::numSteps, "Steps", { "8", "16", "32" }, { 8, 16, 32 }));
    control.add (
        createInspectorChoiceRow (grid, IDs::numLanes, "Lanes", { "4", "8", "12", "16" }, { 4, 8, 12, 16 }));

    // Filled once before the loop, since the same links are offered for each lane.
    juce::StringArray linkTexts;
    juce::Array<juce::var> linkValues;
    patternGridPageLaneLinks (linkTexts, linkValues);

    const juce::StringArray modeTexts{ "Step (bars)", "Sample lane", "Drum lane" };
    const juce::Array<juce::var> modeValues{ "step", "sample", "drum" };
    const juce::StringArray styles{ "Bar", "Block", "Gate" };
    const auto& colours = getSequencerLaneColourNames();

    for (int lane = 0; lane < getPatternGridLaneGroupCount (grid); ++lane)
    {
        const auto label = "Lane " + juce::String (lane + 1);
        // Takes the zero-based lane, while the label counts from one: the rows called "Lane 1"
        // edit the properties of lane 0.
        auto key = [lane] (const char* suffix)
        { return juce::Identifier (makeLanePropertyKey (lane, suffix)); };

        // The label and the sample name come from the canvas; shown here, never typed into.
        control.add (new juce::TextPropertyComponent (bindInspectorPropertyValue (grid, key ("_label")),
                                                      label + " Label", 32, false, false));
        control.add (
            createInspectorChoiceRow (grid, key ("_linkID"), label + " Data Link", linkTexts, linkValues));
        control.add (createInspectorChoiceRow (grid, key ("_mode"), label + " Mode", modeTexts, modeValues));
        control.add (new juce::TextPropertyComponent (bindInspectorPropertyValue (grid, key ("_sampleName")),
                                                      label + " Sample", 64, false, false));

        sections.style.add (createInspectorChoiceRow (grid, key ("_color"), label + " Color", colours,
                                                      patternGridPageTextValues (colours)));
        // Opacity is edited on a scale of 0 to 100, not 0 to 1.
        sections.style.add (
            new ThumbSliderPropertyComponent (bindInspectorPropertyValue (grid, key ("_opacity")),
                                              label + " Opacity", 0.0, 100.0, 1.0, 1.0, false, "%"));
        sections.style.add (createInspectorChoiceRow (grid, key ("_style"), label + " Style", styles,
                                                      patternGridPageTextValues (styles)));
    }

    return sections;
}
