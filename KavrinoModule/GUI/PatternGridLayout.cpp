/*
 * Divides a grid's size once into a lane height and a column width, from which the rectangles and
 * hit tests are then computed. The hit tests divide a position by the same sizes to get indices.
 * They then check the matching rectangle, so a point in a gap hits nothing. An object never
 * changes, so a new size or count needs a new layout.
 */
#include "PatternGridLayout.h"

// The column width uses stepAreaWidth, which must therefore stay declared before it. A 712 x 342
// grid with 16 steps and 8 lanes gets a 640 pixel step area, 40 pixel columns and 40 pixel lanes.
// The lower limits prevent division by zero.
PatternGridLayout::PatternGridLayout (int w, int h, int steps, int lanes)
    : width ((float) w)
    , height ((float) h)
    , numSteps (steps)
    , numLanes (lanes)
    , stepAreaWidth (juce::jmax (0.0f, width - stepAreaX))
    , laneHeight (juce::jmax (1.0f, height - headerHeight) / (float) juce::jmax (1, lanes))
    , columnWidth (stepAreaWidth / (float) juce::jmax (1, steps))
{
}

juce::Rectangle<float> PatternGridLayout::getHeaderBand() const
{
    return { stepAreaX, 0.0f, stepAreaWidth, headerHeight };
}

juce::Rectangle<float> PatternGridLayout::getLaneBand (int lane) const
{
    return { 0.0f, headerHeight + (float) lane * laneHeight, width, laneHeight };
}

juce::Rectangle<float> PatternGridLayout::getLaneHeader (int lane) const
{
    return getLaneBand (lane).withWidth (laneHeaderWidth);
}

juce::Rectangle<float> PatternGridLayout::getStepColumn (int step) const
{
    return { stepAreaX + (float) step * columnWidth, 0.0f, columnWidth, height };
}

juce::Rectangle<float> PatternGridLayout::getCell (int lane, int step) const
{
    return { stepAreaX + (float) step * columnWidth + 2.0f, headerHeight + (float) lane * laneHeight + 2.0f,
             columnWidth - 4.0f, laneHeight - 4.0f };
}

juce::Rectangle<float> PatternGridLayout::getPlayButton() const
{
    return { stepAreaX + stepAreaWidth - 62.0f, 2.0f, 28.0f, 18.0f };
}

juce::Rectangle<float> PatternGridLayout::getStopButton() const
{
    return { stepAreaX + stepAreaWidth - 30.0f, 2.0f, 28.0f, 18.0f };
}

juce::Rectangle<float> PatternGridLayout::getDropBanner() const
{
    const auto bannerWidth = juce::jmin (0.28f * stepAreaWidth, 160.0f);
    return { stepAreaX + stepAreaWidth - bannerWidth - 6.0f, 2.0f, bannerWidth, 18.0f };
}

std::pair<int, int> PatternGridLayout::cellAt (juce::Point<float> position) const
{
    // This must come before the casts, which round towards zero and would turn a point just above
    // or left of the cells into index 0. A grid no wider than 72 pixels has zero column width.
    if (position.y < headerHeight || position.x < stepAreaX || columnWidth <= 0.0f)
        return { -1, -1 };

    const auto lane = (int) ((position.y - headerHeight) / laneHeight);
    const auto step = (int) ((position.x - stepAreaX) / columnWidth);

    // With 40 pixel lanes and columns, (115, 65) gives lane 1, step 1, whose cell starts at (114,
    // 64). The point (113, 65) gives the same indices but lies in the gap, so it misses.
    if (lane < 0 || lane >= numLanes || step < 0 || step >= numSteps ||
        ! getCell (lane, step).contains (position))
        return { -1, -1 };

    return { lane, step };
}

int PatternGridLayout::laneAt (juce::Point<float> position) const
{
    if (position.y < headerHeight)
        return -1;

    const auto lane = (int) ((position.y - headerHeight) / laneHeight);
    return lane >= 0 && lane < numLanes && getLaneHeader (lane).contains (position) ? lane : -1;
}

float PatternGridLayout::valueFromY (int lane, float y) const
{
    // Step 0 can stand for the whole lane, as its cells share top and height. For a cell top of 24
    // and height of 36, y = 33 gives 1 - 9 / 36 = 0.75.
    const auto cell = getCell (lane, 0);
    return juce::jlimit (0.0f, 1.0f, 1.0f - (y - cell.getY()) / juce::jmax (cell.getHeight(), 1.0f));
}
