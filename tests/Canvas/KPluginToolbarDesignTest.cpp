/*
 * Checks the plugin toolbar design first alone under a plain parent component, then inside a
 * GUIView canvas that loads it from a node. The tests change node properties or send mouse events,
 * then compare the stored node values, the component's bounds, its painted pixels and the undo
 * history with what is expected. The undo manager is one shared instance that outlives each test,
 * so the fixture and the canvas tests clear its history before and after their work.
 */
#include "Canvas/KPluginToolbarDesign.h"
#include "Canvas/GUIView.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include "../GUI/ControlTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Passes no undo manager, so building a node leaves no step on the history that the tests inspect.
juce::ValueTree toolbarTestNode (int compIndex, int x, int y, int w, int h)
{
    juce::ValueTree node (IDs::PluginToolbar);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    return node;
}

// Reads the stored values as they are, without the minimum sizes the component applies, so a test
// can tell what was written from what is shown.
juce::Rectangle<int> toolbarNodeBounds (const juce::ValueTree& node)
{
    return { (int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h] };
}

/** A toolbar design alone in an 800 x 600 parent, its node under a GUI node. */
class ToolbarDesignAlone : public ::testing::Test
{
protected:
    // The parent needs a real size because drags are held inside it: the expected rectangles are
    // worked out from 800 and 600.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        parent.setSize (800, 600);
    }

    // The design goes first, so nothing it might still record can outlast the clearing.
    void TearDown() override
    {
        design.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Replaces the design under test. The old design is destroyed before its node leaves the GUI
    // node, so it can't react to the removal. The node must not have a parent yet. The returned
    // reference holds until the next call or TearDown.
    KPluginToolbarDesign& make (juce::ValueTree node)
    {
        design.reset();
        gui.removeAllChildren (nullptr);
        gui.appendChild (node, nullptr);
        design = std::make_unique<KPluginToolbarDesign> (node);
        parent.addAndMakeVisible (*design);
        return *design;
    }

    /** A press at the point, then one drag event per offset from it (in the design at the press). */
    void drag (KPluginToolbarDesign& d, juce::Point<int> press, const std::vector<juce::Point<int>>& offsets)
    {
        d.mouseMove (pressAt (d, press.toFloat()));
        d.mouseDown (pressAt (d, press.toFloat()));
        // Kept from the press, because the offsets count from there while the design itself moves
        // with each event.
        const auto startBounds = d.getBounds();

        for (auto offset : offsets)
        {
            // A real drag's positions are relative to where the design is now.
            const auto moved = d.getPosition() - startBounds.getPosition();
            // With a press at (100, 16) and offsets (10, 0) then (20, 5), the design has already
            // moved by (10, 0) at the second event, so its local position is (110, 21), not (120,
            // 21). Without the subtraction each event would count the earlier movement again.
            d.mouseDrag (mouseEvent (d, press + offset - moved, press));
        }
    }

    // Declared before the design, so it is destroyed after its child component.
    juce::Component parent;
    juce::ValueTree gui{ IDs::GUI };
    std::unique_ptr<KPluginToolbarDesign> design;
};
} // namespace

//==============================================================================
TEST (KPluginToolbarDesign, ScaleButtonsShareTheRoomLeftOfTheTitle)
{
    struct Case
    {
        int width;
        std::vector<int> shares;
    };

    // The shares fill from the left, at most 44 each, and end 5 pixels before the right edge.
    // Width 200 leaves 200 - 119 - 5 = 76, which is 44 + 32 and nothing for the last two; width
    // 300 leaves 176, exactly four times 44. At 124 and below no room is left, and the shares stay
    // at zero rather than going negative.
    const Case cases[] = {
        { 300, { 44, 44, 44, 44 } },
        { 200, { 44, 32, 0, 0 } },
        { 124, { 0, 0, 0, 0 } },
        { 40, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto buttons = KPluginToolbarDesign::getScaleButtonShares (c.width, 32);
        std::vector<int> widths;
        // The x where the first share starts. Each share must begin where the one before ends, and
        // a share of zero width still has a valid position.
        int left = 119;

        for (const auto& b : buttons)
        {
            widths.push_back (b.getWidth());
            EXPECT_EQ (b.getX(), left);
            EXPECT_EQ (b.getY(), 4);
            EXPECT_EQ (b.getHeight(), 24);
            left += b.getWidth();
        }

        EXPECT_EQ (widths, c.shares);
    }
}

TEST_F (ToolbarDesignAlone, TakesItsBoundsFromTheNodeWithMinimumSizes)
{
    // A node without any bounds properties gets the default rectangle, 280 x 32 at the origin.
    auto& d = make (juce::ValueTree (IDs::PluginToolbar));
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 280, 32));

    auto node = d.getNode();
    // The design follows each property as it is set, with no canvas to lay it out. The missing y
    // counts as 0, width 10 is raised to 40 and height 5 to 20.
    node.setProperty (IDs::x, 30, nullptr);
    node.setProperty (IDs::w, 10, nullptr);
    node.setProperty (IDs::h, 5, nullptr);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (30, 0, 40, 20));

    node.setProperty (IDs::w, 300, nullptr);
    node.setProperty (IDs::h, 40, nullptr);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (30, 0, 300, 40));
}

