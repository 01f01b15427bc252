/*
 * Drives the application's main window with clicks, drags and typed text, and checks after each
 * action whether the project counts as modified. The fixture opens the designer page, and the
 * tests then place two knobs and save, so each starts from a clean flag. Edits and harmless looks
 * are held as tables of lambdas run in order against the same open project, so a row works on what
 * the rows before it left behind. File choosers and questions are answered from queues in the
 * shared dialogs object, which have to be filled before the call that asks.
 */
#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "Designer/UIEditor.h"
#include "FXEditor/FXEditor.h"
#include "MainWindowAsUser.h"
#include "PropertyRowWindow.h"
#include "TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <functional>

/*
    Design work counts as unsaved work: every edit of the GUI Designer's canvas, its inspector,
    its layers and the FX Editor's control rows marks the project modified, so that File > New
    asks before dropping it; selecting, Test mode and opening a designed project do not.
*/
namespace
{
// The moves drag the pointer across the display: they run where no other window is.
[[maybe_unused]] const bool designEditsOnItsOwnDisplay = TestSupport::needsOwnDisplay ("DesignEditsAsUser");

// Searches depth first: a child's whole subtree is tried before its next sibling, and the parent
// itself is not tested. Returns null when nothing fits, so callers check before use.
template <typename ChildType> ChildType* designEditsFind (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        // A child of the right type with another name is no match, but its own children are still
        // searched below.
        if (auto* found = dynamic_cast<ChildType*> (child); found != nullptr && child->getName() == name)
            return found;

        if (auto* deeper = designEditsFind<ChildType> (*child, name))
            return deeper;
    }

    return nullptr;
}

// Same walk as designEditsFind but by type alone, for inner parts whose name a test cannot know,
// such as the label inside a property row.
template <typename ChildType> ChildType* designEditsFirst (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

        if (auto* deeper = designEditsFirst<ChildType> (*child))
            return deeper;
    }

    return nullptr;
}

/** Types the text into the text row and commits it, as a user does. */
void designEditsType (juce::TextPropertyComponent& row, const juce::String& text)
{
    // The row's value sits in a label inside it. A failed assertion here leaves only this helper;
    // the calling test goes on.
    auto* label = designEditsFirst<juce::Label> (row);
    ASSERT_NE (label, nullptr);
    // The text editor exists only while the label is being edited, so it has to be opened before
    // it can be fetched.
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // With everything selected, the typed text replaces the old value instead of being added to
    // it.
    editor->selectAll();
    typeIntoEditor (*editor, text);
    // Passing false keeps the typed text; true would discard it and the row would commit nothing.
    label->hideEditor (false);
}

class DesignEditsAsUser : public MainWindowAsUser
{
protected:
    // The base set-up has to run first, because showing the designer already needs the main
    // component.
    void SetUp() override
    {
        MainWindowAsUser::SetUp();
        projectFile = TestSupport::freshFolder ("design-edits").getChildFile ("Designed.kvrno");
        showDesigner();
    }

