/*
 * Drives a canvas of placed controls through creation, selection, moving, drops and painting, and
 * checks the outcome in its state, its callbacks and its pixels. The fixture puts the canvas in a
 * real desktop window and feeds mouse events to the window's peer, so JUCE's own hit testing
 * decides which component gets a press. Both callbacks append to one list of strings, which lets a
 * test check the order of reports; tests that add controls first clear the list before the step
 * they examine. The theme belongs to the whole process, so the fixture saves it at the start and
 * puts it back at the end.
 */
#include "FXEditor/CenterCanvas.h"

#include "GUI/ControlTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The add menu test holds the keyboard focus, which another process's window could take.
[[maybe_unused]] const bool menuOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("CenterCanvasTest.TheRightClickMenuAddsTheChosenKindAndSelectsIt");

/** A canvas that counts its paints, so a test can wait for a repaint. */
struct CountingCanvas : CenterCanvas
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        CenterCanvas::paint (g);
    }

    // Only grows, and the display decides how often a paint comes, so tests compare it with an
    // earlier reading and not with a fixed number.
    int paints = 0;
};

/** A 400 x 300 canvas at (100, 50) of a window on the desktop, so that presses reach it through
    the window's peer as the user's do. Reports are recorded as "selected <name>", "selected null"
    and "added <name>". */
struct CenterCanvasTest : ::testing::Test
{
    CenterCanvasTest()
    {
        window.setBounds (0, 0, 600, 500);
        canvas.setBounds (100, 50, 400, 300);
        window.addAndMakeVisible (canvas);
        // Creates the native peer that send() needs; the canvas has none of its own and shares the
        // window's.
        window.addToDesktop (0);
        window.setVisible (true);
        // Presses reach a window only once the display has mapped it, which its first paint shows.
        TestSupport::pumpUntil ([this] { return canvas.paints > 0; });

        // A null control is how the canvas reports a cleared selection, so it is recorded as text
        // of its own.
        canvas.onComponentSelected = [this] (CenterCanvas::PlacedComponent* c)
        { reports.add ("selected " + (c != nullptr ? c->componentName : juce::String ("null"))); };
        canvas.onComponentAdded = [this] (CenterCanvas::PlacedComponent* c)
        { reports.add ("added " + c->componentName); };
    }

    ~CenterCanvasTest() override
    {
        // A test that stopped at a fatal assertion can leave its menu open. The menu is closed
        // while the window still exists, and the wait lets the message loop finish the closing.
        juce::PopupMenu::dismissAllActiveMenus();
        TestSupport::pumpUntil ([] { return modalCount() == 0; });
        window.removeFromDesktop();
        // Members are destroyed after this body, so the canvas still exists when the theme is put
        // back.
        ThemeManager::getInstance().setTheme (savedTheme);
    }

    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    // Hands one mouse state to the window's peer. The peer is told which buttons are down and not
    // what happened: a first event with a button is a press, further ones are drags, and one
    // without buttons is the release.
    void send (juce::Point<int> at, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        // A fatal assertion leaves only this helper, so the calling test goes on after it.
        ASSERT_NE (peer, nullptr);
        // The position is turned from canvas into window coordinates, so (5, 5) arrives as (105,
        // 55). Each event is 400 ms after the last; with a release between them, two presses are
        // 800 ms apart, beyond the usual double-click time.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                window.getLocalPoint (&canvas, at).toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime += 400);
    }

    /** A press and release at a point of the canvas. */
    void click (juce::Point<int> at, juce::ModifierKeys buttons = leftButton)
    {
        send (at, buttons);
        send (at, {});
    }

