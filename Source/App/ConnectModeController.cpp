/*
 * Turns two picks, a control on the canvas and a parameter in an editor, into one undoable link.
 * The first pick is held as a node and its index, set together by a canvas click or taken from the
 * designer's selection. The second pick consumes them, writes the link and disarms Connect through
 * endConnection(). Arming, page and tab changes only decide which editor is told about the pending
 * control; they leave it pending. The pages are looked up through the context on each call and may
 * be null, so each path checks them first.
 */
#include "App/ConnectModeController.h"

#include "App/ControlValueRouter.h"
#include "App/MainComponent.h"
#include "Common/Services/MacroTargetNodes.h"
#include "FXEditor/FXEditor.h"
#include "SynthEditor/SynthEditor.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/MacroAutomation.h>

#include <iostream>

namespace
{
// Each link the user makes is one undo step of its own.
const juce::String connectModeTransactionName{ "Connect Control" };
} // namespace

ConnectModeController::ConnectModeController (ProgramContext contextToUse)
    : context (std::move (contextToUse))
{
}

ConnectModeController::~ConnectModeController() = default;

//==============================================================================
juce::String ConnectModeController::ensureConnectionComponentID (juce::ValueTree node, int index)
{
    // An invalid node gives an empty id, which callers pass on as no target.
    if (! node.isValid())
        return {};

    // An id already there is kept, since module connections are made with it and a new one would
    // no longer match them.
    auto id = node[IDs::connectionComponentID].toString();

    if (id.isEmpty())
    {
        const int compIndex = node.getProperty (IDs::compIndex, 0);
        // A compIndex of 7 gives "gui_comp_7" whatever index was passed; with compIndex 0 or
        // missing and an index of 3 the result is "gui_comp_3".
        id = "gui_comp_" + juce::String (compIndex > 0 ? compIndex : index);
        node.setProperty (IDs::connectionComponentID, id, KUndoManager::getInstance());
    }

    return id;
}

// One sign is enough, so a control whose link says nothing about macros still counts once it has
// automation on or a target.
bool ConnectModeController::isMacroControlNode (const juce::ValueTree& node)
{
    return node.isValid() && (node[IDs::linkID].toString().startsWithIgnoreCase ("macro:") ||
                              isMacroAutomationEnabled (node) || getMacroTargetCount (node) > 0);
}

void ConnectModeController::makeMacroTargetForNode (juce::ValueTree node, const juce::String& parameterID)
{
    if (! node.isValid() || parameterID.isEmpty())
        return;

    auto* undo = KUndoManager::getInstance();
    node.setProperty (IDs::isMacroControl, true, undo);
    // Replaces a direct link the control had: with compIndex 5 the link becomes "macro:5", and the
    // parameter is kept as a target instead. A node without compIndex gets "macro:0".
    node.setProperty (IDs::linkID, "macro:" + juce::String ((int) node.getProperty (IDs::compIndex, 0)),
                      undo);
    addMacroTarget (node, parameterID);
}

//==============================================================================
void ConnectModeController::onComponentSelected (const juce::String& linkID, int compIndex)
{
    std::cout << "[CONNECT] onComponentSelected: compIndex=" << compIndex << " linkID=" << linkID
              << std::endl;

    auto* dock = context.rightDockPanel();
    if (dock == nullptr)
        return;

    auto* designer = context.guiDesigner();
    auto* canvas = designer != nullptr ? designer->getGUIView() : nullptr;

    // Stays invalid without a canvas, for an index of 0 or less, or when no such component is
    // found; the dock's selection is then cleared.
    juce::ValueTree node;
    if (canvas != nullptr && compIndex > 0)
        node = canvas->findComponentNode (compIndex);

    if (node.isValid())
        dock->setSelectedComponent (node);
    else
        dock->clearSelectedComponent();

    const int page = context.currentPage();

    // All of this must hold before a click counts as the first pick; otherwise it falls through
    // and only navigates.
    if (dock->isConnectArmed() && dock->getConnectTarget() != RightDockPanel::none &&
        page == MainComponent::synthEditorPage && canvas != nullptr && canvas->getGuiNode().isValid() &&
        compIndex > 0 && node.isValid())
    {
        pendingConnectionNode = node;
        pendingConnectionIndex = compIndex;

        // Opened before the id is written, so that undo takes back that write with this step and
        // not with the user's previous edit.
        beginUndoTransaction (connectModeTransactionName);
        const auto id = ensureConnectionComponentID (node, compIndex);

        if (auto* synth = context.synthEditor())
        {
            // The synth editor and both of its layer browsers each keep their own copy of the
            // target, so the three are set together here and in handleConnectModeChanged().
            synth->pendingConnectionComponentID = id;
            synth->getLayerBrowser().connectTargetId = id;
            synth->getDockLayerBrowser().connectTargetId = id;
        }

        std::cout << "Component " << compIndex << " (linkID: " << id
                  << ") selected for connection, waiting for parameter selection" << std::endl;
        // Leaves before the navigation below, so the panel does not jump to the control's present
        // parameter while the user is choosing a new one.
        return;
    }

    // Other pages have no matching panel here, so a click there changes only the dock's selection.
    if (page == MainComponent::fxEditorPage)
        dock->getFXEditorPanel().navigateToParameter (linkID);
    else if (page == MainComponent::synthEditorPage || page == MainComponent::guiDesignerPage)
        dock->getSynthEditorPanel().navigateToParameter (linkID);
}

