/*
 * Checks the inspector rows of a panel container and the two choice rows that link a component to
 * a sibling panel. Each test builds a small value tree, creates rows from it, edits them through
 * helpers and then reads the tree back. Undo steps are counted in one shared undo manager, so its
 * history is cleared before counting. Values that match no choice must show no item and stay in
 * the tree.
 */
#include "Common/PropertyRows/PanelChoiceRows.h"
#include "Designer/UIEditor.h"
#include "InspectorPageTable.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
// The JUCE initialiser comes first so that it outlives the other members. guiNode refers to the
// same data as the child inside root, so adding to it changes the project the editor works on.
struct PanelContainerPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);

    static juce::ValueTree panelContainerPageChild (juce::ValueTree parent, const juce::Identifier& type,
                                                    const juce::var& title, const juce::var& panelId)
    {
        juce::ValueTree child (type);

        // A void value leaves the property out altogether, whereas an empty string is stored. The
        // tests need both, since a missing title and a blank one give different names.
        if (! title.isVoid())
            child.setProperty (IDs::title, title, nullptr);
        if (! panelId.isVoid())
            child.setProperty (IDs::panelId, panelId, nullptr);

        parent.appendChild (child, nullptr);
        return child;
    }
};
} // namespace

TEST_F (PanelContainerPageTest, EveryRowEditsItsPropertyAsOneUndoStep)
{
    UIEditor editor (root);
    juce::ValueTree panel (IDs::PanelContainer);
    guiNode.appendChild (panel, nullptr);
    auto sections = editor.createSectionsForComponent (panel);

    // The shared position rows come first and the five rows of this page follow, so the order of
    // the list is checked too. The line break in the title has to survive the edit.
    auto general = inspectorPagePositionRows();
    general.insert (general.end(),
                    { { "Title", InspectorPageRow::text, "title", "Osc\nSection", "Osc\nSection" },
                      { "Panel ID", InspectorPageRow::text, "panelId", "osc", "osc" },
                      { "Expanded / Open", InspectorPageRow::toggle, "expanded", true, true },
                      { "Visible", InspectorPageRow::toggle, "visible", true, true },
                      { "Default Visible", InspectorPageRow::toggle, "defaultVisible", true, true } });
    checkInspectorPageRows (sections.general, panel, general);
    // For a choice the edit is an index and the stored value its text: index 2 is "Chamfered".
    checkInspectorPageRows (sections.style, panel,
                            { { "Border Shape", InspectorPageRow::choice, "borderShape", 2, "Chamfered" },
                              { "Corner Radius", InspectorPageRow::slider, "borderCornerRadius", 12.0, 12.0 },
                              { "Chamfer Size", InspectorPageRow::slider, "borderChamfer", 48.0, 48.0 } });
    checkInspectorPageRows (
        sections.control, panel,
        { { "Toggle Group", InspectorPageRow::text, "panelToggleGroup", "tabs", "tabs" } });

    EXPECT_EQ (inspectorPageChoices (sections.style[0]),
               juce::StringArray ("Rectangle", "Rounded", "Chamfered"));
    auto* slider = dynamic_cast<ThumbSliderPropertyComponent*> (sections.style[2]);
    ASSERT_NE (slider, nullptr);
    // The slider ends at 48, so the 48.0 entered above is the largest value it accepts.
    EXPECT_EQ (slider->getSlider().getMaximum(), 48.0);
    EXPECT_EQ (slider->getValueText (7.0), "7 px");
}

TEST_F (PanelContainerPageTest, AnUnknownBorderShapeShowsNoItemAndIsKept)
{
    UIEditor editor (root);
    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::borderShape, "Wavy", nullptr);
    guiNode.appendChild (panel, nullptr);
    auto sections = editor.createSectionsForComponent (panel);
    // -1 means that no item is shown. Building the rows must not replace the unknown text with a
    // default.
    EXPECT_EQ (shownInspectorPageItem (sections.style[0]), -1);
    EXPECT_EQ (panel[IDs::borderShape].toString(), "Wavy");
}

