/*
 * Checks how KPanelSwitcherDesign turns the lists in its node into a drop-down, and how a choice
 * there shows one panel and hides the others through the canvas. A test adds a switcher node under
 * gui, wraps it in a design and places it on a fake canvas, which records the show and hide calls.
 * Attaching to the canvas already produces such calls, so tests that look at a later choice empty
 * the record first. The last tests run the manager that edits the name and label lists, whose
 * writes reach the open drop-down through the shared node.
 */
#include "GUI/KPanelSwitcherDesign.h"
#include "GUI/PanelSwitcherManager.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using PanelCalls = std::vector<std::pair<juce::String, bool>>;

using MenuRecordingSwitcher = MenuRecording<KPanelSwitcherDesign>;

// Records requests to duplicate and counts drags. The switcher moves through its node, so the drag
// count is expected to stay at 0.
struct RecordingSwitcherListener : KPanelSwitcherDesign::Listener
{
    void duplicateRequested (int compIndex) override { duplicates.push_back (compIndex); }
    void componentDragged (int, juce::Point<int>, bool) override { ++drags; }

    std::vector<int> duplicates;
    int drags = 0;
};

/** The drop-down's items: "[heading]", "---" for a separator, "label#id". */
juce::String describeSwitcherItems (KDropDown& box)
{
    juce::StringArray items;

    // Reads the root menu, not the box's item list, because headings and separators exist only in
    // the menu.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            items.add ("---");
        else if (item.isSectionHeader)
            items.add ("[" + item.text + "]");
        else
            items.add (item.text + "#" + juce::String (item.itemID));
    }

    return items.joinIntoString ("|");
}

