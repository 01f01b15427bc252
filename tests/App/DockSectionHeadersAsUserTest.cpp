#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "Designer/GUIDesigner.h"
#include "Designer/UIEditor.h"
#include "FindButton.h"
#include "MainComponentTestAccess.h"
#include "MainWindowAsUser.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/PropertiesMenu.h"
#include "TestSupport.h"

#include <SynthEditor/RightDockPanel.h>
#include <gtest/gtest.h>

/*
    The section headers of the right dock's panels, as a new user meets them: each draws an arrow that shows
    whether its section is open, and a click anywhere on the header opens or closes it. The real
    main window, driven through its peer.
*/
namespace
{
// The clicks go where the window is; no other window may cover it.
[[maybe_unused]] const bool dockSectionHeadersOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("DockSectionHeadersAsUser");

/** Pixels that lean to the accent orange: red high, blue low. */
int accentPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() >= 0xa0 && c.getBlue() < 0x40)
                ++count;
    return count;
}

class DockSectionHeadersAsUser : public MainWindowAsUser
{
protected:
    /** The shown section component of the panel with the title (not a row of that name). */
    static juce::Component* sectionNamed (juce::Component& root, const juce::String& title)
    {
        for (auto* child : root.getChildren())
        {
            if (! child->isShowing())
                continue;
            if (child->getName() == title && dynamic_cast<juce::PropertyComponent*> (child) == nullptr &&
                dynamic_cast<juce::PropertyPanel*> (child) == nullptr)
                return child;
            if (auto* found = sectionNamed (*child, title))
                return found;
        }
        return nullptr;
    }

    /** The header's left end, where the arrow is drawn, as the window shows it. */
    juce::Image arrowOf (juce::Component& section)
    {
        return section.createComponentSnapshot ({ 0, 0, 22, 22 }, true, 1.0f);
    }

    /** Collapse All of the panel (when it has one), then its section's header: a click anywhere on it opens
       and closes the section and its arrow follows; a double click on the name leaves it open; a click on a
       row below changes nothing. */
    void checkHeaders (juce::PropertyPanel& panel, juce::Button* collapseAll, const juce::String& title)
    {
        if (collapseAll != nullptr)
            click (*collapseAll);
        else if (const auto shown = panel.getSectionNames().indexOf (title); shown >= 0)
            panel.setSectionOpen (shown, false);

        // A panel may rebuild its sections on its next timer tick.
        int index = -1;
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                index = panel.getSectionNames().indexOf (title);
                return index >= 0 && ! panel.isSectionOpen (index) && sectionNamed (panel, title) != nullptr;
            }))
            << "Collapse All closes " << title
            << ", a section of the panel: " << panel.getSectionNames().joinIntoString (", ");

        auto* section = sectionNamed (panel, title);
        ASSERT_NE (section, nullptr) << title << " shows";
        const auto closedArrow = arrowOf (*section);
        EXPECT_GT (accentPixels (closedArrow), 10) << "the closed header draws its arrow";

        const auto width = section->getWidth();
        for (const auto x : { width - 12, width / 2, 60, 12 })
        {
            SCOPED_TRACE ("a click at x " + juce::String (x) + " of " + juce::String (width));
            const auto wasOpen = panel.isSectionOpen (index);
            eventTime += 1000; // never a double click
            click (*section, { x, 10 });
            EXPECT_NE (panel.isSectionOpen (index), wasOpen) << "the click opens or closes " << title;
        }

        // Four clicks leave it closed; one more opens it, and the arrow turns.
        eventTime += 1000;
        click (*section, { width - 12, 10 });
        ASSERT_TRUE (panel.isSectionOpen (index));
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return arrowOf (*section).isValid(); }));
        const auto openArrow = arrowOf (*section);
        EXPECT_GT (accentPixels (openArrow), 10) << "the open header draws its arrow";
        int differing = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                differing += openArrow.getPixelAt (x, y) != closedArrow.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (differing, 10) << "the arrow shows the section open";

        // A click on the first row below the header leaves the section open.
        auto* firstRow = section->getChildComponent (0);
        ASSERT_NE (firstRow, nullptr);
        eventTime += 1000;
        click (*section, { 2, firstRow->getBounds().getCentreY() });
        EXPECT_TRUE (panel.isSectionOpen (index)) << "a click on a row does not close " << title;

        // A double click on a closed header's name leaves it open.
        eventTime += 1000;
        click (*section, { 40, 10 });
        ASSERT_FALSE (panel.isSectionOpen (index));
        eventTime += 1000;
        click (*section, { 40, 10 });
        click (*section, { 40, 10 });
        EXPECT_TRUE (panel.isSectionOpen (index)) << "a double click opens " << title;
    }
};
} // namespace

//==============================================================================
TEST_F (DockSectionHeadersAsUser, AClickAnywhereOnAHeaderOpensItsSectionAndItsArrowTurns)
{
    auto& dock = *mc->getRightDockPanel();

    {
        SCOPED_TRACE ("the FX Editor tab, REVERB");
        mc->setPage (MainComponent::fxEditorPage);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dock.getFXEditorPanel().isShowing(); }));
        auto& fx = dock.getFXEditorPanel();
        ASSERT_NO_FATAL_FAILURE (checkHeaders (fx.getPropertyPanel(), &fx.getCollapseAllButton(), "REVERB"));
    }

    {
        SCOPED_TRACE ("the Synth Editor tab's All Params, FILTER");
        mc->setPage (MainComponent::guiDesignerPage);
        auto* synthTab = dock.getTabs().getTabbedButtonBar().getTabButton (RightDockPanel::synthEditorTab);
        ASSERT_NE (synthTab, nullptr);
        click (*synthTab);
        click (dock.getAllParametersButton());
        auto& synth = dock.getSynthEditorPanel();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return synth.isShowing(); }));
        ASSERT_NO_FATAL_FAILURE (
            checkHeaders (synth.getPropertyPanel(), &synth.getCollapseAllButton(), "FILTER"));
    }

    {
        SCOPED_TRACE ("the UI Editor tab's inspector, GUI Settings");
        auto* uiTab = dock.getTabs().getTabbedButtonBar().getTabButton (RightDockPanel::uiEditorTab);
        ASSERT_NE (uiTab, nullptr);
        click (*uiTab);
        auto& inspector = mc->getGUIDesigner()->getPropertyInspector();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return inspector.getFirstPropertyPanel().isShowing(); }));
        // Its Collapse All closes the selected component's sections only; its timer's rebuild
        // comes first.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! inspector.needsRebuild.load(); }));
        ASSERT_NO_FATAL_FAILURE (checkHeaders (inspector.getFirstPropertyPanel(), nullptr, "GUI Settings"));
    }

    {
        SCOPED_TRACE ("the Sample Editor page's properties, LAYER SETTINGS");
        mc->setPage (MainComponent::sampleEditorPage);
        auto& properties = mc->getMappingEditor()->getPropertiesMenu();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return properties.getPanel().isShowing(); }));
        auto* collapseAll = findShowingButton (properties, "Collapse All");
        ASSERT_NE (collapseAll, nullptr);
        ASSERT_NO_FATAL_FAILURE (checkHeaders (properties.getPanel(), collapseAll, "LAYER SETTINGS"));
    }
}
