/*
 * Builds a real FXEditorPanel on a preset tree and checks what a user would meet: the rows and
 * their ranges, the values an edit stores, the sections that stand open, the text written to the
 * state file and the callbacks that fire. The fixture's make() creates the panel and hands it the
 * tree; rows() then pairs the built rows with the ids they report, and row() picks one by section
 * and label. Panel and tests hold the same tree, so an edit made through a control is read
 * straight from the preset. The undo history and the state file outlive a single test, so both are
 * cleared before and after each one. make() has to run before rows(), row() or openTitles(), which
 * use the panel it creates.
 */
#include "FXEditor/FXEditorPanel.h"
#include "App/FakeAppDialogs.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/VisualEQState.h>

#include <gtest/gtest.h>

namespace
{
// The order matters as much as the texts: positions found here with indexOf are passed to the
// property panel as section indices, so a title in another place would test the wrong section.
const juce::StringArray fxPanelTitles{ "DRIVE",
                                       "FILTER",
                                       "CHORUS",
                                       "PHASER",
                                       "DELAY",
                                       "REVERB",
                                       "CONVOLUTION REVERB",
                                       "EQUALIZER",
                                       "VISUAL EQ & SHAPING",
                                       "PARAMETRIC EQ",
                                       "GRAPHIC EQ",
                                       "DISTORTION",
                                       "BIT CRUSHER",
                                       "RING MODULATOR",
                                       "SHIMMER",
                                       "STEREO TOOLS",
                                       "LIMITER",
                                       "COMPRESSOR",
                                       "OUTPUT GAIN" };

/** A row of the built panel: its section, component and the id a touch reports. */
struct ShownRow
{
    juce::String section;
    // Borrowed from the panel, which deletes its rows on a rebuild; fetch the row again after
    // handing over another tree or calling make().
    juce::PropertyComponent* component = nullptr;
    // Stays empty until rows() has matched the row with its click listener.
    juce::String connectID;
};

// Walks the children depth first and does not descend into a row it has found, so controls inside
// a row are never searched. The result follows component order, which is not the order of the
// sections on screen.
void collectRows (juce::Component& root, juce::Array<juce::PropertyComponent*>& rows)
{
    for (auto* child : root.getChildren())
    {
        if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
            rows.add (row);
        else
            collectRows (*child, rows);
    }
}

// Each test starts with no undo steps, no state file and a preset that holds nothing but its name.
class FXEditorPanelTest : public ::testing::Test
{
protected:
    FXEditorPanelTest()
    {
        // The panel reads this file when it builds, so one left by an earlier test would decide
        // which sections open here.
        FXEditorPanel::getSectionStateFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        preset.setProperty (IDs::name, "Warm", nullptr);
    }

    // The panel goes first, so that history and file are cleared after anything its destruction
    // might still do to them.
    ~FXEditorPanelTest() override
    {
        panel.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        FXEditorPanel::getSectionStateFile().deleteFile();
    }

    // Replaces any earlier panel with a new one that reads the state file again, which is how
    // tests act out a restart. The tree is passed as a shared handle, so defaults filled in by the
    // panel appear in the caller's tree too.
    FXEditorPanel& make (juce::ValueTree state)
    {
        panel = std::make_unique<FXEditorPanel>();
        panel->setSize (420, 900);
        // Must come before the state is set: a panel that is not visible keeps the tree but builds
        // no rows from it.
        panel->setVisible (true);
        panel->setFXState (state);
        return *panel;
    }

    FXEditorPanel& make() { return make (preset); }

    /** Every row in panel order. A row's parent is its section, named after its title; the
        panel stacks its section components in the reverse order of their titles. */
    std::vector<ShownRow> rows()
    {
        juce::Array<juce::PropertyComponent*> found;
        collectRows (panel->getPropertyPanel(), found);
        const auto titles = panel->getPropertyPanel().getSectionNames();

        std::vector<ShownRow> shown;

        // Looping over the titles outside and the rows inside puts the sections into panel order
        // while the rows of one section keep their own order. The listeners below are matched by
        // position, so this order is what makes the ids fit.
        for (const auto& title : titles)
            for (auto* r : found)
                if (r->getParentComponent()->getName() == title)
                    shown.push_back ({ title, r, {} });

        const auto& listeners = panel->getClickListeners();
        // Row i belongs to listener i, which can hold only if there are equally many of both.
        EXPECT_EQ ((int) shown.size(), listeners.size());

        // Bounded by both lists, so a differing count shows up as the failed check above and not
        // as a read past the end.
        for (size_t i = 0; i < shown.size() && (int) i < listeners.size(); ++i)
            shown[i].connectID = listeners[(int) i]->getConnectID();

        return shown;
    }

