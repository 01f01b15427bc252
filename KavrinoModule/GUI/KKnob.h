#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime knob of a designed interface: a rotary slider drawn from a filmstrip, one image
    holding every position of the knob as a frame, stacked top to bottom. Without a usable image it
    draws a plain vector knob instead.

    The designer's wrapper and the plug-in editor both build their knobs from this class.

    Message thread only.
*/
class KKnob : public juce::Slider
{
public:
    /** A knob showing the given strip.

        A frame height of 0 or less means square frames (as high as the image is wide). An opacity
        below 1 multiplies the strip's alpha once, in a private copy. Angles are in degrees: the
        start is taken modulo 360, the sweep as its magnitude within 1..359.9.
    */
    KKnob (const juce::Image& stripImage, int frameHeight, float opacity, float rotaryStartDegrees,
           float rotarySweepDegrees);

    ~KKnob() override;

    /** Draws the frame chosen by the value, or the vector knob. */
    void paint (juce::Graphics&) override;

    /** Makes the rotary movement stop at the ends of the range rather than wrap round. */
    void setStopAtEnd (bool shouldStopAtEnd);

    /** Sets the range from the hard-stop settings, with an interval of 0.001, and keeps the value
        inside it. With hard stops on, the two ends are ordered and kept at least 0.0001 apart, so
        equal stops still give a range the knob can move in; with them off the range is 0..1. Also
        makes the rotary movement stop at the ends exactly while hard stops are on.
    */
    void setHardStops (bool enabled, double start, double stop);

    /** The range setHardStops() would give: never empty, never outside 0..1. */
    static juce::Range<double> getHardStopRange (bool enabled, double start, double stop);

    /** The filmstrip frame the current value selects: 0 at the start of the range,
        getNumFrames() - 1 at its end.
    */
    int getCurrentFrame();

    /** The value's position within the range, 0..1; 0 when the range is empty. */
    double getValueProportion();

    const juce::Image& getStripImage() const noexcept { return stripImage; }
    int getFrameHeight() const noexcept { return frameHeight; }
    int getNumFrames() const noexcept { return numFrames; }
    int getImageWidth() const noexcept { return imageWidth; }
    float getRotaryStartDegrees() const noexcept { return rotaryStartDegrees; }
    float getRotarySweepDegrees() const noexcept { return rotarySweepDegrees; }

private:
    void applyRotaryParameters();
    bool hasDrawableStrip() const noexcept;
    void paintVectorKnob (juce::Graphics&);

    juce::Image stripImage;
    int frameHeight = 1;
    int numFrames = 1;
    int imageWidth = 0;
    float rotaryStartDegrees = 225.0f;
    float rotarySweepDegrees = 270.0f;
    bool stopAtEnd = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KKnob)
};
