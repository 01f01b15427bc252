/*
 * Calls the look-and-feel's drawing, font and layout methods directly, with no window or paint
 * cycle, and checks the results against the theme palette. A drawing test hands one or more calls
 * to render, which gives back a transparent image, and then samples pixels at points worked out
 * from the expected geometry. On untouched background, isClear and expectTextIn judge layout and
 * text colour by alpha; over an opaque fill that is impossible, so countExactly and
 * countAccentLike judge by colour instead. The fixture gives each test its own look-and-feel, and
 * the one test that installs it as the application default has to uninstall it again.
 */
#include "GUI/CustomLookAndFeel.h"
#include "GUI/ThemePalette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
namespace Palette = ThemePalette;

// Includes alpha as eight hex digits, so opaque white gives "FFFFFFFF" and a half-transparent
// pixel cannot pass for an opaque one. Comparing strings rather than Colour objects makes a failed
// check print both values readably.
std::string argb (juce::Colour c) { return c.toDisplayString (true).toStdString(); }

/** Draws into a cleared, transparent image of the given size. */
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    // The image must start fully transparent: isClear and expectTextIn take any alpha above zero
    // as proof that the call under test drew there.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// True when nothing was drawn in the area, judged by alpha alone, so even the faintest
// anti-aliased edge makes it false. The area is clipped to the image first; one that is empty or
// wholly outside counts as clear, so callers must pass areas that really lie on the image for the
// answer to mean anything.
bool isClear (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Counts only pixels equal in all four channels, so a blended glyph edge is left out. Comparing
// the count with the area's size proves that nothing was drawn over a plain fill there.
int countExactly (const juce::Image& image, juce::Colour expected)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getARGB() == expected.getARGB() ? 1 : 0;
    return count;
}

/** Pixels that lean to the accent: red high, blue low (neither the tint nor white text does). */
int countAccentLike (const juce::Image& image)
{
    // Alpha needs no test of its own, since an untouched pixel reads as red 0 and fails the first
    // threshold. The thresholds let partly blended edge pixels through, so the count is a rough
    // area, fit for comparing shapes or for being above zero but not for exact sizes.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() >= 0xa0 && c.getBlue() < 0x40)
                ++count;
    return count;
}

// Allows 4 steps per channel and ignores alpha. The image stores colours multiplied by their
// alpha, and reading a pixel divides it out again with rounding: a channel of 100 at alpha 160 is
// stored as about 62 and comes back as about 98.
bool isNear (juce::Colour a, juce::Colour b)
{
    const auto near = [] (int x, int y) { return std::abs (x - y) <= 4; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) &&
           near (a.getBlue(), b.getBlue());
}

/** Text drawn on a clear image: the well covered pixels (glyph stems) all have the expected colour. */
void expectTextIn (const juce::Image& image, juce::Colour expected)
{
    // Pixels below alpha 160 are skipped because the rounding error grows as coverage shrinks. The
    // check on covered is needed because with no text at all both counts would be 0 and the
    // equality would hold. Any opaque background in the image would be counted as text, so callers
    // crop it away first.
    int covered = 0, matching = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() >= 160)
            {
                ++covered;
                matching += isNear (c, expected) ? 1 : 0;
            }
    EXPECT_GT (covered, 0) << "no text was drawn";
    EXPECT_EQ (matching, covered) << "text is not " << argb (expected);
}

// The smallest concrete property row: refresh is pure virtual in PropertyComponent and there is no
// value to update here. The name is long enough to overrun the label column, which the label test
// relies on to see it cut.
struct TestProperty : juce::PropertyComponent
{
    TestProperty()
        : juce::PropertyComponent ("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH")
    {
    }
    void refresh() override {}
};

class CustomLookAndFeelTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so colours or state changed in one cannot
    // reach another. It is destroyed at the end of the test, so nothing may still point to it by
    // then.
    juce::CustomLookAndFeel laf;
};

