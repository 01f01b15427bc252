/*
 * Builds a button node's rows and the list of targets its link row offers. buildButtonLinkChoices
 * fills two parallel arrays, shown text and stored value, and createButtonSections hands both to
 * the choice row bound to linkID. Fixed browser and preset actions come first, followed by the
 * switches found in the parameter table.
 */
#include "Designer/ButtonInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"

#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

// Appends without clearing, so pass empty arrays. Entry i of one array belongs to entry i of the
// other, which is why both are filled only through the add lambda.
void buildButtonLinkChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues)
{
    auto add = [&] (const juce::String& text, const juce::String& value)
    {
        itemTexts.add (text);
        itemValues.add (value);
    };

    // The braces make an empty string, not a void var, because add takes its value as a String.
    add ("None", {});
    add ("toggleExpansionBrowser", "toggleExpansionBrowser");
    add ("togglePresetBrowser", "togglePresetBrowser");
    add ("Preset Previous", "presetPrevious");
    add ("Preset Next", "presetNext");

    // The pseudo-parameters behind the preset parameters are never links.
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterKind (i) == kParameterKindSwitch)
            add (getParameterDisplayName (i), getParameterIdentifier (i).toString());
}

InspectorSections createButtonSections (juce::ValueTree button)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, button);

    sections.style.add (createInspectorImageRow (button, IDs::onImageName, IDs::onImagePath, "Load On Button",
                                                 "Select a button image for the ON position"));
    sections.style.add (createInspectorImageRow (button, IDs::offImageName, IDs::offImagePath,
                                                 "Load Off Button",
                                                 "Select a button image for the OFF position"));

    sections.control.add (createInspectorBooleanRow (button, IDs::toggle, "Toggle Mode", "On"));
    sections.control.add (createInspectorBooleanRow (button, IDs::toggleState, "ON/OFF View", "On"));
    sections.control.add (createOpensPanelChoiceProperty (button).release());

    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildButtonLinkChoices (texts, values);
    sections.control.add (createInspectorChoiceRow (button, IDs::linkID, "Control Link", texts, values));
    return sections;
}