juce::TextButton* findSwitcherManagerButton (juce::Component& parent, const juce::String& text)
{
    // Looks at direct children only and compares the whole text, so the arrows in "Add >>" have to
    // be given too; returns null if nothing matches.
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

/** Clicks through the button's own (posted) click and lets it arrive. */
void clickSwitcherManagerButton (juce::Component& manager, const juce::String& text)
{
    auto* button = findSwitcherManagerButton (manager, text);
    // A fatal assertion leaves just this helper, so the calling test carries on after a missing
    // button.
    ASSERT_NE (button, nullptr) << text;
    button->triggerClick();
    // Without running the message loop the posted click would still be waiting when the caller
    // checks its effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

class KPanelSwitcherDesignTest : public ControlDesignFixture
{
protected:
    KPanelSwitcherDesignTest()
        : ControlDesignFixture ("panel-switcher-design")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        canvas = std::make_unique<FakeDesignCanvas>();
        canvas->setVisible (true);
    }

    void TearDown() override
    {
        // The switchers sit on the canvas and were given the listener's address, so they are
        // destroyed before the canvas.
        switchers.clear();
        canvas.reset();
        // There is one shared undo manager, so entries left in it would otherwise outlive the test
        // that made them.
        KUndoManager::getInstance()->clearUndoHistory();
        ControlDesignFixture::TearDown();
    }

    // Builds a switcher at (20, 30) with a size of 160 x 46. The given properties are set last and
    // so can override these values, and nothing is recorded for undo.
    juce::ValueTree addSwitcherNode (std::initializer_list<std::pair<juce::Identifier, juce::var>> props,
                                     int compIndex = 3)
    {
        juce::ValueTree n (IDs::PanelSwitcher);
        n.setProperty (IDs::compIndex, compIndex, nullptr);
        n.setProperty (IDs::x, 20, nullptr);
        n.setProperty (IDs::y, 30, nullptr);
        n.setProperty (IDs::w, 160, nullptr);
        n.setProperty (IDs::h, 46, nullptr);

        for (const auto& [id, value] : props)
            n.setProperty (id, value, nullptr);

        gui.appendChild (n, nullptr);
        return n;
    }

    juce::ValueTree addContainerNode (const juce::String& panelId, const juce::String& title,
                                      const juce::Identifier& type = IDs::PanelContainer)
    {
        juce::ValueTree n (type);
        n.setProperty (IDs::panelId, panelId, nullptr);

        // An empty title leaves the property out altogether, which differs from storing an empty
        // text.
        if (title.isNotEmpty())
            n.setProperty (IDs::title, title, nullptr);

        gui.appendChild (n, nullptr);
        return n;
    }

    /** A design on the canvas, placed as its node says (the canvas's layout pass). */
    MenuRecordingSwitcher& addSwitcher (const juce::ValueTree& n)
    {
        auto& design = *switchers.emplace_back (std::make_unique<MenuRecordingSwitcher> (n));
        design.addListener (&listener);
        // This is the first attachment, so a non-empty list makes the canvas record its show and
        // hide calls here.
        canvas->addAndMakeVisible (design);
        // The design does not place itself, so without this call it would keep empty bounds and
        // have no area for edge zones or a title strip.
        design.setBounds ((int) n[IDs::x], (int) n[IDs::y], (int) n[IDs::w], (int) n[IDs::h]);
        return design;
    }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    std::unique_ptr<FakeDesignCanvas> canvas;
    std::vector<std::unique_ptr<MenuRecordingSwitcher>> switchers;
    RecordingSwitcherListener listener;
};

//==============================================================================
TEST_F (KPanelSwitcherDesignTest, EntryListsParseIntoNamesAndItems)
{
    // Flat labels are matched to names by position before empty names are dropped. With "A,,B" and
    // "First,x,Third", x belongs to the empty name and disappears with it, so B gets "Third"; a
    // missing or blank label falls back to the name.
    struct Case
    {
        const char *groups, *names, *labels;
        juce::StringArray expectedNames;
        const char* expectedItems;
    };

    const auto placeholder = KPanelSwitcherDesign::placeholderItem + "#1";
    // In the grouped form | separates groups, a colon ends the heading and commas separate names.
    // The ids run on across the groups, so in the first case Kit is 3. Text without a colon, such
    // as "Lead, Pad", yields no names and leaves the placeholder, while an empty heading keeps its
    // names but shows no heading line. Quoted names keep their quotes and the comma inside them.
    const Case cases[] = {
        { "Synths: Lead, Pad | Drums:Kit",
          "",
          "",
          { "Lead", "Pad", "Kit" },
          "[Synths]|Lead#1|Pad#2|---|[Drums]|Kit#3" },
        { "Lead, Pad", "", "", {}, placeholder.toRawUTF8() },
        { ": Lead", "", "", { "Lead" }, "Lead#1" },
        { ": A | B: C", "", "", { "A", "C" }, "A#1|[B]|C#2" }, // no separator before the first heading
        { "", "A,,B", "First,x,Third", { "A", "B" }, "First#1|Third#2" },
        { "", "A,,B", "First", { "A", "B" }, "First#1|B#2" },
        { "", " A , B ", " , Second ", { "A", "B" }, "A#1|Second#2" },
        { "G: X", "A,B", "One,Two", { "X" }, "[G]|X#1" }, // groups hide the flat list
        { "", "\"a,b\",C", "", { "\"a,b\"", "C" }, "\"a,b\"#1|C#2" },
        { "  ", "", "", {}, placeholder.toRawUTF8() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.groups) + " / " + c.names + " / " + c.labels);
        auto n = addSwitcherNode (
            { { IDs::panelGroups, c.groups }, { IDs::panelNames, c.names }, { IDs::panelLabels, c.labels } });

        // Both outputs start with old content, so the comparison fails if the parser appends
        // instead of replacing.
        juce::StringArray names{ "stale" };
        std::vector<KPanelSwitcherDesign::PanelEntry> entries (3);
        KPanelSwitcherDesign::parsePanelEntries (n, names, entries);
        EXPECT_EQ (names, c.expectedNames);

        for (const auto& entry : entries)
            EXPECT_EQ (entry.nameIndex, entry.isHeading ? -1 : names.indexOf (entry.name));

        KPanelSwitcherDesign design (n);
        ASSERT_NE (design.getDropDown(), nullptr);
        EXPECT_EQ (describeSwitcherItems (*design.getDropDown()), c.expectedItems);
        // The placeholder has id 1 as well, but it is shown unselected, so the selected id is 0
        // when there are no names.
        EXPECT_EQ (design.getDropDown()->getSelectedId(), c.expectedNames.isEmpty() ? 0 : 1);
    }
}

