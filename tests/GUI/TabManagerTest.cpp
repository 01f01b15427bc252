/*
 * Drives the tab manager through its selector, name editor, buttons and colour call-out, next to a
 * container design that works on the same value tree. An edit travels from the control into the
 * tree, and from there to the design, so the tests check the tree, the design's tab names and the
 * manager's own controls. Undo steps are read from the KUndoManager singleton. Clicks and
 * selection changes arrive asynchronously, so the message loop has to be pumped before results are
 * checked.
 */
#include "GUI/TabManager.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/KTabbedContainerDesign.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds the tree without an undo manager, so the setup leaves no undo steps. Index 1 gives "Page
// 2", tab colour ff303010, content colour ff101011 and id "page1". Indices up to 9 keep the
// colours at eight digits.
juce::ValueTree makeTabManagerContainer (int numTabs)
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    container.setProperty (IDs::x, 10, nullptr);
    container.setProperty (IDs::y, 10, nullptr);
    container.setProperty (IDs::w, 300, nullptr);
    container.setProperty (IDs::h, 200, nullptr);
    juce::ValueTree tabs (IDs::TABS);

    for (int i = 0; i < numTabs; ++i)
    {
        juce::ValueTree tab (IDs::TAB);
        tab.setProperty (IDs::tabName, "Page " + juce::String (i + 1), nullptr);
        tab.setProperty (IDs::tabColor, "ff3030" + juce::String (i) + "0", nullptr);
        tab.setProperty (IDs::tabContentColor, "ff10101" + juce::String (i), nullptr);
        tab.setProperty (IDs::tabId, "page" + juce::String (i), nullptr);
        tabs.appendChild (tab, nullptr);
    }

    container.appendChild (tabs, nullptr);
    return container;
}

