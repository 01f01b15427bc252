/*
 * Shows a container node as a tabbed view in the designer and keeps the two in step.
 * updateTabbedContainer builds a fresh view from the TAB children of the node's TABS child, and
 * the ValueTree callbacks call it again when pages, their properties or the opacity change. A page
 * switch travels the other way, from the view through currentTabChanged to currentPageChanged,
 * which stores the index and tells the listeners. In design mode this component takes the presses
 * itself, switches pages by hit-testing the tab buttons, and turns drags into x, y, w and h on the
 * node. Listeners may delete the design, so the mouse code checks a SafePointer before going on.
 */
#include "KTabbedContainerDesign.h"

#include "GUI/ControlDialogs.h"
#include "GUI/TabManager.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ListenerCalls.h"

#include <cmath>

namespace
{
// Each kindCode doubles as the item's menu result. handleMenuResult takes positive results below
// manageTabsResult for kind codes, so a new entry has to stay under that id.
struct TabbedContainerAddItem
{
    const char* name;
    int kindCode;
};

// The canvas's kind codes of the controls a page can take.
constexpr TabbedContainerAddItem tabbedContainerAddItems[] = {
    { "Knob", 1 },         { "Fader", 2 },     { "Button", 3 },      { "Drop-down", 5 },
    { "Label", 6 },        { "Meter", 7 },     { "VU Meter", 11 },   { "Spectrum Analyzer", 12 },
    { "Keyboard", 13 },    { "Drum Pad", 14 }, { "Midi Meter", 15 }, { "Vendor Button", 16 },
    { "Static Image", 17 }
};

double readTabbedContainerGrid (const juce::ValueTree& gui, const juce::Identifier& property)
{
    // A missing, zero, negative or NaN spacing fails the test and becomes 20, which keeps the
    // division in snapTabbedContainerLine valid.
    const auto value = static_cast<double> (gui.getProperty (property, 0));
    return value > 0.0 ? value : 20.0;
}

/** Halves go to the even grid line. */
int snapTabbedContainerLine (int position, double offset, double grid)
{
    // The offset is taken off before rounding and put back after: position 32 with offset 5 and
    // grid 20 is 1.35 lines in, so it snaps to 25. With offset 0, both 30 and 50 are halfway and
    // go to 40.
    return juce::roundToInt (offset + grid * std::nearbyint ((position - offset) / grid));
}

/** One axis of the snap: the dragged edge alone, or the position (or far edge) of a move. */
juce::Range<int> snapTabbedContainerAxis (juce::Range<int> span, bool startDragged, bool endDragged,
                                          double offset, double grid, bool snapEnd)
{
    const auto start = span.getStart();
    const auto length = span.getLength();

    // The far edge stays put while the near one snaps. On a grid of 20, 33 to 133 becomes 40 to
    // 133; at least one pixel is left if the snapped line reaches the far edge.
    if (startDragged && ! endDragged)
    {
        const auto snapped = snapTabbedContainerLine (start, offset, grid);
        return { snapped, snapped + juce::jmax (1, start + length - snapped) };
    }

    // The mirror case: the start stays and the end snaps, so 33 to 133 becomes 33 to 140, again at
    // least one pixel long.
    if (endDragged && ! startDragged)
        return { start,
                 start + juce::jmax (1, snapTabbedContainerLine (start + length, offset, grid) - start) };

    // The length is kept, and snapEnd chooses which side lands on a line. 33 to 128 on a grid of
    // 20 becomes 25 to 120 when the end snaps and 40 to 135 when the start does.
    const auto snapped = snapEnd ? snapTabbedContainerLine (start + length, offset, grid) - length
                                 : snapTabbedContainerLine (start, offset, grid);
    return { snapped, snapped + length };
}

int readTabbedContainerSize (const juce::ValueTree& node, const juce::Identifier& current,
                             const juce::Identifier& older)
{
    // The current property wins even when it holds 0; the older one is read just when the current
    // one is absent, and 0 comes back when neither exists.
    if (node.hasProperty (current))
        return static_cast<int> (node.getProperty (current));

    return static_cast<int> (node.getProperty (older, 0));
}
} // namespace

//==============================================================================
NotifyingTabbedComponent::NotifyingTabbedComponent (KTabbedContainerDesign* ownerDesign)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
    , owner (ownerDesign)
{
}

void NotifyingTabbedComponent::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // The owner is unlinked before a view is replaced or destroyed, so a page report from an
    // outgoing view must not reach it.
    if (owner != nullptr)
        owner->currentPageChanged (newCurrentTabIndex);
}

