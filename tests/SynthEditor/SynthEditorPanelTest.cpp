/*
 * Drives a SynthEditorPanel through its widgets and through the preset tree it edits, then checks
 * what each change leaves in the tree, the undo history, the engine and the section state file.
 * The fixture keeps one preset and at most one current panel; calling make() a second time plays a
 * restart, because the new panel can learn about open sections only from the file. The state file
 * and the KUndoManager singleton outlive a test, so both are cleared before and after it. Button
 * clicks and some tree changes arrive through the message loop, so those tests pump messages until
 * the result shows and then assert it.
 */
#include "SynthEditor/SynthEditorPanel.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include "SynthPanelTestSupport.h"
#include "TestPaths.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
// Display order matters here: a title's position is also the section index passed to
// setSectionOpen(), and whole lists are compared with it.
const juce::StringArray synthPanelTitles{
    "CORE",   "OSCILLATOR",        "ENVELOPE",        "LFO",           "ARPEGGIATOR",
    "FILTER", "FX - DRIVE & TONE", "FX - MODULATION", "FX - CREATIVE", "FX - TIME & SPACE",
    "OUTPUT"
};

// The tree is a member so that it outlives a replaced panel: a second make() edits the same preset
// as the first.
class SynthEditorPanelTest : public ::testing::Test
{
protected:
    SynthEditorPanelTest()
    {
        // A file left by an earlier run would replace the default open sections that several tests
        // start from.
        SynthEditorPanel::getSectionStateFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();

        // Two layers let a test tell "every oscillator" from "the first one", and the LFO child
        // shows whether a change meant for oscillators spreads to other modules.
        for (int i = 0; i < 2; ++i)
        {
            juce::ValueTree layer (IDs::LAYER);
            layer.appendChild (juce::ValueTree (IDs::OSC), nullptr);
            layer.appendChild (juce::ValueTree (IDs::LFO), nullptr);
            preset.appendChild (layer, nullptr);
        }
    }

    ~SynthEditorPanelTest() override
    {
        // The panel goes first, so that nothing it might still do while being destroyed can bring
        // back the history or the file after they are cleared.
        panel.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        SynthEditorPanel::getSectionStateFile().deleteFile();
    }

    // Builds a panel and replaces the previous one, which is destroyed only after the new one is
    // constructed. References from an earlier call, to the panel or its rows, dangle afterwards.
    SynthEditorPanel& make()
    {
        panel = std::make_unique<SynthEditorPanel>();
        panel->setSize (420, 900);
        panel->setSynthState (preset);
        return *panel;
    }

    // An unknown title fails the test and yields false; the index check also keeps -1 from
    // reaching isSectionOpen().
    bool isOpen (const juce::String& title)
    {
        auto& properties = panel->getPropertyPanel();
        const auto index = properties.getSectionNames().indexOf (title);
        EXPECT_GE (index, 0) << title;
        return index >= 0 && properties.isSectionOpen (index);
    }

    // The titles come back in display order, so comparing the result with a list checks the order
    // as well as the set.
    juce::StringArray openTitles()
    {
        juce::StringArray open;
        for (const auto& title : panel->getPropertyPanel().getSectionNames())
            if (isOpen (title))
                open.add (title);
        return open;
    }

    // Looks the row up again on each call, so a wait that uses it still works if the rows are
    // rebuilt meanwhile.
    juce::ComboBox& comboOf (const juce::String& label) { return comboOfRow (*panel, label); }

    juce::ValueTree preset{ IDs::PRESET };
    std::unique_ptr<SynthEditorPanel> panel;
};
} // namespace