// Checks two layers, because LookAndFeel_V4 derives widget colours from its scheme but a colour id
// can also be set on its own. A right scheme entry therefore does not prove that the ids built on
// it are right, and the other way round.
TEST_F (CustomLookAndFeelTest, SetsThemeColoursOverTheDarkScheme)
{
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    // The two literal values are those of JUCE's dark scheme, expected to stay as they are; the
    // other entries are replaced by palette colours.
    const std::vector<std::pair<Scheme::UIColour, juce::Colour>> scheme{
        { Scheme::windowBackground, Palette::backgroundColour },
        { Scheme::widgetBackground, Palette::controlColour },
        { Scheme::menuBackground, Palette::panelColour },
        { Scheme::outline, Palette::controlOutlineColour },
        { Scheme::defaultText, Palette::textPrimaryColour },
        { Scheme::defaultFill, juce::Colour (0xff42a2c8) },
        { Scheme::highlightedText, Palette::accentColour },
        { Scheme::highlightedFill, Palette::selectionColour },
        { Scheme::menuText, juce::Colour (0xffffffff) },
    };
    for (const auto& [entry, colour] : scheme)
        EXPECT_EQ (argb (laf.getCurrentColourScheme().getUIColour (entry)), argb (colour))
            << "scheme entry " << entry;

    const std::vector<std::pair<int, juce::Colour>> ids{
        { juce::ResizableWindow::backgroundColourId, Palette::backgroundColour },
        { juce::PropertyComponent::backgroundColourId, Palette::panelColour },
        { juce::PropertyComponent::labelTextColourId, Palette::textSecondaryColour },
        { juce::TextPropertyComponent::backgroundColourId, Palette::controlColour },
        { juce::TextPropertyComponent::textColourId, Palette::textPrimaryColour },
        { juce::TextPropertyComponent::outlineColourId, Palette::controlOutlineColour },
        { juce::BooleanPropertyComponent::backgroundColourId, Palette::panelColour },
        { juce::BooleanPropertyComponent::outlineColourId, Palette::borderColour },
        { juce::TextEditor::backgroundColourId, Palette::controlColour },
        { juce::TextEditor::textColourId, Palette::textPrimaryColour },
        { juce::TextEditor::outlineColourId, Palette::controlOutlineColour },
        { juce::ComboBox::backgroundColourId, Palette::controlColour },
        { juce::ComboBox::textColourId, Palette::textPrimaryColour },
        { juce::ComboBox::outlineColourId, Palette::controlOutlineColour },
        { juce::ComboBox::arrowColourId, Palette::accentColour },
        { juce::PopupMenu::backgroundColourId, Palette::panelColour },
        { juce::PopupMenu::textColourId, Palette::textPrimaryColour },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::selectionColour },
        { juce::PopupMenu::highlightedTextColourId, Palette::accentColour },
        { juce::Label::textColourId, Palette::textSecondaryColour },
        { juce::Slider::thumbColourId, Palette::accentColour },
        { juce::Slider::trackColourId, Palette::controlColour },
        { juce::TextButton::buttonColourId, Palette::controlColour },
        { juce::TextButton::buttonOnColourId, Palette::selectionColour },
        { juce::TextButton::textColourOffId, Palette::accentColour },
        { juce::TextButton::textColourOnId, Palette::accentColour },
    };
    // JUCE declares its colour ids as hex constants, so an id printed in hex can be searched for
    // in its headers.
    for (const auto& [id, colour] : ids)
        EXPECT_EQ (argb (laf.findColour (id)), argb (colour)) << "colour id 0x" << std::hex << id;
}

TEST_F (CustomLookAndFeelTest, DefaultSansSerifIsArialOrTheSystemsWhereArialIsMissing)
{
    // A Font built from a height alone names no real typeface but the default sans-serif
    // placeholder, which the look-and-feel has to resolve.
    const auto typeface = laf.getTypefaceForFont (juce::Font (12.0f));
    ASSERT_NE (typeface, nullptr);
    // The expected name depends on the fonts installed on the machine running the test, hence the
    // two branches.
    if (juce::Font::findAllTypefaceNames().contains ("Arial"))
        EXPECT_EQ (typeface->getName(), "Arial");
    else
        EXPECT_EQ (typeface->getName(),
                   juce::Font::getDefaultTypefaceForFont (juce::Font (12.0f))->getName());
}

