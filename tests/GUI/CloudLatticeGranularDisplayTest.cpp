/*
 * Tests the granular display as a chain: setGranularState stores limited values, timerCallback
 * advances the phase and the smoothed level, and painting turns the resulting state into a
 * picture. The static helpers for percent, energy, grain count, texts, areas and grain positions
 * are tested directly, mostly from a State or a rectangle. Many tests call timerCallback by hand
 * to get an exact number of ticks, while one waits for the real timer. Picture tests compare
 * snapshots pixel by pixel, so they stop the timer first wherever a moving phase could disturb the
 * comparison.
 */
#include "GUI/CloudLatticeGranularDisplay.h"

#include "ControlTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using Kavrino::GUI::CloudLatticeGranularDisplay;

namespace
{
/** The twelve values of setGranularState, in its order. */
struct CloudValues
{
    // The test tables fill this struct by position, so the field order must stay that of
    // setGranularState. The size is in milliseconds, and direction is the only whole number.
    float mix, size, texture, freeze, density, spray;
    int direction;
    float pitch, spread, feedback, rate, depth;
};

void cloudApply (CloudLatticeGranularDisplay& display, const CloudValues& v)
{
    display.setGranularState (v.mix, v.size, v.texture, v.freeze, v.density, v.spray, v.direction, v.pitch,
                              v.spread, v.feedback, v.rate, v.depth);
}

// Stops at the first pixel that differs. Only the area of the first image is scanned, so both
// images should have the same size.
bool cloudImagesDiffer (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

    return false;
}

// Blank means fully transparent, not black: one pixel with any opacity makes the result false. An
// image without pixels counts as blank.
bool cloudImageIsBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}
} // namespace

TEST (CloudLatticeGranularDisplay, StartsWithItsDefaultsAndAnimates)
{
    CloudLatticeGranularDisplay display;
    const auto& s = display.getState();

    EXPECT_EQ (s.mix, 54.0f);
    EXPECT_EQ (s.grainSizeMs, 120.0f);
    EXPECT_EQ (s.texture, 62.0f);
    EXPECT_EQ (s.density, 35.0f);
    EXPECT_EQ (s.spread, 50.0f);
    EXPECT_EQ (s.motionRate, 0.35f);
    EXPECT_EQ (s.primaryColour.getARGB(), 0xff24d9ffu);
    EXPECT_EQ (s.secondaryColour.getARGB(), 0xffff4dffu);
    EXPECT_TRUE (display.isTimerRunning());
    // An interval of 33 ms gives about 30 ticks per second.
    EXPECT_EQ (display.getTimerInterval(), 33);
}