TEST_F (KPanelSwitcherDesignTest, AChoiceShowsItsContainerAndHidesTheOthersListed)
{
    auto n = addSwitcherNode ({ { IDs::panelGroups, "Synths: Lead, Pad | Drums:Kit" } });
    auto& design = addSwitcher (n);
    // Drops the calls made by the first attachment.
    canvas->panels.clear();

    // While designing the drop-down leaves the clicks to the wrapper.
    EXPECT_FALSE (takesClicks (*design.getDropDown()));
    design.setLiveMode (true);
    EXPECT_TRUE (takesClicks (*design.getDropDown()));

    // The synchronous notification runs the change handler before this returns, so the calls can
    // be checked at once.
    design.getDropDown()->setSelectedId (3, juce::sendNotificationSync);
    // Id 3 is the third name, Kit. Every listed name gets a call, in list order and across both
    // groups, so hiding does not depend on what was visible before.
    EXPECT_EQ (canvas->panels, (PanelCalls{ { "Lead", false }, { "Pad", false }, { "Kit", true } }));

    canvas->panels.clear();
    // Going back to 1 is a real change because 3 is selected; JUCE sends no notification for an id
    // that is already selected.
    design.getDropDown()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (canvas->panels, (PanelCalls{ { "Lead", true }, { "Pad", false }, { "Kit", false } }));

    // Test mode alone also hands the clicks to the drop-down.
    design.setLiveMode (false);
    design.setTestMode (true);
    // Live mode is off at this point, so either mode is enough on its own.
    EXPECT_TRUE (takesClicks (*design.getDropDown()));
    design.setTestMode (false);
    EXPECT_FALSE (takesClicks (*design.getDropDown()));

    // The placeholder of an empty list does nothing, and neither does a choice off a canvas.
    auto empty = addSwitcherNode ({}, 4);
    auto& emptyDesign = addSwitcher (empty);
    canvas->panels.clear();
    // The placeholder starts unselected, so this is a change that does notify, but there is no
    // name to pass to the canvas.
    emptyDesign.getDropDown()->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (canvas->panels.empty());

    KPanelSwitcherDesign loose (addSwitcherNode ({ { IDs::panelNames, "A,B" } }, 5));
    loose.getDropDown()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (canvas->panels.empty());
}

TEST_F (KPanelSwitcherDesignTest, FirstAttachmentShowsTheFirstPanelOnce)
{
    auto n = addSwitcherNode ({ { IDs::panelNames, "A,,B" } });
    auto& design = addSwitcher (n);
    // The first name is shown and the rest hidden as soon as the design gets its parent; the empty
    // name between the commas gets no call.
    EXPECT_EQ (canvas->panels, (PanelCalls{ { "A", true }, { "B", false } }));

    canvas->panels.clear();
    canvas->removeChildComponent (&design);
    // A second attachment must not repeat the calls, or re-adding the design would undo the user's
    // choice of panel.
    canvas->addAndMakeVisible (design);
    EXPECT_TRUE (canvas->panels.empty());

    // A first parent that is no canvas uses up the attachment; an empty list shows nothing.
    juce::Component holder;
    KPanelSwitcherDesign elsewhere (addSwitcherNode ({ { IDs::panelNames, "A" } }, 6));
    // The plain component is the first parent, so the later move to the canvas no longer counts as
    // the first attachment.
    holder.addAndMakeVisible (elsewhere);
    holder.removeChildComponent (&elsewhere);
    canvas->addAndMakeVisible (elsewhere);
    addSwitcher (addSwitcherNode ({}, 7));
    EXPECT_TRUE (canvas->panels.empty());
    // The design is a local, while the canvas lives until TearDown, so it is taken off before it
    // goes out of scope.
    canvas->removeChildComponent (&elsewhere);
}