TEST_F (CustomLookAndFeelTest, TextStillDrawsAsTheDefaultLookAndFeel)
{
    // Graphics resolves the typeface of its text through the default look-and-feel, not through
    // one passed to it, so the object has to be installed for its typeface choice to take part in
    // the drawing.
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);
    const auto image =
        render (100, 20,
                [] (juce::Graphics& g)
                {
                    g.setColour (juce::Colours::white);
                    g.setFont (14.0f);
                    g.drawText ("HHHH", 0, 0, 100, 20, juce::Justification::centredLeft, false);
                });
    // Passing null brings back the framework's own look-and-feel. This has to happen before the
    // fixture is destroyed, or the default would refer to a dead object and later tests would be
    // affected.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    expectTextIn (image, juce::Colours::white);
}

TEST_F (CustomLookAndFeelTest, TextButtonFontScalesWithHeightUpToFourteen)
{
    juce::TextButton button;
    // The heights follow 0.55 times the button height, capped at 14. The pair 25 and 26 sits on
    // either side of the cap: 25 gives 13.75, while 26 would give 14.3 and is held at 14.
    const std::vector<std::pair<int, float>> cases{
        { 10, 5.5f }, { 20, 11.0f }, { 25, 13.75f }, { 26, 14.0f }, { 40, 14.0f }
    };
    for (const auto& [height, expected] : cases)
    {
        const auto font = laf.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << "button height " << height;
        EXPECT_FALSE (font.isBold());
    }
}

TEST_F (CustomLookAndFeelTest, PropertyRowsSplitIntoLabelAndContent)
{
    TestProperty property;
    // The label column is half the row, rounded down, and at most 150 px; the content takes the
    // rest less 4 px at the right. So 299 gives x 149 and width 299 - 149 - 4 = 146, while 301
    // gives x 150 and width 147. At 400 the half would be 200, and the cap holds it at 150.
    const std::vector<std::pair<int, juce::Rectangle<int>>> cases{
        { 200, { 100, 0, 96, 25 } },
        { 299, { 149, 0, 146, 25 } },
        { 301, { 150, 0, 147, 25 } },
        { 400, { 150, 0, 246, 25 } },
    };
    for (const auto& [width, expected] : cases)
    {
        property.setSize (width, 25);
        EXPECT_EQ (laf.getPropertyComponentContentPosition (property), expected) << "row width " << width;
    }
}

TEST_F (CustomLookAndFeelTest, PropertyLabelStaysInItsColumn)
{
    TestProperty property;
    property.setSize (200, 20);
    const auto image =
        render (200, 20, [&] (juce::Graphics& g) { laf.drawPropertyComponentLabel (g, 200, 20, property); });

    // A 100 px column: the name runs from x 8 and is cut with an ellipsis before x 100.
    EXPECT_TRUE (isClear (image, { 0, 0, 8, 20 }));
    EXPECT_TRUE (isClear (image, { 100, 0, 100, 20 }));
    // Taken over the whole image, so a stray mark in any other colour would fail as well.
    expectTextIn (image, Palette::textSecondaryColour);
}

TEST_F (CustomLookAndFeelTest, ButtonFillFollowsStateNotThePassedColour)
{
    juce::TextButton button;
    button.setSize (60, 30);
    struct Case
    {
        bool highlighted, down;
        juce::Colour fill;
    };
    // The last case fixes the precedence: when the button is both highlighted and down, the
    // pressed fill wins and is not brightened.
    const std::vector<Case> cases{
        { false, false, Palette::controlColour },
        { true, false, juce::Colour (0xff3d3d3d) }, // the surface brightened by 0.1
        { false, true, Palette::selectionColour },
        { true, true, Palette::selectionColour },
    };
    for (const auto& c : cases)
    {
        // Red goes in as the background colour so that a fill taken from the argument instead of
        // the state would show at the centre pixel.
        const auto image =
            render (60, 30,
                    [&] (juce::Graphics& g)
                    { laf.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });
        EXPECT_EQ (argb (image.getPixelAt (30, 15)), argb (c.fill))
            << "highlighted " << c.highlighted << " down " << c.down;

        // The outline is the accent at 60 % over a half-covered edge pixel.
        const auto edge = image.getPixelAt (0, 15);
        // The edge mixes the fill, the outline and partial coverage, so it matches no palette
        // colour. Only the channel order, red over green over blue, and an alpha below full are
        // checked.
        EXPECT_GT (edge.getRed(), edge.getGreen());
        EXPECT_GT (edge.getGreen(), edge.getBlue());
        EXPECT_LT (edge.getAlpha(), 255);
    }
}

