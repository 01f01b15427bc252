/*
 * Drives the modulation matrix view through its own mouse handlers and checks the geometry it
 * reports, the routes it appends to the ModulationMatrix and the cables it derives from those
 * routes. The matrix is the shared state: a press on a source tile followed by a release on a
 * destination tile adds a route, and timerCallback() turns the current routes into cables. A test
 * that reads cables therefore has to run a tick, or the message loop, after changing the routes.
 * The snapshot tests render the view at scale 1 and count pixels by colour, so tile coordinates
 * serve directly as image coordinates.
 */
#include "GUI/ModulationMatrixComponent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

/** A mouse event on the view at the given local position, as the desktop's mouse would send it. */
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    // One timestamp and one position serve both as the event's own and as those of the mouse-down,
    // so a drag event built here reports no distance from its start. The view's drag has to come
    // from what it remembered at the press, not from the event.
    const auto now = juce::Time::getCurrentTime();
    // Both component arguments are the view itself, which makes the position local to it with no
    // conversion from a parent or the screen.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, now, position, now, 1, false);
}

// Cables end at tile centres, so this is also how expected ends are worked out: the tile (10, 40,
// 60, 30) gives (40, 55).
juce::Point<float> centreOf (Rect r) { return r.toFloat().getCentre(); }

class ModulationMatrixComponentTest : public testing::Test
{
protected:
    // The literal coordinates in the fixture's tests assume this size: it puts the source tiles at
    // x = 10 and the destination tiles at x = 590. Tests that resize the view state new numbers
    // afterwards.
    ModulationMatrixComponentTest() { view.setSize (800, 400); }

    // The handlers are called directly, without a hit test or the message loop, so the effect is
    // complete on return and positions outside the view can be sent too.
    void press (juce::Point<float> p) { view.mouseDown (mouseAt (view, p)); }
    void drag (juce::Point<float> p) { view.mouseDrag (mouseAt (view, p)); }
    void release (juce::Point<float> p) { view.mouseUp (mouseAt (view, p)); }

    // Performs one whole gesture from tile centre to tile centre. The bounds are looked up at call
    // time, so it still works after a resize, and the release ends the drag so that calls can
    // follow one another.
    void patch (int source, int destination)
    {
        press (centreOf (view.getSourceTileBounds (source)));
        drag (centreOf (view.getDestinationTileBounds (destination)));
        release (centreOf (view.getDestinationTileBounds (destination)));
    }

    // Declared before the view because the view is built on it and appends to it; members are
    // destroyed in reverse order, so the matrix outlives the view.
    ModulationMatrix matrix;
    ModulationMatrixComponent view{ matrix };
};

bool isWhite (juce::Colour c)
{
    // The limits sit below 255 so that slightly blended glyph pixels still count, while the alpha
    // test drops faint pixels whatever their colour.
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}

bool isYellow (juce::Colour c)
{
    // The low blue separates yellow from white, and the green limit separates it from the orange
    // tiles: 0xffffa500 has a green of 165 and fails. Alpha may drop to 151 so that the soft edge
    // of a thin line still counts.
    return c.getAlpha() > 150 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 100;
}

int countPixels (const juce::Image& image, Rect area, bool (*test) (juce::Colour))
{
    int count = 0;
    // Clipping keeps the loop on real pixels; an area wholly outside the image becomes empty and
    // counts 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;
    return count;
}
} // namespace

TEST (ModulationMatrixComponentLayout, AreasFollowTheWidthAndHeight)
{
    struct Case
    {
        int width, height;
        Rect source, destination, cable;
    };

    // The margins are 10 on each side. At 800 wide, 780 remain: 200 go to the sources, 200 to the
    // destinations from x = 590, and the 380 between them to the cables. At 500 wide the fixed
    // 200s stay and the cable area shrinks to 480 - 400 = 80.
    const std::vector<Case> cases{
        { 800, 400, { 10, 10, 200, 380 }, { 590, 10, 200, 380 }, { 210, 10, 380, 380 } },
        { 500, 300, { 10, 10, 200, 280 }, { 290, 10, 200, 280 }, { 210, 10, 80, 280 } },
        // The source side is served first: 200 of 280, the destinations get the other 80.
        { 300, 200, { 10, 10, 200, 180 }, { 210, 10, 80, 180 }, { 210, 10, 0, 180 } },
        { 100, 50, { 10, 10, 80, 30 }, { 90, 10, 0, 30 }, { 90, 10, 0, 30 } },
        // Narrower than the margins: everything collapses to nothing rather than going negative.
        { 15, 5, { 10, 10, 0, 0 }, { 10, 10, 0, 0 }, { 10, 10, 0, 0 } },
    };

    ModulationMatrix matrix;
    ModulationMatrixComponent view (matrix);

    // A single view passes through the sizes in turn, so an area left over from the previous size
    // would fail the next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        view.setSize (c.width, c.height);
        EXPECT_EQ (view.getSourceArea(), c.source);
        EXPECT_EQ (view.getDestinationArea(), c.destination);
        EXPECT_EQ (view.getCableArea(), c.cable);
    }
}