    /** A press, a move with the button held through each point, and a release at the last. */
    void drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> through,
               juce::ModifierKeys buttons = leftButton)
    {
        send (from, buttons);
        // Remembers the latest point for the release; with no points to pass through, the release
        // falls on the press itself.
        auto last = from;
        for (auto point : through)
            send (last = point, buttons);
        send (last, {});
    }

    // Adds a control named after its type and moves it from the centre to a known corner. The
    // canvas keeps the control, so the reference is good only while the canvas holds it. Adding
    // also selects it and records two reports, which is why callers clear the list.
    CenterCanvas::PlacedComponent& add (const juce::String& type, juce::Point<int> topLeft)
    {
        canvas.addComponent (type, type);
        auto* added = canvas.getPlacedComponents().getLast();
        added->setTopLeftPosition (topLeft);
        return *added;
    }

    /** Opens the add menu with a right click on an empty spot and picks its item by keys. */
    void chooseFromAddMenu (int itemIndex)
    {
        openAddMenu();
        // The open menu is the current modal component, so keys can be given to it directly
        // instead of through the keyboard focus.
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        // Nothing is highlighted when the menu opens, so item 0 takes one press of the down key
        // and item 3 takes four.
        for (int i = 0; i <= itemIndex; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        // The choice takes effect through the message loop, so a caller has to wait for the new
        // control to appear.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    /** A right click on an empty spot. An open menu closes itself once no window of the process
        has the keyboard focus, so the window takes it first. */
    void openAddMenu()
    {
        window.setWantsKeyboardFocus (true);
        window.grabKeyboardFocus();
        // The focus comes with messages from the display and not with the call, so the press waits
        // until the process is in front.
        ASSERT_TRUE (TestSupport::pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
        // Tests that open the menu must keep this corner free of controls, since a press on a
        // control selects it and opens no menu.
        click ({ 5, 5 }, rightButton);
        ASSERT_GT (modalCount(), 0) << "the menu opens at once";
    }

    // Declared first so that JUCE is running before the components below are built and until after
    // they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceGui;
    // Read while the fixture is being built, before a test body can change the theme.
    const int savedTheme = ThemeManager::getInstance().currentTheme;
    // Declared before the canvas, so the child is destroyed before its parent.
    juce::Component window;
    CountingCanvas canvas;
    juce::StringArray reports;
    // The starting value carries no meaning; only the steps between events matter.
    juce::int64 eventTime = 1000;
};

// Allows each channel to be off by 2 for rounding in blends and leaves out alpha: 100 matches 102
// but not 103.
bool centerCanvasColoursMatch (juce::Colour a, juce::Colour b)
{
    const auto near = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) <= 2; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) &&
           near (a.getBlue(), b.getBlue());
}

// Evaluates both arguments more than once when the check fails, so they must have no side effects.
// As a macro it reports the line of the calling test.
#define EXPECT_COLOUR(actual, expected)                                                                      \
    EXPECT_TRUE (centerCanvasColoursMatch (actual, expected))                                                \
        << (actual).toDisplayString (true) << " vs " << (expected).toDisplayString (true)

/** The area of the pixels in the rectangle that match neither colour; empty when there are none. */
juce::Rectangle<int> centerCanvasInkedArea (const juce::Image& image, juce::Rectangle<int> area,
                                            juce::Colour plain, juce::Colour alsoPlain)
{
    // Grows to the smallest rectangle around the pixels found: ink at (10, 5) and (14, 7) gives
    // (10, 5, 5, 3). The searched area must lie inside the image, because JUCE returns transparent
    // black for points outside, which counts as ink against lighter colours.
    juce::Rectangle<int> inked;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y);
                ! centerCanvasColoursMatch (pixel, plain) && ! centerCanvasColoursMatch (pixel, alsoPlain))
                inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
    return inked;
}
} // namespace

