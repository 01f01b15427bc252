/*
 * Checks the inspector rows of buttons, drum pads and faders: their order, the choices they offer
 * and what each edit writes. The fixture puts one node of each kind in a GUI node, beside a tab
 * and a panel for the placement rows to point to. A test builds a page's sections, finds a row by
 * its label, drives its control and reads the node back. Edits made after a marker undo step must
 * add just one step of their own.
 */
#include "Designer/ButtonInspectorPage.h"
#include "Designer/DrumPadInspectorPage.h"
#include "Designer/FaderInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPageTestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

namespace
{
using namespace InspectorPageTest;

struct ButtonInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree guiNode{ IDs::GUI };
    juce::ValueTree button{ IDs::BUTTON }, drumPad{ IDs::DRUMPAD }, fader{ IDs::FADER };
    // Held apart from the fader because the Layer Control Link row writes to this child node and
    // not to the fader itself.
    juce::ValueTree layerLink{ IDs::LINKID };

    ButtonInspectorPageTest()
    {
        for (auto node : { button, drumPad, fader })
            guiNode.appendChild (node, nullptr);

        // Supplies the tab with id 7 and the panel with id p-osc that the placement edits below
        // choose as item 1.
        addTabAndPanel (guiNode);

        // As the canvas adds a fader.
        juce::ValueTree links (IDs::LAYERLINKIDS);
        layerLink.setProperty (IDs::linkID, "", nullptr);
        // The tree handles share their data, so what a row later writes to the fader's link can be
        // read through layerLink.
        links.appendChild (layerLink, nullptr);
        fader.appendChild (links, nullptr);
        fader.setProperty (IDs::useLayerLinkID, false, nullptr);
    }
};

const juce::StringArray buttonInspectorPlacement{ "X point", "Y point",       "Width",
                                                  "Height",  "Container Tab", "Inside Panel" };
} // namespace