    // Needs the section as well as the label, since labels such as "Mix" and "Enabled" occur in
    // several sections. A miss records a failure without ending the test and returns a row whose
    // component is null.
    ShownRow row (const juce::String& section, const juce::String& label)
    {
        for (const auto& r : rows())
            if (r.section == section && r.component->getName() == label)
                return r;

        ADD_FAILURE() << section << " / " << label;
        return {};
    }

    // Lists the open sections in panel order, so a comparison also proves that the sections left
    // out are closed.
    juce::StringArray openTitles()
    {
        juce::StringArray open;
        auto& properties = panel->getPropertyPanel();
        const auto titles = properties.getSectionNames();

        for (int i = 0; i < titles.size(); ++i)
            if (properties.isSectionOpen (i))
                open.add (titles[i]);

        return open;
    }

    static void writeStateFile (const juce::String& text)
    {
        // The fixture deletes the file but does not create its folder, and writing fails where the
        // folder does not exist.
        FXEditorPanel::getSectionStateFile().getParentDirectory().createDirectory();
        FXEditorPanel::getSectionStateFile().replaceWithText (text);
    }

    // The tree most tests share with the panel. After make() it also holds the children the panel
    // added, such as the visual EQ state.
    juce::ValueTree preset{ IDs::PRESET };
    std::unique_ptr<FXEditorPanel> panel;
};
} // namespace

