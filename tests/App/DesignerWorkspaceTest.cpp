/*
 * Switches one main component through four pages and checks after each switch which modes the
 * designer and its canvas are in and whether the right dock holds the property inspector. The
 * pages share that component, so each case also shows that the previous page's state was undone.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

namespace
{
class DesignerWorkspaceTest : public ::testing::Test
{
protected:
    // The data file is deleted before the component is built, so settings from an earlier run
    // cannot affect it.
    void SetUp() override
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        mc->setSize (1600, 1000);
    }

    void TearDown() override
    {
        // Destroyed before the file is deleted, so anything it writes on the way out is removed
        // too.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

TEST_F (DesignerWorkspaceTest, PagesForceLiveModeAndTheDockShowsTheDesignersColumn)
{
    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    auto* canvas = designer->getGUIView();

    struct Case
    {
        // forced sets four expectations at once: when true, editing is off and preview, test and
        // live mode are on.
        int page;
        bool forced, active, column;
    };

    // The workspace never lays out its own column: the designer page hands it to the dock.
    for (const auto& c : { Case{ MainComponent::fxEditorPage, true, true, false },
                           Case{ MainComponent::guiDesignerPage, false, true, true },
                           Case{ MainComponent::synthEditorPage, true, true, false },
                           Case{ MainComponent::sampleEditorPage, false, false, false } })
    {
        SCOPED_TRACE (c.page);
        mc->setPage (c.page);
        EXPECT_EQ (canvas->isEditingAllowed(), ! c.forced);
        EXPECT_EQ (canvas->isPreviewMode(), c.forced);
        EXPECT_EQ (canvas->isTestMode(), c.forced);
        EXPECT_EQ (designer->isLiveMode(), c.forced);
        EXPECT_EQ (designer->active, c.active);
        EXPECT_FALSE (designer->sidePanelShown);
        auto* inspectorParent = designer->getPropertyInspector().getParentComponent();
        auto& dock = *mc->getRightDockPanel();
        const bool inDock = inspectorParent == &dock.getDesignerColumn();
        EXPECT_EQ (inDock && dock.isVisible() && dock.getCurrentTab() == RightDockPanel::uiEditorTab,
                   c.column);
    }
}