TEST_F (ModulationMatrixComponentTest, LabelsAreInTileOrder)
{
    // The position in this list is the tile index, and a source index splits into row = index / 3
    // and column = index % 3. Routes store those numbers and not the name, so reordering the
    // labels would change what an existing route refers to.
    const juce::StringArray sources{ "LFO 1", "LFO 2", "LFO 3", "LFO 4", "ENV 1", "ENV 2", "ENV 3",
                                     "ENV 4", "VEL",   "AT",    "MW",    "PB",    "KT" };
    const juce::StringArray destinations{ "OSC1 FREQ", "OSC1 LVL", "OSC2 FREQ", "OSC2 LVL", "FLT CUT",
                                          "FLT RES",   "FLT ENV",  "AMP LVL",   "PAN",      "PITCH" };

    // The loops below run to the length of these lists, so a differing count has to stop the test
    // first; otherwise extra tiles would go unchecked.
    ASSERT_EQ (sources.size(), ModulationMatrixComponent::numSources);
    ASSERT_EQ (destinations.size(), ModulationMatrixComponent::numDestinations);

    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ (ModulationMatrixComponent::getSourceName (i), sources[i]);
    for (int i = 0; i < destinations.size(); ++i)
        EXPECT_EQ (ModulationMatrixComponent::getDestinationName (i), destinations[i]);

    // With 13 sources and 10 destinations, these are the first indices past the end; they give an
    // empty name.
    EXPECT_TRUE (ModulationMatrixComponent::getSourceName (13).isEmpty());
    EXPECT_TRUE (ModulationMatrixComponent::getDestinationName (10).isEmpty());
}

TEST_F (ModulationMatrixComponentTest, TilesSitAtFixedPositionsInTheirAreas)
{
    // Sources: three to a row, 65 apart; rows 35 apart below a 30-pixel heading.
    EXPECT_EQ (view.getSourceTileBounds (0), Rect (10, 40, 60, 30));
    EXPECT_EQ (view.getSourceTileBounds (2), Rect (140, 40, 60, 30));
    // Index 5 is row 1, column 2: x = 10 + 2 * 65 = 140 and y = 40 + 1 * 35 = 75.
    EXPECT_EQ (view.getSourceTileBounds (5), Rect (140, 75, 60, 30));
    EXPECT_EQ (view.getSourceTileBounds (9), Rect (10, 145, 60, 30));
    EXPECT_EQ (view.getSourceTileBounds (11), Rect (140, 145, 60, 30));
    // The two-argument form takes row and then column, so (1, 2) is index 1 * 3 + 2 = 5.
    EXPECT_EQ (view.getSourceTileBounds (1, 2), view.getSourceTileBounds (5));

    // "KT" alone in row 4.
    EXPECT_EQ (ModulationMatrixComponent::getSourceName (12), "KT");
    EXPECT_EQ (view.getSourceTileBounds (12), Rect (10, 180, 60, 30));
    for (int i = 0; i < 12; ++i)
        EXPECT_LT (view.getSourceTileBounds (i).getY(), 180) << i;

    // Destinations: two columns of five, 95 apart.
    EXPECT_EQ (view.getDestinationTileBounds (0), Rect (590, 40, 90, 30));
    EXPECT_EQ (view.getDestinationTileBounds (4), Rect (590, 180, 90, 30));
    // Destinations fill a column before moving to the next, unlike the sources, which fill rows.
    // Index 5 is therefore the top of the second column, at x = 590 + 95 = 685.
    EXPECT_EQ (view.getDestinationTileBounds (5), Rect (685, 40, 90, 30));
    EXPECT_EQ (view.getDestinationTileBounds (9), Rect (685, 180, 90, 30));

    // At 300 wide the destination area is 80, yet the tiles keep their size and spill over.
    view.setSize (300, 400);
    EXPECT_EQ (view.getDestinationTileBounds (0), Rect (210, 40, 90, 30));
    // Index 7 is column 1, row 2: x = 210 + 95 = 305 and y = 40 + 2 * 35 = 110. That lies wholly
    // past the right edge of a view 300 wide.
    EXPECT_EQ (view.getDestinationTileBounds (7), Rect (305, 110, 90, 30));
    EXPECT_EQ (view.getSourceTileBounds (12), Rect (10, 180, 60, 30));
}