TEST_F (CustomLookAndFeelTest, ButtonTextUsesTheButtonsOwnColourElseTheAccent)
{
    juce::TextButton button ("HHHH");
    button.setSize (100, 30);
    // Captures the button by reference, so each call draws its state at that moment; the steps
    // below build on one another and their order matters.
    const auto draw = [&]
    { return render (100, 30, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, false, false); }); };

    // The button's own look-and-feel (the framework default here) is not asked.
    expectTextIn (draw(), Palette::accentColour);

    button.setColour (juce::TextButton::textColourOffId, juce::Colours::lime);
    expectTextIn (draw(), juce::Colours::lime);

    // Only the off-state colour was set on the button. Once toggled on, the text looks for the
    // on-state colour, finds none on the button and falls back to the accent, so the lime must not
    // show.
    button.setToggleState (true, juce::dontSendNotification);
    expectTextIn (draw(), Palette::accentColour);

    // A disabled button is not dimmed.
    button.setEnabled (false);
    // Text dimmed to half alpha would reach about 128, below the 160 that expectTextIn asks for,
    // and would fail as not drawn.
    expectTextIn (draw(), Palette::accentColour);

    // The text keeps 6 px off both sides.
    button.setButtonText ("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");
    // The caption is far wider than the 88 px between the margins, so text that was not confined
    // would run into them.
    const auto longText = draw();
    EXPECT_TRUE (isClear (longText, { 0, 0, 6, 30 }));
    EXPECT_TRUE (isClear (longText, { 94, 0, 6, 30 }));
}

TEST_F (CustomLookAndFeelTest, TickBoxDrawsAnInnerSquareWhenTicked)
{
    juce::ToggleButton button;
    struct Case
    {
        bool ticked, enabled, highlighted;
        juce::Colour centre, outline;
    };
    // Being disabled changes the inner square only, and being highlighted changes the outline
    // only, even on a disabled box, as the second case shows. An unticked box has no inner square,
    // so its centre shows the plain control colour.
    const std::vector<Case> cases{
        { false, true, false, Palette::controlColour, Palette::controlOutlineColour },
        { false, false, true, Palette::controlColour, Palette::accentColour },
        { true, true, false, Palette::accentColour, Palette::controlOutlineColour },
        { true, false, false, Palette::textDimColour, Palette::controlOutlineColour },
        { true, true, true, Palette::accentColour, Palette::accentColour },
    };
    for (const auto& c : cases)
    {
        // Box (1.5, 1.5, 18, 18); inner square inset by 3.6.
        const auto image = render (22, 22,
                                   [&] (juce::Graphics& g) {
                                       laf.drawTickBox (g, button, 0.5f, 0.5f, 20.0f, 20.0f, c.ticked,
                                                        c.enabled, c.highlighted, false);
                                   });
        const auto label = "ticked " + std::to_string (c.ticked) + " enabled " + std::to_string (c.enabled) +
                           " highlighted " + std::to_string (c.highlighted);
        // Three points on one row separate the parts. The inner square spans 1.5 + 3.6 = 5.1 to
        // 15.9, so x 10 is inside it, x 3 falls between it and the outline, and x 1 is on the
        // outline. The box edge at 1.5 is the middle of pixel column 1, so a one-pixel line there
        // covers that column whole and its colour can match exactly.
        EXPECT_EQ (argb (image.getPixelAt (10, 10)), argb (c.centre)) << label;
        EXPECT_EQ (argb (image.getPixelAt (3, 10)), argb (Palette::controlColour)) << label;
        EXPECT_EQ (argb (image.getPixelAt (1, 10)), argb (c.outline)) << label;
        EXPECT_TRUE (isClear (image, { 0, 0, 22, 1 })) << label;
    }
}

