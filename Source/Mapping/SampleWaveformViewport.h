#pragma once

#include "Mapping/AdvancedSampleEditor.h"

/**
    The drawing and mouse area of the sample editor: the waveform, the second grid, the slice
    grid and the two trim markers, which the mouse drags (snapping to slices, or with Shift to
    a zero crossing on release). Shift+wheel zooms, the wheel and the middle button scroll.
*/
class AdvancedSampleEditor::WaveformViewport : public juce::Viewport
{
public:
    explicit WaveformViewport (AdvancedSampleEditor& owner);

    /** Pixel of a time in seconds, and back; both 0 without audio. */
    int timeToX (double seconds) const;
    double xToTime (int x) const;

    /** Pixel of a trim marker holding the slider value. */
    int markerToX (double value) const;

    float getZoom() const noexcept { return zoom; }
    int getScrollX() const noexcept { return scrollX; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    double durationSeconds() const;
    int positionAt (int x) const;
    void dragStartMarker (int x);
    void dragEndMarker (int x);
    void snapMarkerToZeroCrossing (bool startMarker);
    void clampScroll();

    AdvancedSampleEditor& editor;
    float zoom = 1.0f;
    bool panning = false;
    int lastMouseX = 0, lastMouseY = 0;
    int scrollX = 0;
    bool draggingStart = false, draggingEnd = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformViewport)
};
