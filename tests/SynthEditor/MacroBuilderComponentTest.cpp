/*
 * Checks the macro builder against the ValueTree it edits: what opening it writes to a control,
 * which targets its menus add, and how its buttons, rows and windows behave. The fixture holds a
 * control node inside a GUI tree, and the tests read the results back from those nodes rather than
 * from the builder. Menus are not shown; a helper walks them and runs the chosen item's action.
 * The undo manager is a shared singleton, so its history is cleared around each test. Button
 * triggers, row deletion and window closing finish in later messages, so such tests pump the
 * message queue before looking at the outcome.
 */
#include "SynthEditor/MacroBuilderComponent.h"
#include "Common/PropertyRows/MacroTargetPropertyComponent.h"
#include "Common/Services/MacroTargetNodes.h"

#include "App/FakeAppDialogs.h"
#include "PropertyRowWindow.h"

#include <GUI/KFaderDesign.h>
#include <GUI/KKnobDesign.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LinkIDs.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** A component on the desktop of its own, clicked with mouse events as the window system
    delivers them. */
class MacroBuilderTestWindow
{
public:
    explicit MacroBuilderTestWindow (juce::Component& content)
        : shown (content)
    {
        // The window takes the content's size, so the content needs its final size before it is
        // handed in.
        window.setBounds (0, 0, content.getWidth(), content.getHeight());
        window.addAndMakeVisible (content);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~MacroBuilderTestWindow()
    {
        window.removeChildComponent (&shown);
        window.removeFromDesktop();
    }

    void click (juce::Component& on)
    {
        // The peer takes window coordinates, and the target may lie several levels below the
        // content.
        const auto at = window.getLocalPoint (&on, on.getLocalBounds().getCentre()).toFloat();
        send (at, juce::ModifierKeys::leftButtonModifier);
        // No buttons held: this is the release that completes the click.
        send (at, {});
    }

private:
    void send (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        // Without a peer nothing is sent, so a click that had no window behind it shows up as a
        // missing effect and not as a crash.
        if (auto* peer = window.getPeer())
        {
            // Moves the clock by hand so that each event is later than the one before, however
            // fast the test runs.
            eventTime += 100;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    juce::Component window;
    juce::Component& shown;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

/** The sub-menus of a menu as "Title: item|item|...", nested sub-menus as "[Title]". */
juce::StringArray macroBuilderMenuSummary (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::StringArray texts;

        // Goes one level down: a nested sub-menu is named in brackets and its items are not
        // listed. A top-level item without a sub-menu gives its text and a colon with nothing
        // after it.
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                texts.add (sub.getItem().subMenu != nullptr ? "[" + sub.getItem().text + "]"
                                                            : sub.getItem().text);

        lines.add (item.text + ": " + texts.joinIntoString ("|"));
    }

    return lines;
}

/** Runs the action of the item reached through the path of item texts. */
bool macroBuilderChoose (const juce::PopupMenu& menu, const juce::StringArray& path, int depth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // Items are matched by their exact text, and the first match at a level decides. If the
        // rest of the path is not found below it, later items of the same name are not tried.
        if (item.text != path[depth])
            continue;

        if (depth == path.size() - 1)
        {
            // An item found but without an action counts as a failure, so a caller's ASSERT_TRUE
            // also proves that the item does something.
            if (item.action == nullptr)
                return false;
            item.action();
            return true;
        }

        return item.subMenu != nullptr && macroBuilderChoose (*item.subMenu, path, depth + 1);
    }

    return false;
}

// Lists the target ids in tree order. A control without a MacroTargets child gives an empty list,
// because looping over an invalid tree visits nothing.
juce::StringArray macroBuilderTargetIDs (const juce::ValueTree& control)
{
    juce::StringArray ids;

    for (const auto& target : control.getChildWithName (IDs::MacroTargets))
        ids.add (target[IDs::parameterID].toString());

    return ids;
}

// Collects the components of type Row below root, parents before their children. The cast also
// accepts derived classes, so asking for the base property component returns rows of different
// kinds.
template <typename Row> std::vector<Row*> macroBuilderRowsOf (juce::Component& root)
{
    std::vector<Row*> found;

    for (auto* child : root.getChildren())
    {
        if (auto* row = dynamic_cast<Row*> (child))
            found.push_back (row);

        auto deeper = macroBuilderRowsOf<Row> (*child);
        found.insert (found.end(), deeper.begin(), deeper.end());
    }

    return found;
}

/** The rows of the panel from top to bottom. */
template <typename Row> std::vector<Row*> macroBuilderRowsTopDown (juce::PropertyPanel& panel)
{
    auto rows = macroBuilderRowsOf<Row> (panel);
    // The order in which a component holds its children need not be their order on screen, so rows
    // are sorted by their top edge, measured in the panel's coordinates.
    std::stable_sort (rows.begin(), rows.end(),
                      [&panel] (Row* a, Row* b) {
                          return panel.getLocalPoint (a, juce::Point<int>()).y <
                                 panel.getLocalPoint (b, juce::Point<int>()).y;
                      });
    return rows;
}

// Provides a knob with component index 7 inside a GUI tree, and a count of the onTargetsChanged
// calls. Builders made directly, without makeBuilder(), do not add to that count.
class MacroBuilderComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The history outlives a test, and steps left by an earlier one would upset the checks on
        // undo.
        KUndoManager::getInstance()->clearUndoHistory();
        control.setProperty (IDs::compIndex, 7, nullptr);
        gui.appendChild (control, nullptr);
    }

