/*
 * Builds a drop-down node's rows out of small lambdas layered on each other: bound ties a property
 * to the undo manager, wrapped adds an undo step named after the row, and text and colour make
 * whole rows. Text, switch and preset type rows use wrapped, while colour, typeface and link rows
 * take the bound value. The lambdas capture by reference, which holds because they are called only
 * while the page is being built.
 */
#include "Designer/DropDownInspectorPage.h"

#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/PanelChoiceRows.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/TypefaceChoiceProperty.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

InspectorSections createDropDownSections (juce::ValueTree dropDownNode)
{
    auto bound = [&dropDownNode] (const juce::Identifier& id)
    { return dropDownNode.getPropertyAsValue (id, KUndoManager::getInstance()); };
    auto wrapped = [&bound] (const juce::Identifier& id, const juce::String& name)
    { return PropertyRowUndoStep (name).wrap (bound (id)); };
    // The last two arguments make the field single-line and editable.
    auto text = [&wrapped] (const juce::Identifier& id, const juce::String& name, int maxChars)
    { return new juce::TextPropertyComponent (wrapped (id, name), name, maxChars, false, true); };
    auto colour = [&bound] (const juce::Identifier& id, const juce::String& name)
    { return new ColorSelectButton (bound (id), name); };

    InspectorSections sections;
    auto& general = sections.general;
    // Four characters allow at most 9999, or -999 with a sign.
    general.add (text (IDs::x, "X point", 4));
    general.add (text (IDs::y, "Y point", 4));
    general.add (text (IDs::w, "Width", 4));
    general.add (text (IDs::h, "Height", 4));
    general.add (createContainerTabChoiceProperty (dropDownNode).release());
    general.add (createInsidePanelChoiceProperty (dropDownNode).release());

    auto& style = sections.style;
    style.add (colour (IDs::bgColor, "Background Color"));
    style.add (colour (IDs::textColor, "Text Color"));
    style.add (colour (IDs::outlineColor, "Outline Color"));
    style.add (colour (IDs::arrowColor, "Arrow Color"));
    // The pop-up's background and hover colours are the ones the drop-down's menu is drawn with.
    style.add (colour (IDs::popupBackgroundColor, "Popup Color"));
    style.add (colour (IDs::popupTextColor, "Popup Text Color"));
    style.add (colour (IDs::popupHighlightColor, "Popup Hover Color"));
    style.add (colour (IDs::popupHighlightTextColor, "Popup Hover Text Color"));
    style.add (createTypefaceChoiceProperty (bound (IDs::dropDownTypeface), "Typeface").release());

    // Row order counts within a section, so this row comes last in General although Style was
    // filled before it.
    general.add (new juce::BooleanPropertyComponent (wrapped (IDs::centeredText, "Center Text On/Off"),
                                                     "Center Text On/Off", "On"));

    constexpr int dropDownPageChoiceKind = 2;
    auto& control = sections.control;
    control.add (
        new CategorizedChoicePropertyComponent (bound (IDs::linkID), "Control Link", dropDownPageChoiceKind));
    // Texts and values pair up by position: "Instrument" stores 0 and "FX Chain" stores 1.
    control.add (new juce::ChoicePropertyComponent (wrapped (IDs::presetType, "Preset Type"), "Preset Type",
                                                    { "Instrument", "FX Chain" }, { 0, 1 }));
    // Each of these two rows edits a whole list as one comma-separated string of up to 512
    // characters.
    control.add (text (IDs::dropdownPanelTargets, "Panel Names (comma-sep titles)", 512));
    control.add (text (IDs::dropdownItems, "Panel Display Labels (optional, comma-sep)", 512));
    return sections;
}