//==============================================================================
TEST_F (CenterCanvasTest, KindsAreChosenByTheExactNameAndHoldTheirInsetChildControl)
{
    enum Kind
    {
        plain,
        knob,
        slider,
        button
    };

    struct Case
    {
        const char* type;
        Kind kind;
    };

    // "Slider" and "Fader" lead to the same class. A change of case or a trailing space is enough
    // to get the plain control, which has no child.
    for (const auto& c :
         { Case{ "Knob", knob }, Case{ "Slider", slider }, Case{ "Fader", slider }, Case{ "Button", button },
           Case{ "knob", plain }, Case{ "FADER", plain }, Case{ "Button ", plain }, Case{ "", plain } })
    {
        SCOPED_TRACE (c.type);
        auto made = canvas.createComponent (c.type, "name of it");
        ASSERT_NE (made, nullptr);
        // The children get their bounds when the control is sized, so this must come before the
        // checks below. From 80 pixels, an inset of 10 leaves 60 for a slider and an inset of 5
        // leaves 70 for a button.
        made->setSize (80, 80);
        EXPECT_EQ (made->componentType, c.type);
        EXPECT_EQ (made->componentName, "name of it");
        EXPECT_FALSE (made->selected);

        // The kinds are told apart by class and not by the stored type text; a plain control fails
        // all three casts.
        auto* asKnob = dynamic_cast<CenterCanvas::PlacedKnob*> (made.get());
        auto* asSlider = dynamic_cast<CenterCanvas::PlacedSlider*> (made.get());
        auto* asButton = dynamic_cast<CenterCanvas::PlacedButton*> (made.get());
        EXPECT_EQ (asKnob != nullptr, c.kind == knob);
        EXPECT_EQ (asSlider != nullptr, c.kind == slider);
        EXPECT_EQ (asButton != nullptr, c.kind == button);
        EXPECT_EQ (made->getNumChildComponents(), c.kind == plain ? 0 : 1);

        // Knobs and sliders both hold a juce::Slider and differ here only in its style, so one
        // pointer serves the shared checks.
        juce::Slider* child = asKnob != nullptr     ? &asKnob->slider
                              : asSlider != nullptr ? &asSlider->slider
                                                    : nullptr;
        if (child != nullptr)
        {
            EXPECT_EQ (child->getSliderStyle(), c.kind == knob ? juce::Slider::RotaryHorizontalVerticalDrag
                                                               : juce::Slider::LinearHorizontal);
            EXPECT_EQ (child->getTextBoxPosition(), juce::Slider::NoTextBox);
            EXPECT_EQ (child->getRange(), juce::Range<double> (0.0, 100.0));
            EXPECT_EQ (child->getInterval(), 1.0);
            EXPECT_EQ (child->getValue(), 50.0);
            EXPECT_TRUE (child->isVisible());
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (10, 10, 60, 60));
        }

        if (asButton != nullptr)
        {
            EXPECT_EQ (asButton->button.getButtonText(), "Button");
            EXPECT_TRUE (asButton->button.isVisible());
            EXPECT_EQ (asButton->button.getBounds(), juce::Rectangle<int> (5, 5, 70, 70));
        }
    }
}

TEST_F (CenterCanvasTest, AnAddedControlIsCentredSelectedAndThenReported)
{
    canvas.addComponent ("Fader", "Fader");
    ASSERT_EQ (canvas.getPlacedComponents().size(), 1);
    auto* fader = dynamic_cast<CenterCanvas::PlacedSlider*> (canvas.getPlacedComponents().getFirst());
    ASSERT_NE (fader, nullptr);
    // Centred in 400 x 300: (400 - 80) / 2 = 160 and (300 - 80) / 2 = 110.
    EXPECT_EQ (fader->getBounds(), juce::Rectangle<int> (160, 110, 80, 80));
    EXPECT_EQ (fader->slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_TRUE (fader->isVisible());
    EXPECT_TRUE (fader->selected);
    EXPECT_EQ (canvas.getSelectedComponent(), fader);
    // The order matters: by the time an owner hears of the new control, it has already heard of
    // its selection.
    EXPECT_EQ (reports, juce::StringArray ("selected Fader", "added Fader"));

    // The centre by integer division, even off an odd or empty canvas.
    struct Case
    {
        int w, h;
        juce::Point<int> topLeft;
    };

    // The size is halved before the 40 are taken off: 79 / 2 - 40 = 39 - 40 = -1. Halving the
    // difference instead, (79 - 80) / 2, would give 0, so this width tells the two ways apart.
    for (const auto& c :
         { Case{ 401, 301, { 160, 110 } }, Case{ 0, 0, { -40, -40 } }, Case{ 79, 81, { -1, 0 } } })
    {
        // Has no callbacks set, so adding must also work without an owner listening.
        CenterCanvas other;
        other.setSize (c.w, c.h);
        other.addComponent ("Knob", "Knob");
        EXPECT_EQ (other.getPlacedComponents().getFirst()->getBounds(),
                   juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, 80, 80))
            << c.w << " x " << c.h;
    }
}