TEST_F (CustomLookAndFeelTest, ToggleButtonPlacesTickBoxAndText)
{
    // 30 px high: font 15, tick box 16.5 at (4, 6.75), text from x 26.
    juce::ToggleButton button ("HHHH");
    button.setSize (200, 30);
    button.setToggleState (true, juce::dontSendNotification);
    const auto image =
        render (200, 30, [&] (juce::Graphics& g) { laf.drawToggleButton (g, button, false, false); });

    // The tick box is centred in the height, (30 - 16.5) / 2 = 6.75, and ends at x 20.5. That
    // leaves columns 0 to 3, rows 0 to 6 and columns 21 to 25, before the text, untouched.
    EXPECT_TRUE (isClear (image, { 0, 0, 4, 30 }));
    EXPECT_TRUE (isClear (image, { 0, 0, 200, 7 }));
    // At y 9 the sample lies between the outline and the inner square; at y 15, mid-height, it is
    // inside the inner square and shows the tick colour.
    EXPECT_EQ (argb (image.getPixelAt (12, 9)), argb (Palette::controlColour));
    EXPECT_EQ (argb (image.getPixelAt (12, 15)), argb (Palette::accentColour));
    EXPECT_TRUE (isClear (image, { 21, 0, 5, 30 }));
    EXPECT_FALSE (isClear (image, { 26, 0, 174, 30 }));

    // Cropped to the text, because the opaque tick box would otherwise be counted as wrongly
    // coloured glyphs.
    expectTextIn (image.getClippedImage ({ 26, 0, 174, 30 }), Palette::textSecondaryColour);

    // Unlike a text button, a disabled toggle button dims both its tick and its text.
    button.setEnabled (false);
    const auto disabled =
        render (200, 30, [&] (juce::Graphics& g) { laf.drawToggleButton (g, button, false, false); });
    EXPECT_EQ (argb (disabled.getPixelAt (12, 15)), argb (Palette::textDimColour));
    expectTextIn (disabled.getClippedImage ({ 26, 0, 174, 30 }), Palette::textDimColour);
}

TEST_F (CustomLookAndFeelTest, ComboBoxOutlineAndArrow)
{
    juce::ComboBox box;
    box.setSize (100, 24);
    for (const auto down : { false, true })
    {
        // The button area passed in is 20 px wide from x 80. Pressing may change the outline
        // alone, so the fill and arrow samples expect the same colours in both rounds of the loop.
        const auto image = render (
            100, 24, [&] (juce::Graphics& g) { laf.drawComboBox (g, 100, 24, down, 80, 0, 20, 24, box); });
        EXPECT_EQ (argb (image.getPixelAt (50, 12)), argb (Palette::controlColour));
        EXPECT_EQ (argb (image.getPixelAt (0, 12)),
                   argb (down ? Palette::accentColour : Palette::controlOutlineColour));
        EXPECT_EQ (argb (image.getPixelAt (87, 11)), argb (Palette::accentColour)) << "the arrow";
        EXPECT_EQ (argb (image.getPixelAt (87, 17)), argb (Palette::controlColour))
            << "below the arrow's tip";
        EXPECT_EQ (argb (image.getPixelAt (80, 11)), argb (Palette::controlColour)) << "left of the arrow";
    }
}

TEST_F (CustomLookAndFeelTest, TextEditorWithoutFocusHasTheIdleOutline)
{
    juce::TextEditor editor;
    editor.setSize (80, 20);
    const auto image = render (80, 20,
                               [&] (juce::Graphics& g)
                               {
                                   // The background has to come first, since a fill drawn after
                                   // the outline would cover it. The editor is in no window and so
                                   // cannot hold the keyboard focus.
                                   laf.fillTextEditorBackground (g, 80, 20, editor);
                                   laf.drawTextEditorOutline (g, 80, 20, editor);
                               });
    EXPECT_EQ (argb (image.getPixelAt (40, 10)), argb (Palette::controlColour));
    EXPECT_EQ (argb (image.getPixelAt (0, 10)), argb (Palette::controlOutlineColour));
}

