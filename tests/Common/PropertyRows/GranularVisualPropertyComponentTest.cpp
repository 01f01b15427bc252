/*
 * Checks the row that shows and edits a preset's granular settings, from its layout and bindings
 * to mouse input and painting. The fixture binds a row to a ValueTree and collects the names
 * passed to onParameterChanged, so a mouse test can compare what was stored as well as what was
 * reported. Edits run from the pointer through the row into the tree, and outside changes run from
 * the tree through the row into the display's state. Those outside changes arrive by way of the
 * message loop unless refresh() is called, so tests pump or refresh before they look at the
 * display.
 */
#include "Common/PropertyRows/GranularVisualPropertyComponent.h"

#include "PropertyRowWindow.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A row bound to a preset's seven granular properties, recording what it reports. */
class GranularVisualRowTest : public ::testing::Test
{
protected:
    GranularVisualRowTest()
    {
        // The seven numbers all differ, so bindings passed to the row in the wrong order show up
        // as wrong values.
        preset.setProperty (IDs::granularMix, 40.0, nullptr);
        preset.setProperty (IDs::granularSizeMs, 200.0, nullptr);
        preset.setProperty (IDs::granularTexture, 30.0, nullptr);
        preset.setProperty (IDs::granularFreeze, 60.0, nullptr);
        preset.setProperty (IDs::granularDirection, 1.0, nullptr);
        preset.setProperty (IDs::granularMotionRate, 2.0, nullptr);
        preset.setProperty (IDs::granularMotionDepth, 25.0, nullptr);

        // The returned Value refers to the tree's own property, so a write on either side is seen
        // by the other. The null undo manager keeps these edits out of an undo history.
        const auto bind = [this] (const juce::Identifier& id)
        { return preset.getPropertyAsValue (id, nullptr); };
        row = std::make_unique<GranularVisualPropertyComponent> (
            bind (IDs::granularMix), bind (IDs::granularSizeMs), bind (IDs::granularTexture),
            bind (IDs::granularFreeze), bind (IDs::granularDirection), bind (IDs::granularMotionRate),
            bind (IDs::granularMotionDepth), "Granular Visual");
        // Names are kept in order of arrival, repeats included, so tests can count reports as well
        // as compare them.
        row->onParameterChanged = [this] (const juce::String& property) { reports.push_back (property); };
    }

    // Reads the tree and not the row, which proves that an edit got as far as the preset. A
    // missing property would read as 0.
    double stored (const juce::Identifier& id) const { return (double) preset[id]; }

    juce::ValueTree preset{ IDs::PRESET };
    std::unique_ptr<GranularVisualPropertyComponent> row;
    std::vector<juce::String> reports;
};

using Strings = std::vector<juce::String>;

/** Equal but for the rounding of a blend. */
bool granularColoursNear (juce::Colour a, juce::Colour b)
{
    // The channels are unsigned bytes but become int before the subtraction, so a difference can
    // be negative and abs() works. Alpha gets no tolerance.
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
           std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
}
} // namespace

