#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The rectangles of a pattern grid of the given size, in its local coordinates: painting
    and hit-testing share them.

    A 22-pixel header band runs along the top; the lanes share the height below it. Each
    lane starts with a 68-pixel header (its label); the steps share the width from x = 72.
*/
class PatternGridLayout
{
public:
    static constexpr float headerHeight = 22.0f;
    static constexpr float stepAreaX = 72.0f;
    static constexpr float laneHeaderWidth = 68.0f;

    PatternGridLayout (int width, int height, int numSteps, int numLanes);

    float getWidth() const noexcept { return width; }
    float getHeight() const noexcept { return height; }
    float getStepAreaWidth() const noexcept { return stepAreaWidth; }
    float getLaneHeight() const noexcept { return laneHeight; }
    float getColumnWidth() const noexcept { return columnWidth; }

    /** The header band above the steps: (72, 0, step area width, 22). */
    juce::Rectangle<float> getHeaderBand() const;

    /** The whole band of a lane, across the full width. */
    juce::Rectangle<float> getLaneBand (int lane) const;

    /** The label column of a lane's band. */
    juce::Rectangle<float> getLaneHeader (int lane) const;

    /** A step's column from the top to the bottom of the grid. */
    juce::Rectangle<float> getStepColumn (int step) const;

    /** The cell of a lane and step: its column crossed with the lane band, inset by 2. */
    juce::Rectangle<float> getCell (int lane, int step) const;

    juce::Rectangle<float> getPlayButton() const;
    juce::Rectangle<float> getStopButton() const;
    juce::Rectangle<float> getDropBanner() const;

    /** The lane and step of the cell containing the point; (-1, -1) when none does. */
    std::pair<int, int> cellAt (juce::Point<float> position) const;

    /** The lane whose header contains the point; -1 when none does. */
    int laneAt (juce::Point<float> position) const;

    /** 1 at the top edge of the lane's cells, 0 at their bottom edge, clamped to 0..1. */
    float valueFromY (int lane, float y) const;

private:
    float width, height;
    int numSteps, numLanes;
    float stepAreaWidth, laneHeight, columnWidth;
};
