/*
 * Pins down what AlignmentToolbar shows and does: where its 13 buttons and the group toggle stand,
 * which texts and colours they carry, which action a click reports and which pixels are painted.
 * The fixture gives each of its tests a fresh toolbar of 800 by 36, and the expected coordinates
 * depend on that size. Click tests go through clickAt, which opens a window on first use and feeds
 * mouse events to its peer, so hit-testing and the buttons' own click logic take part. Painting is
 * judged on a snapshot image, and the icon test calls the static factory functions without a
 * toolbar.
 */
#include "FXEditor/AlignmentToolbar.h"

#include <gtest/gtest.h>

namespace
{
using Action = AlignmentToolbar::ActionType;

/** A toolbar on the desktop, clicked through its window as the user would. */
struct AlignmentToolbarTest : public ::testing::Test
{
    // The height of 36 puts the 28-pixel buttons at y = (36 - 28) / 2 = 4; the expected rectangles
    // and the sampled pixel rows rest on it.
    AlignmentToolbarTest() { toolbar.setBounds (0, 0, 800, 36); }

    // Closes the window clickAt may have opened, while the toolbar is still whole. Tests without a
    // click have none to close.
    ~AlignmentToolbarTest() override
    {
        if (toolbar.isOnDesktop())
            toolbar.removeFromDesktop();
    }

    // Sends a press and a release at a point in the toolbar's own coordinates. The toolbar is the
    // top-level component of its window, so these are the peer's coordinates too. The window stays
    // open for later clicks in the same test. A failed ASSERT_NE leaves this helper, not the
    // calling test, which goes on without the click.
    void clickAt (juce::Point<int> at)
    {
        if (! toolbar.isOnDesktop())
        {
            toolbar.addToDesktop (0);
            toolbar.setVisible (true);
        }

        auto* peer = toolbar.getPeer();
        ASSERT_NE (peer, nullptr);

        // The press carries the left button, the release no modifiers. By default a JUCE button
        // fires on the release, if it was pressed and the mouse is still over it, so both events
        // are needed, in this order.
        for (const bool down : { true, false })
            peer->handleMouseEvent (
                juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                juce::Time::currentTimeMillis());
    }

    AlignmentToolbar toolbar;
};

/** Counts the clicks a button delivered, whether or not the toolbar reports them. */
struct AlignmentToolbarClickCounter : public juce::Button::Listener
{
    // Ignores which button was clicked, so one counter can listen to many buttons and give their
    // total.
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

TEST_F (AlignmentToolbarTest, ButtonsAndToggleSitWhereTheLayoutPutsThem)
{
    // Fatal on failure, since the indexing below needs the buttons to exist.
    ASSERT_EQ (toolbar.buttons.size(), 13);
    // Each value is the index just past a group: buttons 0 to 5, 6 to 7 and 8 to 11. Button 12
    // stands alone after the last one.
    EXPECT_EQ (toolbar.groupEnds, juce::Array<int> ({ 6, 8, 12 }));

    // Buttons advance by 32, 28 wide plus a gap of 4, and a group end adds 12. Button 5 stands at
    // 4 + 5 * 32 = 164 and button 6 at 164 + 32 + 12 = 208. The toggle follows button 7 at 240 +
    // 32 + 12 = 284; its right edge, 360, plus 12 gives button 8 at 372.
    const std::pair<int, int> cases[] = { { 0, 4 },   { 5, 164 },  { 6, 208 }, { 7, 240 },
                                          { 8, 372 }, { 11, 468 }, { 12, 512 } };
    for (const auto& [index, x] : cases)
        EXPECT_EQ (toolbar.buttons[index]->getBounds(), juce::Rectangle<int> (x, 4, 28, 28)) << index;

    EXPECT_EQ (toolbar.groupToggle.getBounds(), juce::Rectangle<int> (284, 4, 76, 28));

    // A taller strip centres the row.
    toolbar.setSize (800, 50);
    // (50 - 28) / 2 = 11, while x stays as it was.
    EXPECT_EQ (toolbar.buttons[0]->getBounds(), juce::Rectangle<int> (4, 11, 28, 28));
    EXPECT_EQ (toolbar.groupToggle.getY(), 11);
}

TEST_F (AlignmentToolbarTest, ButtonsAndToggleCarryTheirTextsAndColours)
{
    // Listed in button order, so the loop pins the position of each text as well as its wording.
    const char* const texts[] = { "Align Left",
                                  "Align Center Horizontally",
                                  "Align Right",
                                  "Align Top",
                                  "Align Center Vertically",
                                  "Align Bottom",
                                  "Distribute Horizontally",
                                  "Distribute Vertically",
                                  "Bring to Front",
                                  "Send to Back",
                                  "Bring Forward",
                                  "Send Backward",
                                  "Save as Template" };

    for (int i = 0; i < 13; ++i)
    {
        auto& button = *toolbar.buttons[i];
        // The click test below looks its buttons up by this name, so a changed text has to change
        // there too.
        EXPECT_EQ (button.getName(), texts[i]);
        EXPECT_EQ (button.getButtonText(), texts[i]);
        EXPECT_EQ (button.getTooltip(), texts[i]);
        EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageOnButtonBackground);
        EXPECT_NE (button.getNormalImage(), nullptr);
        EXPECT_TRUE (button.isVisible());
    }