//==============================================================================
TEST_F (FXEditorPanelTest, TheNineteenSectionsCarryTheirRowsRangesSuffixesAndConnectIds)
{
    make();
    EXPECT_EQ (panel->getPropertyPanel().getSectionNames(), fxPanelTitles);
    EXPECT_EQ (panel->getPropertyPanel().getName(), "FX Parameters");

    // A fresh preset: three crossovers and five bands from the panel's own defaults.
    const std::pair<const char*, int> counts[] = {
        { "DRIVE", 2 },
        { "FILTER", 3 },
        { "CHORUS", 3 },
        { "PHASER", 5 },
        { "DELAY", 5 },
        { "REVERB", 3 },
        { "CONVOLUTION REVERB", 2 },
        { "EQUALIZER", 9 },
        { "VISUAL EQ & SHAPING", 27 },
        { "PARAMETRIC EQ", 29 },
        { "GRAPHIC EQ", 15 },
        { "DISTORTION", 4 },
        { "BIT CRUSHER", 3 },
        { "RING MODULATOR", 3 },
        { "SHIMMER", 3 },
        { "STEREO TOOLS", 2 },
        { "LIMITER", 1 },
        { "COMPRESSOR", 7 },
        { "OUTPUT GAIN", 1 },
    };
    const auto all = rows();

    // A structured binding cannot be captured by name in C++17, so the lambda takes the title
    // through an init capture.
    for (const auto& [title, count] : counts)
        EXPECT_EQ (std::count_if (all.begin(), all.end(),
                                  [t = title] (const ShownRow& r) { return r.section == t; }),
                   count)
            << title;

    struct Slider
    {
        const char *section, *label;
        // A step of 0 leaves the slider continuous, and a skew of 1 makes it linear. Below 1 the
        // low end gets more of the travel: with 20 to 20000 and a skew of 0.35, the middle of the
        // slider stands near 2780 Hz instead of 10010 Hz.
        double minimum, maximum, step, skew;
        // Ids count bands and crossovers from 0 while labels count from 1, so "Band 5 Gain"
        // reports veq:band:4:gain.
        const char *suffix, *connectID;
    };

    // A sample from the 127 rows counted above, with at least one slider from each kind of range,
    // step and suffix the table shows.
    const Slider sliders[] = {
        { "DRIVE", "Drive", 0, 24, 0.1, 1, "dB", "drive" },
        { "FILTER", "Filter Cutoff", 20, 20000, 0, 1, "Hz", "filterCutoff" },
        { "CHORUS", "Rate", 0, 20, 0.001, 0.4, "Hz", "chorusRate" },
        { "PHASER", "Center Hz", 20, 20000, 0, 1, "Hz", "phaserCenterFreq" },
        { "DELAY", "Time", 0, 3000, 0.1, 1, "mSecs", "delayTimeMSec" },
        { "REVERB", "Mix", 0, 100, 0.1, 1, "%", "reverbMix" },
        { "CONVOLUTION REVERB", "Mix", 0, 100, 0.1, 1, "%", "convReverbMix" },
        { "EQUALIZER", "Low Gain", -60, 12, 0.1, 1.2, "dB", "eqLowGain" },
        { "EQUALIZER", "High Q", 0.2, 20, 0.001, 1, "", "eqHighQ" },
        { "VISUAL EQ & SHAPING", "Glow Intensity", 0, 1, 0.01, 1, "", "veq:glowintensity" },
        { "VISUAL EQ & SHAPING", "Dynamic Ratio", 1, 20, 0.1, 0.7, ":1", "veq:dynamic:ratio" },
        { "VISUAL EQ & SHAPING", "Dynamic Range", 0, 24, 0.1, 1, " dB", "veq:dynamic:range" },
        { "VISUAL EQ & SHAPING", "Crossover 1", 20, 20000, 1, 0.35, " Hz", "veq:mb:xover:0" },
        { "VISUAL EQ & SHAPING", "Crossover 3", 20, 20000, 1, 0.35, " Hz", "veq:mb:xover:2" },
        { "VISUAL EQ & SHAPING", "Transient Release", 5, 500, 0.5, 0.5, " ms", "veq:transient:release" },
        { "PARAMETRIC EQ", "Band 1 Frequency", 20, 20000, 1, 0.35, " Hz", "veq:band:0:frequency" },
        { "PARAMETRIC EQ", "Band 5 Gain", -60, 60, 0.1, 1, " dB", "veq:band:4:gain" },
        { "GRAPHIC EQ", "31 Hz", -24, 24, 0.1, 1, " dB", "veq:graphic:0" },
        { "GRAPHIC EQ", "16 kHz", -24, 24, 0.1, 1, " dB", "veq:graphic:9" },
        { "GRAPHIC EQ", "Spectrum Opacity", 0, 1, 0.01, 1, "", "veq:spectrumopacity" },
        { "DISTORTION", "Filter Frequency", 0, 20000, 0.1, 1, "Hz", "distFilterFrequency" },
        { "BIT CRUSHER", "Downsample", 1, 64, 1, 0.6, "x", "bitcrusherDownsample" },
        { "RING MODULATOR", "Frequency", 0.1, 5000, 0.1, 0.35, "Hz", "ringModFrequency" },
        { "SHIMMER", "Feedback", 0, 100, 0.1, 1, "%", "shimmerFeedback" },
        { "STEREO TOOLS", "Mono Bass", 0, 500, 1, 0.45, "Hz", "monoBassHz" },
        { "COMPRESSOR", "Knee", 0, 1, 0.001, 1, "dB", "compressorKnee" },
        { "COMPRESSOR", "Release", 5, 5000, 0.1, 1, "ms", "compressorRelease" },
        { "OUTPUT GAIN", "Output Gain", -60, 12, 0.1, 1.2, "dB", "gain" },
    };

    for (const auto& s : sliders)
    {
        SCOPED_TRACE (juce::String (s.section) + " / " + s.label);
        const auto r = row (s.section, s.label);
        auto* slider = dynamic_cast<ThumbSliderPropertyComponent*> (r.component);
        // Casting a null component also gives null, so a row that was not found ends the test here
        // before the slider is used.
        ASSERT_NE (slider, nullptr);
        // Compared as floats and, below, within 1e-6, because a bound or step may have been
        // widened from a float: 0.1f is 0.1000000015 as a double.
        EXPECT_FLOAT_EQ ((float) slider->getSlider().getMinimum(), (float) s.minimum);
        EXPECT_FLOAT_EQ ((float) slider->getSlider().getMaximum(), (float) s.maximum);
        EXPECT_NEAR (slider->getSlider().getInterval(), s.step, 1e-6);
        EXPECT_NEAR (slider->getSlider().getSkewFactor(), s.skew, 1e-6);
        // Compared without trimming, so the leading space of " Hz" in the EQ rows and its absence
        // in "Hz" elsewhere are both part of the expectation.
        EXPECT_EQ (slider->getSlider().getTextValueSuffix(), s.suffix);
        EXPECT_EQ (r.connectID, s.connectID);
    }

    struct Other
    {
        const char *section, *label, *choices, *connectID; // no choices: a toggle
    };

    // Display Mode and the graphic EQ's Mode report the same id, veq:display, yet list their
    // choices in different orders.
    const Other others[] = {
        { "DRIVE", "Enabled", nullptr, "driveOnOff" },
        { "FILTER", "Filter Type", "None|Low-pass|High-pass", "filterType" },
        { "DELAY", "Division",
          "1/1|1/2|1/2 D|1/2 T|1/4|1/4 D|1/4 T|1/8|1/8 D|1/8 T|1/16|1/16 D|1/16 T|1/32|1/32 T",
          "delayDivision" },
        { "CONVOLUTION REVERB", "Impulse Response", "Plate|Room|Hall|Church|Gallery", "convReverbIR" },
        { "VISUAL EQ & SHAPING", "Enabled", nullptr, "veq:enabled" },
        { "VISUAL EQ & SHAPING", "Display Mode", "Parametric|Graphic|Both", "veq:display" },
        { "VISUAL EQ & SHAPING", "Dynamic EQ Enabled", nullptr, "veq:dynamic:enabled" },
        { "VISUAL EQ & SHAPING", "Multiband Bands", "Off|2 Bands|3 Bands|4 Bands", "veq:mb:bands" },
        { "PARAMETRIC EQ", "Band 2 Type", "Bell|Low Shelf|High Shelf|Low Pass|High Pass|Notch|Band Pass|Tilt",
          "veq:band:1:type" },
        { "PARAMETRIC EQ", "Band 3 Enabled", nullptr, "veq:band:2:enabled" },
        { "GRAPHIC EQ", "Mode", "Graphic|Parametric|Both", "veq:display" },
        { "GRAPHIC EQ", "Band Layout", "10 Band|15 Band|31 Band", "veq:graphic:preset" },
        { "LIMITER", "Enabled", nullptr, "limiterOnOff" },
    };

    for (const auto& o : others)
    {
        SCOPED_TRACE (juce::String (o.section) + " / " + o.label);
        const auto r = row (o.section, o.label);
        ASSERT_NE (r.component, nullptr);
        EXPECT_EQ (r.connectID, o.connectID);

        if (o.choices == nullptr)
        {
            // A toggle has no list to compare, so the loop moves on before the cast to a choice
            // row.
            EXPECT_NE (dynamic_cast<juce::BooleanPropertyComponent*> (r.component), nullptr);
            continue;
        }

        auto* choice = dynamic_cast<juce::ChoicePropertyComponent*> (r.component);
        ASSERT_NE (choice, nullptr);
        // Joining the texts checks their wording, number and order in one comparison.
        EXPECT_EQ (choice->getChoices().joinIntoString ("|"), o.choices);
    }
}

