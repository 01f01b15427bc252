/*
 * Builds the inspector rows of a vendor button node: position, container, panel and vendor texts
 * under general, colours under style and the shown state under control. The row helpers return
 * owning pointers, and release() gives up that ownership as the row goes into its section.
 */
#include "Designer/VendorButtonInspectorPage.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"

#include <Parameters/Identifiers.h>

InspectorSections createVendorButtonSections (juce::ValueTree vendorButton)
{
    InspectorSections sections;
    auto& general = sections.general;
    addBoundPositionRows (vendorButton, general);
    general.add (createContainerTabChoiceProperty (vendorButton).release());
    general.add (createInsidePanelChoiceProperty (vendorButton).release());
    general.add (createBoundTextRow (vendorButton, IDs::vendorName, "Vendor Name", 500, true).release());
    general.add (createBoundTextRow (vendorButton, IDs::vendorUrl, "Vendor URL", 2000, true).release());

    // Captures by reference, so it may run only before this function returns. Colour rows are
    // added in the order of the calls below.
    auto colour = [&vendorButton, &sections] (const juce::Identifier& id, const juce::String& label)
    { sections.style.add (new ColorSelectButton (bindInspectorPropertyValue (vendorButton, id), label)); };
    colour (IDs::buttonOffColor, "Button Off Color");
    colour (IDs::buttonOnColor, "Button On Color");
    colour (IDs::textOffColor, "Text Off Color");
    colour (IDs::textOnColor, "Text On Color");
    colour (IDs::borderColor, "Border Color");

    sections.control.add (
        createBoundBooleanRow (vendorButton, IDs::toggleState, "ON/OFF View", "On").release());
    return sections;
}