TEST (CloudLatticeGranularDisplay, SetGranularStateLimitsEveryValueToItsRange)
{
    struct Case
    {
        const char* what;
        CloudValues in, expected;
    };

    // The twelve values of the first row all differ, so two swapped arguments would show up there.
    // The other rows go past the ends, where values stop at the limit instead of being rejected: a
    // size of 2 becomes 8, 1000 becomes 640, a pitch of -30 becomes -24 and a direction of 7
    // becomes 3.
    const Case cases[] = {
        { "inside the ranges",
          { 10, 300, 20, 30, 40, 50, 2, -5, 60, 70, 3, 80 },
          { 10, 300, 20, 30, 40, 50, 2, -5, 60, 70, 3, 80 } },
        { "below the ranges",
          { -1, 2, -1, -1, -1, -1, -1, -30, -1, -1, -1, -1 },
          { 0, 8, 0, 0, 0, 0, 0, -24, 0, 0, 0, 0 } },
        { "above the ranges",
          { 101, 1000, 101, 101, 101, 101, 7, 30, 101, 101, 20, 101 },
          { 100, 640, 100, 100, 100, 100, 3, 24, 100, 100, 12, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CloudLatticeGranularDisplay display;
        cloudApply (display, c.in);
        const auto& s = display.getState();
        // Collecting the fields in one array lets a single comparison cover them. Direction is
        // cast to float to fit, which is exact for such small numbers.
        const std::array<float, 12> actual{ s.mix,     s.grainSizeMs, s.texture,           s.freeze,
                                            s.density, s.spray,       (float) s.direction, s.pitch,
                                            s.spread,  s.feedback,    s.motionRate,        s.motionDepth };
        const auto& e = c.expected;
        const std::array<float, 12> wanted{
            e.mix,   e.size,   e.texture,  e.freeze, e.density, e.spray, (float) e.direction,
            e.pitch, e.spread, e.feedback, e.rate,   e.depth
        };
        EXPECT_EQ (actual, wanted);
    }

    // A fractional direction reaches the display as a whole number.
    CloudLatticeGranularDisplay display;
    display.setGranularState (54, 120, 62, 0, 42, 0, static_cast<int> (2.5f), 0, 50, 0, 0.35f, 0);
    EXPECT_EQ (display.getState().direction, 2);
}

TEST (CloudLatticeGranularDisplay, SetGranularStateLeavesPhaseLevelAndColours)
{
    CloudLatticeGranularDisplay display;
    display.setPrimaryColour (juce::Colours::red);
    display.setLevelSource ([] { return 0.0f; });
    // One tick with a source at 0 dB moves the phase and both level values away from zero, so a
    // reset inside setGranularState would be noticed below.
    display.timerCallback();
    const auto before = display.getState();

    cloudApply (display, { 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 });

    EXPECT_EQ (display.getState().phase, before.phase);
    EXPECT_EQ (display.getState().smoothedLevel, before.smoothedLevel);
    EXPECT_EQ (display.getState().level, before.level);
    EXPECT_EQ (display.getState().primaryColour, juce::Colours::red);
}

TEST (CloudLatticeGranularDisplay, PercentRuleAcceptsBothScales)
{
    // Values up to 1 count as fractions and larger ones as percentages, so 0.5 and 50 both give
    // 0.5. The number 1 is read as full, not as one percent. Results are held to 0..1: 250 gives 1
    // and -3 gives 0.
    const std::pair<float, float> cases[] = { { 0.5f, 0.5f },   { 1.0f, 1.0f },   { 50.0f, 0.5f },
                                              { 100.0f, 1.0f }, { 250.0f, 1.0f }, { -3.0f, 0.0f } };

    for (const auto& [in, out] : cases)
        EXPECT_FLOAT_EQ (CloudLatticeGranularDisplay::readPercent (in), out) << in;
}

TEST (CloudLatticeGranularDisplay, GrainCountRunsFromSixteenToOneHundredTen)
{
    CloudLatticeGranularDisplay::State quiet;
    quiet.texture = quiet.density = quiet.motionDepth = quiet.feedback = quiet.mix = 0.0f;
    quiet.smoothedLevel = 0.0f;
    EXPECT_EQ (CloudLatticeGranularDisplay::getEnergy (quiet), 0.0f);
    EXPECT_EQ (CloudLatticeGranularDisplay::getNumGrains (quiet), 18);

    auto full = quiet;
    // Mix and feedback are still 0 here and the smoothed level is only 0.5, yet energy already
    // reaches its full 1.
    full.texture = full.density = full.motionDepth = 100.0f;
    full.smoothedLevel = 0.5f;
    EXPECT_EQ (CloudLatticeGranularDisplay::getEnergy (full), 1.0f);
    EXPECT_EQ (CloudLatticeGranularDisplay::getNumGrains (full), 110);
}

TEST (CloudLatticeGranularDisplay, LevelSourceDrivesTheSmoothedLevel)
{
    CloudLatticeGranularDisplay display;
    float decibels = 0.0f;
    // The variable is captured by reference, so each new value assigned below is what the next
    // tick reads.
    display.setLevelSource ([&decibels] { return decibels; });

    // Rising: 42 % of the way per tick.
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.getState().level, 1.0f);
    EXPECT_FLOAT_EQ (display.getState().smoothedLevel, 0.42f);

    // Falling, from -30 dB (half scale): 10 % of the way per tick.
    decibels = -30.0f;
    // The new level 0.5 is still above the smoothed 0.42, so this tick also uses the rising
    // factor: 0.42 + 0.08 * 0.42 = 0.4536.
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.getState().level, 0.5f);
    EXPECT_FLOAT_EQ (display.getState().smoothedLevel, 0.42f + (0.5f - 0.42f) * 0.42f);

    decibels = -90.0f;
    // The old value has to be saved before the tick overwrites it. With a level of 0 the falling
    // factor takes off a tenth, so 0.4536 becomes about 0.408.
    const auto smoothed = display.getState().smoothedLevel;
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.getState().level, 0.0f);
    EXPECT_FLOAT_EQ (display.getState().smoothedLevel, smoothed * 0.9f);
}

