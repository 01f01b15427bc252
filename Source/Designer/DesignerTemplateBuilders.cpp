/*
 * Adds ready-made controls and labels to the canvas. Each function lets the canvas create the
 * component, takes the last child of the GUI tree as its node and sets properties on it directly.
 */
#include "Designer/DesignerTemplateBuilders.h"

#include "Assets/LabelNodes.h"
#include "Canvas/GUIView.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

namespace
{
// Written past the undo manager: the steps before would no longer match the tree.
void templateBuildersClearUndoHistory()
{
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();
}
} // namespace

void addCaptionedTemplateControl (GUIView& canvas, juce::ValueTree& guiTree, const juce::Identifier& type,
                                  int x, int y, const juce::String& linkID, const juce::String& caption,
                                  int captionOffset, int captionWidth)
{
    // Any type other than KNOB or FADER adds a button.
    if (type == IDs::KNOB)
        canvas.addKnob (x, y);
    else if (type == IDs::FADER)
        canvas.addFader (x, y);
    else
        canvas.addButton (x, y);

    // In an empty tree the index is -1 and getChild returns an invalid node, which fails the type
    // test below.
    auto last = guiTree.getChild (guiTree.getNumChildren() - 1);

    if (last.hasType (type))
        last.setProperty (IDs::linkID, canonicalParameterId (linkID), nullptr);

    if (caption.isNotEmpty())
    {
        // With y = 100 and an offset of 40 the caption sits at y = 140.
        auto label = createLabelNode (guiTree.getNumChildren(), 0, x, y + captionOffset, canvas.getWidth(),
                                      canvas.getHeight(), 9.0, caption);
        label.setProperty (IDs::w, captionWidth, nullptr);
        label.setProperty (IDs::h, 14, nullptr);
        // Appending creates only the node, so the canvas must then load it and refresh its order.
        guiTree.appendChild (label, nullptr);
        canvas.loadLabel (label);
        canvas.refreshComponentOrder();
    }

    templateBuildersClearUndoHistory();
}

void addTemplateLabel (GUIView& canvas, juce::ValueTree& guiTree, int x, int y, const juce::String& text)
{
    canvas.addLabel (x, y);
    auto last = guiTree.getChild (guiTree.getNumChildren() - 1);

    if (last.hasType (IDs::LABEL))
    {
        last.setProperty (IDs::text, text, nullptr);
        last.setProperty (IDs::fontHeight, 18.0, nullptr);
    }

    templateBuildersClearUndoHistory();
}
