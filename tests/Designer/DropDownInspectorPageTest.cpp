/*
 * Checks the rows a drop-down component gets in the inspector: which are offered, what an edit
 * writes to the component's node, and which choices the menus list. The fixture is a bare GUI node
 * with the drop-down as its child, because the container tab choices are gathered from the
 * drop-down's siblings. Tests build the rows from that node, edit them through JUCE's property
 * components and read the result back from the tree. Undo steps land in the shared KUndoManager,
 * so the tests that count steps empty its history first.
 */
#include "Designer/DropDownInspectorPage.h"

#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "InspectorPageEdits.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
struct DropDownInspectorPageTest : ::testing::Test
{
    // Comes first so that JUCE's message manager is up before the members below and the components
    // the tests build, and goes down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree guiNode{ IDs::GUI };
    juce::ValueTree dropDown{ IDs::DROPDOWN };

    void SetUp() override
    {
        // The only property the drop-down starts with; the first test relies on that when it
        // expects a count of 1 after building the page.
        dropDown.setProperty (IDs::linkID, "Preset Select", nullptr);
        guiNode.appendChild (dropDown, nullptr);
    }

    // Adds a sibling of the drop-down and returns a handle to the same node. A void index leaves
    // the index property out, and an empty name list leaves out the TABS child as a whole, not
    // just its tabs.
    juce::ValueTree addContainer (juce::var index, const juce::StringArray& tabNames)
    {
        juce::ValueTree container (IDs::TABBEDCONTAINER);
        if (! index.isVoid())
            container.setProperty (IDs::tabbedContainerIndex, index, nullptr);

        juce::ValueTree tabs (IDs::TABS);
        for (const auto& name : tabNames)
        {
            juce::ValueTree tab ("TAB");
            tab.setProperty (IDs::tabName, name, nullptr);
            // Ids are the container index times 100 plus the position, so container 1 with tabs A
            // and B gets 100 and 101. A void index converts to 0, which gives it the same ids as
            // container 0.
            tab.setProperty (IDs::tabId, (int) index * 100 + tabs.getNumChildren(), nullptr);
            tabs.appendChild (tab, nullptr);
        }

        if (! tabNames.isEmpty())
            container.appendChild (tabs, nullptr);

        guiNode.appendChild (container, nullptr);
        return container;
    }

    // Refreshes the row first so that the box shows what the tree holds now. The row gives no
    // access to its box, so it is looked up among the direct children; null if there is none.
    static juce::ComboBox* dropDownPageBox (juce::ChoicePropertyComponent& row)
    {
        row.refresh();
        for (auto* child : row.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                return box;
        return nullptr;
    }
};

// Flattens the menu depth first into the texts of its items. The title of a submenu is not added,
// so a category name cannot pass for a choice.
void dropDownPageMenuTexts (const juce::PopupMenu& menu, juce::StringArray& texts)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.subMenu != nullptr)
            dropDownPageMenuTexts (*item.subMenu, texts);
        else
            texts.add (item.text);
    }
}
} // namespace

TEST_F (DropDownInspectorPageTest, RowsComeInTheirListsAndEachEditIsOneStepOnTheDropDown)
{
    // Gives the "Inside Panel" edit below an id to pick, "p-osc"; it joins the tree before the
    // page is built.
    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::panelId, "p-osc", nullptr);
    guiNode.appendChild (panel, nullptr);
    auto sections = createDropDownSections (dropDown);
    EXPECT_EQ (inspectorPageRowLabels (sections.general),
               juce::StringArray ({ "X point", "Y point", "Width", "Height", "Container Tab", "Inside Panel",
                                    "Center Text On/Off" }));
    EXPECT_EQ (inspectorPageRowLabels (sections.style),
               juce::StringArray ({ "Background Color", "Text Color", "Outline Color", "Arrow Color",
                                    "Popup Color", "Popup Text Color", "Popup Hover Color",
                                    "Popup Hover Text Color", "Typeface" }));
    EXPECT_EQ (inspectorPageRowLabels (sections.control),
               juce::StringArray ({ "Control Link", "Preset Type", "Panel Names (comma-sep titles)",
                                    "Panel Display Labels (optional, comma-sep)" }));
    EXPECT_EQ (dropDown.getNumProperties(), 1) << "building the page writes nothing";

    expectInspectorPageEdits (sections.general,
                              { { "X point", "x", "123" },
                                { "Width", "w", "123" },
                                { "Inside Panel", "parentPanelId", "p-osc" },
                                { "Center Text On/Off", "centeredText", true } },
                              dropDown);
    expectInspectorPageEdits (sections.control,
                              { { "Preset Type", "presetType", 1 },
                                { "Panel Names (comma-sep titles)", "dropdownPanelTargets", "123" },
                                { "Panel Display Labels (optional, comma-sep)", "dropdownItems", "123" } },
                              dropDown);
    // After the edits the property has to be gone again, not left behind as 0: void is how a
    // drop-down without a preset type looks.
    EXPECT_TRUE (dropDown[IDs::presetType].isVoid());

    // Rows 2 and 3 are the two comma-separated lists. Forty times nine characters makes 360, and
    // the trailing comma and space have to survive as well.
    for (int i : { 2, 3 })
    {
        auto* text = dynamic_cast<juce::TextPropertyComponent*> (sections.control[i]);
        ASSERT_NE (text, nullptr);
        const auto typed = juce::String::repeatedString ("Panel A, ", 40);
        text->setText (typed);
        EXPECT_EQ (text->getText(), typed) << "long lists are stored unchanged";
    }
}

