/*
 * Builds the inspector page of a knob node. Placement rows come first, then the film strip and
 * rotary rows in the style list, and last the link rows, into which the hard stop rows are handed
 * as a callback. The value lambda binds a property of the knob wherever a control needs one.
 */
#include "Designer/KnobInspectorPage.h"

#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>

InspectorSections createKnobSections (juce::ValueTree knob, const juce::ValueTree& preset,
                                      const juce::ValueTree& gui)
{
    InspectorSections sections;
    addInspectorPlacementRows (sections, knob);

    auto value = [&knob] (const juce::Identifier& id) { return bindInspectorPropertyValue (knob, id); };

    // The button is bound to the size properties as well as to the image name and path. It shares
    // frameHeight with the text row below, so both work on one property.
    sections.style.add (new LoadImageButton (value (IDs::stripImageName), value (IDs::stripImagePath),
                                             value (IDs::frameHeight), value (IDs::imageWidth),
                                             value (IDs::w), value (IDs::h), "Load film-strip knob", true,
                                             "Select a film strip knob image", value (IDs::numFrames)));
    sections.style.add (createInspectorTextRow (knob, IDs::frameHeight, "Frame Height", 4));
    sections.style.add (new ThumbSliderPropertyComponent (value (IDs::rotaryStartAngle), "Rotary Start",
                                                          -360.0, 360.0, 1.0, 1.0, false, " deg"));
    // The sweep begins at 1 degree, not 0, so the slider cannot set a knob without travel; the
    // start angle may be negative.
    sections.style.add (new ThumbSliderPropertyComponent (value (IDs::rotarySweepAngle), "Rotary Sweep", 1.0,
                                                          360.0, 1.0, 1.0, false, " deg"));

    // The callback holds references to `knob` and `value`, which end with this function, so it may
    // be called only before createKnobSections returns and must not be kept.
    addInspectorLinkRows (
        sections, knob, preset, gui, -1,
        [&knob, &value] (InspectorSections& s)
        {
            s.control.add (createInspectorBooleanRow (knob, IDs::knobHardStops, "Enable Hard Stops", {}));
            s.control.add (new ThumbSliderPropertyComponent (value (IDs::knobHardStart), "Hard Start", 0.0,
                                                             1.0, 0.001, 1.0, false, {}));
            s.control.add (new ThumbSliderPropertyComponent (value (IDs::knobHardStop), "Hard Stop", 0.0, 1.0,
                                                             0.001, 1.0, false, {}));
        });
    return sections;
}