TEST_F (KPanelSwitcherDesignTest, SizesFallBackAndAreWrittenAsUndoableChanges)
{
    juce::ValueTree old (IDs::PanelSwitcher);
    old.setProperty (IDs::width, 300, nullptr);
    old.setProperty (IDs::height, 60, nullptr);
    gui.appendChild (old, nullptr);

    // Opens a transaction before the constructor runs, so the sizes it writes can be undone by
    // themselves.
    beginUndoTransaction ("Load");
    KPanelSwitcherDesign design (old);
    EXPECT_EQ ((int) old[IDs::w], 300);
    EXPECT_EQ ((int) old[IDs::h], 60);
    // A missing property also reads as 0, so this holds whether or not x was written.
    EXPECT_EQ ((int) old[IDs::x], 0);

    undo().undo();
    // Undo removes the two sizes again and does not set them to 0, since the node had neither
    // before.
    EXPECT_FALSE (old.hasProperty (IDs::w));
    EXPECT_FALSE (old.hasProperty (IDs::h));

    juce::ValueTree bare (IDs::PanelSwitcher);
    gui.appendChild (bare, nullptr);
    KPanelSwitcherDesign bareDesign (bare);
    EXPECT_EQ ((int) bare[IDs::w], KPanelSwitcherDesign::defaultWidth);
    EXPECT_EQ ((int) bare[IDs::h], KPanelSwitcherDesign::defaultHeight);

    // The wrapper leaves its own bounds to the canvas.
    EXPECT_EQ (bareDesign.getBounds(), juce::Rectangle<int>());
}

TEST_F (KPanelSwitcherDesignTest, ListedPropertiesRebuildTheDropDownAndTitleStrip)
{
    auto n = addSwitcherNode (
        { { IDs::panelNames, "A,B" }, { IDs::bgColor, "" }, { IDs::textColor, "ff00ff00" } });
    auto& design = addSwitcher (n);
    auto* box = design.getDropDown();
    // The stored colour is an empty text, so the default applies, just as for the outline, which
    // has no colour stored. The text colour shows the accepted form: eight hex digits with alpha
    // first.
    EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff222222u);
    EXPECT_EQ (box->findColour (juce::ComboBox::textColourId).getARGB(), 0xff00ff00u);
    EXPECT_EQ (box->findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff888888u);
    EXPECT_EQ (box->getBounds(), design.getLocalBounds());

    design.setLiveMode (true);
    // Moves the selection off the first item, so that a rebuild can be recognised by its return to
    // 1.
    box->setSelectedId (2, juce::sendNotificationSync);
    canvas->panels.clear();

    // Position and visibility are the canvas's business.
    n.setProperty (IDs::x, 40, nullptr);
    n.setProperty (IDs::visible, false, nullptr);
    // The same address means that the drop-down was not rebuilt.
    EXPECT_EQ (design.getDropDown(), box);

    n.setProperty (IDs::bgColor, "ff123456", nullptr);
    // A changed colour replaces the whole drop-down, so a pointer to the old one must not be used
    // any more; it is fetched again on the next line.
    ASSERT_NE (design.getDropDown(), box);
    box = design.getDropDown();
    EXPECT_EQ (box->getSelectedId(), 1);
    EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff123456u);
    EXPECT_TRUE (takesClicks (*box)); // still live
    // The rebuilt drop-down goes back to the first item without telling the canvas, so the panel
    // shown does not change.
    EXPECT_TRUE (canvas->panels.empty());

    n.setProperty (IDs::categoryTitle, "Synths", nullptr);
    // The title strip takes 18 of the 46 rows and leaves 28 for the drop-down.
    EXPECT_EQ (design.getDropDown()->getBounds(), juce::Rectangle<int> (0, 18, 160, 28));

    // The title is drawn in the text colour above the drop-down.
    design.getDropDown()->setVisible (false);
    // The drop-down uses the same text colour; as it is hidden, green pixels must come from the
    // title.
    const auto image = snapshot (design);
    bool green = false;

    // Stops at the first clearly green pixel in the strip; the limits leave room for the softened
    // edges of the letters.
    for (int x = 0; x < 60 && ! green; ++x)
        for (int y = 0; y < 18 && ! green; ++y)
            green = image.getPixelAt (x, y).getGreen() > 200 && image.getPixelAt (x, y).getRed() < 60;

    EXPECT_TRUE (green);

    n.setProperty (IDs::categoryTitle, "", nullptr);
    EXPECT_EQ (design.getDropDown()->getBounds(), design.getLocalBounds());
}

