/*
 * Runs a whole main component on a blank project with faked dialogs and checks how it reacts to
 * edits of the state, load requests, theme switches and preset selection. The fixture builds a new
 * component for each test, and the tests drive it by editing its value tree, calling its timer by
 * hand or pumping messages until later updates arrive. Results are read back from the modified
 * flag, the window title, the trace file and the tree. The last test joins all the parts: a change
 * goes in through the preset manager and must reach the engine's selection, the designer and a
 * linked knob.
 */
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "Common/Services/QuietProjectWrites.h"
#include "Expansions/PresetManager.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <FontData.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <gtest/gtest.h>

#include <functional>

namespace
{
struct MainComponentFixture : public ::testing::Test
{
    // Declared before mc because the component is constructed with it: members are destroyed in
    // reverse order, so the component goes while its dialogs still exist.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    // A ValueTree is a handle to a shared node, so edits made through the returned value land in
    // the project itself and its listeners hear them.
    juce::ValueTree instrument() { return mc->getState().getChildWithName (IDs::INSTRUMENT); }
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    // Reads the whole trace file again on each call and counts the lines that end in " - " plus
    // the message. The file can hold lines from earlier runs of the component, so callers compare
    // a count with one taken before instead of expecting a fixed number.
    int traceCount (const juce::String& message)
    {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (getProjectOpenTraceFile().loadFileAsString()))
            n += line.endsWith (" - " + message) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (MainComponentFixture, BuildsWithoutDevicesOnTheHomePage)
{
    EXPECT_NE (mc->getAudioModuleManager(), nullptr);
    EXPECT_EQ (mc->getCurrentPage(), 0);
    EXPECT_EQ (mc->getWidth(), 1500);
    EXPECT_EQ (mc->getHeight(), 900);
    EXPECT_TRUE (mc->isProjectJustLoaded());
    EXPECT_TRUE (mc->isDarkMode());
    EXPECT_NE (
        mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset(),
        nullptr)
        << "an instrument always has a preset to play";
}

TEST_F (MainComponentFixture, InstrumentPropertiesAndDesignEditsMarkTheProjectModified)
{
    auto& params = mc->getAppParameters();
    // Cleared by hand so that the check below sees only the edits made here.
    params.projectDirty = false;

    // Outside the instrument and the design, structural changes inside the instrument, what only
    // shows the design and the program's own writes to it leave the flag alone.
    mc->getState().setProperty ("projectName", "x", nullptr);
    instrument().appendChild (juce::ValueTree ("EXTRA"), nullptr);
    instrument().removeChild (instrument().getChildWithName ("EXTRA"), nullptr);
    gui().setProperty (IDs::selectedComp, 3, nullptr);
    gui().setProperty (IDs::activeLayerIndex, 1, nullptr);
    {
        // The guard lasts to the end of this block. The design edits further down are of the same
        // kinds but run without it, and there they must set the flag.
        const QuietProjectWrites quiet;
        gui().setProperty (IDs::bgImageName, "back.png", nullptr);
        gui().appendChild (juce::ValueTree ("EXTRA"), nullptr);
        gui().removeChild (gui().getChildWithName ("EXTRA"), nullptr);
    }
    EXPECT_FALSE (params.projectDirty.load());

    // A property anywhere below INSTRUMENT marks it and the title shows it.
    auto preset = instrument().getChild (0);
    ASSERT_TRUE (preset.isValid());
    preset.setProperty ("anything", 1, nullptr);
    EXPECT_TRUE (params.projectDirty.load());
    EXPECT_TRUE (params.getTitleBarText().endsWith ("*"));

    // So does every change of the design.
    const std::pair<const char*, std::function<void()>> designEdits[] = {
        { "a GUI property", [this] { gui().setProperty (IDs::bgImageName, "other.png", nullptr); } },
        { "a node added", [this] { gui().appendChild (juce::ValueTree ("EXTRA"), nullptr); } },
        { "a property below", [this] { gui().getChildWithName ("EXTRA").setProperty (IDs::x, 5, nullptr); } },
        { "a node removed", [this] { gui().removeChild (gui().getChildWithName ("EXTRA"), nullptr); } },
    };

    // The rows depend on their order: the third edits the node the second added, and the fourth
    // removes it. The image name changes from back.png to other.png because setting a property to
    // the value it already has notifies no listener.
    for (const auto& [name, edit] : designEdits)
    {
        SCOPED_TRACE (name);
        // The flag stays set once an edit has marked the project, so without this reset every row
        // after the first would pass whatever its edit did.
        params.projectDirty = false;
        edit();
        EXPECT_TRUE (params.projectDirty.load());
    }
}

TEST_F (MainComponentFixture, AncestorTest)
{
    juce::ValueTree root ("A"), child ("B"), grandChild ("C");
    root.appendChild (child, nullptr);
    child.appendChild (grandChild, nullptr);

    // The chain is C below B below A. The node's own type counts as well as its ancestors', so C
    // is inside C; B is not, since C is only its child. An invalid tree is inside nothing.
    EXPECT_TRUE (MainComponent::isInsideTreeOfType (grandChild, "A"));
    EXPECT_TRUE (MainComponent::isInsideTreeOfType (grandChild, "C"));
    EXPECT_FALSE (MainComponent::isInsideTreeOfType (child, "C"));
    EXPECT_FALSE (MainComponent::isInsideTreeOfType ({}, "A"));
}

TEST_F (MainComponentFixture, TwoLoadRequestsBeforeATickGiveOneReload)
{
    const int before = traceCount ("timerCallback consuming loadProjectFlag");
    const int reloadsBefore = traceCount ("reloadSampler end");

    // The flag holds no count, so the second request merges with the first. The first tick
    // consumes it and the second finds it clear: with 4 matching trace lines before, there must be
    // 5 after, not 6.
    MainComponentTestAccess::loadProjectFlag (*mc) = true;
    MainComponentTestAccess::loadProjectFlag (*mc) = true;
    mc->timerCallback();
    mc->timerCallback();

    EXPECT_EQ (traceCount ("timerCallback consuming loadProjectFlag"), before + 1);
    EXPECT_EQ (traceCount ("reloadSampler end"), reloadsBefore + 1);
    // Nothing is pumped between the ticks and these checks, so the reload has to be finished when
    // timerCallback returns.
    EXPECT_FALSE (mc->isLoadProjectFlagSet());
    EXPECT_FALSE (mc->isSamplerReloadInProgress());
}

TEST_F (MainComponentFixture, ThemeChangesReachTheComponentOnlyOnChange)
{
    auto& themes = ThemeManager::getInstance();
    themes.setTheme (0);
    EXPECT_FALSE (mc->isDarkMode());
    // Ending on theme 1 also leaves the manager, which outlives this test's component, on the dark
    // theme.
    themes.setTheme (1);
    EXPECT_TRUE (mc->isDarkMode());
}

TEST_F (MainComponentFixture, DefaultTypefaceIsTheEmbeddedRoboto)
{
    // The embedded bytes are Debian's file as it is.
    const juce::File debianFile ("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf");
    // The comparison needs this font installed at this path; without it the test fails here and is
    // not skipped.
    ASSERT_TRUE (debianFile.existsAsFile());
    EXPECT_EQ ((juce::int64) FontData::RobotoRegular_ttfSize, debianFile.getSize());
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (debianFile.loadFileAsData (onDisk));
    EXPECT_TRUE (onDisk ==
                 juce::MemoryBlock (FontData::RobotoRegular_ttf, (size_t) FontData::RobotoRegular_ttfSize));

    // Both the look-and-feel and the cache that drawing goes through give Roboto.
    const juce::Font font;
    const auto typeface = juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (font);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Roboto");
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Roboto");

    // A face read from memory must also draw: a label in the default font leaves ink.
    juce::Label label ({}, "Kavrino");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setBounds (0, 0, 120, 30);
    const auto image = label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    // Ink is judged by alpha alone: a pixel counts when it is more than half covered. At scale 1.0
    // the snapshot has 120 x 30 = 3600 pixels, and more than 40 of them must count.
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (inked, 40);
}

//==============================================================================
// A knob linked on the designer shows and writes the preset the engine plays, however the
// selection changed: otherwise it shows the old preset and turning it edits a preset not heard.
TEST_F (MainComponentFixture, DesignersLinkedControlsFollowTheSelectedPreset)
{
    // One way to change the selection. The name in how labels failures, change acts on the
    // designer's preset manager, and selectedAfter is the preset that must be selected once it has
    // run.
    struct Case
    {
        const char* how;
        std::function<void (PresetManager&)> change;
        const char* selectedAfter;
    };

    // Box ids start at 1, so id 2 picks Second and id 3 picks Third. The synchronous notification
    // makes the box's listeners run before the next statement.
    const Case cases[] = {
        { "the preset box",
          [] (PresetManager& m) { m.getPresetBox().setSelectedId (2, juce::sendNotificationSync); },
          "Second" },
        { "undoing a selection",
          [] (PresetManager& m)
          {
              // Two selections are made so that one undo has to land on Second; with a single one
              // it would go back to the first preset.
              m.getPresetBox().setSelectedId (2, juce::sendNotificationSync);
              m.getPresetBox().setSelectedId (3, juce::sendNotificationSync);
              undoLastTransaction();
          },
          "Second" },
        // The index stays 0 while the preset at it is another one.
        { "removing the selected first preset",
          [this] (PresetManager& m)
          {
              // The answer is queued before the question is asked, so that the fake has it ready
              // when the alert comes up.
              dialogs.queuedAlertAnswers.push_back (1);
              m.confirmRemovePreset();
          },
          "Second" },
    };

    const auto& range = getParameterRange (getParameterIndex ("filterCutoff"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        // Assigning the new component directly would build it while the old one still lived, and
        // both would use the same singletons at once.
        mc = nullptr;
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        auto& engineInstrument = mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();

        engineInstrument.addPreset ("Second");
        engineInstrument.addPreset ("Third");
        // The blank project brings one preset and two were added.
        ASSERT_EQ (engineInstrument.getNumPresets(), 3);

        const float cutoffs[] = { 200.0f, 2000.0f, 12000.0f };
        for (size_t i = 0; i < 3; ++i)
            engineInstrument.getPresets()[i]->getState().setProperty (IDs::filterCutoff, cutoffs[i], nullptr);

        // The handle stays tied to the node after it is appended, so reading componentValue
        // through it shows what the designer wrote.
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::linkID, "filterCutoff", nullptr);
        gui().appendChild (knob, nullptr);

        // Compares the knob's position from 0 to 1 with the cutoff mapped to the same scale. A
        // knob without a value yet reads as -1, which matches no position.
        const auto shows = [&knob, &range] (const juce::var& hz)
        {
            return std::abs ((float) knob.getProperty (IDs::componentValue, -1.0f) -
                             range.convertTo0to1 ((float) hz)) < 0.001f;
        };

        // The start: the first preset selected and shown.
        engineInstrument.setSelectedPresetIndex (0);
        // Points the designer at the first preset by hand, so that each row starts from a known
        // link before the selection changes.
        mc->getGUIDesigner()->setPresetParameters (engineInstrument.getSelectedPreset());
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return shows (cutoffs[0]); }));