    void TearDown() override
    {
        // The installed editor is set through a static call, while the dialogs it was given live
        // in the test body. Uninstalling here keeps it from reaching the next test.
        MacroBuilderComponent::uninstallMacroEditor();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    std::unique_ptr<MacroBuilderComponent> makeBuilder (bool automation = false)
    {
        auto builder = std::make_unique<MacroBuilderComponent> (control, automation, gui);
        // Attached after construction, so whatever opening the builder does to the targets is not
        // counted.
        builder->onTargetsChanged = [this] { ++targetsChanged; };
        return builder;
    }

    juce::ValueTree control{ IDs::KNOB }, gui{ IDs::GUI };
    int targetsChanged = 0;
};

TEST_F (MacroBuilderComponentTest, OpeningMakesTheControlAMacroAndAdoptsADirectLink)
{
    struct Case
    {
        const char* link; // nullptr: no link property
        bool automation;
        // A void value stands for a property that is not set at all.
        juce::var enabledBefore;
        const char* targets;
        bool enabledAfter;
    };

    // A plain parameter link becomes the first target; "No Link", an empty link and an existing
    // macro link do not. The automation flag can switch motion on but not off: the third case
    // opens with false and keeps its earlier true.
    const Case cases[] = {
        { "filterCutoff", false, {}, "filterCutoff", false },
        { "No Link", false, {}, "", false },
        { "macro:3", false, true, "", true },
        { nullptr, false, {}, "", false },
        { "reverbMix", true, false, "reverbMix", true },
        { "", true, {}, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link != nullptr ? c.link : "(none)");
        // The node is used again for each case, so it is stripped first, including the targets and
        // motion settings the last builder wrote.
        control.removeAllProperties (nullptr);
        control.removeAllChildren (nullptr);
        control.setProperty (IDs::compIndex, 7, nullptr);

        if (c.link != nullptr)
            control.setProperty (IDs::linkID, c.link, nullptr);
        if (! c.enabledBefore.isVoid())
            control.setProperty (IDs::macroAutomationEnabled, c.enabledBefore, nullptr);

        MacroBuilderComponent builder (control, c.automation, gui);

        EXPECT_EQ (builder.getWidth(), 860);
        EXPECT_EQ (builder.getHeight(), 620);
        EXPECT_TRUE ((bool) control[IDs::isMacroControl]);
        // The link is rewritten from the control's own index, so even "macro:3" ends as "macro:7".
        EXPECT_EQ (control[IDs::linkID].toString(), "macro:7");
        EXPECT_EQ ((bool) control[IDs::macroAutomationEnabled], c.enabledAfter);
        EXPECT_EQ (macroBuilderTargetIDs (control).joinIntoString (","), c.targets);
        // None of the cases sets a motion property beyond the enabled flag, so these are the
        // defaults filled in on opening.
        EXPECT_EQ (control[IDs::macroAutomationShape].toString(), "Sine");
        EXPECT_DOUBLE_EQ ((double) control[IDs::macroAutomationRateHz], 0.25);
        EXPECT_DOUBLE_EQ ((double) control[IDs::macroAutomationDepth], 1.0);
        EXPECT_DOUBLE_EQ ((double) control[IDs::macroAutomationCenter], 0.5);
        EXPECT_DOUBLE_EQ ((double) control[IDs::macroAutomationPhase], 0.0);
    }

    // Motion settings already there stay; opening is one undo step.
    control.removeAllProperties (nullptr);
    control.removeAllChildren (nullptr);
    control.setProperty (IDs::compIndex, 7, nullptr)
        .setProperty (IDs::linkID, "filterCutoff", nullptr)
        .setProperty (IDs::macroAutomationRateHz, 3.0, nullptr);
    KUndoManager::getInstance()->clearUndoHistory();
    // A deep copy. A second handle would follow the changes and make the comparison below
    // meaningless.
    const auto before = control.createCopy();
    {
        // The scope ends the builder's life before the undo, so the undo is tested on the tree
        // alone.
        MacroBuilderComponent builder (control, false, gui);
        EXPECT_DOUBLE_EQ ((double) control[IDs::macroAutomationRateHz], 3.0);
    }
    // Opening writes the link, the macro flag, the motion defaults and the target, and one undo
    // has to take all of them back together.
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Macro Builder"));
    undoLastTransaction();
    EXPECT_TRUE (control.isEquivalentTo (before));
}

TEST_F (MacroBuilderComponentTest, ARowClickByMouseOpensTheBuilderOnALinkedControl)
{
    // Records the window requests and keeps their contents, so the builder can be examined without
    // a window on screen.
    FakeAppDialogs dialogs;
    MacroBuilderComponent::installAsMacroEditor (dialogs);
    control.setProperty (IDs::linkID, "filterCutoff", nullptr);

    MacroTargetPropertyComponent row (control, gui);
    {
        PropertyRowWindow window (row, 400);
        const auto centre = row.getButton().getBounds().getCentre();
        // A drag that ends where it began acts as a plain click on the row's button.
        window.drag (row, centre, centre, 0);
    }

    ASSERT_EQ (dialogs.windowContents.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "Macro Builder");
    EXPECT_EQ (dialogs.windowRequests[0].background, juce::Colour (0xff151a1d));
    EXPECT_TRUE (dialogs.windowRequests[0].resizable);
    EXPECT_TRUE (dialogs.windowRequests[0].escapeKeyCloses);

    auto* builder = dynamic_cast<MacroBuilderComponent*> (dialogs.windowContents[0].get());
    ASSERT_NE (builder, nullptr);
    EXPECT_EQ (builder->getControlNode(), control);
    EXPECT_EQ (control[IDs::linkID].toString(), "macro:7");
    // Opened from the row, the builder adds the motion settings but leaves the motion itself off.
    EXPECT_FALSE ((bool) control[IDs::macroAutomationEnabled]);
    EXPECT_EQ (macroBuilderTargetIDs (control), juce::StringArray ("filterCutoff"));
    EXPECT_EQ (row.getButton().getButtonText(), "Edit Targets (1): Filter Cutoff");

    ASSERT_TRUE (macroBuilderChoose (builder->createFXMenu(), { "Time & Space", "Reverb Mix" }));
    ASSERT_TRUE (macroBuilderChoose (builder->createFXMenu(), { "Time & Space", "Delay Mix" }));
    // The button names the first two targets and counts the rest, so three targets give two names
    // and "+1". The tooltip lists all three.
    EXPECT_EQ (row.getButton().getButtonText(), "Edit Targets (3): Filter Cutoff, Reverb Mix +1");
    EXPECT_EQ (row.getButton().getTooltip(), "Filter Cutoff, Reverb Mix, Delay Mix");

    // Outside a window "Close" has nothing to close and does not fail.
    builder->getButton (6).triggerClick();
    // triggerClick() posts the click instead of running it, so messages have to be pumped for the
    // close to happen within the test.
    TestSupport::pumpMessages (20);
}

TEST_F (MacroBuilderComponentTest, TheMenusOfferTheirParametersAndAddThemOnce)
{
    auto builder = makeBuilder();

    // Pins the wording and order of the menu. Tests choose items by these texts, so a renamed item
    // also needs its paths changed.
    EXPECT_EQ (macroBuilderMenuSummary (builder->createSamplerMenu()),
               juce::StringArray ("Voices & Pitch: Synth Mode|Number of Voices|Glide Time|Pitch Bend Range",
                                  "Envelope: Attack|Decay|Sustain|Release"));
    // There are three sub-menus here because the GUI tree holds just the knob; lanes would add
    // more.
    EXPECT_EQ (
        macroBuilderMenuSummary (builder->createSynthMenu()),
        juce::StringArray ("Oscillator: Synth Enabled|Synth Waveform|Synth Pulse Width|Synth Detune|Synth "
                           "Unison|Synth Spread|Synth Phase|Synth Pan",
                           "LFO: LFO Type|LFO Rate|LFO Depth|LFO Routing",
                           "Arpeggiator: Arp Mode|Arp Speed|Arp Octaves|Arp Gate|Arp Swing|Arp Steps|Arp "
                           "Pattern"));
    EXPECT_EQ (
        macroBuilderMenuSummary (builder->createFXMenu()),
        juce::StringArray (
            { "Filter: Filter Type|Filter Cutoff|Filter Slope",
              "Time & Space: Delay Mix|Delay Time|Delay Feedback|Delay Sync|Delay Division|Reverb Mix|Reverb "
              "Size|Reverb Damping",
              "Modulation: Chorus Mix|Chorus Rate|Chorus Depth|Phaser Mix|Phaser Rate|Phaser Depth|Phaser "
              "Feedback|Phaser Center Frequency",
              "Dynamics: Compressor Threshold|Compressor Ratio|Compressor Knee|Compressor Attack|Compressor "
              "Release|Compressor make-up|Compressor Mix|Limiter On/Off",
              "Output: Gain", "Lo-Fi: Bitcrusher Mix|Bit Depth|Downsample",
              "Ring Modulator: Ring Mod Mix|Ring Mod Frequency|Ring Mod Depth",
              "Shimmer: Shimmer Mix|Shimmer Size|Shimmer Feedback",
              "Stereo Tools: Stereo Width|Mono Bass" }));

    // Each pick pairs a menu path with the id it should store. The id is not always the text run
    // together: "Bit Depth" stores bitcrusherBits.
    const std::pair<juce::StringArray, const char*> picks[] = {
        { { "Envelope", "Release" }, "release" },
        { { "Arpeggiator", "Arp Gate" }, "arpGate" },
        { { "Lo-Fi", "Bit Depth" }, "bitcrusherBits" },
        { { "Dynamics", "Compressor make-up" }, "compressorMakeup" },
    };
    juce::StringArray expected;

    for (const auto& [path, id] : picks)
    {
        // The first path element tells which of the three menus holds the item. The menu is made
        // afresh for each pick.
        auto menu = path[0] == "Envelope"      ? builder->createSamplerMenu()
                    : path[0] == "Arpeggiator" ? builder->createSynthMenu()
                                               : builder->createFXMenu();
        ASSERT_TRUE (macroBuilderChoose (menu, path)) << path.joinIntoString (" > ");
        expected.add (id);
    }

    EXPECT_EQ (macroBuilderTargetIDs (control), expected);
    // One call per target added.
    EXPECT_EQ (targetsChanged, 4);
    // A raw FX id outside the parameter table titles its section with the id itself.
    EXPECT_EQ (builder->getPanel().getSectionNames().joinIntoString ("|"),
               "Motion Automation|Release|Arp Gate|bitcrusherBits|Compressor make-up");

    // A target chosen again changes nothing but still rebuilds and calls back.
    const auto before = control.createCopy();
    // Release is already the first target. The tree must stay equal, with no second entry and no
    // reordering, while the count still goes from 4 to 5.
    ASSERT_TRUE (macroBuilderChoose (builder->createSamplerMenu(), { "Envelope", "Release" }));
    EXPECT_TRUE (control.isEquivalentTo (before));
    EXPECT_EQ (targetsChanged, 5);
}

TEST_F (MacroBuilderComponentTest, LaneMenusComeFromTheGUITreesSequencersAndGrids)
{
    juce::ValueTree sequencer (IDs::StepSequencer);
    sequencer.setProperty (IDs::compIndex, 2, nullptr).setProperty (IDs::numSteps, 3, nullptr);
    // Has no compIndex, so no target id could name it. The expected menu below has no entry for
    // it.
    juce::ValueTree unnumbered (IDs::StepSequencer);
    juce::ValueTree grid (IDs::PatternGrid);
    // Lane properties count from 0, so lane1_label belongs to the second lane. The first lane gets
    // neither a label nor a link.
    grid.setProperty (IDs::compIndex, 3, nullptr)
        .setProperty (IDs::numLanes, 2, nullptr)
        .setProperty (IDs::numSteps, 2, nullptr)
        .setProperty ("lane1_label", "Kick", nullptr)
        .setProperty ("lane1_linkID", "arpVel", nullptr);
    gui.appendChild (sequencer, nullptr);
    gui.appendChild (unnumbered, nullptr);
    gui.appendChild (grid, nullptr);

    auto builder = makeBuilder();
    // The names come from the same helpers the program uses, so this test checks how the menu is
    // put together and not the wording of those names.
    const auto seqLabel = describeSequencerLane (sequencer);
    const auto dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");
    // An unlabelled lane is shown by its number counted from 1, and its missing link leaves the
    // brackets empty.
    const auto grid0 = "Grid 3" + dash + "Lane 1 ()";
    const auto grid1 = "Grid 3" + dash + "Kick (" + friendlyArpLaneName ("arpVel") + ")";

    const auto summary = macroBuilderMenuSummary (builder->createSynthMenu());
    // The three fixed sub-menus plus one for sequencers and one for grids.
    ASSERT_EQ (summary.size(), 5);
    // Each lane gives two entries: an item for the lane as a whole and a sub-menu with its single
    // steps.
    EXPECT_EQ (summary[3], "Sequencer Lanes: " + seqLabel + " (All Steps)|[" + seqLabel + " Steps]");
    EXPECT_EQ (summary[4], "Pattern Grid Lanes: " + grid0 + " (All Steps)|[" + grid0 + " Steps]|" + grid1 +
                               " (All Steps)|[" + grid1 + " Steps]");

    ASSERT_TRUE (
        macroBuilderChoose (builder->createSynthMenu(), { "Sequencer Lanes", seqLabel + " (All Steps)" }));
    ASSERT_TRUE (macroBuilderChoose (builder->createSynthMenu(),
                                     { "Sequencer Lanes", seqLabel + " Steps", "Step 3" }));
    ASSERT_TRUE (macroBuilderChoose (builder->createSynthMenu(),
                                     { "Pattern Grid Lanes", grid1 + " Steps", "Step 1" }));
    ASSERT_TRUE (
        macroBuilderChoose (builder->createSynthMenu(), { "Pattern Grid Lanes", grid0 + " (All Steps)" }));
    // Ids count from 0 where the menu counts from 1: "Step 3" is stored as step:2. A sequencer id
    // holds the component index, a grid id the component index and then the lane, so
    // patternLane:3:1:step:0 is grid 3, second lane, first step. Without a step part the id means
    // the whole lane.
    EXPECT_EQ (
        macroBuilderTargetIDs (control),
        juce::StringArray ("seqLane:2", "seqLane:2:step:2", "patternLane:3:1:step:0", "patternLane:3:0"));

    // Without a GUI tree the lane menus are absent.
    MacroBuilderComponent withoutGui (control, false, {});
    // An invalid tree is accepted as the GUI and leaves the three fixed sub-menus.
    EXPECT_EQ (macroBuilderMenuSummary (withoutGui.createSynthMenu()).size(), 3);
}

TEST_F (MacroBuilderComponentTest, HugeCountsFromTheFileAreHeldToWhatTheDesignsShow)
{
    // A project with counts of 10^9: building the menus must neither hang nor exhaust memory.
    juce::ValueTree sequencer (IDs::StepSequencer);
    sequencer.setProperty (IDs::compIndex, 0, nullptr).setProperty (IDs::numSteps, 1000000000, nullptr);
    juce::ValueTree grid (IDs::PatternGrid);
    grid.setProperty (IDs::compIndex, 1, nullptr)
        .setProperty (IDs::numLanes, 1000000000, nullptr)
        .setProperty (IDs::numSteps, 1000000000, nullptr);
    gui.appendChild (sequencer, nullptr);
    gui.appendChild (grid, nullptr);

    auto builder = makeBuilder();
    const auto menu = builder->createSynthMenu();
    // Counts the items of one level and does not enter sub-menus.
    const auto countIn = [] (const juce::PopupMenu& m)
    {
        int n = 0;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            ++n;
        return n;
    };

    // Starting at -1 tells a sub-menu that was not found from one that is empty.
    int sequencerSteps = -1, gridItems = -1, gridStepMenus = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu == nullptr)
            continue;
        if (item.text == "Sequencer Lanes")
        {
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                if (sub.getItem().subMenu != nullptr)
                    sequencerSteps = countIn (*sub.getItem().subMenu);
        }
        else if (item.text == "Pattern Grid Lanes")
        {
            gridItems = countIn (*item.subMenu);
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                if (sub.getItem().subMenu != nullptr)
                {
                    ++gridStepMenus;
                    // The step limit holds for each lane of the grid, not just for the first.
                    EXPECT_EQ (countIn (*sub.getItem().subMenu), maxLaneSteps);
                }
        }
    }

    EXPECT_EQ (sequencerSteps, maxLaneSteps);
    // Two entries per lane, the whole-lane item and the steps sub-menu, so the item count is twice
    // the lane limit.
    EXPECT_EQ (gridItems, 2 * maxGridLanes);
    EXPECT_EQ (gridStepMenus, maxGridLanes);
}

