/*
 * Exercises the template drawer inside a real MainComponent, from its place under the GUI designer
 * to dropping a saved template on the canvas. The templates folder, the drawer's state file and
 * the undo history outlive a component, so the fixture cleans them up between tests. Clicks and
 * tree edits take effect through the message loop, which is why the tests pump it before measuring
 * or counting.
 */
#include "App/MainComponent.h"
#include "Canvas/TemplateWriter.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/AppDataLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct MainComponentTemplateDrawer : ::testing::Test
{
    juce::File templates = resolveApplicationDataFolder().getChildFile ("Templates");
    FakeAppDialogs dialogs;
    // Empty until open() runs, so a test can prepare files on disk before the component is built.
    std::unique_ptr<MainComponent> mc;

    void SetUp() override
    {
        // Cleared here as well as in TearDown, since an interrupted run can leave files behind.
        templates.deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
    }

    void TearDown() override
    {
        // The component goes first, so it is no longer there when the history and files it works
        // with are removed.
        mc.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        templates.deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
    }

    // Can be called again within a test to imitate a restart. Pointers taken from the previous
    // component are dangling afterwards. Assigning without the reset would construct the new
    // component while the old one still existed.
    MainComponent& open()
    {
        mc.reset(); // one main component at a time: the templates slot is process-wide
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        mc->setPage (MainComponent::guiDesignerPage);
        return *mc;
    }

    // Valid only after open(), as mc is null before it.
    GUIView& canvas() { return *mc->getGUIDesigner()->getGUIView(); }

    // A ValueTree is a handle to shared data, so edits to the returned tree change the project
    // state itself.
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    juce::ValueTree addKnob (int x, int y)
    {
        juce::ValueTree node (IDs::KNOB, { { IDs::x, x }, { IDs::y, y }, { IDs::w, 60 }, { IDs::h, 60 } });
        // Indices start at 1: the count is taken before the node is appended, so three knobs on an
        // empty canvas get 1, 2 and 3. The property is set before the append so that listeners see
        // a complete node.
        node.setProperty (IDs::compIndex, getComponentNodes (gui()).size() + 1, nullptr);
        gui().appendChild (node, nullptr);
        return node;
    }
};

TEST_F (MainComponentTemplateDrawer, DrawerTakes28Or180PixelsAtTheBottomOfTheDesignerPage)
{
    open();
    auto* drawer = mc->getTemplateDrawer();
    ASSERT_NE (drawer, nullptr);
    auto* designer = mc->getGUIDesigner();

    // No state file: collapsed, only the header, across the page below the designer.
    EXPECT_TRUE (drawer->isVisible());
    EXPECT_FALSE (drawer->isExpanded());
    EXPECT_EQ (drawer->getHeaderButton().getButtonText(), "Templates ^");
    const auto collapsed = drawer->getBounds();
    EXPECT_EQ (collapsed.getHeight(), 28);
    EXPECT_EQ (collapsed.getBottom(), mc->getHeight());
    EXPECT_EQ (collapsed.getX(), designer->getX());
    EXPECT_EQ (collapsed.getWidth(), designer->getWidth());
    EXPECT_EQ (designer->getBottom(), collapsed.getY());
    const auto designerHeight = designer->getHeight();

    // Opening it lays the window out again: the designer's area shrinks by the difference.
    drawer->getHeaderButton().triggerClick();
    // triggerClick only posts the click, so the new height arrives on a later message loop turn.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return drawer->getHeight() == 180; }));
    EXPECT_EQ (drawer->getHeaderButton().getButtonText(), "Templates v");
    EXPECT_EQ (TestSupport::fileBytes (TemplateDrawer::getStateFile()), "1");
    EXPECT_EQ (drawer->getBottom(), mc->getHeight());
    // 180 open minus 28 collapsed is 152, which is also the browser's height below the header.
    EXPECT_EQ (designer->getHeight(), designerHeight - 152);
    EXPECT_EQ (designer->getBottom(), drawer->getY());
    EXPECT_TRUE (drawer->getBrowser().isVisible());
    EXPECT_EQ (drawer->getBrowser().getBounds(), juce::Rectangle<int> (0, 28, drawer->getWidth(), 152));

    // The snapshot shows the browser's "Refresh" row inside the drawer.
    const auto image = mc->createComponentSnapshot (drawer->getBounds(), true, 1.0f);
    // The first pixel lies in the 28 pixel header, the second 32 pixels down in the browser; equal
    // colours would suggest that the browser was not painted.
    EXPECT_NE (image.getPixelAt (2, 2), image.getPixelAt (2, 60));

    // Other pages hide it; the designer page shows it again as it was left.
    mc->setPage (MainComponent::sampleEditorPage);
    EXPECT_FALSE (drawer->isVisible());
    mc->setPage (MainComponent::guiDesignerPage);
    EXPECT_TRUE (drawer->isVisible());
    EXPECT_EQ (drawer->getHeight(), 180);

    drawer->getHeaderButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return drawer->getHeight() == 28; }));
    EXPECT_EQ (TestSupport::fileBytes (TemplateDrawer::getStateFile()), "0");
    EXPECT_EQ (designer->getHeight(), designerHeight);

    // The next start opens it as the file says.
    TemplateDrawer::getStateFile().replaceWithText (" 1\n");
    // From here on drawer and designer point into the destroyed component, so the drawer is
    // fetched again.
    open();
    EXPECT_TRUE (mc->getTemplateDrawer()->isExpanded());
    EXPECT_EQ (mc->getTemplateDrawer()->getHeight(), 180);
}

TEST_F (MainComponentTemplateDrawer, ASavedTemplateShowsInTheDrawerAndItsDropAddsTheKnobs)
{
    open();
    // The knobs start at x 40, 120 and 200; being 60 wide, they leave gaps of 20 pixels.
    for (int i = 0; i < 3; ++i)
        addKnob (40 + i * 80, 40);
    // The canvas builds its knobs from the tree, so they must exist before they can be selected.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas().getDesigns().knobs.size() == 3; }));

    auto& browser = mc->getTemplateDrawer()->getBrowser();
    EXPECT_EQ (browser.getNumRows(), 0);

    // These are the compIndex values that addKnob gave out.
    canvas().getSelection() = { 1, 2, 3 };
    const auto file = TemplateWriter::writeSelectionTemplate (canvas(), 1, "Pads");
    ASSERT_TRUE (file.existsAsFile());

    // The canvas's save refreshed the drawer's list, preview and all.
    ASSERT_EQ (browser.getNumRows(), 1);
    EXPECT_EQ (browser.getTemplateFiles()[0], file);
    EXPECT_TRUE (browser.getPreviewImages()[0].isValid());

    // Opened, and "Pads" dragged onto an empty spot: three more knobs.
    mc->getTemplateDrawer()->getHeaderButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getTemplateDrawer()->getHeight() == 180; }));
    juce::SparseSet<int> rows;
    // The range excludes its end, so only row 0 is dragged.
    rows.addRange ({ 0, 1 });
    // Imitates what a drag from the list box would deliver. The existing knobs end at x 260 and y
    // 100, so the drop position is clear of them.
    const juce::DragAndDropTarget::SourceDetails details (browser.getDragSourceDescription (rows),
                                                          &browser.getListBox(), { 400, 300 });
    ASSERT_TRUE (canvas().isInterestedInDragSource (details));
    canvas().itemDropped (details);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas().getDesigns().knobs.size() == 6; }));
    // The tree is counted too, so the new knobs must be in the project state and not just on the
    // canvas.
    EXPECT_EQ (getComponentNodes (gui()).size(), 6);
}
} // namespace