    auto& toggle = toolbar.groupToggle;
    EXPECT_EQ (toggle.getButtonText(), "Group");
    EXPECT_EQ (toggle.getTooltip(), "Align matching stacks/rows as groups");
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (toggle.isVisible());
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::textColourId), juce::Colours::white.withAlpha (0.86f));
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff2ee8ff));
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickDisabledColourId), juce::Colour (0xff6f7f88));
}

TEST_F (AlignmentToolbarTest, EachButtonReportsItsActionWhenClicked)
{
    // Plain ints, so that the cases pin the numeric value of each action and a renumbered enum
    // fails here.
    std::vector<int> reported;
    toolbar.onAction = [&] (Action action) { reported.push_back ((int) action); };

    // Value, button text, in table order.
    const std::pair<int, const char*> cases[] = {
        { 1, "Align Left" },
        { 2, "Align Center Horizontally" },
        { 3, "Align Right" },
        { 4, "Align Top" },
        { 5, "Align Center Vertically" },
        { 6, "Align Bottom" },
        { 7, "Distribute Horizontally" },
        { 8, "Distribute Vertically" },
        { 9, "Bring to Front" },
        { 10, "Send to Back" },
        { 11, "Bring Forward" },
        { 12, "Send Backward" },
        { 13, "Save as Template" },
    };

    for (const auto& [value, text] : cases)
    {
        // Found by name instead of index, which ties the action to the text the user reads,
        // whatever the button's position.
        juce::DrawableButton* button = nullptr;
        for (auto* b : toolbar.buttons)
            if (b->getName() == text)
                button = b;
        ASSERT_NE (button, nullptr) << text;

        // Emptied before each click: the comparison with a one-element vector then also catches an
        // action reported twice, or an extra one.
        reported.clear();
        clickAt (button->getBounds().getCentre());
        EXPECT_EQ (reported, std::vector<int> ({ value })) << text;
    }

    // The toggle is no action: it only changes its own state, which the toolbar never reports.
    reported.clear();
    clickAt (toolbar.groupToggle.getBounds().getCentre());
    // The toggle starts off, so a single click has to leave it on.
    EXPECT_TRUE (toolbar.groupToggle.getToggleState());
    EXPECT_TRUE (reported.empty());
}

TEST_F (AlignmentToolbarTest, WithoutACallbackAClickDoesNothing)
{
    // No callback is set yet. The counter shows that the clicks reach the buttons; without it,
    // clicks that missed would pass for clicks that did nothing.
    AlignmentToolbarClickCounter counter;
    for (auto* button : toolbar.buttons)
        button->addListener (&counter);

    for (auto* button : toolbar.buttons)
        clickAt (button->getBounds().getCentre());

    // Every click arrived, and the toolbar changed nothing of its own.
    EXPECT_EQ (counter.clicks, 13);
    EXPECT_FALSE (toolbar.groupToggle.getToggleState());

    // A callback cleared again is skipped too.
    bool called = false;
    toolbar.onAction = [&] (Action) { called = true; };
    toolbar.onAction = nullptr;
    clickAt (toolbar.buttons[11]->getBounds().getCentre());
    // 13 from the loop plus this one: the button still fires, and just the report to the callback
    // is left out.
    EXPECT_EQ (counter.clicks, 14);
    EXPECT_FALSE (called);

    // The counter is a local and dies before the fixture's toolbar. A button keeps a bare pointer
    // to its listener, so the counter has to be taken off first.
    for (auto* button : toolbar.buttons)
        button->removeListener (&counter);
}

//==============================================================================
bool alignmentToolbarNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // The 8-bit channels widen to int before the subtraction, so 10 - 12 gives -2 and not a
    // wrapped 254. Alpha is not compared.
    return std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** How many pixels of the area are near white. */
int alignmentToolbarWhitePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // getBottom and getRight lie one past the last pixel, so an empty area counts 0. With a
    // tolerance of 24, a pixel counts when red, green and blue are each at least 255 - 24 = 231,
    // which lets in lightly blended edge pixels.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (alignmentToolbarNear (image.getPixelAt (x, y), juce::Colours::white, 24))
                ++count;
    return count;
}

TEST_F (AlignmentToolbarTest, PaintsBackgroundSeparatorsIconsAndTheToggleFrame)
{
    // Paints anew on each call. At scale 1 an image pixel equals a toolbar coordinate, so the
    // layout's numbers can be used as they are.
    const auto snapshot = [this]
    { return toolbar.createComponentSnapshot (toolbar.getLocalBounds(), true, 1.0f); };
    const juce::Colour background (0xff2a2a2a), bottomLine (0xff1a1a1a), separator (0xff4a4a4a);

    auto image = snapshot();
    // x = 2 lies left of the first button and x = 700 right of the last, which ends at 512 + 28 =
    // 540, so the bare strip shows at both. Row 35 is the last of the 36.
    EXPECT_EQ (image.getPixelAt (2, 18), background);
    EXPECT_EQ (image.getPixelAt (700, 18), background);
    EXPECT_EQ (image.getPixelAt (2, 35), bottomLine);
    EXPECT_EQ (image.getPixelAt (700, 35), bottomLine);

    // The separators stand 2 pixels inside the right edge of each group's last button, from y = 4
    // to y = 32: the buttons' rounded corners leave their ends in view.
    for (const int x : { 190, 266, 494 })
    {
        // The groups' last buttons end at 192, 268 and 496, which gives 190, 266 and 494. Row 4 is
        // painted and row 32 is not, so the end is exclusive, and the bare pixel at x + 1 shows
        // that the line does not spread to the right.
        EXPECT_EQ (image.getPixelAt (x, 4), separator) << x;
        EXPECT_EQ (image.getPixelAt (x, 3), background) << x;
        EXPECT_EQ (image.getPixelAt (x, 32), background) << x;
        EXPECT_EQ (image.getPixelAt (x + 1, 4), background) << x;
    }

    // Off: a dark frame with a grey outline around the toggle grown by 1.
    const auto frameInside = juce::Colour (0xff2a2a2a).overlaidWith (juce::Colour (0x331a1a1a));
    // Grown by 1, the toggle's (284, 4, 76, 28) becomes (283, 3, 78, 30): the outline takes rows 3
    // and 32 and column 283, and row 2 stays bare.
    EXPECT_EQ (image.getPixelAt (320, 3), separator);
    EXPECT_EQ (image.getPixelAt (320, 32), separator);
    EXPECT_EQ (image.getPixelAt (320, 2), background);
    // Sampled near the toggle's lower right corner. Alpha 0x33 is a fifth, so the background's 42
    // mixed with 26 lands near 39, which a tolerance of 2 still tells from the bare 42.
    EXPECT_TRUE (alignmentToolbarNear (image.getPixelAt (356, 30), frameInside))
        << image.getPixelAt (356, 30).toDisplayString (true);

    // On: the accent frame.
    toolbar.groupToggle.setToggleState (true, juce::dontSendNotification);
    // The earlier image still holds the off state, so the new state needs its own snapshot.
    image = snapshot();
    // Alpha 0x55 is a third: green 42 mixed with 232 comes to about 105, far from the off state's
    // 39 or so.
    const auto frameOn = juce::Colour (0xff2a2a2a).overlaidWith (juce::Colour (0x552ee8ff));
    EXPECT_EQ (image.getPixelAt (320, 3), juce::Colour (0xff2ee8ff));
    EXPECT_EQ (image.getPixelAt (283, 18), juce::Colour (0xff2ee8ff));
    EXPECT_TRUE (alignmentToolbarNear (image.getPixelAt (356, 30), frameOn))
        << image.getPixelAt (356, 30).toDisplayString (true);

    // The icons are white: the left guide of "Align Left" stands in the button's left half, the
    // right guide of "Align Right" in its right half, and every button shows some white.
    const auto leftHalf = [] (juce::Rectangle<int> r) { return r.withWidth (r.getWidth() / 2); };
    const auto rightHalf = [] (juce::Rectangle<int> r) { return r.withTrimmedLeft (r.getWidth() / 2); };
    // Trimming 3 from each side keeps the button's edge out of the count. Button 0 keeps columns 7
    // to 28, split into 7 to 17 and 18 to 28, so the two counts cover equal areas.
    const auto alignLeft = toolbar.buttons[0]->getBounds().reduced (3);
    const auto alignRight = toolbar.buttons[2]->getBounds().reduced (3);
    EXPECT_GT (alignmentToolbarWhitePixels (image, leftHalf (alignLeft)),
               alignmentToolbarWhitePixels (image, rightHalf (alignLeft)));
    EXPECT_GT (alignmentToolbarWhitePixels (image, rightHalf (alignRight)),
               alignmentToolbarWhitePixels (image, leftHalf (alignRight)));

    // More than 10 is a low bar: it tells that something white was drawn, not that it is the right
    // icon.
    for (auto* button : toolbar.buttons)
        EXPECT_GT (alignmentToolbarWhitePixels (image, button->getBounds()), 10) << button->getName();
}

