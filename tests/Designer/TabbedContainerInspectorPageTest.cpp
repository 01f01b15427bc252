/*
 * Checks a tabbed container's page twice: first through the sections UIEditor creates for it, then
 * through the titles in the property panel once it is selected. The empty control section has to
 * leave no title behind in the panel.
 */
#include "Designer/TabbedContainerInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPageEditCases.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
struct TabbedContainerInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
};
} // namespace

TEST_F (TabbedContainerInspectorPageTest, OnlyThePositionAndOpacityRowsUnderTwoTitles)
{
    // Beside another container and a panel, which would give the tab and panel rows items.
    InspectorPageEditCases::addContainerSiblings (guiNode);
    auto container = guiNode.getChildWithName (IDs::TABBEDCONTAINER);
    // Matches the selectedComp set further down, which is how the rebuild finds this container.
    container.setProperty (IDs::compIndex, 1, nullptr);

    UIEditor editor (root);
    auto sections = editor.createSectionsForComponent (container);
    checkInspectorPageRows (sections.general, container, inspectorPagePositionRows());
    checkInspectorPageRows (sections.style, container,
                            { { "Opacity", InspectorPageRow::slider, "opacity", 0.25, 0.25 } });
    EXPECT_TRUE (sections.control.isEmpty());

    guiNode.setProperty (IDs::selectedComp, 1, nullptr);
    editor.rebuildProperties();
    auto titles = editor.getFirstPropertyPanel().getSectionNames();
    // These two sections appear whatever is selected, so they are removed to leave the container's
    // own titles.
    titles.removeString ("Editor Settings");
    titles.removeString ("GUI Settings");
    EXPECT_EQ (titles, juce::StringArray ({ "Tabbed Container - General", "Tabbed Container - Style" }));
}
