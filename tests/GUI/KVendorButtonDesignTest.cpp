/*
 * Checks a designer component that builds a vendor button from a property tree and, in preview,
 * opens a small modal window with the vendor's link. The fixture puts a node in the GUI tree, and
 * makeDesign() builds the design on a fake canvas from whatever the node holds by then, so a test
 * sets its starting properties first. Clicks and window closing pass through the message loop and
 * have to be pumped before their effect is checked. Menus are recorded instead of shown, and their
 * results are fed in directly.
 */
#include "GUI/KVendorButtonDesign.h"
#include "GUI/KVendorButton.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "StandInXdgOpen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Replaces the step that would show a menu, so a right press runs its usual path but leaves the
// menu here to be counted and read, with no open window to dismiss.
class MenuRecordingVendorButton : public KVendorButtonDesign
{
public:
    using KVendorButtonDesign::KVendorButtonDesign;

    int menusLaunched = 0;
    juce::PopupMenu lastMenu;

protected:
    void launchMenu (juce::PopupMenu menu, juce::Point<int>) override
    {
        ++menusLaunched;
        lastMenu = menu;
    }
};

// Keeps the component index passed with every duplicate request, in order, so a test can see both
// that it was sent and for which design.
struct RecordingVendorListener : KVendorButtonDesign::Listener
{
    void duplicateRequested (int compIndex) override { duplicates.push_back (compIndex); }
    std::vector<int> duplicates;
};

/** A real click on the button, through the message loop. */
void clickVendorButton (juce::Button& button)
{
    button.triggerClick();

    // The click is a posted message; one posted after it marks its delivery.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // The flag is shared with the posted lambda, so it outlives this function if the message is
    // delivered after the wait has ended.
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
}

class KVendorButtonDesignTest : public ControlDesignFixture
{
protected:
    KVendorButtonDesignTest()
        : ControlDesignFixture ("vendor-button-design")
    {
    }

    // The base set-up runs first, as the node is then added to its GUI tree. Colours and
    // toggleState are left out on purpose: tests add them where needed, and one checks that a
    // click does not create toggleState.
    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        canvas = std::make_unique<FakeDesignCanvas>();
        canvas->setVisible (true);
        node = juce::ValueTree (IDs::VENDORBUTTON);
        node.setProperty (IDs::compIndex, 3, nullptr);
        node.setProperty (IDs::x, 40, nullptr);
        node.setProperty (IDs::y, 30, nullptr);
        node.setProperty (IDs::w, 80, nullptr);
        node.setProperty (IDs::h, 30, nullptr);
        node.setProperty (IDs::vendorName, "Quenlark Audio", nullptr);
        node.setProperty (IDs::vendorUrl, "https://quenlark.example/about", nullptr);
        gui.appendChild (node, nullptr);
    }

    // The design is destroyed here, ahead of the canvas it sits on and while the listener
    // registered with it still exists. Left to the members' own order, the listener would go
    // first.
    void TearDown() override
    {
        design.reset();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        ControlDesignFixture::TearDown();
    }

    /** Creates the design on the canvas as the canvas's loader does. */
    MenuRecordingVendorButton& makeDesign()
    {
        design = std::make_unique<MenuRecordingVendorButton> (node);
        canvas->addAndMakeVisible (*design);
        design->addListener (&listener);
        design->updateVendorButton();
        // Set after the button is built, from the node's w and h, which by then also hold sizes
        // stored under the older width and height names.
        design->setBounds ((int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h]);
        return *design;
    }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    juce::ValueTree node;
    std::unique_ptr<FakeDesignCanvas> canvas;
    std::unique_ptr<MenuRecordingVendorButton> design;
    RecordingVendorListener listener;
};
} // namespace

