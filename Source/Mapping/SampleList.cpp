/*
 * Draws a numbered, scrollable table of samples and turns mouse and menu gestures into listener
 * calls that carry row indices. A row reports clicks and menu choices to the list, which passes
 * them on to its own listeners, while a drag on a row goes to the container and becomes a lasso.
 * One set of lasso fields in the list serves drags over the rows and drags from the header;
 * lassoOnHeader tells which coordinate space the two points are in. A listener may replace the
 * rows during a call, so a row must not touch itself after notifying.
 */
#include "Mapping/SampleList.h"

#include "Common/Services/AppDialogs.h"

#include <utility>

namespace
{
const juce::Colour sampleListLineColour (0xff3a3a3a);
const juce::Colour sampleListTextColour (0xffcccccc);
const juce::Colour sampleListSelectedColour (0xff00807d);
const juce::Colour sampleListLassoColour (0xffffa500);
constexpr int sampleListNumberWidth = 40;
constexpr int sampleListNameWidth = 360;
// Compared with a strict greater-than: a release 5 pixels from the press is still no lasso, one at
// 6 pixels is.
constexpr int sampleListDragThreshold = 5;

juce::Colour sampleListBackground (const juce::Component& c)
{
    return c.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

void sampleListDrawLasso (juce::Graphics& g, juce::Point<int> a, juce::Point<int> b)
{
    // The two corners may come in either order, so a drag up and to the left works: (50, 80) and
    // (10, 20) give a 40 by 60 area at (10, 20).
    const juce::Rectangle<int> area (a, b);
    g.setColour (sampleListLassoColour.withAlpha (0.3f));
    g.fillRect (area);
    g.setColour (sampleListLassoColour);
    g.drawRect (area, 2);
}

// For a lasso Ctrl and Shift mean the same, unlike a click on a row, where each has its own
// listener call.
bool sampleListAdditive (const juce::ModifierKeys& mods) { return mods.isCtrlDown() || mods.isShiftDown(); }
} // namespace

//==============================================================================
SampleInfo::SampleInfo (int rowIndex, const juce::String& sampleName)
    : name (sampleName)
    , index (rowIndex)
{
}

// Adding the same listener twice still gives it one call per gesture.
void SampleInfo::addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }

void SampleInfo::removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

void SampleInfo::buildContextMenu()
{
    // Cleared first, so that a second call does not double the items.
    menu.clear();
    menu.addItem (moveNoteRangeUpItem, "Move note range up");
    menu.addItem (moveNoteRangeDownItem, "Move note range down");
    menu.addSeparator();
    menu.addItem (moveVelocityRangeUpItem, "Move velocity range up");
    menu.addItem (moveVelocityRangeDownItem, "Move velocity range down");
    menu.addSeparator();
    menu.addItem (previewItem, "Preview Sample");
    menu.addSeparator();
    menu.addItem (removeItem, "Remove Sample");
    menu.addSeparator();
    menu.addItem (copySettingsItem, "Copy Sample settings");
    menu.addItem (pasteSettingsItem, "Paste Sample settings");
    menu.addSeparator();
    menu.addItem (resetItem, "Reset Sample");
}

// The row may have been deleted by the time send returns, so no case touches a member after it.
void SampleInfo::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case moveNoteRangeUpItem:
            send (&Listener::moveNoteRangeUpRequested);
            break;
        case moveNoteRangeDownItem:
            send (&Listener::moveNoteRangeDownRequested);
            break;
        case moveVelocityRangeUpItem:
            send (&Listener::moveVelocityRangeUpRequested);
            break;
        case moveVelocityRangeDownItem:
            send (&Listener::moveVelocityRangeDownRequested);
            break;
        case previewItem:
            send (&Listener::previewRequested);
            break;
        case removeItem:
            send (&Listener::removeRequested);
            break;
        case copySettingsItem:
            send (&Listener::copySettingsRequested);
            break;
        case pasteSettingsItem:
            send (&Listener::pasteSettingsRequested);
            break;
        case resetItem:
            send (&Listener::resetRequested);
            break;
        default:
            break;
    }
}

