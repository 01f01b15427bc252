/*
 * Keeps the designer's commands in one constant table and runs them. Listing, describing and
 * performing read the same rows, so a command's id, texts and default key are set in one place.
 * perform passes undo and redo to the shared undo functions and turns the remaining rows into a
 * direction for nudge, which reads the selection from the GUI node, finds the component's node
 * through the canvas and writes one coordinate. getZoomKey stands apart and only classifies a key
 * press.
 */
#include "Designer/DesignerCommands.h"

#include "Canvas/GUIView.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
// modifiers holds ModifierKeys flags joined with |, and 0 means the bare key.
struct DesignerCommandsRow
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    int keyCode;
    int modifiers;
};

// JUCE maps commandModifier to Ctrl on Windows and Linux and to Cmd on macOS.
constexpr int designerCommandsCtrl = juce::ModifierKeys::commandModifier;

// Undo and redo are reported active: a key bound to an inactive command is refused with a beep.
const DesignerCommandsRow designerCommandsTable[] = {
    { DesignerCommands::undo, "Undo", "Undo last change", "Menu", 'z', designerCommandsCtrl },
    { DesignerCommands::redo, "Redo", "Redo last change", "Menu", 'z',
      designerCommandsCtrl | juce::ModifierKeys::shiftModifier },
    { DesignerCommands::nudgeUp, "NudgeUp", "Nudge the selected component up by 1 pixel", "Nudges",
      juce::KeyPress::upKey, 0 },
    { DesignerCommands::nudgeDown, "NudgeDown", "Nudge the selected component down by 1 pixel", "Nudges",
      juce::KeyPress::downKey, 0 },
    { DesignerCommands::nudgeLeft, "NudgeLeft", "Nudge the selected component left by 1 pixel", "Nudges",
      juce::KeyPress::leftKey, 0 },
    { DesignerCommands::nudgeRight, "NudgeRight", "Nudge the selected component right by 1 pixel", "Nudges",
      juce::KeyPress::rightKey, 0 },
};

// The pointer leads into the constant table, so it stays valid; an unknown id gives null.
const DesignerCommandsRow* findDesignerCommandsRow (juce::CommandID id)
{
    for (const auto& row : designerCommandsTable)
        if (row.id == id)
            return &row;

    return nullptr;
}
} // namespace

DesignerCommands::DesignerCommands (const juce::ValueTree& gui, std::function<GUIView*()> canvasGetter)
    : guiNode (gui)
    , getCanvas (std::move (canvasGetter))
{
}

void DesignerCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : designerCommandsTable)
        commands.add (row.id);
}

void DesignerCommands::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    const auto* row = findDesignerCommandsRow (commandID);

    if (row == nullptr)
        return;

    // Flags of 0 leave the isDisabled bit clear, which is what reports the command as active.
    info.setInfo (row->shortName, row->description, row->category, 0);
    info.addDefaultKeypress (row->keyCode, juce::ModifierKeys (row->modifiers));
}

bool DesignerCommands::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    const auto* row = findDesignerCommandsRow (info.commandID);

    if (row == nullptr)
        return false;

    if (row->id == undo)
    {
        undoLastTransaction();
        return true;
    }

    if (row->id == redo)
    {
        redoLastTransaction();
        return true;
    }

    // The short name picks the direction.
    const juce::String name (row->shortName);
    // Any other name falls through to nudgeRight, so a new table row that is not a nudge needs its
    // own branch above this.
    const juce::CommandID direction = name == "NudgeUp"     ? nudgeUp
                                      : name == "NudgeDown" ? nudgeDown
                                      : name == "NudgeLeft" ? nudgeLeft
                                                            : nudgeRight;
    return nudge (direction);
}

bool DesignerCommands::nudge (juce::CommandID direction)
{
    // A missing property reads as 0 and counts as no selection.
    const int selected = guiNode.getProperty (IDs::selectedComp, 0);

    if (selected <= 0)
        return false;

    auto* canvas = getCanvas != nullptr ? getCanvas() : nullptr;

    if (canvas == nullptr)
        return false;

    auto node = canvas->findComponentNode (selected);

    if (! node.isValid())
        return false;

    // Opened only after every check has passed, so a refused nudge starts no transaction.
    beginUndoTransaction ("Nudging component");

    // Only the origin is kept on the canvas; the component's size is not considered.
    const bool vertical = direction == nudgeUp || direction == nudgeDown;
    const auto& property = vertical ? IDs::y : IDs::x;
    const int value = node.getProperty (property, 0);
    const int limit = vertical ? canvas->getHeight() : canvas->getWidth();
    const bool towardsOrigin = direction == nudgeUp || direction == nudgeLeft;
    const int moved = towardsOrigin ? value - 1 : value + 1;
    // The limit is exclusive. On a canvas 800 wide, x = 798 moves right to 799, but from 799 the
    // result 800 is not below 800 and x stays. Towards the origin, 0 would become -1 and stays 0.
    // An origin already outside can still be moved back.
    const int newValue = (towardsOrigin ? moved >= 0 : moved < limit) ? moved : value;

    node.setProperty (property, newValue, KUndoManager::getInstance());
    // A nudge stopped at the edge also counts as performed.
    return true;
}

DesignerCommands::ZoomKey DesignerCommands::getZoomKey (const juce::KeyPress& key)
{
    // A text character of 0 matches any other in a KeyPress comparison, so key code and modifiers
    // decide; Ctrl+Shift+= is not a zoom key.
    const juce::ModifierKeys ctrl (juce::ModifierKeys::commandModifier);

    if (key == juce::KeyPress ('0', ctrl, 0))
        return ZoomKey::fit;

    if (key == juce::KeyPress ('=', ctrl, 0))
        return ZoomKey::zoomIn;

    if (key == juce::KeyPress ('-', ctrl, 0))
        return ZoomKey::zoomOut;

    return ZoomKey::none;
}