// With no state file, the defaults apply: the first two sections are open and the other nine
// closed.
TEST_F (SynthEditorPanelTest, AFreshUserSeesCoreAndOscillatorOpenInDisplayOrder)
{
    auto& p = make();
    EXPECT_EQ (p.getPropertyPanel().getSectionNames(), synthPanelTitles);
    EXPECT_EQ (openTitles(), juce::StringArray ({ "CORE", "OSCILLATOR" }));

    // Without an engine there are no hybrid rows.
    EXPECT_NE (findPropertyRow (p, "Synth Enabled"), nullptr);
    EXPECT_EQ (findPropertyRow (p, "Hybrid Mode"), nullptr);
    EXPECT_EQ (findPropertyRow (p, "Hybrid Mix (Synth)"), nullptr);

    // No synth state: no sections at all.
    p.setSynthState ({});
    EXPECT_TRUE (p.getPropertyPanel().getSectionNames().isEmpty());
}

TEST_F (SynthEditorPanelTest, CollapseAllWritesElevenClosedLinesWithCrLfAndARestartKeepsThem)
{
    make().getCollapseAllButton().triggerClick();
    // triggerClick() only posts the click, so the sections are still open when it returns.
    TestSupport::pumpUntil ([&] { return openTitles().isEmpty(); });
    // The wait can also end without its condition being met; asserting the same thing again turns
    // that into a failure.
    EXPECT_TRUE (openTitles().isEmpty());

    juce::MemoryBlock written, golden;
    // Both files are loaded as raw data, so the CR LF line ends take part in the comparison.
    ASSERT_TRUE (SynthEditorPanel::getSectionStateFile().loadFileAsData (written));
    ASSERT_TRUE (juce::File (KAVRINO_FIXTURES_DIR "/SynthEditor/section_state_all_closed.txt")
                     .loadFileAsData (golden));
    EXPECT_EQ (written.toString(), golden.toString());
    EXPECT_EQ (SynthEditorPanel::getSectionStateFile().getParentDirectory().getFileName(), "SynthEditor");

    // A new panel reads it: CORE and OSCILLATOR start closed too.
    make();
    EXPECT_TRUE (openTitles().isEmpty());

    panel->getExpandAllButton().triggerClick();
    TestSupport::pumpUntil ([&] { return openTitles() == synthPanelTitles; });
    EXPECT_EQ (openTitles(), synthPanelTitles);
    // The same file is rewritten: the LFO line, closed a moment ago, now holds 1.
    EXPECT_TRUE (SynthEditorPanel::getSectionStateFile().loadFileAsString().contains ("LFO=1\r\n"));
}

TEST_F (SynthEditorPanelTest, StateLinesAreTrimmedAndOnlyOneOpens)
{
    // Only a value that is exactly 1 after trimming opens a section. "true", an empty value and 0
    // all read as closed, but still give the title an entry.
    const std::pair<const char*, bool> lines[] = {
        { "  LFO = 1  ", true }, { "LFO=true", false }, { "LFO=", false },
        { "LFO=0", false },      { "LFO=1", true },
    };

    for (const auto& [line, open] : lines)
    {
        SCOPED_TRACE (line);
        SectionStateFile::States states;
        // Each case is followed by a line with an empty title and a line without an equals sign.
        // Both must be dropped, which is why exactly one entry is expected.
        SectionStateFile::parseInto (juce::String (line) + "\r\n=1\nno equals sign\n", states);
        ASSERT_EQ (states.size(), 1u);
        EXPECT_EQ (states["LFO"], open);
    }

    // Through the panel, with a title no section has: it is kept and written back.
    SynthEditorPanel::getSectionStateFile().getParentDirectory().createDirectory();
    SynthEditorPanel::getSectionStateFile().replaceWithText ("LFO = 1\r\nGONE=1\r\n=1\r\n");
    make();
    // Titles missing from the file keep their defaults, so CORE and OSCILLATOR stay open beside
    // the LFO that the file opens.
    EXPECT_EQ (openTitles(), juce::StringArray ({ "CORE", "OSCILLATOR", "LFO" }));
    panel->setAllSectionsOpen (false);
    // The file is not in display order: ARPEGGIATOR comes first, although CORE heads the panel.
    EXPECT_TRUE (SynthEditorPanel::getSectionStateFile().loadFileAsString().startsWith ("ARPEGGIATOR=0\r\n"));
    // Closing all sections changes only those the panel has, so GONE keeps its 1.
    EXPECT_TRUE (SynthEditorPanel::getSectionStateFile().loadFileAsString().contains ("\r\nGONE=1\r\n"));
}