// On false the pending pair is left as it was; node and index are only written together, once both
// are known to be good.
bool ConnectModeController::takeSelectedComponentAsPending()
{
    auto* designer = context.guiDesigner();
    auto* canvas = designer != nullptr ? designer->getGUIView() : nullptr;
    if (canvas == nullptr || ! canvas->getGuiNode().isValid())
        return false;

    // A missing property reads as 0, which like negative values means that nothing is selected.
    const int selected = canvas->getGuiNode().getProperty (IDs::selectedComp, 0);
    if (selected <= 0)
        return false;

    // A selection whose node is gone makes nothing pending.
    const auto node = canvas->findComponentNode (selected);
    if (! node.isValid())
        return false;

    pendingConnectionNode = node;
    pendingConnectionIndex = selected;
    return true;
}

// Expects a valid pending node and an open undo transaction; both callers see to that first.
void ConnectModeController::linkPendingControl (const juce::String& id)
{
    // A macro gains a further target and keeps its "macro:" link. Writing the id as its link, as
    // for other controls, would replace that.
    if (isMacroControlNode (pendingConnectionNode))
    {
        makeMacroTargetForNode (pendingConnectionNode, id);
        return;
    }

    auto* designer = context.guiDesigner();
    auto* canvas = designer != nullptr ? designer->getGUIView() : nullptr;

    // The canvas makes the change when there is one; the direct write serves when the designer is
    // not available.
    if (canvas != nullptr && pendingConnectionIndex != -1)
        canvas->setComponentLinkID (pendingConnectionIndex, id);
    else
        pendingConnectionNode.setProperty (IDs::linkID, id, KUndoManager::getInstance());
}

void ConnectModeController::clearPending()
{
    // An index of -1 is the mark for nothing pending that the other methods test, so it is reset
    // together with the node.
    pendingConnectionIndex = -1;
    pendingConnectionNode = {};
}

void ConnectModeController::endConnection()
{
    // Dropped before the dock is disarmed, so anything that disarming sets off finds no control
    // left to link.
    clearPending();

    if (auto* dock = context.rightDockPanel())
        dock->setConnectMode (false);

    if (releaseNavigationConnectButton != nullptr)
        releaseNavigationConnectButton();
}

void ConnectModeController::connectParameterToPendingControl (const juce::String& parameterID)
{
    // Translated first, so that the link or macro target stored below carries the translated id.
    const auto id = ControlValueRouter::translateLegacyVisualEQLinkID (parameterID);

    auto* dock = context.rightDockPanel();
    if (dock == nullptr || ! dock->isConnectArmed() || dock->getConnectTarget() == RightDockPanel::none)
        return;

    // A control already pending wins; the designer's selection is only a fallback for when nothing
    // was clicked since arming.
    if (pendingConnectionIndex == -1)
        takeSelectedComponentAsPending();

    // Returns without endConnection(), so the user can still pick a control and try again. No undo
    // step has been opened at this point.
    if (pendingConnectionIndex == -1 || ! pendingConnectionNode.isValid())
        return;

    beginUndoTransaction (connectModeTransactionName);
    linkPendingControl (id);
    endConnection();
}

void ConnectModeController::addModuleConnectionForPendingControl (const juce::String& parameterID,
                                                                  const juce::String& layer,
                                                                  const juce::String& moduleInstanceID)
{
    auto* synth = context.synthEditor();

    // Without a pending control or a synth editor no connection is made, yet Connect mode still
    // ends below, unlike in connectParameterToPendingControl().
    if (pendingConnectionIndex != -1 && pendingConnectionNode.isValid() && synth != nullptr)
    {
        beginUndoTransaction (connectModeTransactionName);
        // The connection refers to the control by this id, so it has to exist before
        // addConnection() is called.
        const auto guiComponentID =
            ensureConnectionComponentID (pendingConnectionNode, pendingConnectionIndex);
        // Both "layer_2" and "2" give 2; text that does not start with a number gives 0.
        const int layerIndex =
            layer.startsWith ("layer_") ? layer.substring (6).getIntValue() : layer.getIntValue();

        const auto connectionID = synth->getConnectionManager().addConnection (
            layerIndex, parameterID, moduleInstanceID, guiComponentID);
        // The control is linked to the new connection's id, not to the parameter id, so the link
        // leads to that one module instance.
        linkPendingControl (connectionID);
    }

    endConnection();
}

