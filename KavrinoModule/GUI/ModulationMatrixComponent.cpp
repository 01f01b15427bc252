/*
 * Lays out two blocks of tiles, draws the matrix's routes as cables between them and turns a drag
 * from a source to a destination into a new route. The tile bounds functions are the single source
 * of geometry: painting, hit testing and cable ends all use them, so they stay in step. resized()
 * must have set the areas before those bounds mean anything. The matrix holds the routes, while
 * cables is a drawing copy that resized() and the timer rebuild from scratch.
 */
#include "ModulationMatrixComponent.h"

#include <algorithm>
#include <iterator>

namespace
{
// The order ties a label to its routes, which store the tile's row and column. "VEL" has index 8,
// so with three columns it is row 8 / 3 = 2, column 8 % 3 = 2. Moving an entry relabels existing
// routes.
const char* const sourceNames[] = { "LFO 1", "LFO 2", "LFO 3", "LFO 4", "ENV 1", "ENV 2", "ENV 3",
                                    "ENV 4", "VEL",   "AT",    "MW",    "PB",    "KT" };

const char* const destinationNames[] = { "OSC1 FREQ", "OSC1 LVL", "OSC2 FREQ", "OSC2 LVL", "FLT CUT",
                                         "FLT RES",   "FLT ENV",  "AMP LVL",   "PAN",      "PITCH" };

static_assert (std::size (sourceNames) == ModulationMatrixComponent::numSources);
static_assert (std::size (destinationNames) == ModulationMatrixComponent::numDestinations);

// Tiles are not scaled, so these values must fit together: three source columns take 2 * 65 + 60 =
// 190 pixels and two destination columns 95 + 90 = 185, both within maxSideWidth. Five rows end 30
// + 4 * 35 + 30 = 200 pixels below the area's top.
constexpr int sideMargin = 10;
constexpr int maxSideWidth = 200;
constexpr int tilesTop = 30;
constexpr int sourceTileWidth = 60;
constexpr int sourceTileStepX = 65;
constexpr int destinationTileWidth = 90;
constexpr int destinationTileStepX = 95;
constexpr int destinationsPerColumn = 5;
constexpr int tileHeight = 30;
constexpr int tileStepY = 35;
constexpr float cableBend = 50.0f;
} // namespace

ModulationMatrixComponent::ModulationMatrixComponent (ModulationMatrix& matrixToUse)
    : matrix (matrixToUse)
{
    // The view asks the matrix for no change notices, so this polling is what picks up route
    // changes made elsewhere.
    startTimer (30);
}

ModulationMatrixComponent::~ModulationMatrixComponent() { stopTimer(); }

juce::String ModulationMatrixComponent::getSourceName (int index)
{
    return juce::isPositiveAndBelow (index, numSources) ? juce::String (sourceNames[index]) : juce::String();
}

juce::String ModulationMatrixComponent::getDestinationName (int index)
{
    return juce::isPositiveAndBelow (index, numDestinations) ? juce::String (destinationNames[index])
                                                             : juce::String();
}

juce::String ModulationMatrixComponent::getCableLabel (float amount)
{
    // The zero test is exact while the text is rounded: 0.5 gives "0.50", and 0.001 still gets a
    // label, "0.00".
    return amount != 0.0f ? juce::String (amount, 2) : juce::String();
}

juce::Rectangle<int> ModulationMatrixComponent::getSourceTileBounds (int row, int column) const noexcept
{
    return { sourceArea.getX() + sourceTileStepX * column, sourceArea.getY() + tilesTop + tileStepY * row,
             sourceTileWidth, tileHeight };
}

juce::Rectangle<int> ModulationMatrixComponent::getSourceTileBounds (int index) const noexcept
{
    return getSourceTileBounds (index / sourceColumns, index % sourceColumns);
}

