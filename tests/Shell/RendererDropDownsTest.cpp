/*
 * Checks the drop-downs made from DROPDOWN nodes: preset selectors, expansion selectors, panel
 * switches and parameter drop-downs, told apart by the node's properties. Tests that need presets
 * write the instrument, expansion and user files first and make the processor and renderer
 * afterwards, so the lists find the files in place. An item id says what a choice loads: built-in
 * presets count from 1000, expansion presets from 100000 in blocks of 1000 per expansion, and user
 * files from 1000000. The outcome of a choice is read from the processor's state and, for presets,
 * also from the sound, by playing a note and measuring the shape of its wave.
 */
#include "GUIRendererTestFixtures.h"

#include "GUI/KDropDown.h"
#include "Parameters/ParameterTables.h"
#include "PresetLists.h"
#include "RendererDropDowns.h"
#include "ShellIdentity.h"

#include "TestSupport.h"

#include <cmath>

using namespace GUIRendererTestFixtures;

namespace
{
// Makes the parent folders first, because replaceWithText cannot write into a folder that does not
// exist. The root may be of any type, which lets tests write files that hold no preset.
juce::File dropDownsWriteTree (const juce::File& file, const juce::ValueTree& tree)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (tree.toXmlString());
    return file;
}

/** A preset that plays one oscillator of the waveform (0 sine, 1 saw, 2 square) at full sustain. */
juce::ValueTree dropDownsTonePreset (const juce::String& name, int waveform)
{
    auto preset = presetNamed (name);
    preset.setProperty ("synthEnabled", true, nullptr);
    preset.setProperty ("synthWaveform", waveform, nullptr);
    // With no attack or decay and full sustain, the level stays constant while the note is held,
    // so measurements differ by waveform only. A release of 0 keeps one note from sounding into
    // the next measurement.
    preset.setProperty ("attack", 0.0f, nullptr);
    preset.setProperty ("decay", 0.0f, nullptr);
    preset.setProperty ("sustain", 1.0f, nullptr);
    preset.setProperty ("release", 0.0f, nullptr);
    return preset;
}

juce::ValueTree dropDownsNode (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // A place and size come first, then the given properties, which replace these defaults where
    // the names are the same.
    auto n = node (IDs::DROPDOWN, { { "x", 10 }, { "y", 10 }, { "w", 120 }, { "h", 24 } });
    for (const auto& [name, value] : properties)
        n.setProperty (name, value, nullptr);
    return n;
}

// ComboBox counts only entries with an item id, so section headings are left out here;
// dropDownsHeadings collects those.
juce::StringArray dropDownsItemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

juce::Array<int> dropDownsItemIds (const juce::ComboBox& box)
{
    juce::Array<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.add (box.getItemId (i));
    return ids;
}

/** The headings of the box's menu, in order. */
juce::StringArray dropDownsHeadings (juce::ComboBox& box)
{
    juce::StringArray found;
    // The iterator is not told to enter submenus, so only headings on the top level are found.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().isSectionHeader)
            found.add (it.getItem().text);
    return found;
}

/** A preset selector's world: built-in presets, installed expansions and user preset files. */
class RendererDropDownsFixture : public RendererFixture
{
protected:
    void SetUp() override
    {
        expansionsFolder = ShellFixtures::installedExpansionsFolder();
        userFolder = findPresetsFolder (getCompanyFolderName(), getPluginFolderName());
        fxFolder = findFXPresetsFolder ("Quenlark", "Kavrino");
        clearFolders();
    }

    void TearDown() override
    {
        RendererFixture::TearDown();
        clearFolders();
    }

    void clearFolders() const
    {
        // Deleted and made anew, so that the folders exist but are empty. Files left by another
        // test would add entries and shift the ids that the tests expect.
        for (const auto& folder : { expansionsFolder, userFolder, fxFolder })
        {
            folder.deleteRecursively();
            folder.createDirectory();
        }
    }

    /** An installed expansion with the presets, as Presets/p0.xml, p1.xml ... */
    void addExpansion (const juce::String& name, std::initializer_list<juce::ValueTree> presets) const
    {
        const auto folder = expansionsFolder.getChildFile (name);
        juce::ValueTree meta ("EXPANSION");
        meta.setProperty ("expansionName", name, nullptr);
        dropDownsWriteTree (folder.getChildFile ("expansion.xml"), meta);

        // Counts positions from 0, so a file's number is also the preset's place within its
        // expansion: the fourth preset is p3.xml, and its item id ends in 003.
        int p = 0;
        for (const auto& preset : presets)
            dropDownsWriteTree (folder.getChildFile ("Presets/p" + juce::String (p++) + ".xml"), preset);
    }

