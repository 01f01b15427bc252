/*
 * Builds the inspector page of a label node and the list of links it can choose from. Small
 * lambdas stack on each other: `bound` ties a property to the undo manager, `wrapped` adds an undo
 * step named after the row, and `text` and `onOff` make whole rows from that. The rows go into the
 * general, style and control lists, whose order is the order on the page.
 */
#include "Designer/LabelInspectorPage.h"

#include "Designer/ButtonInspectorPage.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/PanelChoiceRows.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Common/PropertyRows/TypefaceChoiceProperty.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

void buildLabelLinkChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues)
{
    // A label offers the links a button offers.
    buildButtonLinkChoices (itemTexts, itemValues);
}

InspectorSections createLabelSections (juce::ValueTree labelNode)
{
    // Passing the undo manager makes edits through the returned Value undoable; with a null one
    // they would change the node for good.
    auto bound = [&labelNode] (const juce::Identifier& id)
    { return labelNode.getPropertyAsValue (id, KUndoManager::getInstance()); };
    // The row's name doubles as the name given to its undo step. The font slider, typeface and
    // text colour rows use `bound` directly and get no such wrapper here.
    auto wrapped = [&bound] (const juce::Identifier& id, const juce::String& name)
    { return PropertyRowUndoStep (name).wrap (bound (id)); };
    // Returns a bare pointer, so the result has to go straight into a section list that takes it
    // over.
    auto text =
        [&wrapped] (const juce::Identifier& id, const juce::String& name, int maxChars, bool multiLine)
    { return new juce::TextPropertyComponent (wrapped (id, name), name, maxChars, multiLine, true); };
    auto onOff = [&wrapped] (const juce::Identifier& id, const juce::String& name)
    { return new juce::BooleanPropertyComponent (wrapped (id, name), name, "On"); };

    InspectorSections sections;
    auto& general = sections.general;
    general.add (text (IDs::x, "X point", 4, false));
    general.add (text (IDs::y, "Y point", 4, false));
    general.add (text (IDs::w, "Width", 4, false));
    general.add (text (IDs::h, "Height", 4, false));
    general.add (createContainerTabChoiceProperty (labelNode).release());
    general.add (createInsidePanelChoiceProperty (labelNode).release());
    // The only multi-line text on the page, with room for 500 characters against 64 for each of
    // the dynamic texts.
    general.add (text (IDs::text, "Label text", 500, true));
    general.add (onOff (IDs::dynamicTextEnabled, "Dynamic On/Off Text"));
    general.add (text (IDs::dynamicTextOn, "Text When On", 64, false));
    general.add (text (IDs::dynamicTextOff, "Text When Off", 64, false));

    sections.style.add (new ThumbSliderPropertyComponent (bound (IDs::fontHeight), "Font Height", 5.0, 72.0,
                                                          1.0, 1.0, false, " points"));
    sections.style.add (createTypefaceChoiceProperty (bound (IDs::labelTypeface), "Typeface").release());
    sections.style.add (new ColorSelectButton (bound (IDs::textColor), "Text Color"));

    // Two parallel arrays: item i shows linkTexts[i] and stores linkValues[i] in linkID.
    // ChoicePropertyComponent expects them to be of equal length, so an entry must be added to
    // both.
    juce::StringArray linkTexts;
    juce::Array<juce::var> linkValues;
    buildLabelLinkChoices (linkTexts, linkValues);
    sections.control.add (new juce::ChoicePropertyComponent (wrapped (IDs::linkID, "Control Link"),
                                                             "Control Link", linkTexts, linkValues));
    sections.control.add (onOff (IDs::toggle, "Toggle Mode"));
    sections.control.add (onOff (IDs::toggleState, "ON/OFF View"));
    sections.control.add (createOpensPanelChoiceProperty (labelNode).release());
    return sections;
}