TEST (CloudLatticeGranularDisplay, FreezeSlowsThePhaseAndItWrapsPastSixteenPi)
{
    // Each call builds a new display and ticks it once, so the phase it returns is the size of a
    // single step.
    const auto stepWith = [] (float freeze)
    {
        CloudLatticeGranularDisplay display;
        display.setGranularState (54, 120, 50, freeze, 42, 0, 0, 0, 50, 0, 2.0f, 0);
        display.timerCallback();
        return display.getState().phase;
    };

    // With a rate of 2 and a texture of 50 %, the step is 0.012 + 0.018 + 0.006 = 0.036. Full
    // freeze does not stop the phase but leaves 18 % of the step, about 0.0065.
    const auto normal = 0.006f * 2.0f + 0.018f + 0.012f * 0.5f;
    EXPECT_FLOAT_EQ (stepWith (0.0f), normal);
    EXPECT_FLOAT_EQ (stepWith (100.0f), normal * 0.18f);

    CloudLatticeGranularDisplay display;
    display.setGranularState (54, 120, 100, 0, 42, 0, 0, 0, 50, 0, 12.0f, 0);

    // At rate 12 and full texture one step is 0.102, so 1000 ticks add up to about 102 radians.
    // That is roughly twice the limit of 16 pi, about 50.3, so the phase has to wrap on the way.
    for (int i = 0; i < 1000; ++i)
        display.timerCallback();

    EXPECT_LE (display.getState().phase, 16.0f * juce::MathConstants<float>::pi);
    EXPECT_GE (display.getState().phase, 0.0f);
}

TEST (CloudLatticeGranularDisplay, PaintingShowsTheStateAndSkipsTinyAreas)
{
    CloudLatticeGranularDisplay display;
    // Without this, a tick between two snapshots could move the phase, and the check that repeated
    // snapshots are equal would depend on timing.
    display.stopTimer();
    display.setSize (240, 120);
    const auto first = snapshot (display);

    EXPECT_FALSE (cloudImageIsBlank (first));
    EXPECT_FALSE (cloudImagesDiffer (first, snapshot (display)));

    const CloudValues changes[] = {
        { 100, 640, 100, 0, 100, 100, 3, 24, 100, 100, 12, 100 }, // everything up
        { 54, 120, 62, 100, 35, 0, 0, 0, 50, 0, 0.35f, 0 },       // only frozen
    };

    for (const auto& values : changes)
    {
        // This display is never ticked, just like the first one, so a difference in the picture
        // comes from the values and not from the phase.
        CloudLatticeGranularDisplay changed;
        changed.stopTimer();
        changed.setSize (240, 120);
        cloudApply (changed, values);
        EXPECT_TRUE (cloudImagesDiffer (first, snapshot (changed)));
    }

    CloudLatticeGranularDisplay recoloured;
    recoloured.stopTimer();
    recoloured.setSize (240, 120);
    recoloured.setPrimaryColour (juce::Colours::green);
    EXPECT_TRUE (cloudImagesDiffer (first, snapshot (recoloured)));

    CloudLatticeGranularDisplay tiny;
    tiny.setSize (4, 4);
    EXPECT_TRUE (cloudImageIsBlank (snapshot (tiny)));
}

