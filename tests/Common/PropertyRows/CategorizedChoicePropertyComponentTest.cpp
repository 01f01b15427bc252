/*
 * Tests the link picker row by reading its popup menu as data instead of showing it. The menu is
 * flattened into entries addressed by a path of texts; a test compares one level of it, looks up
 * an entry, or runs an entry's action as a click would. The outcome is read from the control's
 * linkID, the button's text, the connection records and the names of the undo steps. A row must be
 * made with makeRow before the menu can be read, and messages are pumped after a change because
 * Value listeners are notified asynchronously.
 */
#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"

#include "App/ControlValueRouter.h"
#include "Common/Services/ParameterConnectionManager.h"
#include "PropertyRowWindow.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LinkIDs.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
/** One entry of a menu, its sub-menus' entries included, addressed by its path of texts. */
struct PickerMenuEntry
{
    // Texts joined by " > ", for example "FX > Filter > Filter Cutoff". An item whose own text
    // contained that mark would look like a deeper level.
    juce::String path;
    bool ticked = false, separator = false, header = false, subMenu = false;
    // A copy of the item's callback, so it can still be run when the menu it came from is gone.
    std::function<void()> action;
};

// Walks depth first and writes a parent before its sub-menu's entries, so entries of one level
// keep their menu order in the flat list.
void flattenPickerMenu (const juce::PopupMenu& menu, const juce::String& prefix,
                        std::vector<PickerMenuEntry>& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        PickerMenuEntry entry;
        entry.path = prefix + item.text;
        entry.ticked = item.isTicked;
        entry.separator = item.isSeparator;
        entry.header = item.isSectionHeader;
        entry.subMenu = item.subMenu != nullptr;
        entry.action = item.action;
        out.push_back (entry);

        if (item.subMenu != nullptr)
            flattenPickerMenu (*item.subMenu, entry.path + " > ", out);
    }
}

/** The texts of one menu level (separators as "-"), below the path ("" for the top). */
juce::StringArray pickerMenuLevel (const std::vector<PickerMenuEntry>& entries, const juce::String& path)
{
    // At the top the prefix is empty and matches all entries; the test for a further " > " below
    // then leaves the first level.
    const auto prefix = path.isEmpty() ? juce::String() : path + " > ";
    juce::StringArray texts;

    for (const auto& e : entries)
    {
        if (! e.path.startsWith (prefix))
            continue;

        const auto rest = e.path.substring (prefix.length());

        // For the path "FX", the entry "FX > Output" leaves "Output" and is taken, while "FX >
        // Output > Gain" leaves "Output > Gain" and belongs to a deeper level.
        if (! rest.contains (" > "))
            texts.add (e.separator ? juce::String ("-") : rest);
    }

    return texts;
}

// Gives the first match, or null when there is none. The pointer leads into entries, so it is
// valid only as long as that vector lives.
const PickerMenuEntry* findPickerEntry (const std::vector<PickerMenuEntry>& entries, const juce::String& path)
{
    for (const auto& e : entries)
        if (e.path == path)
            return &e;

    return nullptr;
}

class CategorizedChoicePropertyComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        control.setProperty (IDs::linkID, "", nullptr);
    }

    void TearDown() override
    {
        // The row goes while the control tree its Value refers to still exists.
        row.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Replaces the previous row, so a reference from an earlier call is dead afterwards. The Value
    // carries the undo manager, which makes a choice undoable, and the name "Control Link" is also
    // what its undo step is called.
    CategorizedChoicePropertyComponent& makeRow (int filter)
    {
        row = std::make_unique<CategorizedChoicePropertyComponent> (
            control.getPropertyAsValue (IDs::linkID, KUndoManager::getInstance()), "Control Link", filter);
        return *row;
    }

    // Builds the menu anew on each call, so ticks reflect the link at that moment.
    std::vector<PickerMenuEntry> menuEntries()
    {
        std::vector<PickerMenuEntry> entries;
        flattenPickerMenu (row->buildMenu(), {}, entries);
        return entries;
    }

    // Runs the item's action as a click would. The assertions return from this helper only, so on
    // a missing path the calling test goes on and its own checks fail as well.
    void choose (const juce::String& path)
    {
        const auto entries = menuEntries();
        const auto* entry = findPickerEntry (entries, path);
        ASSERT_NE (entry, nullptr) << path;
        ASSERT_TRUE (entry->action != nullptr) << path;
        entry->action();
        TestSupport::pumpMessages (30);
    }

    juce::ValueTree control{ IDs::KNOB };
    std::unique_ptr<CategorizedChoicePropertyComponent> row;
};

