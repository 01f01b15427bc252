/*
 * Turns mouse and key events on the canvas into pans, selection changes, moves and calls to
 * GUIView, and paints what lies beneath and above the components. mouseDown picks one gesture and
 * sets its flag (panning, moving or rubberBandActive); mouseDrag and mouseUp then follow that
 * flag, testing panning first so that it also works in test mode. The selection lives in two
 * places, the canvas's index list and the selectedComp property of the GUI node; nudge and the
 * outlines fall back to the property when the list is empty. Position changes go through
 * KUndoManager, selection changes bypass it.
 */
#include "Canvas/CanvasInteraction.h"

#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
const juce::Colour selectionOutlineColour{ 0xff90ee90 };
const juce::Colour snapGuideColour{ 0xffff00ff };
const juce::Colour crowdedSnapGuideColour{ 0xff00ffff };

/** x, y, w (else width) and h (else height), without any minimum. */
juce::Rectangle<int> readComponentBounds (const juce::ValueTree& node)
{
    // The lookups are nested: with w = 50 and width = 80 the result is 50, with width alone it is
    // 80, and with neither it is 0.
    return { (int) node.getProperty (IDs::x, 0), (int) node.getProperty (IDs::y, 0),
             (int) node.getProperty (IDs::w, node.getProperty (IDs::width, 0)),
             (int) node.getProperty (IDs::h, node.getProperty (IDs::height, 0)) };
}

/** A grid step as the editor stores it: 20 when unset or not positive, never finer than 4. */
int readGridStep (const juce::ValueTree& gui, const juce::Identifier& property)
{
    const int step = gui.getProperty (property, 0);

    // An unset property reads as 0 and takes the default, while a stored 2 becomes 4. The result
    // is always positive, which firstGridLine needs for its remainder and the loops in paint need
    // to end.
    if (step <= 0)
        return 20;

    return juce::jmax (4, step);
}

// A C++ remainder keeps the sign of its dividend, so step is added before the second remainder to
// land in 0 to step - 1: with step 20, an offset of -5 gives 15 and an offset of 45 gives 5.
int firstGridLine (int step, int offset) { return (step + offset % step) % step; }
} // namespace

//==============================================================================
CanvasInteraction::CanvasInteraction (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
    juce::PopupMenu ui, sounds, effects, assets;

    // These ids are what handleAddMenuResult receives. It handles 28 to 31 itself and passes the
    // other nonzero ones to GUIView::addComponentById, so an id changed here must change at its
    // receiver too.
    ui.addItem (1, "Knob");
    ui.addItem (2, "Fader");
    ui.addItem (3, "Button");
    ui.addItem (4, "Checkbox");
    ui.addItem (5, "Combo Box");
    ui.addItem (6, "Label");
    ui.addItem (22, "LED");
    ui.addItem (7, "Meter");
    ui.addItem (11, "VU Meter");
    ui.addItem (15, "MIDI Meter");
    ui.addItem (20, "Tabbed Container");
    ui.addItem (21, "Panel Container");
    ui.addItem (27, "Dropdown+ (Panel Switcher)");

    sounds.addItem (13, "Keyboard");
    sounds.addItem (14, "Drum Pad");
    sounds.addItem (24, "Step Sequencer");
    sounds.addItem (25, "Pattern Grid (Pro)");
    sounds.addItem (26, "Arpeggiator Step Builder");

    effects.addItem (18, "Visual EQ");
    effects.addItem (12, "Spectrum Analyzer");

    assets.addItem (8, "Expansion Browser");
    assets.addItem (9, "Preset Browser");
    assets.addItem (10, "Preset Dropdown + Arrows");
    assets.addItem (23, "Plugin Settings Toolbar");
    assets.addItem (16, "Vendor Button");
    assets.addItem (17, "Static Image");

    // addSubMenu takes its menu by value, so the four local menus have to be filled before this
    // point.
    addMenu.addSectionHeader ("Add Components:");
    addMenu.addSubMenu ("UI", ui);
    addMenu.addSubMenu ("Sounds", sounds);
    addMenu.addSubMenu ("Effects", effects);
    addMenu.addSubMenu ("Assets", assets);
    addMenu.addSeparator();
    addMenu.addSectionHeader ("Edit:");
    addMenu.addItem (29, "Copy (Ctrl+C)");
    addMenu.addItem (30, "Paste (Ctrl+V)");
    addMenu.addItem (31, "Duplicate (Ctrl+D)");
    addMenu.addSeparator();
    addMenu.addSectionHeader ("Actions:");
    addMenu.addItem (28, "Save Selection as Template...");
}