TEST_F (CustomLookAndFeelTest, PopupMenuBackgroundHasASeparatorFrame)
{
    const auto image = render (50, 40, [&] (juce::Graphics& g) { laf.drawPopupMenuBackground (g, 50, 40); });
    // Two opposite corners touch all four sides of the frame, and the panel colour at (1, 1) shows
    // that the frame is one pixel thick.
    EXPECT_EQ (argb (image.getPixelAt (0, 0)), argb (Palette::borderColour));
    EXPECT_EQ (argb (image.getPixelAt (49, 39)), argb (Palette::borderColour));
    EXPECT_EQ (argb (image.getPixelAt (1, 1)), argb (Palette::panelColour));
    EXPECT_EQ (argb (image.getPixelAt (25, 20)), argb (Palette::panelColour));
}

TEST_F (CustomLookAndFeelTest, PopupMenuItemColoursByState)
{
    struct Case
    {
        bool active, highlighted;
        bool filled;
        juce::Colour text;
    };
    const std::vector<Case> cases{
        { true, false, false, Palette::textPrimaryColour },
        { true, true, true, Palette::accentColour },
        { false, false, false, Palette::textDimColour },
        { false, true, false, Palette::textDimColour }, // no highlight fill when disabled
    };
    // A text colour that no case expects: the item must ignore it and choose its colour by state.
    const juce::Colour passedText (juce::Colours::lime);
    for (const auto& c : cases)
    {
        const auto image =
            render (200, 24,
                    [&] (juce::Graphics& g)
                    {
                        laf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted, false,
                                               false, "HHHH", "Ctrl+H", nullptr, &passedText);
                    });
        const auto label =
            "active " + std::to_string (c.active) + " highlighted " + std::to_string (c.highlighted);
        if (c.filled)
        {
            // The highlight fill is opaque, so alpha no longer tells text from background and the
            // text is found by its accent colour. The passed lime has no red and would not be
            // counted.
            EXPECT_EQ (argb (image.getPixelAt (1, 1)), argb (Palette::selectionColour)) << label;
            EXPECT_GT (countAccentLike (image.getClippedImage ({ 10, 0, 110, 24 })), 0) << label;
            // The shortcut text at the right, in the same colour; the fill between stays plain.
            EXPECT_GT (countAccentLike (image.getClippedImage ({ 140, 0, 50, 24 })), 0) << label;
            // All 70 * 24 = 1680 pixels between the name and the shortcut must keep the exact fill
            // colour, so neither text reaches into the middle.
            EXPECT_EQ (countExactly (image.getClippedImage ({ 60, 0, 70, 24 }), Palette::selectionColour),
                       70 * 24)
                << label;
        }
        else
        {
            EXPECT_TRUE (isClear (image, { 0, 0, 10, 24 })) << label;
            EXPECT_TRUE (isClear (image, { 60, 0, 70, 24 })) << label << ": name left, key right";
            EXPECT_FALSE (isClear (image, { 140, 0, 50, 24 })) << label << ": the shortcut text";
            // The shortcut ends 10 px before the right edge, the same margin as at the left of the
            // name.
            EXPECT_TRUE (isClear (image, { 190, 0, 10, 24 })) << label;
            expectTextIn (image, c.text);
        }
    }
}