TabContentComponent::TabContentComponent (juce::Colour pageColour)
    : colour (pageColour)
{
    // An opaque component promises to fill its whole area, which paint does only when the colour
    // has no transparency. Otherwise JUCE has to draw what lies behind the page.
    setOpaque (colour.isOpaque());
    // Neither the page nor its children take clicks, so a press on the page area goes to what is
    // behind it.
    setInterceptsMouseClicks (false, false);
}

void TabContentComponent::paint (juce::Graphics& g) { g.fillAll (colour); }

//==============================================================================
DesignWrapper::Settings KTabbedContainerDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving tabbed container";
    s.altCompletesPendingLink = false;
    s.dragsWhileLive = false;
    s.transactionBeforeSelection = true;
    s.removal = Removal::deferred;
    s.removalUndoName = "Remove Tabbed Container";
    s.menuBuiltPerPress = true;
    return s;
}

KTabbedContainerDesign::KTabbedContainerDesign (const juce::ValueTree& containerNode)
    : DesignWrapper (containerNode, makeSettings())
{
}

KTabbedContainerDesign::~KTabbedContainerDesign()
{
    // The view holds a plain pointer back to this design and is destroyed after this body has run,
    // so the link is cut first.
    if (tabView != nullptr)
        tabView->unlinkOwner();
}

void KTabbedContainerDesign::setLiveMode (bool shouldBeLive)
{
    DesignWrapper::setLiveMode (shouldBeLive);
    // In design mode this component takes the clicks and its children get none; live it is the
    // other way round, so the tab buttons work by themselves.
    setInterceptsMouseClicks (! liveMode, liveMode);
    // The view's own click flags are set while it is built, so a change of mode needs a rebuild.
    updateTabbedContainer();
}

void KTabbedContainerDesign::setTabbedContainerIndex (int index)
{
    // Written without the undo manager, so numbering the containers does not become something the
    // user can undo.
    node.setProperty (IDs::tabbedContainerIndex, index, nullptr);
}

int KTabbedContainerDesign::getActiveTabIndex() const
{
    return tabView != nullptr ? tabView->getCurrentTabIndex() : 0;
}

juce::String KTabbedContainerDesign::getTabId (int tabIndex) const
{
    const auto tabs = node.getChildWithName (IDs::TABS);

    // An empty id covers a missing TABS child and an index out of range, as with the placeholder
    // page, which has no TAB node behind it.
    if (! tabs.isValid() || tabIndex < 0 || tabIndex >= tabs.getNumChildren())
        return {};

    return tabs.getChild (tabIndex).getProperty (IDs::tabId).toString();
}