TEST (GranularVisualRowAreas, FollowTheRowsSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        R display, strip, title, freezeSwitch;
    };

    // In the first case the strip ends 10 above the row's bottom (172 + 18 = 190) and the display
    // ends 5 above the strip (31 + 136 = 167). The last three rows are too small for that: at 60 x
    // 45 the strip keeps only the 3 pixels from 32 to 35, and the switch narrows from 64 to the
    // title's 44. At 10 x 10 the sizes stop at 0 and do not go negative.
    const Case cases[] = {
        { 300, 200, { 10, 31, 280, 136 }, { 10, 172, 280, 18 }, { 8, 7, 284, 22 }, { 228, 9, 64, 18 } },
        { 200, 100, { 10, 31, 180, 36 }, { 10, 72, 180, 18 }, { 8, 7, 184, 22 }, { 128, 9, 64, 18 } },
        { 30, 30, { 10, 25, 10, 0 }, { 10, 26, 10, 0 }, { 8, 7, 14, 16 }, { 8, 9, 14, 12 } },
        { 60, 45, { 10, 31, 40, 0 }, { 10, 32, 40, 3 }, { 8, 7, 44, 22 }, { 8, 9, 44, 18 } },
        { 10, 10, { 10, 9, 0, 0 }, { 10, 10, 0, 0 }, { 8, 7, 0, 0 }, { 8, 9, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // Copies of a juce::Value share one source, so all seven bindings read the same empty
        // value. The areas must come from the size alone.
        juce::Value unbound;
        GranularVisualPropertyComponent row (unbound, unbound, unbound, unbound, unbound, unbound, unbound,
                                             "Granular Visual");
        row.setSize (c.w, c.h);
        EXPECT_EQ (row.getDisplayBounds(), c.display);
        EXPECT_EQ (row.getMixStripArea(), c.strip);
        EXPECT_EQ (row.getTitleArea(), c.title);
        EXPECT_EQ (row.getFreezeSwitchArea(), c.freezeSwitch);
        // The child must really have been placed by setSize(), not just have a correct area
        // computed for it.
        EXPECT_EQ (row.getDisplay().getBounds(), c.display);
    }

    // The areas move with the row's origin.
    EXPECT_EQ (GranularVisualPropertyComponent::getDisplayBounds (R (5, 6, 200, 100)), R (15, 37, 180, 36));
    EXPECT_EQ (GranularVisualPropertyComponent::getMixStripArea (R (5, 6, 300, 200)), R (15, 178, 280, 18));
}

TEST_F (GranularVisualRowTest, IsATallRowWhoseDisplayLeavesTheMouseToIt)
{
    EXPECT_EQ (row->getPreferredHeight(), 170);
    EXPECT_EQ (row->getName(), "Granular Visual");
    EXPECT_EQ (row->getDisplay().getParentComponent(), row.get());

    // Both start as true so that false can only come from the call, which writes through its
    // reference arguments. With both off, a press over the display goes to the row, which the
    // mouse tests rely on.
    bool self = true, children = true;
    row->getDisplay().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (GranularVisualRowTest, ShowsTheBoundValuesWithItsOwnFixedLook)
{
    // This refers to the live state, so the later checks see each update without fetching it
    // again.
    const auto& s = row->getDisplay().getState();
    const std::vector<float> shown{ s.mix,   s.grainSizeMs, s.texture,  s.freeze,     s.density,    s.spray,
                                    s.pitch, s.spread,      s.feedback, s.motionRate, s.motionDepth };
    // The values 42, 18, 0, 58 and 12 (density to feedback) have no binding and are the fixed
    // look. The others come from the fixture.
    EXPECT_EQ (shown, (std::vector<float>{ 40, 200, 30, 60, 42, 18, 0, 58, 12, 2, 25 }));
    EXPECT_EQ (s.direction, 1);
    // The normalised value follows freeze, 60 / 100 = 0.6. The mix would have given 0.4.
    EXPECT_FLOAT_EQ (row->getNormalisedValue(), 0.6f);

    // A property written elsewhere reaches the display through its binding.
    preset.setProperty (IDs::granularMix, 75.0, nullptr);
    // 2.6 has to arrive as 3; a plain cast to int would give 2 and fail below.
    preset.setProperty (IDs::granularDirection, 2.6, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return s.mix == 75.0f && s.direction == 3; }, 5000));

    // refresh() pushes at once, without waiting for the binding's notice.
    preset.setProperty (IDs::granularTexture, 90.0, nullptr);
    row->refresh();
    EXPECT_EQ (s.texture, 90.0f);

    // Out-of-range bindings are limited by the display; text reads as its number.
    preset.setProperty (IDs::granularDirection, 9.0, nullptr);
    preset.setProperty (IDs::granularSizeMs, "1000", nullptr);
    row->refresh();
    EXPECT_EQ (s.direction, 3);
    EXPECT_EQ (s.grainSizeMs, 640.0f);
    preset.setProperty (IDs::granularDirection, -2.0, nullptr);
    row->refresh();
    EXPECT_EQ (s.direction, 0);
}

TEST (GranularVisualRowValues, ReadBindingsAsNumbers)
{
    const std::pair<juce::var, float> cases[] = {
        { {}, 0.0f }, { 54.5, 54.5f }, { "12.25", 12.25f }, { true, 1.0f }, { 3, 3.0f }, { "", 0.0f },
    };

    for (const auto& [content, number] : cases)
        EXPECT_FLOAT_EQ (GranularVisualPropertyComponent::valueAsFloat (juce::Value (content)), number)
            << content.toString();

    // The freeze binding on 0..1.
    const std::pair<double, float> freezes[] = {
        { 0.0, 0.0f }, { 60.0, 0.6f }, { 250.0, 1.0f }, { -5.0, 0.0f }
    };

    // Freeze is divided by 100 and then limited: 60 gives 0.6, 250 would be 2.5 and stops at 1,
    // and -5 stops at 0.
    for (const auto& [freeze, normalised] : freezes)
    {
        juce::Value unbound, freezeValue (freeze);
        GranularVisualPropertyComponent row (unbound, unbound, unbound, freezeValue, unbound, unbound,
                                             unbound, "Granular Visual");
        EXPECT_FLOAT_EQ (row.getNormalisedValue(), normalised) << freeze;
    }
}