TEST_F (MacroBuilderComponentTest, StaggerAndClearByMouse)
{
    auto builder = makeBuilder();
    MacroBuilderTestWindow window (*builder);

    // Clearing nothing does nothing.
    window.click (builder->getButton (5));
    EXPECT_EQ (targetsChanged, 0);
    // With no targets the panel shows a "Macro Targets" section in place of the target sections,
    // and the hint text is stored on the control.
    EXPECT_EQ (builder->getPanel().getSectionNames(),
               juce::StringArray ("Motion Automation", "Macro Targets"));
    EXPECT_EQ (control[IDs::macroBuilderHint].toString(), "Add Sampler, Synth, or FX targets above.");

    for (const auto* id : { "filterCutoff", "reverbMix", "delayMix" })
        builder->addTarget (id);

    EXPECT_EQ (builder->getPanel().getSectionNames(),
               juce::StringArray ("Motion Automation", "Filter Cutoff", "Reverb Mix", "Delay Mix"));
    // Adding the three targets has already called back, so the count starts afresh for the
    // buttons.
    targetsChanged = 0;

    // Reads the delays from the tree in target order, so the text shows which target got which
    // delay.
    const auto delays = [this]
    {
        juce::StringArray texts;
        for (const auto& target : control.getChildWithName (IDs::MacroTargets))
            texts.add (juce::String ((double) target[IDs::delayMs]));
        return texts.joinIntoString (",");
    };

    window.click (builder->getButton (3));
    EXPECT_EQ (builder->getButton (3).getButtonText(), "Stagger 5 ms");
    // Each target's delay is its position times 5 ms: 0, 5 and 10.
    EXPECT_EQ (delays(), "0,5,10");
    window.click (builder->getButton (4));
    EXPECT_EQ (delays(), "0,0,0");
    EXPECT_EQ (targetsChanged, 2);

    window.click (builder->getButton (5));
    EXPECT_EQ (targetsChanged, 3);
    EXPECT_EQ (getMacroTargetCount (control), 0);
    // Clearing empties the MacroTargets node but leaves it in place, so code that holds the node
    // can go on using it.
    EXPECT_TRUE (control.getChildWithName (IDs::MacroTargets).isValid());
    EXPECT_EQ (builder->getPanel().getSectionNames(),
               juce::StringArray ("Motion Automation", "Macro Targets"));

    // One undo brings the three back.
    undoLastTransaction();
    EXPECT_EQ (macroBuilderTargetIDs (control), juce::StringArray ("filterCutoff", "reverbMix", "delayMix"));
}

