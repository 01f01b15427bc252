/*
 * Builds the inspector page of a keyboard node by filling the three row lists of an
 * InspectorSections: general, style and control. The rows are bound to properties of the node
 * passed in, and the finished sections are returned to the caller.
 */
#include "Designer/KeyboardInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>

InspectorSections createKeyboardSections (juce::ValueTree keyboard)
{
    InspectorSections sections;
    addBoundPlacementRows (keyboard, sections.general);

    // Captures the node by reference, which is enough because the lambda is used only while this
    // function runs.
    auto value = [&keyboard] (const juce::Identifier& id)
    { return bindInspectorPropertyValue (keyboard, id); };

    // The table's order is the order of the rows. It holds pointers to the identifiers, so nothing
    // is copied, and the loop dereferences each one to bind it.
    const std::pair<const juce::Identifier*, const char*> colours[] = {
        { &IDs::whiteNoteColor, "White key Color" }, { &IDs::blackNoteColor, "Black key Color" },
        { &IDs::lineColor, "Line Color" },           { &IDs::keyOverColor, "Key over Color" },
        { &IDs::keyDownColor, "Key Down Color" },    { &IDs::keynotMappedColor, "Key not mapped Color" },
    };

    for (const auto& [property, label] : colours)
        sections.style.add (new ColorSelectButton (value (*property), label));

    sections.style.add (new ThumbSliderPropertyComponent (value (IDs::keyWidth), "Key Size", 0.0, 1.0, 0.001,
                                                          1.0, false, {}));

    // Both ends of the range move on one slider, each move one undo step; MIDI notes only.
    sections.control.add (new juce::TwoValueSliderPropertyComponent (
        value (IDs::keyRangeStart), value (IDs::keyRangeEnd), "Keyboard Range", 0.0, 127.0, 1.0, 1.0, false));
    return sections;
}