juce::Rectangle<int> ModulationMatrixComponent::getDestinationTileBounds (int index) const noexcept
{
    // Destinations fill column by column, unlike the sources, which fill row by row. Index 7 is
    // column 7 / 5 = 1, row 7 % 5 = 2, so its tile sits 95 pixels right of the area's left edge
    // and 30 + 2 * 35 = 100 below its top.
    return { destinationArea.getX() + destinationTileStepX * (index / destinationsPerColumn),
             destinationArea.getY() + tilesTop + tileStepY * (index % destinationsPerColumn),
             destinationTileWidth, tileHeight };
}

juce::Point<float> ModulationMatrixComponent::sourceTileCentre (int row, int column) const noexcept
{
    const auto tile = getSourceTileBounds (row, column);
    return { (float) tile.getX() + sourceTileWidth / 2, (float) tile.getY() + tileHeight / 2 };
}

juce::Point<float> ModulationMatrixComponent::destinationTileCentre (int destination) const noexcept
{
    const auto tile = getDestinationTileBounds (destination);
    return { (float) tile.getX() + destinationTileWidth / 2, (float) tile.getY() + tileHeight / 2 };
}

void ModulationMatrixComponent::resized()
{
    const auto bounds = getLocalBounds();
    const auto innerWidth = std::max (0, bounds.getWidth() - 2 * sideMargin);
    const auto innerHeight = std::max (0, bounds.getHeight() - 2 * sideMargin);
    const auto left = bounds.getX() + sideMargin;
    const auto top = bounds.getY() + sideMargin;

    // The sources take their width first, the destinations get what remains and the cables the
    // rest. At 600 pixels wide, innerWidth is 580, both sides get 200 and the cable area 180. At
    // 320, innerWidth is 300, leaving 100 for the destinations and 0 for the cables.
    const auto sourceWidth = std::min (innerWidth, maxSideWidth);
    const auto destinationWidth = std::min (innerWidth - sourceWidth, maxSideWidth);

    sourceArea = { left, top, sourceWidth, innerHeight };
    destinationArea = { left + innerWidth - destinationWidth, top, destinationWidth, innerHeight };
    cableArea = { left + sourceWidth, top, innerWidth - sourceWidth - destinationWidth, innerHeight };

    // Cables store absolute end points, so a paint before the next timer tick would otherwise show
    // them at the old tile positions.
    rebuildCables();
}

void ModulationMatrixComponent::rebuildCables()
{
    cables.clear();
    cables.reserve (matrix.routes.size());

    for (const auto& route : matrix.routes)
    {
        const auto start = sourceTileCentre (route.sourceRow, route.sourceColumn);
        const auto end = destinationTileCentre (route.destination);

        Cable cable;
        cable.startX = start.x;
        cable.startY = start.y;
        cable.endX = end.x;
        cable.endY = end.y;
        // An amount of exactly 0 shares the colour of negative amounts.
        cable.colour = route.amount > 0.0f ? positiveCableColour : otherCableColour;
        cable.amount = route.amount;
        cable.flag = route.flag;
        cables.push_back (cable);
    }
}

void ModulationMatrixComponent::timerCallback()
{
    rebuildCables();
    repaint();
}

