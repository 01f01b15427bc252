/*
 * Checks the rows built for knobs, meters and MIDI meters: their order, the property each edit
 * writes, its undo step, and how images, ranges and layer links are handled. The tests work on
 * bare value trees without a window, find rows by label and set their widgets with synchronous
 * notification, so results can be read at once. A section list owns its rows and has to stay alive
 * while they are used. One test goes through the whole editor to show that the rows write to the
 * very node that was passed in.
 */
#include "Designer/KnobInspectorPage.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"
#include "Designer/MeterInspectorPage.h"
#include "Designer/MidiMeterInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPageTestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageTest;

struct KnobInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree guiNode{ IDs::GUI };
    juce::ValueTree knob{ IDs::KNOB };
    juce::ValueTree meter{ IDs::METER }, midiMeter{ IDs::MIDIMETER };
    juce::ValueTree layerLink{ IDs::LINKID };

    KnobInspectorPageTest()
    {
        // Copies of a ValueTree refer to the same node, so appending the loop's copies puts the
        // members themselves under the GUI.
        for (auto node : { knob, meter, midiMeter })
            guiNode.appendChild (node, nullptr);

        // Gives the tab and panel lists exactly one entry after "None", which is why the cases
        // below choose item 1 and expect "7" and "p-osc".
        addTabAndPanel (guiNode);
        juce::ValueTree links (IDs::LAYERLINKIDS);
        // The layer link lives in a child node of the knob, so its row writes there and not into
        // the knob's own linkID.
        layerLink.setProperty (IDs::linkID, "", nullptr);
        links.appendChild (layerLink, nullptr);
        knob.appendChild (links, nullptr);
    }
};

// All three kinds begin with these same rows, so one list serves as the expected General section
// for each.
const juce::StringArray knobInspectorPlacement{ "X point", "Y point",       "Width",
                                                "Height",  "Container Tab", "Inside Panel" };
} // namespace