TEST_F (MacroBuilderComponentTest, DeleteTargetRemovesItsRowOnlyAfterTheClickReturns)
{
    auto builder = makeBuilder();

    for (const auto* id : { "filterCutoff", "reverbMix", "delayMix" })
        builder->addTarget (id);

    targetsChanged = 0;
    MacroBuilderTestWindow window (*builder);
    // Sorted from top to bottom, so entry 1 belongs to the second target, reverbMix.
    auto deleteRows = macroBuilderRowsTopDown<MacroRemoveTargetPropertyComponent> (builder->getPanel());
    ASSERT_EQ (deleteRows.size(), 3u);
    EXPECT_EQ (deleteRows[1]->getName(), "Delete Target");

    // Turns null when the row is deleted, which lets the test ask whether the row still exists
    // without touching a dead pointer.
    juce::Component::SafePointer<juce::Component> clickedRow (deleteRows[1]);
    auto* deleteButton = dynamic_cast<juce::Button*> (deleteRows[1]->getChildComponent (0));
    ASSERT_NE (deleteButton, nullptr);
    EXPECT_EQ (deleteButton->getButtonText(), "Delete");

    // The handler runs inside a click on a button that belongs to the row. Rebuilding the panel at
    // that moment would delete the button while its own click is still being handled, so the
    // rebuild has to wait for a later message.
    window.click (*deleteButton);

    // The click has returned: the target is gone from the tree, its row not yet.
    EXPECT_EQ (macroBuilderTargetIDs (control), juce::StringArray ("filterCutoff", "delayMix"));
    EXPECT_NE (clickedRow.getComponent(), nullptr);
    // The callback comes with the delayed rebuild and not with the change to the tree.
    EXPECT_EQ (targetsChanged, 0);

    // Waits for both effects, the deleted row and the callback, before they are checked.
    TestSupport::pumpUntil ([&] { return clickedRow.getComponent() == nullptr && targetsChanged == 1; });
    EXPECT_EQ (clickedRow.getComponent(), nullptr);
    EXPECT_EQ (targetsChanged, 1);
    EXPECT_EQ (builder->getPanel().getSectionNames(),
               juce::StringArray ("Motion Automation", "Filter Cutoff", "Delay Mix"));

    undoLastTransaction();
    EXPECT_EQ (macroBuilderTargetIDs (control), juce::StringArray ("filterCutoff", "reverbMix", "delayMix"));

    // A stale index removes nothing but still calls back; a builder gone before the posted
    // rebuild is left alone.
    int calls = 0;
    // Three targets have the indices 0 to 2, so 3 is one past the end.
    MacroRemoveTargetPropertyComponent stale (control.getChildWithName (IDs::MacroTargets), 3,
                                              [&] { ++calls; });
    stale.buttonClicked();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (getMacroTargetCount (control), 3);

    // The undo brought the target back to the tree but the panel still shows two, so the rows are
    // made again before they are counted.
    builder->rebuild();
    // The order does not matter here: whichever row comes first, one target goes and the total is
    // checked.
    deleteRows = macroBuilderRowsOf<MacroRemoveTargetPropertyComponent> (builder->getPanel());
    ASSERT_EQ (deleteRows.size(), 3u);
    deleteRows[0]->buttonClicked();
    // The rebuild posted by the click is still in the queue. Deleting the builder now and pumping
    // afterwards shows that the message copes with a builder that is gone.
    builder.reset();
    TestSupport::pumpMessages (30);
    // The removal itself was done at once, so it holds although the rebuild had no builder left to
    // act on: 3 - 1 = 2.
    EXPECT_EQ (getMacroTargetCount (control), 2);
}