TEST (CloudLatticeGranularDisplay, AnimatesOnItsOwnTimer)
{
    CloudLatticeGranularDisplay display;
    display.setSize (120, 60);

    // Nothing calls timerCallback by hand here, so the phase can leave 0 only if the timer started
    // by the display itself is delivered.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return display.getState().phase > 0.0f; }, 5000));
}

TEST (CloudLatticeGranularDisplay, BadgeNamesTheDirectionUnlessFrozen)
{
    struct Case
    {
        float freeze;
        int direction;
        const char* text;
    };

    // Freeze wins over the direction only when it is strictly above one half, on either scale: 50
    // and 0.5 still show the direction, while 51 and 0.6 show FREEZE.
    const Case cases[] = {
        { 0, 0, "FORWARD" },  { 0, 1, "REVERSE" },  { 0, 2, "MORPH" },    { 0, 3, "PING" },
        { 50, 1, "REVERSE" }, { 100, 0, "FREEZE" }, { 100, 3, "FREEZE" }, { 0.6f, 2, "FREEZE" },
        { 51, 1, "FREEZE" },  { 0.5f, 2, "MORPH" },
    };

    for (const auto& c : cases)
    {
        CloudLatticeGranularDisplay display;
        display.setGranularState (54, 120, 62, c.freeze, 35, 0, c.direction, 0, 50, 0, 0.35f, 0);
        EXPECT_EQ (CloudLatticeGranularDisplay::getModeText (display.getState()), c.text)
            << c.freeze << " / " << c.direction;
    }
}

TEST (CloudLatticeGranularDisplay, ValueLineWritesTheStoredNumbersAsTheyAre)
{
    CloudLatticeGranularDisplay display;
    EXPECT_EQ (CloudLatticeGranularDisplay::getValueTexts (display.getState()),
               juce::StringArray ({ "MIX 54%", "SIZE 120ms", "TEXTURE 62%" }));

    // The texts skip the rule that accepts both scales: a stored texture of 0.5 is written as
    // 0.5%, not 50%. Whole numbers appear without a decimal point.
    display.setGranularState (54.5f, 8, 0.5f, 0, 35, 0, 0, 0, 50, 0, 0.35f, 0);
    EXPECT_EQ (CloudLatticeGranularDisplay::getValueTexts (display.getState()),
               juce::StringArray ({ "MIX 54.5%", "SIZE 8ms", "TEXTURE 0.5%" }));
}

