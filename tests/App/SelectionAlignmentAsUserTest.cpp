/*
 * Aligns, spaces and restacks three knobs on the designer canvas through the toolbar, the Edit
 * menu and the undo key, then checks the positions and layers that result. The fixture builds the
 * main component in a desktop window and adds the knobs; the tests select them, run a command and
 * compare the coordinates that xs() and ys() read back from the knobs' value trees. Undo steps
 * live in the KUndoManager singleton, which outlasts a single test, so the fixture clears it
 * before and after.
 */
#include "App/MainComponent.h"
#include "Canvas/GUIView.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// A click follows the pointer across the whole display, so it runs where no other window is.
[[maybe_unused]] const bool selectionAlignmentOwnDisplay =
    TestSupport::needsOwnDisplay ("SelectionAlignmentAsUser.ThreeKnobsAlignedTopAndSpacedFromTheToolbar");

/** The main component in a window on the designer page with three knobs on its canvas. */
class SelectionAlignmentAsUser : public ::testing::Test
{
protected:
    // The saved app data and the undo history are reset before the main component exists, so it
    // cannot start from what an earlier test left.
    SelectionAlignmentAsUser()
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        window = std::make_unique<DesktopMouseWindow> (*mc, 1500, 900);
        mc->setPage (MainComponent::guiDesignerPage);

        canvas = mc->getGUIDesigner()->getGUIView();

        // A constructor cannot use ASSERT, so a missing canvas is skipped here and each test
        // checks for it first. The x values are 150 and 200 apart: uneven, so that spacing the
        // knobs has something to change.
        if (canvas != nullptr)
            for (auto p : { juce::Point<int> (300, 100), { 450, 160 }, { 650, 220 } })
                canvas->addKnob (p.x, p.y);
    }

    ~SelectionAlignmentAsUser() override
    {
        // The window refers to the main component and has to go first. The history is cleared
        // after both, so steps recorded up to then are dropped too.
        window = nullptr;
        mc = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    juce::Array<juce::ValueTree> knobs() const { return getComponentNodes (canvas->getGuiNode()); }

    static juce::Point<int> centreOf (const juce::ValueTree& node)
    {
        // Halves are rounded down: x 300 with w 75 gives 337. The point is relative to the canvas,
        // which is the component the clicks name.
        return { (int) node[IDs::x] + (int) node[IDs::w] / 2, (int) node[IDs::y] + (int) node[IDs::h] / 2 };
    }

    juce::Button* toolbarButton (const juce::String& name) const
    {
        for (auto* button : mc->getAlignmentToolbar()->buttons)
            if (button->getName() == name)
                return button;

        return nullptr;
    }

    void clickToolbar (const juce::String& name)
    {
        auto* button = toolbarButton (name);
        ASSERT_NE (button, nullptr) << name;
        // A missing button leaves only this helper, so the calling test goes on and its position
        // checks may fail as well.
        window->click (*button, button->getLocalBounds().getCentre());
    }

    /** Runs the Edit menu's "Align / Order" item of that text. */
    void runEditMenuItem (const juce::String& text)
    {
        // Walks the menu as data and calls the item's action directly; no menu window opens. The
        // line after the loops is reached only when no item has the text.
        auto menu = MainComponentTestAccess::commands (*mc).createEditMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.text != "Align / Order" || item.subMenu == nullptr)
                continue;

            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                if (sub.getItem().text == text)
                {
                    ASSERT_TRUE (sub.getItem().isEnabled) << text;
                    ASSERT_TRUE (sub.getItem().action != nullptr) << text;
                    sub.getItem().action();
                    return;
                }
            }
        }

        FAIL() << "no Edit menu item " << text;
    }

    // One string in node order, such as "300 300 700", so a single comparison covers the knobs and
    // a failure prints their positions together.
    juce::String xs() const
    {
        juce::StringArray result;

        for (const auto& knob : knobs())
            result.add (knob[IDs::x].toString());

        return result.joinIntoString (" ");
    }

    juce::String ys() const
    {
        juce::StringArray result;

        for (const auto& knob : knobs())
            result.add (knob[IDs::y].toString());

        return result.joinIntoString (" ");
    }

    // Declared before the main component that is given a reference to it, so it is destroyed
    // later.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<DesktopMouseWindow> window;
    GUIView* canvas = nullptr;
};
} // namespace