// Calls one listener method, given as a member pointer, on each listener in turn, and stops as
// soon as a listener has deleted the row.
void SampleInfo::send (void (Listener::*operation) (int))
{
    // A listener may rebuild the rows and so delete this one: work from copies.
    const juce::Component::SafePointer<SampleInfo> alive (this);
    const auto targets = listeners;
    const int rowIndex = index;

    for (auto* listener : targets)
    {
        if (alive == nullptr)
            return;
        (listener->*operation) (rowIndex);
    }
}

void SampleInfo::showMenu()
{
    const juce::Component::SafePointer<SampleInfo> alive (this);
    auto onChosen = [alive] (int itemId)
    {
        // A row rebuilt while its menu was open takes no command: its index may mean another sample.
        if (alive != nullptr)
            alive->handleMenuResult (itemId);
    };

    if (dialogs != nullptr)
        dialogs->showMenu (menu, juce::PopupMenu::Options(), std::move (onChosen));
    else
        menu.showMenuAsync (juce::PopupMenu::Options(), std::move (onChosen));
}

void SampleInfo::paint (juce::Graphics& g)
{
    g.fillAll (sampleListBackground (*this));
    if (selected)
        g.fillAll (sampleListSelectedColour);

    g.setColour (sampleListLineColour);
    g.drawRect (getLocalBounds(), 1);
    g.drawLine ((float) sampleListNumberWidth, 0.0f, (float) sampleListNumberWidth,
                (float) SampleList::rowHeight);
    // The right edge of the name column: 40 for the number plus 360 for the name. A change to
    // either width has to be matched here.
    g.drawLine (400.0f, 0.0f, 400.0f, (float) SampleList::rowHeight);

    g.setColour (selected ? juce::Colours::white : sampleListTextColour);
    // Indices count from 0, the shown numbers from 1.
    g.drawFittedText (juce::String (index + 1), 0, 0, sampleListNumberWidth, SampleList::rowHeight,
                      juce::Justification::centred, 1);
    g.drawFittedText (name, sampleListNumberWidth, 0, sampleListNameWidth, SampleList::rowHeight,
                      juce::Justification::centred, 1);
}

void SampleInfo::mouseDown (const juce::MouseEvent& e)
{
    // Reset on every press, and before any send, because the row may no longer exist afterwards.
    draggingLasso = false;

    if (e.mods.isRightButtonDown())
    {
        showMenu();
        return;
    }

    // Ctrl wins over Shift.
    if (e.mods.isCtrlDown())
        send (&Listener::rowCtrlClicked);
    else if (e.mods.isShiftDown())
        send (&Listener::rowShiftClicked);
    else
        send (&Listener::rowClicked);
}

void SampleInfo::mouseDrag (const juce::MouseEvent& e)
{
    // The right button has opened the menu; it draws no lasso.
    if (e.mods.isRightButtonDown())
        return;

    // The click was already reported on the press. The container never saw that press, so its
    // mouseDrag starts the lasso from the event's mouse-down position, which getEventRelativeTo
    // has converted to container coordinates.
    if (auto* parent = getParentComponent())
    {
        draggingLasso = true;
        parent->mouseDrag (e.getEventRelativeTo (parent));
    }
}

// Reads and clears the flag in one step, so a plain click, whose press was already reported, sends
// nothing to the container.
void SampleInfo::mouseUp (const juce::MouseEvent& e)
{
    // The release belongs to the lasso the drag started, or it would never end.
    if (! std::exchange (draggingLasso, false))
        return;

    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));
}

//==============================================================================
SampleList::SampleContainer::SampleContainer (SampleList& owner)
    : list (owner)
{
}

// Reached by presses on the empty area beside or below the rows; a press on a row goes to the row
// itself.
void SampleList::SampleContainer::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    list.pressed = true;
    list.lassoOnHeader = false;
    list.additive = sampleListAdditive (e.mods);
    list.pressPoint = list.currentPoint = e.getPosition();
    repaint();
}

void SampleList::SampleContainer::mouseDrag (const juce::MouseEvent& e)
{
    // A drag handed over by a row arrives without a press, so the lasso is set up here. Ctrl or
    // Shift is read now and kept until the release.
    if (! list.pressed)
    {
        list.pressed = true;
        list.lassoOnHeader = false;
        list.additive = sampleListAdditive (e.mods);
        list.pressPoint = e.getMouseDownPosition();
    }

    list.currentPoint = e.getPosition();
    repaint();
}