TEST (AlignmentToolbarIcons, IconsAreWhiteShapesInTheDesignSpace)
{
    using Guide = AlignmentToolbar::Guide;
    struct Case
    {
        const char* what;
        // The unique_ptr makes a Case impossible to copy, so the loop below takes each one by
        // reference.
        std::unique_ptr<juce::DrawablePath> icon;
        juce::Rectangle<float> bounds; // of the path, before the outline
        float outline;
        juce::Colour fill;
    };

    const auto white = juce::Colours::white;
    // The left and right icons mirror each other in a space 24 wide: one spans 1.9 to 11, the
    // other 13 to 22.1, and 1.9 + 22.1 = 24. Top and bottom do the same in y. In these four the
    // box reaches 1.1 beyond the guide's position, as 3 - 1.9 and 22.1 - 21 show.
    Case cases[] = {
        { "align left",
          AlignmentToolbar::createAlignIcon (Guide::vertical, 3.0f),
          { 1.9f, 3, 9.1f, 18 },
          1.6f,
          white },
        { "align centre",
          AlignmentToolbar::createAlignIcon (Guide::vertical, 12.0f),
          { 8, 3, 8, 18 },
          1.6f,
          white },
        { "align right",
          AlignmentToolbar::createAlignIcon (Guide::vertical, 21.0f),
          { 13, 3, 9.1f, 18 },
          1.6f,
          white },
        { "align top",
          AlignmentToolbar::createAlignIcon (Guide::horizontal, 3.0f),
          { 3, 1.9f, 18, 7.1f },
          1.6f,
          white },
        { "align bottom",
          AlignmentToolbar::createAlignIcon (Guide::horizontal, 21.0f),
          { 3, 15, 18, 7.1f },
          1.6f,
          white },
        { "distribute row",
          AlignmentToolbar::createDistributeIcon (true),
          { 1.5f, 9, 21, 11.9f },
          1.6f,
          white },
        { "distribute column",
          AlignmentToolbar::createDistributeIcon (false),
          { 8.5f, 2, 12.4f, 20 },
          1.6f,
          white },
        { "to front", AlignmentToolbar::createOrderIcon (0), { 6, 6, 15, 13 }, 1.6f, white },
        { "forward", AlignmentToolbar::createOrderIcon (2), { 6, 7, 15, 12 }, 1.6f, white },
        { "save template",
          AlignmentToolbar::createSaveTemplateIcon(),
          { 4, 4, 16, 16 },
          1.8f,
          juce::Colours::transparentWhite },
    };

    for (auto& c : cases)
    {
        const auto bounds = c.icon->getPath().getBounds();
        EXPECT_NEAR (bounds.getX(), c.bounds.getX(), 0.01f) << c.what;
        EXPECT_NEAR (bounds.getY(), c.bounds.getY(), 0.01f) << c.what;
        EXPECT_NEAR (bounds.getWidth(), c.bounds.getWidth(), 0.01f) << c.what;
        EXPECT_NEAR (bounds.getHeight(), c.bounds.getHeight(), 0.01f) << c.what;
        EXPECT_FLOAT_EQ (c.icon->getStrokeType().getStrokeThickness(), c.outline) << c.what;
        EXPECT_EQ (c.icon->getFill().colour, c.fill) << c.what;
        EXPECT_EQ (c.icon->getStrokeFill().colour, white) << c.what;
    }

    // The arrows are open strokes: three sub-paths beside the two closed boxes.
    const auto path = AlignmentToolbar::createOrderIcon (3)->getPath();
    int subPaths = 0, closed = 0;
    // The iterator refers to the path it walks. That path is a copy, so it outlives the icon, a
    // temporary that is gone after its own statement.
    for (juce::Path::Iterator i (path); i.next();)
    {
        subPaths += i.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
        closed += i.elementType == juce::Path::Iterator::closePath ? 1 : 0;
    }
    EXPECT_EQ (subPaths, 5);
    EXPECT_EQ (closed, 2);
}
} // namespace