    // Waits until the canvas is really on screen, since clicks and drags on its designs depend on
    // it. Tests call it again after visiting another page.
    void showDesigner()
    {
        mc->setPage (MainComponent::guiDesignerPage);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas().isShowing(); }));
    }

    // These accessors go through mc on every call and hold nothing, so they still answer correctly
    // once the reopening test has put another window's component into mc.
    GUIView& canvas() { return *mc->getGUIDesigner()->getGUIView(); }
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }
    // Nodes are addressed by their position in the list, which is not the compIndex property that
    // the canvas calls take.
    juce::ValueTree component (int i) { return getComponentNodes (gui())[i]; }
    bool modified() { return mc->getAppParameters().projectDirty.load(); }

    // Gives the on-screen component drawn for a node, or null when there is none; callers assert
    // on it before clicking or dragging.
    juce::Component* designOf (const juce::ValueTree& node)
    {
        return canvas().getDesigns().findComponentForNode (node);
    }

    /** Two knobs placed apart, then the project saved: nothing unsaved. */
    void placeTwoKnobsAndSave()
    {
        canvas().addKnob (260, 110);
        canvas().addKnob (460, 190);
        // The designs may appear on a later turn of the message loop, so both are awaited before
        // anything is saved or clicked.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas().getDesigns().knobs.size() == 2; }));
        // The save asks for a file and takes this queued one, so it must be in the queue before
        // the call. Later saves of the same project queue nothing.
        dialogs.queuedFiles.push_back (projectFile);
        mc->saveProjectAs();
        ASSERT_TRUE (projectFile.existsAsFile());
        ASSERT_FALSE (modified());
    }

    /** Selects the node with a click on its design. */
    void clickSelect (const juce::ValueTree& node)
    {
        // The click goes to the design component, while the check afterwards asks the canvas by
        // compIndex, so a click that lands elsewhere fails here and not in a later step.
        auto* design = designOf (node);
        ASSERT_NE (design, nullptr);
        click (*design);
        ASSERT_TRUE (canvas().isComponentSelected (node[IDs::compIndex]));
    }

    juce::Button* toolbarButton (const juce::String& name) const
    {
        for (auto* button : mc->getAlignmentToolbar()->buttons)
            if (button->getName() == name)
                return button;

        return nullptr;
    }

    /** The inspector on the dock's UI Editor tab, rebuilt for the node it shows. */
    UIEditor& inspectorFor (const juce::ValueTree& node)
    {
        auto& inspector = mc->getGUIDesigner()->getPropertyInspector();
        // The count is read before the tab is shown and the node clicked, so that a rebuild caused
        // by either is noticed by the wait below.
        const auto before = inspector.getRebuildCount();
        mc->getRightDockPanel()->showTab (RightDockPanel::uiEditorTab, true);
        clickSelect (node);
        // These are expectations and not assertions because the function returns a reference, and
        // a fatal assertion needs a void function.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return inspector.getRebuildCount() > before; }));
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return inspector.isShowing(); }));
        return inspector;
    }

    juce::File projectFile;
};
} // namespace

