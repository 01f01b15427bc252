/*
 * Queues layer deletions and asks about them one by one. requestDelete either deletes at once or
 * puts the layer's id in waitingIds; askNext shows a question for the first id that still needs
 * one, and answered acts on the reply and calls askNext again. The `asking` flag keeps a second
 * question from opening while one is shown.
 */
#include "Designer/LayerDeleteConfirmation.h"

#include "Canvas/GUIView.h"
#include "Common/Services/AppDialogs.h"
#include "Designer/LayerListModel.h"

LayerDeleteConfirmation::LayerDeleteConfirmation (GUIView& canvasToUse, AppDialogs& dialogsToUse)
    : canvas (canvasToUse)
    , dialogs (dialogsToUse)
{
}

juce::String LayerDeleteConfirmation::makeQuestionText (const juce::String& layerName, int componentCount)
{
    return "Delete layer " + layerName + " and its " + juce::String (componentCount) + " components?";
}

void LayerDeleteConfirmation::requestDelete (int position)
{
    const auto id = canvas.getLayerId (position);

    // A layer without an id counts as empty, so it is deleted right away by its position.
    if (LayerListModel::countComponentsOnLayer (canvas.getGuiNode(), id) == 0)
    {
        canvas.deleteLayer (position);
        return;
    }

    // The id stays in the queue until its question is answered, so asking again for the same layer
    // meanwhile adds no second question.
    waitingIds.addIfNotAlreadyThere (id);

    if (! asking)
        askNext();
}

int LayerDeleteConfirmation::findPosition (const juce::String& layerId) const
{
    for (int i = 0; i < canvas.countLayers(); ++i)
        if (canvas.getLayerId (i) == layerId)
            return i;

    return -1;
}

void LayerDeleteConfirmation::askNext()
{
    // Layers that vanished while waiting are dropped, and those that have lost their components
    // since are deleted without a question.
    while (! asking && ! waitingIds.isEmpty())
    {
        const auto id = waitingIds[0];
        const int position = findPosition (id);

        if (position < 0)
        {
            waitingIds.remove (0);
            continue;
        }

        const int count = LayerListModel::countComponentsOnLayer (canvas.getGuiNode(), id);

        if (count == 0)
        {
            waitingIds.remove (0);
            canvas.deleteLayer (position);
            continue;
        }

        AppDialogs::AlertRequest question;
        question.icon = juce::MessageBoxIconType::WarningIcon;
        question.title = "Delete Layer";
        question.message = makeQuestionText (canvas.getLayerName (position), count);
        question.buttons = { { "Delete", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                             { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };

        // Set before the dialog is shown: an answer that comes at once clears the flag inside
        // showAlert, and setting it afterwards would block the queue.
        asking = true;
        // The dialog may outlast this object; the weak reference then turns the answer into
        // nothing.
        juce::WeakReference<LayerDeleteConfirmation> safeThis (this);
        dialogs.showAlert (question,
                           [safeThis, id] (int answer)
                           {
                               if (auto* self = safeThis.get())
                                   self->answered (id, answer == 1);
                           });
        // The answer may have come at once, and asked the next question itself.
        return;
    }
}

void LayerDeleteConfirmation::answered (const juce::String& layerId, bool confirmed)
{
    // Must be cleared before askNext, whose loop does not run while it is set.
    asking = false;
    waitingIds.removeString (layerId);

    // The position is looked up afresh, as layers may have moved or gone while the question was
    // open.
    if (confirmed)
        if (const int position = findPosition (layerId); position >= 0)
            canvas.deleteLayer (position);

    askNext();
}