TEST_F (MacroBuilderComponentTest, TheLayoutAndTheRowsOfATarget)
{
    auto builder = makeBuilder();
    builder->addTarget ("filterCutoff");

    // The margin is 18 and a button sits 2 inside its slot on either side, so the first starts at
    // 20 and its 104 fill a slot of 108.
    EXPECT_EQ (builder->getButton (0).getBounds(), juce::Rectangle<int> (20, 86, 104, 34));
    // The widths of the five slots before it are added to the margin, then the inset of 2: x =
    // 548.
    EXPECT_EQ (builder->getButton (5).getBounds(),
               juce::Rectangle<int> (18 + 108 + 104 + 92 + 112 + 112 + 2, 86, 112, 34));
    // Placed from the right: 748 + 92 = 840, which is the width of 860 less the margin of 18 and
    // the inset of 2.
    EXPECT_EQ (builder->getButton (6).getBounds(), juce::Rectangle<int> (748, 86, 92, 34));
    // The panel takes what is left inside the margins: 860 - 36 = 824 wide, and from 130 down to
    // 602, 18 above the bottom.
    EXPECT_EQ (builder->getPanel().getBounds(), juce::Rectangle<int> (18, 130, 824, 472));

    juce::StringArray names;
    for (auto* row : macroBuilderRowsTopDown<juce::PropertyComponent> (builder->getPanel()))
        names.add (row->getName());

    // Six motion rows, then the eight rows of the single target, beginning with its delete row.
    EXPECT_EQ (names.joinIntoString ("|"),
               "Automate Movement|Movement Shape|Rate|Depth|Center|Phase|Delete "
               "Target|Enabled|Minimum|Maximum|Invert|Curve|Sync Delay|Slew / Glide");

    // The curve row stores its text.
    auto choices = macroBuilderRowsTopDown<juce::ChoicePropertyComponent> (builder->getPanel());
    // The two choice rows are the movement shape and the target's curve, so entry 1 is the curve.
    ASSERT_EQ (choices.size(), 2u);
    auto* curveBox = dynamic_cast<juce::ComboBox*> (choices[1]->getChildComponent (0));
    ASSERT_NE (curveBox, nullptr);
    // The synchronous notification makes the row store its value before the call returns, so the
    // next line can read it without pumping messages.
    curveBox->setSelectedItemIndex (6, juce::sendNotificationSync);
    EXPECT_EQ (control.getChildWithName (IDs::MacroTargets).getChild (0)[IDs::curve].toString(), "Stepped");
}