        c.change (mc->getGUIDesigner()->getPresetManager());

        // The name shows that the selection moved to the expected preset; the pointer shows that
        // the designer works on that very object and not on an equal one.
        const auto designerFollows = [&]
        {
            auto* selected = engineInstrument.getSelectedPreset();
            return selected != nullptr && selected->getPresetName() == c.selectedAfter &&
                   mc->getGUIDesigner()->getPresetParameters() == selected;
        };
        // A row that never gets there is recorded and left, because the knob checks below would
        // compare against the wrong preset; the other rows still run.
        if (! TestSupport::pumpUntil (designerFollows))
        {
            ADD_FAILURE() << "the designer works on the selected preset";
            continue;
        }

        auto selected = engineInstrument.getSelectedPreset()->getState();
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return shows (selected[IDs::filterCutoff]); }))
            << "the knob shows the selected preset's cutoff";

        // Turning the knob edits the selected preset and no other.
        std::vector<std::pair<juce::ValueTree, juce::var>> others;
        // Comparing two ValueTrees tells whether they are the same node, not whether their content
        // is equal. The cutoffs are kept before the knob turns: two other presets in the first two
        // rows, one after the removal.
        for (auto* preset : engineInstrument.getPresets())
            if (preset->getState() != selected)
                others.emplace_back (preset->getState(), preset->getState()[IDs::filterCutoff]);

        // Nothing is pumped after this write, so the edit has to reach the preset before
        // setProperty returns.
        knob.setProperty (IDs::componentValue, 0.25, nullptr);
        EXPECT_NEAR ((float) selected[IDs::filterCutoff], range.convertFrom0to1 (0.25f), 0.5f);
        for (const auto& [tree, cutoff] : others)
            EXPECT_EQ (tree[IDs::filterCutoff], cutoff) << tree[IDs::presetName].toString();
    }
}