void SampleList::SampleContainer::mouseUp (const juce::MouseEvent& e)
{
    if (list.pressed && ! list.lassoOnHeader)
    {
        // Past the threshold the rectangle selects rows. A shorter gesture without Ctrl or Shift
        // sends an empty list with addToSelection false; with one of them held it sends nothing.
        if (e.getDistanceFromDragStart() > sampleListDragThreshold)
            list.selectRowsInRectangle (juce::Rectangle<int> (list.pressPoint, list.currentPoint),
                                        list.additive);
        else if (! list.additive)
            list.selectRowsInRectangle ({}, false);
    }

    list.clearLasso();
    repaint();
}

void SampleList::SampleContainer::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the rows, which fill themselves.
    if (! list.lassoOnHeader && list.pressPoint != juce::Point<int>() &&
        list.currentPoint != juce::Point<int>())
        sampleListDrawLasso (g, list.pressPoint, list.currentPoint);
}

//==============================================================================
SampleList::SampleList()
    : container (*this)
{
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (7);
    // False leaves ownership with this class: the container is a member and must not be deleted by
    // the viewport.
    viewport.setViewedComponent (&container, false);
    addAndMakeVisible (viewport);
}

SampleList::~SampleList()
{
    // Both links are cut before the members are destroyed, which happens in reverse order of
    // declaration: rows, then container, then viewport.
    viewport.setViewedComponent (nullptr, false);
    container.removeAllChildren();
}

void SampleList::addListener (Listener* listener) { listeners.add (listener); }

void SampleList::removeListener (Listener* listener) { listeners.remove (listener); }

void SampleList::setDialogs (AppDialogs* dialogsToUse)
{
    // Kept as well as passed on, because setSamples hands it to the rows it makes later.
    dialogs = dialogsToUse;
    for (auto* row : rows)
        row->setDialogs (dialogs);
}

void SampleList::setSamples (const juce::StringArray& names)
{
    // A shown component's removal and bounds change ask the window system whether its window is
    // minimised: rows are hidden before they leave and laid out before they join.
    for (auto* row : rows)
        row->setVisible (false);
    // The rows leave the container before clear deletes them. Row pointers obtained from getRow
    // earlier are invalid from here on.
    container.removeAllChildren();
    rows.clear();

    for (int i = 0; i < names.size(); ++i)
    {
        auto* row = rows.add (new SampleInfo (i, names[i]));
        row->buildContextMenu();
        row->addListener (this);
        row->setDialogs (dialogs);
        row->setBounds (getRowBounds (i));
        container.addAndMakeVisible (row);
    }

    // The number of rows has changed, so the container needs its new height for the viewport to
    // scroll over it.
    resized();
}

juce::Rectangle<int> SampleList::getRowBounds (int index) const
{
    // In container coordinates, where the header does not count: row 3 starts at y = 90.
    return { getLocalBounds().getX(), rowHeight * index, getWidth(), rowHeight };
}

void SampleList::selectRowsInRectangle (juce::Rectangle<int> area, bool addToSelection)
{
    // An area without width or height, or wholly outside the container, matches no row, but the
    // listeners are still called with an empty list. An area from y = 20 to y = 70 meets rows 0, 1
    // and 2; merely touching a row's edge does not count. Indices go out in ascending order.
    const auto clipped = area.getIntersection (container.getLocalBounds());
    std::vector<int> indices;

    if (! clipped.isEmpty())
        for (int i = 0; i < rows.size(); ++i)
            if (const auto bounds = rows[i]->getBounds(); ! bounds.isEmpty() && bounds.intersects (clipped))
                indices.push_back (i);

    listeners.call ([&] (Listener& l) { l.samplesLassoed (indices, addToSelection); });
}

void SampleList::paint (juce::Graphics& g)
{
    g.fillAll (sampleListBackground (*this));
    g.setColour (sampleListLineColour);
    // The header band. The viewport starts right below it, so the header stays put while the rows
    // scroll.
    g.fillRect (0, 0, getWidth(), rowHeight);
    g.setColour (sampleListTextColour);
    g.drawFittedText ("#", 0, 0, sampleListNumberWidth, rowHeight, juce::Justification::centred, 1);
    g.drawFittedText ("File Name", 30, 0, sampleListNameWidth, rowHeight, juce::Justification::centred, 1);
}