void ModulationMatrixComponent::drawCable (juce::Graphics& g, juce::Point<float> start,
                                           juce::Point<float> end, juce::Colour colour)
{
    juce::Path path;
    path.startNewSubPath (start);
    // The control points lie level with the ends, 50 pixels inwards, so a cable leaves and arrives
    // horizontally. From (40, 55) to (435, 55) they are (90, 55) and (385, 55).
    path.cubicTo (start.x + cableBend, start.y, end.x - cableBend, end.y, end.x, end.y);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

void ModulationMatrixComponent::paint (juce::Graphics& g)
{
    const juce::Colour background (backgroundColour);
    const juce::Colour text (textColour);

    g.fillAll (background.withAlpha (0.3f));

    g.setColour (background.withAlpha (0.1f));
    for (auto x = cableArea.getX(); x < cableArea.getRight(); x += 40)
        g.drawVerticalLine (x, (float) cableArea.getY(), (float) cableArea.getBottom());
    for (auto y = cableArea.getY(); y < cableArea.getBottom(); y += 30)
        g.drawHorizontalLine (y, (float) cableArea.getX(), (float) cableArea.getRight());

    g.setColour (text);
    g.setFont (16.0f);
    g.drawText ("MODULATION SOURCES", sourceArea, juce::Justification::centredTop);
    g.drawText ("DESTINATIONS", destinationArea, juce::Justification::centredTop);

    const auto drawTile = [&g, text] (juce::Rectangle<int> tile, juce::Colour fill, const juce::String& label)
    {
        const auto area = tile.toFloat();
        g.setColour (fill);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (text);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
        g.drawFittedText (label, tile.reduced (4), juce::Justification::centred, 1);
    };

    for (int i = 0; i < numSources; ++i)
        drawTile (getSourceTileBounds (i), juce::Colour (sourceTileColour), getSourceName (i));

    for (int i = 0; i < numDestinations; ++i)
        drawTile (getDestinationTileBounds (i), juce::Colour (destinationTileColour), getDestinationName (i));

    for (const auto& cable : cables)
    {
        const juce::Point<float> start (cable.startX, cable.startY);
        const juce::Point<float> end (cable.endX, cable.endY);
        drawCable (g, start, end, juce::Colour (cable.colour));

        if (cable.amount != 0.0f)
        {
            // The two control points are offset equally in opposite directions, so the curve
            // passes exactly through the midpoint of its ends and the label sits on the cable.
            const auto box = juce::Rectangle<float> (40.0f, 20.0f).withCentre ((start + end) * 0.5f);
            g.setColour (text);
            g.drawFittedText (getCableLabel (cable.amount), box.toNearestInt(), juce::Justification::centred,
                              1);
        }
    }

    // Kept out of cables, so a timer rebuild during the drag does not remove it.
    if (dragging)
        drawCable (g, getDragStart(), dragPosition, juce::Colour (dragCableColour));
}

void ModulationMatrixComponent::mouseDown (const juce::MouseEvent& event)
{
    // Only real tiles start a cable: row 4 holds a single source, so its other two places
    // would name sources that do not exist.
    for (int i = 0; i < numSources; ++i)
    {
        if (getSourceTileBounds (i).toFloat().contains (event.position))
        {
            dragging = true;
            dragSourceRow = i / sourceColumns;
            dragSourceColumn = i % sourceColumns;
            const auto centre = sourceTileCentre (dragSourceRow, dragSourceColumn);
            dragStartX = centre.x;
            dragStartY = centre.y;
            dragPosition = event.position;
            return;
        }
    }
}

void ModulationMatrixComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    // JUCE keeps sending drags and the release to the component that was pressed, so this position
    // can lie outside the view.
    dragPosition = event.position;
    repaint();
}

void ModulationMatrixComponent::mouseUp (const juce::MouseEvent& event)
{
    if (dragging)
    {
        for (int i = 0; i < numDestinations; ++i)
        {
            if (getDestinationTileBounds (i).toFloat().contains (event.position))
            {
                ModulationRoute route;
                route.sourceRow = dragSourceRow;
                route.sourceColumn = dragSourceColumn;
                route.destination = i;
                route.extra = 0;
                // The new route starts out positive, so its cable gets positiveCableColour and the
                // label "0.50".
                route.amount = 0.5f;
                route.flag = false;
                route.value = 0;
                route.pointer = nullptr;
                matrix.routes.push_back (route);
                break;
            }
        }
    }

    // Runs for a release anywhere, so a drag that misses the tiles ends without a route. The
    // source row and column keep their last values, which leaves dragging as the sign of a running
    // drag. A new route gets its cable at the next timer tick.
    dragging = false;
    repaint();
}
