/*
 * Tests a rotary knob that shows one frame of a vertical image strip, or draws itself when it has
 * no image. Frame geometry, angle normalising and hard-stop ranges are checked through getters
 * against tables of cases. The drawing tests set a value without notification and then read
 * pixels, so the computed frame index and the frame on screen are checked separately. The strip
 * and the reading of the drawn frame come from the shared control helpers.
 */
#include "GUI/KKnob.h"

#include "ControlTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The bounds matter: a component has no size until it is given one, and the frame checks read the
// knob's centre. A frame height of 0 makes the knob use the strip's width instead.
std::unique_ptr<KKnob> makeKnob (const juce::Image& strip, int frameHeight, float opacity = 1.0f,
                                 float start = -135.0f, float sweep = 270.0f)
{
    auto knob = std::make_unique<KKnob> (strip, frameHeight, opacity, start, sweep);
    knob->setBounds (0, 0, 20, 20);
    return knob;
}
} // namespace

// A zero or negative frame height is replaced by the image width. The frame count is the number of
// whole frames in the image height, but at least one: 100 / 30 gives 3, while 20 / 30 gives 0 and
// is raised to 1.
TEST (KKnobTest, FrameGeometryFollowsTheStrip)
{
    struct Case
    {
        int width, height, frameHeight;
        int expectedFrameHeight, expectedFrames;
    };

    const Case cases[] = {
        { 256, 25600, 0, 256, 100 }, // square frames
        { 32, 100, 30, 30, 3 },      // remainder rows are ignored
        { 32, 20, 30, 30, 1 },       // shorter than one frame: still one frame
        { 16, 64, -5, 16, 4 },
    };

    for (const auto& c : cases)
    {
        KKnob knob (juce::Image (juce::Image::ARGB, c.width, c.height, true), c.frameHeight, 1.0f, 0.0f,
                    270.0f);
        EXPECT_EQ (knob.getFrameHeight(), c.expectedFrameHeight) << c.height;
        EXPECT_EQ (knob.getNumFrames(), c.expectedFrames) << c.height;
        EXPECT_EQ (knob.getImageWidth(), c.width);
    }

    // An empty image has no width to fall back on, so both numbers must end at 1 and not at 0,
    // which could not serve as a divisor.
    KKnob noImage ({}, 0, 1.0f, 0.0f, 270.0f);
    EXPECT_EQ (noImage.getFrameHeight(), 1);
    EXPECT_EQ (noImage.getNumFrames(), 1);
}

// Start angles wrap into the range from 0 up to, but not including, 360, so -135 becomes 225.
// Sweeps are clamped to 1 through 359.9, and non-finite input gives 225 and 270. The start of
// -1.0e-7 is a rounding case: adding 360 in float gives exactly 360, which must fold to 0.
TEST (KKnobTest, AnglesAreNormalised)
{
    struct Case
    {
        float start, sweep, expectedStart, expectedSweep;
    };

    const Case cases[] = {
        { -135.0f, 270.0f, 225.0f, 270.0f }, { 0.0f, 0.0f, 0.0f, 1.0f },
        { 30.0f, -400.0f, 30.0f, 359.9f },   { 720.0f, 360.0f, 0.0f, 359.9f },
        { -1.0e-7f, 90.0f, 0.0f, 90.0f },    { NAN, INFINITY, 225.0f, 270.0f },
    };

    for (const auto& c : cases)
    {
        KKnob knob ({}, 0, 1.0f, c.start, c.sweep);
        EXPECT_NEAR (knob.getRotaryStartDegrees(), c.expectedStart, 1.0e-3) << c.start;
        EXPECT_NEAR (knob.getRotarySweepDegrees(), c.expectedSweep, 1.0e-3) << c.sweep;

        const auto rotary = knob.getRotaryParameters();
        EXPECT_NEAR (rotary.startAngleRadians, c.expectedStart * juce::MathConstants<float>::pi / 180.0f,
                     1.0e-4);
        // The end angle may exceed a full turn (225 + 270 is 495 degrees), so the sweep is checked
        // as a difference.
        EXPECT_NEAR (rotary.endAngleRadians - rotary.startAngleRadians,
                     c.expectedSweep * juce::MathConstants<float>::pi / 180.0f, 1.0e-4);
        EXPECT_FALSE (rotary.stopAtEnd);
    }
}

// The frame is the value's share of the range times the last frame index, cut off and not rounded:
// 0.5 x 99 is 49.5 and shows frame 49. Values outside 0 to 1 land on the end frames.
TEST (KKnobTest, SnapshotShowsTheFrameChosenByTheValue)
{
    constexpr int frames = 100;
    auto knob = makeKnob (makeStrip (frames, 8, 8), 0);
    knob->setHardStops (true, 0.0, 1.0);

    struct Case
    {
        double value;
        int frame;
    };

    const Case cases[] = { { 0.0, 0 }, { 0.5, 49 }, { 0.25, 24 }, { 1.0, 99 }, { 2.0, 99 }, { -1.0, 0 } };

    for (const auto& c : cases)
    {
        knob->setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob->getCurrentFrame(), c.frame) << c.value;
        // A right index with a wrong part of the strip painted would fail only here.
        EXPECT_EQ (frameAtCentre (*knob, frames), c.frame) << c.value;
    }
}

