/*
 * Runs one long test in which each step works on what the step before it left behind, so a failed
 * ASSERT ends the run while an EXPECT lets it go on. The fixture replaces the text prompt with a
 * recorded answer and clears the saved templates around the base class's set-up and tear-down. The
 * steps act through clicks, drags and keys, then poll the canvas, the project tree or the drawer
 * until the result appears. Nodes are held as ValueTree handles, which share their data with the
 * project, so reading them later gives current positions; values needed for a before-and-after
 * comparison are copied to text first.
 */
#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "Assets/TemplateLibrary.h"
#include "Canvas/CanvasDesigns.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "MainWindowAsUser.h"
#include "OpenMenuWindow.h"
#include "TestSupport.h"

#include <GUI/ControlDialogs.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/AppDataLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/TreeValues.h>
#include <gtest/gtest.h>

/*
    One sitting of a new user in the GUI designer: three knobs saved as a template, brought back
    from the drawer, aligned and spaced from the toolbar, then an effect started from the File
    menu's FX templates. The real main window on the fake audio device, driven by mouse events
    through its peer and the menu's keys.
*/
namespace
{
// A drag follows the pointer across the whole display, and an open menu closes when another
// program's window takes the focus: it runs where no other window is.
[[maybe_unused]] const bool designerTemplatesFlowOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("DesignerTemplatesFlowAsUser");

/** The user's answer to the template name prompt. */
struct DesignerTemplatesFlowNames : ControlDialogs
{
    // An empty File stands for a chooser closed without a choice.
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override
    {
        return {};
    }

    // Messages are only recorded, so nothing waits for an OK; the save step expects this list to
    // be empty.
    void showInformation (const juce::String&, const juce::String& message) override { shown.add (message); }

    // Answers at once with the same name whatever is asked. That name comes back as the template's
    // file name and as the drawer's row, so the three must change together.
    std::optional<juce::String> askForText (const TextPrompt& prompt) override
    {
        asked.add (prompt.title + ": " + prompt.message);
        return juce::String ("Pads");
    }

    // Each prompt adds one entry to asked, and the save step waits for its size to reach 1, so a
    // second prompt would be noticed too.
    juce::StringArray asked, shown;
};

class DesignerTemplatesFlowAsUser : public MainWindowAsUser
{
protected:
    // The clean-up and the prompt replacement come before the base class's set-up, so whatever
    // that builds finds no templates and no stored drawer state. The later checks for a closed
    // drawer and for exactly one row depend on this.
    void SetUp() override
    {
        templatesFolder().deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
        ControlDialogs::setInstance (&names);
        MainWindowAsUser::SetUp();
    }

    // Runs in the opposite order: the base class is torn down while the prompt answers are still
    // installed, and the files go last so that anything written during the tear-down is removed as
    // well.
    void TearDown() override
    {
        MainWindowAsUser::TearDown();
        // names is a member of this fixture, so the global pointer to it has to be cleared before
        // the fixture is destroyed.
        ControlDialogs::setInstance (nullptr);
        templatesFolder().deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
    }

    static juce::File templatesFolder() { return resolveApplicationDataFolder().getChildFile ("Templates"); }

    // Looks a button up by its component name and returns the first match, or nullptr when there
    // is none; callers assert on the result before clicking.
    juce::Button* toolbarButton (const juce::String& name) const
    {
        for (auto* button : mc->getAlignmentToolbar()->buttons)
            if (button->getName() == name)
                return button;

        return nullptr;
    }

    /** The rectangle around the nodes, on the canvas. */
    static juce::Rectangle<int> areaOf (const juce::Array<juce::ValueTree>& nodes)
    {
        // Starts empty and grows node by node: 50 by 50 nodes at (10, 20) and (100, 40) give x 10,
        // y 20, width 140, height 70. An empty list gives an empty rectangle.
        juce::Rectangle<int> area;

        for (const auto& node : nodes)
        {
            const juce::Rectangle<int> r ((int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w],
                                          (int) node[IDs::h]);
            area = area.isEmpty() ? r : area.getUnion (r);
        }

        return area;
    }

    // Joins one property of the nodes, in array order, into a single text such as "90 90 90". One
    // comparison then covers all the nodes, and a failure prints every value.
    static juce::String column (const juce::Array<juce::ValueTree>& nodes, const juce::Identifier& property)
    {
        juce::StringArray values;

        for (const auto& node : nodes)
            values.add (node[property].toString());

        return values.joinIntoString (" ");
    }

    DesignerTemplatesFlowNames names;
};
} // namespace