TEST_F (ModulationMatrixComponentTest, PressOnSourceAndReleaseOnDestinationAppendsARoute)
{
    const auto tile = view.getSourceTileBounds (4); // "ENV 1": row 1, column 1
    // The press is deliberately off centre. The tile is (75, 75, 60, 30), so the press lands at
    // (78, 80), while the drag start must snap to the centre (105, 90) and the drag position must
    // keep the raw point.
    const juce::Point<float> pressAt ((float) tile.getX() + 3.0f, (float) tile.getY() + 5.0f);

    press (pressAt);
    ASSERT_TRUE (view.isDragging());
    EXPECT_EQ (view.getDragSourceRow(), 1);
    EXPECT_EQ (view.getDragSourceColumn(), 1);
    EXPECT_EQ (view.getDragStart(), juce::Point<float> (105.0f, 90.0f));
    EXPECT_EQ (view.getDragPosition(), pressAt);
    EXPECT_TRUE (matrix.routes.empty());

    drag ({ 400.0f, 123.0f });
    // A drag moves the free end and leaves the start at the source tile's centre.
    EXPECT_EQ (view.getDragPosition(), juce::Point<float> (400.0f, 123.0f));
    EXPECT_EQ (view.getDragStart(), juce::Point<float> (105.0f, 90.0f));

    // Tile 7 is (685, 110, 90, 30), so the release at (774, 139) is on its last pixel. The last
    // drag was at (400, 123), which shows that the target is taken from the release event and not
    // from the stored drag position.
    const auto target = view.getDestinationTileBounds (7);
    release ({ (float) target.getRight() - 1.0f, (float) target.getBottom() - 1.0f });
    EXPECT_FALSE (view.isDragging());

    // Has to be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ (matrix.routes.size(), 1u);
    const auto& route = matrix.routes.front();
    EXPECT_EQ (route.sourceRow, 1);
    EXPECT_EQ (route.sourceColumn, 1);
    EXPECT_EQ (route.destination, 7);
    EXPECT_EQ (route.extra, 0);
    // A new route starts at half amount, which is positive, so its cable is green and carries the
    // label "0.50".
    EXPECT_FLOAT_EQ (route.amount, 0.5f);
    EXPECT_FALSE (route.flag);
    EXPECT_EQ (route.value, 0);
    EXPECT_EQ (route.pointer, nullptr);
}

TEST_F (ModulationMatrixComponentTest, EveryTileCanBePatchedToEveryDestination)
{
    for (int source = 0; source < ModulationMatrixComponent::numSources; ++source)
        for (int destination = 0; destination < ModulationMatrixComponent::numDestinations; ++destination)
            patch (source, destination);

    // 13 sources times 10 destinations. Reaching the full number also shows that a release leaves
    // the view ready for the next press.
    ASSERT_EQ (matrix.routes.size(), 130u);
    for (size_t i = 0; i < matrix.routes.size(); ++i)
    {
        const auto& route = matrix.routes[i];
        // Routes are appended in patch order, with the destination running fastest. Entry 47 is
        // source 4, destination 7, and source 4 is stored as row 1, column 1, since 1 * 3 + 1 = 4.
        const auto source = (int) i / ModulationMatrixComponent::numDestinations;
        EXPECT_EQ (route.sourceRow * 3 + route.sourceColumn, source) << i;
        EXPECT_EQ (route.destination, (int) i % ModulationMatrixComponent::numDestinations) << i;
    }
}

