/*
 * Runs a whole main component with fake dialogs and a fake audio device, and edits a knob and a
 * label through the inspector's own widgets. A scenario adds a component, selects it so that the
 * inspector rebuilds, records an earlier edit, works the widget, and then compares the node, the
 * design on the canvas and the undo step names. Canvas and inspector catch up through the message
 * loop, so the checks wait by pumping messages first. Rows have to be looked up after the
 * selection, because a rebuild replaces them.
 */
#include "App/FakeAppDialogs.h"
#include "App/MainComponent.h"
#include "App/MainComponentTestAccess.h"
#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Designer/GUIDesigner.h"
#include "Designer/UIEditor.h"
#include "FakeAudioDevice.h"
#include "PropertyRowWindow.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

#include <gtest/gtest.h>

// The inspector's rows driven as a user drives them, in the designer page of the main component:
// each edit reaches the component node and its design on the canvas and is one undo step.
namespace
{
// Searches depth first and tests a child before its descendants, so the first match in that order
// wins. The parent itself is not tested, and null means that nothing below it has both the type
// and the name.
template <typename ChildType>
ChildType* workspaceEditsFind (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child); found != nullptr && child->getName() == name)
            return found;

        if (auto* deeper = workspaceEditsFind<ChildType> (*child, name))
            return deeper;
    }

    return nullptr;
}

// The same search by type alone. With several matches the child order decides, which is how the
// colour test gets the first of the selector's sliders.
template <typename ChildType> ChildType* workspaceEditsFirst (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

        if (auto* deeper = workspaceEditsFirst<ChildType> (*child))
            return deeper;
    }

    return nullptr;
}

/** The menu item with that text, searched through the sub-menus. */
const juce::PopupMenu::Item* workspaceEditsMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    // The iterator stays on one level unless told otherwise, so sub-menus are entered by the
    // recursion below. The returned pointer refers to an item inside the menu, which therefore has
    // to outlive it.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // An item that opens a sub-menu is only searched, not matched by its own text, so a
        // category with the same name as a parameter can't be returned.
        if (item.subMenu != nullptr)
        {
            if (auto* found = workspaceEditsMenuItem (*item.subMenu, text))
                return found;
        }
        else if (item.text == text)
        {
            return &item;
        }
    }

    return nullptr;
}

class InspectorWorkspaceEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deleted before the main component is built, and again in TearDown, so that a test
        // doesn't start from a file left by the one before.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // The real device is closed first, then the audio host is started by hand with the fake
        // one. TearDown has to give the matching stop call while the main component still exists.
        mc->getDeviceManager().closeAudioDevice();
        MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);
        mc->setBounds (0, 0, 1600, 1000);
        mc->setPage (MainComponent::guiDesignerPage);
        // Being on the desktop gives the window a peer. Without it nothing counts as showing and
        // mouseThroughPeer has nowhere to send its events.
        mc->addToDesktop (0);
        mc->setVisible (true);
        designer = mc->getGUIDesigner();
        ASSERT_NE (designer, nullptr);
        // The dock opens on its Layers tab; the inspector is on its UI Editor tab.
        mc->getRightDockPanel()->showTab (RightDockPanel::uiEditorTab, true);
        // The result of the wait is not used, so the assertion after it repeats the condition to
        // turn a wait that ran out into a failure.
        TestSupport::pumpUntil ([&] { return designer->getPropertyInspector().isShowing(); });
        ASSERT_TRUE (designer->getPropertyInspector().isShowing());
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the main component may
        // not have been made.
        if (mc != nullptr)
        {
            MainComponentTestAccess::audioHost (*mc).audioDeviceStopped();
            mc->removeFromDesktop();
        }

        mc = nullptr;
        // The undo manager is one shared instance, so steps left in it would show up in the next
        // test.
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }
    UIEditor& inspector() { return designer->getPropertyInspector(); }

    // Relies on a new component being appended as the last child of the GUI node, so call it right
    // after adding one.
    juce::ValueTree lastComponent() { return gui().getChild (gui().getNumChildren() - 1); }

    /** Selects the node as the canvas does and waits for the inspector's timer to rebuild. */
    void select (const juce::ValueTree& node)
    {
        // The count is read before the selection changes, so a rebuild that follows can't be
        // missed. The property goes through 0 because a ValueTree reports only real changes:
        // writing the index it already holds would notify nobody and no rebuild would come.
        const auto before = inspector().getRebuildCount();
        gui().setProperty (IDs::selectedComp, 0, nullptr);
        gui().setProperty (IDs::selectedComp, node[IDs::compIndex], nullptr);

        TestSupport::pumpUntil ([&] { return inspector().getRebuildCount() > before; });

        ASSERT_GT (inspector().getRebuildCount(), before);
    }

    /** Leaves only the section of that title open, so its rows sit at the top of the view. */
    void showOnlySection (const juce::String& title)
    {
        // Mouse events sent through the peer land on whatever lies at that point of the window, so
        // a row must be laid out inside the viewport before it can be dragged or clicked. That is
        // why the layout is run and the view scrolled to the top after the section opens.
        inspector().setAllSectionsOpen (false);
        auto& panel = inspector().getFirstPropertyPanel();
        const auto index = panel.getSectionNames().indexOf (title);
        ASSERT_GE (index, 0) << title;
        panel.setSectionOpen (index, true);
        inspector().resized();
        inspector().getViewport().setViewPosition (0, 0);
    }

    template <typename RowType> RowType* row (const juce::String& name)
    {
        // The pointer is good only until the next rebuild, so fetch the row again after each
        // selection.
        return workspaceEditsFind<RowType> (inspector().getFirstPropertyPanel(), name);
    }

    /** An earlier edit of the node in a step of its own, which one undo must leave alone. */
    void earlierEdit (juce::ValueTree node, const juce::Identifier& property, const juce::var& value)
    {
        // With the history emptied first, the step names after a row's edit should be exactly
        // "Earlier edit" and the row's name. A row that opened no transaction of its own would
        // write into the earlier step, and both the name check and the undo check would fail.
        KUndoManager::getInstance()->clearUndoHistory();
        beginUndoTransaction ("Earlier edit");
        node.setProperty (property, value, KUndoManager::getInstance());
    }

    /** Mouse events at points of the component, delivered through the peer of its window. */
    static void mouseThroughPeer (juce::Component& on, const std::vector<juce::Point<int>>& path)
    {
        // The peer takes positions relative to its window, so each point is converted from the
        // component to its top-level component. For a component in a call-out that is the
        // call-out's own window, not the main one.
        auto* top = on.getTopLevelComponent();
        auto* peer = top->getPeer();
        ASSERT_NE (peer, nullptr);
        // Static so that the time stamps keep rising from one call to the next, by 100 ms for each
        // event.
        static juce::int64 time = juce::Time::currentTimeMillis();

        for (size_t i = 0; i < path.size(); ++i)
        {
            // The left button is down for each point but the last, which releases it. Two equal
            // points therefore make a click and a longer path makes a drag, while a single point
            // would never press.
            const auto last = i + 1 == path.size();
            time += 100;
            peer->handleMouseEvent (
                juce::MouseInputSource::InputSourceType::mouse, top->getLocalPoint (&on, path[i]).toFloat(),
                last ? juce::ModifierKeys() : juce::ModifierKeys::leftButtonModifier,
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }
    }

    static void dragSlider (juce::Slider& slider, double from, double to)
    {
        // Seven points in six equal steps of value, all at half height, so the slider has to be
        // horizontal. From 1.0 to 0.4 they lie at 1.0, 0.9 and so on down to 0.4. The end point is
        // added twice, so that the release comes where the drag stopped.
        const auto y = slider.getHeight() / 2;
        std::vector<juce::Point<int>> path;

        for (int i = 0; i <= 6; ++i)
            path.push_back (
                { juce::roundToInt (slider.getPositionOfValue (from + (to - from) * i / 6.0)), y });

        path.push_back (path.back());
        mouseThroughPeer (slider, path);
    }

    // The dialogs and the device are declared before the main component that uses them, so they
    // are destroyed after it.
    FakeAppDialogs dialogs;
    FakeAudioDevice device{ 44100.0, 256 };
    std::unique_ptr<MainComponent> mc;
    GUIDesigner* designer = nullptr;
};
} // namespace