TEST_F (MacroBuilderComponentTest, AKnobsAndAFadersAutomateMovementOpenTheBuilderWithMotionOn)
{
    FakeAppDialogs dialogs;
    MacroBuilderComponent::installAsMacroEditor (dialogs);

    struct Case
    {
        juce::Identifier type;
        const char* windowTitle;
    };

    for (const auto& c :
         { Case{ IDs::KNOB, "Automate Knob Movement" }, Case{ IDs::FADER, "Automate Slider Movement" } })
    {
        SCOPED_TRACE (c.windowTitle);
        juce::ValueTree node (c.type);
        // Starts as a plain linked control with motion switched off, so the enabled flag checked
        // below can be true just because the builder turned it on.
        node.setProperty (IDs::compIndex, 4, nullptr)
            .setProperty (IDs::linkID, "filterCutoff", nullptr)
            .setProperty (IDs::macroAutomationEnabled, false, nullptr)
            .setProperty (IDs::w, 40, nullptr)
            .setProperty (IDs::h, 40, nullptr);
        gui.appendChild (node, nullptr);

        // Held through the common base class, since the menu result is handled through the same
        // call for both.
        std::unique_ptr<DesignWrapper> design;
        if (c.type == IDs::KNOB)
            design = std::make_unique<KKnobDesign> (node);
        else
            design = std::make_unique<KFaderDesign> (node);

        // Hands in the result of the menu item directly, so no pop-up menu has to be shown and
        // clicked.
        design->handleMenuResult (DesignWrapper::automateResult);

        // This path opens a real window and hands back no pointer to it, so the window is looked
        // up among the desktop's components by its title.
        MacroBuilderComponent* builder = nullptr;
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* window =
                    dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (window->getName() == c.windowTitle)
                    builder = dynamic_cast<MacroBuilderComponent*> (window->getContentComponent());

        ASSERT_NE (builder, nullptr);
        // Closing the window deletes the builder, and the raw pointer is no longer usable after
        // that.
        juce::Component::SafePointer<juce::Component> safeBuilder (builder);
        EXPECT_EQ (builder->getControlNode(), node);
        EXPECT_TRUE ((bool) node[IDs::macroAutomationEnabled]);
        EXPECT_EQ (node[IDs::linkID].toString(), "macro:4");
        EXPECT_EQ (macroBuilderTargetIDs (node), juce::StringArray ("filterCutoff"));
        // The installed dialogs were not asked: the designs open their window by a way of their
        // own.
        EXPECT_TRUE (dialogs.windowContents.empty());

        auto* window = builder->findParentComponentOfClass<juce::DialogWindow>();
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isCurrentlyModal());
        builder->getButton (6).triggerClick();
        // Both the posted click and the closing of the modal window need messages to run, so the
        // test pumps until the builder is gone.
        TestSupport::pumpUntil ([&] { return safeBuilder.getComponent() == nullptr; });
        EXPECT_EQ (safeBuilder.getComponent(), nullptr);
    }
}
} // namespace