TEST_F (ModulationMatrixComponentTest, ReleaseOutsideEveryDestinationAddsNothingAndEndsTheDrag)
{
    const auto destination = view.getDestinationTileBounds (0);
    // Destination tile 0 is (590, 40, 90, 30), so its first outside points are x = 680 and y = 70;
    // tile 1 begins at y = 75, which leaves a gap of 5 pixels.
    const std::vector<juce::Point<float>> misses{
        { 400.0f, 200.0f },                                              // cable area
        { (float) destination.getRight(), (float) destination.getY() },  // right edge, exclusive
        { (float) destination.getX(), (float) destination.getBottom() }, // gap below tile 0
        centreOf (view.getSourceTileBounds (3)),                         // back on a source
        { -20.0f, -20.0f },                                              // outside the view
    };

    for (const auto& miss : misses)
    {
        SCOPED_TRACE (miss.toString());
        press (centreOf (view.getSourceTileBounds (0)));
        ASSERT_TRUE (view.isDragging());
        drag (miss);
        release (miss);
        EXPECT_FALSE (view.isDragging());
        EXPECT_TRUE (matrix.routes.empty());
    }
}

TEST_F (ModulationMatrixComponentTest, PressesOffTheTilesStartNoDrag)
{
    const auto first = view.getSourceTileBounds (0);
    const auto kt = view.getSourceTileBounds (12);
    // Column 0 ends at x = 70 and column 1 begins at 75, so 72 falls between them. On the row of
    // "KT", columns 1 and 2 would be indices 13 and 14, past the last source, and must be refused
    // although the grid has a place for them.
    const std::vector<juce::Point<float>> presses{
        { 72.0f, 50.0f },                                   // the gap between columns 0 and 1
        { (float) first.getRight(), (float) first.getY() }, // right edge, exclusive
        { 30.0f, 20.0f },                                   // the heading
        { 105.0f, (float) kt.getCentreY() },                // row 4, column 1: no source there
        { 170.0f, (float) kt.getCentreY() },                // row 4, column 2
        centreOf (view.getDestinationTileBounds (2)),
    };

    for (const auto& p : presses)
    {
        SCOPED_TRACE (p.toString());
        press (p);
        EXPECT_FALSE (view.isDragging());
        // A row of -1 stands for no drag source.
        EXPECT_EQ (view.getDragSourceRow(), -1);

        // Neither a drag nor a release on a destination does anything without a drag.
        drag ({ 300.0f, 300.0f });
        EXPECT_NE (view.getDragPosition(), juce::Point<float> (300.0f, 300.0f));
        release (centreOf (view.getDestinationTileBounds (0)));
        EXPECT_TRUE (matrix.routes.empty());
    }

    // The tile's own corner does start one.
    press ({ (float) first.getX(), (float) first.getY() });
    EXPECT_TRUE (view.isDragging());
}

TEST_F (ModulationMatrixComponentTest, TheSamePatchTwiceAddsTwoRoutesAndTwoCables)
{
    patch (12, 9);
    patch (12, 9);

    ASSERT_EQ (matrix.routes.size(), 2u);
    for (const auto& route : matrix.routes)
    {
        EXPECT_EQ (route.sourceRow, 4);
        EXPECT_EQ (route.sourceColumn, 0);
        EXPECT_EQ (route.destination, 9);
    }

    // Called directly so that the cables are rebuilt at once, without waiting for the running
    // timer.
    view.timerCallback();
    ASSERT_EQ (view.getCables().size(), 2u);
    for (const auto& cable : view.getCables())
    {
        // Source 12 is the tile (10, 180, 60, 30) with its centre at (40, 195); destination 9 is
        // (685, 180, 90, 30) with its centre at (730, 195). Equal routes give equal cables that
        // lie on top of each other and are not merged.
        EXPECT_FLOAT_EQ (cable.startX, 40.0f);
        EXPECT_FLOAT_EQ (cable.startY, 195.0f);
        EXPECT_FLOAT_EQ (cable.endX, 730.0f);
        EXPECT_FLOAT_EQ (cable.endY, 195.0f);
    }
}