//==============================================================================
void KTabbedContainerDesign::updateTabbedContainer()
{
    // Replaces the whole view rather than patching it, so every kind of page change takes the same
    // path. The order matters: the remembered page is read first, then the pages are added, the
    // page is selected again, and the bounds are written last, as that step may delete this
    // design.
    const auto opacity = getOpacityValue();

    if (tabView != nullptr)
        tabView->unlinkOwner();

    tabView = std::make_unique<NotifyingTabbedComponent> (this);
    tabView->setTabBarDepth (tabBarDepth);
    tabView->setOutline (0);

    // Read before the first addTab, because JUCE selects the first tab added and reports it, and
    // currentPageChanged then stores index 0 on the node. With page 2 remembered, the node briefly
    // holds 0 until the selection below reports 2 again.
    const auto rememberedIndex = static_cast<int> (node.getProperty (IDs::activeTabIndex, 0));
    const auto tabs = node.getChildWithName (IDs::TABS);

    for (const auto& tab : tabs)
    {
        if (! tab.hasType (IDs::TAB))
            continue;

        const auto colourText = tab.getProperty (IDs::tabColor).toString();
        // A page without a content colour of its own takes the colour of its tab.
        const auto contentText = tab.getProperty (IDs::tabContentColor, colourText).toString();
        // The last argument hands the page component to the view, which deletes it along with the
        // tab.
        tabView->addTab (tab.getProperty (IDs::tabName).toString(), juce::Colour::fromString (colourText),
                         new TabContentComponent (juce::Colour::fromString (contentText)), true);
    }

    // A container without pages still gets one tab, so there is something to see and press. It
    // exists in the view alone and is not added to the node.
    if (tabView->getNumTabs() == 0)
        tabView->addTab ("Default Tab", juce::Colour (defaultTabColour), new juce::Component(), true);

    tabView->setAlpha (opacity);
    // A parent's own flag does not keep clicks from its children: the view passes them on
    // only while live, so that in design mode this design takes every press.
    tabView->setInterceptsMouseClicks (false, liveMode);

    // An index left over from a removed page is ignored, and the first page stays selected.
    if (rememberedIndex >= 0 && rememberedIndex < tabView->getNumTabs())
        tabView->setCurrentTabIndex (rememberedIndex, false);

    addAndMakeVisible (*tabView);

    const auto x = static_cast<int> (node.getProperty (IDs::x, 0));
    const auto y = static_cast<int> (node.getProperty (IDs::y, 0));
    // Nodes that carry the older width and height properties are still read correctly, as long as
    // they lack w and h.
    const auto w = readTabbedContainerSize (node, IDs::w, IDs::width);
    const auto h = readTabbedContainerSize (node, IDs::h, IDs::height);

    // Copies the older size into w and h so that later readers find it there: a node with just a
    // width of 300 and a height of 200 gets w = 300 and h = 200. It is done without undo, as it is
    // no edit by the user.
    if (static_cast<int> (node.getProperty (IDs::w, 0)) == 0 && w > 0)
    {
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
    }

    // Pulling the container back inside the canvas is a move, whatever edge the mouse last hovered.
    // It does not snap (as if Alt were held): an opened design keeps the places it was saved with.
    const auto zone = dragZone;
    // The clamp and the writes below look at dragZone, so it is cleared for this call and put back
    // afterwards if the design still exists.
    dragZone = DragZone (0);
    juce::Component::SafePointer<KTabbedContainerDesign> safeThis (this);
    writeContainerBounds ({ x, y, w, h }, true);

    if (safeThis == nullptr)
        return;

    dragZone = zone;
    // Called directly because the bounds may not have changed, in which case JUCE sends no resized
    // call and the new view would stay without a size.
    resized();
}

void KTabbedContainerDesign::currentPageChanged (int newIndex)
{
    // Stored without undo, so looking through the pages does not fill the undo history. The node
    // is updated before the listeners run, so they can already read the new index from it.
    node.setProperty (IDs::activeTabIndex, newIndex, nullptr);

    const auto containerIndex = static_cast<int> (node.getProperty (IDs::tabbedContainerIndex, 0));
    const auto id = getTabId (newIndex);
    callListeners (listeners,
                   [&] (Listener& l) { l.tabbedContainerTabChanged (containerIndex, newIndex, id); });
}

//==============================================================================
juce::Rectangle<int> KTabbedContainerDesign::snapContainerBounds (juce::Rectangle<int> bounds,
                                                                  const juce::ValueTree& gui, DragZone zone)
{
    // With snapping switched off on the GUI node, the rectangle is returned as it came.
    if (! static_cast<bool> (gui.getProperty (IDs::editorSnapToGrid, false)))
        return bounds;

    const auto flags = zone.getZoneFlags();
    // Each axis looks at its own two edges. One with neither edge dragged is treated as a move, so
    // pulling the left edge also brings y on to the grid.
    const auto horizontal = snapTabbedContainerAxis (
        { bounds.getX(), bounds.getRight() }, (flags & DragZone::left) != 0, (flags & DragZone::right) != 0,
        static_cast<double> (gui.getProperty (IDs::editorGridOffsetX, 0)),
        readTabbedContainerGrid (gui, IDs::editorGridW),
        static_cast<bool> (gui.getProperty (IDs::editorSnapToRight, false)));
    const auto vertical = snapTabbedContainerAxis (
        { bounds.getY(), bounds.getBottom() }, (flags & DragZone::top) != 0, (flags & DragZone::bottom) != 0,
        static_cast<double> (gui.getProperty (IDs::editorGridOffsetY, 0)),
        readTabbedContainerGrid (gui, IDs::editorGridH),
        static_cast<bool> (gui.getProperty (IDs::editorSnapToBottom, false)));

    return { horizontal.getStart(), vertical.getStart(), horizontal.getLength(), vertical.getLength() };
}