TEST_F (ToolbarDesignAlone, DragsMoveAndResizeInsideTheParent)
{
    struct Case
    {
        const char* what;
        juce::Point<int> press, offset;
        juce::Rectangle<int> expected;
    };

    // Each case starts at (100, 100) with size 280 x 32. Moves stop at 800 - 280 = 520 and 600 -
    // 32 = 568, and a resize from the right at 800 - 100 = 700. The left edge is dragged against a
    // fixed right edge at 380, so it stops at 379 with a stored width of 1.
    const Case cases[] = {
        { "move", { 100, 16 }, { 30, -20 }, { 130, 80, 280, 32 } },
        { "move past the right and bottom edges", { 100, 16 }, { 2000, 2000 }, { 520, 568, 280, 32 } },
        { "move past the top-left corner", { 100, 16 }, { -500, -500 }, { 0, 0, 280, 32 } },
        { "resize from the right edge", { 278, 16 }, { 40, 0 }, { 100, 100, 320, 32 } },
        { "resize past the right edge is clipped", { 278, 16 }, { 1000, 0 }, { 100, 100, 700, 32 } },
        { "resize from the left edge", { 1, 16 }, { 30, 0 }, { 130, 100, 250, 32 } },
        { "left edge stops a pixel before the right", { 1, 16 }, { 400, 0 }, { 379, 100, 1, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& d = make (toolbarTestNode (3, 100, 100, 280, 32));
        drag (d, c.press, { c.offset });
        EXPECT_EQ (toolbarNodeBounds (d.getNode()), c.expected);
        // The press also selects the design: its compIndex ends up on the GUI node.
        EXPECT_EQ ((int) gui[IDs::selectedComp], 3);
    }
}

TEST_F (ToolbarDesignAlone, OneDragIsOneUndoStep)
{
    auto& d = make (toolbarTestNode (3, 100, 100, 280, 32));
    auto* undo = KUndoManager::getInstance();

    // A step before the drag stays apart from it.
    beginUndoTransaction ("Earlier");
    gui.setProperty (IDs::name, "earlier", undo);

    // Offsets count from the press, so the end is the last one, (100 + 40, 100 + 10), and not the
    // sum of all three.
    drag (d, { 100, 16 }, { { 10, 0 }, { 20, 5 }, { 40, 10 } });
    EXPECT_EQ (toolbarNodeBounds (d.getNode()), juce::Rectangle<int> (140, 110, 280, 32));
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (140, 110, 280, 32));
    EXPECT_EQ (undo->getUndoDescription(), KPluginToolbarDesign::moveTransactionName);

    undoLastTransaction();
    EXPECT_EQ (toolbarNodeBounds (d.getNode()), juce::Rectangle<int> (100, 100, 280, 32));
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (100, 100, 280, 32));
    // The selection made by the press belongs to the same step, so one undo removes it together
    // with the move, while the earlier name stays.
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp));
    EXPECT_EQ (gui[IDs::name].toString(), "earlier");
}

TEST_F (ToolbarDesignAlone, PaintsItsFrameTitleAndButtons)
{
    auto& d = make (toolbarTestNode (1, 0, 0, 300, 32));
    auto node = d.getNode();
    // A black background and a pure red accent let the pixel checks look at one channel: red can
    // only come from the accent.
    node.setProperty (IDs::toolbarBgColor, "ff000000", nullptr);
    node.setProperty (IDs::toolbarAccentColor, "ffff0000", nullptr);

    const auto image = snapshot (d);
    const auto button = image.getPixelAt (125, 6); // inside the first button's fill, above its label
    EXPECT_GT (button.getRed(), 20);
    EXPECT_EQ (button.getGreen(), 0);
    EXPECT_EQ (image.getPixelAt (112, 16).getARGB(), 0xff000000u); // between title and buttons

    // Taken from the image painted before the mouse enters, so the brighter edge afterwards is due
    // to the hover alone.
    const auto idleEdge = image.getPixelAt (150, 1);
    d.mouseEnter (pressAt (d, { 10.0f, 10.0f }));
    EXPECT_GT (snapshot (d).getPixelAt (150, 1).getRed(), idleEdge.getRed());
    EXPECT_TRUE (d.isHovered());
}

