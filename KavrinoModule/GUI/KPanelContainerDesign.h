#pragma once

#include "GUI/DesignWrapper.h"

class ContainerManagerWindow;

/**
    The designer wrapper of a PanelContainer node: a titled, collapsible box that other
    components belong to when their parentPanelId is the panel's panelId.

    The design draws itself (it has no runtime control). A left press in the 28 px header
    collapses or expands it; elsewhere a press selects it, a drag moves it and an edge drag
    resizes it. Moves and resizes write the node without the undo manager, and the design
    takes its bounds back from the node. Panels that share a toggle group are alternatives:
    showing one hides the others.

    The panel owns its one Container Manager window, which its menu opens again and again.
*/
class KPanelContainerDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate Container". */
        virtual void duplicatePanelContainer (int /*compIndex*/) {}

        /** A drag moved the panel by delta pixels. */
        virtual void panelContainerMoved (int /*compIndex*/, juce::Point<int> /*delta*/, bool /*ctrlDown*/) {}

        /** The user asked for a new control of the kind at (x, y) inside the panel. */
        virtual void addComponentToPanel (const juce::String& /*panelId*/, int /*kindCode*/, int /*x*/,
                                          int /*y*/)
        {
        }
    };

    /** The menu's result ids; 100 + kind code adds a control, 2000 + i moves to layer i. */
    enum PanelMenuResult
    {
        duplicateItem = 1,
        removeItem = 2,
        collapseItem = 3,
        renameItem = 4,
        containerManagerItem = 5,
        bringToFrontItem = 6,
        sendToBackItem = 7,
        firstAddAssetItem = 100,
        lastAddAssetItem = 117,
        firstMoveToLayerItem = 2000
    };

    static constexpr int headerHeight = 28;
    static constexpr int defaultWidth = 200;
    static constexpr int defaultHeight = 150;

    /** Takes the panelId from the node, or gives the node a new one (without undo), and
        takes the node's bounds and state. */
    explicit KPanelContainerDesign (const juce::ValueTree& panelNode);
    ~KPanelContainerDesign() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** While live the panel neither collapses, selects, opens its menu nor moves. */
    void setLiveMode (bool shouldBeLive) override;

    /** Takes bounds, expanded and panelId from the node; gives an older node w and h. */
    void applyExpandedState();

    /** Finds the resize zone under the pointer and shows its cursor. */
    void updateHoverEdges (const juce::MouseEvent& e);

    /** Snaps and clamps the wanted rectangle and writes it to the node without undo. */
    void applyBounds (juce::Rectangle<int> wanted);

    /** Collapses or expands: writes expanded without undo when it changes. */
    void setExpanded (bool shouldBeExpanded);

    /** Removes the panel: on a canvas as the step "Remove Container". The design may be
        gone afterwards. */
    void removeContainer();

    /** Hides the other panels of the toggle group while this one is visible. */
    void enforcePanelToggleGroup();

    /** Asks for a new title ("Rename Panel") and writes it through the undo manager. */
    void renamePanel();

    /** Shows the panel's Container Manager window, built at the first opening. */
    void openContainerManager();

    /** The menu of this opening: "Container Actions:" and, on a canvas, "Move to Layer". */
    juce::PopupMenu buildPanelMenu();

    void handleMenuResult (int result) override;

    bool isExpanded() const noexcept { return expanded; }
    const juce::String& getPanelId() const noexcept { return panelId; }
    DragZone getHoverZone() const noexcept { return dragZone; }
    ContainerManagerWindow* getContainerManagerWindow() const noexcept { return managerWindow.get(); }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();

    juce::ListenerList<Listener> listeners;
    bool expanded = true;
    juce::String panelId;
    bool pressMayDrag = false; // the last press was an editing press below the header
    std::unique_ptr<ContainerManagerWindow> managerWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPanelContainerDesign)
};