TEST_F (ModulationMatrixComponentTest, CablesAreRebuiltFromTheRoutes)
{
    // Writes to the matrix behind the view's back, which allows amounts and flags that a mouse
    // gesture does not produce.
    auto addRoute = [this] (int row, int column, int destination, float amount, bool flag)
    {
        ModulationRoute route;
        route.sourceRow = row;
        route.sourceColumn = column;
        route.destination = destination;
        route.amount = amount;
        route.flag = flag;
        matrix.routes.push_back (route);
    };

    addRoute (0, 0, 0, 0.5f, false);
    addRoute (2, 1, 6, 0.0f, true);
    addRoute (3, 2, 5, -0.25f, false);
    addRoute (1, 2, 4, 0.001f, false);

    EXPECT_TRUE (view.getCables().empty()); // not before the next tick
    view.timerCallback();

    struct Expected
    {
        float startX, startY, endX, endY;
        juce::uint32 colour;
        float amount;
        bool flag;
    };
    // The colour follows the sign of the amount: above zero is green, even at 0.001, while zero
    // and negative are red. For the ends, row 2, column 1 gives (75 + 30, 110 + 15) = (105, 125),
    // and destination 6 gives (685 + 45, 75 + 15) = (730, 90).
    const std::vector<Expected> expected{
        { 40.0f, 55.0f, 635.0f, 55.0f, 0xff008000, 0.5f, false },
        { 105.0f, 125.0f, 730.0f, 90.0f, 0xffff0000, 0.0f, true },
        { 170.0f, 160.0f, 730.0f, 55.0f, 0xffff0000, -0.25f, false },
        { 170.0f, 90.0f, 635.0f, 195.0f, 0xff008000, 0.001f, false },
    };

    const auto& cables = view.getCables();
    // Cables keep the order of the routes, so index i compares the same connection in both lists.
    ASSERT_EQ (cables.size(), expected.size());
    for (size_t i = 0; i < cables.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (cables[i].startX, expected[i].startX);
        EXPECT_FLOAT_EQ (cables[i].startY, expected[i].startY);
        EXPECT_FLOAT_EQ (cables[i].endX, expected[i].endX);
        EXPECT_FLOAT_EQ (cables[i].endY, expected[i].endY);
        EXPECT_EQ (cables[i].colour, expected[i].colour);
        EXPECT_FLOAT_EQ (cables[i].amount, expected[i].amount);
        EXPECT_EQ (cables[i].flag, expected[i].flag);
    }

    // A resize moves the ends with the destination area.
    view.setSize (300, 400);
    ASSERT_EQ (view.getCables().size(), 4u);
    // No tick was run after the resize, so resizing must rebuild the cables itself. Destination
    // tile 0 now starts at x = 210, and 210 + 90 / 2 = 255.
    EXPECT_FLOAT_EQ (view.getCables()[0].endX, 255.0f);

    // Routes removed by their owner disappear on the next rebuild.
    matrix.routes.clear();
    // The rebuild replaces the list instead of adding to it, so no routes means no cables.
    view.timerCallback();
    EXPECT_TRUE (view.getCables().empty());
}

TEST (ModulationMatrixComponentLabels, OnlyNonZeroAmountsGetATwoDecimalLabel)
{
    // The amount itself is compared with zero, not its rounded text: 0.001 gets a label although
    // it prints as "0.00", and -0.0 gets none because it equals 0.0.
    const std::vector<std::pair<float, juce::String>> cases{
        { 0.5f, "0.50" }, { -0.25f, "-0.25" }, { 1.0f, "1.00" },
        { 0.0f, "" },     { -0.0f, "" },       { 0.001f, "0.00" },
    };

    for (const auto& [amount, label] : cases)
        EXPECT_EQ (ModulationMatrixComponent::getCableLabel (amount), label) << amount;
}

TEST_F (ModulationMatrixComponentTest, TheTimerRebuildsTheCablesEvery30Milliseconds)
{
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), 30);

    // A default-constructed route is enough here; the green cable expected below means that its
    // amount starts above zero.
    matrix.routes.push_back ({});
    // JUCE delivers timer callbacks through the message loop, so messages have to be run before
    // the tick can arrive.
    TestSupport::pumpUntil ([&] { return ! view.getCables().empty(); });

    ASSERT_EQ (view.getCables().size(), 1u);
    EXPECT_EQ (view.getCables()[0].colour, 0xff008000u);
}

