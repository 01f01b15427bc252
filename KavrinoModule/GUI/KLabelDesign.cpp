/*
 * Ties a LABEL node to its inner KLabel in the designer and handles the mouse on it. The
 * constructor builds only the menu; the label exists after updateLabel(), and later node changes
 * arrive in nodePropertyChanged(), which either swaps the text or rebuilds the label. A live press
 * flips toggleState in the node first and tells the listeners afterwards. Outside live mode a
 * double-click opens a modal box whose answer reaches applyEditResult() and becomes an undoable
 * step.
 */
#include "KLabelDesign.h"

#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ListenerCalls.h"
#include "Parameters/TreeValues.h"

KLabelDesign::Settings KLabelDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Move label";
    s.ignoreLeftPressWhileLive = true;
    s.rightPressSelects = false;
    s.altCompletesPendingLink = true;
    s.selectedCompWithUndo = false;
    s.dragsWhileLive = false;
    s.snapToGrid = true;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.dismissMenusAfterResult = true;
    return s;
}

KLabelDesign::KLabelDesign (const juce::ValueTree& labelNode)
    : DesignWrapper (labelNode, makeSettings())
{
    // Built here because the base constructor cannot reach this class's override of
    // createContextMenu(); in this body the call resolves to it.
    contextMenu = createContextMenu();
}

// Deletes a box that is still open. Should its modal callback run later, it finds its SafePointer
// null and returns.
KLabelDesign::~KLabelDesign() { editWindow.reset(); }

juce::PopupMenu KLabelDesign::createContextMenu() { return createDuplicateRemoveMenu ("Label"); }

void KLabelDesign::requestDuplicate()
{
    // Copied into the callback by value, so each listener gets the same index even if an earlier
    // one changes the node.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateLabel (compIndex); });
}

juce::String KLabelDesign::getDisplayText() const { return KLabel::getDisplayText (node); }

void KLabelDesign::setLiveMode (bool shouldBeLive) { liveMode = shouldBeLive; }

void KLabelDesign::setLabelIndex (int index) { node.setProperty (IDs::labelIndex, index, nullptr); }

void KLabelDesign::updateLabel()
{
    auto fresh = std::make_unique<KLabel>();
    fresh->showNode (node);
    label = installRuntimeControl (std::move (fresh));
    // Set again once the label is installed, because mouseDown() below depends on presses passing
    // through the label to the wrapper.
    label->setInterceptsMouseClicks (false, false);

    const auto sizeOf = [this] (const juce::Identifier& name, const juce::Identifier& olderName, int current)
    {
        // The newer name wins whenever it is present, whatever it holds: w = 0 beside width = 200
        // gives 0, not 200. The current size is used only when both names are missing.
        if (node.hasProperty (name))
            return readInt (node, name);

        return node.hasProperty (olderName) ? readInt (node, olderName) : current;
    };

    const auto w = sizeOf (IDs::w, IDs::width, getWidth());
    const auto h = sizeOf (IDs::h, IDs::height, getHeight());

    // One unusable side is enough for both to be written. A wrapper of 0 x 0 with the default font
    // height of 24 becomes 120 wide and 24 + 8 = 32 high; a wrapper that is already larger keeps
    // its size.
    if (w <= 0 || h <= 0)
    {
        // Written without undo, so filling in a size adds no step to the user's undo history.
        node.setProperty (IDs::w, juce::jmax (getWidth(), 120), nullptr);
        node.setProperty (
            IDs::h, juce::jmax (getHeight(), roundToWhole (KLabel::getFontHeight (node) + 8.0f)), nullptr);
    }

    // Called directly because the new label needs laying out even when the wrapper's own size has
    // not changed.
    resized();
}

void KLabelDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // These properties change only the words, so the existing label is kept. A change of the fixed
    // text takes the other branch and rebuilds the label.
    if (property == IDs::toggleState || property == IDs::componentValue ||
        property == IDs::dynamicTextEnabled || property == IDs::dynamicTextOn ||
        property == IDs::dynamicTextOff)
    {
        // The label is still null if a property changes between construction and the first
        // updateLabel().
        if (label != nullptr)
            label->setText (getDisplayText(), juce::dontSendNotification);
    }
    else if (property == IDs::text || property == IDs::fontHeight || property == IDs::textColor ||
             property == IDs::labelTypeface)
    {
        updateLabel();
    }
}

void KLabelDesign::mouseDown (const juce::MouseEvent& e)
{
    if (! liveMode)
    {
        DesignWrapper::mouseDown (e);
        return;
    }

    // Either property is enough to make the label respond; with both empty, a live press leaves
    // the node untouched.
    if (node[IDs::panelId].toString().isEmpty() && node[IDs::linkID].toString().isEmpty())
        return;

    // The new state and the index are read before the write below, since node listeners run inside
    // setProperty() and one of them may delete this wrapper.
    const auto newState = ! (bool) node.getProperty (IDs::toggleState, false);
    const auto compIndex = getCompIndex();
    juce::Component::SafePointer<KLabelDesign> safeThis (this);

    node.setProperty (IDs::toggleState, newState, nullptr);

    // The listener list belongs to this object, so it may be touched only if the wrapper outlived
    // the write.
    if (safeThis != nullptr)
        callListeners (listeners,
                       [compIndex, newState] (Listener& l) { l.labelToggled (compIndex, newState); });
}

void KLabelDesign::mouseDrag (const juce::MouseEvent& e)
{
    // A right press only opens the menu; it never begins a move.
    if (e.mods.isPopupMenu())
        return;

    DesignWrapper::mouseDrag (e);
}

void KLabelDesign::mouseDoubleClick (const juce::MouseEvent&)
{
    if (liveMode)
        return;

    editWindow = std::make_unique<juce::AlertWindow> (
        "Edit Label", "Enter new text:", juce::MessageBoxIconType::QuestionIcon);
    // Offers the fixed text from the node, not the "on" or "off" text that may be showing.
    editWindow->addTextEditor ("text", node[IDs::text].toString(), {}, false);
    editWindow->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    editWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<KLabelDesign> safeThis (this);
    // The final false tells JUCE not to delete the box on dismissal, because editWindow owns it.
    editWindow->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safeThis] (int result)
                                     {
                                         if (safeThis == nullptr || safeThis->editWindow == nullptr)
                                             return;

                                         const auto newText =
                                             safeThis->editWindow->getTextEditorContents ("text");
                                         safeThis->applyEditResult (result, newText);

                                         // Not deleted inside its own modal callback.
                                         safeThis->editWindow->setVisible (false);
                                         // release() passes ownership to the queued call, so
                                         // neither the destructor nor a new double-click can
                                         // delete the box a second time.
                                         juce::MessageManager::callAsync (
                                             [window = safeThis->editWindow.release()] { delete window; });
                                     }),
                                 false);
}

void KLabelDesign::applyEditResult (int result, const juce::String& newText)
{
    // Cancel and Escape answer 0 and leave the node alone. An empty text confirmed with OK is
    // accepted and written.
    if (result != 1)
        return;

    // Begins a separate transaction, so that undo takes back this edit without the one before it.
    // The write then rebuilds the label through nodePropertyChanged().
    beginUndoTransaction ("Edit Label");
    node.setProperty (IDs::text, newText, KUndoManager::getInstance());
}
