/*
 * Checks the complete GUI trees built for the synth and the FX showcase. Each test redirects the
 * application data folder before building, since the trees store paths below it and the build
 * paints images there. Helpers pick components out of a tree by number or by text, and
 * table-driven tests compare numbering, parameter links, bounds, colours and image names with
 * fixed values. The last test compares the whole saved form with fixture files, after machine
 * paths and random ids have been replaced by fixed text, so a deliberate layout change usually
 * touches both the tables and the fixtures.
 */
#include "Assets/ShowcaseTemplates.h"
#include "Assets/DefaultComponentNodes.h"
#include "Assets/TemplateGranularVisuals.h"
#include "ScopedAppDataFolder.h"

#include <Parameters/Identifiers.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The component nodes of a GUI tree in saved order, without its LAYERS and IMAGES lists.
std::vector<juce::ValueTree> componentsOf (const juce::ValueTree& gui)
{
    // The collected nodes are handles to the same data as the tree, not copies.
    std::vector<juce::ValueTree> result;
    for (const auto& child : gui)
        if (! child.hasType (IDs::LAYERS) && ! child.hasType (IDs::IMAGES))
            result.push_back (child);
    return result;
}

// Returns the first match, or an invalid tree when there is none. Reading a property of an invalid
// tree gives an empty value, so callers that skip an isValid check still fail on any non-empty
// text or non-zero number they expect. A node without compIndex reads as 0, which no valid
// component uses because numbering starts at 1.
juce::ValueTree showcaseComponentNumbered (const juce::ValueTree& gui, int compIndex)
{
    for (const auto& c : componentsOf (gui))
        if ((int) c[IDs::compIndex] == compIndex)
            return c;
    return {};
}

// Looks a component up by what it shows or is called, so the caller does not depend on its number.
// As above, the first match wins and an invalid tree means none was found.
juce::ValueTree componentWithText (const juce::ValueTree& gui, const juce::Identifier& type,
                                   const juce::Identifier& property, const juce::String& text)
{
    for (const auto& c : componentsOf (gui))
        if (c.hasType (type) && c[property].toString() == text)
            return c;
    return {};
}

// A run of components: how many, of which type, and the first number of their kind counter.
struct ComponentRun
{
    int firstCompIndex;
    int count;
    juce::Identifier type;
    // A default-constructed identifier here switches the check of the kind counter off for the
    // run.
    juce::Identifier kindIndex;
    int firstKindNumber;
};

// Component numbers and kind numbers rise together within a run. The row { 21, 7, BUTTON,
// buttonIndex, 4 } stands for components 21 to 27 with button numbers 4 to 10. Runs of one kind
// may be apart, and the later one picks up the counter where the earlier one stopped.
void expectRuns (const juce::ValueTree& gui, std::initializer_list<ComponentRun> runs)
{
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
        {
            const auto comp = run.firstCompIndex + i;
            SCOPED_TRACE ("component " + juce::String (comp));
            const auto node = showcaseComponentNumbered (gui, comp);
            // A failed ASSERT leaves only this helper, so the remaining runs are skipped while the
            // calling test goes on.
            ASSERT_TRUE (node.isValid());
            EXPECT_EQ (node.getType(), run.type);
            if (run.kindIndex.isValid())
            {
                EXPECT_EQ ((int) node[run.kindIndex], run.firstKindNumber + i);
            }
        }
}

// Knobs and their captions alternate: knob n, then its caption, each with the next numbers.
void expectKnobsWithCaptions (const juce::ValueTree& gui, int firstCompIndex, int knobs, int firstLabel)
{
    // Each pair takes two component numbers but one knob number and one label number. With first
    // component 28, 27 knobs and first label 2, the last knob is component 80 with knob number 26,
    // and its caption is component 81 with label number 28.
    for (int k = 0; k < knobs; ++k)
    {
        SCOPED_TRACE ("knob " + juce::String (k));
        const auto knob = showcaseComponentNumbered (gui, firstCompIndex + 2 * k);
        const auto caption = showcaseComponentNumbered (gui, firstCompIndex + 2 * k + 1);
        ASSERT_TRUE (knob.hasType (IDs::KNOB));
        ASSERT_TRUE (caption.hasType (IDs::LABEL));
        EXPECT_EQ ((int) knob[IDs::knobIndex], k);
        EXPECT_EQ ((int) caption[IDs::labelIndex], firstLabel + k);
        // The caption must start strictly below the bottom edge of its knob.
        EXPECT_GT ((int) caption[IDs::y], (int) knob[IDs::y] + (int) knob[IDs::h]);
    }
}