    void setInstrumentPresets (std::initializer_list<juce::ValueTree> presets)
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree list ("PRESETS");
        for (const auto& preset : presets)
            list.appendChild (preset, nullptr);
        instrument.appendChild (list, nullptr);
        resources.writeInstrument (instrument);
    }

    /** The drop-down made for the root child at this index. */
    KDropDown& box (int childIndex = 0) const
    {
        // Looked up again on every call. After a window rebuild this gives the new selector, so
        // tests that cause one call box() again instead of keeping a reference.
        auto* found = controlFor<KDropDown> (childIndex);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    /** Chooses an item the way the menu does, then lets async work run. */
    static void choose (juce::ComboBox& b, int itemId)
    {
        // The synchronous notification runs the box's handler inside this call. ComboBox sends
        // nothing if the id is already selected with the same text, so a choice has to differ from
        // the current one to have an effect.
        b.setSelectedId (itemId, juce::sendNotificationSync);

        // The async work is posted; a message posted after it marks its delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        // The lambda holds its own share of the flag, so the flag stays valid until the message
        // has been delivered, whenever that is.
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    /** Plays A4 and tells the waveform heard: the share of samples within 10% of the peak
        (about 0.29 for a sine, 0.1 for a saw, near 1 for a square); -1 for silence. */
    float flatnessHeard()
    {
        auto& p = *processor;
        juce::MidiBuffer none;
        juce::AudioBuffer<float> block (2, 512);

        const auto render = [&] (juce::MidiBuffer& midi)
        {
            // processBlock takes the buffer as input as well as output, so the last block's sound
            // is cleared before it is used again.
            block.clear();
            p.processBlock (block, midi);
        };

        // Blocks are rendered away while the processor still has muted samples to go, as their
        // silence would otherwise fall into the measurement. The guard gives up after 200 blocks,
        // or 102400 samples.
        for (int guard = 0; guard < 200 && p.getMuteSamplesRemaining() > 0; ++guard)
            render (none);

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        render (on);
        // Together with the note-on block this skips 2048 samples, so the very start of the note
        // is not measured.
        for (int i = 0; i < 3; ++i)
            render (none);

        std::vector<float> heard;
        // Eight blocks are 4096 samples. At 48000 Hz that is about 85 ms, or some 37 periods of
        // A4, enough for a partial period at either end to matter little.
        for (int i = 0; i < 8; ++i)
        {
            render (none);
            heard.insert (heard.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        render (off);
        // Lets the note die away before the function returns, so the next call does not hear it.
        for (int i = 0; i < 20; ++i)
            render (none);

        float peak = 0.0f;
        for (auto s : heard)
            peak = std::max (peak, std::abs (s));
        // Without this, pure silence would pass for a square: with a peak of 0, every sample meets
        // the test below and the share would be 1.
        if (peak < 1.0e-3f)
            return -1.0f;

        int near = 0;
        // The threshold is relative to the peak, so a preset's loudness does not matter. A sine
        // exceeds 0.9 beyond about 64 degrees, which is 26 of every 90 degrees or 0.29; a saw
        // spends equal time at every level, which gives 0.1.
        for (auto s : heard)
            near += std::abs (s) >= 0.9f * peak ? 1 : 0;
        return (float) near / (float) heard.size();
    }

    juce::File expansionsFolder, userFolder, fxFolder;
};
} // namespace

//==============================================================================
TEST_F (RendererDropDownsFixture, ThePurposeComesFromTheNodeAlone)
{
    setInstrumentPresets ({ presetNamed ("Init") });

    struct Case
    {
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        const char* componentId;
        const char* firstItem;
    };
    // The first item gives the purpose away: "Init" is the only built-in preset, "No Expansions"
    // marks an expansion selector, and a target's own name marks a panel switch. A blank target
    // list counts as none. The component id is the link id or, without one, a fixed name for the
    // purpose.
    const Case cases[] = {
        { { { "linkID", "Preset Select" } }, "Preset Select", "Init" },
        { { { "linkID", "presetSelect" } }, "presetSelect", "Init" },
        // Letter case counts here: a parameter drop-down showing its link id.
        { { { "linkID", "presetselect" } }, "presetselect", "presetselect" },
        // The presence of presetType makes a preset selector, whatever its value and link id.
        { { { "linkID", "Cutoff" }, { "presetType", 0 } }, "Cutoff", "Init" },
        { { { "presetType", 0 } }, "presetSelect", "Init" },
        { { { "linkID", "EXPANSION SELECT" } }, "EXPANSION SELECT", "No Expansions" },
        { { { "linkID", "selectedExpansion" } }, "selectedExpansion", "No Expansions" },
        { { { "dropdownPanelTargets", " a,b " } }, "panelSwitch", "a" },
        { { { "dropdownPanelTargets", "  " } }, "", "Select" },
        { { { "linkID", "noSuchThing" } }, "noSuchThing", "noSuchThing" },
    };

    for (const auto& c : cases)
        add (dropDownsNode (c.properties));

    const auto trace = getExportCrashBreadcrumbFile();
    // The trace file may already hold lines, so its size is noted and only what this build adds is
    // read.
    const auto start = trace.getSize();
    build();

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto& b = box (i);
        EXPECT_EQ (b.getComponentID(), cases[i].componentId) << i;
        EXPECT_EQ (b.getItemText (0), cases[i].firstItem) << i;
    }

    const auto lines = TestSupport::textAfter (trace, start);
    EXPECT_TRUE (
        lines.contains ("loadDropDown: linkID=Preset Select isPresetSelect=1 hasPresetType=0 presetType=0"))
        << lines;
    // isPresetSelect speaks of the link id alone. Cutoff became a preset selector through
    // hasPresetType, and a presetType of 0 is logged whether the property is 0 or absent, which is
    // why both flags are needed to tell the cases apart.
    EXPECT_TRUE (
        lines.contains ("loadDropDown: linkID=Cutoff isPresetSelect=0 hasPresetType=1 presetType=0"));
    EXPECT_TRUE (
        lines.contains ("loadDropDown: linkID=presetselect isPresetSelect=0 hasPresetType=0 presetType=0"));
}

TEST_F (RendererDropDownsFixture, PresetSelectorNumbersBuiltInExpansionAndUserPresets)
{
    setInstrumentPresets ({ presetNamed ("Init"), presetNamed ("Bass") });
    addExpansion ("A Empty", {}); // still takes the ids 100000..100999
    addExpansion ("B Pack", { presetNamed ("Pluck") });
    addExpansion ("C Pack", { presetNamed ("First"), presetNamed ("Second"), juce::ValueTree ("NOTXML"),
                              presetNamed ("Fourth") });

    // Shown as "* Lead (4/5)": the name is trimmed, the star marks the favourite and the rating
    // follows.
    auto favourite = presetNamed ("  Lead  ");
    favourite.setProperty ("presetFavorite", true, nullptr);
    favourite.setProperty ("presetRating", 4, nullptr);
    auto overRated = presetNamed ("Pad");
    // Ratings end at 5, so this one is shown as 5/5.
    overRated.setProperty ("presetRating", 9, nullptr);
    juce::ValueTree wrapped ("KAVRINO"); // the preset is the root's first PRESET child
    wrapped.appendChild (juce::ValueTree ("INFO"), nullptr);
    wrapped.appendChild (presetNamed ("Wrapped"), nullptr);

    dropDownsWriteTree (userFolder.getChildFile ("a.preset"), favourite);
    dropDownsWriteTree (userFolder.getChildFile ("sub/b.preset"), overRated);
    dropDownsWriteTree (userFolder.getChildFile ("c.xml"), wrapped);
    // A file that cannot be parsed is still listed, under its file name without the extension. The
    // Expansion.xml and the .fxpreset file written next get no entry in this selector.
    userFolder.getChildFile ("Broken Name.xml").replaceWithText ("not xml <");
    dropDownsWriteTree (userFolder.getChildFile ("sub/Expansion.xml"), juce::ValueTree ("EXPANSION"));
    dropDownsWriteTree (fxFolder.getChildFile ("chain.fxpreset"), juce::ValueTree ("FX_PRESET"));

    add (dropDownsNode ({ { "linkID", "presetSelect" } }));
    build();

    auto& b = box();
    EXPECT_EQ (dropDownsHeadings (b),
               juce::StringArray ({ "System Presets", "Expansion Presets", "User Presets" }));
    // The user files come as a.preset, sub/b.preset, Broken Name.xml, c.xml, so neither the shown
    // name nor the subfolder decides their order. The third file of C Pack holds no preset and is
    // shown by its file name, p2.
    EXPECT_EQ (dropDownsItemTexts (b).joinIntoString ("|"),
               "Init|Bass|B Pack / Pluck|C Pack / First|C Pack / Second|"
               "C Pack / p2|C Pack / Fourth|"
               "* Lead (4/5)|Pad (5/5)|Broken Name|Wrapped");
    // An expansion preset's id is 100000 + 1000 * expansion + position, so "C Pack", expansion 2,
    // starts at 102000. The entry for p2 keeps its number, and with it Fourth stays at 102003;
    // closing the gap would make an id name the wrong file.
    EXPECT_EQ (dropDownsItemIds (b), juce::Array<int> ({ 1000, 1001, 101000, 102000, 102001, 102002, 102003,
                                                         1000000, 1000001, 1000002, 1000003 }));
    EXPECT_EQ (b.getSelectedId(), 1000); // the first built-in preset is the current one
}

TEST_F (RendererDropDownsFixture, EmptyListsOfferTheirPlaceholders)
{
    dropDownsWriteTree (userFolder.getChildFile ("mine.preset"), presetNamed ("Mine"));
    // A presetType of 1 makes an FX selector, which must ignore the ordinary user preset written
    // above.
    add (dropDownsNode ({ { "presetType", 1 } }));
    add (dropDownsNode ({ { "linkID", "presetSelect" } }));
    add (dropDownsNode ({ { "linkID", "expansionSelect" } }));
    build();

    // No built-in presets here, and the FX selector lists only "*.fxpreset" files.
    EXPECT_EQ (dropDownsItemTexts (box (0)), juce::StringArray ({ "No FX Presets" }));
    // The placeholder has id 1, well below 1000, so it cannot be mistaken for a preset.
    EXPECT_EQ (box (0).getSelectedId(), 1);
    // One user file is enough to do without a placeholder.
    EXPECT_EQ (dropDownsItemTexts (box (1)), juce::StringArray ({ "Mine" }));
    EXPECT_EQ (dropDownsItemTexts (box (2)), juce::StringArray ({ "No Expansions" }));
    EXPECT_EQ (box (2).getSelectedId(), 1);

    dropDownsWriteTree (fxFolder.getChildFile ("Chains/wide.fxpreset"), presetNamed ("Wide"));
    // The rebuild makes new selectors, and these pick up the file just written.
    renderer->rebuild (false);
    EXPECT_EQ (dropDownsItemTexts (box (0)), juce::StringArray ({ "Wide" }));
    // FX files are numbered from 1000000 too and are also found in subfolders.
    EXPECT_EQ (box (0).getSelectedId(), 1000000);
}

TEST_F (RendererDropDownsFixture, ANewSelectorShowsTheActiveExpansionPreset)
{
    setInstrumentPresets ({ presetNamed ("Init") });
    addExpansion ("A", { presetNamed ("A0") });
    addExpansion ("B", { presetNamed ("B0"), presetNamed ("B1"), presetNamed ("B2"), presetNamed ("B3") });
    add (dropDownsNode ({ { "linkID", "presetSelect" } }));
    add (dropDownsNode ({ { "linkID", "expansionSelect" } }));

    auto& p = makeProcessor();
    // The preset is loaded before a renderer exists, so the selector can learn of it only from the
    // processor's state when it is made, not from a notification.
    p.loadExpansion (1);
    ASSERT_TRUE (p.loadExpansionPreset (3));
    makeRenderer();

    // Expansion 1, preset 3: 100000 + 1000 + 3.
    EXPECT_EQ (box (0).getSelectedId(), 101003);
    EXPECT_EQ (box (0).getText(), "B / B3");
    EXPECT_EQ (dropDownsItemTexts (box (1)), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (box (1).getSelectedItemIndex(), 1);

    // Item ids in the expansion list start at 1 but expansion indices at 0, so id 1 loads index 0.
    choose (box (1), 1);
    EXPECT_EQ (p.getCurrentExpansionIndex(), 0);
}

TEST_F (RendererDropDownsFixture, ChosenPresetIdsLoadWhatTheyNameHeard)
{
    // Every preset a different waveform: built-in 0 sine, built-in 1 square, expansion 2's fourth
    // a saw, the second user file a square again.
    setInstrumentPresets ({ dropDownsTonePreset ("Soft", 0), dropDownsTonePreset ("Hard", 2) });
    addExpansion ("A", { dropDownsTonePreset ("A0", 0) });
    addExpansion ("B", {});
    addExpansion ("C", { dropDownsTonePreset ("C0", 0), dropDownsTonePreset ("C1", 0),
                         dropDownsTonePreset ("C2", 0), dropDownsTonePreset ("Buzz", 1) });
    dropDownsWriteTree (userFolder.getChildFile ("1 first.preset"), dropDownsTonePreset ("Mine A", 0));
    dropDownsWriteTree (userFolder.getChildFile ("2 second.preset"), dropDownsTonePreset ("Mine B", 2));
    add (dropDownsNode ({ { "linkID", "Preset Select" } }));

    auto& p = makeProcessor();
    p.prepareToPlay (48000.0, 512);
    // Starts on the square, so that choosing id 1000 below is a real change.
    ASSERT_TRUE (p.selectPreset (1));
    makeRenderer();

    const auto square = flatnessHeard();
    // The accepted ranges do not overlap: above 0.7 for a square, 0.2 to 0.4 for a sine, 0 to 0.17
    // for a saw. A preset that loaded in name only would keep the previous sound and fail, as
    // would silence at -1.
    EXPECT_GT (square, 0.7f);

    choose (box(), 1000);
    EXPECT_EQ (p.getActivePresetState().getProperty ("presetName").toString(), "Soft");
    const auto sine = flatnessHeard();
    EXPECT_GT (sine, 0.2f);
    EXPECT_LT (sine, 0.4f);

    // Expansion 2 is "C" and position 3 is "Buzz", the only saw among the presets.
    choose (box(), 102003);
    EXPECT_EQ (p.getCurrentExpansionIndex(), 2);
    EXPECT_EQ (p.getActivePresetState().getProperty ("presetName").toString(), "Buzz");
    const auto saw = flatnessHeard();
    EXPECT_GT (saw, 0.0f);
    EXPECT_LT (saw, 0.17f);
    // The window was rebuilt: a new selector, on the loaded preset.
    EXPECT_EQ (box().getSelectedId(), 102003);

    // The second user file, counting from 1000000.
    choose (box(), 1000001);
    EXPECT_EQ (p.getActivePresetState().getProperty ("presetName").toString(), "Mine B");
    EXPECT_GT (flatnessHeard(), 0.7f);

    // Another expansion preset rebuilds the window again; a failed one leaves it as it is.
    const auto mark = [this] { box().getProperties().set ("seen", true); };
    // A selector made by a rebuild lacks the property that mark() set on the old one.
    const auto rebuilt = [this] { return ! box().getProperties().contains ("seen"); };
    mark();
    choose (box(), 100000);
    EXPECT_EQ (p.getActivePresetState().getProperty ("presetName").toString(), "A0");
    EXPECT_TRUE (rebuilt());

    // The current selector was made while p3.xml existed, so it still offers 102003. Choosing it
    // switches to expansion C, but its fourth preset cannot load: the first one, C0, is active
    // instead and the window is not rebuilt.
    ASSERT_TRUE (expansionsFolder.getChildFile ("C/Presets/p3.xml").deleteFile());
    mark();
    choose (box(), 102003);
    EXPECT_EQ (p.getCurrentExpansionIndex(), 2);
    EXPECT_EQ (p.getActivePresetState().getProperty ("presetName").toString(), "C0");
    EXPECT_FALSE (rebuilt());
}

TEST_F (RendererDropDownsFixture, DrawnInTheNodesColoursOrTheDefaults)
{
    add (dropDownsNode ({}));
    add (dropDownsNode ({ { "bgColor", "ff204060" },
                          { "textColor", "ff00ff00" },
                          { "outlineColor", "80112233" },
                          { "popupBackgroundColor", "" },
                          { "centeredText", false } }));
    add (dropDownsNode ({ { "outlineColor", "ff010203" },
                          { "arrowColor", "ffabcdef" },
                          { "popupBackgroundColor", "ff333333" },
                          { "popupHighlightColor", "ff444444" } }));
    build();

    struct Expected
    {
        juce::uint32 background, text, outline, arrow, popupBackground, popupHighlight;
        juce::Justification justification;
    };
    // In the second row the empty popup colour counts as unset and is derived from the background:
    // 0x20, 0x40 and 0x60 are 32, 64 and 96, which divided by 1.35 give 23, 47 and 71, or 0x17,
    // 0x2f and 0x47. Without colours of their own, the arrow takes the outline colour as it is,
    // and the highlight takes its RGB with alpha 0x52 in place of the outline's 0x80. The third
    // row shows that given colours win over derived ones.
    const Expected expected[] = {
        // 0x15, 0x1a, 0x1d each divided by 1.35, truncated; the outline at alpha 82 of 255.
        { 0xff151a1d, 0xffffffff, 0xffff9500, 0xffff9500, 0xff0f1315, 0x52ff9500,
          juce::Justification::centred },
        { 0xff204060, 0xff00ff00, 0x80112233, 0x80112233, 0xff172f47, 0x52112233,
          juce::Justification::centredLeft },
        { 0xff151a1d, 0xffffffff, 0xff010203, 0xffabcdef, 0xff333333, 0xff444444,
          juce::Justification::centred },
    };

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        auto& b = box (i);
        const auto& e = expected[i];
        EXPECT_EQ (b.findColour (juce::ComboBox::backgroundColourId).getARGB(), e.background) << i;
        EXPECT_EQ (b.findColour (juce::ComboBox::textColourId).getARGB(), e.text) << i;
        EXPECT_EQ (b.findColour (juce::ComboBox::outlineColourId).getARGB(), e.outline) << i;
        EXPECT_EQ (b.findColour (juce::ComboBox::arrowColourId).getARGB(), e.arrow) << i;
        EXPECT_EQ (b.findColour (juce::PopupMenu::backgroundColourId).getARGB(), e.popupBackground) << i;
        EXPECT_EQ (b.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), e.popupHighlight)
            << i;
        // Highlighted entries keep the ordinary text colour.
        EXPECT_EQ (b.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), e.text) << i;

        // The popup colours are held both by the box and by its own look-and-feel, and the two
        // must agree.
        auto& look = b.getKLookAndFeel();
        EXPECT_EQ (look.popupBackgroundColour.getARGB(), e.popupBackground) << i;
        EXPECT_EQ (look.highlightColour.getARGB(), e.popupHighlight) << i;
        EXPECT_EQ (look.textColour.getARGB(), e.text) << i;
        EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), e.popupBackground) << i;
        EXPECT_EQ (b.getJustificationType().getFlags(), e.justification.getFlags()) << i;
    }
}