TEST_F (CustomLookAndFeelTest, PopupMenuTickIsACircleSizedByTheItem)
{
    const auto ticked = render (200, 24,
                                [&] (juce::Graphics& g) {
                                    laf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, true,
                                                           false, {}, {}, nullptr, nullptr);
                                });
    // Circle at (182, 6), diameter 12.
    EXPECT_EQ (argb (ticked.getPixelAt (188, 12)), argb (Palette::accentColour));
    // The circle covers x 182 to 194 and y 6 to 18. The clear areas stop one pixel short of it, at
    // column 180 and row 4 and again from column 195, to leave room for anti-aliasing. Name and
    // shortcut are empty, so nothing else can mark the image.
    EXPECT_TRUE (isClear (ticked, { 0, 0, 181, 24 }));
    EXPECT_TRUE (isClear (ticked, { 0, 0, 200, 5 }));
    EXPECT_TRUE (isClear (ticked, { 195, 0, 5, 24 }));

    // A 10 px item leaves no room for the circle.
    const auto small = render (200, 10,
                               [&] (juce::Graphics& g) {
                                   laf.drawPopupMenuItem (g, { 0, 0, 200, 10 }, false, true, false, true,
                                                          false, {}, {}, nullptr, nullptr);
                               });
    EXPECT_TRUE (isClear (small, small.getBounds()));
}

TEST_F (CustomLookAndFeelTest, PopupMenuShortcutTextIsRightAlignedBeforeTheTick)
{
    const auto keyWidth = juce::Font (12.0f).getStringWidth ("Ctrl+L");
    // The areas below are placed by this width, so a font that measures as almost nothing has to
    // stop the test here rather than let them shrink to slivers.
    ASSERT_GT (keyWidth, 10);

    struct Case
    {
        bool ticked;
        int keyRight; // where the shortcut text ends
    };
    // Without a tick the shortcut ends at 200 - 10 = 190. With one it moves left to 176, which is
    // 6 px before the circle that starts at 182.
    for (const auto& c : { Case{ false, 190 }, Case{ true, 176 } })
    {
        // Sixty wide letters would overrun the 200 px row, so the name has to be cut for the gap
        // before the shortcut to exist.
        const juce::String name = juce::String::repeatedString ("H", 60);
        const auto image =
            render (200, 24,
                    [&] (juce::Graphics& g)
                    {
                        laf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, c.ticked, false,
                                               name, "Ctrl+L", nullptr, nullptr);
                    });
        const auto label = c.ticked ? "ticked" : "not ticked";
        const auto keyLeft = c.keyRight - keyWidth;

        EXPECT_FALSE (isClear (image, { keyLeft, 0, keyWidth, 24 })) << label;
        // For the ticked item this is columns 176 to 181, the gap between the shortcut and the
        // circle.
        EXPECT_TRUE (isClear (image, { c.keyRight, 0, 182 - c.keyRight, 24 })) << label;
        // A long name is cut short of the key, with a gap between them.
        EXPECT_FALSE (isClear (image, { 10, 0, 40, 24 })) << label;
        // Checks 8 px and leaves the last 2 before the shortcut out, so that a glyph edge reaching
        // slightly left of its measured start does no harm.
        EXPECT_TRUE (isClear (image, { keyLeft - 10, 0, 8, 24 })) << label;
    }
}

TEST_F (CustomLookAndFeelTest, PopupMenuSeparatorIsAOnePixelLineInsetByFive)
{
    const auto image = render (200, 5,
                               [&] (juce::Graphics& g) {
                                   // Every other flag is set and a name is given, to show that a
                                   // separator ignores them all and draws just its line.
                                   laf.drawPopupMenuItem (g, { 0, 0, 200, 5 }, true, true, true, true, true,
                                                          "HHHH", {}, nullptr, nullptr);
                               });
    EXPECT_TRUE (isClear (image, { 0, 0, 5, 5 }));
    // The line runs from column 5 to column 194, both ends included, in the top row of the item.
    EXPECT_EQ (argb (image.getPixelAt (5, 0)), argb (Palette::borderColour));
    EXPECT_EQ (argb (image.getPixelAt (194, 0)), argb (Palette::borderColour));
    EXPECT_TRUE (isClear (image, { 195, 0, 5, 5 }));
    EXPECT_TRUE (isClear (image, { 0, 1, 200, 4 }));

    const auto narrow = render (10, 5,
                                [&] (juce::Graphics& g) {
                                    // An inset of 5 on both sides of a 1 px item leaves a width of
                                    // 1 - 10 = -9, for which nothing may be drawn. The image is
                                    // wider than the item so that a line landing outside the item
                                    // would be seen as well.
                                    laf.drawPopupMenuItem (g, { 0, 0, 1, 5 }, true, true, false, false, false,
                                                           {}, {}, nullptr, nullptr);
                                });
    EXPECT_TRUE (isClear (narrow, narrow.getBounds()));
}