// Saved order and compIndex have to agree: position 0 holds number 1 and the last position holds
// the count. The LAYERS list must have one entry for every component, so adding a component
// without its layer fails here.
void expectNumberedOneToN (const juce::ValueTree& gui, int count)
{
    const auto components = componentsOf (gui);
    // The size is settled first because the loop indexes the vector up to count.
    ASSERT_EQ ((int) components.size(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ ((int) components[(size_t) i][IDs::compIndex], i + 1) << "position " << i;
    EXPECT_EQ (gui.getChildWithName (IDs::LAYERS).getNumChildren(), count);
}

juce::Rectangle<int> boundsOf (const juce::ValueTree& node)
{
    return { (int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h] };
}

// The saved form with the folders and the random ids of a run replaced by fixed text.
juce::String normalisedXml (const juce::ValueTree& gui, const juce::File& appData)
{
    // The deep copy keeps the caller's tree untouched, as setting a property through a plain
    // handle would change the original.
    auto copy = gui.createCopy();
    // The lambda calls itself, which needs a named std::function captured by reference; auto could
    // not refer to itself here.
    std::function<void (juce::ValueTree)> scrub = [&] (juce::ValueTree node)
    {
        for (const auto* name : { "patternGridBundleId", "uniqueCode" })
            if (node.hasProperty (name))
                node.setProperty (name, "$RANDOM", nullptr);
        for (auto child : node)
            scrub (child);
    };
    scrub (copy);

    // The default control images live in the GUI assets folder of the test home.
    const auto guiAssets = juce::File (getDefaultAssetPath ("any.png")).getParentDirectory();
    const auto xml = copy.createXml();
    // An invalid tree yields no XML and gives an empty string. The paths are replaced in the
    // finished text, so they are caught in whichever attribute they occur, and line endings become
    // \n to match the way the fixture is read.
    return xml == nullptr ? juce::String()
                          : xml->toString()
                                .replace (guiAssets.getFullPathName(), "$GUIASSETS")
                                .replace (appData.getFullPathName(), "$APPDATA")
                                .replace ("\r\n", "\n");
}

// With KAVRINO_REGENERATE_GOLDEN=1 in the environment the fixture is written instead.
void expectMatchesGolden (const juce::String& text, const juce::String& fixtureName)
{
    const auto golden = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("Assets").getChildFile (fixtureName);
    // Only the value "1" switches to writing. The checks below still run afterwards, on the file
    // just written.
    if (juce::SystemStats::getEnvironmentVariable ("KAVRINO_REGENERATE_GOLDEN", {}) == "1")
    {
        golden.getParentDirectory().createDirectory();
        ASSERT_TRUE (golden.replaceWithText (text));
    }

    ASSERT_TRUE (golden.existsAsFile()) << "missing fixture " << golden.getFullPathName();
    // Fixture line endings are normalised as well, so a checkout or a write that uses \r\n does
    // not cause a difference.
    EXPECT_EQ (text, golden.loadFileAsString().replace ("\r\n", "\n"));
}
} // namespace

//==============================================================================
TEST (ShowcaseTemplates, SynthComponentsAreNumberedInBuildingOrder)
{
    // Declared before the build and alive to the end of the test, since its destructor takes the
    // redirection back.
    const ScopedAppDataFolder appData ("SynthShowcaseNumbers");
    const auto gui = buildSynthShowcaseGui ("Kavrino Synth Showcase");

    expectNumberedOneToN (gui, 87);
    // Together with the knob check below, these runs cover all 87 numbers: 1 to 27 here, 28 to 81
    // as 27 knob and caption pairs, then 82 to 87. Label numbers continue across the gap: 0 and 1
    // in the header, 2 to 28 for the captions, and 29 and 30 after them.
    expectRuns (gui, {
                         { 1, 11, IDs::PanelContainer, IDs::index, 0 },
                         { 12, 2, IDs::LABEL, IDs::labelIndex, 0 },
                         { 14, 2, IDs::BUTTON, IDs::buttonIndex, 0 },
                         { 16, 2, IDs::BUTTON, IDs::buttonIndex, 2 },
                         { 18, 1, IDs::DROPDOWN, IDs::dropDownIndex, 0 },
                         { 19, 2, IDs::ASSETBROWSER, IDs::browserIndex, 0 },
                         { 21, 7, IDs::BUTTON, IDs::buttonIndex, 4 },
                         { 82, 1, IDs::LABEL, IDs::labelIndex, 29 },
                         { 83, 1, IDs::FADER, IDs::faderIndex, 0 },
                         { 84, 1, IDs::LABEL, IDs::labelIndex, 30 },
                         { 85, 1, IDs::MIDIMETER, IDs::midiMeterIndex, 0 },
                         { 86, 1, IDs::VUMETER, IDs::vuMeterIndex, 0 },
                         { 87, 1, IDs::KEYBOARD, IDs::keyboardIndex, 0 },
                     });
    expectKnobsWithCaptions (gui, 28, 27, 2);

    EXPECT_EQ (showcaseComponentNumbered (gui, 12)[IDs::text].toString(), "KAVRINO AURORA");
    EXPECT_EQ (showcaseComponentNumbered (gui, 28)[IDs::linkID].toString(), "synthWaveform");
    EXPECT_EQ (showcaseComponentNumbered (gui, 29)[IDs::text].toString(), "WAVE");
    // Component 81 is the caption of the last knob: 28 + 2 * 26 + 1.
    EXPECT_EQ (showcaseComponentNumbered (gui, 81)[IDs::text].toString(), "GLIDE");
}

TEST (ShowcaseTemplates, FxComponentsAreNumberedInBuildingOrder)
{
    const ScopedAppDataFolder appData ("FxShowcaseNumbers");
    const auto gui = buildFxShowcaseGui();

    expectNumberedOneToN (gui, 42);
    // The gap from 9 to 36 belongs to the 14 knob and caption pairs checked below, which use
    // labels 3 to 16, so the next label here is 17. The METER counter starts at 1, unlike the
    // other counters in this list.
    expectRuns (gui, {
                         { 1, 2, IDs::LABEL, IDs::labelIndex, 0 },
                         { 3, 2, IDs::BUTTON, IDs::buttonIndex, 0 },
                         { 5, 1, IDs::DROPDOWN, IDs::dropDownIndex, 0 },
                         { 6, 2, IDs::ASSETBROWSER, IDs::browserIndex, 0 },
                         { 8, 1, IDs::LABEL, IDs::labelIndex, 2 },
                         { 37, 1, IDs::FADER, IDs::faderIndex, 0 },
                         { 38, 1, IDs::LABEL, IDs::labelIndex, 17 },
                         { 39, 1, IDs::VUMETER, IDs::vuMeterIndex, 0 },
                         { 40, 2, IDs::METER, IDs::meterIndex, 1 },
                         { 42, 1, IDs::LABEL, IDs::labelIndex, 18 },
                     });
    expectKnobsWithCaptions (gui, 9, 14, 3);

    EXPECT_EQ (showcaseComponentNumbered (gui, 1)[IDs::text].toString(), "KAVRINO FORGE");
    // Component 35 is the last knob, 9 + 2 * 13.
    EXPECT_EQ (showcaseComponentNumbered (gui, 35)[IDs::linkID].toString(), "reverbMix");
}

TEST (ShowcaseTemplates, RootsCarryTitleTypeAndStamp)
{
    const ScopedAppDataFolder appData ("ShowcaseRoots");
    struct Case
    {
        juce::ValueTree gui;
        const char* name;
        const char* defaultPluginType;
        const char* pluginType;
    };

    // The synth title comes from the caller and must arrive unchanged, while the FX builder takes
    // no title and has a fixed one.
    for (const auto& c :
         { Case{ buildSynthShowcaseGui ("Any Title"), "Any Title", "Instrument", "instrument" },
           Case{ buildFxShowcaseGui(), "Kavrino FX Showcase", "FX", "fx" } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (c.gui.hasType (IDs::GUI));
        EXPECT_EQ (c.gui[IDs::name].toString(), c.name);
        EXPECT_EQ ((int) c.gui[IDs::guiW], 1180);
        EXPECT_EQ ((int) c.gui[IDs::guiH], 680);
        EXPECT_EQ (c.gui[IDs::defaultPluginType].toString(), c.defaultPluginType);
        EXPECT_EQ (c.gui[IDs::pluginType].toString(), c.pluginType);
        EXPECT_EQ ((int) c.gui[IDs::professionalTemplateVersion], 42);
        // A bare professional root starts with 0 here; a finished showcase must carry 1.
        EXPECT_EQ ((int) c.gui[IDs::activeLayerIndex], 1);
        EXPECT_TRUE (c.gui.getChildWithName (IDs::IMAGES).isValid());
    }
}

TEST (ShowcaseTemplates, SynthToggleButtonsStartAsListedAndShareTheSynthSwitch)
{
    const ScopedAppDataFolder appData ("SynthShowcaseToggles");
    const auto gui = buildSynthShowcaseGui ("Kavrino Synth Showcase");

    struct Case
    {
        int compIndex;
        const char* linkID;
        bool on;
    };
    // Components 14 and 21 are separate buttons linked to the same parameter, so their starting
    // states have to agree.
    for (const auto& c : { Case{ 14, "synthEnabled", true }, Case{ 15, "toggleHybridMode", false },
                           Case{ 21, "synthEnabled", true }, Case{ 22, "synthUnison", true },
                           Case{ 23, "chorusMix", true }, Case{ 27, "reverbMix", true } })
    {
        SCOPED_TRACE (c.compIndex);
        const auto button = showcaseComponentNumbered (gui, c.compIndex);
        EXPECT_EQ (button[IDs::linkID].toString(), c.linkID);
        EXPECT_EQ ((bool) button[IDs::toggleState], c.on);
        // The state is stored twice, as a flag and as a number, and both must say the same: on is
        // 1.0 and off is 0.0.
        EXPECT_DOUBLE_EQ ((double) button[IDs::componentValue], c.on ? 1.0 : 0.0);
        EXPECT_TRUE (button[IDs::onImagePath].toString().endsWith ("_on.png"));
        EXPECT_TRUE (button[IDs::offImagePath].toString().endsWith ("_off.png"));
    }

    // Nine buttons, two painted images each, all finished images in the artwork folder.
    const auto painted = appData.art().findChildFiles (juce::File::findFiles, false, "kavrino_*_o*.png");
    EXPECT_EQ (painted.size(), 18);
    for (const auto& file : painted)
        EXPECT_GE (file.getSize(), 1024) << file.getFileName();
}

TEST (ShowcaseTemplates, SynthPanelsStoreTheirColoursAsNumbers)
{
    const ScopedAppDataFolder appData ("SynthShowcasePanels");
    const auto gui = buildSynthShowcaseGui ("Kavrino Synth Showcase");

    struct Case
    {
        const char* panelId;
        juce::Rectangle<int> bounds;
        juce::int64 bg, header, border;
    };
    // Two colour sets serve the panels in the table: PANEL_OSC_1 and PANEL_ARP use the teal one,
    // the other four the blue one. The values are compared as stored, as plain numbers rather than
    // colour text.
    constexpr juce::int64 tealBg = 504308008, tealHeader = 1714812111, tealBorder = 1882584271;
    constexpr juce::int64 blueBg = 537925674, blueHeader = 1717535487, blueBorder = 1885307647;

    for (const auto& c : { Case{ "PANEL_LAYERS", { 42, 156, 202, 292 }, blueBg, blueHeader, blueBorder },
                           Case{ "PANEL_OSC_1", { 266, 156, 208, 132 }, tealBg, tealHeader, tealBorder },
                           Case{ "PANEL_BROWSERS", { 948, 156, 180, 316 }, blueBg, blueHeader, blueBorder },
                           Case{ "PANEL_ADSR", { 266, 334, 434, 132 }, blueBg, blueHeader, blueBorder },
                           Case{ "PANEL_ARP", { 492, 492, 208, 132 }, tealBg, tealHeader, tealBorder },
                           Case{ "PANEL_MASTER", { 718, 492, 208, 132 }, blueBg, blueHeader, blueBorder } })
    {
        SCOPED_TRACE (c.panelId);
        const auto panel = componentWithText (gui, IDs::PanelContainer, IDs::panelId, c.panelId);
        // Without this stop a renamed panel would produce four confusing mismatches against empty
        // values.
        ASSERT_TRUE (panel.isValid());
        EXPECT_EQ (boundsOf (panel), c.bounds);
        EXPECT_EQ ((juce::int64) panel[IDs::bgColor], c.bg);
        EXPECT_EQ ((juce::int64) panel[IDs::headerColor], c.header);
        EXPECT_EQ ((juce::int64) panel[IDs::borderColor], c.border);
    }

    // Controls lie over the panels, not inside them.
    for (const auto& component : componentsOf (gui))
    {
        if (component.hasType (IDs::PanelContainer))
        {
            EXPECT_EQ (component.getNumChildren(), 0) << component[IDs::panelId].toString();
        }
    }
}

TEST (ShowcaseTemplates, KnobLinksAreStoredAsParameterIds)
{
    const ScopedAppDataFolder appData ("ShowcaseKnobLinks");
    const auto synth = buildSynthShowcaseGui ("Kavrino Synth Showcase");
    const auto fx = buildFxShowcaseGui();

    struct Case
    {
        // Refers to the trees declared above, which outlive the loop, so the rows need no handles
        // of their own.
        const juce::ValueTree& gui;
        int compIndex;
        const char* linkID;
        juce::Point<int> position;
        // A positive size is the expected width of a knob. The value -1 marks the two faders,
        // which are checked by their height of 176 instead.
        int size;
    };
    // Knob n, counted from 0, sits at 28 + 2 * n in the synth and 9 + 2 * n in the FX tree,
    // because captions take the numbers between. So filterCutoff, with n = 7, is component 42.
    for (const auto& c : { Case{ synth, 28 + 2 * 7, "filterCutoff", { 794, 196 }, 56 },
                           Case{ synth, 28 + 2 * 11, "sustain", { 470, 374 }, 56 },
                           Case{ synth, 28 + 2 * 19, "lfoRouting", { 280, 532 }, 56 },
                           Case{ synth, 28 + 2 * 26, "glideTime", { 794, 532 }, 56 },
                           Case{ synth, 83, "gain", { 1030, 492 }, -1 },
                           Case{ fx, 9, "compressorThreshold", { 72, 218 }, 78 },
                           Case{ fx, 9 + 2 * 5, "distFilterFrequency", { 576, 218 }, 78 },
                           Case{ fx, 9 + 2 * 12, "delayFeedbackPct", { 698, 442 }, 78 },
                           Case{ fx, 37, "gain", { 1024, 412 }, -1 } })
    {
        SCOPED_TRACE (c.linkID);
        const auto node = showcaseComponentNumbered (c.gui, c.compIndex);
        EXPECT_EQ (node[IDs::linkID].toString(), c.linkID);
        EXPECT_EQ (boundsOf (node).getPosition(), c.position);
        if (c.size > 0)
        {
            EXPECT_EQ (boundsOf (node).getWidth(), c.size);
        }
        else
        {
            EXPECT_EQ (boundsOf (node).getHeight(), 176);
        }
    }
}

TEST (ShowcaseTemplates, CaptionsAreAsWideAsTheirTextNeeds)
{
    const ScopedAppDataFolder appData ("ShowcaseCaptions");
    const auto synth = buildSynthShowcaseGui ("Kavrino Synth Showcase");
    const auto fx = buildFxShowcaseGui();

    // If a caption is missing, the lookup gives an invalid tree whose width reads as 0, so these
    // two lines also fail when the text changes.
    EXPECT_EQ ((int) componentWithText (synth, IDs::LABEL, IDs::text, "SUSTAIN")[IDs::w], 70);
    EXPECT_EQ ((int) componentWithText (fx, IDs::LABEL, IDs::text, "RELEASE")[IDs::w], 92);

    for (const auto* gui : { &synth, &fx })
        for (const auto& c : componentsOf (*gui))
            if (c.hasType (IDs::LABEL))
            {
                EXPECT_EQ (c[IDs::labelTypeface].toString(), "Arial Regular") << c[IDs::text].toString();
                // The property itself must be absent; an empty linkID would fail too.
                EXPECT_FALSE (c.hasProperty (IDs::linkID)) << c[IDs::text].toString();
            }
}

TEST (ShowcaseTemplates, BrowsersAndMetersArePlacedForEachLayout)
{
    const ScopedAppDataFolder appData ("ShowcasePlacing");
    const auto synth = buildSynthShowcaseGui ("Kavrino Synth Showcase");
    const auto fx = buildFxShowcaseGui();

    // Both synth browsers are expected at exactly the same rectangle, so moving only one of them
    // breaks the test.
    EXPECT_EQ (boundsOf (showcaseComponentNumbered (synth, 19)), juce::Rectangle<int> (962, 276, 158, 132));
    EXPECT_EQ (boundsOf (showcaseComponentNumbered (synth, 20)), juce::Rectangle<int> (962, 276, 158, 132));
    EXPECT_EQ (boundsOf (showcaseComponentNumbered (fx, 6)), juce::Rectangle<int> (750, 196, 362, 132));
    EXPECT_EQ (showcaseComponentNumbered (fx, 5)[IDs::outlineColor].toString(), "88ff8a3d");

    struct Case
    {
        const juce::ValueTree& gui;
        int compIndex;
        juce::Rectangle<int> bounds;
        // Null for components without a strip image, which skips the image checks below.
        const char* stripImageName;
    };
    for (const auto& c :
         { Case{ synth, 85, { 604, 48, 36, 36 }, nullptr },
           Case{ synth, 86, { 926, 630, 86, 24 }, "kavrino_professional_synth_vu" },
           Case{ synth, 87, { 60, 628, 840, 24 }, nullptr },
           Case{ fx, 39, { 744, 570, 168, 42 }, "kavrino_professional_fx_vu" },
           Case{ fx, 40, { 58, 574, 22, 42 }, nullptr }, Case{ fx, 41, { 88, 574, 22, 42 }, nullptr } })
    {
        SCOPED_TRACE (c.compIndex);
        const auto node = showcaseComponentNumbered (c.gui, c.compIndex);
        EXPECT_EQ (boundsOf (node), c.bounds);
        if (c.stripImageName != nullptr)
        {
            EXPECT_EQ (node[IDs::stripImageName].toString(), c.stripImageName);
            // The full path is compared, so the strip must be looked up in the artwork folder
            // under the name stored beside it.
            EXPECT_EQ (
                node[IDs::stripImagePath].toString(),
                appData.art().getChildFile (juce::String (c.stripImageName) + ".png").getFullPathName());
            EXPECT_EQ ((int) node[IDs::imageWidth], 256);
            // The painted meter strip is 256 wide and 8192 high, so a frame height of 128 divides
            // it into 64 frames. Changing one side alone would make the meter show the wrong part
            // of the image.
            EXPECT_EQ ((int) node[IDs::frameHeight], 128);
        }
    }

    EXPECT_EQ (showcaseComponentNumbered (fx, 40)[IDs::linkID].toString(), "L Out");
    EXPECT_EQ (showcaseComponentNumbered (fx, 41)[IDs::linkID].toString(), "R Out");
    for (const auto& c : componentsOf (fx))
    {
        if (c.hasType (IDs::METER))
        {
            // The two output meters use numbers 1 and 2, and 0 must stay unused in this layout.
            EXPECT_NE ((int) c[IDs::meterIndex], 0);
        }
    }
}

TEST (ShowcaseTemplates, GranularPruningLeavesBothShowcasesAlone)
{
    const ScopedAppDataFolder appData ("ShowcasePruning");
    for (auto gui : { buildSynthShowcaseGui ("Kavrino Synth Showcase"), buildFxShowcaseGui() })
    {
        // A deep copy is essential here: a second handle would change along with the tree, and the
        // comparison could never fail.
        const auto before = gui.createCopy();
        pruneGranularVisualNodes (gui, false);
        // Equivalence covers types, properties and children at every depth, so the removal of even
        // one nested node is noticed.
        EXPECT_TRUE (gui.isEquivalentTo (before)) << gui[IDs::name].toString();
    }
}

// The whole saved form of both trees: every property and child in order, layers included.
TEST (ShowcaseTemplates, BothShowcasesMatchTheGoldenXml)
{
    // Both trees are built under this one folder, so the same path replacement works for both.
    const ScopedAppDataFolder appData ("ShowcaseGolden");
    expectMatchesGolden (normalisedXml (buildSynthShowcaseGui ("Kavrino Synth Showcase"), appData.folder),
                         "SynthShowcaseGui.xml");
    expectMatchesGolden (normalisedXml (buildFxShowcaseGui(), appData.folder), "FxShowcaseGui.xml");
}
