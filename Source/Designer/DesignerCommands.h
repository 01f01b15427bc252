#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GUIView;

/**
    The designer workspace's command table and its nudges: undo and redo through the shared undo
    manager and four one-pixel moves of the selected component. The ids belong to the program's
    one command-id space, where the main component lists the same numbers for its own entries.
    Also tells which key presses are the workspace's zoom keys.
*/
class DesignerCommands
{
public:
    enum CommandIDs : juce::CommandID
    {
        undo = 21,
        redo = 22,
        nudgeUp = 29,
        nudgeDown = 30,
        nudgeLeft = 31,
        nudgeRight = 32
    };

    enum class ZoomKey
    {
        none,
        fit,
        zoomIn,
        zoomOut
    };

    /** The workspace's GUI node, read on each use; the canvas is asked for each time, since the
        workspace replaces it. */
    DesignerCommands (const juce::ValueTree& guiNode, std::function<GUIView*()> canvasGetter);

    static void getAllCommands (juce::Array<juce::CommandID>& commands);
    static void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info);
    /** Undo and redo always report success; a nudge reports failure when nothing is selected,
        the selection matches no component or there is no canvas. Other ids are not handled. */
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info);

    /** Moves the selected component one pixel in one undo step named "Nudging component"; the
        component's origin stays on the canvas. */
    bool nudge (juce::CommandID direction);

    /** Ctrl+0, Ctrl+= and Ctrl+-, with exactly that modifier. */
    static ZoomKey getZoomKey (const juce::KeyPress& key);

private:
    const juce::ValueTree& guiNode;
    std::function<GUIView*()> getCanvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignerCommands)
};
