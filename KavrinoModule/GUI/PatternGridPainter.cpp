/*
 * Paints a whole pattern grid in one call: the layout supplies the rectangles, the model the lanes
 * and steps, and the view the playhead, hover and transport state. paint clips to the outline,
 * fills the background, draws the header, then goes lane by lane through playhead band, lane
 * header and cells. Later fills cover earlier ones, so this order is part of the result. Nothing
 * is kept between calls; the ratchet labels are built in paint and handed to each cell.
 */
#include "PatternGridPainter.h"

namespace
{
const juce::Colour patternGridTextColour{ 0xff8fa2bf };
const juce::Colour patternGridPlayGreen{ 0xff3ecf6e };

// A value must be above this to count as shown, so exactly 0.02 still draws as an empty cell. The
// lane band and the cells share it and so agree on which steps are lit.
constexpr float patternGridValueShown = 0.02f;
} // namespace

void PatternGridPainter::paint (juce::Graphics& g, const PatternGridLayout& layout,
                                const PatternGridModel& model, const View& view)
{
    const auto w = layout.getWidth(), h = layout.getHeight();
    const juce::Graphics::ScopedSaveState saved (g);
    // A path clip slows every fill that follows; the plain outline is the bounds themselves.
    if (view.shape == BorderShapeKind::rectangle)
        g.reduceClipRegion (0, 0, (int) w, (int) h);
    else
        g.reduceClipRegion (
            makeBorderShapePath ({ 0.0f, 0.0f, w, h }, view.shape, view.cornerRadius, view.chamfer));

    g.setColour (juce::Colour (0xff0d1016));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 6.0f);
    g.setColour (juce::Colour (0xff2a3140));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 6.0f, 1.0f);

    // Goes before the lanes because its playhead line runs to the bottom of the grid; the opaque
    // cells are painted over it and bring their own tint.
    paintHeader (g, layout, model, view);

    const auto playhead = view.live ? view.playheadStep : -1;
    const RatchetLabels ratchetLabels;

    for (int i = 0; i < model.getNumLanes(); ++i)
    {
        const auto& lane = model.getLane (i);

        // A lane's band lights only while the step under the playhead is shown. The lane header
        // and cells painted next have opaque base fills, so the tint remains only where they leave
        // the band uncovered.
        if (playhead >= 0 && playhead < (int) lane.steps.size() &&
            lane.steps[(size_t) playhead] > patternGridValueShown)
        {
            g.setColour (juce::Colour (0x183ecf6e));
            g.fillRect (layout.getLaneBand (i));
        }

        paintLaneHeader (g, layout, lane, i, view);

        // lane.steps and lane.ratchets both need at least getNumSteps() entries, since paintCell
        // indexes them without a check. Hover is passed on only while not live.
        for (int j = 0; j < model.getNumSteps(); ++j)
            paintCell (g, layout.getCell (i, j), lane, j, view,
                       ! view.live && view.hoveredLane == i && view.hoveredStep == j, ratchetLabels);
    }
}