TEST_F (InspectorWorkspaceEditsTest, TypingAPositionALinkAndAnOpacityMoveTheKnobInOneUndoStepEach)
{
    designer->addKnob (100, 100, {}, {});
    auto knob = lastComponent();
    ASSERT_TRUE (knob.hasType (IDs::KNOB));
    // The outer design object is kept for the whole test, while its inner knob is fetched anew at
    // each check.
    auto& knobs = designer->getGUIView()->getDesigns().knobs;
    ASSERT_EQ (knobs.size(), 1);
    auto* design = knobs[0];
    select (knob);

    // "X point": typed into the row's text editor and committed.
    {
        // Y gets a value of its own in each block (130, 140, 150), so that an undo reaching one
        // step too far would show up in it.
        earlierEdit (knob, IDs::y, 130);
        auto* xRow = row<juce::TextPropertyComponent> ("X point");
        ASSERT_NE (xRow, nullptr);
        auto* label = workspaceEditsFirst<juce::Label> (*xRow);
        ASSERT_NE (label, nullptr);
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->selectAll();
        typeIntoEditor (*editor, "240");
        // False means that the text is not discarded, so closing the editor commits it as the
        // Return key would.
        label->hideEditor (false);
        // The node is compared as text because the row takes typed text. The wait covers the
        // design too, since it follows the node later.
        TestSupport::pumpUntil ([&] { return knob[IDs::x].toString() == "240" && design->getX() == 240; });

        EXPECT_EQ (knob[IDs::x].toString(), "240");
        EXPECT_EQ (design->getX(), 240);
        EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Earlier edit", "X point" }));

        KUndoManager::getInstance()->undo();
        TestSupport::pumpUntil ([&] { return (int) knob[IDs::x] == 100 && design->getX() == 100; });
        EXPECT_EQ ((int) knob[IDs::x], 100);
        EXPECT_EQ (design->getX(), 100);
        EXPECT_EQ ((int) knob[IDs::y], 130) << "the step before stays";
        EXPECT_EQ (design->getY(), 130);
    }

    // "Control Link": an item chosen from the picker's menu.
    {
        // A linked knob on the canvas writes its moves into the node.
        auto linkedOnCanvas = [design]
        { return design->getKnob() != nullptr && design->getKnob()->onValueChange != nullptr; };
        earlierEdit (knob, IDs::y, 140);
        auto* link = row<CategorizedChoicePropertyComponent> ("Control Link");
        ASSERT_NE (link, nullptr);
        // Checked before the edit, so that the later true result can only come from choosing the
        // item.
        EXPECT_FALSE (linkedOnCanvas());
        const auto index = getParameterIndex ("filterCutoff");
        ASSERT_GE (index, 0);
        const auto& name = getParameterDisplayName (index);
        const auto menu = link->buildMenu();
        auto* item = workspaceEditsMenuItem (menu, name);

        // The menu may show the plain display name or the name followed by the parameter's ID in
        // brackets, and either one will do.
        if (item == nullptr)
            item = workspaceEditsMenuItem (menu, name + " (filterCutoff)");

        ASSERT_NE (item, nullptr) << name;
        ASSERT_TRUE (item->action != nullptr);
        // Calls what the menu would call on a click, without opening it. The local menu has to
        // stay alive until here because the item points into it.
        item->action();
        TestSupport::pumpUntil (
            [&] { return knob[IDs::linkID].toString() == "filterCutoff" && linkedOnCanvas(); });

        EXPECT_EQ (knob[IDs::linkID].toString(), "filterCutoff");
        EXPECT_TRUE (linkedOnCanvas());
        EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Earlier edit", "Control Link" }));

        KUndoManager::getInstance()->undo();
        TestSupport::pumpUntil ([&] { return knob[IDs::linkID].toString() == "" && ! linkedOnCanvas(); });
        EXPECT_EQ (knob[IDs::linkID].toString(), "");
        EXPECT_FALSE (linkedOnCanvas());
        EXPECT_EQ ((int) knob[IDs::y], 140);
    }

    // "Opacity": one drag of the slider's thumb with the mouse.
    {
        earlierEdit (knob, IDs::y, 150);
        showOnlySection ("Knob - Style");
        auto* opacity = row<ThumbSliderPropertyComponent> ("Opacity");
        ASSERT_NE (opacity, nullptr);
        ASSERT_TRUE (opacity->isShowing());
        // A node without the property counts as opaque. The same default is needed after the undo,
        // since undoing the first write of a property removes it again.
        const auto before = (double) knob.getProperty (IDs::opacity, 1.0);
        dragSlider (opacity->getSlider(), 1.0, 0.4);
        TestSupport::pumpUntil (
            [&]
            {
                // The thumb moves in whole pixels, so the value only comes near 0.4. The alpha has
                // a small tolerance of its own because JUCE stores it in 8 bits, in steps of about
                // 0.004.
                return std::abs ((double) knob[IDs::opacity] - 0.4) <= 0.05 &&
                       std::abs (design->getAlpha() - (double) knob[IDs::opacity]) <= 0.01;
            });

        const auto dragged = (double) knob[IDs::opacity];
        EXPECT_NEAR (dragged, 0.4, 0.05);
        EXPECT_NEAR (design->getAlpha(), dragged, 0.01);
        // The drag sends several values, yet they must share one step.
        EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Earlier edit", "Opacity" }));

        KUndoManager::getInstance()->undo();
        TestSupport::pumpUntil (
            [&]
            {
                return (double) knob.getProperty (IDs::opacity, 1.0) == before &&
                       std::abs (design->getAlpha() - before) <= 0.01;
            });
        EXPECT_DOUBLE_EQ ((double) knob.getProperty (IDs::opacity, 1.0), before);
        EXPECT_NEAR (design->getAlpha(), before, 0.01);
        EXPECT_EQ ((int) knob[IDs::y], 150);
    }
}