TEST_F (KPanelSwitcherDesignTest, PressesMoveThroughTheNodeEvenWhileLive)
{
    auto n = addSwitcherNode ({ { IDs::panelNames, "A" }, { IDs::categoryTitle, "Pick" } }, 8);
    auto& design = addSwitcher (n);
    design.setLiveMode (true);

    // A press on the title strip still selects and moves, as one undo step.
    design.mouseDown (pressAt (design, { 80.0f, 8.0f }));
    EXPECT_EQ (canvas->selections, (std::vector<std::pair<int, bool>>{ { 8, false } }));
    // The pointer goes from (80, 8) to (90, 13), so the node's position changes from (20, 30) to
    // (30, 35).
    design.mouseDrag (mouseEvent (design, juce::Point<int> (90, 13), juce::Point<int> (80, 8)));
    EXPECT_EQ ((int) n[IDs::x], 30);
    EXPECT_EQ ((int) n[IDs::y], 35);
    EXPECT_EQ (design.getPosition(), juce::Point<int> (20, 30)); // the canvas moves it, not the wrapper
    EXPECT_EQ (listener.drags, 0);
    EXPECT_EQ (undo().getUndoDescription(), "Moving Dropdown+");

    undo().undo();
    EXPECT_EQ ((int) n[IDs::x], 20);

    // Edge zones show the left-right cursor, the centre the normal one.
    design.mouseMove (pressAt (design, { 1.0f, 23.0f }));
    EXPECT_TRUE (design.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
    // Row 44 of 46 is in the bottom edge zone, which shows the same left-right cursor as the
    // sides.
    design.mouseMove (pressAt (design, { 80.0f, 44.0f }));
    EXPECT_TRUE (design.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
    design.mouseMove (pressAt (design, { 80.0f, 23.0f }));
    EXPECT_TRUE (design.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (KPanelSwitcherDesignTest, MenuIsTheSameEveryTimeAndItsResultsAct)
{
    auto n = addSwitcherNode ({}, 5);
    auto& design = addSwitcher (n);

    // Opening the menu twice shows that it is built from scratch and does not collect items from
    // the time before.
    for (int i = 0; i < 2; ++i)
    {
        design.mouseDown (pressAt (design, { 40.0f, 20.0f }, rightButton));
        EXPECT_EQ (menuItemTexts (design.lastMenu), "Dropdown+ Actions:|Panel Switcher Manager...|Duplicate "
                                                    "Dropdown+|Remove Dropdown+|Move to Layer");
        // The ids do not follow the display order: the manager comes first but has id 3. The
        // heading and the item that opens the layer sub-menu both have 0.
        EXPECT_EQ (menuItemIds (design.lastMenu), (std::vector<int>{ 0, 3, 1, 2, 0 }));
        EXPECT_EQ (countSubMenus (design.lastMenu), 1);
    }

    design.handleMenuResult (0);
    // Layer results start at 1000, so 1001 asks for layer index 1; the 0 before it does nothing.
    design.handleMenuResult (1001);
    EXPECT_EQ (canvas->layerMoves, (std::vector<std::pair<int, int>>{ { 5, 1 } }));

    // Duplicate asks the listening canvas for a copy, as every other design does.
    design.handleMenuResult (1);
    EXPECT_EQ (listener.duplicates, (std::vector<int>{ 5 }));

    // Remove takes the node out at once; undo cannot bring it back.
    beginUndoTransaction ("Before");
    // Puts an undoable change into the history first, so that the final check shows the removal
    // emptied it and not merely that it was empty all along.
    gui.setProperty (IDs::selectedComp, 5, &undo());
    design.handleMenuResult (2);
    EXPECT_FALSE (n.getParent().isValid());
    EXPECT_FALSE (undo().canUndo());
}

//==============================================================================
TEST_F (KPanelSwitcherDesignTest, ManagerOpensModallyAndCloses)
{
    // Runs the real modal loop and arranges for it to be closed from inside, recording what the
    // window looked like on the way.
    struct ManagerDialogs : FakeDialogs
    {
        int runModalWindow (juce::DialogWindow& window) override
        {
            titles.add (window.getName());
            size = window.getBounds().getWidth();
            resizable = window.isResizable();
            // A cast to a reference throws if the window has another type, so the manager is not
            // read from a wrong window.
            manager = dynamic_cast<PanelSwitcherManagerWindow&> (window).getManager();
            safeWindow = &window;

            // Posted before the loop starts and therefore delivered inside it. The SafePointer
            // covers a manager that has been deleted by then.
            juce::MessageManager::callAsync (
                [m = juce::Component::SafePointer<juce::Component> (manager)]
                {
                    if (m != nullptr)
                        if (auto* close = findSwitcherManagerButton (*m, "Close"))
                            close->triggerClick();
                });
            // Ends the loop with -1 if the Close click has no effect, so the test fails after five
            // seconds and does not hang. In a normal run the window is gone by then and the
            // pointer is null.
            juce::Timer::callAfterDelay (5000,
                                         [w = safeWindow]
                                         {
                                             if (w != nullptr)
                                                 w->exitModalState (-1);
                                         });
            return result = window.runModalLoop();
        }

        // Starts at -2, which neither closing way returns, so a loop that did not run can be told
        // from one that was closed.
        int size = 0, result = -2;
        bool resizable = false;
        PanelSwitcherManager* manager = nullptr;
        juce::Component::SafePointer<juce::DialogWindow> safeWindow;
    } dialogs;

    addContainerNode ("p1", "Lead");
    auto n = addSwitcherNode ({});
    auto& design = addSwitcher (n);

    // Returns only after the posted click has closed the window, so the results can be read
    // straight away.
    design.handleMenuResult (KPanelSwitcherDesign::managerResult);
    EXPECT_EQ (dialogs.titles, juce::StringArray ("Panel Switcher Manager"));
    EXPECT_EQ (dialogs.size, PanelSwitcherManagerWindow::initialWidth);
    EXPECT_TRUE (dialogs.resizable);
    EXPECT_EQ (dialogs.result, 0);
    EXPECT_EQ (dialogs.safeWindow, nullptr); // deleted when dismissed

    // Without a GUI node above the switcher nothing opens.
    juce::ValueTree other (IDs::LAYERS);
    juce::ValueTree orphan (IDs::PanelSwitcher);
    other.appendChild (orphan, nullptr);
    KPanelSwitcherDesign loose (orphan);
    loose.handleMenuResult (KPanelSwitcherDesign::managerResult);
    EXPECT_EQ (dialogs.titles.size(), 1);

    // The window's close button hides it, which ends a modal run.
    PanelSwitcherManagerWindow window (std::make_unique<PanelSwitcherManager> (n, gui));
    window.setVisible (true);
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
}

TEST_F (KPanelSwitcherDesignTest, ManagerButtonsWriteNamesAndLabels)
{
    // The titles cover several cases at once: capitals and small letters, one title used twice,
    // one that equals an assigned name, a blank one, and a node of type Panel without any title.
    addContainerNode ("p1", "Zeta");
    addContainerNode ("p2", "alpha");
    addContainerNode ("p3", "A");
    addContainerNode ("p4", "Beta");
    addContainerNode ("p5", "Beta");
    addContainerNode ("p6", "   ");
    addContainerNode ("old", "", IDs::Panel);

    auto n = addSwitcherNode ({ { IDs::panelNames, "A,,B" }, { IDs::panelLabels, "First,x" } });
    auto& design = addSwitcher (n);
    design.setLiveMode (true);

    PanelSwitcherManager manager (n, gui);
    manager.setSize (560, 420);
    EXPECT_EQ (manager.getAssigned(), juce::StringArray ("A", "B"));
    // The label x belongs to the empty second name and is dropped with it; B has no label and so
    // shows its own name.
    EXPECT_EQ (manager.getAssignedLabels(), juce::StringArray ("First", "B"));
    // A is missing because it is already assigned, Beta appears once despite two containers, and
    // the order ignores case. The blank and the untitled node lead to no more than one "Panel".
    EXPECT_EQ (manager.getAvailable(), juce::StringArray ("alpha", "Beta", "Panel", "Zeta"));

    // Nothing selected: nothing written.
    for (const auto* text : { "Add >>", "<< Remove", "Move Up", "Move Down" })
        clickSwitcherManagerButton (manager, text);

    // Still the original text with its empty entry, so a button without a selection does not even
    // tidy the list.
    EXPECT_EQ (n[IDs::panelNames].toString(), "A,,B");

    // Row 1 of the available list is Beta.
    manager.getAvailableList().selectRow (1);
    clickSwitcherManagerButton (manager, "Add >>");
    // The first real change writes the lists in cleaned form: the empty name is gone and each name
    // has a label, with the name itself standing in where none was given.
    EXPECT_EQ (n[IDs::panelNames].toString(), "A,B,Beta");
    EXPECT_EQ (n[IDs::panelLabels].toString(), "First,B,Beta");
    EXPECT_EQ (manager.getAvailable(), juce::StringArray ("alpha", "Panel", "Zeta"));
    // The design noticed the write to its node and rebuilt its items without a call from the
    // manager.
    EXPECT_EQ (describeSwitcherItems (*design.getDropDown()), "First#1|B#2|Beta#3");

    manager.getAssignedList().selectRow (2);
    clickSwitcherManagerButton (manager, "Move Up");
    EXPECT_EQ (n[IDs::panelNames].toString(), "A,Beta,B");
    EXPECT_EQ (n[IDs::panelLabels].toString(), "First,Beta,B");
    // The selection follows the moved name from row 2 to row 1, so repeated presses keep moving
    // the same entry.
    EXPECT_EQ (manager.getAssignedList().getSelectedRow(), 1);

    manager.getAssignedList().selectRow (0);
    clickSwitcherManagerButton (manager, "Move Up"); // already first
    EXPECT_EQ (n[IDs::panelNames].toString(), "A,Beta,B");
    clickSwitcherManagerButton (manager, "Move Down");
    // A and Beta change places, and the selected row goes from 0 to 1 with A.
    EXPECT_EQ (n[IDs::panelNames].toString(), "Beta,A,B");
    EXPECT_EQ (manager.getAssignedList().getSelectedRow(), 1);

    manager.getAssignedList().selectRow (1);
    clickSwitcherManagerButton (manager, "<< Remove");
    EXPECT_EQ (n[IDs::panelNames].toString(), "Beta,B");
    // The label "First" is removed together with A, so names and labels stay in step.
    EXPECT_EQ (n[IDs::panelLabels].toString(), "Beta,B");
    EXPECT_EQ (manager.getAvailable(), juce::StringArray ("A", "alpha", "Panel", "Zeta"));

    // The writes carry no undo and leave the grouped list alone.
    EXPECT_FALSE (undo().canUndo());
    EXPECT_FALSE (n.hasProperty (IDs::panelGroups));

    // A title with a comma goes out as one name and comes back as two.
    addContainerNode ("p7", "x, y");
    // A new manager is made so that its list of available titles is read after this container was
    // added.
    PanelSwitcherManager second (n, gui);
    second.getAvailableList().selectRow (second.getAvailable().indexOf ("x, y"));
    clickSwitcherManagerButton (second, "Add >>");
    // Another new manager reads the list from the node, where the comma inside "x, y" now acts as
    // a separator.
    EXPECT_EQ (PanelSwitcherManager (n, gui).getAssigned(), juce::StringArray ("Beta", "B", "x", "y"));
}
} // namespace
