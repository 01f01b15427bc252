/*
 * Builds the rows for a static image node. Position, size and image rows use values that report a
 * change synchronously, while the colour sliders go through the common inspector binding. Writes
 * through the synchronous values are recorded by the shared undo manager.
 */
#include "Designer/StaticImageInspectorPage.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

InspectorSections createStaticImageSections (juce::ValueTree staticImage)
{
    // The last argument, true, makes the value notify its listeners inside the property change
    // instead of in a later message. The lambdas here capture the parameter by reference, so they
    // may be used only until this function returns.
    auto synced = [&staticImage] (const juce::Identifier& id)
    { return staticImage.getPropertyAsValue (id, KUndoManager::getInstance(), true); };
    // The field takes at most four characters, so typed input ranges from -999 to 9999. The label
    // also names the undo step.
    auto position = [&synced] (const juce::Identifier& id, const juce::String& label)
    {
        return new juce::TextPropertyComponent (PropertyRowUndoStep (label).wrap (synced (id)), label, 4,
                                                false, true);
    };

    InspectorSections sections;
    auto& general = sections.general;
    general.add (position (IDs::x, "X point"));
    general.add (position (IDs::y, "Y point"));
    general.add (position (IDs::w, "Width"));
    general.add (position (IDs::h, "Height"));
    general.add (
        createBoundBooleanRow (staticImage, IDs::lockAspectRatio, "Lock Aspect Ratio", "On").release());
    general.add (createContainerTabChoiceProperty (staticImage).release());
    general.add (createInsidePanelChoiceProperty (staticImage).release());

    auto& style = sections.style;
    // Receives the same width and height properties as the rows above, next to the image's name
    // and path.
    style.add (new LoadImageButton (synced (IDs::staticImageName), synced (IDs::staticImagePath), {}, {},
                                    synced (IDs::w), synced (IDs::h), "Load Image", false, "Select an image",
                                    {}));
    // The toggle reads "Off" in both states.
    style.add (
        createBoundBooleanRow (staticImage, IDs::hueSaturationOn, "Hue/Saturation On", "Off").release());
    auto value = [&staticImage] (const juce::Identifier& id)
    { return bindInspectorPropertyValue (staticImage, id); };
    style.add (new ThumbSliderPropertyComponent (value (IDs::hue), "Hue", 0.0, 100.0, 0.1, 1.0, false, {}));
    style.add (new ThumbSliderPropertyComponent (value (IDs::saturation), "Saturation", 0.0, 100.0, 0.1, 1.0,
                                                 false, {}));
    // Lightness runs both ways from 0, unlike hue and saturation, which start at 0.
    style.add (new ThumbSliderPropertyComponent (value (IDs::lightness), "Lightness", -100.0, 100.0, 0.1, 1.0,
                                                 false, {}));

    sections.control.add (createOpensPanelChoiceProperty (staticImage).release());
    return sections;
}
