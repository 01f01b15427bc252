#pragma once

#include "GUI/DesignWrapper.h"

#include <memory>

class KTabbedContainerDesign;

/**
    The tab view of a tabbed-container design: tabs at the top, and every change of
    the current page reported to the owning design.
*/
class NotifyingTabbedComponent : public juce::TabbedComponent
{
public:
    explicit NotifyingTabbedComponent (KTabbedContainerDesign* ownerDesign);

    /** Stops the reports (the design unlinks a view before dropping it). */
    void unlinkOwner() noexcept { owner = nullptr; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    KTabbedContainerDesign* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotifyingTabbedComponent)
};

/** The page of one tab: filled in one colour; clicks pass through it and its children. */
class TabContentComponent : public juce::Component
{
public:
    explicit TabContentComponent (juce::Colour pageColour);

    juce::Colour getColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;

private:
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabContentComponent)
};

/**
    The designer wrapper of a TABBEDCONTAINER node: its TAB nodes shown as the pages of a
    real tab view. Other components join a page by carrying the page's tabId in their
    parentTabId; the canvas shows the members of the current page and moves them with
    the container.

    In design mode the wrapper takes every click and switches pages by its own hit-test
    of the tab bar; live, the tab bar takes the clicks and the wrapper none.
*/
class KTabbedContainerDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate Tabbed Container". */
        virtual void duplicateTabbedContainer (int /*compIndex*/) {}

        /** The current page changed, by a click or by a rebuild. */
        virtual void tabbedContainerTabChanged (int /*tabbedContainerIndex*/, int /*tabIndex*/,
                                                const juce::String& /*tabId*/)
        {
        }

        /** A drag moved the container by delta; ctrlDown is the drag event's Ctrl state. */
        virtual void tabbedContainerMoved (int /*compIndex*/, juce::Point<int> /*delta*/, bool /*ctrlDown*/)
        {
        }

        /** The user asked for a new control of the canvas kind code on the page. */
        virtual void addComponentToTab (int /*compIndex*/, int /*tabIndex*/, int /*kindCode*/) {}
    };

    /** Menu ids beside the kind codes (1 to 99) of "Add Asset to Current Tab". */
    enum TabbedContainerMenuResult
    {
        manageTabsResult = 100,
        duplicateTabbedContainerResult = 101,
        removeTabbedContainerResult = 102
    };

    static constexpr int tabBarDepth = 30;
    static constexpr juce::uint32 defaultTabColour = 0xff222222;

    /** Listens to the node and its descendants; the canvas then calls
        updateTabbedContainer and setLiveMode. */
    explicit KTabbedContainerDesign (const juce::ValueTree& containerNode);
    ~KTabbedContainerDesign() override;

    /** Builds a new tab view from the node, keeping the stored page, and writes the
        bounds back (migrating width/height to w/h without undo). */
    void updateTabbedContainer();

    /** Live: the tab bar takes the clicks; design: the wrapper does. Rebuilds. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes tabbedContainerIndex without undo. */
    void setTabbedContainerIndex (int index);

    /** The current page, 0 without a tab view. */
    int getActiveTabIndex() const;

    /** The tabId of page tabIndex; empty without TABS or out of range. */
    juce::String getTabId (int tabIndex) const;

    /** Removes the container: deferred to the canvas as "Remove Tabbed Container", or
        without a canvas as that undo step at once. */
    void removeTabbedContainer() { removeComponent(); }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The current tab view (replaced on every rebuild). */
    NotifyingTabbedComponent* getTabView() const noexcept { return tabView.get(); }

    /** Clamps, snaps with the container's own grid rule (Alt held: no snapping) and writes
        x, y, w, h through the undo manager. */
    void writeContainerBounds (juce::Rectangle<int> bounds, bool altDown);

    /** The rectangle snapped to the GUI node's grid for the dragged zone: a dragged edge
        snaps alone, a move snaps the position (or the right / bottom edge); halves go to
        the even grid line. Unchanged when snapping is off. */
    static juce::Rectangle<int> snapContainerBounds (juce::Rectangle<int> bounds, const juce::ValueTree& gui,
                                                     DragZone zone);

    void handleMenuResult (int result) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;

private:
    friend class NotifyingTabbedComponent;

    static Settings makeSettings();

    void currentPageChanged (int newIndex);
    bool switchToTabAt (juce::Point<int> localPosition);
    bool isTabStructureChange (const juce::ValueTree& parent, const juce::ValueTree& child) const;
    void openTabManager();

    std::unique_ptr<NotifyingTabbedComponent> tabView;
    juce::Point<int> lastPosition;
    bool pressBeganEdit = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTabbedContainerDesign)
};