void SampleList::paintOverChildren (juce::Graphics& g)
{
    // A lasso from the header is in list coordinates and has to cover the viewport, so the list
    // draws it and not the container.
    if (lassoOnHeader && pressed && pressPoint != juce::Point<int>())
        sampleListDrawLasso (g, pressPoint, currentPoint);
}

void SampleList::resized()
{
    const auto area = getLocalBounds();
    const int n = rows.size();

    // At least as high as the list, so that the space below a few rows still takes lasso presses:
    // in a list 400 high, 5 rows give 400 and 20 rows give 600.
    container.setBounds (area.getX(), 0, area.getWidth(), juce::jmax (area.getHeight(), rowHeight * n));
    for (int i = 0; i < n; ++i)
        rows[i]->setBounds (getRowBounds (i));
    // The jmax keeps the height from going negative when the list is lower than its header.
    viewport.setBounds (area.getX(), rowHeight, area.getWidth(),
                        juce::jmax (0, area.getHeight() - rowHeight));
}

void SampleList::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    pressed = true;
    // The points are in list coordinates from here on, and the container's painting leaves them
    // alone.
    lassoOnHeader = true;
    pressPoint = currentPoint = e.getPosition();
}

void SampleList::mouseDrag (const juce::MouseEvent& e)
{
    if (! lassoOnHeader)
        return;

    currentPoint = e.getPosition();
    repaint();
}

void SampleList::mouseUp (const juce::MouseEvent& e)
{
    if (pressed && lassoOnHeader && e.getDistanceFromDragStart() > sampleListDragThreshold)
    {
        // Into the container's coordinates, wherever the viewport has scrolled it.
        const auto area = juce::Rectangle<int> (pressPoint, currentPoint) -
                          container.getBounds().getPosition() - viewport.getPosition();
        selectRowsInRectangle (area, sampleListAdditive (e.mods));
    }

    clearLasso();
    repaint();
}

// Ends either kind of lasso. Both mouseUp methods call it after selecting, since the selection
// still needs the points and flags.
void SampleList::clearLasso()
{
    pressed = false;
    additive = false;
    lassoOnHeader = false;
    pressPoint = currentPoint = {};
}

//==============================================================================
void SampleList::rowClicked (int index)
{
    listeners.call ([index] (Listener& l) { l.sampleRowClicked (index); });
}

void SampleList::rowCtrlClicked (int index)
{
    listeners.call ([index] (Listener& l) { l.sampleRowToggled (index); });
}

void SampleList::rowShiftClicked (int index)
{
    // The list keeps no anchor row; it reports just the clicked index, and the listener has to
    // know where the range begins.
    listeners.call ([index] (Listener& l) { l.sampleRangeRequested (index); });
}

void SampleList::removeRequested (int index)
{
    // The index is captured by value, so it outlives a row that a listener deletes. The layout
    // then runs over whatever rows exist after the call.
    listeners.call ([index] (Listener& l) { l.removeSampleRequested (index); });
    resized();
}

void SampleList::moveNoteRangeUpRequested (int index)
{
    listeners.call ([index] (Listener& l) { l.moveSampleUpRequested (index); });
    resized();
}

void SampleList::moveNoteRangeDownRequested (int index)
{
    listeners.call ([index] (Listener& l) { l.moveSampleDownRequested (index); });
    resized();
}

// The page has no velocity moves for the rows.
void SampleList::moveVelocityRangeUpRequested (int) {}

void SampleList::moveVelocityRangeDownRequested (int) {}

void SampleList::copySettingsRequested (int index)
{
    listeners.call ([index] (Listener& l) { l.copySampleSettingsRequested (index); });
}

void SampleList::pasteSettingsRequested (int index)
{
    listeners.call ([index] (Listener& l) { l.pasteSampleSettingsRequested (index); });
}

void SampleList::resetRequested (int index)
{
    listeners.call ([index] (Listener& l) { l.resetSampleRequested (index); });
}

void SampleList::previewRequested (int index)
{
    // Preview goes out as a plain row click; the list's Listener has no call of its own for it.
    listeners.call ([index] (Listener& l) { l.sampleRowClicked (index); });
}