void KTabbedContainerDesign::writeContainerBounds (juce::Rectangle<int> bounds, bool altDown)
{
    // The clamp comes before the snap and needs the parent's size, so a design without a parent
    // skips it.
    if (auto* parent = getParentComponent())
        bounds = clampBoundsToParent (bounds, parent->getWidth(), parent->getHeight(), dragZone);

    if (! altDown)
        bounds = snapContainerBounds (bounds, guiNode, dragZone);

    // The canvas repositions this design while the node changes: take the node first.
    auto tree = node;
    // These writes open no transaction themselves and join the one current at the time, so all the
    // steps of a drag can be undone together.
    auto* undo = KUndoManager::getInstance();
    tree.setProperty (IDs::x, bounds.getX(), undo);
    tree.setProperty (IDs::y, bounds.getY(), undo);
    tree.setProperty (IDs::w, bounds.getWidth(), undo);
    tree.setProperty (IDs::h, bounds.getHeight(), undo);
}

//==============================================================================
bool KTabbedContainerDesign::switchToTabAt (juce::Point<int> localPosition)
{
    // Rejects presses below the tab strip before looking at any button. Without a view there is
    // nothing to switch.
    if (tabView == nullptr || localPosition.y >= tabBarDepth)
        return false;

    auto& bar = tabView->getTabbedButtonBar();
    // Button bounds are relative to the bar and the bar's to the view, so both offsets are added
    // to compare them with a position in this design.
    const auto barPosition = bar.getBoundsInParent().getPosition() + tabView->getPosition();

    for (int i = 0; i < bar.getNumTabs(); ++i)
        if (auto* button = bar.getTabButton (i))
            if ((button->getBounds() + barPosition).contains (localPosition))
            {
                // Selecting a different page runs currentTabChanged and with it the listeners, so
                // the caller checks that this design still exists. Pressing the tab already
                // selected also returns true, but reports nothing.
                tabView->setCurrentTabIndex (i, true);
                return true;
            }

    return false;
}

void KTabbedContainerDesign::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so that a right press, or one that returns early, leaves mouseDrag with
    // nothing to do.
    pressBeganEdit = false;
    juce::Component::SafePointer<KTabbedContainerDesign> safeThis (this);

    if (! e.mods.isPopupMenu())
    {
        if (liveMode)
            return;

        // The press goes on after a page switch, so pressing a tab also selects the container and
        // can start moving it.
        switchToTabAt (e.getEventRelativeTo (this).getPosition());

        if (safeThis == nullptr)
            return;
    }

    // The multi-selection menu or this menu for a right press; the move and selection otherwise.
    DesignWrapper::mouseDown (e);

    if (safeThis == nullptr)
        return;

    if (! e.mods.isPopupMenu())
    {
        grabKeyboardFocus();
        pressBeganEdit = true;
    }

    DesignWrapper::mouseMove (e); // the border zone under the press
    // Kept for the rest of the gesture: the bounds serve edge drags, the offset serves moves, and
    // lastPosition is the reference for the distance reported to listeners.
    boundsAtMouseDown = getBounds();
    mouseDownOffset = e.getPosition();
    lastPosition = { static_cast<int> (node.getProperty (IDs::x, 0)),
                     static_cast<int> (node.getProperty (IDs::y, 0)) };
}

void KTabbedContainerDesign::mouseDrag (const juce::MouseEvent& e)
{
    if (liveMode || ! pressBeganEdit)
        return;

    const auto altDown = e.mods.isAltDown();

    if ((dragZone.getZoneFlags() & (DragZone::left | DragZone::right | DragZone::top | DragZone::bottom)) !=
        0)
    {
        // Worked out from the bounds at the press and the total offset, so clamping and snapping
        // in one event do not carry over into the next.
        auto bounds = applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart());

        if (e.mods.isShiftDown())
            bounds = resizeKeepingAspect (boundsAtMouseDown, bounds, dragZone, minimumAspectSize,
                                          minimumAspectSize);

        // The aspect correction above comes before the clamp and the snap in here, so the final
        // size may differ slightly from the exact ratio.
        writeContainerBounds (bounds, altDown);
        return;
    }

    juce::Component::SafePointer<KTabbedContainerDesign> safeThis (this);
    // The event position is relative to the design, so the difference is the distance it still
    // lags behind the pointer. With x = 40 on a grid of 20, a lag of 8 snaps back to 40 and the
    // lag remains; at 12 the design jumps to 60.
    writeContainerBounds (getBounds() + (e.getPosition() - mouseDownOffset), altDown);

    if (safeThis == nullptr)
        return;

    // Read back from the node because clamping and snapping may have changed the requested move.
    // Listeners then receive the real step, 20 in the example above, and no call at all while the
    // position stands still.
    const juce::Point<int> position{ static_cast<int> (node.getProperty (IDs::x, 0)),
                                     static_cast<int> (node.getProperty (IDs::y, 0)) };

    if (position != lastPosition)
    {
        const auto delta = position - lastPosition;
        // Updated before the listeners are called, so no member needs to be written after code
        // that might delete this design.
        lastPosition = position;
        const auto compIndex = getCompIndex();
        const auto ctrlDown = e.mods.isCtrlDown();
        callListeners (listeners, [&] (Listener& l) { l.tabbedContainerMoved (compIndex, delta, ctrlDown); });
    }
}

