/*
 * Checks that the settings panel and the marketplace, both children of MainComponent, show only on
 * their own page and fill the page area there. The expected area is computed afresh from the
 * current size and page, so the tests hold no pixel positions. One test walks through the pages
 * and resizes the window; the other reloads the sampler and looks for lost panel state.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

namespace
{
class MainComponentSettingsPages : public ::testing::Test
{
protected:
    // Declared before mc, which is constructed with it and must be destroyed first.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    /** The page area of the page shown, as the layout computes it. */
    juce::Rectangle<int> pageArea()
    {
        // The expectation comes from the same computeLayout, so these tests check where panels are
        // placed, not the layout's arithmetic.
        MainComponent::LayoutInput input;
        input.bounds = mc->getLocalBounds();
        input.page = mc->getCurrentPage();
        return MainComponent::computeLayout (input).page;
    }
};
} // namespace

TEST_F (MainComponentSettingsPages, EachIsShownOnItsOwnPageOnThePageArea)
{
    auto* settings = mc->getSettingsPanel();
    auto* marketplace = mc->getMarketplace();
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (marketplace, nullptr);
    EXPECT_EQ (settings->getParentComponent(), mc.get());
    EXPECT_EQ (marketplace->getParentComponent(), mc.get());

    // Pages 0 to 8 all occur, and 7 and 8 come up twice, entered from and left for different
    // pages.
    for (const int page : { 0, 8, 1, 7, 2, 3, 8, 4, 5, 6, 7, 0 })
    {
        SCOPED_TRACE (page);
        mc->setPage (page);
        EXPECT_EQ (settings->isVisible(), page == MainComponent::settingsPage);
        EXPECT_EQ (marketplace->isVisible(), page == MainComponent::marketplacePage);

        if (page == MainComponent::settingsPage)
        {
            EXPECT_EQ (settings->getBounds(), pageArea());
        }
        if (page == MainComponent::marketplacePage)
        {
            EXPECT_EQ (marketplace->getBounds(), pageArea());
            EXPECT_FALSE (MainComponentTestAccess::expansionsPage (*mc).isVisible());
            EXPECT_FALSE (mc->getRightDockPanel()->isVisible());
        }
    }

    // A new window size reaches the page shown.
    mc->setPage (MainComponent::marketplacePage);
    mc->setSize (1100, 700);
    EXPECT_EQ (marketplace->getBounds(), pageArea());
    // The settings panel was hidden during the resize, so showing it must bring its bounds up to
    // date.
    mc->setPage (MainComponent::settingsPage);
    EXPECT_EQ (settings->getBounds(), pageArea());
}

TEST_F (MainComponentSettingsPages, AReloadKeepsTheSameSettingsPanelAsAChild)
{
    mc->setPage (MainComponent::settingsPage);
    auto* settings = mc->getSettingsPanel();
    // The device selector may appear only after some message loop turns, so its presence is
    // awaited before the reload.
    ASSERT_TRUE (TestSupport::pumpUntil ([settings] { return settings->getDeviceSelector() != nullptr; }));
    settings->getTabs().setCurrentTabIndex (4);

    mc->reloadSampler();

    // Not rebuilt: the tab and the selector stay as the user left them.
    EXPECT_EQ (mc->getSettingsPanel(), settings);
    EXPECT_EQ (settings->getParentComponent(), mc.get());
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::settingsPage);
    EXPECT_TRUE (settings->isVisible());
    EXPECT_EQ (settings->getBounds(), pageArea());
    EXPECT_EQ (settings->getTabs().getCurrentTabIndex(), 4);
    EXPECT_NE (settings->getDeviceSelector(), nullptr);
}
