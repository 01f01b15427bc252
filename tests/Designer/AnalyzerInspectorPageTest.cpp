/*
 * Builds inspector rows for the second of two analyzers in a blank project and checks which rows
 * appear, what each edit writes and that the first analyzer keeps its values. The fixture owns the
 * project tree; the tests reach the rows through the editor, then edit them or read the panel's
 * section titles.
 */
#include "Designer/AnalyzerInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPageEditCases.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageEditCases;

struct AnalyzerInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    juce::ValueTree first{ IDs::ANALYZER }, second{ IDs::ANALYZER };

    AnalyzerInspectorPageTest()
    {
        addContainerSiblings (guiNode);

        // A ValueTree is a handle to shared data, so setting a property on the loop's copy changes
        // first and second themselves.
        for (auto analyzer : { first, second })
        {
            analyzer.setProperty (IDs::freqColor, "ff00ff00", nullptr);
            guiNode.appendChild (analyzer, nullptr);
        }
    }
};
} // namespace

TEST_F (AnalyzerInspectorPageTest, PlacementAndTwoColoursOnlyTheSelectedAnalyzerTakes)
{
    UIEditor editor (root);
    auto sections = editor.createSectionsForComponent (second);
    checkInspectorPageRows (sections.general, second, placedGeneralRows());
    checkInspectorPageRows (sections.style, second,
                            { { "Background Color", InspectorPageRow::colour, "bgColor", {}, {} },
                              { "Frequency Color", InspectorPageRow::colour, "freqColor", {}, {} } });
    EXPECT_TRUE (sections.control.isEmpty());

    checkEdits (
        sections,
        { { "Frequency Color", second, "freqColor", pickColour (juce::Colour (0xffff8000)), "ffff8000" },
          { "Background Color", second, "bgColor", pickColour (juce::Colour (0x80101010)), "80101010" } });

    // Only the analyzer whose page it is takes the colour.
    pickColour (juce::Colour (0xffff8000)) (sections.style[1]);
    EXPECT_EQ (second[IDs::freqColor].toString(), "ffff8000");
    EXPECT_EQ (first[IDs::freqColor].toString(), "ff00ff00");
    EXPECT_FALSE (first.hasProperty (IDs::bgColor));
    // The undo manager is shared by all tests, and its steps would keep hold of this project's
    // nodes.
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (AnalyzerInspectorPageTest, TheInspectorShowsNoControlSection)
{
    UIEditor editor (root);
    // The inspector finds its component by number: selectedComp on the GUI node has to equal the
    // analyzer's compIndex, here 4.
    second.setProperty (IDs::compIndex, 4, nullptr);
    guiNode.setProperty (IDs::selectedComp, 4, nullptr);
    editor.rebuildProperties();

    auto titles = editor.getFirstPropertyPanel().getSectionNames();
    EXPECT_EQ (titles, juce::StringArray (
                           { "Editor Settings", "GUI Settings", "Analyzer - General", "Analyzer - Style" }));
}