//==============================================================================
// Each edit after a save marks the project modified (the title shows "*"); the save clears it.
TEST_F (DesignEditsAsUser, EveryEditOfTheDesignMarksTheProjectModified)
{
    placeTwoKnobsAndSave();

    // One row of the table. The optional prepare step must leave the project unmodified; edit must
    // change the GUI tree. A fatal assertion inside either lambda leaves only that lambda, and the
    // checks in the loop still run.
    struct Edit
    {
        const char* name;
        std::function<void()> prepare, edit;
    };

    // The lambdas look a node up at the time of the call, so knobA means whichever node stands
    // first then, even after a row has reordered the tree.
    const auto knobA = [this] { return component (0); };
    const auto knobB = [this] { return component (1); };
    // The Delete row takes the last node, so that the nodes at positions 0 and 1 stay for the rows
    // after it.
    const auto last = [this] { return component (getComponentNodes (gui()).size() - 1); };

    // The order matters: the fader is added before anything is deleted, and the final row undoes
    // an edit made by an earlier one.
    const Edit edits[] = {
        { "a fader from the Add Components menu", {}, [&] { canvas().addComponentById (2, 560, 120); } },
        { "a knob dragged to another place",
          {},
          [&]
          {
              auto* design = designOf (knobA());
              ASSERT_NE (design, nullptr);
              const auto centre = design->getLocalBounds().getCentre();
              drag (*design, centre, centre + juce::Point<int> (40, 30), 8);
          } },
        { "a knob resized by its corner",
          {},
          [&]
          {
              auto* design = designOf (knobB());
              ASSERT_NE (design, nullptr);
              // The bottom right of the bounds lies just past the last pixel, so two pixels are
              // taken off to grab the corner from inside. A design 80 by 80 would be grabbed at
              // (78, 78).
              const auto corner = design->getLocalBounds().getBottomRight() - juce::Point<int> (2, 2);
              // Read before the drag, to tell a resize from a drag that merely moved the knob.
              const int width = knobB()[IDs::w];
              drag (*design, corner, corner + juce::Point<int> (24, 24), 6);
              EXPECT_GT ((int) knobB()[IDs::w], width) << "the corner drag did not resize";
          } },
        { "the selection duplicated", [&] { clickSelect (knobA()); },
          [&] { canvas().duplicateSelection(); } },
        { "the selection copied and pasted",
          [&]
          {
              clickSelect (knobB());
              canvas().copySelectionToClipboard();
          },
          [&] { canvas().pasteComponents (-1, -1); } },
        { "the Delete key on the selection", [&] { clickSelect (last()); },
          [&] { canvas().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); } },
        { "Align Top from the toolbar",
          [&]
          {
              // The first call starts a new selection and the second adds to it, as aligning needs
              // both knobs.
              canvas().selectComponent (knobA()[IDs::compIndex], false);
              canvas().selectComponent (knobB()[IDs::compIndex], true);
          },
          [&]
          {
              auto* alignTop = toolbarButton ("Align Top");
              ASSERT_NE (alignTop, nullptr);
              click (*alignTop);
          } },
        { "a component sent to the back",
          {},
          [&] { canvas().sendComponentToBack (last()[IDs::compIndex]); } },
        { "X point typed into the inspector",
          {},
          [&]
          {
              auto& inspector = inspectorFor (knobA());
              // The row is looked up only after the inspector has been rebuilt for this node, so
              // it belongs to the knob being edited.
              auto* row =
                  designEditsFind<juce::TextPropertyComponent> (inspector.getFirstPropertyPanel(), "X point");
              ASSERT_NE (row, nullptr);
              designEditsType (*row, "244");
          } },
        { "a layer renamed", {}, [&] { canvas().renameLayer (0, "Front knobs"); } },
        { "a layer hidden", {}, [&] { canvas().setLayerVisible (0, false); } },
        { "Y typed into the FX Editor's control rows",
          [&]
          {
              // The click needs the canvas on screen, so the control is selected before the page
              // changes.
              clickSelect (knobB());
              mc->setPage (MainComponent::fxEditorPage);
          },
          [&]
          {
              auto& panel = mc->getFXEditor()->getPropertyPanel();
              juce::TextPropertyComponent* row = nullptr;
              // The control's rows may be built on a later message, so the search is repeated
              // until it finds one, and the hit is kept in row.
              ASSERT_TRUE (TestSupport::pumpUntil (
                  [&]
                  { return (row = designEditsFind<juce::TextPropertyComponent> (panel, "Y")) != nullptr; }));
              designEditsType (*row, "233");
          } },
        { "the last edit undone", [&] { showDesigner(); }, [] { undoLastTransaction(); } },
    };

    // Each round ends with a save, so every row starts from a clean flag and cannot pass on the
    // mark of the row before.
    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.name);

        // Calling an empty std::function throws, and several rows have no prepare step.
        if (e.prepare)
            e.prepare();

        ASSERT_FALSE (modified()) << "getting ready counted as an edit";
        // Taken after the preparation, so the comparison sees only what the edit did to the tree.
        // Without it, a row whose edit did nothing could not be told from an edit that failed to
        // mark the project.
        const auto before = gui().toXmlString();
        e.edit();
        ASSERT_NE (gui().toXmlString(), before) << "the edit changed nothing";
        EXPECT_TRUE (modified());
        EXPECT_TRUE (mc->getAppParameters().getTitleBarText().endsWith ("*"));

        mc->saveProject();
        ASSERT_FALSE (modified());
    }

    // Unsaved design work is asked about before File > New drops it.
    canvas().addKnob (600, 300);
    // The counter runs on over the whole test, so only its growth by one is checked.
    const auto asked = dialogs.questionsAsked;
    dialogs.queuedAnswers.push_back (AppDialogs::dontSave);
    mc->createNewProject();
    EXPECT_EQ (dialogs.questionsAsked, asked + 1);
}