TEST_F (GranularVisualRowTest, APressOnFreezeTogglesItOnceHoweverThePointerMoves)
{
    // Must come before the areas are read, because the window gives the row its size.
    PropertyRowWindow window (*row, 300);
    const auto switchArea = row->getFreezeSwitchArea();
    ASSERT_EQ (switchArea, juce::Rectangle<int> (228, 9, 64, 18));

    struct Case
    {
        double before, after;
    };

    // 60 counts as on and goes to 0, while 50 still counts as off and goes to 100. The old amount
    // is not remembered: switching on writes the full 100.
    for (const auto& c : { Case{ 60.0, 0.0 }, Case{ 0.0, 100.0 }, Case{ 50.0, 100.0 } })
    {
        SCOPED_TRACE (c.before);
        preset.setProperty (IDs::granularFreeze, c.before, nullptr);
        reports.clear();

        // A click that wanders across the switch, with several drag events inside it.
        window.drag (*row, switchArea.getTopLeft() + juce::Point<int> (4, 4),
                     switchArea.getBottomRight() - juce::Point<int> (4, 4), 6);

        EXPECT_DOUBLE_EQ (stored (IDs::granularFreeze), c.after);
        // One report for the press and none for the six moves. Toggling on every event would flip
        // the value back and forth.
        EXPECT_EQ (reports, Strings{ "granularFreeze" });
    }
}