//==============================================================================
TEST_F (KVendorButtonDesignTest, TheButtonIsBuiltFromTheNode)
{
    // Colours are stored as hex with alpha first, so "80405060" is half transparent. An empty
    // string gives the default, fully transparent colour, and text that is not hex gives whatever
    // JUCE's own parser makes of it.
    node.setProperty (IDs::buttonOffColor, "ff102030", nullptr);
    node.setProperty (IDs::buttonOnColor, "80405060", nullptr);
    node.setProperty (IDs::textOffColor, "", nullptr);
    node.setProperty (IDs::textOnColor, "not hex", nullptr);
    node.setProperty (IDs::toggleState, true, nullptr);
    node.removeProperty (IDs::w, nullptr);
    node.removeProperty (IDs::h, nullptr);
    node.setProperty (IDs::width, 90, nullptr);
    node.setProperty (IDs::height, 24, nullptr);

    auto& d = makeDesign();
    auto* button = d.getButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Info");
    EXPECT_EQ (button->getTooltip(), "Display Vendor Info");
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff102030));
    EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x80405060));
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour());
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour::fromString ("not hex"));
    // No borderColor was set, so the outline has the default colour too.
    EXPECT_EQ (button->findColour (juce::ComboBox::outlineColourId), juce::Colour());
    EXPECT_TRUE (button->getToggleState());
    EXPECT_TRUE (button->getClickingTogglesState());

    // The older width and height become w and h without undo.
    EXPECT_EQ ((int) node[IDs::w], 90);
    EXPECT_EQ ((int) node[IDs::h], 24);
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (button->getBounds(), d.getLocalBounds());

    // The designer proper: the button takes no clicks, so a click selects and moves the design.
    EXPECT_FALSE (takesClicks (*button));

    // Colours rebuild the button; toggleState only sets its state, without a click.
    node.setProperty (IDs::borderColor, "ff00ff00", nullptr);
    // The button is fetched again, since the pointer held above belongs to the one that was
    // replaced.
    EXPECT_EQ (d.getButton()->findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff00ff00));
    int clicks = 0;
    // Attached after the colour change, because a rebuilt button would not carry this counter.
    d.getButton()->onClick = [&clicks] { ++clicks; };
    node.setProperty (IDs::toggleState, false, nullptr);
    EXPECT_FALSE (d.getButton()->getToggleState());
    EXPECT_EQ (clicks, 0);

    d.setVendorButtonIndex (4);
    EXPECT_EQ ((int) node[IDs::vendorButtonIndex], 4);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (KVendorButtonDesignTest, VendorAddressRules)
{
    struct Case
    {
        const char* url;
        const char* address;
    };

    const Case cases[] = {
        { "https://quenlark.example", "https://quenlark.example" },
        { "http://quenlark.example", "http://quenlark.example" },
        { "quenlark.example", "http://quenlark.example" },
        { "HTTPS://quenlark.example", "http://HTTPS://quenlark.example" },
        { "ftp://quenlark.example", "http://ftp://quenlark.example" },
        { "", "http://" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KVendorButtonDesign::makeVendorAddress (c.url), juce::String (c.address)) << c.url;

    // The window shows the address as its link, with the vendor's name as its title.
    node.setProperty (IDs::vendorUrl, "quenlark.example", nullptr);
    auto& d = makeDesign();
    d.setPreviewMode (true);
    // The link and window exist only once the click has been delivered, so the checks below depend
    // on the pumping done in this helper.
    clickVendorButton (*d.getButton());

    auto* window = d.getVendorWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Quenlark Audio");
    EXPECT_TRUE (window->isCurrentlyModal());
    ASSERT_NE (d.getLinkComponent(), nullptr);
    EXPECT_EQ (d.getLinkComponent()->getHyperlink().getButtonText(), "http://quenlark.example");
    EXPECT_EQ (d.getLinkComponent()->getBounds().getWidth(), 300);
    EXPECT_EQ (d.getLinkComponent()->getBounds().getHeight(), 125);
    // The link sits in the middle of its 300 x 125 parent: 50 + 200 + 50 across and 50 + 25 + 50
    // down.
    EXPECT_EQ (d.getLinkComponent()->getHyperlink().getBounds(), juce::Rectangle<int> (50, 50, 200, 25));
    EXPECT_EQ (window->getNumButtons(), 1);
}

TEST_F (KVendorButtonDesignTest, PreviewClicksToggleAndOpenOneWindowAtATime)
{
    auto& d = makeDesign();
    d.setPreviewMode (true);
    ASSERT_TRUE (takesClicks (*d.getButton()));

    clickVendorButton (*d.getButton());
    EXPECT_TRUE (d.getButton()->getToggleState());
    EXPECT_FALSE (node.hasProperty (IDs::toggleState)); // not written back
    // A SafePointer turns null when its component is deleted, so the check after the second click
    // shows the first window is gone and not merely hidden.
    juce::Component::SafePointer<SafeAlertWindow> first (d.getVendorWindow());
    ASSERT_NE (first, nullptr);

    clickVendorButton (*d.getButton());
    EXPECT_EQ (first, nullptr); // replaced
    ASSERT_NE (d.getVendorWindow(), nullptr);
    EXPECT_TRUE (d.getVendorWindow()->isCurrentlyModal());

    // The replaced window's late callback leaves the new one alone; "Ok" closes it.
    TestSupport::pumpMessages (30);
    ASSERT_NE (d.getVendorWindow(), nullptr);
    // Ends the modal state as the window's button would. The clean-up follows through the message
    // loop, so the test waits for both window and link to disappear.
    d.getVendorWindow()->exitModalState (1);
    TestSupport::pumpUntil ([&]
                            { return d.getVendorWindow() == nullptr && d.getLinkComponent() == nullptr; });
    EXPECT_EQ (d.getVendorWindow(), nullptr);
    EXPECT_EQ (d.getLinkComponent(), nullptr);

    // Leaving preview rebuilds the button without a click action.
    d.setPreviewMode (false);
    EXPECT_FALSE (takesClicks (*d.getButton()));
    // An empty std::function tests as false: outside preview the button has no action attached at
    // all.
    EXPECT_FALSE (d.getButton()->onClick);
}

TEST_F (KVendorButtonDesignTest, TheAddressIsReadWhenPreviewBegins)
{
    auto& d = makeDesign();
    d.setPreviewMode (true);
    // Changing the address by itself does not rebuild the button, so the window opened next still
    // shows the one read on entering preview.
    node.setProperty (IDs::vendorUrl, "https://changed.example", nullptr);

    d.launchVendorInfo();
    EXPECT_EQ (d.getLinkComponent()->getHyperlink().getButtonText(), "https://quenlark.example/about");

    // A colour change rebuilds and re-reads it, as does entering preview again.
    node.setProperty (IDs::textOnColor, "ffffffff", nullptr);
    // Launching directly skips the click, leaving the address as the one thing under test.
    d.launchVendorInfo();
    EXPECT_EQ (d.getLinkComponent()->getHyperlink().getButtonText(), "https://changed.example");

    node.setProperty (IDs::vendorUrl, "https://again.example", nullptr);
    d.setPreviewMode (false);
    d.setPreviewMode (true);
    d.launchVendorInfo();
    EXPECT_EQ (d.getLinkComponent()->getHyperlink().getButtonText(), "https://again.example");
}

TEST_F (KVendorButtonDesignTest, ShellTextInTheVendorUrlReachesXdgOpenAsOneArgument)
{
    StandInXdgOpen xdgOpen ("vendor-button-xdg-open");
    const auto marker = xdgOpen.folder.getChildFile ("marker");
    const auto url = "https://quenlark.example/\"$(touch " + marker.getFullPathName() + ")\" 'a b'";
    node.setProperty (IDs::vendorUrl, url, nullptr);

    auto& d = makeDesign();
    d.setPreviewMode (true);
    clickVendorButton (*d.getButton());
    ASSERT_NE (d.getLinkComponent(), nullptr);

    auto& link = d.getLinkComponent()->getHyperlink();
    EXPECT_EQ (link.getURL().toString (false), ""); // JUCE's own launch never runs
    clickVendorButton (link);

    // The link opens in another process, so its run has to be waited for before its arguments are
    // read.
    const auto runs = xdgOpen.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    // A one-element array: the whole address, spaces included, is a single argument.
    EXPECT_EQ (runs[0].arguments, juce::StringArray (url));
    EXPECT_FALSE (marker.exists());
}

TEST_F (KVendorButtonDesignTest, PressesSelectMoveAndOpenTheMenu)
{
    auto& d = makeDesign();
    canvas->layers = { "Back", "Front" };

    // Every press, the right one included, selects and begins the move step.
    d.mouseDown (pressAt (d, { 40.0f, 15.0f }, rightButton));
    EXPECT_EQ (d.menusLaunched, 1);
    EXPECT_EQ (menuItemTexts (d.lastMenu),
               "Vendor Button Actions:|Duplicate Button|Remove Button|Move to Layer");
    EXPECT_EQ (canvas->selections, (std::vector<std::pair<int, bool>>{ { 3, false } }));

    d.mouseDown (pressAt (d, { 40.0f, 15.0f }));
    // Moves the pointer by (10, 5), which takes the node from (40, 30) to (50, 35).
    d.mouseDrag (mouseEvent (d, juce::Point<int> (50, 20), juce::Point<int> (40, 15)));
    EXPECT_EQ ((int) node[IDs::x], 50);
    EXPECT_EQ ((int) node[IDs::y], 35);
    EXPECT_EQ (undo().getUndoDescription(), "Moving Vendor Button");

    // Several selected with this one among them: only the canvas's menu, no selection.
    canvas->selected = { 3, 4 };
    // Clears what the earlier presses recorded, so the empty list checked below speaks for this
    // press alone.
    canvas->selections.clear();
    d.mouseDown (pressAt (d, { 40.0f, 15.0f }, rightButton));
    EXPECT_EQ (canvas->selectionMenus, 1);
    // Still 1 from the first right press: the design's own menu was not opened again.
    EXPECT_EQ (d.menusLaunched, 1);
    EXPECT_TRUE (canvas->selections.empty());

    d.handleMenuResult (1001);
    d.handleMenuResult (1);
    // Result 1001 moves component 3 to layer index 1, here "Front"; result 1 asks the listener for
    // a duplicate.
    EXPECT_EQ (canvas->layerMoves, (std::vector<std::pair<int, int>>{ { 3, 1 } }));
    EXPECT_EQ (listener.duplicates, (std::vector<int>{ 3 }));

    // "Remove Button" takes the node out at once, without undo.
    design->handleMenuResult (2);
    EXPECT_FALSE (node.getParent().isValid());
    // The move made earlier in this test can no longer be undone either once the node has been
    // removed.
    EXPECT_FALSE (undo().canUndo());
}
