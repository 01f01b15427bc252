/*
 * Tests a step sequencer control without a window, by calling its mouse handlers directly and by
 * reading pixels from snapshots. The tables pair a style and a value or pointer position with the
 * colour or step value expected, and each row gets a fresh control, so no row depends on the one
 * before. The later tests cover what spans several calls: gate painting during a drag, change
 * callbacks, controls without steps and changes to the number of steps.
 */
#include "KStepSequencer.h"

#include "GUI/ControlTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void stepSequencerPress (KStepSequencer& s, juce::Point<int> p)
{
    s.mouseDown (mouseEvent (s, p, p, leftButton, false));
}

// The event takes the current position first and the press position second, the reverse of this
// helper's order. A press must come before it, as with a real mouse.
void stepSequencerDrag (KStepSequencer& s, juce::Point<int> from, juce::Point<int> to)
{
    s.mouseDrag (mouseEvent (s, to, from, leftButton, true));
}

// Allows a difference of 2 per channel for rounding in blending, and ignores alpha. The channels
// widen to int before the subtraction, so a negative difference does not wrap.
bool stepSequencerSameColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
           std::abs (a.getBlue() - b.getBlue()) <= 2;
}

const juce::Colour stepOrange (0xffff9933);
const juce::Colour stepColumn (0xff222222);
const juce::Colour stepBackground (0xff1a1a1a);
// The dim colour is translucent, so a snapshot shows it mixed with the column beneath it.
const juce::Colour stepDimOnColumn = stepColumn.overlaidWith (KStepSequencer::dimColourFor (stepOrange));
} // namespace

//==============================================================================
TEST (KStepSequencer, ANewControlHasItsStepsAtOneHalfAndItsNamedColour)
{
    KStepSequencer s (16, "Bar", "Orange");
    ASSERT_EQ (s.getNumSteps(), 16);
    ASSERT_EQ (s.getSteps().size(), 16u);
    for (const auto v : s.getSteps())
        EXPECT_FLOAT_EQ (v, 0.5f);

    // Names are matched with their case: "pink" and the empty name both fall back to orange.
    const struct
    {
        const char* name;
        juce::uint32 argb;
    } colours[] = { { "Pink", 0xffff66cc },   { "Purple", 0xffcc66ff }, { "Yellow", 0xffffff66 },
                    { "Green", 0xff66ff66 },  { "Cyan", 0xff66ffff },   { "Blue", 0xff3399ff },
                    { "Orange", 0xffff9933 }, { "pink", 0xffff9933 },   { "", 0xffff9933 } };
    for (const auto& c : colours)
        EXPECT_EQ (KStepSequencer (4, "Bar", c.name).getStepColour(), juce::Colour (c.argb)) << c.name;

    const auto dim = s.getDimColour();
    EXPECT_EQ (dim.getAlpha(), 38); // 255 * 0.15, rounded
    EXPECT_NEAR (dim.getBrightness(), stepOrange.getBrightness() * 0.5f, 0.01f);
}