TEST_F (FXEditorPanelTest, ChoiceRowsStoreTheValueOfTheirChoiceAndEveryEditIsOneUndoStep)
{
    make();
    // Fetched after make(), because the preset has no such child until the panel builds and adds
    // it.
    const auto state = preset.getChildWithName (IDs::visualEQState);
    const struct
    {
        const char *section, *label, *text;
        juce::ValueTree tree;
        juce::Identifier property;
        // The value that belongs to the choice, which need not be its position. "Graphic" is item
        // 0 of its list but stores 1, and "4 Bands" is item 3 but stores 4; "1/8 T" and "48
        // dB/oct" store their positions, 9 and 3.
        int stored;
    } cases[] = {
        { "GRAPHIC EQ", "Mode", "Graphic", state, IDs::displayMode, 1 },
        { "VISUAL EQ & SHAPING", "Multiband Bands", "4 Bands",
          state.getChildWithName (IDs::MultibandDynamics), IDs::numBands, 4 },
        { "DELAY", "Division", "1/8 T", preset, IDs::delayDivision, 9 },
        { "FILTER", "Filter Slope", "48 dB/oct", preset, IDs::filterSlope, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* combo = findChildOfType<juce::ComboBox> (*row (c.section, c.label).component);
        ASSERT_NE (combo, nullptr);
        const auto before = c.tree[c.property];

        // Picks the item by its text, so the case does not depend on where the list puts it. The
        // synchronous notification runs the edit before the checks below.
        for (int i = 0; i < combo->getNumItems(); ++i)
            if (combo->getItemText (i) == c.text)
                combo->setSelectedItemIndex (i, juce::sendNotificationSync);

        // Converting text or a double to int would give the same number, so the type is checked
        // separately.
        EXPECT_TRUE (c.tree[c.property].isInt());
        EXPECT_EQ ((int) c.tree[c.property], c.stored);

        undoLastTransaction();
        // Compares the type as well: a property that was missing before has to read as void again,
        // and a 0 left behind would not pass.
        EXPECT_TRUE (c.tree[c.property].equalsWithSameType (before));
    }
}

TEST_F (FXEditorPanelTest, SectionsOpenAsTheirEffectsAndTheStateFileSay)
{
    // Each value tests one rule. Drive's switch, a chorus mix of 12, a mid gain of -3 and a mono
    // bass of 80 open their sections; filter type 0 and a compressor mix of 0 leave theirs closed.
    // OUTPUT GAIN opens with nothing set.
    preset.setProperty (IDs::driveOnOff, true, nullptr);
    preset.setProperty (IDs::filterType, 0, nullptr);
    preset.setProperty (IDs::chorusMix, 12.0, nullptr);
    preset.setProperty (IDs::eqMidGain, -3.0, nullptr);
    preset.setProperty (IDs::monoBassHz, 80.0, nullptr);
    preset.setProperty (IDs::compressorMix, 0.0, nullptr);
    make();
    EXPECT_EQ (openTitles(),
               juce::StringArray ({ "DRIVE", "CHORUS", "EQUALIZER", "STEREO TOOLS", "OUTPUT GAIN" }));

    // Stereo width is 100 when missing; any other width opens the section, as the visual EQ's switch
    // opens its three.
    juce::ValueTree other (IDs::PRESET);
    other.setProperty (IDs::stereoWidth, 150.0, nullptr);
    other.setProperty (IDs::visualEQEnabled, true, nullptr);
    // No state file has been written up to here, so the preset alone decides what is open.
    make (other);
    EXPECT_EQ (openTitles(), juce::StringArray ({ "VISUAL EQ & SHAPING", "PARAMETRIC EQ", "GRAPHIC EQ",
                                                  "STEREO TOOLS", "OUTPUT GAIN" }));

    // "FILTER=" opens, "=0" closes; lines without a title or without "=" are skipped, a title no
    // section has is kept and written back.
    writeStateFile ("FILTER=\r\nCHORUS = 0\r\n=1\r\nREVERB\r\nGONE=1\r\nLIMITER=yes\r\n");
    make();
    // The preset alone would open DRIVE, CHORUS, EQUALIZER, STEREO TOOLS and OUTPUT GAIN. The file
    // takes CHORUS away, despite the spaces around its "=", and adds FILTER and LIMITER; an empty
    // value and "yes" both count as open. Titles the file does not mention keep the preset's
    // answer.
    EXPECT_EQ (openTitles(), juce::StringArray ({ "DRIVE", "FILTER", "EQUALIZER", "STEREO TOOLS", "LIMITER",
                                                  "OUTPUT GAIN" }));
    // A skipped line leaves no entry at all, so REVERB is still decided by the preset instead of
    // being fixed as closed.
    EXPECT_EQ (panel->getSectionOpenStates().count ("REVERB"), 0u);

    panel->getCollapseAllButton().triggerClick();
    // triggerClick only posts the click, so messages have to be pumped before the sections close
    // and the file is written.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return openTitles().isEmpty(); }));
    const auto written = FXEditorPanel::getSectionStateFile().loadFileAsString();
    EXPECT_EQ (FXEditorPanel::getSectionStateFile().getParentDirectory().getFileName(), "FXEditor");
    EXPECT_TRUE (written.contains ("GONE=1\r\n"));
    EXPECT_TRUE (written.contains ("OUTPUT GAIN=0\r\n"));
    EXPECT_FALSE (written.contains ("=1\r\nGONE")); // every shown title is closed
    // One line for each of the nineteen titles plus the kept GONE line makes twenty.
    EXPECT_EQ (juce::StringArray::fromLines (written.trimEnd()).size(), fxPanelTitles.size() + 1);

    // A restart reads it: everything closed, then Expand All opens and writes everything.
    make();
    EXPECT_TRUE (openTitles().isEmpty());
    panel->getExpandAllButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return openTitles() == fxPanelTitles; }));
    EXPECT_TRUE (FXEditorPanel::getSectionStateFile().loadFileAsString().contains ("LIMITER=1\r\n"));
}