//==============================================================================
TEST (KPluginToolbarDesignOnCanvas, LoaderWritesTheIndexReusesAndIgnoresTheModes)
{
    KUndoManager::getInstance()->clearUndoHistory();
    juce::MidiKeyboardState keyboardState;
    auto project = createBlankProjectRoot();
    auto gui = project.getChildWithName (IDs::GUI);
    auto canvas = std::make_unique<GUIView> (project, &keyboardState);
    canvas->setSize (800, 600);
    auto& toolbars = canvas->getDesigns().pluginToolbars;

    auto first = toolbarTestNode (1, 10, 10, 280, 32);
    // A wrong index on purpose: the loader has to overwrite it with the toolbar's place, 0.
    first.setProperty (IDs::toolbarIndex, 7, nullptr);
    gui.appendChild (first, nullptr);
    canvas->loadPluginToolbar (first);
    ASSERT_EQ (toolbars.size(), 1);
    EXPECT_EQ ((int) first[IDs::toolbarIndex], 0);
    EXPECT_EQ (toolbars[0]->getParentComponent(), canvas.get());

    // This path makes its own node, and the new toolbar gets the next index.
    canvas->addPluginToolbar (100, 200);
    ASSERT_EQ (toolbars.size(), 2);
    const auto second = toolbars[1]->getNode();
    EXPECT_EQ ((int) second[IDs::toolbarIndex], 1);

    // Removing the first renumbers the second.
    gui.removeChild (first, nullptr);
    // Taking the node out of the tree is enough: the canvas drops the design by itself. The handle
    // to the second node shares its data, so it shows the new index.
    ASSERT_EQ (toolbars.size(), 1);
    EXPECT_EQ ((int) second[IDs::toolbarIndex], 0);

    // Preview mode leaves the toolbar as it is: it still moves.
    canvas->setPreviewMode (true);
    auto* toolbar = toolbars[0];
    const auto before = toolbar->getPosition();
    toolbar->mouseDown (pressAt (*toolbar, { 100.0f, 16.0f }));
    // One event is sent while the design is still at its start, so the position needs no
    // correction for earlier movement.
    toolbar->mouseDrag (mouseEvent (*toolbar, juce::Point<int> (120, 16), { 100, 16 }));
    EXPECT_EQ (toolbar->getPosition(), before + juce::Point<int> (20, 0));

    canvas.reset();
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST (KPluginToolbarDesignOnCanvas, KeepsItsMinimumSizeThroughTheCanvasLayout)
{
    KUndoManager::getInstance()->clearUndoHistory();
    auto project = createBlankProjectRoot();
    auto gui = project.getChildWithName (IDs::GUI);
    auto canvas = std::make_unique<GUIView> (project, nullptr);
    canvas->setSize (800, 600);

    auto node = toolbarTestNode (1, 30, 40, 10, 5);
    gui.appendChild (node, nullptr);
    canvas->loadPluginToolbar (node);
    ASSERT_EQ (canvas->getDesigns().pluginToolbars.size(), 1);
    auto* toolbar = canvas->getDesigns().pluginToolbars[0];

    struct Case
    {
        juce::Identifier property;
        int value;
        juce::Rectangle<int> expected;
    };

    // The cases build on each other, since the node keeps earlier values: height 0 is still raised
    // to 20 when x becomes 50, and width -4 ends at 40 with x still 50.
    const Case cases[] = {
        { IDs::x, 30, { 30, 40, 40, 20 } },   // as loaded
        { IDs::w, 300, { 30, 40, 300, 20 } }, // the width grows, the height stays raised
        { IDs::h, 0, { 30, 40, 300, 20 } },   { IDs::x, 50, { 50, 40, 300, 20 } },
        { IDs::w, -4, { 50, 40, 40, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString() + " " + juce::String (c.value));
        node.setProperty (c.property, c.value, nullptr);
        // Runs the canvas layout by hand, so the minimum sizes are checked after it and not just
        // after the property change.
        canvas->resized();
        EXPECT_EQ (toolbar->getBounds(), c.expected);
    }

    canvas.reset();
    KUndoManager::getInstance()->clearUndoHistory();
}