TEST_F (RendererDropDownsFixture, PanelSwitchShowsThePanelOfTheChosenItemByIdOrTitle)
{
    auto& r = build();
    // The renderer is given references to the panels. Held by pointer, they keep their addresses
    // when the vector grows.
    std::vector<std::unique_ptr<juce::Component>> panels;
    const auto addPanel = [&] (const char* id, const char* title)
    {
        panels.push_back (std::make_unique<juce::Component>());
        GUIRendererTestAccess::addPanel (
            r, *panels.back(),
            node ("Panel", { { "panelId", id }, { "title", title }, { "visible", false } }));
    };
    addPanel ("a", "");
    addPanel ("b", "");
    addPanel ("c", "");
    addPanel ("fxPanel", "Effects");

    // Loads one more drop-down into the finished renderer and returns it; the newest control is
    // the last one registered.
    const auto load = [&r] (const juce::ValueTree& n) -> juce::ComboBox&
    {
        r.loadComponent (n);
        return *dynamic_cast<juce::ComboBox*> (
            GUIRendererTestAccess::registered (r, GUIRendererTestAccess::numRegistered (r) - 1));
    };
    // One digit per panel in the order a, b, c, fxPanel, so "0010" means that only c is shown.
    const auto shown = [&r]
    {
        juce::String states;
        for (auto* id : { "a", "b", "c", "fxPanel" })
            states << (r.isPanelVisible (id) ? "1" : "0");
        return states;
    };

    auto& abc =
        load (dropDownsNode ({ { "dropdownPanelTargets", "a, b ,c" }, { "dropdownItems", "One, ,Three" } }));
    // Labels pair with targets by position. The second label is blank, so the target's own name,
    // trimmed to "b", stands in.
    EXPECT_EQ (dropDownsItemTexts (abc), juce::StringArray ({ "One", "b", "Three" }));
    EXPECT_EQ (dropDownsItemIds (abc), juce::Array<int> ({ 1, 2, 3 }));
    EXPECT_EQ (abc.getSelectedId(), 1);
    EXPECT_EQ (shown(), "1000"); // the first target at once, the others left alone

    choose (abc, 3);
    EXPECT_EQ (shown(), "0010");
    choose (abc, 1);
    EXPECT_EQ (shown(), "1000");

    // An entry may be a panel's title; a panel named twice ends as its last entry says.
    auto& titled = load (dropDownsNode ({ { "dropdownPanelTargets", "a,Effects,a" } }));
    EXPECT_EQ (shown(), "1000");
    choose (titled, 2);
    EXPECT_EQ (shown(), "0001");
    // The entries are applied in order: the first shows a, the second hides the Effects panel, and
    // the third, which was not chosen, hides a again. Hence no panel is left visible.
    choose (titled, 1);
    EXPECT_EQ (shown(), "0000");

    // An empty target without a label makes no item; the later ones still name their panels.
    auto& gap = load (dropDownsNode ({ { "dropdownPanelTargets", "a,,c" } }));
    EXPECT_EQ (dropDownsItemTexts (gap), juce::StringArray ({ "a", "c" }));
    // Ids follow the position in the target list, not in the menu: c is the second item but keeps
    // id 3.
    choose (gap, 3);
    EXPECT_EQ (shown(), "0010");

    // Quotes keep a comma inside one entry.
    auto& quoted = load (dropDownsNode ({ { "dropdownPanelTargets", "\"x,y\",c" } }));
    // Split at every comma, the text would give three items.
    EXPECT_EQ (quoted.getNumItems(), 2);
}

