/*
 * Turns a row of step values held on a ValueTree node into an editable drawing. The node holds the
 * lasting state and stepValues is a working copy: the mouse handlers map the pointer to a step and
 * a value, write it to the node through the undo manager, and nodePropertyChanged reloads the copy
 * and repaints. Resizes and moves go the same way, with x, y, w and h written first and the
 * component's bounds set from the node afterwards. A node write or a selection may delete the
 * design, which is why several handlers hold a SafePointer across them. In live mode the same
 * drawing also shows the playing step, polled by a timer.
 */
#include "KStepSequencerDesign.h"

#include "BorderShapePath.h"

#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/LinkIDs.h"
#include "Parameters/ListenerCalls.h"

#include <cmath>
#include <utility>

namespace
{
// Gate and Tie lanes paint the state chosen at a press over every step a drag crosses; one
// state for all sequencers, as there is only one mouse.
bool stepSequencerPaintsOn = true;

const juce::Identifier stepSequencerTutorialKey{ "tutorialKey" };

// Steps count from 0 in the property names, so a 16-step lane uses step0 to step15, while the Gate
// style prints them from 1.
juce::Identifier stepProperty (int step) { return juce::Identifier ("step" + juce::String (step)); }

// For these two styles a value above 0.5 is on and anything else is off. The mouse writes exactly
// 0 or 1 for them, and paintStep leaves out the lane background.
bool isToggleStyle (const juce::String& type) { return type == "Gate" || type == "Tie"; }
} // namespace

//==============================================================================
const juce::StringArray& KStepSequencerDesign::getSequencerTypes()
{
    // These strings are also the values stored in the sequencerType property and compared in
    // setStepFromMouse and paintStep, so renaming one leaves saved nodes with a style that falls
    // through to the plain bar.
    static const juce::StringArray types{ "Bar", "Bipolar Bar", "Grid", "Block", "Gate", "Tie", "Diamond" };
    return types;
}

const juce::StringArray& KStepSequencerDesign::getLaneColourNames()
{
    // The order must match the colour table in getLaneColour, which is read with this list's
    // index. The names themselves are what the stepColor property stores.
    static const juce::StringArray names{ "Pink", "Purple", "Orange", "Yellow", "Green", "Cyan", "Blue" };
    return names;
}

juce::Colour KStepSequencerDesign::getLaneColour (const juce::String& name)
{
    static const juce::uint32 colours[] = { 0xffff66cc, 0xffcc66ff, 0xffff9933, 0xffffff66,
                                            0xff66ff66, 0xff66ffff, 0xff3399ff };
    // indexOf gives -1 for an unknown name, which picks the fallback below. "Cyan" is at index 5
    // and gives 0xff66ffff; a name added to the list without a table entry would read past the
    // table.
    const auto index = getLaneColourNames().indexOf (name);
    return juce::Colour (index >= 0 ? colours[index] : 0xffff9933);
}

//==============================================================================
DesignWrapper::Settings KStepSequencerDesign::makeSettings()
{
    Settings s;
    // The sequencer handles its own presses, drags and menu; the base keeps the zone and the node.
    s.movingTransactionName = "Draw Step Sequencer";
    return s;
}

juce::ValueTree KStepSequencerDesign::findGuiNode (const juce::ValueTree& sequencerNode)
{
    // Starts at the parent and climbs, so the nearest GUI ancestor wins however deeply the
    // sequencer is nested.
    for (auto ancestor = sequencerNode.getParent(); ancestor.isValid(); ancestor = ancestor.getParent())
        if (ancestor.hasType (IDs::GUI))
            return ancestor;

    // Without a GUI ancestor the direct parent stands in for it. For a detached node that is an
    // invalid tree, whose properties read as their defaults.
    return sequencerNode.getParent();
}