TEST_F (DropDownInspectorPageTest, PresetTypeStoresIntegersAndShowsNoItemForAnUnknownOne)
{
    // No item stands for 5, so the box must show no selection (-1) instead of falling back to its
    // first item.
    dropDown.setProperty (IDs::presetType, 5, nullptr);
    auto sections = createDropDownSections (dropDown);
    auto* presetType = dynamic_cast<juce::ChoicePropertyComponent*> (sections.control[1]);
    ASSERT_NE (presetType, nullptr);
    auto* box = dropDownPageBox (*presetType);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSelectedItemIndex(), -1);

    // The synchronous notification lets the next lines read the tree without running the message
    // loop. The stored type matters too: an int, not the text of the item.
    box->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_TRUE (dropDown[IDs::presetType].isInt());
    EXPECT_EQ ((int) dropDown[IDs::presetType], 1);
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (DropDownInspectorPageTest, TheControlLinkOffersOnlyChoiceParameters)
{
    auto sections = createDropDownSections (dropDown);
    auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (sections.control[0]);
    ASSERT_NE (link, nullptr);

    juce::StringArray texts;
    dropDownPageMenuTexts (link->buildMenu(), texts);
    EXPECT_TRUE (texts.contains ("Filter Type"));
    for (const char* offered : { "Attack", "Drive On/Off", "Limiter On/Off", "Synth Enabled" })
        EXPECT_FALSE (texts.contains (offered)) << offered;

    // Setting the row's value stands in for a pick from the menu. With the history emptied just
    // before, the list of step names shows that the pick made exactly one step, named after the
    // row.
    KUndoManager::getInstance()->clearUndoHistory();
    link->getValue().setValue ("filterType");
    EXPECT_EQ (dropDown[IDs::linkID].toString(), "filterType");
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Control Link"));
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (DropDownInspectorPageTest, TheContainerTabRowListsTheTabsOfTheSiblingContainers)
{
    // One arrangement of siblings, built by a function because it needs the fixture, with the
    // texts it should produce.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        juce::StringArray texts;
    };

    const std::vector<Case> cases{
        { "no containers", [] {}, { "None" } },
        { "two containers of three tabs",
          [this]
          {
              addContainer (1, { "A", "B", "C" });
              addContainer (2, { "D", "E", "F" });
          },
          { "None", "Container 1: A", "Container 1: B", "Container 1: C", "Container 2: D", "Container 2: E",
            "Container 2: F" } },
        { "missing index, same index twice, no tabs",
          [this]
          {
              // The container without an index is listed as 0, the same as the next one, and the
              // tabs of both must appear. Container 3 has no TABS child and adds nothing.
              addContainer ({}, { "Main" });
              addContainer (0, { "Other" });
              addContainer (3, {});
          },
          { "None", "Container 0: Main", "Container 0: Other" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears what the previous case left, keeping the drop-down. It counts down because
        // removing a child shifts the ones after it.
        for (int i = guiNode.getNumChildren(); --i >= 0;)
            if (guiNode.getChild (i) != dropDown)
                guiNode.removeChild (i, nullptr);

        c.arrange();
        juce::StringArray texts;
        juce::Array<juce::var> values;
        buildContainerTabChoices (texts, values, dropDown);
        EXPECT_EQ (texts, c.texts);
        // Texts and values belong together by position, so their sizes must match; "None" comes
        // first and stands for an empty id.
        EXPECT_EQ (values.size(), texts.size());
        EXPECT_EQ (values[0].toString(), "");
    }

    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildContainerTabChoices (texts, values, juce::ValueTree (IDs::DROPDOWN));
    EXPECT_EQ (texts, juce::StringArray ("None")) << "a component without a parent";
}

TEST_F (DropDownInspectorPageTest, TheContainerTabRowStoresTheTabIdAndShowsNothingForAGoneTab)
{
    addContainer (1, { "A", "B" });
    // The container's tabs have the ids 100 and 101, so 999 matches neither. The box must then
    // show nothing, since "None" would claim that no tab was set.
    dropDown.setProperty (IDs::parentTabId, "999", nullptr);
    auto row = createContainerTabChoiceProperty (dropDown);
    EXPECT_EQ (row->getName(), "Container Tab");
    auto* box = dropDownPageBox (*row);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSelectedItemIndex(), -1);

    KUndoManager::getInstance()->clearUndoHistory();
    // The items are "None", A and B, so index 2 is B with id 101, and index 0 writes the empty id
    // back. Two picks in the same row stay two undo steps.
    box->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (dropDown[IDs::parentTabId].toString(), "101");
    box->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (dropDown[IDs::parentTabId].toString(), "");
    EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Container Tab", "Container Tab" }));
    KUndoManager::getInstance()->clearUndoHistory();
}