TEST_F (InspectorWorkspaceEditsTest, AColourFromTheCallOutColoursTheLabelInOneStepAndARebuildClosesIt)
{
    // The knob is there only to be selected at the end. Each lastComponent call has to follow its
    // own add, or both variables would name the label.
    designer->addKnob (300, 100, {}, {});
    auto knob = lastComponent();
    designer->addLabel (100, 300, "Title");
    auto label = lastComponent();
    ASSERT_TRUE (label.hasType (IDs::LABEL));
    auto& labels = designer->getGUIView()->getDesigns().labels;
    ASSERT_EQ (labels.size(), 1);
    // The design builds a new inner label for each change.
    auto shownColour = [&labels]
    {
        auto* shown = labels[0]->getLabel();
        return shown != nullptr ? shown->findColour (juce::Label::textColourId) : juce::Colour();
    };
    const auto original = label[IDs::textColor].toString();
    // The drag below begins at 255 on the red slider, which is where its thumb stands only if the
    // label starts out white.
    ASSERT_EQ (original, "ffffffff");
    select (label);

    earlierEdit (label, IDs::y, 310);
    showOnlySection ("Label - Style");
    auto* colourRow = row<ColorSelectButton> ("Text Color");
    ASSERT_NE (colourRow, nullptr);
    ASSERT_TRUE (colourRow->isShowing());
    auto* button = workspaceEditsFirst<juce::Button> (*colourRow);
    ASSERT_NE (button, nullptr);
    const auto centre = button->getLocalBounds().getCentre();
    mouseThroughPeer (*button, { centre, centre });
    TestSupport::pumpUntil (
        [&]
        {
            return colourRow->getOpenSelector() != nullptr &&
                   colourRow->getOpenSelector()->findParentComponentOfClass<juce::CallOutBox>() != nullptr;
        });

    // The rebuild at the end destroys the row and its call-out, so both are held by pointers that
    // turn null on deletion instead of dangling.
    juce::Component::SafePointer<juce::ColourSelector> selector (colourRow->getOpenSelector());
    ASSERT_NE (selector.getComponent(), nullptr);
    juce::Component::SafePointer<juce::CallOutBox> callOut (
        selector->findParentComponentOfClass<juce::CallOutBox>());
    ASSERT_NE (callOut.getComponent(), nullptr);
    // In a desktop window of its own the call-out has its own peer, through which the slider drag
    // is delivered.
    ASSERT_TRUE (callOut->isOnDesktop());

    // The red channel's slider, dragged down from full: several colours, one step.
    auto* red = workspaceEditsFirst<juce::Slider> (*selector);
    ASSERT_NE (red, nullptr);
    dragSlider (*red, 255.0, 40.0);
    TestSupport::pumpUntil (
        [&]
        {
            return label[IDs::textColor].toString() != original &&
                   shownColour() == ColorSelectButton::parseColour (label[IDs::textColor].toString());
        });

    // Pixel rounding decides the exact colour, so the test asks only that it changed and that node
    // and canvas agree on it.
    const auto chosen = label[IDs::textColor].toString();
    EXPECT_NE (chosen, original);
    EXPECT_EQ (shownColour(), ColorSelectButton::parseColour (chosen));
    EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Earlier edit", "Text Color" }));

    // One undo has to go back to white past all the colours in between and leave the earlier Y
    // edit alone.
    KUndoManager::getInstance()->undo();
    TestSupport::pumpUntil (
        [&] {
            return label[IDs::textColor].toString() == original && shownColour() == juce::Colour (0xffffffff);
        });
    EXPECT_EQ (label[IDs::textColor].toString(), original);
    EXPECT_EQ (shownColour(), juce::Colour (0xffffffff));
    EXPECT_EQ ((int) label[IDs::y], 310);

    // A new selection rebuilds the inspector while the call-out is open: the call-out goes with
    // its row and writes nothing more.
    select (knob);
    TestSupport::pumpUntil ([&] { return row<ColorSelectButton> ("Text Color") == nullptr; });
    EXPECT_EQ (row<ColorSelectButton> ("Text Color"), nullptr);

    // The selector may be gone already or may linger while the call-out closes. If it lingers, a
    // new colour must no longer reach the label.
    if (auto* stillOpen = selector.getComponent())
        stillOpen->setCurrentColour (juce::Colours::blue, juce::sendNotification);

    // Gives a late write time to arrive before the label's colour is compared, since waiting for
    // the call-out alone could end at once.
    TestSupport::pumpMessages (50);
    TestSupport::pumpUntil ([&] { return callOut.getComponent() == nullptr; });
    EXPECT_EQ (callOut.getComponent(), nullptr);
    EXPECT_EQ (label[IDs::textColor].toString(), original);
}
