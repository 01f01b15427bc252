/*
 * Draws the sample being edited and turns mouse input into trim, slice, scroll and zoom changes.
 * Only the view state lives here (zoom, scroll offset, drag flags); the audio, slice grid and trim
 * values belong to the owning editor and are read afresh on each paint. A press chooses one
 * action, dragging carries it out and the release ends it. Trim positions are fractions of the
 * sample length kept in the editor's two sliders, so a drag writes a slider and the next paint
 * shows it.
 */
#include "Mapping/SampleWaveformViewport.h"

#include <cmath>

AdvancedSampleEditor::WaveformViewport::WaveformViewport (AdvancedSampleEditor& owner)
    : editor (owner)
{
    // The view scrolls through scrollX and draws itself shifted, so the base class's own scroll
    // bars have nothing to show.
    setScrollBarsShown (false, false);

    // A viewport leaves clicks to its content; this one handles them itself.
    setInterceptsMouseClicks (true, false);
}

// Gives 0 when there is no sample rate, which avoids a division by zero; timeToX takes 0 as "no
// audio".
double AdvancedSampleEditor::WaveformViewport::durationSeconds() const
{
    const auto& buffer = editor.editBuffer;
    return buffer.getSampleRate() > 0.0 ? buffer.getNumSamples() / buffer.getSampleRate() : 0.0;
}

int AdvancedSampleEditor::WaveformViewport::timeToX (double seconds) const
{
    const auto duration = durationSeconds();

    if (editor.editBuffer.getNumSamples() <= 0 || duration <= 0.0)
        return 0;

    // With width 800, zoom 2, scrollX 100 and 4 seconds of audio, second 1 lies at 1 / 4 * 1600 -
    // 100 = 300; xToTime (300) leads back to 1.
    return (int) (seconds / duration * getWidth() * zoom) - scrollX;
}

double AdvancedSampleEditor::WaveformViewport::xToTime (int x) const
{
    const auto width = getWidth() * (double) zoom;

    if (editor.editBuffer.getNumSamples() <= 0 || width <= 0.0)
        return 0.0;

    return (x + scrollX) / width * durationSeconds();
}

// The value is a fraction of the whole sample, so no duration is needed: 0.5 at width 800, zoom 2
// and scrollX 100 gives 800 - 100 = 700.
int AdvancedSampleEditor::WaveformViewport::markerToX (double value) const
{
    return (int) (value * getWidth() * zoom) - scrollX;
}

// Rounds to the nearest sample and does not clamp: a pixel beyond the audio gives a position
// outside the buffer, so callers must limit the result themselves.
int AdvancedSampleEditor::WaveformViewport::positionAt (int x) const
{
    return (int) std::lround (xToTime (x) * editor.editBuffer.getSampleRate());
}

