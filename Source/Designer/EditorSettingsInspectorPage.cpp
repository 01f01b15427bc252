/*
 * Builds the rows that edit the designer's grid and snapping properties on the GUI node, in the
 * order they are added.
 */
#include "Designer/EditorSettingsInspectorPage.h"

#include "Common/PropertyRows/InspectorBoundRows.h"

#include <Parameters/Identifiers.h>

juce::Array<juce::PropertyComponent*> createEditorSettingsRows (juce::ValueTree gui)
{
    juce::Array<juce::PropertyComponent*> rows;
    // Both helpers release the row from its smart pointer into a plain array that deletes nothing,
    // so each row has to be taken over by the caller. They capture by reference and are used only
    // inside this function.
    auto onOff = [&gui, &rows] (const juce::Identifier& id, const juce::String& label)
    { rows.add (createBoundBooleanRow (gui, id, label, {}).release()); };
    auto pixels = [&gui, &rows] (const juce::Identifier& id, const juce::String& label)
    { rows.add (createBoundTextRow (gui, id, label, 4, false).release()); };

    onOff (IDs::editorShowGrid, "Show Grid");
    onOff (IDs::editorDarkGrid, "Dark Grid");
    pixels (IDs::editorGridW, "Grid Width");
    pixels (IDs::editorGridH, "Grid Height");
    pixels (IDs::editorGridOffsetX, "Horizontal Offset");
    pixels (IDs::editorGridOffsetY, "Vertical Offset");
    onOff (IDs::editorSnapToGrid, "Snapping On/Off");
    onOff (IDs::editorSnapToRight, "Snap to Right");
    onOff (IDs::editorSnapToBottom, "Snap to Bottom");
    return rows;
}