TEST_F (CenterCanvasTest, APlainControlShowsItsKindAsCentredTextAndTheKindsShowNone)
{
    const auto& theme = ThemeManager::getInstance().currentColours;
    canvas.addComponent ("knob", "a name much longer than its kind");
    auto& plainKnob = *canvas.getPlacedComponents().getLast();
    plainKnob.setTopLeftPosition (0, 0);
    // An added control is selected, and the outline of the selection would count as ink around the
    // text.
    canvas.clearSelection();
    ASSERT_EQ (dynamic_cast<CenterCanvas::PlacedKnob*> (&plainKnob), nullptr);

    const auto image = snapshot (plainKnob);
    // There is only one background colour here, so it is given for both plain colours.
    const auto inked =
        centerCanvasInkedArea (image, image.getBounds(), theme.panelBackground, theme.panelBackground);
    ASSERT_FALSE (inked.isEmpty()) << "the text is drawn";
    EXPECT_NEAR (inked.getCentreX(), 40, 2);
    EXPECT_NEAR (inked.getCentreY(), 40, 2);
    // The width is that of the type "knob" in a 12 point font; the much longer name would be far
    // wider, so this shows which of the two is drawn.
    EXPECT_NEAR (inked.getWidth(), juce::Font (12.0f).getStringWidthFloat ("knob"), 3.0);
    EXPECT_LE (inked.getHeight(), 12);

    // A longer kind, a wider text.
    auto& longer = add ("knob knob", { 100, 0 });
    canvas.clearSelection();
    const auto longerImage = snapshot (longer);
    // Nine characters against four: the 10 extra pixels keep smoothing at the edges from passing
    // for a longer text.
    EXPECT_GT (centerCanvasInkedArea (longerImage, longerImage.getBounds(), theme.panelBackground,
                                      theme.panelBackground)
                   .getWidth(),
               inked.getWidth() + 10);

    // A kind's own area around its child is plain fill.
    auto& realKnob = add ("Knob", { 200, 0 });
    canvas.clearSelection();
    const auto knobImage = snapshot (realKnob);
    // The child covers rows 10 to 69 of the control, so these bands above and below it show the
    // control's own painting alone.
    for (const auto& frame : { juce::Rectangle<int> (0, 0, 80, 10), juce::Rectangle<int> (0, 70, 80, 10) })
        EXPECT_TRUE (
            centerCanvasInkedArea (knobImage, frame, theme.panelBackground, theme.panelBackground).isEmpty());
}