TEST_F (SelectionAlignmentAsUser, ThreeKnobsAlignedTopAndSpacedFromTheToolbar)
{
    ASSERT_NE (canvas, nullptr);
    ASSERT_EQ (knobs().size(), 3);
    const auto startXs = xs();
    const auto firstY = knobs()[0][IDs::y].toString();

    // Click the first knob, Ctrl+click the two others.
    window->click (*canvas, centreOf (knobs()[0]));

    for (int i = 1; i < 3; ++i)
    {
        // The click takes no modifiers of its own, so Ctrl is set in JUCE's global state. It is
        // reset after each click, or the toolbar click further down would count as Ctrl+click too.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
        window->click (*canvas, centreOf (knobs()[i]));
        juce::ModifierKeys::currentModifiers = {};
    }

    ASSERT_EQ (canvas->getSelectedComponentNodes().size(), 3);

    clickToolbar ("Align Top");
    EXPECT_EQ (ys(), firstY + " " + firstY + " " + firstY);
    EXPECT_EQ (xs(), startXs);

    clickToolbar ("Distribute Horizontally");
    const auto nodes = knobs();
    // Free space between neighbours: the next knob's left edge minus this one's right edge.
    // Positions are whole pixels, so 175 free pixels split into 87 and 88, hence the allowed
    // difference of 1.
    const auto gap = [&nodes] (int i)
    { return (int) nodes[i + 1][IDs::x] - ((int) nodes[i][IDs::x] + (int) nodes[i][IDs::w]); };
    EXPECT_EQ (nodes[0][IDs::x].toString(), startXs.upToFirstOccurrenceOf (" ", false, false));
    EXPECT_EQ (nodes[2][IDs::x].toString(), startXs.fromLastOccurrenceOf (" ", false, false));
    EXPECT_LE (std::abs (gap (0) - gap (1)), 1);

    // One Ctrl+Z takes back the spacing only.
    auto* keys = mc->getCommandManager()->getKeyMappings();
    keys->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), mc.get());
    EXPECT_TRUE (TestSupport::waitUntil ([this, startXs] { return xs() == startXs; }));
    EXPECT_EQ (ys(), firstY + " " + firstY + " " + firstY);
}

TEST_F (SelectionAlignmentAsUser, TheEditMenuAlignsAndRestacksTheSelection)
{
    ASSERT_NE (canvas, nullptr);
    ASSERT_EQ (knobs().size(), 3);

    // The flag is false for the first knob, which starts a new selection, and true for the other
    // two, which join it.
    for (int i = 0; i < 3; ++i)
        canvas->selectComponent ((int) knobs()[i][IDs::compIndex], i > 0);

    const auto firstX = knobs()[0][IDs::x].toString();
    runEditMenuItem ("Align Left");
    EXPECT_EQ (xs(), firstX + " " + firstX + " " + firstX);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Align Left");

    // The top layer is the last knob's; the first one's goes above it.
    const auto firstCompIndex = (int) knobs()[0][IDs::compIndex];
    canvas->clearSelection();
    canvas->selectComponent (firstCompIndex, false);
    const auto layerBefore = canvas->getLayerIndexOfComponent (firstCompIndex);
    // Layer 0 is the front. A knob already there would make the restack and its undo impossible to
    // observe.
    ASSERT_NE (layerBefore, 0);
    runEditMenuItem ("Bring to Front");
    EXPECT_EQ (canvas->getLayerIndexOfComponent (firstCompIndex), 0);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Bring to Front");

    // One Ctrl+Z takes back the restack only: the alignment before stays.
    auto* keys = mc->getCommandManager()->getKeyMappings();
    keys->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), mc.get());
    EXPECT_TRUE (TestSupport::waitUntil (
        [this, firstCompIndex, layerBefore]
        { return canvas->getLayerIndexOfComponent (firstCompIndex) == layerBefore; }));
    EXPECT_EQ (xs(), firstX + " " + firstX + " " + firstX);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Align Left");
}

TEST_F (SelectionAlignmentAsUser, TheToolbarsGroupToggleAlignsColumnsApart)
{
    ASSERT_NE (canvas, nullptr);
    auto nodes = knobs();
    ASSERT_EQ (nodes.size(), 3);

    // Two knobs in one column, the third far right.
    nodes[0].setProperty (IDs::x, 300, nullptr);
    nodes[1].setProperty (IDs::x, 310, nullptr);
    nodes[2].setProperty (IDs::x, 700, nullptr);

    for (int i = 0; i < 3; ++i)
        canvas->selectComponent ((int) nodes[i][IDs::compIndex], i > 0);

    mc->getAlignmentToolbar()->groupToggle.setToggleState (true, juce::dontSendNotification);
    clickToolbar ("Align Left");
    // The first two form one column and meet at its left edge, 300. Without grouping the third
    // would be pulled there as well instead of staying at 700.
    EXPECT_EQ (xs(), "300 300 700");
}