TEST_F (FXEditorPanelTest, NavigationOpensTheSectionOfAParameterAndRemembersIt)
{
    struct Case
    {
        const char *id, *opens; // nullptr: nothing opens and nothing is written
    };

    // Pairs that share a word are the delicate ones: convReverbMix must not land in REVERB, nor
    // eqMidGain in OUTPUT GAIN. A section title works as an id too, while granularMix and
    // tremoloRate have no section in this panel.
    const Case cases[] = {
        { "visualEQEnabled", "VISUAL EQ & SHAPING" },
        { "convReverbMix", "CONVOLUTION REVERB" },
        { "reverbMix", "REVERB" },
        { "granularMix", nullptr },
        { "", nullptr },
        { "tremoloRate", nullptr },
        { "DRIVE", "DRIVE" },
        { "cutoff", "FILTER" },
        { "eqMidGain", "EQUALIZER" },
        { "monoBassHz", "STEREO TOOLS" },
        { "compressorRatio", "COMPRESSOR" },
        { "gain", "OUTPUT GAIN" },
        { "unknownThing", nullptr },
    };

    make();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Closing everything first means that whatever is open afterwards was opened by this id
        // and not by an earlier round.
        panel->setAllSectionsOpen (false);
        // Read after the closing, so a difference found later can only come from the navigation.
        const auto before = FXEditorPanel::getSectionStateFile().loadFileAsString();

        panel->navigateToParameter (c.id);
        // The target is remembered even for ids that open nothing, the empty one included.
        EXPECT_EQ (panel->getNavigationTarget(), c.id);
        const auto written = FXEditorPanel::getSectionStateFile().loadFileAsString();

        if (c.opens == nullptr)
        {
            EXPECT_TRUE (openTitles().isEmpty());
            EXPECT_EQ (written, before);
            continue;
        }

        // Checked without pumping messages: the section is open and the file is written by the
        // time navigateToParameter returns.
        EXPECT_EQ (openTitles(), juce::StringArray (c.opens));
        EXPECT_TRUE (written.contains (juce::String (c.opens) + "=1\r\n"));
    }

    // Without a state there is nothing to open.
    make (juce::ValueTree());
    EXPECT_TRUE (panel->getPropertyPanel().getSectionNames().isEmpty());
    panel->navigateToParameter ("reverbMix");
    EXPECT_TRUE (panel->getPropertyPanel().getSectionNames().isEmpty());
}