TEST_F (PanelContainerPageTest, PanelListsOfferEachSiblingPanelThatHasAnId)
{
    struct Case
    {
        const char* name;
        bool opensPanel;
    };

    for (const auto& c : { Case{ "Inside Panel", false }, Case{ "Opens Panel", true } })
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree parent (IDs::GUI);
        auto knob = panelContainerPageChild (parent, IDs::KNOB, {}, {});
        panelContainerPageChild (parent, IDs::PanelContainer, "Osc", "p-osc");
        panelContainerPageChild (parent, IDs::PanelContainer, "Hidden", "");     // no id: never offered
        panelContainerPageChild (parent, IDs::PanelContainer, "   ", "p-blank"); // fourth child
        panelContainerPageChild (parent, IDs::Panel, {}, "p-untitled");
        panelContainerPageChild (parent, IDs::PanelContainer, "Osc", "p-osc2");
        panelContainerPageChild (parent, "panelcontainer", "Case", "p-case"); // type compared exactly

        auto row =
            c.opensPanel ? createOpensPanelChoiceProperty (knob) : createInsidePanelChoiceProperty (knob);
        EXPECT_EQ (row->getName(), c.name);
        // The blank title becomes "Panel 4" because the place counts from one over all children,
        // the knob included. A missing title gives plain "Panel". Two panels may share the title
        // "Osc".
        EXPECT_EQ (row->getChoices(), juce::StringArray ("None", "Osc", "Panel 4", "Panel", "Osc"));

        const auto property = c.opensPanel ? IDs::panelId : IDs::parentPanelId;
        // In the same order as the choices, so an index fits both lists. Indexes 1 and 4 both read
        // "Osc" but must store different ids.
        const juce::StringArray stored{ "", "p-osc", "p-blank", "p-untitled", "p-osc2" };
        KUndoManager::getInstance()->clearUndoHistory();

        // Goes from the last item to None, so each choice changes the stored id, and five choices
        // must give five undo steps.
        for (int i = stored.size(); --i >= 0;)
        {
            ASSERT_TRUE (chooseInspectorPageItem (row.get(), i));
            EXPECT_TRUE (knob[property].equals (stored[i])) << i;
        }

        EXPECT_EQ (undoStepNames().size(), stored.size());
        EXPECT_EQ (undoStepNames()[0], c.name);
        KUndoManager::getInstance()->clearUndoHistory();

        // A panel that is gone shows no item, and the row leaves the stored id alone.
        knob.setProperty (property, "p-gone", nullptr);
        auto again =
            c.opensPanel ? createOpensPanelChoiceProperty (knob) : createInsidePanelChoiceProperty (knob);
        EXPECT_EQ (shownInspectorPageItem (again.get()), -1);
        EXPECT_EQ (knob[property].toString(), "p-gone");
        ASSERT_TRUE (chooseInspectorPageItem (again.get(), 0));
        EXPECT_TRUE (knob[property].equals (juce::String()));
    }
}

TEST_F (PanelContainerPageTest, WithoutPanelsOrParentOnlyNoneIsOffered)
{
    juce::ValueTree parent (IDs::GUI);
    auto knob = panelContainerPageChild (parent, IDs::KNOB, {}, {});
    panelContainerPageChild (parent, IDs::LABEL, "Osc", "p1"); // a label is no panel
    EXPECT_EQ (createInsidePanelChoiceProperty (knob)->getChoices(), juce::StringArray ("None"));
    // This button has no parent, so there are no siblings to search.
    EXPECT_EQ (createOpensPanelChoiceProperty (juce::ValueTree (IDs::BUTTON))->getChoices(),
               juce::StringArray ("None"));
}

TEST_F (PanelContainerPageTest, ABlankTitledPanelOfTheProjectIsNamedByItsPlaceInTheGui)
{
    auto knob = panelContainerPageChild (guiNode, IDs::KNOB, {}, {});
    panelContainerPageChild (guiNode, IDs::PanelContainer, "", "p-blank");
    // The project's GUI node may already hold children, so the expected number is read after
    // adding the panel. As the last child, its place from one equals the child count.
    const auto place = guiNode.getNumChildren();
    EXPECT_EQ (createInsidePanelChoiceProperty (knob)->getChoices(),
               juce::StringArray ("None", "Panel " + juce::String (place)));
}
