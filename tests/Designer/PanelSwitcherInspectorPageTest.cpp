/*
 * Builds the inspector rows for a PanelSwitcher node in a blank project and checks them against
 * expected tables. One test goes through the general, style and control lists row by row; the
 * other types overlong digit strings into two rows and expects the stored text to stop at the
 * row's length. Both append the switcher under the project's GUI node, get their rows from
 * UIEditor::createSectionsForComponent and read the outcome from the switcher's own properties.
 */
#include "Designer/UIEditor.h"
#include "InspectorPageTable.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
struct PanelSwitcherPageTest : ::testing::Test
{
    // Declared first so that JUCE's GUI is up before the trees are made and goes down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
};
} // namespace

TEST_F (PanelSwitcherPageTest, EveryRowEditsItsPropertyAsOneUndoStep)
{
    UIEditor editor (root);
    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::title, "Osc", nullptr);
    panel.setProperty (IDs::panelId, "p-osc", nullptr);
    // The panel has to be in the tree before the rows are built, since its title is expected among
    // the Inside Panel choices.
    guiNode.appendChild (panel, nullptr);
    juce::ValueTree switcher (IDs::PanelSwitcher);
    guiNode.appendChild (switcher, nullptr);
    auto sections = editor.createSectionsForComponent (switcher);

    auto general = inspectorPagePositionRows();
    general.push_back ({ "Container Tab", InspectorPageRow::choice, "parentTabId", 0, "" });
    // Item 1 shows the panel's title, "Osc", but stores its panelId, "p-osc".
    general.push_back ({ "Inside Panel", InspectorPageRow::choice, "parentPanelId", 1, "p-osc" });
    checkInspectorPageRows (sections.general, switcher, general);
    EXPECT_EQ (inspectorPageChoices (sections.general[5]), juce::StringArray ("None", "Osc"));

    checkInspectorPageRows (sections.style, switcher,
                            { { "Background Color", InspectorPageRow::colour, "bgColor", {}, {} },
                              { "Text Color", InspectorPageRow::colour, "textColor", {}, {} },
                              { "Outline Color", InspectorPageRow::colour, "outlineColor", {}, {} },
                              { "Arrow Color", InspectorPageRow::colour, "arrowColor", {}, {} } });
    checkInspectorPageRows (
        sections.control, switcher,
        { { "Category / Title  (label above dropdown)", InspectorPageRow::text, "categoryTitle", "Pages",
            "Pages" },
          { "Panel Names  (comma-sep titles)", InspectorPageRow::text, "panelNames", "Osc,Filter",
            "Osc,Filter" },
          { "Display Labels  (optional, comma-sep)", InspectorPageRow::text, "panelLabels", "O,F", "O,F" },
          { "Panel Groups  (Category:Panel1,Panel2|...)", InspectorPageRow::text, "panelGroups",
            "Synth:Osc,Filter|FX:Delay", "Synth:Osc,Filter|FX:Delay" } });
}

TEST_F (PanelSwitcherPageTest, TypedTextStopsAtEachRowsLength)
{
    UIEditor editor (root);
    juce::ValueTree switcher (IDs::PanelSwitcher);
    guiNode.appendChild (switcher, nullptr);
    auto sections = editor.createSectionsForComponent (switcher);

    struct Case
    {
        juce::PropertyComponent* row;
        const char* property;
        int length;
    };

    for (const auto& c :
         { Case{ sections.control[3], "panelGroups", 512 }, Case{ sections.general[0], "x", 4 } })
    {
        SCOPED_TRACE (c.property);
        PropertyRowWindow window (*c.row);
        juce::Label* label = nullptr;

        for (auto* child : c.row->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;

        ASSERT_NE (label, nullptr);
        // A Label has a text editor only while it is being edited, so showEditor has to come
        // before the editor is fetched.
        label->showEditor();
        auto* editorBox = label->getCurrentTextEditor();
        ASSERT_NE (editorBox, nullptr);
        // Types 532 digits for panelGroups and 24 for x, so a missing or wrong limit shows up as a
        // different stored length.
        typeIntoEditor (*editorBox, juce::String::repeatedString ("7", c.length + 20));
        // false keeps the typed text; true would discard it and leave the property as it was.
        label->hideEditor (false);
        EXPECT_EQ (switcher[juce::Identifier (c.property)].toString().length(), c.length);
    }
}