TEST_F (CenterCanvasTest, TheRightClickMenuAddsTheChosenKindAndSelectsIt)
{
    struct Case
    {
        int item;
        const char* kind;
        bool isSlider;
    };

    int count = 0;
    for (const auto& c : { Case{ 0, "Knob", false }, Case{ 1, "Slider", true }, Case{ 2, "Fader", true },
                           Case{ 3, "Button", false } })
    {
        SCOPED_TRACE (c.kind);
        reports.clear();
        chooseFromAddMenu (c.item);
        // The menu's result arrives through the message loop. Waiting for the list to grow by one,
        // rather than for the menu to close, makes sure the control exists before it is read.
        ASSERT_TRUE (
            TestSupport::pumpUntil ([&] { return canvas.getPlacedComponents().size() == count + 1; }));
        ++count;

        auto* added = canvas.getPlacedComponents().getLast();
        EXPECT_EQ (added->componentType, c.kind);
        EXPECT_EQ (added->componentName, c.kind);
        EXPECT_EQ (dynamic_cast<CenterCanvas::PlacedSlider*> (added) != nullptr, c.isSlider);
        EXPECT_EQ (added->getBounds(), juce::Rectangle<int> (160, 110, 80, 80));
        EXPECT_EQ (canvas.getSelectedComponent(), added);

        // The right click cleared the earlier control's selection before the menu opened.
        juce::StringArray expected;
        // In the first round nothing is selected yet, so the right click has nothing to clear and
        // reports nothing.
        if (count > 1)
            expected.add ("selected null");
        expected.addArray ({ juce::String ("selected ") + c.kind, juce::String ("added ") + c.kind });
        EXPECT_EQ (reports, expected);

        // Out of the way of the next right click's menu.
        added->setTopLeftPosition (300 + count, 200);
    }

    // Dismissed, the menu adds nothing.
    openAddMenu();
    // The keys go straight to the modal menu, which is known to be open because openAddMenu()
    // asserted it.
    juce::Component::getCurrentlyModalComponent()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return modalCount() == 0; }));
    EXPECT_EQ (canvas.getPlacedComponents().size(), count);
}

TEST_F (CenterCanvasTest, ARightPressOnAControlSelectsItInsteadOfOpeningTheMenu)
{
    auto& plainControl = add ("knob", { 10, 10 });
    auto& knob = add ("Knob", { 200, 10 });
    auto& slider = add ("Slider", { 10, 150 });

    struct Case
    {
        CenterCanvas::PlacedComponent* control;
        juce::Point<int> at; // in the control
    };

    // The plain control anywhere; a kind on its own area around the child.
    for (const auto& c : { Case{ &plainControl, { 40, 40 } }, Case{ &plainControl, { 1, 78 } },
                           Case{ &knob, { 3, 3 } }, Case{ &knob, { 76, 40 } } })
    {
        // Selecting the slider first makes each case a real change of selection. Without it the
        // second press on the plain control would find it already selected.
        canvas.selectComponent (&slider);
        reports.clear();
        // The point is relative to the control, and adding the control's position turns it into
        // canvas coordinates. For the knob, x = 3 and x = 76 both lie outside the child, which
        // spans 10 to 69.
        click (c.control->getPosition() + c.at, rightButton);
        // Needs no waiting, as a menu would already be modal when the press returns.
        EXPECT_EQ (modalCount(), 0) << c.control->componentName << " " << c.at.toString();
        EXPECT_EQ (canvas.getSelectedComponent(), c.control);
        EXPECT_TRUE (c.control->selected);
        EXPECT_FALSE (slider.selected);
        EXPECT_EQ (reports, juce::StringArray ("selected " + c.control->componentName));
    }

    EXPECT_EQ (canvas.getPlacedComponents().size(), 3);
}