TEST_F (FXEditorPanelTest, OnlyAnotherTreeRebuildsAndOpenStatesCarryAcrossPresets)
{
    // The mix opens REVERB in the first build; the last preset below has no mix and would leave it
    // closed.
    preset.setProperty (IDs::reverbMix, 30.0, nullptr);
    make();
    const auto reverb = fxPanelTitles.indexOf ("REVERB");
    const auto output = fxPanelTitles.indexOf ("OUTPUT GAIN");
    const auto limiter = fxPanelTitles.indexOf ("LIMITER");
    auto* first = row ("REVERB", "Mix").component;
    // A rebuilt row may be made at the address of the one it replaces: watch the old one go.
    juce::Component::SafePointer<juce::Component> firstRow (first);

    // Handing over the tree that is already shown has to leave the rows alone, so both the address
    // and the watched component survive.
    panel->setFXState (preset);
    EXPECT_EQ (row ("REVERB", "Mix").component, first);
    EXPECT_NE (firstRow.getComponent(), nullptr);

    // Opened or closed by hand: the next rebuild keeps it, whatever the new preset would say.
    auto& properties = panel->getPropertyPanel();
    properties.setSectionOpen (output, false);
    properties.setSectionOpen (limiter, true);

    // Equal in content but a different node. ValueTree compares by node, so this counts as another
    // tree and rebuilds the rows.
    const auto copy = preset.createCopy();
    panel->setFXState (copy);
    EXPECT_EQ (firstRow.getComponent(), nullptr);
    EXPECT_NE (row ("REVERB", "Mix").component, nullptr);
    EXPECT_EQ (panel->getFXState(), copy);

    juce::ValueTree quiet (IDs::PRESET);
    panel->setFXState (quiet);
    // The quiet preset would decide all three the other way: REVERB and LIMITER closed, OUTPUT
    // GAIN open. The states left by the previous build win.
    EXPECT_TRUE (properties.isSectionOpen (reverb));
    EXPECT_FALSE (properties.isSectionOpen (output));
    EXPECT_TRUE (properties.isSectionOpen (limiter));

    // Nothing of it is written until a button or a navigation saves.
    EXPECT_FALSE (FXEditorPanel::getSectionStateFile().exists());
}

TEST_F (FXEditorPanelTest, BandsAreNumberedByPositionAndOtherChildrenGetNoRows)
{
    // One band, then a child of another type. The panel fills the list up to five children, so it
    // adds three bands, at positions 2, 3 and 4.
    juce::ValueTree parametric (IDs::ParametricEQ);
    parametric.appendChild (juce::ValueTree (IDs::Band), nullptr);
    parametric.appendChild (juce::ValueTree ("Note"), nullptr);
    juce::ValueTree state (IDs::visualEQState);
    state.appendChild (parametric, nullptr);
    preset.appendChild (state, nullptr);
    make();

    juce::StringArray labels, ids;

    for (const auto& r : rows())
    {
        // The suffix also matches the section's own "Enabled" row, which is why the expected lists
        // begin with it.
        if (r.section == "PARAMETRIC EQ" && r.component->getName().endsWith ("Enabled"))
        {
            labels.add (r.component->getName());
            ids.add (r.connectID);
        }
    }

    // There is no Band 2: the Note stands at position 1 and gets no row, yet it still uses up its
    // number. Labels show the position plus one, ids the position itself.
    EXPECT_EQ (labels, juce::StringArray ({ "Enabled", "Band 1 Enabled", "Band 3 Enabled", "Band 4 Enabled",
                                            "Band 5 Enabled" }));
    EXPECT_EQ (ids, juce::StringArray ({ "veq:enabled", "veq:band:0:enabled", "veq:band:2:enabled",
                                         "veq:band:3:enabled", "veq:band:4:enabled" }));
    // The Note counts towards the five; counting bands alone would have made six children.
    EXPECT_EQ (parametric.getNumChildren(), 5);
    EXPECT_TRUE (parametric.getChild (1).hasType ("Note"));
}