KStepSequencerDesign::KStepSequencerDesign (const juce::ValueTree& sequencerNode)
    : DesignWrapper (sequencerNode, makeSettings())
{
    // The grid settings sit on the GUI node, which need not be the direct parent.
    guiNode = findGuiNode (sequencerNode);

    // The sequencer has no look-and-feel of its own.
    setLookAndFeel (nullptr);

    // The step array has to be sized and filled before the first paint or mouse event, as both
    // index it by step.
    readLayoutFromNode();
    setBoundsFromNode (400, 100);
    getProperties().set (stepSequencerTutorialKey, "gui.stepsequencer");
}

// The timer is stopped before the members it works with are destroyed, in case the design goes
// while still live.
KStepSequencerDesign::~KStepSequencerDesign() { stopTimer(); }

// Brings the step count, the style and the size of stepValues into line with the node. It runs
// from the constructor and again when the count, the style or the border changes.
void KStepSequencerDesign::readLayoutFromNode()
{
    // The count comes from the file and sizes the step array.
    numSteps = readSequencerStepCount (node);
    sequencerType = node.getProperty (IDs::sequencerType, "Bar").toString();

    // A negative count gives an empty array; paint and setStepFromMouse test numSteps separately
    // and then do nothing with steps.
    const auto size = juce::jmax (0, numSteps);

    // Growing by hand gives new steps the middle value 0.5, whereas resize would fill them with
    // zeros. Going from 8 to 16 steps adds eight values of 0.5, which loadStepsFromNode then
    // replaces wherever the node has a property.
    while (stepValues.size() < size)
        stepValues.add (0.5f);

    // After the loop this can only shorten the array. The step properties beyond the new count
    // stay on the node, so raising the count again brings their values back.
    stepValues.resize (size);
    loadStepsFromNode();
}

void KStepSequencerDesign::setBoundsFromNode (int defaultWidth, int defaultHeight)
{
    setBounds (static_cast<int> (node.getProperty (IDs::x, 0)),
               static_cast<int> (node.getProperty (IDs::y, 0)),
               static_cast<int> (node.getProperty (IDs::w, defaultWidth)),
               static_cast<int> (node.getProperty (IDs::h, defaultHeight)));
}

void KStepSequencerDesign::setLiveMode (bool shouldBeLive)
{
    // The base class goes first, as the code here and the repaint depend on the mode it keeps.
    DesignWrapper::setLiveMode (shouldBeLive);
    hoverStep = -1;

    if (shouldBeLive)
    {
        startTimer (timerPeriodMs);
    }
    else
    {
        stopTimer();
        // Cleared so that the next live session starts without a stale highlight, and so that its
        // first step differs from playStep and triggers a repaint.
        playStep = -1;
    }

    repaint();
}

void KStepSequencerDesign::refreshLabel()
{
    loadStepsFromNode();
    repaint();
}

void KStepSequencerDesign::loadStepsFromNode()
{
    // The smaller of the two counts is used because they are separate members: numSteps changes
    // before the array is resized. The current value is the property's default, so a step the node
    // lacks is left as it is.
    for (int i = 0; i < juce::jmin (numSteps, stepValues.size()); ++i)
        stepValues.set (i, static_cast<float> (node.getProperty (stepProperty (i), stepValues[i])));
}

void KStepSequencerDesign::commitSteps()
{
    // A ValueTree is a counted handle to shared data, so this copy keeps the node reachable while
    // listeners react to the writes.
    auto tree = node;
    auto* undo = KUndoManager::getInstance();

    // JUCE records no undo action for a property that already holds an equal value, so repeated
    // commits add entries just for steps that differ or were missing from the node.
    for (int i = 0; i < juce::jmin (numSteps, stepValues.size()); ++i)
        tree.setProperty (stepProperty (i), stepValues[i], undo);
}

