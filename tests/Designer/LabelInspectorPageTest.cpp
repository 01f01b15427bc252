/*
 * Checks the property rows that a label node gets in the designer's inspector, and what an edit in
 * each tested row writes to the tree. The fixture builds one label under a bare GUI node, together
 * with a tab and a panel for the container rows to offer. The first test builds the sections
 * straight from that label, the second looks at the link choices alone, and the third goes through
 * a UIEditor on a whole project tree. The undo history is shared by the whole process, so the test
 * that reads step names clears it before and after its edit.
 */
#include "Designer/LabelInspectorPage.h"

#include "Assets/LabelNodes.h"
#include "Designer/UIEditor.h"
#include "InspectorPageEdits.h"
#include "InspectorPageTestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
struct LabelInspectorPageTest : ::testing::Test
{
    // Declared first, so JUCE is initialised before the trees are made and is shut down after they
    // are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree guiNode{ IDs::GUI };
    juce::ValueTree label = createLabelNode (0, 3, 10, 20, 1000, 600, 15.0f, "Label");

    void SetUp() override
    {
        // ValueTree is a handle to a shared node, so label still refers to the node that now sits
        // under guiNode.
        guiNode.appendChild (label, nullptr);
        InspectorPageTest::addTabAndPanel (guiNode);
    }
};
} // namespace

TEST_F (LabelInspectorPageTest, RowsComeInTheirListsAndEachEditIsOneStepOnTheLabel)
{
    auto sections = createLabelSections (label);
    EXPECT_EQ (inspectorPageRowLabels (sections.general),
               juce::StringArray ({ "X point", "Y point", "Width", "Height", "Container Tab", "Inside Panel",
                                    "Label text", "Dynamic On/Off Text", "Text When On", "Text When Off" }));
    EXPECT_EQ (inspectorPageRowLabels (sections.style),
               juce::StringArray ({ "Font Height", "Typeface", "Text Color" }));
    EXPECT_EQ (inspectorPageRowLabels (sections.control),
               juce::StringArray ({ "Control Link", "Toggle Mode", "ON/OFF View", "Opens Panel" }));

    // A second node made with the same arguments as the fixture's label serves as the reference;
    // isEquivalentTo compares type, properties and children, not identity.
    auto untouched = createLabelNode (0, 3, 10, 20, 1000, 600, 15.0f, "Label");
    EXPECT_TRUE (label.isEquivalentTo (untouched)) << "building the page writes nothing";

    expectInspectorPageEdits (sections.general,
                              { { "X point", "x", "123" },
                                { "Y point", "y", "123" },
                                { "Width", "w", "123" },
                                { "Height", "h", "123" },
                                { "Container Tab", "parentTabId", "7" },
                                { "Inside Panel", "parentPanelId", "p-osc" },
                                { "Label text", "text", "123" },
                                { "Dynamic On/Off Text", "dynamicTextEnabled", true },
                                { "Text When On", "dynamicTextOn", "123" },
                                { "Text When Off", "dynamicTextOff", "123" } },
                              label);
    expectInspectorPageEdits (sections.style, { { "Font Height", "fontHeight", 72.0 } }, label);
    // The entries name their rows by label, so they need not follow the row order: Control Link is
    // the first row here but the third edit.
    expectInspectorPageEdits (sections.control,
                              { { "Toggle Mode", "toggle", true },
                                { "ON/OFF View", "toggleState", true },
                                { "Control Link", "linkID", "multibandCompressorOnOff" },
                                { "Opens Panel", "panelId", "p-osc" } },
                              label);

    // Index 6 is "Label text" in the general list checked above, so a row added before it shifts
    // this index.
    auto* text = dynamic_cast<juce::TextPropertyComponent*> (sections.general[6]);
    ASSERT_NE (text, nullptr);
    EXPECT_TRUE (text->isTextEditorMultiLine());
}

TEST_F (LabelInspectorPageTest, TheLinkListOffersTheCommandsFirstThenOnlyOnOffParameters)
{
    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildLabelLinkChoices (texts, values);
    // The two arrays are parallel: the text at an index is shown for the value at the same index.
    // The checks below depend on equal lengths.
    ASSERT_EQ (texts.size(), values.size());
    ASSERT_GE (texts.size(), 5);

    const juce::StringArray commandTexts{ "None", "toggleExpansionBrowser", "togglePresetBrowser",
                                          "Preset Previous", "Preset Next" };
    // The stored values differ from the shown texts for the preset commands, for example "Preset
    // Next" stores presetNext.
    const juce::StringArray commandValues{ "", "toggleExpansionBrowser", "togglePresetBrowser",
                                           "presetPrevious", "presetNext" };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (texts[i], commandTexts[i]);
        EXPECT_EQ (values[i].toString(), commandValues[i]);
    }

    juce::StringArray parameterIds;
    for (int i = 5; i < values.size(); ++i)
        parameterIds.add (values[i].toString());

    // The comparison covers the full list in order, so a parameter that newly qualifies for the
    // link list must be added here too.
    EXPECT_EQ (
        parameterIds,
        juce::StringArray ({ "driveOnOff", "delaySync", "limiterOnOff", "synthEnabled", "visualEQEnabled",
                             "fmOperator1EnvEnabled", "fmOperator2EnvEnabled", "fmOperator3EnvEnabled",
                             "fmOperator4EnvEnabled", "fmVelocitySensitivity", "expanderOnOff",
                             "noiseGateOnOff", "deEsserOnOff", "multibandCompressorOnOff" }));
    // Index 5 is the first entry after the five commands, and pairs with driveOnOff.
    EXPECT_EQ (texts[5], "Drive On/Off");
    EXPECT_FALSE (texts.contains ("Attack"));
    EXPECT_FALSE (texts.contains ("Filter Type"));
}

TEST_F (LabelInspectorPageTest, TheInspectorEditsTheLabelInTheTreeNotACopy)
{
    auto state = createBlankProjectRoot();
    auto stateGui = state.getChildWithName (IDs::GUI);
    // The fixture's label already has a parent, and a ValueTree node can have just one, so a copy
    // goes into the project tree.
    auto node = label.createCopy();
    stateGui.appendChild (node, nullptr);
    UIEditor editor (state);

    auto sections = editor.createSectionsForComponent (node);
    ASSERT_EQ (sections.general.size(), 10);
    // Steps left from building the editor would otherwise show up in undoStepNames below.
    KUndoManager::getInstance()->clearUndoHistory();
    ASSERT_TRUE (editInspectorPageRow (*sections.general[0]));
    EXPECT_EQ (node[IDs::x].toString(), "123");
    EXPECT_EQ (undoStepNames(), juce::StringArray ("X point"));
    KUndoManager::getInstance()->clearUndoHistory();
}