//==============================================================================
// Looking at the design, selecting in it and trying it out are no edits.
TEST_F (DesignEditsAsUser, SelectingAndTestModeLeaveTheProjectUnmodified)
{
    placeTwoKnobsAndSave();
    auto& navigation = *MainComponentTestAccess::navigation (*mc);

    const std::pair<const char*, std::function<void()>> looks[] = {
        { "a click on a knob", [&] { clickSelect (component (0)); } },
        { "a band dragged around both knobs",
          [&]
          {
              // Starts from no selection, so that the two nodes counted below can only come from
              // the band.
              canvas().clearSelection();
              juce::Rectangle<int> band;

              // The union of an empty rectangle with another is the other one, so the first node
              // sets the band and does not stretch it to the origin.
              for (const auto& node : getComponentNodes (gui()))
                  band = band.getUnion ({ node[IDs::x], node[IDs::y], node[IDs::w], node[IDs::h] });

              band = band.expanded (20);
              // A drag that began on a knob would move it, which is an edit, so the start point
              // must hit the canvas itself.
              ASSERT_EQ (mc->getComponentAt (mc->getLocalPoint (&canvas(), band.getTopLeft())), &canvas())
                  << "the band's corner is not an empty spot of the canvas";
              drag (canvas(), band.getTopLeft(), band.getBottomRight(), 12);
              EXPECT_EQ (canvas().getSelectedComponentNodes().size(), 2);
          } },
        { "another layer made active", [&] { canvas().setActiveLayerIndex (1); } },
        { "Test mode on and off",
          [&]
          {
              click (navigation.getTestButton());
              // The second click waits until the mode is on; otherwise the wait for it to be off
              // could pass at once.
              EXPECT_TRUE (TestSupport::pumpUntil ([&] { return canvas().isTestMode(); }));
              click (navigation.getTestButton());
              EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! canvas().isTestMode(); }));
          } },
        { "the FX Editor page, which fills in its defaults, and back",
          [&]
          {
              mc->setPage (MainComponent::fxEditorPage);
              showDesigner();
          } },
        { "the Sample Editor page and back",
          [&]
          {
              mc->setPage (MainComponent::sampleEditorPage);
              showDesigner();
          } },
    };

    // Nothing is saved between the looks, so a look that marks the project makes the later rows
    // fail too; the first name reported is the cause.
    for (const auto& [name, look] : looks)
    {
        SCOPED_TRACE (name);
        look();
        EXPECT_FALSE (modified());
    }
}

//==============================================================================
// A saved design with a linked knob and a renamed layer opens unmodified in a fresh window; the
// first move there marks it.
TEST_F (DesignEditsAsUser, ADesignedProjectReopensUnmodifiedAndItsFirstEditMarksIt)
{
    placeTwoKnobsAndSave();
    canvas().setComponentLinkID (component (0)[IDs::compIndex], "filterCutoff");
    canvas().renameLayer (0, "Cutoff");
    mc->saveProject();
    ASSERT_FALSE (modified());

    // The old window goes first, then the shared undo history, so that the new window does not
    // begin with transactions on the old project's tree.
    window = nullptr;
    KUndoManager::getInstance()->clearUndoHistory();
    window = std::make_unique<MainWindow> ("Kavrino", createBlankProjectRoot(), dialogs);
    // The old pointer died with the old window and has to be replaced before any accessor is used.
    mc = window->getMainComponent();
    ASSERT_NE (mc, nullptr);
    // The new window gets the fake device in place of a real one, as its audio host would
    // otherwise have none announced.
    mc->getDeviceManager().closeAudioDevice();
    MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);

    // File > Open; a question about unsaved work would be answered, and counted.
    const auto asked = dialogs.questionsAsked;
    dialogs.queuedAnswers.push_back (AppDialogs::dontSave);
    dialogs.queuedFiles.push_back (projectFile);
    mc->loadProject();
    ASSERT_EQ (mc->getAppParameters().getCurrentLoadedFile(), projectFile);
    EXPECT_EQ (dialogs.questionsAsked, asked) << "the project opened at start-up counted as changed";

    // If the load has left work for the timer, it is finished here by a direct call and not by
    // waiting for a tick.
    if (mc->isLoadProjectFlagSet())
        mc->timerCallback();

    showDesigner();
    // Shows that the design came from the saved file, since the new window began with a blank
    // project.
    ASSERT_EQ (component (0)[IDs::linkID].toString(), "filterCutoff");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas().getDesigns().knobs.size() == 2; }));

    // The messages the opening posted (the controls' values among them) run first.
    auto done = std::make_shared<bool> (false);
    // Messages run in the order they were posted, so once this one has run, those queued before it
    // have too. The flag is shared and captured by value, so it outlives a wait that gives up
    // early.
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (TestSupport::pumpUntil ([done] { return *done; }));
    EXPECT_FALSE (modified());
    EXPECT_FALSE (mc->getAppParameters().getTitleBarText().endsWith ("*"));

    auto* design = designOf (component (1));
    ASSERT_NE (design, nullptr);
    const auto centre = design->getLocalBounds().getCentre();
    // The flag was just seen to be clear, so only this drag can have set it.
    drag (*design, centre, centre + juce::Point<int> (30, 20), 6);
    EXPECT_TRUE (modified());
}