TEST (KKnobTest, HardStopsBoundTheFramesAndTheValue)
{
    constexpr int frames = 10;
    auto knob = makeKnob (makeStrip (frames, 4, 4), 4);

    // The stops are passed in reverse, so the range must come out sorted.
    knob->setHardStops (true, 0.8, 0.2);
    EXPECT_DOUBLE_EQ (knob->getMinimum(), 0.2);
    EXPECT_DOUBLE_EQ (knob->getMaximum(), 0.8);
    EXPECT_TRUE (knob->getRotaryParameters().stopAtEnd);

    // The strip is spread over the narrowed range. On the full range 0.2 and 0.8 would show frames
    // 1 and 7 instead of 0 and 9.
    knob->setValue (0.2, juce::dontSendNotification);
    EXPECT_EQ (frameAtCentre (*knob, frames), 0);
    knob->setValue (0.8, juce::dontSendNotification);
    EXPECT_EQ (frameAtCentre (*knob, frames), frames - 1);
    knob->setValue (0.95, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.8);

    knob->setHardStops (false, 0.8, 0.2);
    EXPECT_DOUBLE_EQ (knob->getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob->getMaximum(), 1.0);
    EXPECT_FALSE (knob->getRotaryParameters().stopAtEnd);
}

TEST (KKnobTest, EqualOrBrokenHardStopsStillGiveAUsableRange)
{
    struct Case
    {
        double start, stop, lower, upper;
    };

    const Case cases[] = {
        { 0.5, 0.50005, 0.5, 0.5001 }, { 0.3, 0.3, 0.3, 0.3001 }, { 1.0, 1.0, 0.9999, 1.0 },
        { 0.0, 0.0, 0.0, 0.0001 },     { NAN, NAN, 0.0, 1.0 },    { -3.0, 7.0, 0.0, 1.0 },
        { 2.0, 5.0, 0.9999, 1.0 },
    };

    for (const auto& c : cases)
    {
        const auto range = KKnob::getHardStopRange (true, c.start, c.stop);
        EXPECT_NEAR (range.getStart(), c.lower, 1.0e-9) << c.start << " " << c.stop;
        EXPECT_NEAR (range.getEnd(), c.upper, 1.0e-9) << c.start << " " << c.stop;

        auto knob = makeKnob (makeStrip (4, 4, 4), 4);
        knob->setHardStops (true, c.start, c.stop);
        EXPECT_GT (knob->getMaximum(), knob->getMinimum());

        for (const auto value : { 0.0, 0.5, 1.0 })
        {
            knob->setValue (value, juce::dontSendNotification);
            EXPECT_TRUE (std::isfinite (knob->getValue()));
            EXPECT_TRUE (std::isfinite (knob->getValueProportion()));
            EXPECT_GE (knob->getCurrentFrame(), 0);
            EXPECT_LT (knob->getCurrentFrame(), 4);
            EXPECT_GE (frameAtCentre (*knob, 4), 0);
        }
    }
}

// Copies of a juce::Image share their pixels, so the knob must fade a duplicate or the caller's
// strip would change too.
TEST (KKnobTest, OpacityFadesAPrivateCopyOnly)
{
    auto strip = makeStrip (2, 4, 4);
    const auto original = strip.getPixelAt (1, 1);

    KKnob faded (strip, 4, 0.5f, 0.0f, 270.0f);
    EXPECT_NEAR (faded.getStripImage().getPixelAt (1, 1).getAlpha(), 128, 2);
    EXPECT_EQ (strip.getPixelAt (1, 1).getARGB(), original.getARGB());

    // Uses the same strip after the first fade: 0.25 x 255 is about 64, whereas a strip already
    // faded by half would give about 32.
    KKnob again (strip, 4, 0.25f, 0.0f, 270.0f);
    EXPECT_NEAR (again.getStripImage().getPixelAt (1, 1).getAlpha(), 64, 2);

    KKnob opaque (strip, 4, 1.0f, 0.0f, 270.0f);
    EXPECT_EQ (opaque.getStripImage().getPixelAt (1, 1).getAlpha(), 255);

    // An image without alpha channel stays opaque, whatever the opacity.
    juce::Image rgb (juce::Image::RGB, 4, 8, true);
    rgb.clear (rgb.getBounds(), juce::Colours::red);
    KKnob rgbKnob (rgb, 4, 0.5f, 0.0f, 270.0f);
    EXPECT_EQ (rgbKnob.getStripImage().getPixelAt (1, 1).getAlpha(), 255);
    EXPECT_EQ (rgb.getPixelAt (1, 1).getARGB(), juce::Colours::red.getARGB());
}

TEST (KKnobTest, VectorKnobWithoutImage)
{
    KKnob knob ({}, 1, 1.0f, -135.0f, 270.0f);
    knob.setBounds (0, 0, 40, 40);
    knob.setHardStops (true, 0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);

    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);

    // Half the sweep on from 225 degrees is 360: the pointer points straight up.
    const auto above = snapshot.getPixelAt (20, 12);
    EXPECT_GT (above.getBlue(), 200);
    EXPECT_GT (above.getGreen(), 200);
    EXPECT_LT (above.getRed(), 60);

    // Just as far below the centre there is plain body grey, so the pointer extends one way only.
    // The corner lies outside the body and stays clear.
    EXPECT_EQ (snapshot.getPixelAt (20, 28).getARGB(), 0xff555555u);
    EXPECT_EQ (snapshot.getPixelAt (0, 0).getAlpha(), 0);
}