TEST_F (ModulationMatrixComponentTest, SnapshotShowsTilesCablesAndLabels)
{
    auto addRoute = [this] (int row, int destination, float amount)
    {
        ModulationRoute route;
        route.sourceRow = row;
        route.destination = destination;
        route.amount = amount;
        matrix.routes.push_back (route);
    };
    addRoute (0, 0, -0.25f); // labelled
    addRoute (3, 3, 0.0f);   // not labelled
    view.timerCallback();

    // Scale 1.0 makes one image pixel equal one unit of the view, which the probes below rely on.
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 800);

    // Tiles the cables leave alone. The very centre can fall on a glyph of the label, so the
    // fill is probed on the centre column above the label and on the centre row beside it.
    const auto sourceTile = view.getSourceTileBounds (7);
    const auto destinationTile = view.getDestinationTileBounds (8);
    for (const auto& [tile, colour] :
         { std::pair (sourceTile, 0xff4682b4u), std::pair (destinationTile, 0xffffa500u) })
    {
        SCOPED_TRACE (tile.toString());
        // Three pixels in from the edge is past the outline. The right edge is exclusive, so
        // getRight() - 4 is the mirror image of getX() + 3.
        EXPECT_EQ (image.getPixelAt (tile.getCentreX(), tile.getY() + 3).getARGB(), colour);
        EXPECT_EQ (image.getPixelAt (tile.getX() + 3, tile.getCentreY()).getARGB(), colour);
        EXPECT_EQ (image.getPixelAt (tile.getRight() - 4, tile.getCentreY()).getARGB(), colour);

        // The white outline straddles the edge, so the edge pixel is lighter than the fill.
        const auto fill = juce::Colour (colour);
        const auto edge = image.getPixelAt (tile.getCentreX(), tile.getY());
        // The channels are summed because one that is already full cannot get lighter, such as the
        // red of the orange tile. The blue fill sums to 70 + 130 + 180 = 380, so its edge must
        // exceed 440.
        EXPECT_GT (edge.getRed() + edge.getGreen() + edge.getBlue(),
                   fill.getRed() + fill.getGreen() + fill.getBlue() + 60);
    }

    // The background is the grey at 0.3 alpha.
    const auto background = image.getPixelAt (300, 350);
    // 0.3 * 255 is 76.5, hence 77 with some room for rounding. The probed point is below the last
    // tile row, which ends at y = 210.
    EXPECT_NEAR (background.getAlpha(), 77, 2);

    // The labelled cable has white text in the box at its midpoint; the zero one has none.
    const auto boxAt = [] (const ModulationMatrixComponent::Cable& c)
    {
        return juce::Rectangle<float> (40.0f, 20.0f)
            .withCentre ({ (c.startX + c.endX) * 0.5f, (c.startY + c.endY) * 0.5f })
            .toNearestInt();
    };
    // Asking for more than five pixels means that a stray light pixel cannot pass for text.
    EXPECT_GT (countPixels (image, boxAt (view.getCables()[0]), isWhite), 5);
    EXPECT_EQ (countPixels (image, boxAt (view.getCables()[1]), isWhite), 0);

    // The zero route's cable is red at its midpoint, where no label covers it.
    const auto& red = view.getCables()[1];
    const auto midpoint = juce::Point<float> ((red.startX + red.endX) * 0.5f, (red.startY + red.endY) * 0.5f);
    // The midpoint can fall between two pixels and a line's edge is blended, so one clearly red
    // pixel in the 3 x 3 block around it is enough.
    const auto redAround = countPixels (
        image, Rect (3, 3).withCentre (midpoint.toInt()),
        [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; });
    EXPECT_GT (redAround, 0);
}

TEST_F (ModulationMatrixComponentTest, TheCableBeingDrawnIsYellowUntilRelease)
{
    // Surrounds the drag position (400, 300) used below and lies inside the cable area, which
    // spans x = 210 to 590, away from both sets of tiles.
    const auto endArea = Rect (380, 290, 30, 30);

    press (centreOf (view.getSourceTileBounds (12)));
    drag ({ 400.0f, 300.0f });
    const auto whileDragging = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_GT (countPixels (whileDragging, endArea, isYellow), 0);

    // This point is on no destination, so the release adds no route and no finished cable can take
    // the place of the yellow one in the second snapshot.
    release ({ 400.0f, 300.0f });
    const auto afterRelease = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (countPixels (afterRelease, endArea, isYellow), 0);
    EXPECT_TRUE (matrix.routes.empty());
}