TEST (KStepSequencer, EachStyleDrawsItsStepAsSpecified)
{
    // Four steps on 400 x 96: step 0's column is x 2..98, its centre (50, 48), r = 38.4, grid rows 4 px.
    struct Case
    {
        const char* style;
        float value;
        juce::Point<int> pixel;
        juce::Colour expected;
    };
    // A bar at 0.5 fills y 48 to 96, so y 72 is lit and y 24 is not. A grid step lights one cell:
    // 16 / 24 gives row (1 - 16 / 24) * 24 = 8, which is y 32 to 36, and 0 is held to the last
    // row, 23. A diamond at 0.5 has radius 19.2 and covers y 36, 12 px from the centre; at 0.05
    // its radius is 7.68 and does not.
    const Case cases[] = {
        { "Bar", 0.5f, { 50, 72 }, stepOrange },
        { "Bar", 0.5f, { 50, 24 }, stepColumn },
        { "Bar", 1.0f, { 50, 2 }, stepOrange },
        { "Block", 0.0f, { 50, 48 }, stepDimOnColumn },
        { "Block", 0.01f, { 50, 48 }, stepOrange },
        { "Grid", 0.5f, { 50, 50 }, stepOrange }, // row 12
        { "Grid", 0.5f, { 50, 46 }, stepColumn },
        { "Grid", 0.0f, { 50, 94 }, stepOrange },          // row 23
        { "Grid", 1.0f / 24.0f, { 50, 94 }, stepOrange },  // also row 23
        { "Grid", 16.0f / 24.0f, { 50, 34 }, stepOrange }, // row 8
        { "Grid", 1.0f, { 50, 2 }, stepOrange },           // row 0
        { "Bipolar Bar", 1.0f, { 50, 24 }, stepOrange },   // up from the middle
        { "Bipolar Bar", 1.0f, { 50, 72 }, stepColumn },
        { "Bipolar Bar", 0.25f, { 50, 60 }, stepOrange }, // down from the middle
        { "Bipolar Bar", 0.25f, { 50, 30 }, stepColumn },
        { "Bipolar Bar", 0.0f, { 50, 60 }, stepDimOnColumn },
        { "Bipolar Bar", 0.5f, { 50, 48 }, juce::Colour (0xff444444) },
        { "Gate", 0.5f, { 50, 28 }, juce::Colour (0xff333333) }, // 0.5 is not lit
        { "Gate", 0.5f, { 5, 5 }, stepBackground },              // no column fill
        { "Gate", 1.0f, { 50, 20 }, stepOrange },
        { "Tie", 1.0f, { 50, 20 }, stepOrange },
        { "Tie", 1.0f, { 48, 48 }, juce::Colours::black }, // the tie's triangle
        { "Tie", 0.5f, { 48, 48 }, juce::Colour (0xff333333) },
        { "Diamond", 0.05f, { 50, 48 }, stepDimOnColumn }, // radius r * 0.2
        { "Diamond", 0.05f, { 50, 36 }, stepColumn },
        { "Diamond", 0.08f, { 50, 48 }, stepOrange },
        { "Diamond", 0.08f, { 50, 36 }, stepColumn },
        { "Diamond", 0.5f, { 50, 36 }, stepOrange }, // radius r * v
        { "gate", 1.0f, { 50, 2 }, stepOrange },     // unknown names draw bars
        { "gate", 0.5f, { 50, 24 }, stepColumn },
    };

    for (const auto& c : cases)
    {
        KStepSequencer s (4, c.style, "Orange");
        s.setBounds (0, 0, 400, 96);
        s.setStep (0, c.value);
        // At scale 1 an image pixel has the same coordinates as the point in the control.
        const auto image = s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f);
        const auto got = image.getPixelAt (c.pixel.x, c.pixel.y);
        EXPECT_TRUE (stepSequencerSameColour (got, c.expected))
            << c.style << " " << c.value << " at " << c.pixel.toString() << ": " << got.toDisplayString (true)
            << " instead of " << c.expected.toDisplayString (true);
    }
}

TEST (KStepSequencer, PressesAndDragsSetTheStepUnderThePointer)
{
    struct Case
    {
        const char* style;
        juce::Point<int> press;
        int step;
        float expected;
    };
    // Eight steps on 160 x 96: 20 px per step.
    const Case cases[] = {
        { "Bar", { 5, 0 }, 0, 1.0f },            // top edge
        { "Bar", { 5, 96 }, 0, 0.0f },           // bottom edge
        { "Bar", { 45, 24 }, 2, 0.75f },         // third step
        { "Bar", { 500, 48 }, 7, 0.5f },         // right of the control: the last step
        { "Grid", { 5, 32 }, 0, 16.0f / 24.0f }, // one third down: one of 25 levels
        { "Grid", { 5, 44 }, 0, 13.0f / 24.0f },
        { "Grid", { 5, 47 }, 0, 12.0f / 24.0f }, // 0.5104 * 24 rounds to 12
        { "Bipolar Bar", { 5, 72 }, 0, 0.25f },
        { "gate", { 5, 72 }, 0, 0.25f }, // lower case: by raw value
        { "Gate", { 5, 90 }, 0, 1.0f },  // a press toggles 0.5 on, wherever
        { "Tie", { 5, 10 }, 0, 1.0f },
    };

    for (const auto& c : cases)
    {
        KStepSequencer s (8, c.style, "Orange");
        s.setBounds (0, 0, 160, 96);
        int changes = 0;
        s.onChange = [&changes] { ++changes; };

        stepSequencerPress (s, c.press);
        EXPECT_NEAR (s.getStep (c.step), c.expected, 1.0e-5f) << c.style << " " << c.press.toString();
        EXPECT_EQ (changes, 1);
    }

    // During a drag a pointer below the control sets 0, never a negative value.
    KStepSequencer s (8, "Bar", "Orange");
    s.setBounds (0, 0, 160, 96);
    stepSequencerPress (s, { 5, 10 });
    // x 25 is step 1, which still holds 0.5, so the 0 can only come from the drag. Unclamped, y
    // 300 would give about -2.1.
    stepSequencerDrag (s, { 5, 10 }, { 25, 300 });
    EXPECT_FLOAT_EQ (s.getStep (1), 0.0f);
}