void AdvancedSampleEditor::WaveformViewport::paint (juce::Graphics& g)
{
    const auto& buffer = editor.editBuffer;
    const auto length = buffer.getNumSamples();
    const auto duration = durationSeconds();
    const auto height = getHeight();

    g.fillAll (editor.backgroundColour.darker (0.2f));

    g.setColour (editor.waveColour.withAlpha (0.1f));

    for (int second = 0; second < duration; ++second)
        g.fillRect (timeToX (second), 0, 1, height);

    g.fillRect (0, height / 2, getWidth(), 1);

    const auto& boundaries = editor.beatGrid.getBoundaries();

    // Slice i runs from boundary i to boundary i + 1, so it takes two boundaries to make one
    // slice.
    if (boundaries.size() >= 2 && buffer.getSampleRate() > 0.0)
    {
        const auto rate = buffer.getSampleRate();
        const auto selected = editor.beatGrid.selectedSlice;

        // A negative index means that no slice is selected; the second test keeps the read of the
        // following boundary inside the list.
        if (selected >= 0 && selected + 1 < (int) boundaries.size())
        {
            const auto left = timeToX (boundaries[(size_t) selected] / rate);
            const auto right = timeToX (boundaries[(size_t) selected + 1] / rate);
            g.setColour (juce::Colours::orange.withAlpha (0.16f));
            g.fillRect (left, 0, right - left, height);
        }

        for (int i = 0; i < (int) boundaries.size(); ++i)
        {
            const auto x = timeToX (boundaries[(size_t) i] / rate);

            if (selected >= 0 && (i == selected || i == selected + 1))
            {
                g.setColour (juce::Colours::orange.withAlpha (0.95f));
                g.fillRect (x - 1, 0, 2, height);
            }
            else
            {
                g.setColour (juce::Colour (0xff00ffff).withAlpha (0.5f));
                g.fillRect (x, 0, 1, height);
            }
        }
    }

    // The channels stacked over the full height of the audio's span.
    auto& thumbnail = *editor.thumbnail;
    // Once scrolled, left is negative (-scrollX): the thumbnail is placed at its full zoomed width
    // and the part outside the view is clipped.
    const auto left = timeToX (0.0);
    const auto right = timeToX (duration);

    if (thumbnail.getTotalLength() > 0.0 && right > left)
    {
        g.setColour (editor.waveColour);
        thumbnail.drawChannels (g, { left, 0, right - left, height }, 0.0, thumbnail.getTotalLength(), 1.0f);
    }

    if (length <= 0)
        return;

    const auto startX = markerToX (editor.trimStartSlider.getValue());
    const auto endX = markerToX (editor.trimEndSlider.getValue());

    // The markers may stand only 0.001 of the length apart, less than a pixel at width 800 and
    // zoom 1, and then there is nothing to fill between them.
    if (startX < endX)
    {
        g.setColour (juce::Colour (0, 200, 100).withAlpha (0.15f));
        g.fillRect (startX, 0, endX - startX, height);
    }

    // The side is 1 for a tab to the right of the line and -1 for one to the left, so both tabs
    // point into the kept range. For x = 100 the box covers 100..110 with its tip at 118, or
    // 90..100 with its tip at 82.
    const auto drawMarker = [&g, height] (int x, juce::Colour colour, int side, const juce::String& letter)
    {
        g.setColour (colour);
        g.fillRect (x - 1, 0, 2, height);
        g.fillRect (side > 0 ? x : x - 10, 4, 10, 20);

        juce::Path tab;
        tab.addTriangle ((float) (x + side * 10), 4.0f, (float) (x + side * 18), 14.0f,
                         (float) (x + side * 10), 24.0f);
        g.fillPath (tab);

        g.setColour (juce::Colours::black);
        g.setFont (10.0f);
        g.drawText (letter, side > 0 ? x + 2 : x - 8, 6, 8, 16, juce::Justification::centred, false);
    };

    drawMarker (startX, juce::Colour (0, 220, 100), 1, "S");
    drawMarker (endX, juce::Colour (255, 100, 100), -1, "E");
}

void AdvancedSampleEditor::WaveformViewport::mouseDown (const juce::MouseEvent& e)
{
    lastMouseX = e.x;
    lastMouseY = e.y;

    // The order of the tests sets the priority: the start marker wins where both are within 12
    // pixels, and a marker wins over panning and slice selection.
    if (std::abs (e.x - markerToX (editor.trimStartSlider.getValue())) <= 12)
    {
        draggingStart = true;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else if (std::abs (e.x - markerToX (editor.trimEndSlider.getValue())) <= 12)
    {
        draggingEnd = true;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else if (e.mods.isMiddleButtonDown())
    {
        panning = true;
    }
    else if (editor.beatGrid.hasSlices() && editor.editBuffer.getSampleRate() > 0.0)
    {
        // At a zoom below 1 the audio ends before the right edge, so a click there is counted as
        // one on the last sample.
        const auto position = juce::jlimit (0, editor.editBuffer.getNumSamples() - 1, positionAt (e.x));
        const auto slice = editor.beatGrid.sliceAt (position);

        if (slice >= 0)
            editor.selectSlice (slice);
    }
}

void AdvancedSampleEditor::WaveformViewport::dragStartMarker (int x)
{
    const auto length = editor.editBuffer.getNumSamples();

    if (length <= 0)
        return;

    // The start may reach the last sample but not the end of the buffer, whereas the end marker
    // ranges over 1..length.
    auto position = juce::jlimit (0, length - 1, positionAt (x));

    if (editor.snapEnabled && editor.beatGrid.hasSlices())
        position = editor.beatGrid.nearestStartBoundary (position, length);

    const auto fraction = (double) position / length;
    // Keeps the start at least 0.001 below the end: with the end at 0.5, a drag to 0.7 stores
    // 0.499. This comes after snapping, so the gap wins over a slice boundary.
    const auto value = fraction < 0.0 ? 0.0 : std::min (fraction, editor.trimEndSlider.getValue() - 0.001);
    editor.trimStartSlider.setValue (value, juce::sendNotificationAsync);
}

void AdvancedSampleEditor::WaveformViewport::dragEndMarker (int x)
{
    const auto length = editor.editBuffer.getNumSamples();

    if (length <= 0)
        return;

    auto position = positionAt (x);
    position = position <= 0 ? 1 : std::min (position, length);

    if (editor.snapEnabled && editor.beatGrid.hasSlices())
        position = editor.beatGrid.nearestEndBoundary (position, length);

    // The mirror of the start rule: with the start at 0.5, a drag to 0.2 stores 0.501.
    const auto value =
        std::max (editor.trimStartSlider.getValue() + 0.001, std::min (1.0, (double) position / length));
    editor.trimEndSlider.setValue (value, juce::sendNotificationAsync);
}

void AdvancedSampleEditor::WaveformViewport::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingStart)
    {
        dragStartMarker (e.x);
        repaint();
    }
    else if (draggingEnd)
    {
        dragEndMarker (e.x);
        repaint();
    }
    else if (panning)
    {
        // Adds only the movement since the last event, so lastMouseX has to be updated each time
        // or earlier movement would count again. From 200 to 180 the scroll offset grows by 20 and
        // the content follows the mouse to the left.
        scrollX += lastMouseX - e.x;
        clampScroll();
        lastMouseX = e.x;
        lastMouseY = e.y;
        repaint();
    }
}