namespace
{
// Opens the builder from the row with the native dialogs, where the other row test uses recorded
// ones, and checks the window that really appears. The fixture is in reach because unnamed
// namespaces in one source file are the same namespace.
TEST_F (MacroBuilderComponentTest, OnScreenTheRowsBuilderIsAModalWindowThatItsCloseButtonCloses)
{
    auto dialogs = AppDialogs::createNative();
    MacroBuilderComponent::installAsMacroEditor (*dialogs);
    MacroTargetPropertyComponent row (control, gui);
    row.showMacroBuilder();

    juce::DialogWindow* window = nullptr;
    // Native dialogs return nothing to inspect, so the window is found by type and title among the
    // components on the desktop.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (w->getName() == "Macro Builder")
                window = w;

    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff151a1d));

    auto* builder = dynamic_cast<MacroBuilderComponent*> (window->getContentComponent());
    ASSERT_NE (builder, nullptr);
    juce::Component::SafePointer<juce::Component> safeBuilder (builder);
    // Inside a window this button closes it and takes the builder along. The click is posted,
    // hence the pumping that follows, and the safe pointer shows the moment the builder is
    // deleted.
    builder->getButton (6).triggerClick();
    TestSupport::pumpUntil ([&] { return safeBuilder.getComponent() == nullptr; });
    EXPECT_EQ (safeBuilder.getComponent(), nullptr);
}
} // namespace
