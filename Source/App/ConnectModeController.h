#pragma once

#include "App/ProgramContext.h"
#include "SynthEditor/RightDockPanel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

//==============================================================================
/**
    Connect mode: links a designed control to a sound parameter by pointing. While Connect is
    armed, the control picked on the canvas (or the designer's selected one) waits as the
    pending connection until a parameter is picked in the dock, the mapping editor or a layer
    browser; the pick becomes the control's link id, a macro target or a module connection,
    and Connect mode ends. Message thread only.
*/
class ConnectModeController
{
public:
    /** Reaches the pages and the page shown through the context. */
    explicit ConnectModeController (ProgramContext context);
    ~ConnectModeController();

    /** The canvas selected a component: the dock shows it, and it becomes pending when Connect
        is armed on the Synth Editor page; otherwise the dock's panel shows its parameter. */
    void onComponentSelected (const juce::String& linkID, int compIndex);

    /** A parameter picked in the dock or the mapping editor, for the pending control (or the
        designer's selected one). Without any, Connect mode stays armed. */
    void connectParameterToPendingControl (const juce::String& parameterID);

    /** A module parameter picked in a layer browser: a connection for the pending control. */
    void addModuleConnectionForPendingControl (const juce::String& parameterID, const juce::String& layer,
                                               const juce::String& moduleInstanceID);

    /** The dock armed or disarmed Connect for a target editor. */
    void handleConnectModeChanged (bool armed, RightDockPanel::ConnectMode target);

    /** The navigation's Connect toggle: the dock serves the editor of the page shown (the FX,
        synth or sample editor), on other pages the editor of the dock's shown tab, and is armed or
        disarmed. */
    void handleNavigationConnectToggle (bool armed);

    /** The dock showed another tab: on a page without an editor of its own, an armed Connect
        moves to the tab's editor. */
    void handleDockTabChanged (int tabIndex);

    /** The editor a page serves by itself; none but on the FX, synth and sample editor pages. */
    static RightDockPanel::ConnectMode targetForPage (int page);
    /** The editor of a dock tab: FX, synth or sample editor, the synth editor for the others. */
    static RightDockPanel::ConnectMode targetForDockTab (int tabIndex);

    //==============================================================================
    const juce::ValueTree& getPendingConnectionNode() const noexcept { return pendingConnectionNode; }
    int getPendingConnectionIndex() const noexcept { return pendingConnectionIndex; }

    /** The node's connectionComponentID, first set (undoably) to "gui_comp_" + its compIndex, or
        the given index when that is 0 or less, when empty. */
    static juce::String ensureConnectionComponentID (juce::ValueTree node, int index);
    /** A macro: a "macro:" link (any case), macro automation on, or at least one macro target. */
    static bool isMacroControlNode (const juce::ValueTree& node);
    /** Makes the node a macro ("macro:" + compIndex) with a target for the parameter id. */
    static void makeMacroTargetForNode (juce::ValueTree node, const juce::String& parameterID);

    /** Switches the navigation bar's Connect button off without notification. */
    std::function<void()> releaseNavigationConnectButton;

private:
    bool takeSelectedComponentAsPending();
    void linkPendingControl (const juce::String& id);
    void endConnection();
    void clearPending();

    ProgramContext context;
    juce::ValueTree pendingConnectionNode;
    int pendingConnectionIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectModeController)
};