TEST_F (SynthEditorPanelTest, AHeaderOpenedByHandSurvivesARebuildButNotARestart)
{
    auto& p = make();
    const auto lfo = synthPanelTitles.indexOf ("LFO");
    // Opening through the property panel, as a header does, bypasses setAllSectionsOpen(), the
    // call that writes the file.
    p.getPropertyPanel().setSectionOpen (lfo, true);

    // A different tree makes the panel build its sections again; the open state has to be carried
    // over in memory, since there is no file to read it from.
    juce::ValueTree other (IDs::PRESET);
    p.setSynthState (other);
    EXPECT_TRUE (isOpen ("LFO"));
    EXPECT_FALSE (SynthEditorPanel::getSectionStateFile().exists());

    // The new panel finds no file and falls back to the defaults, where LFO is closed. From here
    // on p refers to a destroyed panel, so the check goes through the fixture's own pointer.
    make();
    EXPECT_FALSE (isOpen ("LFO"));
}

TEST_F (SynthEditorPanelTest, ChoiceRowsStoreTheirMappedValues)
{
    auto& p = make();
    juce::StringArray clicked;
    p.onParameterClicked = [&] (const juce::String& id) { clicked.add (id); };
    p.setAllSectionsOpen (true);

    struct Case
    {
        const char* label;
        const juce::Identifier& property;
        const char* choice;
        // The mapping differs from row to row: 32 voices are stored as 32, while "Octaves" stores
        // 2 for the choice "3" and "Unison Voices" stores 4 for "8".
        int stored;
    };
    // "Unison Voices" stores the index the engine reads as 1, 2, 3, 4 or 8 voices.
    const Case cases[] = {
        { "Unison Voices", IDs::synthUnison, "8", 4 },
        { "Unison Voices", IDs::synthUnison, "1", 0 },
        { "Number of Voices", IDs::numVoices, "32", 32 },
        { "Number of Voices", IDs::numVoices, "1", 1 },
        { "Gate", IDs::arpGate, "100%", 4 },
        { "Octaves", IDs::arpOctaves, "3", 2 },
        { "Steps", IDs::arpSteps, "128", 7 },
        { "Delay Division", IDs::delayDivision, "1/32 T", 14 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label + juce::String (" ") + c.choice);
        auto& combo = comboOf (c.label);
        // A combo box reserves id 0 for "nothing selected", so it can mark a choice that was not
        // found. Searching by text keeps the test independent of how the row numbers its items.
        int id = 0;
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == c.choice)
                id = combo.getItemId (i);
        ASSERT_NE (id, 0);

        clicked.clear();
        // The synchronous notification runs the row's handler before this call returns, so the
        // tree can be read without pumping.
        combo.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ ((int) preset[c.property], c.stored);
        // The list must hold exactly one entry: a pick reports its parameter once.
        EXPECT_EQ (clicked, juce::StringArray (c.property.toString()));
    }

    // A value among none of the choices selects nothing.
    preset.setProperty (IDs::numVoices, 0, nullptr);
    // The last "Number of Voices" case left 1 in the tree, so the row has a selection to lose when
    // 0 arrives.
    TestSupport::pumpUntil ([&] { return comboOf ("Number of Voices").getSelectedId() == 0; });
    EXPECT_EQ (comboOf ("Number of Voices").getSelectedId(), 0);
}