TEST_F (CenterCanvasTest, PressesOnAChildControlWorkTheChildAndKeepTheSelection)
{
    // A cast to a reference throws on the wrong class, so a control of another kind ends the test
    // here.
    auto& fader = dynamic_cast<CenterCanvas::PlacedSlider&> (add ("Fader", { 10, 10 }));
    auto& button = dynamic_cast<CenterCanvas::PlacedButton&> (add ("Button", { 110, 10 }));
    auto& knob = dynamic_cast<CenterCanvas::PlacedKnob&> (add ("Knob", { 210, 10 }));
    // Added last and therefore selected; the presses below must leave that as it is.
    auto& other = add ("Other", { 10, 200 });
    reports.clear();
    int buttonClicks = 0;
    button.button.onClick = [&] { ++buttonClicks; };

    // A linear slider jumps to a press near its left end.
    click (fader.getPosition() + juce::Point<int> (12, 40));
    // The press at x = 12 is 2 pixels into the 60 pixel wide child, so the value falls from its
    // initial 50 to near 0.
    EXPECT_LT (fader.slider.getValue(), 20.0);

    click (button.getBounds().getCentre());
    EXPECT_EQ (buttonClicks, 1);

    // A knob turns with a drag up.
    const auto knobCentre = knob.getBounds().getCentre();
    // The press lands on the child slider, which takes the moves as turning; the control around it
    // must not follow.
    drag (knobCentre, { knobCentre.translated (0, -20), knobCentre.translated (0, -40) });
    EXPECT_GT (knob.slider.getValue(), 50.0);

    EXPECT_EQ (canvas.getSelectedComponent(), &other);
    EXPECT_TRUE (reports.isEmpty());
    EXPECT_EQ (knob.getPosition(), juce::Point<int> (210, 10)) << "the drag turned the knob, not moved it";
}

TEST_F (CenterCanvasTest, ALeftClickOnEmptyCanvasOnlyClearsTheSelection)
{
    auto& control = add ("Knob", { 10, 10 });
    reports.clear();

    click ({ 300, 250 });
    EXPECT_EQ (canvas.getSelectedComponent(), nullptr);
    EXPECT_FALSE (control.selected);
    // Clearing gives a single report with null.
    EXPECT_EQ (reports, juce::StringArray ("selected null"));
    EXPECT_EQ (modalCount(), 0);

    // Nothing left to clear: nothing reported.
    click ({ 300, 250 });
    EXPECT_EQ (reports.size(), 1);
    EXPECT_EQ (control.getPosition(), juce::Point<int> (10, 10));
}

TEST_F (CenterCanvasTest, DraggingAControlMovesItWithThePointerAndADragFromEmptyCanvasMovesNothing)
{
    auto& first = add ("knob", { 160, 110 });
    auto& second = add ("Button", { 20, 20 });

    // Grabbed 10 right and 5 down of its corner: it keeps that offset, beyond the canvas too.
    drag ({ 170, 115 }, { { 200, 130 }, { 300, 250 }, { -50, 420 } });
    EXPECT_EQ (canvas.getSelectedComponent(), &first);
    // The corner is the last pointer position less the offset of the grab: (-50 - 10, 420 - 5) =
    // (-60, 415). Nothing holds it inside the canvas.
    EXPECT_EQ (first.getPosition(), juce::Point<int> (-60, 415));
    EXPECT_EQ (second.getPosition(), juce::Point<int> (20, 20));

    // A kind is grabbed by its own area around the child.
    drag ({ 22, 22 }, { { 52, 72 } });
    // Two pixels into the control is outside the button, whose inset is 5, so the control itself
    // is grabbed: (52 - 2, 72 - 2) = (50, 70).
    EXPECT_EQ (canvas.getSelectedComponent(), &second);
    EXPECT_EQ (second.getPosition(), juce::Point<int> (50, 70));

    // The right button selects but does not move.
    drag ({ 55, 75 }, { { 155, 175 } }, rightButton);
    EXPECT_EQ (canvas.getSelectedComponent(), &second);
    EXPECT_EQ (second.getPosition(), juce::Point<int> (50, 70));

    // From empty canvas: the press clears the selection, so the drag has nothing to move.
    drag ({ 350, 20 }, { { 250, 120 }, { 100, 200 } });
    EXPECT_EQ (canvas.getSelectedComponent(), nullptr);
    EXPECT_EQ (first.getPosition(), juce::Point<int> (-60, 415));
    EXPECT_EQ (second.getPosition(), juce::Point<int> (50, 70));
}