//==============================================================================
int KStepSequencerDesign::stepAt (float x, int divisor) const
{
    // A width of 400 and 16 steps give 25 pixels a step, so x = 130 is 5.2 steps in and falls on
    // step 5. A component without width gives position 0 instead of a division by zero.
    const auto stepWidth = static_cast<float> (getWidth()) / static_cast<float> (divisor);
    const auto position = stepWidth > 0.0f ? x / stepWidth : 0.0f;
    // The position is limited before the cast because converting a float outside the int range is
    // undefined, and a non-finite one counts as step 0.
    const auto step =
        std::isfinite (position) ? static_cast<int> (juce::jlimit (-1.0f, 1.0e6f, position)) : 0;
    // A drag may leave the component, so the result is held to the row: x = 400 in the example
    // above gives 16, which becomes 15. With no steps the answer is 0, and callers check the count
    // themselves.
    return juce::jlimit (0, juce::jmax (0, numSteps - 1), step);
}

bool KStepSequencerDesign::isEdgeZone() const
{
    // The flags come from the last zone the base class worked out. They are zero away from the
    // border, which means drawing or moving.
    return (dragZone.getZoneFlags() &
            (DragZone::left | DragZone::right | DragZone::top | DragZone::bottom)) != 0;
}

void KStepSequencerDesign::setStepFromMouse (const juce::MouseEvent& e)
{
    // Reads and clears the flag in one go, before the early return, so that one press can start
    // just one gesture even when there is nothing to draw.
    const auto startsGesture = std::exchange (pressStartsGesture, false);

    if (numSteps <= 0 || stepValues.size() < numSteps)
        return;

    // The event may come from another component, so its position is brought into this design's
    // coordinates first.
    const auto position = e.getEventRelativeTo (this).position;
    const auto index = stepAt (position.x, numSteps);
    const auto height = static_cast<float> (getHeight());
    // The top edge is 1 and the bottom edge 0: at height 100, y = 30 gives 0.7. Positions above or
    // below the component are held to the ends, so a drag may overshoot.
    auto value = 1.0f - (height > 0.0f ? juce::jlimit (0.0f, 1.0f, position.y / height) : 0.0f);

    if (sequencerType == "Grid")
    {
        // Rounds to the nearest of the 24 grid fractions: 0.7 becomes 16.8, then 17, and is stored
        // as 17/24, about 0.708.
        value = std::round (value * static_cast<float> (gridRows)) / static_cast<float> (gridRows);
    }
    else if (isToggleStyle (sequencerType))
    {
        if (startsGesture)
        {
            // The press flips the step under it and remembers the outcome for the rest of the
            // drag. A step still at its default 0.5 counts as off, so its first press turns it on.
            value = stepValues[index] > 0.5f ? 0.0f : 1.0f;
            stepSequencerPaintsOn = value > 0.5f;
        }
        else
        {
            // Later steps take the remembered state rather than flipping, so crossing the same
            // step twice in one drag does not undo it.
            value = stepSequencerPaintsOn ? 1.0f : 0.0f;
        }
    }

    // The working copy is set before the node, so a reload set off by the node's change finds the
    // same value in both.
    stepValues.set (index, value);
    hoverStep = index;

    // The write below notifies the node's listeners, which may delete this design; the members may
    // be touched afterwards only if the pointer still holds.
    juce::Component::SafePointer<KStepSequencerDesign> safeThis (this);
    auto tree = node;
    tree.setProperty (stepProperty (index), value, KUndoManager::getInstance());

    if (safeThis == nullptr)
        return;

    // Also writes the other steps, so that values which existed only as defaults in the array end
    // up on the node once the user has drawn.
    commitSteps();
    repaint();
}

void KStepSequencerDesign::commitBounds (juce::Rectangle<int> bounds)
{
    if (auto* parent = getParentComponent())
        bounds = clampBoundsToParent (bounds, parent->getWidth(), parent->getHeight(), dragZone);

    // A press away from the border leaves the flags at zero, so the whole rectangle is snapped as
    // a move; otherwise it is a resize.
    const auto isMove = dragZone.getZoneFlags() == 0;

    // The canvas does the snapping when there is one. Without it the design snaps against the GUI
    // node found at construction, and the state of the Alt key is passed in.
    if (auto* canvas = findCanvas())
        bounds = canvas->snapBoundsToGrid (bounds, guiNode, isMove);
    else
        bounds = snapBoundsToGrid (bounds, guiNode, isMove, juce::ModifierKeys::currentModifiers.isAltDown());

    // The node's change sets the bounds, and may rebuild this design: write from copies.
    auto tree = node;
    // The four writes share the transaction opened by the press, so one undo takes back the whole
    // drag.
    auto* undo = KUndoManager::getInstance();
    tree.setProperty (IDs::x, bounds.getX(), undo);
    tree.setProperty (IDs::y, bounds.getY(), undo);
    tree.setProperty (IDs::w, bounds.getWidth(), undo);
    tree.setProperty (IDs::h, bounds.getHeight(), undo);
}