TEST_F (SynthEditorPanelTest, NavigationOpensTheFirstMatchingSectionOnly)
{
    struct Case
    {
        const char* id;
        const char* opens; // nullptr: nothing changes
    };
    // Several ids match more than one group, so the order in which the panel tests its groups
    // decides. "RELEASE" shows that letter case is ignored.
    const Case cases[] = {
        { "filterCutoff", "FILTER" },
        { "synthPan", "OSCILLATOR" }, // "synth" is tested before "pan"
        { "autoPanRate", "FX - MODULATION" },
        { "distInputGain", "FX - DRIVE & TONE" },
        { "ringModFrequency", "FX - CREATIVE" },
        { "convReverbMix", "FX - TIME & SPACE" },
        { "RELEASE", "ENVELOPE" },
        { "arpSwing", "ARPEGGIATOR" },
        { "arpMode", "CORE" }, // "mode" belongs to the first group
        { "limiterOnOff", "OUTPUT" },
        { "lfoRate", "LFO" },
        { "unknown", nullptr },
        { "", nullptr },
    };

    auto& p = make();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Navigation leaves other sections as they are, so without closing them the section opened
        // by the previous case would show up in this one.
        for (int i = 0; i < synthPanelTitles.size(); ++i)
            p.getPropertyPanel().setSectionOpen (i, false);

        p.navigateToParameter (c.id);
        EXPECT_EQ (openTitles(), c.opens != nullptr ? juce::StringArray (c.opens) : juce::StringArray());
    }

    // Other sections keep their state, and nothing is written.
    p.getPropertyPanel().setSectionOpen (0, true);
    p.navigateToParameter ("reverbMix");
    EXPECT_EQ (openTitles(), juce::StringArray ({ "CORE", "FX - TIME & SPACE" }));
    // Like a header opened by hand, navigation changes only the panel and never the remembered
    // state.
    EXPECT_FALSE (SynthEditorPanel::getSectionStateFile().exists());
}

TEST_F (SynthEditorPanelTest, ASliderDragReportsItsParameterButTypingAndTogglesDoNot)
{
    auto& p = make();
    juce::StringArray clicked;
    p.onParameterClicked = [&] (const juce::String& id) { clicked.add (id); };

    DesktopMouseWindow window (p, 420, 900);
    // Lets pending messages run before the slider's size is read for the drag positions.
    TestSupport::pumpMessages (30);

    // The cast gives null both for a missing row and for a row of another type, so one assertion
    // covers both.
    auto* row = dynamic_cast<ThumbSliderPropertyComponent*> (findPropertyRow (p, "Glide Time"));
    ASSERT_NE (row, nullptr);
    auto& slider = row->getSlider();
    const auto y = slider.getHeight() / 2;
    // The drag runs from near the left end to near the right end, so the value must finish above
    // zero.
    window.drag (slider, { 2, y }, { slider.getWidth() - 2, y }, 4);
    TestSupport::pumpUntil ([&] { return clicked.size() >= 2; });

    // Once at the start, then once per value change of the drag.
    ASSERT_GE (clicked.size(), 2);
    for (const auto& id : clicked)
        EXPECT_EQ (id, "glideTime");
    EXPECT_GT ((double) preset[IDs::glideTime], 0.0);

    clicked.clear();
    auto& box = row->getTypedValueBox();
    box.setText ("1.5", false);
    // The text was set without a change message, so this commit is what stores 1.5. It changes the
    // value as the drag did, but reports no parameter.
    row->commitTypedValue();
    EXPECT_NEAR ((double) preset[IDs::glideTime], 1.5, 1.0e-4);
    EXPECT_TRUE (clicked.isEmpty());

    auto* toggle = findChildOfType<juce::ToggleButton> (*findPropertyRow (p, "Synth Enabled"));
    ASSERT_NE (toggle, nullptr);
    window.click (*toggle, toggle->getLocalBounds().getCentre());
    // The preset starts without this property, which reads as false, so the wait ends only once
    // the click has written it.
    TestSupport::pumpUntil ([&] { return (bool) preset[IDs::synthEnabled]; });
    EXPECT_TRUE ((bool) preset[IDs::synthEnabled]);
    EXPECT_TRUE (clicked.isEmpty());
}