void PatternGridPainter::paintHeader (juce::Graphics& g, const PatternGridLayout& layout,
                                      const PatternGridModel& model, const View& view)
{
    const auto h = layout.getHeight();
    const auto header = PatternGridLayout::headerHeight;

    g.setColour (juce::Colour (0xff151b26));
    g.fillRect (layout.getHeaderBand());
    g.setColour (patternGridTextColour);
    g.setFont (juce::Font (10.0f));
    g.drawText ("PATTERN GRID", juce::Rectangle<float> (6.0f, 0.0f, 72.0f, header),
                juce::Justification::centredLeft, false);

    g.setFont (juce::Font (9.0f));

    for (int j = 0; j < model.getNumSteps(); ++j)
    {
        const auto column = layout.getStepColumn (j);
        g.setColour (j % 4 == 0 ? juce::Colour (0xffffb347) : patternGridTextColour);
        g.drawText (juce::String (j + 1), column.withHeight (header), juce::Justification::centred, false);
    }

    if (view.live && view.playheadStep >= 0 && view.playheadStep < model.getNumSteps())
    {
        const auto column = layout.getStepColumn (view.playheadStep);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x55));
        g.fillRect (column);
        g.setColour (patternGridPlayGreen);
        g.drawVerticalLine ((int) column.getCentreX(), header, h);
    }

    // The banner's drop area reaches under the buttons: the buttons are drawn over it, and its
    // text sits in the part that stays visible.
    const auto banner = layout.getDropBanner();
    const auto play = layout.getPlayButton();
    const auto stop = layout.getStopButton();
    g.setColour (view.filesHovering && view.bannerHovered ? patternGridPlayGreen.withAlpha (0.35f)
                                                          : juce::Colour (0xff253040));
    g.fillRoundedRectangle (banner, 4.0f);

    // The right edge stops 2 px before PLAY but stays within the banner. With a banner from 10 to
    // 100, PLAY at 70 gives 68, PLAY at 120 gives 100, and PLAY at 5 gives 10, an empty rectangle
    // rather than a negative width.
    const auto bannerText =
        banner.withRight (juce::jmax (banner.getX(), juce::jmin (banner.getRight(), play.getX() - 2.0f)));
    g.setColour (patternGridTextColour);
    g.setFont (juce::Font (8.5f));
    g.drawText ("DROP SAMPLES", bannerText, juce::Justification::centred, false);

    if (view.filesHovering && view.fileHoverLane >= 0)
    {
        g.setFont (juce::Font (7.5f));
        g.drawText ("Lane " + juce::String (view.fileHoverLane + 1), bannerText.translated (0.0f, 8.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (view.transportPlaying ? patternGridPlayGreen : juce::Colour (0xff3a4558));
    g.fillRoundedRectangle (play, 3.0f);
    g.setColour (juce::Colour (0xff5a3040));
    g.fillRoundedRectangle (stop, 3.0f);

    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.setFont (juce::Font (9.0f));
    g.drawText ("PLAY", play, juce::Justification::centred, false);
    g.drawText ("STOP", stop, juce::Justification::centred, false);
}

void PatternGridPainter::paintLaneHeader (juce::Graphics& g, const PatternGridLayout& layout,
                                          const PatternGridModel::Lane& lane, int index, const View& view)
{
    const auto header = layout.getLaneHeader (index);
    const auto top = header.getY(), lh = header.getHeight();

    g.setColour (juce::Colour (0xff171c26));
    g.fillRect (header);

    if (view.filesHovering && view.fileHoverLane == index)
    {
        g.setColour (juce::Colour (0x443ecf6e));
        g.fillRect (header);
    }

    g.setColour (lane.colour.withAlpha (lane.opacity * 0.85f));
    g.fillRect (juce::Rectangle<float> (0.0f, top, 4.0f, lh));

    const auto showsSample = lane.sampleName.isNotEmpty();
    const auto pad = showsSample ? 2.0f : 0.0f;
    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.setFont (juce::Font (10.0f));
    g.drawText (showsSample ? lane.sampleName : lane.label,
                juce::Rectangle<float> (10.0f, top + pad, 52.0f, lh - 2.0f * pad),
                juce::Justification::centredLeft, true);

    if (lane.isDrumLike())
    {
        // At most 10 px at the lane's foot: a lane 24 high starting at 100 puts the hint at 114 to
        // 124, while one only 6 high uses all 6 and does not spill into the lane above.
        const auto s = juce::jmin (lh, 10.0f);
        g.setColour (patternGridTextColour);
        g.setFont (juce::Font (7.0f));
        g.drawText ("drop sample", juce::Rectangle<float> (6.0f, top + lh - s, 62.0f, s),
                    juce::Justification::centredLeft, false);
    }
}

PatternGridPainter::RatchetLabels::RatchetLabels()
{
    const juce::Font font (8.0f);
    descent = font.getDescent();

    for (int i = 0; i < 3; ++i)
    {
        // Index 0 holds x2, index 1 x3 and index 2 x4. Each baseline sits at the origin, so draw
        // can place a label with a translation alone.
        labels[i].addLineOfText (font, "x" + juce::String (i + 2), 0.0f, 0.0f);
        widths[i] = labels[i].getBoundingBox (0, -1, true).getWidth();
    }
}

void PatternGridPainter::RatchetLabels::draw (juce::Graphics& g, int ratchet,
                                              juce::Rectangle<float> area) const
{
    // The clamp keeps the index inside the three entries: 2 picks index 0, and 4 or more picks
    // index 2.
    const auto i = juce::jlimit (0, 2, ratchet - 2);
    labels[i].draw (
        g, juce::AffineTransform::translation (area.getRight() - widths[i], area.getBottom() - descent));
}

void PatternGridPainter::paintCell (juce::Graphics& g, juce::Rectangle<float> cell,
                                    const PatternGridModel::Lane& lane, int step, const View& view,
                                    bool hovered, const RatchetLabels& ratchetLabels)
{
    const auto value = lane.steps[(size_t) step];
    const auto shown = value > patternGridValueShown;

    g.setColour (juce::Colour (0xff222833));
    g.fillRect (cell);

    if (view.live && step == view.playheadStep)
    {
        g.setColour (juce::Colour (0x283ecf6e));
        g.fillRect (cell);

        if (shown)
        {
            g.setColour (patternGridPlayGreen);
            g.drawRect (cell.reduced (0.5f), 1.5f);
        }
    }

    if (hovered)
    {
        g.setColour (juce::Colour (0x22ffffff));
        g.fillRect (cell);
    }

    if (shown)
    {
        const auto colour = lane.colour.withAlpha (lane.opacity);
        g.setColour (colour);

        // Drum-like lanes get dots whatever their style says. A style that is neither Gate nor
        // Block falls through to the value bar.
        if (lane.style.equalsIgnoreCase ("Gate") || lane.isDrumLike())
        {
            g.fillEllipse (cell.reduced (cell.getWidth() * 0.18f, cell.getHeight() * 0.18f));
        }
        else if (lane.style.equalsIgnoreCase ("Block"))
        {
            g.fillRect (cell.reduced (1.0f));
        }
        else
        {
            // The value is taken as a fraction of the cell height: 0.75 in a cell 40 high gives a
            // bar of 30 standing on the bottom edge. Above 1 the bar would rise past the cell's
            // top.
            const auto barHeight = value * cell.getHeight();
            const auto bar = juce::Rectangle<float> (cell.getX(), cell.getBottom() - barHeight,
                                                     cell.getWidth(), barHeight);
            g.fillRect (bar);
            g.setColour (lane.colour.brighter (0.25f).withAlpha (lane.opacity));
            g.drawHorizontalLine ((int) bar.getY(), bar.getX(), bar.getRight());
        }
    }
    else if (step % 4 == 0)
    {
        g.setColour (juce::Colour (0xff2d3545));
        g.drawVerticalLine ((int) cell.getX(), cell.getY(), cell.getBottom());
    }

    const auto ratchet = lane.ratchets[(size_t) step];

    // Checked apart from the value, so a ratcheted step keeps its label even when the cell is
    // drawn empty; 0 and 1 draw none.
    if (ratchet > 1)
    {
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        ratchetLabels.draw (g, ratchet, cell.reduced (2.0f));
    }
}