//==============================================================================
void KStepSequencerDesign::mouseMove (const juce::MouseEvent& e)
{
    DesignWrapper::mouseMove (e); // the resize zone

    // The highlight shows where a press would draw, so it is left out over an edge, where a press
    // resizes, and in live mode. The base call above must come first, as it sets the zone tested
    // here.
    hoverStep = (! liveMode && dragZone.getZoneFlags() == 0 && numSteps > 0)
                    ? stepAt (e.getEventRelativeTo (this).position.x, numSteps)
                    : -1;
    repaint();
}

void KStepSequencerDesign::mouseEnter (const juce::MouseEvent& e) { DesignWrapper::mouseEnter (e); }

void KStepSequencerDesign::mouseExit (const juce::MouseEvent& e)
{
    hoverStep = -1;
    DesignWrapper::mouseExit (e);
}

void KStepSequencerDesign::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // A right press ends here: it opens no undo transaction, changes no step and leaves the
        // selection to the menu's actions.
        launchMenu (createContextMenu(), e.getScreenPosition());
        return;
    }

    // Every draw, move or resize is an undo step of its own, in preview too.
    if (liveMode)
    {
        beginUndoTransaction ("Draw Step Sequencer");
        // Tells the coming setStepFromMouse that it is the press, which is where Gate and Tie
        // choose the state to paint.
        pressStartsGesture = true;
        setStepFromMouse (e);
        return;
    }

    const auto local = e.getEventRelativeTo (this);

    if (auto* canvas = findCanvas())
    {
        const auto compIndex = getCompIndex();

        // Alt offers the pressed step to a pending link first; if the canvas accepts it, the press
        // is used up and neither selects nor draws. The divisor is at least 1 so that an empty
        // sequencer does not divide by zero.
        if (e.mods.isAltDown() &&
            canvas->applyPendingStepLink (compIndex, stepAt (local.position.x, juce::jmax (1, numSteps))))
            return;

        // Selecting can rebuild the canvas's designs.
        juce::Component::SafePointer<KStepSequencerDesign> safeThis (this);
        canvas->selectComponent (compIndex, e.mods.isCtrlDown());

        if (safeThis == nullptr)
            return;
    }

    // Opened after the selection, so the writes that follow belong to this gesture's transaction.
    beginUndoTransaction ("Draw Step Sequencer");
    DesignWrapper::mouseMove (local); // the resize zone of the press
    // An edge drag works from these bounds and the total mouse offset, so rounding and snapping do
    // not add up from event to event.
    boundsAtMouseDown = getBounds();
    mouseDownOffset = local.getPosition();

    // The zone was refreshed just above. Returning here keeps a press meant for resizing from
    // overwriting the step beneath the border.
    if (isEdgeZone())
        return;

    pressStartsGesture = true;
    setStepFromMouse (e);
}