TEST_F (CategorizedChoicePropertyComponentTest, TheKindFilterShapesTheMenu)
{
    struct Case
    {
        int filter;
        std::map<juce::String, juce::StringArray> levels;
        juce::StringArray absent;
    };

    const juce::StringArray navigation{ "-", "Preset Select", "Preset Previous", "Preset Next", "No Link" };
    // Takes the list by value and returns the extended copy. The tail it adds closes the top level
    // under both filters whose top level is compared.
    const auto withNavigation = [&] (juce::StringArray top)
    {
        top.addArray (navigation);
        return top;
    };

    // Filter -1 shows all kinds; the others keep one kind, and a heading with nothing left
    // disappears. "FX > Output" shows it: filter 0 leaves Gain, filter 1 leaves Limiter On/Off,
    // and filter 2 removes the heading.
    const Case cases[] = {
        { -1,
          { { "", withNavigation ({ "Sampler", "Synth", "FX" }) },
            { "Synth", { "Oscillator", "LFO", "Arpeggiator", "Arpeggiator (Sync)", "Arp Step Pitch" } },
            { "FX",
              { "Drive & Distortion", "Filter", "EQ", "Modulation", "Time & Space", "Lo-Fi", "Ring Modulator",
                "Shimmer", "Stereo Tools", "Dynamics", "Output" } },
            { "Sampler > Envelope", { "Attack", "Decay", "Sustain", "Release" } },
            { "Synth > Arpeggiator (Sync)", { "Arp Enable", "Arp Rate Sync Mode", "Arp Rate Division" } },
            { "FX > Output", { "Gain", "Limiter On/Off" } } },
          {} },
        { 1,
          { { "", withNavigation ({ "Synth", "FX" }) },
            { "Synth", { "Oscillator", "Arp Step Pitch" } },
            { "Synth > Oscillator", { "Synth Enabled" } },
            { "FX", { "Drive & Distortion", "EQ", "Time & Space", "Dynamics", "Output" } },
            { "FX > Time & Space", { "Delay Sync" } },
            { "FX > Output", { "Limiter On/Off" } } },
          { "Sampler", "Synth > Arpeggiator (Sync)", "FX > Lo-Fi", "FX > Stereo Tools" } },
        { 2,
          { { "Synth > Arpeggiator (Sync)", { "Arp Enable", "Arp Rate Sync Mode", "Arp Rate Division" } },
            { "FX > Stereo Tools", { "Stereo Width", "Mono Bass" } } },
          { "FX > Output", "Sampler > Envelope" } },
        { 0,
          { { "FX > Output", { "Gain" } },
            { "FX > Lo-Fi", { "Bitcrusher Mix", "Bit Depth", "Downsample" } } },
          { "Synth > Oscillator > Synth Enabled" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("filter " + juce::String (c.filter));
        makeRow (c.filter);
        const auto entries = menuEntries();

        for (const auto& [path, texts] : c.levels)
            EXPECT_EQ (pickerMenuLevel (entries, path), texts) << path;

        // Looks for the heading itself, so a sub-menu that was left in place but empty would fail
        // here.
        for (const auto& path : c.absent)
            EXPECT_EQ (findPickerEntry (entries, path), nullptr) << path;

        // The step pitches are never filtered.
        const auto steps = pickerMenuLevel (entries, "Synth > Arp Step Pitch");
        // Labels count from 1 and the list from 0, so the last of the 64 entries is "Step 64
        // Pitch" at index 63.
        EXPECT_EQ (steps.size(), 64);
        EXPECT_EQ (steps[0], "Step 1 Pitch");
        EXPECT_EQ (steps[63], "Step 64 Pitch");
    }

    makeRow (1);
    // Of the 37 entries the unfiltered Dynamics menu has, these four switches remain.
    EXPECT_EQ (pickerMenuLevel (menuEntries(), "FX > Dynamics"),
               juce::StringArray ("Expander On/Off", "Noise Gate On/Off", "De-Esser On/Off",
                                  "Multiband Compressor On/Off"));
}

TEST_F (CategorizedChoicePropertyComponentTest, EachHeadingListsItsParametersInOrder)
{
    struct Case
    {
        const char* path;
        juce::StringArray items;
    };

    // The lists are compared as a whole, so a missing, extra or reordered entry fails.
    const Case cases[] = {
        { "Sampler > Voices & Pitch",
          { "Synth Mode", "Number of Voices", "Glide Time", "Pitch Bend Range" } },
        { "Synth > Oscillator",
          { "Synth Enabled", "Synth Waveform", "Synth Pulse Width", "Synth Detune", "Synth Unison",
            "Synth Spread", "Synth Phase", "Synth Pan" } },
        { "Synth > LFO", { "LFO Type", "LFO Rate", "LFO Depth", "LFO Routing" } },
        { "Synth > Arpeggiator",
          { "Arp Mode", "Arp Speed", "Arp Octaves", "Arp Gate", "Arp Swing", "Arp Steps", "Arp Pattern" } },
        { "FX > Drive & Distortion",
          { "Drive On/Off", "Drive", "Distortion Input Gain", "Distortion Output Gain",
            "Distortion Filter Frequency", "Distortion Filter Gain" } },
        { "FX > Filter",
          { "Filter Type", "Filter Cutoff", "Filter Slope", "High-Pass Filter Cutoff",
            "High-Pass Filter Slope", "Low-Pass Filter Cutoff", "Low-Pass Filter Slope",
            "Band-Pass Filter Cutoff", "Band-Pass Filter Q", "Notch Filter Cutoff", "Notch Filter Q",
            "All-Pass Filter Cutoff", "All-Pass Filter Q" } },
        // The visual EQ switch comes last, after the table's EQ rows.
        { "FX > EQ",
          { "EQ Low Fc", "EQ Low Gain", "EQ Low Q", "EQ Mid Fc", "EQ Mid Gain", "EQ Mid Q", "EQ High Fc",
            "EQ High Gain", "EQ High Q", "Parametric EQ Fc", "Parametric EQ Gain", "Parametric EQ Q",
            "Graphic EQ Low", "Graphic EQ Mid", "Graphic EQ High", "Shelving Filters Low Gain",
            "Shelving Filters High Gain", "Visual EQ Enabled" } },
        // The flanger's LFO shape and phase are not offered.
        { "FX > Modulation", { "Chorus Mix",    "Chorus Rate",  "Chorus Depth",    "Phaser Mix",
                               "Phaser Rate",   "Phaser Depth", "Phaser Feedback", "Phaser Center Frequency",
                               "Flanger Mix",   "Flanger Rate", "Flanger Depth",   "Flanger Feedback",
                               "Flanger Delay", "Tremolo Mix",  "Tremolo Rate",    "Tremolo Depth",
                               "Tremolo Shape", "Auto Pan Mix", "Auto Pan Rate",   "Auto Pan Depth" } },
        { "FX > Time & Space",
          { "Delay Mix", "Delay Time", "Delay Feedback", "Delay Sync", "Delay Division", "Reverb Mix",
            "Reverb Size", "Reverb Damping", "Convolution Reverb IR", "Convolution Reverb Mix" } },
    };

    makeRow (-1);
    const auto entries = menuEntries();

    for (const auto& c : cases)
        EXPECT_EQ (pickerMenuLevel (entries, c.path), c.items) << c.path;

    const auto dynamics = pickerMenuLevel (entries, "FX > Dynamics");
    // Checked by its length and a few landmarks: entries 0 and 6 belong to the compressor, 7
    // starts the expander and 36 is the last. The length check is fatal because fixed indices
    // follow.
    ASSERT_EQ (dynamics.size(), 37);
    EXPECT_EQ (dynamics[0], "Compressor Threshold");
    EXPECT_EQ (dynamics[6], "Compressor Mix");
    EXPECT_EQ (dynamics[7], "Expander On/Off");
    EXPECT_EQ (dynamics[36], "Multiband Compressor Mix");
}

TEST_F (CategorizedChoicePropertyComponentTest, TheButtonNamesTheLinkAndTicksItsItem)
{
    struct Case
    {
        const char* link;
        juce::String shown;
        const char* tickedPath;
    };

    // A link may be stored as an ID or as a display name: "filterCutoff" and "Filter Cutoff" show
    // the same text and tick the same item. Other IDs appear on the button as they are, though
    // their item is still ticked. "arpStep5" counts from 0 and so ticks "Step 6 Pitch". The last
    // row shows that the lane prefix is case sensitive.
    const Case cases[] = {
        { "", "No Link", nullptr },
        { "filterCutoff", "Filter Cutoff", "FX > Filter > Filter Cutoff" },
        { "Filter Cutoff", "Filter Cutoff", "FX > Filter > Filter Cutoff" },
        { "No Link", "No Link", nullptr },
        { "arpStep5", "arpStep5", "Synth > Arp Step Pitch > Step 6 Pitch" },
        { "stereoWidth", "stereoWidth", "FX > Stereo Tools > Stereo Width" },
        { "presetNext", "presetNext", "Preset Next" },
        { "seqLane:3:step:4", ControlValueRouter::describeStepSequencerTarget ("seqLane:3:step:4"), nullptr },
        { "patternLane:2:0", ControlValueRouter::describePatternGridTarget ("patternLane:2:0"), nullptr },
        { "SEQLANE:3", "SEQLANE:3", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        // Set before the row is made, so the button's text comes from construction and needs no
        // pumping.
        control.setProperty (IDs::linkID, c.link, nullptr);
        makeRow (-1);
        EXPECT_EQ (row->getButton().getButtonText(), c.shown);

        // Collects all ticks, so a second ticked item would fail the comparison too.
        juce::StringArray ticked;
        for (const auto& e : menuEntries())
            if (e.ticked)
                ticked.add (e.path);

        EXPECT_EQ (ticked, c.tickedPath != nullptr ? juce::StringArray (c.tickedPath) : juce::StringArray());
    }
}

TEST_F (CategorizedChoicePropertyComponentTest, AChoiceIsOneStepAndReplacesTheControlsConnections)
{
    ParameterConnectionManager connections;
    connections.addConnection (0, "gain", {}, "comp_7");
    connections.addConnection (0, "reverbMix", {}, "comp_2");
    // A record with a component ID but no parameter. The choice must clear it with the control's
    // other record, so matching has to go by the component ID alone.
    juce::ValueTree stale ("Connection");
    stale.setProperty (IDs::guiComponentID, "comp_7", nullptr);
    connections.getConnectionsTree().appendChild (stale, nullptr);

    auto& r = makeRow (-1);
    r.connectionManager = &connections;
    r.guiComponentID = "comp_7";
    // Declared in the test, so the window is destroyed before TearDown deletes the row it was
    // given.
    PropertyRowWindow window (r);

    choose ("FX > Filter > Filter Cutoff");

    EXPECT_EQ (control[IDs::linkID].toString(), "filterCutoff");
    EXPECT_EQ (r.getButton().getButtonText(), "Filter Cutoff");
    // The link and the records both changed, yet there is a single step to undo.
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Control Link"));

    const auto tree = connections.getConnectionsTree();
    // Three records before the choice: two of comp_7, which are replaced by one, and that of
    // comp_2, which stays. The new record is appended, so it is child 1.
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0)[IDs::guiComponentID].toString(), "comp_2");
    const auto record = tree.getChild (1);
    EXPECT_EQ (record.getType().toString(), "Connection");
    EXPECT_EQ (record[IDs::guiComponentID].toString(), "comp_7");
    EXPECT_EQ (record[IDs::parameterID].toString(), "filterCutoff");
    EXPECT_TRUE ((bool) record[IDs::connectionActive]);

    // "No Link" stores no link and leaves the records alone; undo brings the link back.
    choose ("No Link");
    EXPECT_EQ (control[IDs::linkID].toString(), "");
    EXPECT_EQ (r.getButton().getButtonText(), "No Link");
    // The tree is a handle to the manager's live data, so this count is current although the
    // handle was taken before the second choice.
    EXPECT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Control Link", "Control Link"));

    undoLastTransaction();
    // The tree is restored by the undo itself, but the button's text follows with the Value's
    // asynchronous notification.
    TestSupport::pumpUntil (
        [&]
        {
            return control[IDs::linkID].toString() == "filterCutoff" &&
                   r.getButton().getButtonText() == "Filter Cutoff";
        });
    EXPECT_EQ (control[IDs::linkID].toString(), "filterCutoff");
    EXPECT_EQ (r.getButton().getButtonText(), "Filter Cutoff");
}

TEST_F (CategorizedChoicePropertyComponentTest, WithoutAManagerOrIdNoRecordIsWrittenAndCustomCallbacksRun)
{
    ParameterConnectionManager connections;
    auto& r = makeRow (-1);
    r.connectionManager = &connections;
    // The manager is set but guiComponentID is not; both are needed before a record is written,
    // while the link itself is stored either way.
    choose ("Sampler > Envelope > Attack");
    EXPECT_EQ (control[IDs::linkID].toString(), "attack");
    EXPECT_EQ (connections.getConnectionsTree().getNumChildren(), 0); // no GUI component id

    juce::StringArray chosen;
    r.onLinkChosen = [&] (const juce::String& link) { chosen.add (link); };
    control.setProperty (IDs::linkID, "No Link", nullptr);
    // Lets the "No Link" change be delivered by itself. Written back to back, the two changes
    // could merge into one notification, and the test would no longer show that "No Link" is
    // passed over.
    TestSupport::pumpMessages (30);
    control.setProperty (IDs::linkID, "decay", nullptr); // an undo or another editor
    TestSupport::pumpUntil ([&] { return chosen == juce::StringArray ("decay"); });
    // The callback runs for a change made directly on the tree, without any menu item being
    // chosen.
    EXPECT_EQ (chosen, juce::StringArray ("decay"));
}

TEST_F (CategorizedChoicePropertyComponentTest, LaneMenusComeFromTheGuiTreeWithBoundedCounts)
{
    juce::ValueTree gui (IDs::GUI);
    // Properties are set before the node joins the GUI tree, in the order given, so the children
    // can be read back by position below.
    const auto add =
        [&gui] (const juce::Identifier& type, std::initializer_list<std::pair<const char*, juce::var>> props)
    {
        juce::ValueTree node (type);
        for (const auto& [name, v] : props)
            node.setProperty (name, v, nullptr);
        gui.appendChild (node, nullptr);
    };

    // The counts are out of range on purpose. No steps leaves a lane with just its "(All Steps)"
    // item, 100000 steps are cut to 64, a grid without lanes adds nothing, and a million lanes are
    // cut to 16.
    add (IDs::StepSequencer, { { "compIndex", 3 }, { "numSteps", 0 }, { "linkID", "arpVel" } });
    add (IDs::StepSequencer, { { "compIndex", 5 }, { "numSteps", 100000 } });
    add (IDs::StepSequencer, { { "numSteps", 4 } }); // no compIndex: left out
    add (IDs::PatternGrid, { { "compIndex", 2 }, { "numLanes", 0 } });
    add (IDs::PatternGrid, { { "compIndex", 4 },
                             { "numLanes", 1000000 },
                             { "numSteps", 2 },
                             { "lane0_label", "Kick" },
                             { "lane0_linkID", "arpPitch" } });

    // Lane entries are offered under a kind filter as well; this row uses filter 1.
    auto& r = makeRow (1);
    r.guiTree = gui;
    const auto entries = menuEntries();

    const auto top = pickerMenuLevel (entries, "");
    EXPECT_EQ (top.indexOf ("Sequencer Lanes"), 1);
    EXPECT_EQ (top.indexOf ("Pattern Grid Lanes"), 2);

    // Wrapped in CharPointer_UTF8 because juce::String's plain char constructor expects ASCII.
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    const auto lane3 = describeSequencerLane (gui.getChild (0));
    const auto lane5 = describeSequencerLane (gui.getChild (1));
    EXPECT_EQ (pickerMenuLevel (entries, "Sequencer Lanes"),
               juce::StringArray (lane3 + " (All Steps)", lane5 + " (All Steps)", lane5 + " Steps"));
    EXPECT_EQ (pickerMenuLevel (entries, "Sequencer Lanes > " + lane5 + " Steps").size(), 64);

    const auto grid = pickerMenuLevel (entries, "Pattern Grid Lanes");
    // Sixteen lanes with two entries each, the "(All Steps)" item followed by the sub-menu of
    // steps. Lane n, counted from 0, is therefore at 2n and 2n + 1.
    ASSERT_EQ (grid.size(), 2 * 16);
    EXPECT_EQ (grid[0], "Grid 4" + dash + "Kick (Pitch) (All Steps)");
    EXPECT_EQ (grid[1], "Grid 4" + dash + "Kick (Pitch) Steps");
    // A lane without a label is named by its number, counted from 1, and its empty link leaves the
    // brackets empty.
    EXPECT_EQ (grid[2], "Grid 4" + dash + "Lane 2 () (All Steps)");
    EXPECT_EQ (pickerMenuLevel (entries, "Pattern Grid Lanes > " + grid[1]),
               juce::StringArray ("Step 1", "Step 2"));

    // Entry 3 is the step sub-menu of the second lane. The link counts lanes and steps from 0, so
    // the second lane's "Step 2" becomes 1 and step:1, while 4 is the grid's compIndex.
    choose ("Pattern Grid Lanes > " + grid[3] + " > Step 2");
    EXPECT_EQ (control[IDs::linkID].toString(), "patternLane:4:1:step:1");
    choose ("Sequencer Lanes > " + lane3 + " (All Steps)");
    // Without a step part the link stands for the whole lane; 3 is the sequencer's compIndex, not
    // its position in the tree.
    EXPECT_EQ (control[IDs::linkID].toString(), "seqLane:3");
    EXPECT_TRUE (findPickerEntry (menuEntries(), "Sequencer Lanes > " + lane3 + " (All Steps)")->ticked);
}

TEST_F (CategorizedChoicePropertyComponentTest, LayerModuleItemsAddAConnectionAndLinkItsId)
{
    ParameterConnectionManager connections;
    auto& r = makeRow (-1);
    // A layer has a name, a number and its modules; a module has a type, a shown name and an ID.
    // The type decides which parameters are listed, and the number and the ID go into the link.
    r.layerDescriptors = {
        { "Pad Layer", 1, { { "OSC", "Oscillator 1", "OSC_1" }, { "LFO", "LFO 1", "LFO_1" } } },
        { "Empty Layer", 2, {} }
    };
    auto entries = menuEntries();

    const auto top = pickerMenuLevel (entries, "");
    const auto header = top.indexOf ("--- DYNAMIC LAYERS ---");
    ASSERT_GT (header, 0);
    EXPECT_EQ (top[header - 1], "-");
    EXPECT_TRUE (findPickerEntry (entries, "--- DYNAMIC LAYERS ---")->header);
    EXPECT_EQ (top[header + 1], "Pad Layer");
    EXPECT_EQ (top[header + 2], "Empty Layer");
    // A layer without modules still gets its sub-menu, which is empty.
    EXPECT_TRUE (findPickerEntry (entries, "Empty Layer")->subMenu);
    // Layer items are listed by parameter ID, unlike the named entries of the fixed menus.
    EXPECT_EQ (pickerMenuLevel (entries, "Pad Layer > LFO 1"),
               juce::StringArray ("lfoType", "lfoRate", "lfoDepth", "lfoRouting"));
    EXPECT_EQ (pickerMenuLevel (entries, "Pad Layer > Oscillator 1").size(), 8);

    choose ("Pad Layer > Oscillator 1 > synthDetune"); // no manager: nothing
    EXPECT_EQ (control[IDs::linkID].toString(), "");

    r.connectionManager = &connections;
    choose ("Pad Layer > Oscillator 1 > synthDetune");
    // Made of the layer's number 1, the module's ID OSC_1 and the parameter. Looking up this link
    // in the manager gives back the bare parameter ID.
    EXPECT_EQ (control[IDs::linkID].toString(), "layer_1_OSC_1_synthDetune");
    EXPECT_EQ (connections.readParameterConnection ("layer_1_OSC_1_synthDetune").parameterID, "synthDetune");
    EXPECT_TRUE (findPickerEntry (menuEntries(), "Pad Layer > Oscillator 1 > synthDetune")->ticked);
}

TEST_F (CategorizedChoicePropertyComponentTest, TheButtonOpensTheMenuAndTakesTheRightPartOfTheRow)
{
    auto& r = makeRow (-1);
    PropertyRowWindow window (r, 500);
    // In a row 500 wide the button ends at 202 + 296 = 498, which leaves 2 pixels at the right, as
    // at the top.
    EXPECT_EQ (r.getButton().getBounds(), juce::Rectangle<int> (202, 2, 296, 21));

    // The button's own action; dismissed at once, as a shared display may take the focus away.
    ASSERT_TRUE (r.getButton().onClick != nullptr);
    r.getButton().onClick();
    // True only if a menu was open, which is the proof that the click showed one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Lets the dismissed menu finish closing while the row and its window still exist.
    TestSupport::pumpMessages (30);
}
} // namespace
