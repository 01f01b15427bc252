/*
 * Turns a slider value into a picture of a knob: the value becomes a proportion of the range, and
 * the proportion selects a filmstrip frame or the angle of a drawn pointer. The constructor works
 * out the frame layout, cleans the angles and fades the strip once. setHardStops sets the range
 * and should follow construction, because until then the slider has the framework's default range.
 * Both the strip and the vector drawing go through getValueProportion, so they agree on the
 * position.
 */
#include "KKnob.h"

#include <cmath>

namespace
{
constexpr float defaultStartDegrees = -135.0f;
constexpr float defaultSweepDegrees = 270.0f;
constexpr double minimumHardStopSpan = 0.0001;
constexpr double valueInterval = 0.001;

float toRadians (float degrees) { return degrees * juce::MathConstants<float>::pi / 180.0f; }

/** Angles come from files; a NaN or infinite one would break the slider's rotary maths. */
float startAngle (float degrees)
{
    if (! std::isfinite (degrees))
        degrees = defaultStartDegrees;

    // fmod keeps the sign, so -135 stays -135 here and the next step makes it 225; 450 becomes 90.
    auto start = std::fmod (degrees, 360.0f);

    if (start < 0.0f)
        start += 360.0f;

    // fmod of a tiny negative value plus 360 can round up to 360 itself.
    return start < 360.0f ? start : 0.0f;
}

float sweepAngle (float degrees)
{
    if (! std::isfinite (degrees))
        degrees = defaultSweepDegrees;

    // The sign is dropped and the size limited: -270 gives 270, 0 gives 1 and 720 gives 359.9.
    return juce::jlimit (1.0f, 359.9f, std::abs (degrees));
}

double finiteOr (double value, double fallback) { return std::isfinite (value) ? value : fallback; }
} // namespace

KKnob::KKnob (const juce::Image& image, int frameHeightToUse, float opacity, float rotaryStart,
              float rotarySweep)
    : stripImage (image)
{
    const auto width = stripImage.isValid() ? stripImage.getWidth() : 0;
    const auto height = stripImage.isValid() ? stripImage.getHeight() : 0;

    // A strip 64 wide and 6400 high with no frame height given has 64-pixel frames, 100 of them. A
    // remainder too short for a whole frame is ignored, and the count is at least 1 even without
    // an image.
    frameHeight = frameHeightToUse > 0 ? frameHeightToUse : (width > 0 ? width : 1);
    numFrames = juce::jmax (1, height / juce::jmax (frameHeight, 1));
    imageWidth = width;

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    setPopupDisplayEnabled (true, true, nullptr, 2000);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);

    rotaryStartDegrees = startAngle (rotaryStart);
    rotarySweepDegrees = sweepAngle (rotarySweep);
    applyRotaryParameters();

    if (opacity < 1.0f && stripImage.isValid())
    {
        // The cache shares its image with every knob using the file: fade a private copy only.
        stripImage = stripImage.createCopy();

        if (stripImage.hasAlphaChannel())
            stripImage.multiplyAllAlphas (juce::jlimit (0.0f, 1.0f, opacity));
    }
}

KKnob::~KKnob() = default;

void KKnob::setStopAtEnd (bool shouldStopAtEnd)
{
    stopAtEnd = shouldStopAtEnd;
    applyRotaryParameters();
}

juce::Range<double> KKnob::getHardStopRange (bool enabled, double start, double stop)
{
    if (! enabled)
        return { 0.0, 1.0 };

    // A non-finite stop falls back to its end of 0..1. Stops given as 0.8 and 0.2 come out as the
    // range 0.2 to 0.8.
    start = juce::jlimit (0.0, 1.0, finiteOr (start, 0.0));
    stop = juce::jlimit (0.0, 1.0, finiteOr (stop, 1.0));

    auto lower = juce::jmin (start, stop);
    auto upper = juce::jmax (start, stop);

    if (upper - lower < minimumHardStopSpan)
    {
        // Equal stops at 0.5 become 0.5 to 0.5001. At 1.0 the upper end cannot move, so the range
        // becomes 0.9999 to 1.0.
        upper = juce::jmin (1.0, lower + minimumHardStopSpan);

        // Both stops at the top: widen downwards instead, so the range is never empty.
        if (upper - lower < minimumHardStopSpan)
            lower = upper - minimumHardStopSpan;
    }

    return { lower, upper };
}

void KKnob::setHardStops (bool enabled, double start, double stop)
{
    setStopAtEnd (enabled);

    const auto range = getHardStopRange (enabled, start, stop);
    setRange (range.getStart(), range.getEnd(), valueInterval);
}

double KKnob::getValueProportion()
{
    // Written as a negated comparison so that a NaN end also counts as an empty range.
    if (! (getMaximum() > getMinimum()))
        return 0.0;

    // Relative to the range, not to 0..1: with stops at 0.2 and 0.8 a value of 0.5 gives 0.5, and
    // 0.8 gives 1.0. A narrowed range therefore still runs through the whole strip.
    const auto proportion = valueToProportionOfLength (getValue());
    return std::isfinite (proportion) ? juce::jlimit (0.0, 1.0, proportion) : 0.0;
}

int KKnob::getCurrentFrame()
{
    // The fraction is cut off, not rounded: with 100 frames a proportion of 0.5 gives 49.5 and so
    // frame 49. The last frame needs a proportion of practically 1.
    const auto frame = (int) ((float) (numFrames - 1) * (float) getValueProportion());
    return juce::jlimit (0, numFrames - 1, frame);
}

bool KKnob::hasDrawableStrip() const noexcept
{
    return stripImage.isValid() && stripImage.getWidth() > 0 && stripImage.getHeight() > 0;
}

void KKnob::paint (juce::Graphics& g)
{
    if (hasDrawableStrip())
    {
        g.drawImage (stripImage, 0, 0, getWidth(), getHeight(), 0, getCurrentFrame() * frameHeight,
                     imageWidth, frameHeight);
        return;
    }

    paintVectorKnob (g);
}

void KKnob::paintVectorKnob (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().reduced (2);
    const auto area = bounds.toFloat();

    g.setColour (juce::Colour (0xff555555));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white);
    g.drawEllipse (area, 2.0f);

    const auto centre = juce::Point<float> ((float) (bounds.getX() + bounds.getWidth() / 2),
                                            (float) (bounds.getY() + bounds.getHeight() / 2));
    const auto radius = 0.35f * (float) juce::jmin (bounds.getWidth(), bounds.getHeight());
    // Angles run clockwise from straight up, hence sin for x and -cos for y below. With start 225
    // and sweep 270, half way is 225 + 135 = 360 degrees, which points straight up.
    const auto angle = toRadians ((float) getValueProportion() * rotarySweepDegrees + rotaryStartDegrees);

    g.setColour (juce::Colour (0xff00ffff));
    g.drawLine (
        { centre, centre + juce::Point<float> (std::sin (angle) * radius, -std::cos (angle) * radius) },
        3.0f);
}

void KKnob::applyRotaryParameters()
{
    const auto start = toRadians (rotaryStartDegrees);
    // The start is below 360 and the sweep at most 359.9 degrees, so the end stays below the two
    // full turns that the slider accepts.
    setRotaryParameters (start, toRadians (rotaryStartDegrees + rotarySweepDegrees), stopAtEnd);
    repaint();
}