void KStepSequencerDesign::mouseDrag (const juce::MouseEvent& e)
{
    // The menu of a right press takes the mouse; nothing to draw.
    if (e.mods.isPopupMenu())
        return;

    if (! liveMode)
    {
        if (isEdgeZone())
        {
            commitBounds (applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart()));
            return;
        }

        if (e.mods.isShiftDown())
        {
            // The position is relative to the design, which moves along with the drag, so the
            // difference is the distance still to go. If the press was at x = 10 and the pointer
            // is now at 15, the design moves by 5 and the pointer is back at 10.
            const auto delta = e.getEventRelativeTo (this).getPosition() - mouseDownOffset;
            juce::Component::SafePointer<KStepSequencerDesign> safeThis (this);
            commitBounds (getBounds() + delta);

            if (safeThis == nullptr)
                return;

            // Everything the listeners need is copied into locals first, so the lambda does not
            // reach back into this object.
            const auto compIndex = getCompIndex();
            const auto ctrlDown = e.mods.isCtrlDown();
            callListeners (listeners, [compIndex, delta, ctrlDown] (Listener& l)
                           { l.componentDragged (compIndex, delta, ctrlDown); });
            return;
        }
    }

    // Reached in live mode and for a plain drag in the designer; the gesture flag is already used
    // up, so toggle styles go on painting the state of the press.
    setStepFromMouse (e);
}

void KStepSequencerDesign::mouseUp (const juce::MouseEvent&) { commitSteps(); }

//==============================================================================
juce::PopupMenu KStepSequencerDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Step Sequencer Actions:");
    menu.addItem (duplicateResult, "Duplicate");
    menu.addItem (removeResult, "Remove");
    menu.addSeparator();

    // One text for each entry of getSequencerTypes, in the same order, as the loop below indexes
    // both with i. A new style needs a line in each.
    static const char* const styleTexts[] = { "Bar (Length/Velocity)", "Bipolar Bar (Octave)",
                                              "Grid (Pitch Roll)",     "Block (Pitch Block)",
                                              "Gate (Circle Toggle)",  "Tie (Arrow Toggle)",
                                              "Diamond (Probability)" };
    juce::PopupMenu styles;
    // The style ids run from 3 to 9 and the colours start at 10. An eighth style would take id 10,
    // which handleMenuResult tests as a style first, so firstColourResult would have to move up
    // with it.
    const auto& types = getSequencerTypes();

    for (int i = 0; i < types.size(); ++i)
        styles.addItem (firstStyleResult + i, styleTexts[i], true, sequencerType == types[i]);

    menu.addSubMenu ("Lane Style", styles);

    juce::PopupMenu colours;
    const auto& names = getLaneColourNames();
    // The same default name as in paint, so the ticked item agrees with the colour drawn when the
    // node has no stepColor.
    const auto current = node.getProperty (IDs::stepColor, "Orange").toString();

    for (int i = 0; i < names.size(); ++i)
        colours.addItem (firstColourResult + i, names[i], true, current == names[i]);

    menu.addSubMenu ("Lane Color", colours);
    return menu;
}

void KStepSequencerDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void KStepSequencerDesign::handleMenuResult (int result)
{
    // Ids turn back into list positions by subtracting the first id of their range: 5 is style 2,
    // "Grid", and 11 is colour 1, "Purple". A dismissed menu returns 0, which matches no branch.
    const auto& types = getSequencerTypes();
    const auto& names = getLaneColourNames();
    auto tree = node;

    if (result == duplicateResult)
    {
        requestDuplicate();
    }
    else if (result == removeResult)
    {
        // The menu's answer already comes asynchronously: the canvas deletes at once.
        if (auto* canvas = findCanvas())
            canvas->deleteComponent (getCompIndex(), "Remove Step Sequencer");
    }
    else if (result >= firstStyleResult && result < firstStyleResult + types.size())
    {
        // The transaction is opened before the write so that the choice can be undone apart from
        // earlier edits. The node's change then updates sequencerType.
        beginUndoTransaction ("Lane Style");
        tree.setProperty (IDs::sequencerType, types[result - firstStyleResult], KUndoManager::getInstance());
    }
    else if (result >= firstColourResult && result < firstColourResult + names.size())
    {
        beginUndoTransaction ("Lane Color");
        tree.setProperty (IDs::stepColor, names[result - firstColourResult], KUndoManager::getInstance());
    }
}