TEST_F (FXEditorPanelTest, TouchingARowReportsItsConnectId)
{
    juce::StringArray reported;
    make();
    panel->setAllSectionsOpen (false);
    // Opens just the two sections used below, so their rows are laid out and can be clicked; a row
    // in a closed section is never showing.
    panel->navigateToParameter ("reverbMix");
    panel->navigateToParameter ("filterType");

    DesktopMouseWindow window (*panel, 420, 900);
    auto* mix = row ("REVERB", "Mix").component;
    auto* type = row ("FILTER", "Filter Type").component;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mix->isShowing() && type->isShowing(); }));

    // No callback: a click does nothing.
    window.click (*mix, { 8, mix->getHeight() / 2 });

    panel->onParameterClicked = [&] (const juce::String& id) { reported.add (id); };
    // Nothing is reported by the build itself: every message queued by it runs before this one.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    ASSERT_TRUE (TestSupport::pumpUntil ([delivered] { return *delivered; }));
    EXPECT_TRUE (reported.isEmpty());

    window.click (*mix, { 8, mix->getHeight() / 2 });
    EXPECT_EQ (reported, juce::StringArray ({ "reverbMix" }));

    // The start of a drag on the slider reports too (and the press on it, through the row).
    reported.clear();
    // Taken from the row found earlier; nothing has handed the panel another tree since then, so
    // the row still exists.
    auto& slider = dynamic_cast<ThumbSliderPropertyComponent*> (mix)->getSlider();
    window.drag (slider, slider.getLocalBounds().getCentre(),
                 slider.getLocalBounds().getCentre() + juce::Point<int> (30, 0));
    EXPECT_EQ (reported, juce::StringArray ({ "reverbMix", "reverbMix" }));
    EXPECT_GT ((double) preset[IDs::reverbMix], 0.0);

    // A choice reports before its own change is stored.
    reported.clear();
    auto* combo = findChildOfType<juce::ComboBox> (*type);
    ASSERT_NE (combo, nullptr);
    // Item 2 of "None|Low-pass|High-pass", which stores its position.
    combo->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (reported, juce::StringArray ({ "filterType" }));
    EXPECT_EQ ((int) preset[IDs::filterType], 2);
}

TEST_F (FXEditorPanelTest, BandSwitchesAndTypesWriteBothPropertiesAsOneUndoStep)
{
    make();
    const auto state = preset.getChildWithName (IDs::visualEQState);
    const auto band = state.getChildWithName (IDs::ParametricEQ).getChild (0);
    const auto dynamic = state.getChildWithName (IDs::DynamicEQ).getChild (0);
    const juce::Identifier type ("type");

    struct Case
    {
        const char *section, *label;
        juce::ValueTree tree;
        // Two properties that one control writes together; reading either of them has to give the
        // same answer after an edit and after its undo.
        juce::Identifier first, second;
    };

    const Case cases[] = {
        { "PARAMETRIC EQ", "Band 1 Enabled", band, IDs::enabled, IDs::bandEnabled },
        { "VISUAL EQ & SHAPING", "Dynamic EQ Enabled", dynamic, IDs::enabled, IDs::bandEnabled },
        { "PARAMETRIC EQ", "Band 1 Type", band, type, IDs::bandType },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A copy of the handle to the same node, needed because the case is const and setProperty
        // is not.
        auto tree = c.tree;
        // Both start at a known 0, written without undo. With the history cleared as well, the
        // edit below is the only step there is.
        tree.setProperty (c.first, 0, nullptr);
        tree.setProperty (c.second, 0, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
        auto* component = row (c.section, c.label).component;

        if (auto* toggle = findChildOfType<juce::ToggleButton> (*component))
        {
            toggle->triggerClick();
            // Waits on the second property, so the first must have been written by then as well.
            ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) tree[c.second]; }));
            EXPECT_TRUE ((bool) tree[c.first]);
        }
        else
        {
            auto* combo = findChildOfType<juce::ComboBox> (*component);
            ASSERT_NE (combo, nullptr);
            // Item 5 is "Notch", counting "Bell" as 0.
            combo->setSelectedItemIndex (5, juce::sendNotificationSync);
            EXPECT_EQ ((int) tree[c.first], 5);
            EXPECT_EQ ((int) tree[c.second], 5);
        }

        undoLastTransaction();
        EXPECT_EQ ((int) tree[c.first], 0);
        EXPECT_EQ ((int) tree[c.second], 0);
        // One undo brought both values back and left nothing to undo, so the two writes formed a
        // single step.
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    }
}

TEST_F (FXEditorPanelTest, SendToPlaygroundHandsACopyWithItsNameOnlyInsideAWindow)
{
    make();
    int calls = 0;
    juce::ValueTree sent;
    juce::String sentName;
    panel->onSendToPlayground = [&] (const juce::ValueTree& chain, const juce::String& name, bool flag)
    {
        ++calls;
        sent = chain;
        sentName = name;
        EXPECT_TRUE (flag);
    };

    panel->sendToPlayground(); // no parent yet
    EXPECT_EQ (calls, 0);

    // Two nested plain components are enough for the panel to send; no desktop window is opened
    // here.
    juce::Component outer, inner;
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (*panel);
    panel->getSendToPlaygroundButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return calls == 1; }));
    EXPECT_EQ (sentName, "Warm");
    EXPECT_TRUE (sent.isEquivalentTo (preset));
    // isEquivalentTo compares content and != compares nodes; together they show that a copy was
    // sent, so later edits to the preset do not reach it.
    EXPECT_NE (sent, preset);

    preset.removeProperty (IDs::name, nullptr);
    // Called directly rather than through the button, so the callback has run when the call
    // returns.
    panel->sendToPlayground();
    EXPECT_EQ (sentName, "Untitled FX");
    // The fixture owns the panel, which has to leave the local parent before that goes out of
    // scope.
    inner.removeChildComponent (panel.get());
}

