#pragma once

#include "GUI/BorderShapePath.h"
#include "GUI/PatternGridLayout.h"
#include "GUI/PatternGridModel.h"

/** Draws a pattern grid: its header with the transport and the drop banner, the step
    numbers, the lane headers and the cells, with the playhead while live. */
class PatternGridPainter
{
public:
    /** What the grid shows besides its lanes. */
    struct View
    {
        bool live = false;
        bool transportPlaying = false;
        int playheadStep = -1;
        int hoveredLane = -1, hoveredStep = -1;
        bool filesHovering = false;
        int fileHoverLane = -1;
        bool bannerHovered = false;
        BorderShapeKind shape = BorderShapeKind::rectangle;
        float cornerRadius = 6.0f;
        float chamfer = 16.0f;
    };

    static void paint (juce::Graphics& g, const PatternGridLayout& layout, const PatternGridModel& model,
                       const View& view);

private:
    static void paintHeader (juce::Graphics& g, const PatternGridLayout& layout,
                             const PatternGridModel& model, const View& view);
    static void paintLaneHeader (juce::Graphics& g, const PatternGridLayout& layout,
                                 const PatternGridModel::Lane& lane, int index, const View& view);
    /** "x2", "x3" and "x4" laid out once per paint: a full grid draws hundreds of them. */
    struct RatchetLabels
    {
        RatchetLabels();
        void draw (juce::Graphics& g, int ratchet, juce::Rectangle<float> area) const;

        juce::GlyphArrangement labels[3];
        float widths[3] = {};
        float descent = 0.0f;
    };

    static void paintCell (juce::Graphics& g, juce::Rectangle<float> cell, const PatternGridModel::Lane& lane,
                           int step, const View& view, bool hovered, const RatchetLabels& ratchetLabels);
};