//==============================================================================
void KStepSequencerDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Matches by prefix, so a change to any single step reloads the whole row.
    if (property.toString().startsWith ("step"))
    {
        loadStepsFromNode();
        repaint();
    }
    else if (property == IDs::numSteps || property == IDs::sequencerType || property == IDs::borderShape ||
             property == IDs::borderCornerRadius || property == IDs::borderChamfer)
    {
        // paint reads the border properties straight from the node, so they need just the repaint;
        // the count and the style need the reload.
        readLayoutFromNode();
        repaint();
    }
    else if (property == IDs::linkID)
    {
        if (auto* canvas = findCanvas())
            canvas->announceLinkTarget (node.getProperty (IDs::linkID).toString());
    }
    else if (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h)
    {
        setBoundsFromNode (100, 100);
    }
}

void KStepSequencerDesign::timerCallback()
{
    auto* canvas = findCanvas();

    if (canvas == nullptr)
        return;

    // Without a clock the playhead stays where it is.
    const auto provider = canvas->getCurrentStepProvider();

    // The provider is a callable that may be empty, and calling it unchecked would fail.
    if (! provider)
        return;

    const auto step = provider();

    // Repainting on a change alone keeps the 30 ms poll from redrawing the design while the same
    // step plays.
    if (step != playStep)
    {
        playStep = step;
        repaint();
    }
}

//==============================================================================
void KStepSequencerDesign::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();

    // The clip set below would otherwise stay on the graphics context; the saved state restores it
    // when paint returns.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (makeBorderShapePath (
        bounds, borderShapeKindFromName (node.getProperty (IDs::borderShape, "Rectangle").toString()),
        static_cast<float> (node.getProperty (IDs::borderCornerRadius, 4.0f)),
        static_cast<float> (node.getProperty (IDs::borderChamfer, 12.0f))));

    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    // The background is already drawn, so an empty sequencer still shows as a panel. The size test
    // keeps paintStep from indexing beyond the array.
    if (numSteps <= 0 || stepValues.size() < numSteps)
        return;

    const auto stepWidth = width / static_cast<float> (numSteps);
    // The property is a percentage: 95 becomes 0.95, and 150 is held to 1. A value that is not
    // finite counts as fully opaque.
    const auto opacity = static_cast<float> (node.getProperty (IDs::stepOpacity, 95.0f)) / 100.0f;
    const auto active = getLaneColour (node.getProperty (IDs::stepColor, "Orange").toString())
                            .withAlpha (std::isfinite (opacity) ? juce::jlimit (0.0f, 1.0f, opacity) : 1.0f);
    // Built from the active colour, so it follows the lane's opacity: 0.95 drops to about 0.14, at
    // half the brightness.
    const auto inactive = active.withMultipliedAlpha (0.15f).withMultipliedBrightness (0.5f);

    for (int i = 0; i < numSteps; ++i)
        paintStep (g, i, static_cast<float> (i) * stepWidth, stepWidth, height, active, inactive);

    if (liveMode && playStep >= 0 && playStep < numSteps)
    {
        g.setColour (juce::Colour (0xccffffff));
        // The line runs through the middle of the step: with 25-pixel steps, step 3 is marked at
        // 87.
        g.drawVerticalLine (static_cast<int> (static_cast<float> (playStep) * stepWidth + stepWidth / 2.0f),
                            0.0f, height);
    }

    if (! liveMode && hovering)
    {
        g.setColour (juce::Colour (0xff0000ff));
        g.drawRoundedRectangle (bounds, 4.0f, 2.0f);
    }
}