// The panel is scrolled with the wheel; a slider that passes under it in Connect mode must not
// become the picked parameter.
TEST_F (SynthEditorPanelTest, AWheelTurnedOverASliderReportsNoParameter)
{
    auto& p = make();
    juce::StringArray clicked;
    p.onParameterClicked = [&] (const juce::String& id) { clicked.add (id); };

    DesktopMouseWindow window (p, 420, 900);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return p.isShowing(); }));

    auto* row = dynamic_cast<ThumbSliderPropertyComponent*> (findPropertyRow (p, "Glide Time"));
    ASSERT_NE (row, nullptr);
    auto& slider = row->getSlider();
    const auto before = slider.getValue();
    for (int turn = 0; turn < 3; ++turn)
        window.wheel (slider, slider.getLocalBounds().getCentre(), 0.5f);
    TestSupport::pumpUntil ([&] { return slider.getValue() != before; });

    // Without this check the empty list below would prove nothing, as the wheel might have missed
    // the slider.
    ASSERT_NE (slider.getValue(), before) << "the wheel reached the slider";
    EXPECT_TRUE (clicked.isEmpty()) << clicked.joinIntoString (", ");
}

TEST_F (SynthEditorPanelTest, TurningTheSynthOnEnablesEveryOscillatorAndTheArpOfAStepPreset)
{
    // The panel must exist before the switch is written, because it is what reacts to the preset.
    // It does so inside setProperty(), hence no pumping below.
    make();
    // The steps must be in place before the switch: they decide whether the arpeggiator is turned
    // on with the synth.
    preset.setProperty (IDs::arpPitch_steps, "0,12,7", nullptr);
    preset.setProperty (IDs::arpEnabled, 0, nullptr);

    // Opens the transaction that the switch and the changes following from it both join.
    beginUndoTransaction ("Synth Enabled");
    preset.setProperty (IDs::synthEnabled, 1, KUndoManager::getInstance());

    EXPECT_EQ ((int) preset[IDs::arpEnabled], 1);
    for (const auto& layer : preset)
        EXPECT_TRUE ((bool) layer.getChildWithName (IDs::OSC)[IDs::synthEnabled]);
    // Only oscillators are touched.
    EXPECT_FALSE (preset.getChild (0).getChildWithName (IDs::LFO).hasProperty (IDs::synthEnabled));

    // One undo takes back the switch and the arpeggiator together.
    KUndoManager::getInstance()->undo();
    // The property did not exist before the transaction, so undo removes it instead of storing 0.
    EXPECT_FALSE (preset.hasProperty (IDs::synthEnabled));
    EXPECT_EQ ((int) preset[IDs::arpEnabled], 0);
    KUndoManager::getInstance()->redo();
    EXPECT_EQ ((int) preset[IDs::arpEnabled], 1);

    // Turning off, and on again without steps, leaves the arpeggiator alone.
    preset.setProperty (IDs::synthEnabled, 0, nullptr);
    for (const auto& layer : preset)
        EXPECT_FALSE ((bool) layer.getChildWithName (IDs::OSC)[IDs::synthEnabled]);
    preset.setProperty (IDs::arpPitch_steps, "", nullptr);
    // The redo left this at 1; it is reset so that an unwanted switch-on would be seen.
    preset.setProperty (IDs::arpEnabled, 0, nullptr);
    preset.setProperty (IDs::synthEnabled, 1, nullptr);
    EXPECT_EQ ((int) preset[IDs::arpEnabled], 0);
}