// Only the synth and FX editors have state to update here; for the sample editor or none the call
// does nothing.
void ConnectModeController::handleConnectModeChanged (bool armed, RightDockPanel::ConnectMode target)
{
    if (target == RightDockPanel::synthEditor)
    {
        auto* synth = context.synthEditor();
        if (synth == nullptr)
            return;

        synth->connectMode = armed;
        synth->getLayerBrowser().connectMode = armed;
        synth->getDockLayerBrowser().connectMode = armed;

        // Stays empty when disarming or when no control is pending, and storing it below then
        // clears the target left from an earlier pick.
        juce::String id;
        if (armed)
        {
            if (pendingConnectionIndex == -1)
                takeSelectedComponentAsPending();

            if (pendingConnectionIndex != -1 && pendingConnectionNode.isValid())
            {
                beginUndoTransaction (connectModeTransactionName);
                id = ensureConnectionComponentID (pendingConnectionNode, pendingConnectionIndex);
            }
        }

        synth->pendingConnectionComponentID = id;
        synth->getLayerBrowser().connectTargetId = id;
        synth->getDockLayerBrowser().connectTargetId = id;

        synth->repaint();
        synth->getLayerBrowser().repaint();
        synth->getDockLayerBrowser().repaint();
        return;
    }

    if (target == RightDockPanel::fxEditor)
    {
        auto* fx = context.fxEditor();
        if (fx == nullptr)
            return;

        fx->connectMode = armed;
        // Cleared on arming and disarming alike, so an old control's link cannot remain when
        // nothing is pending now.
        fx->pendingLinkID = {};

        if (! armed)
            return;

        if (pendingConnectionIndex == -1)
            takeSelectedComponentAsPending();

        // The FX editor links by the control's own id; a module connection id is no such id.
        // Only a picked parameter changes the control's link, so arming writes nothing.
        if (pendingConnectionIndex != -1 && pendingConnectionNode.isValid())
        {
            // With index 4, an empty link or one starting with "layer_" gives "comp_4"; another
            // link, such as "macro:4", is passed on unchanged.
            const auto link = pendingConnectionNode[IDs::linkID].toString();
            fx->pendingLinkID = link.isEmpty() || link.startsWith ("layer_")
                                    ? "comp_" + juce::String (pendingConnectionIndex)
                                    : link;
        }
    }
}

RightDockPanel::ConnectMode ConnectModeController::targetForPage (int page)
{
    switch (page)
    {
        case MainComponent::fxEditorPage:
            return RightDockPanel::fxEditor;
        case MainComponent::synthEditorPage:
            return RightDockPanel::synthEditor;
        case MainComponent::sampleEditorPage:
            return RightDockPanel::sampleEditor;
        default:
            return RightDockPanel::none;
    }
}

RightDockPanel::ConnectMode ConnectModeController::targetForDockTab (int tabIndex)
{
    switch (tabIndex)
    {
        case RightDockPanel::fxEditorTab:
            return RightDockPanel::fxEditor;
        case RightDockPanel::sampleEditorTab:
            return RightDockPanel::sampleEditor;
        default:
            return RightDockPanel::synthEditor;
    }
}

// A target of none would let no pick link, so pages without an editor of their own take the
// dock's tab.
void ConnectModeController::handleNavigationConnectToggle (bool armed)
{
    auto* dock = context.rightDockPanel();
    if (dock == nullptr)
        return;

    // The page shown decides first; the dock's tab matters only on pages that give none.
    auto target = targetForPage (context.currentPage());
    if (target == RightDockPanel::none)
        target = targetForDockTab (dock->getCurrentTab());

    // The target is set before the mode, so that the dock is not armed for the editor of an
    // earlier page.
    dock->setConnectTargetEditor (target);
    dock->setConnectMode (armed);
}

void ConnectModeController::handleDockTabChanged (int tabIndex)
{
    auto* dock = context.rightDockPanel();
    // On a page with an editor of its own the target follows the page, so changing tabs must not
    // move it.
    if (dock == nullptr || ! dock->isConnectArmed() ||
        targetForPage (context.currentPage()) != RightDockPanel::none)
        return;

    // Read before setConnectTargetEditor() replaces it, since the old editor still has to be
    // disarmed.
    const auto previous = dock->getConnectTarget();
    const auto target = targetForDockTab (tabIndex);
    // Tabs without an editor of their own share the synth editor, so moving between two of them
    // changes nothing and the editors are not reset.
    if (target == previous)
        return;

    // The editors hand over as if Connect were disarmed for the one and armed for the other.
    handleConnectModeChanged (false, previous);
    dock->setConnectTargetEditor (target);
    // The handover does not clear the pending control, so one picked before the tab change is
    // offered to the new editor.
    handleConnectModeChanged (true, target);
}