void KStepSequencerDesign::paintStep (juce::Graphics& g, int step, float left, float stepWidth, float height,
                                      juce::Colour active, juce::Colour inactive)
{
    const auto value = stepValues[step];
    // Two pixels are left free on either side, so neighbouring lanes show a gap of four.
    const juce::Rectangle<float> lane (left + 2.0f, 0.0f, stepWidth - 4.0f, height);

    if (! isToggleStyle (sequencerType))
    {
        g.setColour (juce::Colour (0xff222222));
        g.fillRect (lane);
    }

    if (! liveMode && step == hoverStep)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (lane);
    }

    const auto current = value > 0.0f ? active : inactive;
    // The smaller side limits the circle: a 25-pixel step at height 100 gives 0.4 * 21, a radius
    // of 8.4. Gate, Tie and Diamond all scale from it.
    const auto radius = 0.4f * juce::jmin (height, stepWidth - 4.0f);
    const juce::Point<float> centre (left + 2.0f + (stepWidth - 4.0f) / 2.0f, height / 2.0f);
    const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

    if (sequencerType == "Grid")
    {
        g.setColour (juce::Colour (0xff1a1a1a));
        g.drawRect (juce::Rectangle<float> (left, 0.0f, stepWidth, height), 1.0f);

        const auto rowHeight = height / static_cast<float> (gridRows);
        // Row 0 is at the top and stands for the highest values. A value of 0.5 falls on row 12,
        // while 0 works out as row 24 and is held to 23, the last one.
        const auto row =
            juce::jlimit (0, gridRows - 1, static_cast<int> ((1.0f - value) * static_cast<float> (gridRows)));
        g.setColour (active);
        g.fillRect (left + 1.0f, static_cast<float> (row) * rowHeight + 1.0f, stepWidth - 2.0f,
                    rowHeight - 2.0f);
    }
    else if (sequencerType == "Block")
    {
        g.setColour (current);
        g.fillRect (lane);
    }
    else if (sequencerType == "Bipolar Bar")
    {
        // Maps 0 to 1 on to -1 to 1, with the centre line at 0.5. At height 100, 0.75 fills from y
        // = 25 down to 50 and 0.25 fills from 50 to 75.
        const auto offset = 2.0f * value - 1.0f;
        const auto magnitude = std::abs (offset) * height / 2.0f;
        g.setColour (current);

        if (offset > 0.0f)
            g.fillRect (left + 2.0f, height / 2.0f - magnitude, stepWidth - 4.0f, magnitude);
        else
            g.fillRect (left + 2.0f, height / 2.0f, stepWidth - 4.0f, magnitude);

        g.setColour (juce::Colour (0xff444444));
        g.drawHorizontalLine (static_cast<int> (height / 2.0f), left + 2.0f, left + stepWidth - 2.0f);
    }
    else if (isToggleStyle (sequencerType))
    {
        const auto on = value > 0.5f;
        g.setColour (on ? active : juce::Colour (0xff333333));
        g.fillEllipse (circle);

        if (on && sequencerType == "Gate")
        {
            g.setColour (juce::Colours::black);
            g.drawText (juce::String (step + 1), circle, juce::Justification::centred, true);
        }
        else if (on)
        {
            juce::Path arrow;
            arrow.addTriangle (centre.x - 0.3f * radius, centre.y - 0.4f * radius, centre.x - 0.3f * radius,
                               centre.y + 0.4f * radius, centre.x + 0.4f * radius, centre.y);
            g.setColour (juce::Colours::black);
            g.fillPath (arrow);
        }
    }
    else if (sequencerType == "Diamond")
    {
        juce::Path diamond;
        // Four corners starting from the top make the square stand on its point.
        diamond.addPolygon (centre, 4, radius * (value > 0.1f ? value : 0.2f), 0.0f);
        g.setColour (value > 0.05f ? active : inactive);
        g.fillPath (diamond);
    }
    else
    {
        // Draws "Bar" and also any style name not matched above. The bar stands on the bottom
        // edge: 0.7 at height 100 starts at y = 30 and is 70 high.
        g.setColour (current);
        g.fillRect (left + 2.0f, height - height * value, stepWidth - 4.0f, height * value);
    }

    // Drawn last so that the translucent green lies over the step's shape in every style.
    if (liveMode && step == playStep)
    {
        g.setColour (juce::Colour (0x883ecf6e));
        g.fillRect (lane);
        g.setColour (juce::Colour (0xff3ecf6e));
        g.drawRect (lane, 2.0f);
    }
}