void AdvancedSampleEditor::WaveformViewport::snapMarkerToZeroCrossing (bool startMarker)
{
    const auto& audio = editor.editBuffer.getAudio();
    const auto length = audio.getNumSamples();

    if (length <= 0)
        return;

    auto& slider = startMarker ? editor.trimStartSlider : editor.trimEndSlider;
    const auto position = (int) (length * slider.getValue());
    const auto forward = SampleBeatGrid::findZeroCrossing (audio, position, 1);
    const auto backward = SampleBeatGrid::findZeroCrossing (audio, position, -1);
    // The nearer crossing wins and a tie goes backward: from 1000, with crossings at 1010 and 995,
    // the marker moves to 995.
    const auto crossing = std::abs (forward - position) < std::abs (position - backward) ? forward : backward;
    const auto fraction = (double) crossing / length;

    if (startMarker)
        slider.setValue (fraction < 0.0 ? 0.0 : std::min (editor.trimEndSlider.getValue() - 0.001, fraction),
                         juce::sendNotificationAsync);
    else
        slider.setValue (std::max (editor.trimStartSlider.getValue() + 0.001, std::min (1.0, fraction)),
                         juce::sendNotificationAsync);
}

void AdvancedSampleEditor::WaveformViewport::mouseUp (const juce::MouseEvent& e)
{
    // This has to run before the flags are cleared, since draggingStart tells which marker to
    // move.
    if (e.mods.isShiftDown() && (draggingStart || draggingEnd))
        snapMarkerToZeroCrossing (draggingStart);

    draggingStart = draggingEnd = panning = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void AdvancedSampleEditor::WaveformViewport::mouseWheelMove (const juce::MouseEvent& e,
                                                             const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isShiftDown())
    {
        // Zoom changes by a factor, so 2.0 with a deltaY of 0.1 becomes 2.2. Zooming out shrinks
        // the content, which is why the scroll offset is clamped again afterwards.
        zoom = juce::jlimit (0.1f, 10.0f, zoom * (1.0f + wheel.deltaY));
        clampScroll();
    }
    else
    {
        scrollX += (int) (100.0f * wheel.deltaX);
        clampScroll();
    }

    repaint();
}

void AdvancedSampleEditor::WaveformViewport::clampScroll()
{
    // The zoomed content stays over the view: no scrolling past either end of it.
    const auto contentWidth = (int) (getWidth() * zoom);
    // At width 800, zoom 2 allows 0..800. At zoom 0.5 the content is narrower than the view; the
    // inner max then makes the upper limit 0 instead of negative, which pins the content to the
    // left edge.
    scrollX = juce::jlimit (0, std::max (0, contentWidth - getWidth()), scrollX);
}