TEST_F (KnobInspectorPageTest, EachKindListsItsRowsInOrder)
{
    struct Case
    {
        juce::String kind;
        InspectorSections sections;
        juce::StringArray style, control;
    };

    Case cases[] = {
        { "knob",
          createKnobSections (knob, presetWithLayers (1, "Layer"), guiNode),
          { "Opacity", "Load film-strip knob", "Frame Height", "Rotary Start", "Rotary Sweep" },
          { "Control Link", "Macro Targets", "Enable Hard Stops", "Hard Start", "Hard Stop",
            "Link to Layer Control", "Layer Control Link" } },
        { "meter",
          createMeterSections (meter),
          { "Opacity", "Load On Meter", "Load Off Meter" },
          { "Meter Range (dB)", "Meter Link" } },
        { "midi meter",
          createMidiMeterSections (midiMeter),
          { "Opacity", "Load On Button", "Load Off Button" },
          { "ON/OFF View" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        EXPECT_EQ (rowNames (c.sections.general), knobInspectorPlacement);
        EXPECT_EQ (rowNames (c.sections.style), c.style);
        EXPECT_EQ (rowNames (c.sections.control), c.control);
    }
}

TEST_F (KnobInspectorPageTest, EachEditWritesItsPropertyInOneUndoStep)
{
    auto sections = createKnobSections (knob, presetWithLayers (3, "Layer"), guiNode);
    auto meterSections = createMeterSections (meter);
    auto midiSections = createMidiMeterSections (midiMeter);

    // The node is the one that holds the property, which for the layer link is the child node and
    // not the component whose page is shown.
    struct Case
    {
        InspectorSections* sections;
        juce::ValueTree node;
        juce::String row;
        juce::Identifier property;
        std::function<void (juce::PropertyComponent*)> edit;
        juce::var written;
    };

    // These helpers cast without a check, so a case has to pair its label with the widget type
    // that the row really has.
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
    auto slide = [] (double v)
    {
        return [v] (juce::PropertyComponent* row)
        { findChild<juce::Slider> (row)->setValue (v, juce::sendNotificationSync); };
    };

    // The angles are set past their limits on purpose: -400 has to be stored as -360 and 400 as
    // 360. Item 21 is the last of 1 + 3 * 7 entries, the seventh one of the layer with index 2.
    // What is stored, "Layer 2 Pitch Shift", is not the text shown in the list.
    const Case cases[] = {
        { &sections, knob, "X point", IDs::x, typeText ("12"), "12" },
        { &sections, knob, "Height", IDs::h, typeText ("40"), "40" },
        { &sections, knob, "Container Tab", IDs::parentTabId, choose (1), "7" },
        { &sections, knob, "Inside Panel", IDs::parentPanelId, choose (1), "p-osc" },
        { &sections, knob, "Frame Height", IDs::frameHeight, typeText ("48"), "48" },
        { &sections, knob, "Opacity", IDs::opacity, slide (0.5), 0.5 },
        { &sections, knob, "Rotary Start", IDs::rotaryStartAngle, slide (-400.0), -360.0 },
        { &sections, knob, "Rotary Sweep", IDs::rotarySweepAngle, slide (400.0), 360.0 },
        { &sections, knob, "Enable Hard Stops", IDs::knobHardStops, switchOn, true },
        { &sections, knob, "Hard Stop", IDs::knobHardStop, slide (0.75), 0.75 },
        { &sections, knob, "Link to Layer Control", IDs::useLayerLinkID, switchOn, true },
        { &sections, layerLink, "Layer Control Link", IDs::linkID, choose (21), "Layer 2 Pitch Shift" },
        { &meterSections, meter, "Container Tab", IDs::parentTabId, choose (1), "7" },
        { &meterSections, meter, "Inside Panel", IDs::parentPanelId, choose (1), "p-osc" },
        { &meterSections, meter, "Meter Link", IDs::linkID, choose (1), "R Out" },
        { &midiSections, midiMeter, "Container Tab", IDs::parentTabId, choose (1), "7" },
        { &midiSections, midiMeter, "Inside Panel", IDs::parentPanelId, choose (1), "p-osc" },
        { &midiSections, midiMeter, "ON/OFF View", IDs::toggleState, switchOn, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        auto* row = findRow (*c.sections, c.row);
        ASSERT_NE (row, nullptr);
        const auto before = c.node[c.property];
        // Opens a step under another name. If the row began no transaction of its own, the newest
        // step would carry this name and the check below would fail.
        beginUndoTransaction ("before " + c.row);
        c.edit (row);
        EXPECT_EQ (c.node[c.property].toString(), c.written.toString());
        // The undo inside also resets the node, so a case doesn't see the edits of those before
        // it.
        expectOneUndoStep (c.node, c.property, before, c.row);
    }
}

TEST_F (KnobInspectorPageTest, TheLinkRowsFollowTheLayerSwitchOnlyAtTheNextBuild)
{
    auto sections = createKnobSections (knob, presetWithLayers (3, "Layer"), guiNode);
    EXPECT_TRUE (findRow (sections, "Control Link")->isEnabled());
    EXPECT_FALSE (findRow (sections, "Layer Control Link")->isEnabled());

    // The switch is thrown on rows that exist already. The node changes at once, but the two link
    // rows keep the state they were given when they were built.
    dynamic_cast<juce::BooleanPropertyComponent*> (findRow (sections, "Link to Layer Control"))
        ->setState (true);
    EXPECT_TRUE ((bool) knob[IDs::useLayerLinkID]);
    EXPECT_TRUE (findRow (sections, "Control Link")->isEnabled());
    EXPECT_FALSE (findRow (sections, "Layer Control Link")->isEnabled());

    // A new build reads the switch from the node and swaps which of the two link rows is enabled.
    auto rebuilt = createKnobSections (knob, presetWithLayers (3, "Layer"), guiNode);
    EXPECT_FALSE (findRow (rebuilt, "Control Link")->isEnabled());
    EXPECT_TRUE (findRow (rebuilt, "Layer Control Link")->isEnabled());
}

TEST_F (KnobInspectorPageTest, TheLayerLinkListHasSevenItemsPerLayerAndNoneWithoutAPreset)
{
    auto preset = presetWithLayers (3, "Layer");
    preset.appendChild (juce::ValueTree (IDs::visualEQState), nullptr); // no layer
    auto sections = createKnobSections (knob, preset, guiNode);
    auto items = comboItems (*comboOf (findRow (sections, "Layer Control Link")));
    // "No Link" and seven entries for each of three layers make 1 + 3 * 7 = 22. The child that is
    // not a layer must add nothing.
    ASSERT_EQ (items.size(), 22);
    EXPECT_EQ (items[0], "No Link");
    EXPECT_EQ (items[1], "Layer0: Gain");
    EXPECT_EQ (items[21], "Layer2: Pitch Shift");

    // Without a preset the row is still there, but its list is empty and lacks even "No Link".
    auto withoutPreset = createKnobSections (knob, {}, guiNode);
    EXPECT_EQ (comboOf (findRow (withoutPreset, "Layer Control Link"))->getNumItems(), 0);

    // With no link node to write to, the row itself is left out, and the control section drops
    // from seven rows to six.
    knob.getChildWithName (IDs::LAYERLINKIDS).removeAllChildren (nullptr);
    auto withoutLink = createKnobSections (knob, preset, guiNode);
    EXPECT_EQ (findRow (withoutLink, "Layer Control Link"), nullptr);
    EXPECT_EQ (withoutLink.control.size(), 6);
}

TEST_F (KnobInspectorPageTest, AFilmStripIsCutIntoSquareFrames)
{
    struct Case
    {
        int w, h, frame, frames;
    };

    // The frame side is the image width, so 64 x 6400 gives 6400 / 64 = 100 frames. In the second
    // image 250 is no multiple of 100, and a single frame is expected. Nothing is undone in
    // between, so the second pass also shows that the values of the first are replaced.
    for (const auto& c : { Case{ 64, 6400, 64, 100 }, Case{ 100, 250, 100, 1 } })
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        auto sections = createKnobSections (knob, {}, guiNode);
        auto* row = dynamic_cast<LoadImageButton*> (findRow (sections, "Load film-strip knob"));
        ASSERT_NE (row, nullptr);
        beginUndoTransaction ("before strip");
        // Hands over the file as if it had been picked in a chooser. The folder differs for each
        // size while the file name stays the same, and the stored image name is expected without
        // folder or extension.
        row->applyChosenFile (
            writePng (juce::String (c.w) + "x" + juce::String (c.h) + "/strip.png", c.w, c.h));
        EXPECT_EQ ((int) knob[IDs::frameHeight], c.frame);
        EXPECT_EQ ((int) knob[IDs::imageWidth], c.frame);
        EXPECT_EQ ((int) knob[IDs::w], c.frame);
        EXPECT_EQ ((int) knob[IDs::h], c.frame);
        EXPECT_EQ ((int) knob[IDs::numFrames], c.frames);
        EXPECT_EQ (knob[IDs::stripImageName].toString(), "strip");
        EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Load film-strip knob");
    }
}

TEST_F (KnobInspectorPageTest, AMeterTakesTheSizeOfEachImageAndKeepsItsRangeInBounds)
{
    auto sections = createMeterSections (meter);
    dynamic_cast<LoadImageButton*> (findRow (sections, "Load On Meter"))
        ->applyChosenFile (writePng ("meter/on.png", 20, 120));
    dynamic_cast<LoadImageButton*> (findRow (sections, "Load Off Meter"))
        ->applyChosenFile (writePng ("meter/off.png", 24, 130));
    EXPECT_EQ (meter[IDs::onImageName].toString(), "on");
    EXPECT_EQ (meter[IDs::offImageName].toString(), "off");
    // Both images set the size, so the one loaded last wins: 24 x 130 replaces the 20 x 120 of the
    // first.
    EXPECT_EQ ((int) meter[IDs::w], 24);
    EXPECT_EQ ((int) meter[IDs::h], 130);

    auto* range =
        dynamic_cast<juce::TwoValueSliderPropertyComponent*> (findRow (sections, "Meter Range (dB)"));
    ASSERT_NE (range, nullptr);
    // Both values lie outside the slider's range, so the node has to receive the limits -96 and 24
    // instead.
    range->slider.setMinValue (-200.0, juce::sendNotificationSync);
    range->slider.setMaxValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ ((double) meter[IDs::minReading], -96.0);
    EXPECT_EQ ((double) meter[IDs::maxReading], 24.0);
}

TEST_F (KnobInspectorPageTest, TheInspectorEditsTheSelectedNodeItself)
{
    auto root = createBlankProjectRoot();
    auto projectGui = root.getChildWithName (IDs::GUI);
    juce::ValueTree placedMeter (IDs::METER);
    placedMeter.setProperty (IDs::compIndex, 1, nullptr);
    projectGui.appendChild (placedMeter, nullptr);
    UIEditor editor (root);

    // The knob and the MIDI meter are not attached to the project, and their sections must be
    // filled all the same.
    for (const auto& node : { placedMeter, juce::ValueTree (IDs::KNOB), juce::ValueTree (IDs::MIDIMETER) })
        EXPECT_FALSE (editor.createSectionsForComponent (node).isEmpty()) << node.getType().toString();

    auto sections = editor.createSectionsForComponent (placedMeter);
    dynamic_cast<juce::TextPropertyComponent*> (findRow (sections, "Width"))->setText ("77");
    // The editor gets a handle to the node and not a copy of its data, so the typed width can be
    // read from the test's own variable.
    EXPECT_EQ (placedMeter[IDs::w].toString(), "77");
}

TEST_F (KnobInspectorPageTest, AMissingOpacityShowsAsOpaqueWithoutBeingWritten)
{
    auto sections = createKnobSections (knob, {}, guiNode);
    auto* slider = findChild<juce::Slider> (findRow (sections, "Opacity"));
    ASSERT_NE (slider, nullptr);
    EXPECT_DOUBLE_EQ (slider->getValue(), 1.0);
    // Building the row must not store the default, or merely looking at a component would change
    // the project.
    EXPECT_FALSE (knob.hasProperty (IDs::opacity));

    slider->setValue (0.25, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) knob[IDs::opacity], 0.25);
    knob.setProperty (IDs::opacity, 0.5, nullptr); // from elsewhere, e.g. undo
    // Neither a refresh nor a pumped message comes before this, so the slider has to follow the
    // node's value directly.
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.5);
}