//==============================================================================
juce::PopupMenu KTabbedContainerDesign::createContextMenu()
{
    juce::PopupMenu addMenu;

    // The kind code is the result id, so handleMenuResult can pass it on without a lookup.
    for (const auto& item : tabbedContainerAddItems)
        addMenu.addItem (item.kindCode, item.name);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Tabbed Container Actions:");
    menu.addSubMenu ("Add Asset to Current Tab", addMenu);
    menu.addItem (manageTabsResult, "Manage Tabs");
    menu.addItem (duplicateTabbedContainerResult, "Duplicate Tabbed Container");
    menu.addItem (removeTabbedContainerResult, "Remove Tabbed Container");
    return menu;
}

void KTabbedContainerDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateTabbedContainer (compIndex); });
}

void KTabbedContainerDesign::handleMenuResult (int result)
{
    // A menu dismissed without a choice returns 0.
    if (result <= 0)
        return;

    // The layer ids belong to the base class and are passed on before this class compares its own.
    if (result >= firstLayerResult)
    {
        DesignWrapper::handleMenuResult (result);
        return;
    }

    if (result == manageTabsResult)
    {
        openTabManager();
    }
    else if (result == duplicateTabbedContainerResult)
    {
        requestDuplicate();
    }
    else if (result == removeTabbedContainerResult)
    {
        removeTabbedContainer(); // may delete this design
    }
    else if (result < manageTabsResult)
    {
        // What is left below manageTabsResult is a kind code: 5 asks for a drop-down on the page
        // now showing. Other ids fall through without effect.
        const auto compIndex = getCompIndex();
        const auto page = getActiveTabIndex();
        callListeners (listeners, [&] (Listener& l) { l.addComponentToTab (compIndex, page, result); });
    }
}

void KTabbedContainerDesign::openTabManager()
{
    // The manager edits the same node this design listens to, so page changes reach the view
    // through the callbacks below and need no refresh here.
    auto window = std::make_unique<TabManagerWindow> (node);
    ControlDialogs::getInstance().runModalWindow (*window);
    // The window and its manager go when dismissed; every edit is already in the node.
}

//==============================================================================
void KTabbedContainerDesign::paint (juce::Graphics& g)
{
    if (hovering)
        paintHoverOutline (g);
}

void KTabbedContainerDesign::resized()
{
    // There is no view until the first updateTabbedContainer, and the component may be resized
    // before that.
    if (tabView != nullptr)
        tabView->setBounds (getLocalBounds());
}

//==============================================================================
bool KTabbedContainerDesign::isTabStructureChange (const juce::ValueTree& parent,
                                                   const juce::ValueTree& child) const
{
    // True when the TABS list itself comes or goes, or when a page changes inside this container's
    // own list. Comparing the grandparent keeps out the lists of other containers, whose changes
    // also arrive here if they are nested below this node.
    return (parent == node && child.hasType (IDs::TABS)) ||
           (parent.hasType (IDs::TABS) && parent.getParent() == node);
}

void KTabbedContainerDesign::valueTreePropertyChanged (juce::ValueTree& tree,
                                                       const juce::Identifier& property)
{
    DesignWrapper::valueTreePropertyChanged (tree, property);

    // Page names and colours and the opacity are read while the view is built, so a change to them
    // rebuilds it. The writes made during a rebuild, such as activeTabIndex and the bounds, go to
    // the container node and do not match this test, so they start no second rebuild.
    if (property == IDs::opacity || tree.hasType (IDs::TAB) || tree.hasType (IDs::TABS))
        updateTabbedContainer();
}

// Pages added, removed or reordered show at once, undo and redo included.
void KTabbedContainerDesign::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isTabStructureChange (parent, child))
        updateTabbedContainer();
}

void KTabbedContainerDesign::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (isTabStructureChange (parent, child))
        updateTabbedContainer();
}

void KTabbedContainerDesign::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // Reordering reports just the parent, so the check is made on that alone.
    if (parent.hasType (IDs::TABS) && parent.getParent() == node)
        updateTabbedContainer();
}
