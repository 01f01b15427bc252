/*
 * Drives a complete MainComponent through page changes, hide and show clicks, a menu command and a
 * sampler reload, and checks which browser the shared panel holds and whether it shows. The
 * fixture builds a fresh component for each test, so the collapsed state never leaks from one test
 * to the next, though within a test it carries over from step to step. Buttons are fired by
 * calling their onClick directly, which takes effect at once; the reload is the one step that
 * needs the message loop pumped before its result can be checked.
 */
#include "App/MainComponent.h"
#include "Assets/AssetBrowser.h"
#include "Assets/GuiAssetsBrowser.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using Rect = juce::Rectangle<int>;
using Access = MainComponentTestAccess;

// The member order matters: dialogs is passed to the MainComponent built by the next initializer,
// so it has to be declared first, and it is then destroyed after mc.
class MainComponentAssetPanel : public ::testing::Test
{
protected:
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    // Dereferences without a check, which is why the first test asserts that the pointer is not
    // null before it calls this.
    AssetBrowser& panel() { return *mc->getAssetBrowser(); }

    // Goes through the command target, as a menu item or shortcut would, and returns whether the
    // command was handled, not whether the panel is now open.
    bool toggleByCommand()
    {
        return mc->perform (juce::ApplicationCommandTarget::InvocationInfo (MainCommands::showBrowser));
    }
};
} // namespace

TEST_F (MainComponentAssetPanel, EachPageShowsItsBrowserInTheOnePanel)
{
    ASSERT_NE (mc->getAssetBrowser(), nullptr);
    ASSERT_NE (mc->getGuiAssetsBrowser(), nullptr);
    EXPECT_FALSE (panel().isShowingBetaNotice());

    struct Expected
    {
        int page;
        juce::Component* content;
        bool panelShown;
    };

    // Reopened before the pages that collapse it, so that each page shows what it holds.
    const Expected table[] = {
        { 0, nullptr, false },
        { 1, mc->getGuiAssetsBrowser(), true },
        { 2, mc->getSampleBrowser(), true },
        { 3, mc->getFXAssetPanel(), false },
        { 4, nullptr, false },
        { 5, nullptr, false },
        { 6, nullptr, false },
        { 8, nullptr, false },
        { 2, mc->getSampleBrowser(), true },
        { 1, mc->getGuiAssetsBrowser(), true },
    };

    // All rows run on one component, so each row also tests the change from the row before. Going
    // from page 8 back to page 2 has to reopen a panel that was hidden, with its browser back
    // inside.
    for (const auto& e : table)
    {
        mc->setPage (e.page);
        const auto where = "page " + std::to_string (e.page);

        EXPECT_EQ (panel().getContent(), e.content) << where;
        EXPECT_EQ (panel().isVisible(), e.panelShown) << where;

        if (e.content != nullptr)
        {
            // isVisible is a component's own flag and ignores its parents. On page 3 the FX panel
            // therefore passes this check although the panel around it is hidden.
            EXPECT_EQ (e.content->getParentComponent(), &panel()) << where;
            EXPECT_TRUE (e.content->isVisible()) << where;
        }

        // The other browsers are nobody's children meanwhile.
        for (auto* other :
             { (juce::Component*) mc->getGuiAssetsBrowser(), (juce::Component*) mc->getSampleBrowser(),
               (juce::Component*) mc->getFXAssetPanel() })
        {
            if (other != e.content)
            {
                EXPECT_EQ (other->getParentComponent(), nullptr) << where;
            }
        }
    }

    // The designer page's panel takes the left column below the bars; its browser fills the panel.
    EXPECT_EQ (panel().getBounds(), Rect (0, 118, 300, 782));
    EXPECT_EQ (mc->getGuiAssetsBrowser()->getBounds(), Rect (0, 28, 300, 754));
}

TEST_F (MainComponentAssetPanel, HideCollapsesThePanelAndShowReopensIt)
{
    mc->setPage (1);
    ASSERT_TRUE (panel().isVisible());

    panel().hideButton.onClick();
    EXPECT_TRUE (Access::assetBrowserCollapsed (*mc));
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE (Access::leftResizeBar (*mc)->isVisible());
    ASSERT_TRUE (Access::showAssetBrowserButton (*mc).isVisible());
    // The button stands in for the hidden panel with a margin of 4 on its column: 118 + 4 = 122 at
    // the top and 782 - 8 = 774 in height.
    EXPECT_EQ (Access::showAssetBrowserButton (*mc).getBounds(), Rect (4, 122, 42, 774));

    Access::showAssetBrowserButton (*mc).onClick();
    EXPECT_FALSE (Access::assetBrowserCollapsed (*mc));
    EXPECT_TRUE (panel().isVisible());
    EXPECT_FALSE (Access::showAssetBrowserButton (*mc).isVisible());
    EXPECT_EQ (panel().getBounds(), Rect (0, 118, 300, 782));
    EXPECT_EQ (panel().getContent(), mc->getGuiAssetsBrowser());

    // The FX Editor page opens collapsed; "Show" brings its asset panel.
    mc->setPage (3);
    EXPECT_FALSE (panel().isVisible());
    Access::showAssetBrowserButton (*mc).onClick();
    EXPECT_TRUE (panel().isVisible());
    EXPECT_TRUE (mc->getFXAssetPanel()->isVisible());
    EXPECT_EQ (mc->getFXAssetPanel()->getParentComponent(), &panel());
}

TEST_F (MainComponentAssetPanel, ShowBrowserTogglesThePanelOnThePagesThatHaveIt)
{
    mc->setPage (2);
    ASSERT_TRUE (toggleByCommand());
    EXPECT_TRUE (Access::assetBrowserCollapsed (*mc));
    EXPECT_FALSE (panel().isVisible());
    EXPECT_TRUE (Access::showAssetBrowserButton (*mc).isVisible());

    ASSERT_TRUE (toggleByCommand());
    EXPECT_FALSE (Access::assetBrowserCollapsed (*mc));
    EXPECT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().getBounds(), Rect (0, 118, 300, 782));

    // Where the page offers no panel the flag turns but nothing shows.
    mc->setPage (0);
    // The command still reports that it was handled on a page without a panel, so the return value
    // cannot tell whether anything became visible.
    ASSERT_TRUE (toggleByCommand());
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE (Access::showAssetBrowserButton (*mc).isVisible());
}

TEST_F (MainComponentAssetPanel, ASamplerReloadGivesThePageItsBrowserBack)
{
    mc->setPage (1);
    mc->reloadSampler();
    // The reload finishes through the message loop. Checking the panel before the flag drops could
    // see a state halfway through the reload.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! mc->isSamplerReloadInProgress(); }));

    EXPECT_EQ (mc->getCurrentPage(), 1);
    EXPECT_EQ (panel().getContent(), mc->getGuiAssetsBrowser());
    EXPECT_EQ (mc->getGuiAssetsBrowser()->getParentComponent(), &panel());
    EXPECT_TRUE (panel().isVisible());
}
