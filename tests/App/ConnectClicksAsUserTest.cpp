#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "Canvas/CanvasDesigns.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "MainComponentTestAccess.h"
#include "MainWindowAsUser.h"
#include "TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <SynthEditor/RightDockPanel.h>
#include <gtest/gtest.h>

/*
    Connect links the selected control to the parameter whose row the user clicks, and to nothing
    else: a click on an empty part of the right dock leaves the link as it was. The real main
    window, driven through its peer.
*/
namespace
{
// The clicks go where the window is; no other window may cover it.
[[maybe_unused]] const bool connectClicksOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("ConnectClicksAsUser");

class ConnectClicksAsUser : public MainWindowAsUser
{
protected:
    GUIView& canvas() { return *mc->getGUIDesigner()->getGUIView(); }

    /** A point of the dock's shown page whose click meets no row, button, box or bar: the page
        itself or the bare background of what fills it. */
    juce::Point<int> emptySpotOf (juce::Component& page)
    {
        const auto bare = [&page] (juce::Component* hit)
        {
            for (auto* c = hit; c != nullptr && c != &page; c = c->getParentComponent())
                if (dynamic_cast<juce::PropertyComponent*> (c) != nullptr ||
                    dynamic_cast<juce::Button*> (c) != nullptr ||
                    dynamic_cast<juce::Slider*> (c) != nullptr ||
                    dynamic_cast<juce::ComboBox*> (c) != nullptr ||
                    dynamic_cast<juce::Label*> (c) != nullptr ||
                    dynamic_cast<juce::TextEditor*> (c) != nullptr ||
                    dynamic_cast<juce::ScrollBar*> (c) != nullptr ||
                    dynamic_cast<juce::ListBox*> (c) != nullptr ||
                    dynamic_cast<juce::TreeView*> (c) != nullptr)
                    return false;
            return hit != nullptr && (hit == &page || page.isParentOf (hit));
        };

        for (int y = page.getHeight() - 3; y > 0; y -= 6)
            for (int x = 4; x < page.getWidth() - 4; x += 12)
                if (bare (window->getComponentAt (window->getLocalPoint (&page, juce::Point<int> (x, y)))))
                    return { x, y };

        return { -1, -1 };
    }
};
} // namespace

//==============================================================================
TEST_F (ConnectClicksAsUser, AClickOnAnEmptyPartOfTheDockLinksNothing)
{
    mc->setPage (MainComponent::guiDesignerPage);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas().isShowing(); }));
    canvas().addKnob (200, 150);
    const auto knob = getComponentNodes (canvas().getGuiNode()).getLast();
    ASSERT_TRUE (knob.hasType (IDs::KNOB));

    auto& dock = *mc->getRightDockPanel();
    auto& connect = MainComponentTestAccess::navigation (*mc)->getConnectButton();

    for (const auto tab :
         { RightDockPanel::fxEditorTab, RightDockPanel::layersTab, RightDockPanel::uiEditorTab,
           RightDockPanel::sampleEditorTab, RightDockPanel::synthEditorTab })
    {
        SCOPED_TRACE ("dock tab " + juce::String ((int) tab));
        auto* tabButton = dock.getTabs().getTabbedButtonBar().getTabButton (tab);
        ASSERT_NE (tabButton, nullptr);
        click (*tabButton);
        ASSERT_EQ (dock.getCurrentTab(), (int) tab);
        const auto linkBefore = knob[IDs::linkID].toString();

        auto* design = canvas().getDesigns().findComponentForNode (knob);
        ASSERT_NE (design, nullptr);
        click (*design);
        ASSERT_TRUE (canvas().isComponentSelected (knob[IDs::compIndex])) << "a click selects the knob";
        click (connect);
        ASSERT_TRUE (dock.isConnectArmed()) << "the Connect button arms Connect mode";
        EXPECT_EQ (knob[IDs::linkID].toString(), linkBefore) << "arming links nothing";

        auto* page = dock.getTabs().getTabContentComponent (tab);
        ASSERT_NE (page, nullptr);
        const auto spot = emptySpotOf (*page);
        ASSERT_GE (spot.x, 0) << "the page has an empty spot";
        click (*page, spot);
        TestSupport::pumpMessages (0);
        EXPECT_EQ (knob[IDs::linkID].toString(), linkBefore) << "a click on an empty spot links nothing";
        EXPECT_TRUE (dock.isConnectArmed()) << "Connect waits for a parameter";

        click (connect);
        EXPECT_FALSE (dock.isConnectArmed());
        EXPECT_EQ (knob[IDs::linkID].toString(), linkBefore) << "disarming links nothing";
    }
}