void CanvasInteraction::handleAddMenuResult (int result)
{
    // The position recorded on the canvas, for instance by the press that opened the menu, not the
    // place where the menu item was clicked.
    const auto at = canvas.getLastMousePosition();

    switch (result)
    {
        // JUCE reports 0 when the menu is closed without a choice.
        case 0:
            break;
        case 28:
            canvas.saveSelectionAsTemplate();
            break;
        case 29:
            canvas.copySelectionToClipboard();
            break;
        case 30:
            canvas.pasteComponents (at.x, at.y);
            break;
        case 31:
            canvas.duplicateSelection();
            break;
        default:
            canvas.addComponentById (result, at.x, at.y);
            break;
    }
}

void CanvasInteraction::showAddMenu (juce::Point<int> screenPosition)
{
    // The menu answers later, when the canvas may already be deleted. The callback therefore
    // captures this pointer, which turns null by itself, and reaches the interaction through it
    // rather than through a captured this.
    juce::Component::SafePointer<GUIView> safeCanvas (&canvas);

    addMenu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
        [safeCanvas] (int result)
        {
            if (safeCanvas != nullptr)
                safeCanvas->getInteraction().handleAddMenuResult (result);

            juce::PopupMenu::dismissAllActiveMenus();
        });
}

//==============================================================================
void CanvasInteraction::mouseDown (const juce::MouseEvent& e)
{
    // A press can reach the canvas from a design; the position is kept in canvas terms.
    canvas.setLastMousePosition (e.getEventRelativeTo (&canvas).getPosition());
    // Without the focus the shortcuts in keyPressed would not reach the canvas after a click on
    // it.
    canvas.grabKeyboardFocus();

    // Tested before the mode checks below, so panning also works in test mode, with editing locked
    // and for presses that began on a child component.
    if (spaceHeld || e.mods.isMiddleButtonDown())
    {
        // Screen coordinates are needed because the drag moves the canvas itself; positions
        // relative to the canvas would shift along with it.
        panScreenStart = e.getScreenPosition();
        panCanvasStart = canvas.getPosition();
        panning = true;
        canvas.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return;
    }

    // Presses forwarded from a child component stop here, so only a press on the canvas itself
    // opens a menu, starts a move or starts a rubber band.
    if (canvas.isTestMode() || ! canvas.isEditingAllowed() || e.eventComponent != &canvas)
        return;

    auto& selection = canvas.getSelection();

    if (e.mods.isRightButtonDown())
    {
        if (selection.isEmpty())
            showAddMenu (e.getScreenPosition());
        else
            canvas.showSelectionContextMenu (e.getScreenPosition());

        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    // mouseUp returns early in test mode and can leave this set, so an editing press starts again
    // from false.
    moving = false;

    // The hit area is the union of all selected bounds, so a press in the gap between two selected
    // components also starts a move. The extra pixel matches the outer edge of the outline drawn
    // in paintOverChildren.
    if (! selection.isEmpty() && selection.getFirst() > 0 &&
        getSelectionBounds().expanded (1).contains (e.getPosition()))
    {
        // Opened once per press, so all the writes of the following drag fall into one undo step.
        beginUndoTransaction ("Move selection");

        anchorCompIndex = selection.getFirst();
        const auto anchor = canvas.findComponentNode (anchorCompIndex);
        anchorStart = { (int) anchor.getProperty (IDs::x, 0), (int) anchor.getProperty (IDs::y, 0) };
        moveMouseStart = e.getPosition();
        moving = true;
        rubberBand = {};
        rubberBandActive = false;
        return;
    }

    // Reached when the press missed the selection: both records of it are emptied before the band
    // starts, and the null undo manager keeps that out of the undo history.
    canvas.getGuiNode().setProperty (IDs::selectedComp, 0, nullptr);
    selection.clear();

    rubberBandStart = e.getPosition();
    rubberBand = { rubberBandStart.x, rubberBandStart.y, 0, 0 };
    rubberBandActive = true;
    canvas.repaint();
}

void CanvasInteraction::mouseDrag (const juce::MouseEvent& e)
{
    if (panning)
    {
        canvas.setTopLeftPosition (panCanvasStart + (e.getScreenPosition() - panScreenStart));
        return;
    }

    if (canvas.isTestMode())
        return;

    if (moving)
    {
        // Looked up again on every drag event, because the node can disappear while the button is
        // held. Only the anchor is written here; the canvas's tree mirror carries the move over to
        // the other selected components.
        auto anchor = canvas.findComponentNode (anchorCompIndex);

        if (! anchor.isValid())
            return;

        // Written even when the pointer is back at the start, so the drag can end where it began;
        // an unchanged value records nothing.
        const auto target = anchorStart + (e.getPosition() - moveMouseStart);
        auto* undo = KUndoManager::getInstance();
        anchor.setProperty (IDs::x, target.x, undo);
        anchor.setProperty (IDs::y, target.y, undo);
        return;
    }

    if (rubberBandActive)
    {
        // Sorting the corners lets the band be drawn in any direction: a drag from (100, 80) to
        // (60, 120) gives left 60, top 80, right 100, bottom 120.
        rubberBand = juce::Rectangle<int>::leftTopRightBottom (
            juce::jmin (rubberBandStart.x, e.x), juce::jmin (rubberBandStart.y, e.y),
            juce::jmax (rubberBandStart.x, e.x), juce::jmax (rubberBandStart.y, e.y));
        canvas.repaint();
    }
}

void CanvasInteraction::mouseUp (const juce::MouseEvent&)
{
    if (panning)
    {
        panning = false;
        // Space may have been released during the pan, when keyStateChanged left the cursor alone,
        // so the cursor is chosen here from the current state.
        canvas.setMouseCursor (spaceHeld ? juce::MouseCursor::PointingHandCursor
                                         : juce::MouseCursor::NormalCursor);
        return;
    }

    if (canvas.isTestMode())
        return;

    if (moving)
    {
        // The transaction stays open until the next one begins.
        moving = false;
        anchorCompIndex = 0;
        return;
    }

    if (! rubberBandActive)
        return;

    // Has to run before the band is reset, since it reads rubberBand.
    selectInsideRubberBand();

    rubberBand = {};
    rubberBandActive = false;
    canvas.repaint();
}

void CanvasInteraction::selectInsideRubberBand()
{
    auto& selection = canvas.getSelection();

    // A plain click, or a drag that is exactly horizontal or vertical, leaves a band without area
    // and so selects nothing.
    if (rubberBand.isEmpty())
    {
        selection.clear();
        return;
    }

    auto gui = canvas.getGuiNode();

    for (const auto& child : gui)
    {
        if (! GUIView::isComponentNode (child))
            continue;

        // Missing properties convert to 0. A component without a size fails the intersects test
        // below but is still picked up by contains when its position lies within the band.
        const juce::Rectangle<int> bounds (child[IDs::x], child[IDs::y], child[IDs::w], child[IDs::h]);

        // Rectangle::intersects wants both sides of positive size and treats edges as open.
        if (! rubberBand.contains (bounds) && ! rubberBand.intersects (bounds))
            continue;

        // Indices of 0 or less are not selectable, and repeats are skipped. The last component
        // added in child order ends up as selectedComp.
        const int compIndex = child[IDs::compIndex];

        if (compIndex > 0 && ! selection.contains (compIndex))
        {
            selection.add (compIndex);
            gui.setProperty (IDs::selectedComp, compIndex, nullptr);
        }
    }
}

// Indices without a node are skipped. Bounds of (10, 10, 40, 20) and (100, 50, 30, 30) unite to
// (10, 10, 120, 70).
juce::Rectangle<int> CanvasInteraction::getSelectionBounds() const
{
    juce::Rectangle<int> united;

    for (auto compIndex : canvas.getSelection())
    {
        const auto node = canvas.findComponentNode (compIndex);

        if (! node.isValid())
            continue;

        // getUnion keeps the union for an empty rectangle and takes the rectangle for an empty union.
        united = united.getUnion (readComponentBounds (node));
    }

    return united;
}

//==============================================================================
bool CanvasInteraction::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // Upper-casing the key code lets one comparison match the letter with or without shift.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
    const bool plainCommand = mods.isCommandDown() && ! mods.isAltDown() && ! mods.isShiftDown();

    if (code == juce::KeyPress::tabKey)
        return canvas.selectNextComponent (! mods.isShiftDown());

    // Only marks the key as held; the next press in mouseDown starts the pan, and keyStateChanged
    // notices the release.
    if (code == juce::KeyPress::spaceKey)
    {
        spaceHeld = true;
        canvas.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return true;
    }

    if (plainCommand && (letter == 'C' || letter == 'V' || letter == 'D'))
    {
        // The negative position makes the paste offset the copies from their originals by the
        // paste counter, whereas the menu pastes at the recorded mouse position.
        if (letter == 'C')
            canvas.copySelectionToClipboard();
        else if (letter == 'V')
            canvas.pasteComponents (-1, -1);
        else
            canvas.duplicateSelection();

        return true;
    }

    // With nothing selected the key falls through to the end and is reported as unused.
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) &&
        ! canvas.getSelectedComponentNodes().isEmpty())
    {
        canvas.deleteSelectedComponents();
        return true;
    }

    const int step = mods.isShiftDown() ? 10 : 1;

    if (code == juce::KeyPress::leftKey)
        return nudge (-step, 0);
    if (code == juce::KeyPress::rightKey)
        return nudge (step, 0);
    if (code == juce::KeyPress::upKey)
        return nudge (0, -step);
    if (code == juce::KeyPress::downKey)
        return nudge (0, step);

    // Ctrl and Command are tested separately because they are different keys on macOS. Shift is
    // allowed, so both "k" and "K" add a knob.
    if (! mods.isCtrlDown() && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        const auto mouse = canvas.getMouseXYRelative();

        // The new component is placed under the pointer, so a pointer outside the canvas leaves
        // the key unused.
        if (! canvas.getLocalBounds().contains (mouse))
            return false;

        switch (letter)
        {
            case 'K':
                canvas.addKnob (mouse.x, mouse.y);
                return true;
            case 'F':
                canvas.addFader (mouse.x, mouse.y);
                return true;
            case 'B':
                canvas.addButton (mouse.x, mouse.y);
                return true;
            case 'T':
                canvas.addLabel (mouse.x, mouse.y);
                return true;
            case 'I':
                canvas.addStaticImage (mouse.x, mouse.y);
                return true;
            case 'A':
                canvas.addArpStepBuilder (mouse.x, mouse.y);
                return true;
            default:
                break;
        }
    }

    return false;
}