TEST_F (CenterCanvasTest, TheCanvasAndItsControlsPaintInTheThemesColoursAfterAThemeChange)
{
    auto& themes = ThemeManager::getInstance();
    // Between the grid rows at 140 and 160.
    const juce::Rectangle<int> hintBand (40, 141, 320, 19);

    for (int theme : { 0, 1 })
    {
        SCOPED_TRACE (theme);
        themes.setTheme (theme);
        // Built after the theme is set and never put on the desktop; the snapshots paint it
        // directly.
        CenterCanvas painted;
        painted.setSize (400, 300);
        const auto& colours = themes.currentColours;
        // The expected colours are worked out from the theme in the same blends the canvas should
        // show, so the test holds for both themes without fixed numbers.
        const auto fill = colours.panelBackground.darker (0.3f);
        const auto grid = fill.overlaidWith (colours.border.withAlpha (0.1f));

        // Empty: fill, grid every 20 pixels, and the hint in the middle.
        auto image = snapshot (painted);
        EXPECT_COLOUR (image.getPixelAt (10, 10), fill);
        EXPECT_COLOUR (image.getPixelAt (399, 299), fill);
        EXPECT_COLOUR (image.getPixelAt (20, 10), grid);
        EXPECT_COLOUR (image.getPixelAt (380, 290), grid);
        EXPECT_COLOUR (image.getPixelAt (10, 280), grid);
        // A vertical and a horizontal line cross here, so the faint border colour is laid on twice
        // and is a little stronger than on one line.
        EXPECT_COLOUR (image.getPixelAt (0, 0), fill.overlaidWith (colours.border.withAlpha (0.1f))
                                                    .overlaidWith (colours.border.withAlpha (0.1f)));
        // Vertical grid lines still cross the band, so their colour is passed as the second plain
        // colour and only the hint counts as ink.
        const auto hint = centerCanvasInkedArea (image, hintBand, fill, grid);
        EXPECT_FALSE (hint.isEmpty());
        EXPECT_NEAR (hint.getCentreX(), 200, 3);
        EXPECT_GT (hint.getWidth(), 150);

        // A placed control, away from the hint: the hint is gone.
        painted.addComponent ("Knob", "Knob");
        auto* control = painted.getPlacedComponents().getLast();
        // The centre, where it was added, would cover the band of the hint. Moved here, it starts
        // at row 200, well below the band's last row of 159, so a hint that was still painted
        // would be found.
        control->setTopLeftPosition (300, 200);
        image = snapshot (painted);
        EXPECT_TRUE (centerCanvasInkedArea (image, hintBand, fill, grid).isEmpty()) << "no hint";
        const auto outline = colours.panelBackground.overlaidWith (colours.text.withAlpha (0.8f));
        // (300, 200) and (301, 201) show an outline two pixels thick, and (379, 279) is the last
        // pixel of the 80 x 80 control.
        for (auto p : { juce::Point<int> (300, 200), juce::Point<int> (301, 201), juce::Point<int> (379, 279),
                        juce::Point<int> (340, 201) })
            EXPECT_COLOUR (image.getPixelAt (p.x, p.y), outline) << p.toString();
        // Four pixels in is past the outline and still short of the child, which starts ten pixels
        // in.
        EXPECT_COLOUR (image.getPixelAt (304, 240), colours.panelBackground);

        painted.clearSelection();
        image = snapshot (painted);
        EXPECT_COLOUR (image.getPixelAt (300, 200), colours.panelBackground);
        EXPECT_COLOUR (image.getPixelAt (379, 279), colours.panelBackground);
    }
}