juce::StringArray selectorTexts (juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

/** The manager beside the container's design on a canvas, as the designer shows them. */
class TabManagerTest : public ControlDesignFixture
{
protected:
    TabManagerTest()
        : ControlDesignFixture ("TabManagerTest")
    {
    }

    // Must run before shownTabs() is used, since the design is created here. The design is brought
    // up to date first, and the manager then opens on the same tree.
    void open (int numTabs)
    {
        container = makeTabManagerContainer (numTabs);
        gui.appendChild (container, nullptr);
        design = std::make_unique<KTabbedContainerDesign> (container);
        canvas.addAndMakeVisible (*design);
        design->setBounds (10, 10, 300, 200);
        design->updateTabbedContainer();
        design->setLiveMode (false);

        manager = std::make_unique<TabManager> (container);
        manager->setSize (400, 300);
        settle();
    }

    void TearDown() override
    {
        // Both components go before the base class tears down. Left to the member destructors,
        // they would outlive that step.
        manager.reset();
        design.reset();
        ControlDesignFixture::TearDown();
    }

    /** Lets the selector's and the editor's asynchronous notifications arrive: a marker that posts
        itself on once runs after them and after what they post. */
    static void settle()
    {
        // Shared with the callbacks, so one still queued when this returns has a valid flag to
        // write to.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync (
            [delivered] { juce::MessageManager::callAsync ([delivered] { delivered->store (true); }); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    void select (int index)
    {
        manager->getTabSelector().setSelectedItemIndex (index, juce::sendNotificationAsync);
        settle();
    }

    void type (const juce::KeyPress& key)
    {
        // Handing the key straight to the editor avoids depending on keyboard focus.
        manager->getNameEditor().keyPressed (key);
        settle();
    }

    juce::StringArray shownTabs() const { return design->getTabView()->getTabNames(); }
    juce::ValueTree tabsNode() const { return container.getChildWithName (IDs::TABS); }
    KUndoManager& undo() { return *KUndoManager::getInstance(); }

    FakeDesignCanvas canvas;
    // A ValueTree is a handle to a shared node, so the fixture, the design and the manager all see
    // the same data.
    juce::ValueTree container;
    std::unique_ptr<KTabbedContainerDesign> design;
    std::unique_ptr<TabManager> manager;
};
} // namespace

TEST_F (TabManagerTest, OpensOnTheFirstPageWithItsColours)
{
    open (3);
    EXPECT_EQ (selectorTexts (manager->getTabSelector()),
               juce::StringArray ({ "Page 1", "Page 2", "Page 3" }));
    // Item ids count from 1, while the indices passed to select() count from 0.
    EXPECT_EQ (manager->getTabSelector().getSelectedId(), 1);
    EXPECT_EQ (manager->getNameEditor().getText(), "Page 1");
    EXPECT_EQ (manager->getTabColour(), juce::Colour (0xff303000));
    EXPECT_EQ (manager->getContentColour(), juce::Colour (0xff101010));

    select (2);
    EXPECT_EQ (manager->getNameEditor().getText(), "Page 3");
    EXPECT_EQ (manager->getContentColour(), juce::Colour (0xff101012));

    // Looking writes nothing.
    EXPECT_FALSE (undo().canUndo()) << undo().getUndoDescription();
}

TEST_F (TabManagerTest, EachKeystrokeIsOneStepAndTheContainerShowsItAtOnce)
{
    open (3);
    select (1);
    // With the caret at the end the letters are appended: "Page 2a", "Page 2ab", "Page 2abc".
    manager->getNameEditor().moveCaretToEnd();

    for (const auto c : juce::String ("abc"))
        type (juce::KeyPress ((int) c, juce::ModifierKeys(), c));

    EXPECT_EQ (tabsNode().getChild (1)[IDs::tabName].toString(), "Page 2abc");
    EXPECT_EQ (shownTabs()[1], "Page 2abc");
    EXPECT_EQ (manager->getTabSelector().getText(), "Page 2abc");
    // Three equal entries show that the keystrokes are not merged, so the undo below takes back
    // the "c" alone.
    EXPECT_EQ (
        undo().getUndoDescriptions(),
        juce::StringArray ({ "Change Tab Properties", "Change Tab Properties", "Change Tab Properties" }));

    undo().undo();
    EXPECT_EQ (shownTabs()[1], "Page 2ab");
}

TEST_F (TabManagerTest, AnEmptyNameWritesTheDefaultName)
{
    open (3);
    select (1);
    manager->getNameEditor().selectAll();
    type (juce::KeyPress (juce::KeyPress::backspaceKey));

    // The default name counts from 1, so the page at index 1 becomes "Tab 2". The selection has to
    // survive the change of the item's text.
    EXPECT_EQ (tabsNode().getChild (1)[IDs::tabName].toString(), "Tab 2");
    EXPECT_EQ (selectorTexts (manager->getTabSelector())[1], "Tab 2");
    EXPECT_EQ (manager->getTabSelector().getSelectedItemIndex(), 1);
    EXPECT_EQ (shownTabs()[1], "Tab 2");
}

TEST_F (TabManagerTest, AddTabSelectsTheNewPageAndOneUndoRemovesIt)
{
    open (3);
    manager->getAddTabButton().triggerClick();
    settle();

    ASSERT_EQ (tabsNode().getNumChildren(), 4);
    const auto added = tabsNode().getChild (3);
    EXPECT_EQ (added[IDs::tabName].toString(), "New Tab");
    EXPECT_EQ (added[IDs::tabColor].toString(), "ff222222");
    EXPECT_EQ (added[IDs::tabContentColor].toString(), "ff1a1a1a");
    EXPECT_EQ (added[IDs::tabId].toString().length(), 32);
    EXPECT_TRUE (added[IDs::tabId].toString().containsOnly ("0123456789abcdef"));

    EXPECT_EQ (manager->getTabSelector().getSelectedItemIndex(), 3);
    EXPECT_EQ (manager->getTabSelector().getText(), "New Tab");
    EXPECT_EQ (manager->getNameEditor().getText(), "New Tab");
    EXPECT_EQ (shownTabs()[3], "New Tab");

    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("Add New Tab"));
    undo().undo();
    EXPECT_EQ (tabsNode().getNumChildren(), 3);
    EXPECT_EQ (shownTabs().size(), 3);
    // Nothing is left after one undo, so selecting the new page and filling the editor added no
    // steps of their own.
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (TabManagerTest, RemoveTabSelectsTheNeighbourAndKeepsTheLastPage)
{
    open (4);

    // Removing the last of four pages moves the selection back from 3 to 2. Removing the first of
    // the remaining three keeps index 0, which is now "Page 2".
    const struct
    {
        int selected, expectedSelection;
        const char* expectedFirst;
    } cases[] = { { 3, 2, "Page 1" }, { 0, 0, "Page 2" } };

    for (const auto& c : cases)
    {
        select (c.selected);
        manager->getRemoveTabButton().triggerClick();
        settle();

        EXPECT_EQ (manager->getTabSelector().getSelectedItemIndex(), c.expectedSelection) << c.selected;
        EXPECT_EQ (shownTabs()[0], c.expectedFirst) << c.selected;
        EXPECT_EQ (shownTabs().size(), tabsNode().getNumChildren());
    }

    EXPECT_EQ (selectorTexts (manager->getTabSelector()), juce::StringArray ({ "Page 2", "Page 3" }));
    EXPECT_EQ (manager->getNameEditor().getText(), "Page 2");
    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ({ "Remove Tab", "Remove Tab" }));

    undo().undo();
    // The page returns to its old place at the front and is not appended.
    EXPECT_EQ (shownTabs(), juce::StringArray ({ "Page 1", "Page 2", "Page 3" }));

    // The last page stays.
    undo().clearUndoHistory();
    // Three pages get three removals. Each select() also pumps the loop, which delivers the click
    // before it. Two removals succeed and the third leaves the page alone, hence two undo steps.
    select (0);
    manager->getRemoveTabButton().triggerClick();
    select (0);
    manager->getRemoveTabButton().triggerClick();
    select (0);
    manager->getRemoveTabButton().triggerClick();
    settle();
    EXPECT_EQ (tabsNode().getNumChildren(), 1);
    EXPECT_EQ (undo().getUndoDescriptions().size(), 2);
}

TEST_F (TabManagerTest, AContainerWithoutTabsGetsAnEmptyListAndEditsNothing)
{
    // open() is not called, so there is no design here. The bare container has no TABS child; the
    // manager adds one, and the undo history stays empty even so.
    container = juce::ValueTree (IDs::TABBEDCONTAINER);
    manager = std::make_unique<TabManager> (container);
    manager->setSize (400, 300);
    settle();

    EXPECT_TRUE (container.getChildWithName (IDs::TABS).isValid());
    EXPECT_EQ (manager->getTabSelector().getNumItems(), 0);
    type (juce::KeyPress ('x', juce::ModifierKeys(), 'x'));
    manager->getRemoveTabButton().triggerClick();
    settle();
    EXPECT_EQ (container.getChildWithName (IDs::TABS).getNumChildren(), 0);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (TabManagerTest, AColourPickedInTheCallOutIsWrittenAndShownInItsSwatch)
{
    open (2);
    select (1);
    canvas.addAndMakeVisible (*manager);
    canvas.addToDesktop (0);
    canvas.setVisible (true);

    manager->getContentColourButton().triggerClick();
    settle();

    juce::ColourSelector* selector = nullptr;

    // The call-out box is looked up among the desktop's own components, and the colour selector
    // among the box's direct children.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && selector == nullptr; ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* found = dynamic_cast<juce::ColourSelector*> (child))
                    selector = found;

    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getName(), "ContentColor");
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff101011));

    selector->setCurrentColour (juce::Colour (0x80ff0000));
    settle();

    EXPECT_EQ (tabsNode().getChild (1)[IDs::tabContentColor].toString(), "80ff0000");
    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("Change Tab Properties"));
    EXPECT_EQ (manager->getContentColour(), juce::Colour (0x80ff0000));

    // The half-transparent colour lets the checkerboard show: its squares differ.
    const auto image = snapshot (*manager);
    // Two points in one row, 2 and 7 pixels from the left edge, fall on neighbouring squares. An
    // opaque fill would make them equal. More red than green in both shows the picked colour lying
    // over the pattern.
    const auto swatch = TabManager::swatchBoundsFor (manager->getContentColourButton());
    const auto evenSquare = image.getPixelAt (swatch.getX() + 2, swatch.getY() + 2);
    const auto oddSquare = image.getPixelAt (swatch.getX() + 7, swatch.getY() + 2);
    EXPECT_NE (evenSquare.getARGB(), oddSquare.getARGB());
    EXPECT_GT (evenSquare.getRed(), evenSquare.getGreen());
    EXPECT_GT (oddSquare.getRed(), oddSquare.getGreen());

    juce::PopupMenu::dismissAllActiveMenus();
    // Counting down keeps the remaining indices valid if a box leaves the desktop during the loop.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();

    // Pending dismissals are delivered while the manager and the canvas are still in place.
    settle();
    canvas.removeChildComponent (manager.get());
    canvas.removeFromDesktop();
}