//==============================================================================
TEST_F (DesignerTemplatesFlowAsUser, ThreeKnobsSavedDroppedAlignedAndSpacedThenSimpleDelay)
{
    // The GUI Designer page, from its navigation button.
    auto& navigation = *MainComponentTestAccess::navigation (*mc);

    // A button's index is not taken to be its page number; getPageForButton translates it.
    for (int i = 0; i < navigation.getPageButtons().size(); ++i)
        if (AppNavigation::getPageForButton (i) == (int) AppNavigation::guiDesigner)
            click (*navigation.getPageButtons()[i]);

    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == (int) MainComponent::guiDesignerPage; }))
        << "step 1, the designer page: its navigation button did not open it";
    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr) << "step 1, the designer page: no designer";
    auto& canvas = *designer->getGUIView();
    ASSERT_TRUE (canvas.isShowing()) << "step 1, the designer page: the canvas is not shown";
    // A handle to the live GUI node, so asking it for its components again after the drop includes
    // the new ones.
    const auto gui = canvas.getGuiNode();

    // Three knobs, staggered and unevenly spaced, so that aligning and spacing them shows.
    for (auto p : { juce::Point<int> (250, 90), { 330, 130 }, { 520, 170 } })
        canvas.addKnob (p.x, p.y);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas.getDesigns().knobs.size() == 3; }))
        << "step 2, three knobs: the canvas shows " << canvas.getDesigns().knobs.size();
    const auto originals = getComponentNodes (gui);
    ASSERT_EQ (originals.size(), 3) << "step 2, three knobs";
    // Kept as text because the handles in originals would follow any later move; step 8 compares
    // against this to show the originals stayed put.
    const auto originalPlaces = column (originals, IDs::x) + " / " + column (originals, IDs::y);

    // Selected with a band dragged around them from an empty spot.
    {
        // The margin of 20 px puts both ends of the band outside the knobs, so the press starts a
        // band instead of landing on a knob.
        const auto band = areaOf (originals).expanded (20);
        // Hit-tests from the main component down: the topmost component at that point must be the
        // canvas itself, or the press would go to whatever covers it.
        ASSERT_EQ (mc->getComponentAt (mc->getLocalPoint (&canvas, band.getTopLeft())), &canvas)
            << "step 3, select: the band's corner is not an empty spot of the canvas";
        drag (canvas, band.getTopLeft(), band.getBottomRight(), 20);
        ASSERT_EQ (canvas.getSelectedComponentNodes().size(), 3)
            << "step 3, select: the band did not take the knobs";
    }

    // "Save as Template" from the toolbar, named "Pads".
    {
        auto* save = toolbarButton ("Save as Template");
        ASSERT_NE (save, nullptr) << "step 4, save: no \"Save as Template\" button";
        click (*save);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return names.asked.size() == 1; }))
            << "step 4, save: no name was asked";
        EXPECT_TRUE (names.shown.isEmpty()) << "step 4, save: " << names.shown.joinIntoString ("|");
        ASSERT_TRUE (templatesFolder().getChildFile ("Pads.kvrnoTemplate").existsAsFile())
            << "step 4, save: no Pads template file";
    }

    // The drawer, closed at first, opens and lists "Pads".
    auto& drawer = *mc->getTemplateDrawer();
    {
        ASSERT_TRUE (drawer.isShowing()) << "step 5, the drawer: not shown";
        // The caption's last character tells the state: "^" while closed, "v" once open.
        ASSERT_EQ (drawer.getHeaderButton().getButtonText(), "Templates ^")
            << "step 5, the drawer: not closed";
        click (drawer.getHeaderButton());
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return drawer.getHeight() == 180; }))
            << "step 5, the drawer: it did not open to 180 px";
        EXPECT_EQ (drawer.getHeaderButton().getButtonText(), "Templates v") << "step 5, the drawer";
        ASSERT_TRUE (drawer.getBrowser().isShowing()) << "step 5, the drawer: no browser";
        // Exactly one row, which holds because SetUp emptied the templates folder.
        ASSERT_EQ (drawer.getBrowser().getNumRows(), 1) << "step 5, the drawer: the save did not refresh it";
        ASSERT_EQ (drawer.getBrowser().getTemplateFiles()[0].getFileNameWithoutExtension(), "Pads")
            << "step 5, the drawer";
    }

    // "Pads" dragged onto an empty spot below the knobs: three more knobs.
    juce::Array<juce::ValueTree> copies;
    {
        // The drop point becomes the top left corner of the copies. With the originals ending at y
        // 220, for example, it is (300, 340), which leaves 120 px between the two groups.
        const juce::Point<int> spot (300, areaOf (originals).getBottom() + 120);
        ASSERT_TRUE (canvas.getLocalBounds().reduced (10).contains (spot))
            << "step 6, the drop: the canvas is too small";
        ASSERT_EQ (mc->getComponentAt (mc->getLocalPoint (&canvas, spot)), &canvas)
            << "step 6, the drop: the spot is not an empty spot of the canvas";
        auto& list = drawer.getBrowser().getListBox();
        // Both ends of a drag are given relative to the component it starts on, so the spot on the
        // canvas is converted to the list's coordinates. Row 0 is the only row, "Pads".
        drag (list, list.getRowPosition (0, true).getCentre(), list.getLocalPoint (&canvas, spot), 100);

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas.getDesigns().knobs.size() == 6; }))
            << "step 6, the drop: the canvas shows " << canvas.getDesigns().knobs.size() << " knobs";
        const auto nodes = getComponentNodes (gui);
        ASSERT_EQ (nodes.size(), 6) << "step 6, the drop";

        // Relies on the drop adding its nodes after the existing ones: 0 to 2 are the originals, 3
        // to 5 the copies.
        for (int i = 3; i < 6; ++i)
        {
            ASSERT_TRUE (nodes[i].hasType (IDs::KNOB))
                << "step 6, the drop: " << nodes[i].getType().toString();
            copies.add (nodes[i]);
        }

        // The copies keep the saved knobs' places to one another.
        EXPECT_EQ (areaOf (copies).getTopLeft(), spot) << "step 6, the drop";
        EXPECT_EQ ((int) copies[2][IDs::x] - (int) copies[0][IDs::x],
                   (int) originals[2][IDs::x] - (int) originals[0][IDs::x])
            << "step 6, the drop";
    }

    // The copies selected with a band, then Align Top and Distribute Horizontally.
    {
        // The drag is over once the browser lets it go.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! drawer.getBrowser().isDragAndDropActive(); }))
            << "step 7, align: the drag from the drawer never ended";
        // Starts from an empty selection, so the band alone decides what is selected.
        canvas.clearSelection();
        // The copies begin 120 px below the originals, so with the 20 px margin the band still
        // starts 100 px clear of them.
        const auto band = areaOf (copies).expanded (20);
        ASSERT_EQ (mc->getComponentAt (mc->getLocalPoint (&canvas, band.getTopLeft())), &canvas)
            << "step 7, align: the band's corner is not an empty spot of the canvas";
        drag (canvas, band.getTopLeft(), band.getBottomRight(), 20);
        const auto selected = canvas.getSelectedComponentNodes();
        ASSERT_EQ (selected.size(), 3) << "step 7, align: the band took " << selected.size();

        // The selection holds compIndex values. Three entries that include each copy's index leave
        // no room for an original.
        for (const auto& copy : copies)
            ASSERT_TRUE (selected.contains ((int) copy[IDs::compIndex]))
                << "step 7, align: an original was selected";

        // Align Top is expected to use the first selected node's y, and selection order need not
        // match the order in copies, so the reference is looked up through selected[0].
        const auto reference = canvas.findComponentNode (selected[0]);
        const auto top = reference[IDs::y].toString();
        const auto xs = column (copies, IDs::x);
        // Without this check the wait after the click could succeed even if the button did
        // nothing.
        ASSERT_NE (column (copies, IDs::y), top + " " + top + " " + top) << "step 7, align: already aligned";

        auto* alignTop = toolbarButton ("Align Top");
        ASSERT_NE (alignTop, nullptr) << "step 7, align: no \"Align Top\" button";
        click (*alignTop);
        EXPECT_TRUE (
            TestSupport::pumpUntil ([&] { return column (copies, IDs::y) == top + " " + top + " " + top; }))
            << "step 7, Align Top: " << column (copies, IDs::y);
        EXPECT_EQ (column (copies, IDs::x), xs) << "step 7, Align Top moved x";

        // The space between the right edge of copy i and the left edge of the next: with x 300,
        // width 60 and the next x 380 it is 20.
        const auto gap = [&copies] (int i)
        { return (int) copies[i + 1][IDs::x] - ((int) copies[i][IDs::x] + (int) copies[i][IDs::w]); };
        // The opposite of the condition awaited after the click. One pixel of difference is
        // allowed because an odd total, such as 151 px, can only split into 75 and 76.
        ASSERT_GT (std::abs (gap (0) - gap (1)), 1) << "step 8, distribute: already evenly spaced";
        // Distributing may move only the middle copy, so the outer two positions are noted before
        // the click.
        const auto firstX = copies[0][IDs::x].toString();
        const auto lastX = copies[2][IDs::x].toString();

        auto* distribute = toolbarButton ("Distribute Horizontally");
        ASSERT_NE (distribute, nullptr) << "step 8, distribute: no \"Distribute Horizontally\" button";
        click (*distribute);
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return std::abs (gap (0) - gap (1)) <= 1; }))
            << "step 8, Distribute Horizontally: " << column (copies, IDs::x);
        EXPECT_EQ (copies[0][IDs::x].toString(), firstX) << "step 8, the first one moved";
        EXPECT_EQ (copies[2][IDs::x].toString(), lastX) << "step 8, the last one moved";
        EXPECT_EQ (column (copies, IDs::y), top + " " + top + " " + top) << "step 8, y changed";
        EXPECT_EQ (column (originals, IDs::x) + " / " + column (originals, IDs::y), originalPlaces)
            << "step 8, the originals moved";
    }

    // The template's layout goes beside what the user placed.
    const auto placedBefore = getComponentNodes (mc->getState().getChildWithName (IDs::GUI));
    // These six handles serve twice in step 10: to leave the user's knobs out of the control list
    // and to check that they are still in the tree.
    ASSERT_EQ (placedBefore.size(), 6) << "step 9, FX template";

    // File > FX Templates > "Simple Delay", answered "Don't Save".
    {
        auto* bar = mc->getMenuBar();
        ASSERT_NE (bar, nullptr) << "step 9, FX template: no menu bar";
        // The bar's first menu, "File", at its left end.
        const juce::Point<int> file (8, bar->getHeight() / 2);
        // The same start and end point makes this a plain press and release on the menu's title.
        drag (*bar, file, file, 0);
        juce::Component* fileMenu = nullptr;
        // The lambda stores the window it finds, so fileMenu is set once the wait succeeds.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (fileMenu = findOpenMenuWindow()) != nullptr; }))
            << "step 9, FX template: the File menu did not open";
        auto* templatesMenu = openSubmenu (*fileMenu, "FX Templates");
        ASSERT_NE (templatesMenu, nullptr) << "step 9, FX template: the FX Templates menu did not open";
        ASSERT_TRUE (walkMenuDownTo (*templatesMenu, "Simple Delay"))
            << "step 9, FX template: no \"Simple Delay\"";
        // Return triggers the highlighted item, so the walk down to "Simple Delay" has to come
        // first.
        templatesMenu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        // A question about unsaved work, when the program asks one, is answered "Don't Save".
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                // Answered inside the wait, because the page may not change until the question is
                // closed; when none is asked, the loop just watches the page.
                if (dialogs.pendingQuestion != nullptr)
                    dialogs.answerQuestion (AppDialogs::dontSave);

                return mc->getCurrentPage() == (int) MainComponent::fxEditorPage;
            }))
            << "step 9, FX template: the FX Editor page did not open (page " << mc->getCurrentPage()
            << ", questions " << dialogs.questionsAsked << ")";
    }

    // The designer shows the template's title and its four controls, the user's knobs still there.
    {
        const auto fxGui = mc->getState().getChildWithName (IDs::GUI);
        juce::ValueTree title;
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                // An invalid tree comes back while no child has this text, which keeps the wait
                // going.
                title = fxGui.getChildWithProperty (IDs::text, "DELAY");
                return title.isValid();
            }))
            << "step 10, the layout: no \"DELAY\" title";

        auto& designs = mc->getGUIDesigner()->getGUIView()->getDesigns();
        auto* titleComponent = designs.findComponentForNode (title);
        ASSERT_NE (titleComponent, nullptr) << "step 10, the layout: the title is not on the designer";
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return titleComponent->isShowing(); }))
            << "step 10, the layout: the title is not shown";

        juce::StringArray controls;

        for (const auto& child : fxGui)
        {
            // Counts only nodes with a linkID that were not there before. ValueTree equality means
            // the same underlying node, so a new knob with identical properties is still counted.
            if (isGuiBookkeepingNode (child) || ! child.hasProperty (IDs::linkID) ||
                placedBefore.contains (child))
                continue;

            controls.add (child.getType().toString());
            auto* shown = designs.findComponentForNode (child);
            ASSERT_NE (shown, nullptr)
                << "step 10, the layout: " << child.getType().toString() << " not on the designer";
            EXPECT_TRUE (shown->isShowing())
                << "step 10, the layout: " << child.getType().toString() << " not shown";
        }

        // The text follows child order, so both the kinds and their sequence must match.
        EXPECT_EQ (controls.joinIntoString (" "), "KNOB KNOB KNOB FADER") << "step 10, the layout";

        // A node taken out of the tree has an invalid parent, and one moved elsewhere has a
        // different one; either fails here.
        for (const auto& placed : placedBefore)
            EXPECT_EQ (placed.getParent(), fxGui) << "step 10, the layout took away the user's knobs";
    }
}