TEST_F (CenterCanvasTest, AThemeChangeRepaintsTheCanvasUntilItIsGone)
{
    auto& themes = ThemeManager::getInstance();
    ASSERT_GT (canvas.paints, 0);

    for (int theme : { 0, 1 })
    {
        // Lets paints that are still due happen first, so that one of them is not taken for the
        // answer to the theme change.
        TestSupport::pumpMessages (50);
        const int before = canvas.paints;
        // One of the rounds may set the theme that is already in use; a repaint is expected all
        // the same.
        themes.setTheme (theme);
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return canvas.paints > before; })) << theme;
    }

    // A canvas that is gone no longer listens.
    {
        CenterCanvas gone;
    }
    // Nothing is compared here: a listener left behind by the destroyed canvas would be called
    // during these changes.
    themes.setTheme (0);
    themes.setTheme (1);
}

TEST_F (CenterCanvasTest, OnlyADescriptionReadingComponentBrowserIsTaken)
{
    // Reference counted, and owned by the juce::var made from it in the table. Its "source"
    // property holds the accepted word, yet only a description that is itself that text is taken.
    auto* sourced = new juce::DynamicObject();
    sourced->setProperty ("source", "ComponentBrowser");

    struct Case
    {
        juce::var description;
        bool taken;
    };

    for (const auto& c : { Case{ "ComponentBrowser", true }, Case{ "componentbrowser", false },
                           Case{ "ComponentBrowser ", false }, Case{ "FXComponentBrowser", false },
                           Case{ juce::var (sourced), false }, Case{ {}, false } })
    {
        const CenterCanvas::SourceDetails details (c.description, nullptr, { 10, 10 });
        EXPECT_EQ (canvas.isInterestedInDragSource (details), c.taken) << c.description.toString();
    }
}

TEST_F (CenterCanvasTest, ADropPlacesTheDescribedControlAtThePointMeasuredFromTheSource)
{
    juce::Component source;
    source.setBounds (20, 380, 50, 50);
    window.addAndMakeVisible (source);
    // Being added, this control is selected, so the checks can show that a drop leaves the
    // selection where it was.
    auto& earlier = add ("Slider", { 0, 0 });
    reports.clear();

    auto* described = new juce::DynamicObject();
    described->setProperty ("type", "Knob");
    described->setProperty ("id", "knob_7");

    // (30, 40) of the canvas is (130, 90) of the window, so (110, -290) of the source.
    canvas.itemDropped (CenterCanvas::SourceDetails (juce::var (described), &source, { 30, 40 }));
    ASSERT_EQ (canvas.getPlacedComponents().size(), 2);
    auto* dropped = canvas.getPlacedComponents().getLast();
    EXPECT_NE (dynamic_cast<CenterCanvas::PlacedKnob*> (dropped), nullptr);
    EXPECT_EQ (dropped->componentType, "Knob");
    EXPECT_EQ (dropped->componentName, "knob_7");
    // A dropped control is 100 x 30, unlike the 80 x 80 of one added by name.
    EXPECT_EQ (dropped->getBounds(), juce::Rectangle<int> (110, -290, 100, 30));
    EXPECT_TRUE (dropped->isVisible());
    EXPECT_EQ (dropped->getParentComponent(), &canvas);
    EXPECT_FALSE (dropped->selected);
    EXPECT_EQ (canvas.getSelectedComponent(), &earlier);
    // Only the addition is reported, since a drop does not select.
    EXPECT_EQ (reports, juce::StringArray ("added knob_7"));

    // Without a source, the drop point itself; a text description has no kind or name.
    canvas.itemDropped (CenterCanvas::SourceDetails ("ComponentBrowser", nullptr, { 30, 40 }));
    dropped = canvas.getPlacedComponents().getLast();
    EXPECT_EQ (dropped->getBounds(), juce::Rectangle<int> (30, 40, 100, 30));
    EXPECT_EQ (dropped->componentType, "");
    EXPECT_EQ (dropped->getNumChildComponents(), 0);

    // The source is a local and ends before the fixture's window does, so it is taken out first.
    window.removeChildComponent (&source);
}

#undef EXPECT_COLOUR
