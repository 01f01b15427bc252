/*
 * Adds one PluginToolbar node to a blank project, asks UIEditor for its sections and hands them to
 * the shared table check. A table entry gives the row title, the kind of row, the property it
 * edits, the value to enter and the value expected afterwards.
 */
#include "Designer/UIEditor.h"
#include "InspectorPageTable.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

TEST (PluginToolbarPageTest, EveryRowEditsItsPropertyAsOneUndoStep)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto root = createBlankProjectRoot();
    auto guiNode = root.getChildWithName (IDs::GUI);
    UIEditor editor (root);
    juce::ValueTree toolbar (IDs::PluginToolbar);
    // Starting values differ from the ones the control table enters, "50,100" for the presets and
    // false for visible, so those edits are real changes.
    toolbar.setProperty (IDs::toolbarScales, "75,100,125,150", nullptr);
    toolbar.setProperty (IDs::visible, true, nullptr);
    guiNode.appendChild (toolbar, nullptr);
    auto sections = editor.createSectionsForComponent (toolbar);

    auto general = inspectorPagePositionRows();
    general.push_back ({ "Container Tab", InspectorPageRow::choice, "parentTabId", 0, "" });
    general.push_back ({ "Inside Panel", InspectorPageRow::choice, "parentPanelId", 0, "" });
    checkInspectorPageRows (sections.general, toolbar, general);
    // The test adds no panel or tab container beside the toolbar, so the chooser can offer None
    // and nothing else.
    EXPECT_EQ (inspectorPageChoices (sections.general[5]), juce::StringArray ("None"));

    checkInspectorPageRows (sections.style, toolbar,
                            { { "Background Color", InspectorPageRow::colour, "toolbarBgColor", {}, {} },
                              { "Text Color", InspectorPageRow::colour, "toolbarTextColor", {}, {} },
                              { "Accent Color", InspectorPageRow::colour, "toolbarAccentColor", {}, {} } });
    checkInspectorPageRows (
        sections.control, toolbar,
        { { "Resize Presets", InspectorPageRow::text, "toolbarScales", "50,100", "50,100" },
          { "Show 100%", InspectorPageRow::toggle, "toolbarShowReset", true, true },
          { "Visible", InspectorPageRow::toggle, "visible", false, false } });
    EXPECT_EQ (UIEditor::getSectionTitleForComponent (toolbar), "PluginToolbar");
}