TEST_F (CustomLookAndFeelTest, PropertyPanelSectionHeaderAndRowBackground)
{
    const auto header = render (
        200, 20, [&] (juce::Graphics& g) { laf.drawPropertyPanelSectionHeader (g, "HHHH", false, 200, 20); });
    // The bottom row of the header is a border line, so the areas checked below are 19 px high and
    // leave row 19 out.
    EXPECT_EQ (argb (header.getPixelAt (5, 5)), argb (Palette::selectionColour));
    EXPECT_EQ (argb (header.getPixelAt (5, 19)), argb (Palette::borderColour));
    EXPECT_GT (countAccentLike (header.getClippedImage ({ 22, 0, 170, 19 })), 0);
    // All 6 * 19 = 114 pixels left of the arrow must be plain fill, so the arrow starts no earlier
    // than x 6.
    EXPECT_EQ (countExactly (header.getClippedImage ({ 0, 0, 6, 19 }), Palette::selectionColour), 6 * 19);

    // The arrow at the left points right while closed and down while open.
    const auto open = render (
        200, 20, [&] (juce::Graphics& g) { laf.drawPropertyPanelSectionHeader (g, "HHHH", true, 200, 20); });
    const juce::Rectangle<int> arrowArea{ 6, 0, 12, 19 };
    EXPECT_GT (countAccentLike (header.getClippedImage (arrowArea)), 10);
    EXPECT_GT (countAccentLike (open.getClippedImage (arrowArea)), 10);
    // Measures the arrow's width in a single row, and the next lambda its height in a single
    // column. Comparing two such slices shows which way the triangle narrows without fixing its
    // exact outline.
    const auto across = [] (const juce::Image& image, int y) {
        return countAccentLike (image.getClippedImage ({ 6, y, 12, 1 }));
    };
    const auto column = [] (const juce::Image& image, int x) {
        return countAccentLike (image.getClippedImage ({ x, 0, 1, 19 }));
    };
    EXPECT_GT (across (open, 7), across (open, 12)) << "open: wide at the top, pointed at the bottom";
    EXPECT_GT (column (header, 9), column (header, 15)) << "closed: wide at the left, pointed at the right";

    TestProperty property;
    property.setSize (200, 20);
    const auto row = render (
        200, 20, [&] (juce::Graphics& g) { laf.drawPropertyComponentBackground (g, 200, 20, property); });
    EXPECT_EQ (argb (row.getPixelAt (5, 5)), argb (Palette::panelColour));
    const auto divider = row.getPixelAt (5, 19);
    // The divider is the border colour at half strength over the panel. One step per channel is
    // allowed because the renderer may round the blend differently from overlaidWith.
    const auto expected = Palette::panelColour.overlaidWith (Palette::borderColour.withAlpha (0.5f));
    EXPECT_NEAR (divider.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (divider.getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR (divider.getBlue(), expected.getBlue(), 1);
    EXPECT_EQ (divider.getAlpha(), 255);
}

TEST_F (CustomLookAndFeelTest, TreeViewBoxesAndResizableFramesDrawNothing)
{
    const auto image = render (
        40, 40,
        [&] (juce::Graphics& g)
        {
            // The box, its white colour and the 4 px border all leave room for something visible,
            // so a blank image shows that both calls draw nothing rather than that there was
            // nothing to draw.
            laf.drawTreeviewPlusMinusBox (g, { 5.0f, 5.0f, 20.0f, 20.0f }, juce::Colours::white, false, true);
            laf.drawResizableFrame (g, 40, 40, juce::BorderSize<int> (4));
        });
    EXPECT_TRUE (isClear (image, image.getBounds()));
}
} // namespace