TEST_F (ButtonInspectorPageTest, EachKindListsItsRowsInOrder)
{
    struct Case
    {
        juce::String kind;
        InspectorSections sections;
        juce::StringArray style, control;
    };

    // The fader shows its fourth control row here because the fixture gave it a link node; without
    // one the row is left out.
    Case cases[] = {
        { "button",
          createButtonSections (button),
          { "Opacity", "Load On Button", "Load Off Button" },
          { "Toggle Mode", "ON/OFF View", "Opens Panel", "Control Link" } },
        { "drum pad",
          createDrumPadSections (drumPad),
          { "Opacity", "Load Drum Pad", "Colorize", "Pad Color", "Light Color" },
          { "Midi Note", "ON/OFF View" } },
        { "fader",
          createFaderSections (fader, presetWithLayers (1, "Pad"), guiNode),
          { "Opacity", "Load fader image" },
          { "Control Link", "Macro Targets", "Link to Layer Control", "Layer Control Link" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        EXPECT_EQ (rowNames (c.sections.general), buttonInspectorPlacement);
        EXPECT_EQ (rowNames (c.sections.style), c.style);
        EXPECT_EQ (rowNames (c.sections.control), c.control);
    }
}

TEST_F (ButtonInspectorPageTest, TheButtonLinksAreFiveFixedOnesAndTheOnOffParameters)
{
    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildButtonLinkChoices (texts, values);

    // The parameter table holds fourteen on/off preset parameters.
    ASSERT_EQ (texts.size(), 5 + 14);
    ASSERT_EQ (values.size(), texts.size());
    const juce::StringArray fixed{ "None", "toggleExpansionBrowser", "togglePresetBrowser", "Preset Previous",
                                   "Preset Next" };
    const juce::StringArray fixedValues{ "", "toggleExpansionBrowser", "togglePresetBrowser",
                                         "presetPrevious", "presetNext" };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (texts[i], fixed[i]);
        EXPECT_EQ (values[i].toString(), fixedValues[i]);
    }

    // The table's parameters come after the five fixed links, so item 5 is the first of them and
    // item 18, which is 5 + 14 - 1, the last.
    EXPECT_EQ (texts[5], "Drive On/Off");
    EXPECT_EQ (values[5].toString(), "driveOnOff");
    EXPECT_EQ (texts[14], "FM Velocity Sensitivity");
    EXPECT_EQ (texts[18], "Multiband Compressor On/Off");
    EXPECT_EQ (values[18].toString(), "multibandCompressorOnOff");

    for (int i = 5; i < values.size(); ++i)
    {
        // Looks the stored value up in the parameter table by identifier, and stays -1 if nothing
        // matches. A link on offer must be a preset parameter, which means an index below
        // kPresetParameterCount, and of the switch kind.
        int index = -1;

        for (int p = 0; p < kParameterCount; ++p)
            if (getParameterIdentifier (p).toString() == values[i].toString())
                index = p;

        EXPECT_GE (index, 0) << texts[i];
        EXPECT_LT (index, kPresetParameterCount) << texts[i];
        EXPECT_EQ (getParameterKind (index), kParameterKindSwitch) << texts[i];
    }

    EXPECT_FALSE (texts.contains ("Attack"));
    EXPECT_FALSE (texts.contains ("Filter Type"));
}

TEST_F (ButtonInspectorPageTest, AButtonLinkThatIsNotOfferedSelectsNothingUntilAChoiceReplacesIt)
{
    button.setProperty (IDs::linkID, "filterCutoff", nullptr);
    auto sections = createButtonSections (button);
    auto* combo = comboOf (findRow (sections, "Control Link"));
    ASSERT_NE (combo, nullptr);
    // A combo box reports id 0 when no item is selected. The stored filterCutoff is not in the
    // list, and building the page must leave it in place until the user chooses something else.
    EXPECT_EQ (combo->getSelectedId(), 0);

    // With a marker step already open, an edit that failed to open its own step would join this
    // one and be noticed.
    beginUndoTransaction ("before link");
    // Item 4 is Preset Next, the last of the five fixed links.
    combo->setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (button[IDs::linkID].toString(), "presetNext");
    expectOneUndoStep (button, IDs::linkID, "filterCutoff", "Control Link");
}

TEST_F (ButtonInspectorPageTest, TheMidiNoteItemsNameNotesWithNoteSixtyAsC3)
{
    // The octave is the note divided by 12, less 2: 60 gives 5 - 2, so C3, and 127 is 7 semitones
    // above 120, which is C8, so G8.
    EXPECT_EQ (drumPadMidiNoteText (0), "C-2 (0)");
    EXPECT_EQ (drumPadMidiNoteText (1), "C#-2 (1)");
    EXPECT_EQ (drumPadMidiNoteText (36), "C1 (36)");
    EXPECT_EQ (drumPadMidiNoteText (60), "C3 (60)");
    EXPECT_EQ (drumPadMidiNoteText (127), "G8 (127)");

    struct Case
    {
        juce::var stored;
        int selectedId;
    };

    // Item ids are the note plus 1, as id 0 means no selection: 36 selects id 37, and the text 60
    // selects 61 just as a number would. A note of 200 is past the last item, 127, so it selects
    // nothing, as does a missing one.
    for (const auto& c : { Case{ 36, 37 }, Case{ "60", 61 }, Case{ 200, 0 }, Case{ juce::var(), 0 } })
    {
        SCOPED_TRACE (c.stored.toString());
        // A void case stands for an absent property, so it is removed; setting a void value would
        // leave the property present.
        if (c.stored.isVoid())
            drumPad.removeProperty (IDs::midiNote, nullptr);
        else
            drumPad.setProperty (IDs::midiNote, c.stored, nullptr);

        auto sections = createDrumPadSections (drumPad);
        auto* combo = comboOf (findRow (sections, "Midi Note"));
        ASSERT_NE (combo, nullptr);
        EXPECT_EQ (combo->getNumItems(), 128);
        EXPECT_EQ (combo->getItemText (60), "C3 (60)");
        EXPECT_EQ (combo->getSelectedId(), c.selectedId);
    }
}

TEST_F (ButtonInspectorPageTest, EachEditWritesItsPropertyInOneUndoStep)
{
    auto buttonSections = createButtonSections (button);
    auto padSections = createDrumPadSections (drumPad);
    auto faderSections = createFaderSections (fader, presetWithLayers (3, "Pad"), guiNode);

    struct Case
    {
        InspectorSections* sections;
        // The node the value lands on, which for Layer Control Link is the fader's link child.
        juce::ValueTree node;
        juce::String row;
        juce::Identifier property;
        std::function<void (juce::PropertyComponent*)> edit;
        juce::var written;
    };

    // The text is captured by copy because the returned edit runs later, in the loop below, when
    // this call's argument is gone.
    auto typeText = [] (juce::String text)
    {
        return [text] (juce::PropertyComponent* row)
        { dynamic_cast<juce::TextPropertyComponent*> (row)->setText (text); };
    };
    auto switchOn = [] (juce::PropertyComponent* row)
    { dynamic_cast<juce::BooleanPropertyComponent*> (row)->setState (true); };
    auto choose = [] (int itemIndex)
    {
        return [itemIndex] (juce::PropertyComponent* row)
        { comboOf (row)->setSelectedItemIndex (itemIndex, juce::sendNotificationSync); };
    };

    // The item numbers rest on the order of the lists: item 5 of Control Link is the first
    // parameter after the fixed links, and item 60 of Midi Note stores 60 because the list starts
    // at note 0.
    const Case cases[] = {
        { &buttonSections, button, "Y point", IDs::y, typeText ("8"), "8" },
        { &buttonSections, button, "Container Tab", IDs::parentTabId, choose (1), "7" },
        { &buttonSections, button, "Inside Panel", IDs::parentPanelId, choose (1), "p-osc" },
        { &buttonSections, button, "Opens Panel", IDs::panelId, choose (1), "p-osc" },
        { &buttonSections, button, "Toggle Mode", IDs::toggle, switchOn, true },
        { &buttonSections, button, "ON/OFF View", IDs::toggleState, switchOn, true },
        { &buttonSections, button, "Control Link", IDs::linkID, choose (5), "driveOnOff" },
        { &padSections, drumPad, "Width", IDs::w, typeText ("90"), "90" },
        { &padSections, drumPad, "Container Tab", IDs::parentTabId, choose (1), "7" },
        { &padSections, drumPad, "Inside Panel", IDs::parentPanelId, choose (1), "p-osc" },
        { &padSections, drumPad, "Colorize", IDs::colorizeDrumPad, switchOn, true },
        { &padSections, drumPad, "Midi Note", IDs::midiNote, choose (60), 60 },
        { &padSections, drumPad, "ON/OFF View", IDs::toggleState, switchOn, true },
        { &faderSections, fader, "Container Tab", IDs::parentTabId, choose (1), "7" },
        { &faderSections, fader, "Inside Panel", IDs::parentPanelId, choose (1), "p-osc" },
        { &faderSections, fader, "Link to Layer Control", IDs::useLayerLinkID, switchOn, true },
        { &faderSections, layerLink, "Layer Control Link", IDs::linkID, choose (1), "Layer 0 Gain" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        auto* row = findRow (*c.sections, c.row);
        ASSERT_NE (row, nullptr);
        const auto before = c.node[c.property];
        beginUndoTransaction ("before " + c.row);
        c.edit (row);
        // Compared as text, so a typed position matches whether the row keeps it as text or as a
        // number.
        EXPECT_EQ (c.node[c.property].toString(), c.written.toString());
        expectOneUndoStep (c.node, c.property, before, c.row);
    }
}

TEST_F (ButtonInspectorPageTest, ImageRowsResizeTheComponentToTheChosenImage)
{
    auto sections = createButtonSections (button);
    dynamic_cast<LoadImageButton*> (findRow (sections, "Load On Button"))
        ->applyChosenFile (writePng ("button/on.png", 128, 64));
    EXPECT_EQ ((int) button[IDs::w], 128);
    EXPECT_EQ ((int) button[IDs::h], 64);
    // The name is kept without folder or extension: button/on.png becomes on.
    EXPECT_EQ (button[IDs::onImageName].toString(), "on");

    dynamic_cast<LoadImageButton*> (findRow (sections, "Load Off Button"))
        ->applyChosenFile (writePng ("button/off.png", 100, 50));
    // The button has one size for both images, so the one loaded last sets it: 128 by 64 gives way
    // to 100 by 50.
    EXPECT_EQ ((int) button[IDs::w], 100);
    EXPECT_EQ ((int) button[IDs::h], 50);

    auto padSections = createDrumPadSections (drumPad);
    dynamic_cast<LoadImageButton*> (findRow (padSections, "Load Drum Pad"))
        ->applyChosenFile (writePng ("pad/pad.png", 72, 72));
    EXPECT_EQ (drumPad[IDs::drumImageName].toString(), "pad");
    EXPECT_EQ ((int) drumPad[IDs::w], 72);

    auto faderSections = createFaderSections (fader, {}, guiNode);
    dynamic_cast<LoadImageButton*> (findRow (faderSections, "Load fader image"))
        ->applyChosenFile (writePng ("fader/cap.png", 30, 200));
    // Unlike the button and the pad, the fader is checked by its stored path, which keeps the
    // extension.
    EXPECT_EQ (fader[IDs::faderImagePath].toString().endsWith ("cap.png"), true);
    EXPECT_EQ ((int) fader[IDs::h], 200);
}

TEST_F (ButtonInspectorPageTest, TheFaderLinkRowsFollowTheLayerSwitchOnlyAtTheNextBuild)
{
    // A missing switch counts as off, so Control Link is the row left enabled.
    fader.removeProperty (IDs::useLayerLinkID, nullptr);
    auto sections = createFaderSections (fader, presetWithLayers (3, "Pad"), guiNode);
    EXPECT_TRUE (findRow (sections, "Control Link")->isEnabled());
    EXPECT_FALSE (findRow (sections, "Layer Control Link")->isEnabled());

    auto items = comboItems (*comboOf (findRow (sections, "Layer Control Link")));
    ASSERT_EQ (items.size(), 22);
    // The item shows the layer's own name, while choosing it stores Layer 0 Gain, as the edit test
    // checks.
    EXPECT_EQ (items[1], "Pad0: Gain");

    dynamic_cast<juce::BooleanPropertyComponent*> (findRow (sections, "Link to Layer Control"))
        ->setState (true);
    // The switch is written at once, but these rows keep the enabled state they were built with.
    // The two links trade places only in the sections built again below.
    EXPECT_TRUE (findRow (sections, "Control Link")->isEnabled());
    EXPECT_FALSE (findRow (sections, "Layer Control Link")->isEnabled());

    auto rebuilt = createFaderSections (fader, presetWithLayers (3, "Pad"), guiNode);
    EXPECT_FALSE (findRow (rebuilt, "Control Link")->isEnabled());
    EXPECT_TRUE (findRow (rebuilt, "Layer Control Link")->isEnabled());

    // First the list of links is empty, then it is gone altogether. Either way Layer Control Link
    // has no node to write to, and three control rows remain.
    fader.getChildWithName (IDs::LAYERLINKIDS).removeAllChildren (nullptr);
    EXPECT_EQ (rowNames (createFaderSections (fader, {}, guiNode).control),
               juce::StringArray ({ "Control Link", "Macro Targets", "Link to Layer Control" }));
    fader.removeAllChildren (nullptr);
    EXPECT_EQ (createFaderSections (fader, {}, guiNode).control.size(), 3);
}

TEST_F (ButtonInspectorPageTest, TheInspectorDispatchesEachKindToItsPage)
{
    auto root = createBlankProjectRoot();
    auto projectGui = root.getChildWithName (IDs::GUI);
    juce::ValueTree pad (IDs::DRUMPAD);
    projectGui.appendChild (pad, nullptr);
    UIEditor editor (root);

    // The editor picks the page by the node's type, so bare nodes outside the project are enough
    // here.
    EXPECT_EQ (rowNames (editor.createSectionsForComponent (juce::ValueTree (IDs::BUTTON)).control),
               juce::StringArray ({ "Toggle Mode", "ON/OFF View", "Opens Panel", "Control Link" }));
    EXPECT_EQ (rowNames (editor.createSectionsForComponent (juce::ValueTree (IDs::FADER)).style),
               juce::StringArray ({ "Opacity", "Load fader image" }));

    // Goes one step further with the pad: an edit through a dispatched row has to reach the very
    // node that was passed in.
    auto sections = editor.createSectionsForComponent (pad);
    dynamic_cast<juce::BooleanPropertyComponent*> (findRow (sections, "Colorize"))->setState (true);
    EXPECT_TRUE ((bool) pad[IDs::colorizeDrumPad]);
}