TEST (KStepSequencer, AGateDragPaintsWhatItsPressSet)
{
    for (const auto* style : { "Gate", "Tie" })
    {
        for (const bool startLit : { true, false })
        {
            KStepSequencer s (8, style, "Orange");
            s.setBounds (0, 0, 160, 96);
            for (int i = 0; i < 8; ++i)
                s.setStep (i, (i % 2 == 0) == startLit ? 1.0f : 0.0f); // step 0 as asked, the rest mixed

            stepSequencerPress (s, { 10, 48 });
            // The state is static, shared by all sequencers, so each press has to set it anew. A
            // lit first step makes the drag clear steps; an unlit one makes it light them.
            EXPECT_EQ (KStepSequencer::getPaintState(), ! startLit);
            // Starts on the pressed step again, which must keep its new value and not toggle back.
            for (int x = 10; x < 160; x += 20)
                stepSequencerDrag (s, { 10, 48 }, { x, x % 3 == 0 ? 5 : 90 }); // height does not matter

            for (int i = 0; i < 8; ++i)
                EXPECT_FLOAT_EQ (s.getStep (i), startLit ? 0.0f : 1.0f) << style << " step " << i;
        }
    }
}

TEST (KStepSequencer, AReleaseCallsOnChangeOnceMoreWithoutChangingAStep)
{
    KStepSequencer s (8, "Bar", "Orange");
    s.setBounds (0, 0, 160, 96);
    int changes = 0;
    s.onChange = [&changes] { ++changes; };

    stepSequencerPress (s, { 5, 24 });
    stepSequencerDrag (s, { 5, 24 }, { 25, 72 });
    const auto before = s.getSteps();
    // The release is the third call, after the press and the drag.
    s.mouseUp (mouseEvent (s, juce::Point<int> (25, 72), juce::Point<int> (5, 24), leftButton, true));

    EXPECT_EQ (changes, 3);
    EXPECT_EQ (s.getSteps(), before);
}

TEST (KStepSequencer, WithoutStepsOnlyTheBackgroundIsDrawnAndPressesAreIgnored)
{
    // Zero and negative counts both give an empty list, and the width must not be divided by them.
    for (const int n : { 0, -3 })
    {
        KStepSequencer s (n, "Bar", "Orange");
        s.setBounds (0, 0, 160, 96);
        int changes = 0;
        s.onChange = [&changes] { ++changes; };

        EXPECT_TRUE (s.getSteps().empty());
        stepSequencerPress (s, { 5, 24 });
        stepSequencerDrag (s, { 5, 24 }, { 25, 72 });
        EXPECT_EQ (changes, 0);

        const auto image = s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (stepSequencerSameColour (image.getPixelAt (80, 48), stepBackground));
    }
}

TEST (KStepSequencer, SetNumStepsKeepsExistingValuesAndAddsHalves)
{
    KStepSequencer s (16, "Bar", "Orange");
    for (int i = 0; i < 16; ++i)
        s.setStep (i, (float) i / 16.0f);

    s.setNumSteps (8);
    ASSERT_EQ (s.getSteps().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (s.getStep (i), (float) i / 16.0f);

    // Growing again does not bring back the dropped values: step 9 held 9 / 16 and now reads 0.5.
    s.setNumSteps (32);
    ASSERT_EQ (s.getNumSteps(), 32);
    ASSERT_EQ (s.getSteps().size(), 32u);
    EXPECT_FLOAT_EQ (s.getStep (7), 7.0f / 16.0f);
    for (int i = 8; i < 32; ++i)
        EXPECT_FLOAT_EQ (s.getStep (i), 0.5f);

    // Zero and below are ignored here, although the constructor accepts them as a control without
    // steps; 32 is the current count.
    for (const int ignored : { 0, -1, 32 })
    {
        s.setNumSteps (ignored);
        EXPECT_EQ (s.getNumSteps(), 32);
    }
}