TEST_F (RendererDropDownsFixture, ParameterDropDownShowsAndSendsChoicePositions)
{
    // Three choices spread evenly over 0 to 1 lie at 0, 0.5 and 1, so the middle one is a value
    // that neither end could produce by clamping. The search takes the first such parameter from
    // the tables, so the test names none.
    int threeChoice = -1;
    for (int i = 0; i < kPresetParameterCount && threeChoice < 0; ++i)
        if (getParameterChoices (i).size() == 3)
            threeChoice = i;
    ASSERT_GE (threeChoice, 0);

    const auto name = getParameterDisplayName (threeChoice);
    const auto id = getParameterIdentifier (threeChoice).toString();
    // One box is linked by display name, the other by identifier; both must reach the same
    // parameter.
    add (dropDownsNode ({ { "linkID", name } }));
    add (dropDownsNode ({ { "linkID", id } }));

    auto& p = makeProcessor();
    // Set before the renderer is made, so the boxes have to take their first selection, index 1,
    // from the value.
    p.setControlValue (id, 0.5f);
    makeRenderer();

    for (int i : { 0, 1 })
    {
        EXPECT_EQ (dropDownsItemTexts (box (i)), getParameterChoices (threeChoice)) << i;
        EXPECT_EQ (box (i).getSelectedItemIndex(), 1) << i;
    }

    // Id 3 is index 2, and 2 divided by the last index, 2, gives 1.0; below, id 1 is index 0 and
    // gives 0.0.
    choose (box (0), 3);
    EXPECT_FLOAT_EQ (p.getControlValue (id, -1.0f), 1.0f);
    choose (box (1), 1);
    EXPECT_FLOAT_EQ (p.getControlValue (id, -1.0f), 0.0f);
}

TEST (RendererDropDownsFunctions, ParameterIndexTakesRealParametersOnly)
{
    // Real parameters end here, but the tables go on, so kPresetParameterCount still yields a name
    // and an identifier below, and the search must not accept them.
    const int last = kPresetParameterCount - 1;
    EXPECT_EQ (findDropDownParameterIndex (getParameterDisplayName (3), {}), 3);
    EXPECT_EQ (findDropDownParameterIndex (getParameterIdentifier (last).toString(), {}), last);
    // The first text may be a display name or an identifier; if it matches nothing, the second one
    // decides.
    EXPECT_EQ (findDropDownParameterIndex ("unknown", getParameterIdentifier (7).toString()), 7);
    // A pseudo entry is no parameter, by name or by id.
    EXPECT_EQ (findDropDownParameterIndex (getParameterDisplayName (kPresetParameterCount), {}), -1);
    EXPECT_EQ (findDropDownParameterIndex (getParameterIdentifier (kPresetParameterCount).toString(), {}),
               -1);
    // Empty texts match no entry and give the same -1 as a failed search.
    EXPECT_EQ (findDropDownParameterIndex ({}, {}), -1);
}