TEST (CloudLatticeGranularDisplay, SmallPicturesFallBackToTheNarrowInsetWithoutABadge)
{
    using R = juce::Rectangle<float>;
    struct Case
    {
        R area, content, badge;
    };

    // The normal inset is 19 on each side, so 240 x 120 leaves 202 x 82. If that leaves no width
    // or no height, the inset drops to 7, and the size stops at 0 for the 3 x 3 area. The badge
    // ends 4 before the content's right edge and starts 3 below its top: 107 + 110 = 217 = 221 -
    // 4. Content only 42 wide narrows the badge from 110 to 34, which is 42 - 8.
    const Case cases[] = {
        { { 0, 0, 240, 120 }, { 19, 19, 202, 82 }, { 107, 22, 110, 18 } },
        { { 0, 0, 30, 30 }, { 7, 7, 16, 16 }, {} },
        { { 0, 0, 60, 30 }, { 7, 7, 46, 16 }, {} }, // padded is 22 x 0: no badge, no text
        { { 10, 20, 80, 80 }, { 29, 39, 42, 42 }, { 33, 42, 34, 18 } },
        { { 0, 0, 3, 3 }, { 7, 7, 0, 0 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        EXPECT_EQ (CloudLatticeGranularDisplay::getContentArea (c.area), c.content);
        EXPECT_EQ (CloudLatticeGranularDisplay::getBadgeArea (c.area), c.badge);
    }

    // At 30 x 30 the wave and the grains are still drawn, inside the narrow inset.
    CloudLatticeGranularDisplay display;
    display.stopTimer();
    display.setSize (30, 30);
    const auto image = snapshot (display);
    EXPECT_FALSE (cloudImageIsBlank (image));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // outside the rounded inner rectangle
}

TEST (CloudLatticeGranularDisplay, GrainsDriftInThePlaybackDirection)
{
    CloudLatticeGranularDisplay::State s;
    s.motionRate = 2.0f;
    const auto n = 40;
    // With a rate of 2 this is (0.005 + 0.015) * 0.5 = 0.01, matching the step from phase 1.0 to
    // 1.5 used below.
    const auto drift = (0.0025f * s.motionRate + 0.015f) * 0.5f; // per half a radian of phase

    // Signed distance on the circle 0..1, so a grain crossing the edge still moves a little.
    const auto moved = [] (float from, float to)
    {
        // Rounding removes whole turns: going from 0.995 to 0.005 gives -0.99, minus the rounded
        // -1, so 0.01 forwards.
        auto d = to - from;
        return d - std::round (d);
    };

    const auto at = [&] (int direction, float phase, int j)
    {
        // Works on a copy, so the shared state keeps its phase and direction for the next call.
        auto state = s;
        state.direction = direction;
        state.phase = phase;
        return CloudLatticeGranularDisplay::getGrainPosition (state, j, n);
    };

    for (int j = 0; j < n; ++j)
    {
        SCOPED_TRACE (j);
        // The grains are spread from 0 to 1 with both ends included. On the circle 1 is the same
        // place as 0, so the first and last grain sit at 0 in both directions and their sum is 0
        // where the other mirrored pairs add up to 1.
        const auto t = (float) j / (float) (n - 1);
        EXPECT_NEAR (moved (at (0, 1.0f, j), at (0, 1.5f, j)), drift, 1.0e-4f);
        EXPECT_NEAR (moved (at (1, 1.0f, j), at (1, 1.5f, j)), -drift, 1.0e-4f);
        EXPECT_NEAR (at (0, 0.0f, j) + at (1, 0.0f, j), (j == 0 || j == n - 1) ? 0.0f : 1.0f,
                     1.0e-5f); // mirrored

        for (const auto phase : { 0.0f, 1.3f, 40.0f })
        {
            // Direction 3 swings along a sine instead of drifting, so its positions are compared
            // with the formula itself. Taking off the floor folds a peak of exactly 1 back to 0.
            // The phase of 40 covers several full turns.
            const auto ping = 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * t + phase);
            EXPECT_NEAR (at (3, phase, j), ping - std::floor (ping), 1.0e-5f);
        }

        // For direction 2 only the range is checked; 1 itself is excluded because positions wrap
        // there.
        const auto morph = at (2, 1.0f, j);
        EXPECT_GE (morph, 0.0f);
        EXPECT_LT (morph, 1.0f);
    }
}

TEST (CloudLatticeGranularDisplay, EachDirectionAndFreezeDrawsItsOwnPicture)
{
    const auto picture = [] (int direction, float freeze)
    {
        CloudLatticeGranularDisplay display;
        display.stopTimer();
        display.setSize (320, 140);
        display.setGranularState (54, 120, 62, freeze, 35, 40, direction, 0, 50, 0, 0.35f, 0);

        // The ticks let the phase build up before the picture is taken. At this rate and texture
        // they add about 0.33 radians, or about 0.06 when fully frozen.
        for (int i = 0; i < 12; ++i)
            display.timerCallback();

        return snapshot (display);
    };

    std::vector<juce::Image> pictures;

    for (int direction = 0; direction < 4; ++direction)
        pictures.push_back (picture (direction, 0.0f));

    // This fifth picture has the same direction as the first, so the two differ only through
    // freeze.
    pictures.push_back (picture (0, 100.0f));

    // The same state draws the same picture.
    EXPECT_FALSE (cloudImagesDiffer (pictures[1], picture (1, 0.0f)));

    // Compares each pair once, ten pairs for five pictures. The repeat check above gives these
    // results their meaning: if equal states could draw different pictures, a difference here
    // would prove nothing.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_TRUE (cloudImagesDiffer (pictures[a], pictures[b])) << a << " vs " << b;
}