TEST_F (FXEditorPanelTest, ButtonsSitAroundThePanelOnItsBackground)
{
    make();
    panel->setSize (400, 600);
    EXPECT_EQ (panel->getExpandAllButton().getBounds(), juce::Rectangle<int> (4, 0, 100, 28));
    EXPECT_EQ (panel->getCollapseAllButton().getBounds(), juce::Rectangle<int> (110, 0, 100, 28));
    EXPECT_EQ (panel->getResetButton().getBounds(), juce::Rectangle<int> (216, 0, 120, 28));
    EXPECT_EQ (panel->getSendToPlaygroundButton().getBounds(), juce::Rectangle<int> (0, 570, 400, 30));
    EXPECT_EQ (panel->getSavePresetButton().getBounds(), juce::Rectangle<int> (0, 540, 400, 30));
    // The 28 pixel strip and a gap of 4 put the top at 32; the two 30 pixel buttons take 60 off
    // the bottom, leaving 600 - 32 - 60 = 508.
    EXPECT_EQ (panel->getPropertyPanel().getBounds(), juce::Rectangle<int> (0, 32, 400, 508));

    // Narrower than the strip: the reset button gets what is left.
    panel->setSize (250, 20);
    // 250 wide less the left edge at 216 and a right margin of 4 leaves 30 of its usual 120; the
    // height is cut to the panel's 20.
    EXPECT_EQ (panel->getResetButton().getBounds(), juce::Rectangle<int> (216, 0, 30, 20));

    // Save Preset asks for the file through the dialogs and writes the chain into it.
    panel->saveCurrentFXChain(); // no dialogs given yet: nothing happens
    FakeAppDialogs dialogs;
    panel->setDialogs (dialogs);
    panel->getSavePresetButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.requests.empty(); }));
    EXPECT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests.back().title, "Save FX Chain Preset");
    EXPECT_TRUE (dialogs.requests.back().forSaving);
    // Chosen without an extension; the check below finds the file under .fxpreset, which the
    // saving adds.
    const auto chosen = TestSupport::freshFolder ("fx-panel-save").getChildFile ("Warm");
    ASSERT_TRUE (dialogs.answerChooser (chosen));
    EXPECT_TRUE (chosen.withFileExtension (".fxpreset").existsAsFile());

    // Without a state only the background and the buttons show.
    make (juce::ValueTree());
    panel->setSize (400, 600);
    // The snapshot starts at y 100, so the two sampled pixels lie at y 110 and 490 of the panel,
    // in the area that the rows would otherwise cover.
    const auto image = panel->createComponentSnapshot ({ 0, 100, 400, 400 }, false);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (image.getPixelAt (390, 390), juce::Colour (0xff1a1a1a));
    EXPECT_TRUE (panel->isOpaque());
}

TEST_F (FXEditorPanelTest, AHiddenPanelBuildsOnlyOnceItAndItsParentsAreVisible)
{
    // As the dock holds it on a tab that is not shown: a preset handed over is not filled in.
    juce::Component page;
    // Built by hand because make() would show the panel without a parent. A new Component starts
    // invisible, so the panel is visible while its page is not.
    panel = std::make_unique<FXEditorPanel>();
    page.addAndMakeVisible (*panel);
    panel->setFXState (preset);
    EXPECT_EQ (panel->getFXState(), preset);
    EXPECT_TRUE (panel->getPropertyPanel().getSectionNames().isEmpty());
    // Waiting must not touch the preset: the defaults are written by the build and not by
    // setFXState itself.
    EXPECT_EQ (preset.getNumChildren(), 0);
    EXPECT_FALSE (preset.hasProperty (IDs::visualEQEnabled));

    // Showing the parent is enough to start the build, and it is finished when setVisible returns.
    page.setVisible (true);
    EXPECT_EQ (panel->getPropertyPanel().getSectionNames(), fxPanelTitles);
    EXPECT_TRUE (preset.getChildWithName (IDs::visualEQState).isValid());

    // Hidden again, another preset waits; showing it builds that one.
    page.setVisible (false);
    juce::ValueTree other (IDs::PRESET);
    other.setProperty (IDs::reverbMix, 20.0, nullptr);
    panel->setFXState (other);
    EXPECT_FALSE (other.getChildWithName (IDs::visualEQState).isValid());
    page.setVisible (true);
    EXPECT_TRUE (other.getChildWithName (IDs::visualEQState).isValid());
    EXPECT_EQ (panel->getFXState(), other);
    // REVERB keeps the closed state of the first build, though this preset's mix would open it.
    EXPECT_FALSE (panel->getPropertyPanel().isSectionOpen (fxPanelTitles.indexOf ("REVERB")));
    page.removeChildComponent (panel.get());
}