bool CanvasInteraction::keyStateChanged (bool)
{
    // This callback comes for changes of any key, so the space key's real state is queried, and
    // only its release is consumed.
    if (! spaceHeld || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        return false;

    spaceHeld = false;

    // A pan in progress outlives the release of the space key; mouseUp ends it and sets the
    // cursor.
    if (! panning)
        canvas.setMouseCursor (juce::MouseCursor::NormalCursor);

    return true;
}

bool CanvasInteraction::nudge (int dx, int dy)
{
    // Each distinct component whose node still exists moves once.
    juce::Array<juce::ValueTree> nodes;

    for (auto compIndex : canvas.getSelection())
    {
        const auto node = canvas.findComponentNode (compIndex);

        if (node.isValid() && ! nodes.contains (node))
            nodes.add (node);
    }

    if (nodes.isEmpty())
    {
        // Falls back to selectedComp when the list yields no existing node. The check comes before
        // the transaction, so a nudge without a target opens no undo step.
        const auto single = canvas.findComponentNode (canvas.getGuiNode()[IDs::selectedComp]);

        if (! single.isValid())
            return false;

        beginUndoTransaction ("Nudge component");
        nodes.add (single);
    }
    else
    {
        beginUndoTransaction ("Nudge selection");
    }

    // Every node is written here, so the mirror must not carry the move over to the others.
    CanvasTreeMirror::GroupMoveSuspender suspender (canvas.getMirror());
    auto* undo = KUndoManager::getInstance();

    for (auto& node : nodes)
    {
        // No limit is applied: a shift-nudge to the left from x = 4 stores -6.
        node.setProperty (IDs::x, (int) node.getProperty (IDs::x, 0) + dx, undo);
        node.setProperty (IDs::y, (int) node.getProperty (IDs::y, 0) + dy, undo);
    }

    canvas.repaint();
    return true;
}

//==============================================================================
void CanvasInteraction::paint (juce::Graphics& g)
{
    const auto& gui = canvas.getGuiNode();
    const int width = canvas.getWidth(), height = canvas.getHeight();

    // While the adjusted picture is being rendered this branch is skipped, so paint then draws the
    // plain background instead of asking for the picture again.
    if ((bool) gui.getProperty (IDs::hueSaturationOn, false) && ! canvas.isRenderingAdjustedBackground())
    {
        const auto& adjusted = canvas.getAdjustedBackground();

        if (canvas.getMirror().isAdjustedBackgroundDirty() || ! adjusted.isValid())
            canvas.renderAdjustedBackground();

        // Fetched anew because the rendering may have replaced the image. If there is still none,
        // the unadjusted background is drawn below.
        if (canvas.getAdjustedBackground().isValid())
        {
            g.drawImageAt (canvas.getAdjustedBackground(), 0, 0);
            return;
        }
    }

    g.fillAll (readColourProperty (gui, IDs::bgColor));

    const auto& background = canvas.getBackgroundImage();

    if ((bool) gui.getProperty (IDs::bgImageOnOff, false) && background.isValid())
    {
        // drawImage applies the current opacity of the context. The image is stretched to the full
        // canvas, whatever its proportions.
        g.setOpacity (1.0f);
        g.drawImage (background, 0, 0, width, height, 0, 0, background.getWidth(), background.getHeight());
    }

    if (! (bool) gui.getProperty (IDs::editorShowGrid, false) || canvas.isPreviewMode() ||
        canvas.isTestMode())
        return;

    const bool dark = gui.getProperty (IDs::editorDarkGrid, false);
    g.setColour (dark ? juce::Colours::black.withAlpha (0.22f) : juce::Colours::white.withAlpha (0.18f));

    const int stepX = readGridStep (gui, IDs::editorGridW);
    const int stepY = readGridStep (gui, IDs::editorGridH);

    // With step 20, offset 5 and width 100 the lines fall at 5, 25, 45, 65 and 85.
    for (int x = firstGridLine (stepX, gui.getProperty (IDs::editorGridOffsetX, 0)); x < width; x += stepX)
        g.fillRect (x, 0, 1, height);

    for (int y = firstGridLine (stepY, gui.getProperty (IDs::editorGridOffsetY, 0)); y < height; y += stepY)
        g.fillRect (0, y, width, 1);
}

void CanvasInteraction::paintOverChildren (juce::Graphics& g)
{
    if (! rubberBand.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (rubberBand);
        g.setColour (juce::Colours::white);
        g.drawRect (rubberBand, 1);
    }

    g.setColour (selectionOutlineColour);

    const auto outline = [this, &g] (int compIndex)
    {
        const auto node = canvas.findComponentNode (compIndex);

        // drawRect draws inwards from its rectangle, so after growing by one pixel the two-pixel
        // frame lies half outside and half inside the component's edge.
        if (node.isValid())
            g.drawRect (readComponentBounds (node).expanded (1), 2);
    };

    if (canvas.getSelection().isEmpty())
        outline (canvas.getGuiNode()[IDs::selectedComp]);
    else
        for (auto compIndex : canvas.getSelection())
            outline (compIndex);

    const auto& guides = canvas.getMirror().snapGuides;
    int numHorizontal = 0;

    // Counted per direction before drawing, because the style of each guide depends on how many
    // share its direction.
    for (const auto& guide : guides)
        numHorizontal += guide.horizontal ? 1 : 0;

    const int numVertical = (int) guides.size() - numHorizontal;

    for (const auto& guide : guides)
    {
        // With three horizontal and two vertical guides, the horizontal ones are thicker and in
        // the crowded colour, while the vertical ones keep the normal style.
        const bool crowded = (guide.horizontal ? numHorizontal : numVertical) >= 3;
        const float thickness = crowded ? 1.5f : 1.0f;
        g.setColour (crowded ? crowdedSnapGuideColour : snapGuideColour);

        const auto p = guide.position;

        if (guide.horizontal)
        {
            // The line runs 10 px past both ends, and each 4 px dot is centred on a line end:
            // start - 12 to start - 8 has its middle at start - 10.
            g.drawLine (guide.start - 10.0f, p, guide.end + 10.0f, p, thickness);
            g.fillEllipse (guide.start - 12.0f, p - 2.0f, 4.0f, 4.0f);
            g.fillEllipse (guide.end + 8.0f, p - 2.0f, 4.0f, 4.0f);
        }
        else
        {
            g.drawLine (p, guide.start - 10.0f, p, guide.end + 10.0f, thickness);
            g.fillEllipse (p - 2.0f, guide.start - 12.0f, 4.0f, 4.0f);
            g.fillEllipse (p - 2.0f, guide.end + 8.0f, 4.0f, 4.0f);
        }
    }
}