TEST_F (SynthEditorPanelTest, HybridRowsDriveTheEngineDirectly)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    AudioModuleManager engine (instrument);
    auto& p = make();
    juce::StringArray clicked;
    p.onParameterClicked = [&] (const juce::String& id) { clicked.add (id); };
    // The hybrid rows exist only with an engine, so the rows can be looked up only after this
    // call.
    p.setAudioModuleManager (&engine);

    auto* modeRow = findPropertyRow (p, "Hybrid Mode");
    auto* mixRow = findPropertyRow (p, "Hybrid Mix (Synth)");
    ASSERT_NE (modeRow, nullptr);
    ASSERT_NE (mixRow, nullptr);

    // Starts from a mode that neither position of the switch produces, so that both changes are
    // visible.
    engine.engineMode.store (0);
    findChildOfType<juce::ToggleButton> (*modeRow)->triggerClick();
    TestSupport::pumpUntil (
        [&] { return engine.engineMode.load() == 2 && clicked == juce::StringArray ("synthEnabled"); });
    EXPECT_EQ (engine.engineMode.load(), 2);
    EXPECT_FLOAT_EQ (engine.synthMix.load(), 0.5f);
    EXPECT_FLOAT_EQ (engine.samplerMix.load(), 0.5f);
    EXPECT_EQ (clicked, juce::StringArray ("synthEnabled"));

    // The second click turns hybrid off, which gives mode 1, not the 0 the test began with.
    findChildOfType<juce::ToggleButton> (*modeRow)->triggerClick();
    TestSupport::pumpUntil ([&] { return engine.engineMode.load() == 1; });
    EXPECT_EQ (engine.engineMode.load(), 1);

    // The two mixes add up to 1: 0.8 for the synth leaves 0.2 for the sampler. Moving the mix
    // while hybrid is off leaves the mode alone.
    findChildOfType<juce::Slider> (*mixRow)->setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.synthMix.load(), 0.8f);
    EXPECT_NEAR (engine.samplerMix.load(), 0.2f, 1.0e-6);
    EXPECT_EQ (engine.engineMode.load(), 1);

    // The rebuilt mix row starts at 0.5 again, not at the 0.8 set above.
    p.rebuildPropertyPanel();
    EXPECT_DOUBLE_EQ (findChildOfType<juce::Slider> (*findPropertyRow (p, "Hybrid Mix (Synth)"))->getValue(),
                      0.5);
    // The engine is local and dies before the fixture's panel, so the panel must let go of it
    // here.
    p.setAudioModuleManager (nullptr);
}

TEST_F (SynthEditorPanelTest, EverySliderShowsItsUnit)
{
    struct Case
    {
        const char* label;
        // An empty unit means that the row shows the bare number.
        const char* unit;
    };

    const Case cases[] = {
        { "Glide Time", "s" },      { "Pulse Width", "%" },
        { "Unison Spread", "%" },   { "Detune", "cents" },
        { "Phase / Morph", "deg" }, { "Pan", "%" },
        { "Rate", "Hz" },           { "Depth", "%" },
        { "Speed", "Hz" },          { "Swing", "%" },
        { "Cutoff", "Hz" },         { "Drive Amount", "dB" },
        { "Distortion In", "dB" },  { "Distortion Tone", "Hz" },
        { "Distortion Out", "dB" }, { "Chorus Mix", "%" },
        { "Chorus Rate", "Hz" },    { "Chorus Depth", "%" },
        { "Phaser Mix", "%" },      { "Phaser Rate", "Hz" },
        { "Phaser Depth", "%" },    { "Flanger Mix", "%" },
        { "Flanger Rate", "Hz" },   { "Flanger Depth", "%" },
        { "Tremolo Mix", "%" },     { "Tremolo Rate", "Hz" },
        { "Tremolo Depth", "%" },   { "Auto-Pan Mix", "%" },
        { "Auto-Pan Rate", "Hz" },  { "Auto-Pan Depth", "%" },
        { "Bitcrusher Mix", "%" },  { "Bit Depth", "" },
        { "Downsample", "x" },      { "Ring Mod Mix", "%" },
        { "Ring Mod Freq", "Hz" },  { "Stereo Width", "%" },
        { "Shimmer Mix", "%" },     { "Shimmer Feedback", "%" },
        { "Delay Mix", "%" },       { "Delay Time", "ms" },
        { "Delay Feedback", "%" },  { "Reverb Mix", "%" },
        { "Reverb Size", "%" },     { "Reverb Damping", "%" },
        { "Convolution Mix", "%" }, { "Output Gain", "dB" },
    };

    auto& p = make();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* row = dynamic_cast<ThumbSliderPropertyComponent*> (findPropertyRow (p, c.label));
        ASSERT_NE (row, nullptr);
        // The text is a number, a space and the unit. Without a space the search returns an empty
        // string, which is what "Bit Depth" expects.
        const auto text = row->getValueText (1.0);
        EXPECT_EQ (text.fromFirstOccurrenceOf (" ", false, false), juce::String (c.unit)) << text;
    }
}