TEST_F (GranularVisualRowTest, ThePressInTheDisplaySetsSizeAcrossAndTextureUp)
{
    // At a width of 300 the row is 170 high, so the mix strip spans 142 to 160, the display ends 5
    // above it at 137, and 137 - 31 leaves the 106 asserted below.
    PropertyRowWindow window (*row, 300);
    const auto area = row->getDisplayBounds();
    ASSERT_EQ (area, juce::Rectangle<int> (10, 31, 280, 106));

    struct Case
    {
        juce::Point<int> at;
        double size, texture;
    };

    // Size runs from 5 towards 500 ms over the width of 280, and texture falls from 100 at the top
    // towards 0 at the bottom. At 140 across and 53 down that is 5 + 495 * 140 / 280 = 252.5 and
    // 100 * (1 - 53 / 106) = 50. The right and bottom edges lie just outside a rectangle, so the
    // last case steps back one pixel and stops short of 500 and 0.
    const Case cases[] = {
        { area.getTopLeft(), 8.0, 100.0 }, // 5 ms raised to the lower limit
        { { area.getX() + 140, area.getY() + 53 }, 252.5, 50.0 },
        { { area.getRight() - 1, area.getBottom() - 1 }, 5.0 + 495.0 * 279.0 / 280.0, 100.0 / 106.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        reports.clear();
        // The drag ends where it starts, and one pair of reports is expected for it, size before
        // texture.
        window.drag (*row, c.at, c.at, 1);
        EXPECT_NEAR (stored (IDs::granularSizeMs), c.size, 1.0e-3);
        EXPECT_NEAR (stored (IDs::granularTexture), c.texture, 1.0e-3);
        EXPECT_EQ (reports, (Strings{ "granularSizeMs", "granularTexture" }));
        EXPECT_DOUBLE_EQ (stored (IDs::granularMix), 40.0);
        EXPECT_DOUBLE_EQ (stored (IDs::granularFreeze), 60.0);
    }
}

TEST_F (GranularVisualRowTest, ADragActsOnTheAreaThePointerIsIn)
{
    PropertyRowWindow window (*row, 300);
    const auto strip = row->getMixStripArea();
    ASSERT_EQ (strip, juce::Rectangle<int> (10, 142, 280, 18));

    // From the display into the mix strip: the last position sets the mix.
    window.drag (*row, { 100, 80 }, { 150, 150 }, 5);
    // (150 - 10) / 280 is one half, so the mix ends at 50. How many moves land in each area is
    // left open; only the first and last reports are checked.
    EXPECT_NEAR (stored (IDs::granularMix), (150.0 - 10.0) / 280.0 * 100.0, 1.0e-3);
    EXPECT_EQ (reports.front(), "granularSizeMs");
    EXPECT_EQ (reports.back(), "granularMix");

    // Across the mix strip the mix follows the pointer; the left edge is 0.
    reports.clear();
    window.drag (*row, { 200, 150 }, { 10, 150 }, 4);
    EXPECT_DOUBLE_EQ (stored (IDs::granularMix), 0.0);
    EXPECT_EQ (reports, Strings (5, "granularMix")); // the press and four moves

    // From the display through the switch: inside the switch nothing changes.
    preset.setProperty (IDs::granularFreeze, 0.0, nullptr);
    reports.clear();
    // The press at y = 40 is in the display and gives both reports. The move to y = 15 is in the
    // switch, which spans 9 to 27 and answers a press but not a pointer dragged into it.
    window.drag (*row, { 240, 40 }, { 240, 15 }, 1);
    EXPECT_DOUBLE_EQ (stored (IDs::granularFreeze), 0.0);
    EXPECT_EQ (reports, (Strings{ "granularSizeMs", "granularTexture" }));
}

TEST_F (GranularVisualRowTest, PressesOutsideTheThreeAreasChangeNothing)
{
    PropertyRowWindow window (*row, 300);
    // A deep copy is needed: a plain copy of a ValueTree refers to the same data and would compare
    // equal after every change.
    const auto before = preset.createCopy();

    // In turn: the corner margin, the title left of the switch, the margin below the strip, the
    // one right of the display (which ends at 290) and the one left of the strip.
    for (const auto at : { juce::Point<int> (2, 2), juce::Point<int> (100, 28), juce::Point<int> (150, 165),
                           juce::Point<int> (295, 100), juce::Point<int> (5, 150) })
        window.drag (*row, at, at, 2);

    EXPECT_TRUE (preset.isEquivalentTo (before));
    EXPECT_TRUE (reports.empty());
}

TEST_F (GranularVisualRowTest, PaintsTheSwitchAndTheMixStripFromTheBindings)
{
    row->setSize (300, 200);
    // With its timer stopped, the display does not advance by itself between the snapshots.
    row->getDisplay().stopTimer();
    // A snapshot paints the component directly, so the row needs a size here but no window.
    const auto pixelAt = [this] (juce::Point<int> at)
    { return row->createComponentSnapshot (row->getLocalBounds()).getPixelAt (at.x, at.y); };

    // A spot of the switch's face away from its text, and one of the strip's left end.
    const auto switchSpot = row->getFreezeSwitchArea().getTopLeft() + juce::Point<int> (3, 3);
    // Three pixels in, the strip shows its bare track at a mix of 0 and its fill at 100.
    const auto stripSpot = row->getMixStripArea().getTopLeft() + juce::Point<int> (3, 9);

    preset.setProperty (IDs::granularFreeze, 0.0, nullptr);
    preset.setProperty (IDs::granularMix, 0.0, nullptr);
    row->refresh();
    EXPECT_EQ (pixelAt (switchSpot), juce::Colour (0xff202733));
    EXPECT_EQ (pixelAt (stripSpot), juce::Colour (0xff222a34));

    preset.setProperty (IDs::granularFreeze, 100.0, nullptr);
    preset.setProperty (IDs::granularMix, 100.0, nullptr);
    row->refresh();
    // The switched-on face is a blend, so rounding may shift a channel. Red, for one, comes to
    // about 22 + 0.18 * (255 - 22) = 64.
    EXPECT_PRED2 (granularColoursNear, pixelAt (switchSpot),
                  juce::Colour (0xff161a22).overlaidWith (juce::Colour (0xffffa23d).withAlpha (0.18f)));
    EXPECT_EQ (pixelAt (stripSpot), juce::Colour (0xffff5cf4));

    // The display covers its area; the row's own drawing shows only at its corners.
    const auto image = row->createComponentSnapshot (row->getLocalBounds());
    const auto centre = row->getDisplayBounds().getCentre();
    // With the display hidden the same pixel shows the row's own drawing, so a difference proves
    // that the display had painted there.
    row->getDisplay().setVisible (false);
    const auto bare = row->createComponentSnapshot (row->getLocalBounds());
    EXPECT_NE (image.getPixelAt (centre.x, centre.y), bare.getPixelAt (centre.x, centre.y));
}

TEST_F (GranularVisualRowTest, TheEmbeddedDisplayAnimates)
{
    PropertyRowWindow window (*row, 300);
    // auto makes a copy, so start keeps the old phase while the state moves on.
    const auto start = row->getDisplay().getState().phase;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return row->getDisplay().getState().phase != start; }, 5000));
}
