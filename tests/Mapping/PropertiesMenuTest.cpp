/*
 * Runs the real PropertiesMenu in a desktop window over a small instrument and checks that its
 * rows show, edit and follow the instrument's value tree. SetUp() builds the instrument and make()
 * then puts the menu over it. A test typically changes an index or a property, waits in settle()
 * for the menu's timer to rebuild, and looks the rows up again by section and name. A rebuild
 * replaces row components, so a row pointer taken before it must not be used after it. The undo
 * manager is a singleton that outlives each test, so the fixture clears its history on both sides.
 */
#include "Mapping/PropertiesMenu.h"
#include "Common/PropertyRows/NumericSliderRow.h"
#include "Mapping/CollapsibleSectionHeaderPropertyComponent.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/PropertiesMenuRows.h"
#include "Mapping/ValidatedTextPropertyComponent.h"
#include "SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
// In panel order: the tests compare it as a whole with getSectionNames(), so order counts as well
// as content.
const juce::StringArray propertiesMenuTestSections{ "PLUGIN SETTINGS", "PRESET SETTINGS", "LAYER SETTINGS",
                                                    "SAMPLE SETTINGS" };

/** A preset with one layer of two samples (lengths 1000 and 2000) under a real instrument, and the
    menu over it in a window on the desktop, pressed through the window's peer. */
class PropertiesMenuTest : public ::testing::Test
{
protected:
    // Can run more than once in a test, as the case loop below does: each call replaces the tree
    // and the instrument, so a case starts without the changes of the one before. The menu must be
    // gone by then, because it holds on to the old instrument.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        folder = TestSupport::freshFolder ("properties-menu");

        instrumentTree = juce::ValueTree (IDs::INSTRUMENT);
        instrumentTree.setProperty (IDs::instrumentName, "Pad", nullptr);
        auto preset = SampleImportFixtures::keysOnlyPreset ("One");
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);

        for (int i = 0; i < 2; ++i)
        {
            // The new sample lands at index i, which is why sample (i) can fetch it right after.
            // The two samples get 60 and 61 as their key numbers.
            auto& layer = *instrument->getSelectedPreset()->getLayer (0);
            layer.addSample (folder.getChildFile ("s" + juce::String (i) + ".wav"), 60 + i, 60 + i, 60 + i, 0,
                             127);
            auto s = sample (i);
            // Lengths differ (1000 for i = 0, 2000 for i = 1) so that a slider's maximum tells
            // which sample the rows show. The null undo manager keeps these writes out of the
            // history.
            s.setProperty (IDs::sampleLength, 1000 * (i + 1), nullptr);
            s.setProperty (IDs::sampleStart, 0, nullptr);
            s.setProperty (IDs::sampleEnd, 1000 * (i + 1), nullptr);
            s.setProperty (IDs::loopEnd, 500, nullptr);
        }
        // Whatever addSample() recorded is dropped here, so that canUndo() speaks only of what the
        // test itself does.
        KUndoManager::getInstance()->clearUndoHistory();
    }

    void TearDown() override
    {
        // The menu is null when a test never called make(), or when it already called TearDown()
        // itself.
        if (menu != nullptr)
        {
            // The window outlives the menu, so the menu is taken out of it before it is destroyed.
            window.removeChildComponent (menu.get());
            window.removeFromDesktop();
        }
        // The menu goes before the instrument, which it was given by reference.
        menu = nullptr;
        instrument = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Returns with the first rebuild done, so the rows can be read at once. Call it after any
    // change that the menu is to find from the start.
    PropertiesMenu& make (int sampleIndex = 0)
    {
        menu = std::make_unique<PropertiesMenu> (*instrument);
        // Set before settle(), so that the rebuild awaited there already shows this sample.
        menu->selectedSampleIndex = sampleIndex;
        window.setBounds (0, 0, 350, 900);
        menu->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*menu);
        // Going on the desktop gives the window its peer, through which click() sends its events.
        window.addToDesktop (0);
        window.setVisible (true);
        settle();
        return *menu;
    }

    /** Until the 50 ms timer has rebuilt: a busy machine can hold its tick back well past 120 ms. */
    void settle()
    {
        // The fixed wait comes first because some requests arrive later: triggerClick() only posts
        // a message, so needsRebuild can still be false here and the condition below would hold
        // before the click was even delivered.
        TestSupport::pumpMessages (120);
        TestSupport::pumpUntil ([this] { return menu == nullptr || ! menu->needsRebuild; });
    }

    // Looks the state up through the instrument on each call; the returned ValueTree is a handle
    // on the shared node, so writes to it reach the menu's listeners.
    juce::ValueTree sample (int index)
    {
        return instrument->getSelectedPreset()->getLayer (0)->getSample (index)->getState();
    }

    // Searches depth first below the panel and returns null when no component has the title.
    juce::Component* section (const juce::String& title)
    {
        // A std::function, since a plain lambda cannot call itself by name.
        std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
        {
            for (auto* child : c.getChildren())
            {
                // Property rows carry names too, so they are skipped as matches and a row named
                // like a section is not taken for it.
                if (dynamic_cast<juce::PropertyComponent*> (child) == nullptr && child->getName() == title)
                    return child;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };
        return find (menu->getPanel());
    }

    /** The rows of a section, in order. */
    juce::Array<juce::PropertyComponent*> rows (const juce::String& title)
    {
        // Only direct children count. A missing section gives an empty array rather than a
        // failure, so a test that compares sizes or names reports it.
        juce::Array<juce::PropertyComponent*> result;
        if (auto* s = section (title))
            for (auto* child : s->getChildren())
                if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
                    result.add (row);
        return result;
    }

    juce::StringArray rowNames (const juce::String& title)
    {
        juce::StringArray names;
        for (auto* row : rows (title))
            names.add (row->getName());
        return names;
    }

    // Fails the test when no row has the name, but a row of another type gives null without a
    // failure, so callers check the result. The section is part of the key because names repeat:
    // "Decay (%)" stands in both the layer and the sample section.
    template <typename RowType = juce::PropertyComponent>
    RowType* row (const juce::String& title, const juce::String& name)
    {
        for (auto* r : rows (title))
            if (r->getName() == name)
                return dynamic_cast<RowType*> (r);
        ADD_FAILURE() << "no row " << name << " in " << title;
        return nullptr;
    }

    // The panel addresses sections by index, so the title is first turned into its place among the
    // section names.
    bool sectionIsOpen (const juce::String& title)
    {
        auto& panel = menu->getPanel();
        return panel.isSectionOpen (panel.getSectionNames().indexOf (title));
    }

    /** A press and a release at a point of the component, scrolled into view first. */
    void click (juce::Component& on, juce::Point<int> at)
    {
        // Scrolls so that the point lies 40 pixels below the top of the view: a point at y = 500
        // in the panel puts the view at 460. Near the top the jmax keeps the position from going
        // negative.
        auto& viewport = menu->getViewport();
        const auto inPanel = menu->getPanel().getLocalPoint (&on, at);
        viewport.setViewPosition (0, juce::jmax (0, inPanel.y - 40));

        auto* peer = window.getPeer();
        // ASSERT_NE leaves only this helper, not the test that called it.
        ASSERT_NE (peer, nullptr);
        // Taken after the scroll, which moves the component within the window.
        const auto where = window.getLocalPoint (&on, at).toFloat();
        // A second apart, so that no two clicks of a test make a double click.
        eventTime += 1000;
        peer->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
        // Empty modifiers mean that no button is down any more, which is what makes this the
        // release.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime + 50);
    }

    juce::File folder;
    juce::ValueTree instrumentTree;
    std::unique_ptr<InstrumentParameters> instrument;
    juce::Component window;
    // Declared last of the components, so it is destroyed before the window and the instrument,
    // the same order as in TearDown().
    std::unique_ptr<PropertiesMenu> menu;
    // Grows with each click and is never reset, so event times only move forward within a test.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (PropertiesMenuTest, FourSectionsOfRowsBoundToTheShownNodes)
{
    auto& m = make();

    // Section names, row names and their order are all fixed here; adding or renaming a row means
    // changing these lists.
    EXPECT_EQ (m.getPanel().getSectionNames(), propertiesMenuTestSections);
    EXPECT_EQ (rowNames ("PLUGIN SETTINGS"),
               juce::StringArray ("Plug-In Name", "Company Name", "Unique Code"));
    EXPECT_EQ (rowNames ("PRESET SETTINGS"),
               juce::StringArray ("Preset Name", "SAMPLER & GLOBAL", "Synth Mode", "Number of Voices",
                                  "Glide Time", "Pitch Bend Range", "Attack (secs)", "Decay (secs)",
                                  "Sustain (level)", "Release (secs)", "LFO Type", "LFO Rate", "LFO Depth",
                                  "LFO Routing"));
    EXPECT_EQ (rowNames ("LAYER SETTINGS"),
               juce::StringArray ("Layer Name", "Key Range", "Layer Gain", "Layer Pan", "Attack (%)",
                                  "Decay (%)", "Sustain (%)", "Release (%)", "Pitch Shift"));

    // Sample rows are compared by component ID, "param:" plus the property name, which ties each
    // row to the property it edits and not just to its label.
    juce::StringArray ids;
    for (auto* r : rows ("SAMPLE SETTINGS"))
        ids.add (r->getComponentID());
    EXPECT_EQ (ids,
               juce::StringArray ("param:rootNote", "param:keyStart", "param:velStart", "param:sampleStart",
                                  "param:sampleEnd", "param:loopMode", "param:loopStart", "param:loopEnd",
                                  "param:loopFade", "param:oneShot", "param:sampleGain", "param:samplePan",
                                  "param:sampleTune", "param:sampleFadein", "param:sampleFadeout",
                                  "param:decayPct", "param:sustainPct"));
    EXPECT_EQ (m.pluginNameRow, row<ValidatedTextPropertyComponent> ("PLUGIN SETTINGS", "Plug-In Name"));
    EXPECT_EQ (m.pluginNameRow->getText(), "Pad");

    // The second sample's rows, with its length as the position range.
    m.selectedSampleIndex = 1;
    // Writing selectedSampleIndex directly does not ask for a rebuild, so the test raises the flag
    // itself.
    m.needsRebuild = true;
    settle();
    auto* end = row<NumericSliderRow> ("SAMPLE SETTINGS", "Sample End");
    ASSERT_NE (end, nullptr);
    EXPECT_EQ (end->getSlider().getMaximum(), 2000.0);
    EXPECT_EQ (end->getSlider().getValue(), 2000.0);

    // A row's edit reaches the tree as an undoable step.
    auto* choice = row<juce::ChoicePropertyComponent> ("SAMPLE SETTINGS", "Loop Mode");
    ASSERT_NE (choice, nullptr);
    auto* box = dynamic_cast<juce::ComboBox*> (choice->getChildComponent (0));
    ASSERT_NE (box, nullptr);
    // Sent synchronously, so the tree can be checked on the next line without pumping messages.
    box->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) sample (1)[IDs::loopMode], 1);
    KUndoManager::getInstance()->undo();
    EXPECT_EQ ((int) sample (1)[IDs::loopMode], 0);

    // The button row, then the panel below it.
    EXPECT_EQ (m.getChildComponent (0)->getBounds(), juce::Rectangle<int> (4, 4, 100, 28));
    EXPECT_EQ (m.getChildComponent (1)->getBounds(), juce::Rectangle<int> (110, 4, 100, 28));
    EXPECT_EQ (m.getChildComponent (2)->getBounds(), juce::Rectangle<int> (216, 4, 118, 28));
    EXPECT_EQ (m.getViewport().getBounds(), juce::Rectangle<int> (4, 36, 342, 860));
}

// Indices that point at nothing must still give the full set of sections and rows, so the menu
// keeps its shape whatever is selected.
TEST_F (PropertiesMenuTest, WithoutPresetLayerOrSampleTheRowsStandOnNothing)
{
    struct Case
    {
        const char* name;
        int layer, sample;
        bool removePresets;
    };

    // The layer holds two samples, so index 5 finds none; with a single layer, index 3 finds none
    // either.
    for (const auto& c : { Case{ "no sample", 0, 5, false }, Case{ "no layer", 3, 0, false },
                           Case{ "no preset", 0, 0, true } })
    {
        SCOPED_TRACE (c.name);
        // The framework has already called SetUp() once; calling it again gives each case a fresh
        // instrument, and the matching TearDown() at the end of the loop removes the menu first.
        SetUp();
        if (c.removePresets)
            instrumentTree.removeAllChildren (nullptr);
        auto& m = make (c.sample);
        // make() takes only a sample index, so the layer index is set afterwards and needs a
        // second rebuild.
        m.layerIndex = c.layer;
        m.needsRebuild = true;
        settle();

        EXPECT_EQ (m.getPanel().getSectionNames(), propertiesMenuTestSections);
        EXPECT_EQ (rows ("SAMPLE SETTINGS").size(), 17);
        EXPECT_EQ (rows ("PRESET SETTINGS").size(), 14);
        auto* start = row<NumericSliderRow> ("SAMPLE SETTINGS", "Sample Start");
        ASSERT_NE (start, nullptr);
        // With no sample there is no length to take the range from, yet a slider needs a maximum
        // above its minimum.
        EXPECT_GT (start->getSlider().getMaximum(), start->getSlider().getMinimum());

        // "Reset FX / Dry" without a preset does nothing.
        const auto before = instrumentTree.toXmlString();
        if (c.removePresets)
        {
            // The click arrives through the message loop, so messages are pumped before the tree
            // is compared.
            dynamic_cast<juce::Button*> (m.getChildComponent (2))->triggerClick();
            TestSupport::pumpMessages (20);
            EXPECT_EQ (instrumentTree.toXmlString(), before);
        }
        TearDown();
    }
}

// Covers the order of events: the click flips the header's state and raises needsRebuild, and the
// timer replaces the rows later. Rebuilding inside the click would delete the header while its own
// mouse handling is still running.
TEST_F (PropertiesMenuTest, AHeaderClickCollapsesItsGroupAfterTheClickReturnsAndTheStateStays)
{
    auto& m = make();
    // A SafePointer turns null when its component is deleted, which lets the test see whether the
    // header still exists.
    juce::Component::SafePointer<juce::Component> header (row ("PRESET SETTINGS", "SAMPLER & GLOBAL"));
    ASSERT_NE (header.getComponent(), nullptr);

    click (*header, { 40, 10 });

    // The click only asked: the header lives on through its own mouse-up.
    ASSERT_NE (header.getComponent(), nullptr);
    EXPECT_TRUE (dynamic_cast<CollapsibleSectionHeaderPropertyComponent*> (header.getComponent())->collapsed);
    EXPECT_TRUE (m.needsRebuild.load());

    settle();
    // Null now shows that the rebuild made a new header; its collapsed state must therefore be
    // kept outside the old component.
    EXPECT_EQ (header.getComponent(), nullptr);
    // The 12 rows of the group are gone from the section, 14 less the name row and the header.
    EXPECT_EQ (rowNames ("PRESET SETTINGS"), juce::StringArray ("Preset Name", "SAMPLER & GLOBAL"));

    // Kept across another selection, with LAYER SETTINGS closed by hand.
    auto& panel = m.getPanel();
    panel.setSectionOpen (panel.getSectionNames().indexOf ("LAYER SETTINGS"), false);
    m.selectedSampleIndex = 1;
    m.needsRebuild = true;
    settle();
    EXPECT_EQ (rowNames ("PRESET SETTINGS"), juce::StringArray ("Preset Name", "SAMPLER & GLOBAL"));
    EXPECT_TRUE (
        row<CollapsibleSectionHeaderPropertyComponent> ("PRESET SETTINGS", "SAMPLER & GLOBAL")->collapsed);
    EXPECT_FALSE (sectionIsOpen ("LAYER SETTINGS"));
    EXPECT_TRUE (sectionIsOpen ("SAMPLE SETTINGS"));

    // A second click expands it again.
    click (*row ("PRESET SETTINGS", "SAMPLER & GLOBAL"), { 40, 10 });
    settle();
    EXPECT_EQ (rows ("PRESET SETTINGS").size(), 14);
}

// Two kinds of state are involved, the panel's open sections and the collapsed flag of the group
// inside PRESET SETTINGS; both buttons must change both.
TEST_F (PropertiesMenuTest, CollapseAllAndExpandAllCoverSectionsAndGroups)
{
    auto& m = make();
    // Buttons are found by child index, so the text checks below stop the test if their order
    // changes.
    auto* collapseAll = dynamic_cast<juce::Button*> (m.getChildComponent (1));
    auto* expandAll = dynamic_cast<juce::Button*> (m.getChildComponent (0));
    ASSERT_NE (collapseAll, nullptr);
    ASSERT_EQ (collapseAll->getButtonText(), "Collapse All");
    ASSERT_EQ (expandAll->getButtonText(), "Expand All");

    collapseAll->triggerClick();
    settle();
    for (const auto& title : propertiesMenuTestSections)
        EXPECT_FALSE (sectionIsOpen (title)) << title;
    // A closed section still holds its rows as children, so the two names left here show that the
    // group collapsed as well, not only the section.
    EXPECT_EQ (rowNames ("PRESET SETTINGS"), juce::StringArray ("Preset Name", "SAMPLER & GLOBAL"));

    // Another selection keeps it all closed.
    m.selectedSampleIndex = 1;
    m.needsRebuild = true;
    settle();
    EXPECT_FALSE (sectionIsOpen ("SAMPLE SETTINGS"));

    expandAll->triggerClick();
    settle();
    for (const auto& title : propertiesMenuTestSections)
        EXPECT_TRUE (sectionIsOpen (title)) << title;
    EXPECT_EQ (rows ("PRESET SETTINGS").size(), 14);
    EXPECT_FALSE (
        row<CollapsibleSectionHeaderPropertyComponent> ("PRESET SETTINGS", "SAMPLER & GLOBAL")->collapsed);
}

// Guards against a slider with an outdated range writing its clamped value back into the tree.
TEST_F (PropertiesMenuTest, ANewSampleLengthBoundsThePositionSlidersAtTheNextRebuild)
{
    auto s = sample (0);
    // Starts the end at 900, inside the old length of 1000, so that the later write is a real
    // change.
    s.setProperty (IDs::sampleEnd, 900, nullptr);
    make();

    // As the loader writes it: the length, then the end at that length.
    s.setProperty (IDs::sampleLength, 48000, KUndoManager::getInstance());
    s.setProperty (IDs::sampleEnd, 48000, KUndoManager::getInstance());
    // The rows still have their old range up to 1000 at this moment; the new end must stay 48000
    // and not be pulled back to 1000.
    EXPECT_EQ ((int) s[IDs::sampleEnd], 48000);
    EXPECT_TRUE (menu->needsRebuild.load());

    // Waits on the flag alone, as the length change has already raised it.
    TestSupport::pumpUntil ([&] { return ! menu->needsRebuild.load(); });
    EXPECT_FALSE (menu->needsRebuild.load());
    for (const auto* name : { "Sample Start", "Sample End", "Loop Start", "Loop End" })
    {
        auto* slider = row<NumericSliderRow> ("SAMPLE SETTINGS", name);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getSlider().getMaximum(), 48000.0) << name;
    }
    EXPECT_EQ ((int) s[IDs::sampleEnd], 48000);
    // Widening the range must leave a position that already fits as it was.
    EXPECT_EQ ((int) s[IDs::loopEnd], 500);

    // Other properties leave the rows alone.
    s.setProperty (IDs::sampleGain, -3.0, nullptr);
    // Checked before any message is pumped, since a later tick could have cleared a raised flag.
    EXPECT_FALSE (menu->needsRebuild.load());

    // A sample without a length keeps its stored positions when shown.
    s.removeProperty (IDs::sampleLength, nullptr);
    settle();
    EXPECT_EQ ((int) s[IDs::sampleEnd], 48000);
    EXPECT_EQ ((int) s[IDs::loopEnd], 500);
}

// Each value takes the path of a typed entry, from the text box through commitTypedValue() to the
// node of its section.
TEST_F (PropertiesMenuTest, TypedSliderValuesCommitToTheTreeClamped)
{
    make();
    struct Case
    {
        const char* section;
        const char* name;
        juce::Identifier property;
        const char* typed;
        double stored;
    };

    // Loop End is the clamped case: 5000 lies beyond the first sample's length, so 1000 is stored.
    // The others lie within their ranges and arrive unchanged, negative and fractional ones
    // included.
    for (const auto& c : { Case{ "SAMPLE SETTINGS", "Sample Tune", IDs::sampleTune, "7", 7.0 },
                           Case{ "SAMPLE SETTINGS", "Loop End", IDs::loopEnd, "5000", 1000.0 },
                           Case{ "SAMPLE SETTINGS", "Decay (%)", IDs::decayPct, "42", 42.0 },
                           Case{ "LAYER SETTINGS", "Layer Gain", IDs::layerGain, "-6.5", -6.5 },
                           Case{ "LAYER SETTINGS", "Pitch Shift", IDs::pitchShift, "-12", -12.0 },
                           Case{ "PRESET SETTINGS", "LFO Rate", IDs::lfoRate, "2.5", 2.5 } })
    {
        SCOPED_TRACE (c.name);
        auto* r = row<NumericSliderRow> (c.section, c.name);
        ASSERT_NE (r, nullptr);
        // The text is set without a notification, so the commit on the next line is what writes
        // the value.
        r->getTypedValueBox().setText (c.typed, false);
        r->commitTypedValue();

        // Each section edits another node: the sample's, the layer's or the preset's state.
        const auto tree = juce::String (c.section) == "SAMPLE SETTINGS" ? sample (0)
                          : juce::String (c.section) == "LAYER SETTINGS"
                              ? instrument->getSelectedPreset()->getLayer (0)->getState()
                              : instrument->getSelectedPreset()->getState();
        EXPECT_DOUBLE_EQ ((double) tree[c.property], c.stored);
        EXPECT_TRUE (KUndoManager::getInstance()->canUndo());
    }
}

// The same filter is checked twice, first alone and then through a file drop, which brings in text
// without any key presses.
TEST_F (PropertiesMenuTest, PluginNameTakesOnlyLettersDigitsAndCommas)
{
    PluginNameFilter filter;
    // filterNewText() takes the editor it works for; this one only fills that parameter.
    juce::TextEditor filtered;
    struct Case
    {
        const char* typed;
        const char* kept;
    };
    // Characters outside the set are dropped one by one, not replaced, so "My Synth!" loses its
    // space and exclamation mark and "Caf\xc3\xa9 9" its accented letter and space.
    for (const auto& c : { Case{ "My Synth!", "MySynth" }, Case{ "a,b", "a,b" },
                           Case{ "Caf\xc3\xa9 9", "Caf9" }, Case{ "x-y_z.w/v", "xyzwv" } })
        EXPECT_EQ (filter.filterNewText (filtered, juce::String::fromUTF8 (c.typed)), juce::String (c.kept))
            << c.typed;

    auto& m = make();
    ASSERT_NE (m.pluginNameRow, nullptr);
    // The dropped path is added to the present name. Slashes, space, accented letter, exclamation
    // mark and dot fall out, leaving "tmpMyCafa,bwav" behind "Pad".
    m.pluginNameRow->getLabel().filesDropped ({ juce::String::fromUTF8 ("/tmp/My Caf\xc3\xa9!/a,b.wav") }, 5,
                                              5);
    EXPECT_EQ (instrumentTree[IDs::instrumentName].toString(), "PadtmpMyCafa,bwav");
    m.pluginNameRow->cancelEditing();

    // "Unique Code" stops at four characters.
    auto* code = row<juce::TextPropertyComponent> ("PLUGIN SETTINGS", "Unique Code");
    ASSERT_NE (code, nullptr);
    auto* label = dynamic_cast<juce::Label*> (code->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Keys go straight to the editor, so the test does not depend on keyboard focus. The fifth,
    // "x", finds the text full; "!" is accepted, as this row does not share the plug-in name's
    // filter.
    for (auto ch : juce::String ("K!v9x"))
        editor->keyPressed (juce::KeyPress ((int) ch, {}, ch));
    EXPECT_EQ (editor->getText(), "K!v9");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The return key is handled through the message loop, so the tree gets the text only after
    // some pumping.
    TestSupport::pumpUntil ([&] { return instrumentTree[IDs::uniqueCode].toString() == "K!v9"; });
    EXPECT_EQ (instrumentTree[IDs::uniqueCode].toString(), "K!v9");
}

// Only sample rows report their property; presses on layer and preset rows must leave the callback
// silent.
TEST_F (PropertiesMenuTest, PressingASampleRowReportsItsPropertyAndOtherRowsNothing)
{
    auto& m = make();
    juce::Array<juce::Identifier> clicked;
    m.onParameterClicked = [&] (const juce::Identifier& property) { clicked.add (property); };

    auto* loopEnd = row<NumericSliderRow> ("SAMPLE SETTINGS", "Loop End");
    ASSERT_NE (loopEnd, nullptr);
    auto& slider = loopEnd->getSlider();
    // The press lands on the slider inside the row, not on the row itself, and must still be
    // reported, exactly once.
    click (slider, slider.getLocalBounds().getCentre());
    EXPECT_EQ (clicked, juce::Array<juce::Identifier> (IDs::loopEnd));

    // Emptied so that the final check covers only the rows pressed from here on.
    clicked.clear();
    for (const auto& [section, name] :
         { std::pair{ "LAYER SETTINGS", "Layer Gain" }, std::pair{ "PRESET SETTINGS", "Glide Time" } })
    {
        auto* r = row (section, name);
        ASSERT_NE (r, nullptr);
        click (*r, { 5, 5 });
    }
    EXPECT_TRUE (clicked.isEmpty());
}

// The page has a PropertiesMenu of its own, so make() is not called. Calling the menu's callback
// directly stands in for a press on a row and checks that the page passes it on.
TEST_F (PropertiesMenuTest, ThePageFeedsItsPropertyPickFromTheMenu)
{
    juce::MidiKeyboardState keyboard;
    MappingEditor page (*instrument, keyboard);
    juce::Array<juce::Identifier> picked;
    page.onPropertyPicked = [&] (const juce::Identifier& property) { picked.add (property); };

    ASSERT_NE (page.getPropertiesMenu().onParameterClicked, nullptr);
    page.getPropertiesMenu().onParameterClicked (IDs::loopEnd);
    EXPECT_EQ (picked, juce::Array<juce::Identifier> (IDs::loopEnd));
}

// The button has two outcomes: with onResetFX set the menu only calls it and leaves the tree and
// history alone; without it the menu itself writes the reset as an undoable step.
TEST_F (PropertiesMenuTest, ResetFXGoesToTheOwnerWhenSetAndOtherwiseWritesTheDryPreset)
{
    auto& m = make();
    auto presetTree = instrument->getSelectedPreset()->getState();
    auto* reset = dynamic_cast<juce::Button*> (m.getChildComponent (2));
    ASSERT_NE (reset, nullptr);
    ASSERT_EQ (reset->getButtonText(), "Reset FX / Dry");

    // Switched on first so that the reset has something to switch off, and without the undo
    // manager so that canUndo() stays false.
    presetTree.setProperty (IDs::synthEnabled, true, nullptr);
    int calls = 0;
    m.onResetFX = [&] { ++calls; };
    const auto before = presetTree.toXmlString();
    reset->triggerClick();
    TestSupport::pumpUntil ([&] { return calls == 1; });
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (presetTree.toXmlString(), before);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    m.onResetFX = nullptr;
    reset->triggerClick();
    // Waits for the name of the undo step, which shows that the posted click has been handled.
    TestSupport::pumpUntil (
        [&] { return KUndoManager::getInstance()->getUndoDescription() == "Reset Sample Mapper FX"; });
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Reset Sample Mapper FX");
    EXPECT_FALSE ((bool) presetTree[IDs::synthEnabled]);
}
} // namespace

// Files hold numbers as text, older ones as doubles: the choice holding the same number shows,
// whatever its type; a number no choice holds, or no number, shows none.
TEST_F (PropertiesMenuTest, ChoiceRowsSelectTheChoiceHoldingTheStoredNumber)
{
    make();
    auto presetTree = instrument->getSelectedPreset()->getState();
    // Finds the row anew on each call, as a rebuild may have replaced it. "(no row)" keeps a
    // missing row apart from a box with nothing selected, whose text is empty.
    const auto shown = [this] (const char* name)
    {
        auto* choice = row<juce::ChoicePropertyComponent> ("PRESET SETTINGS", name);
        auto* box =
            choice != nullptr ? dynamic_cast<juce::ComboBox*> (choice->getChildComponent (0)) : nullptr;
        return box != nullptr ? box->getText() : juce::String ("(no row)");
    };
    const auto storeAndWait = [&] (const juce::Identifier& property, const juce::var& stored,
                                   const char* name, const char* expected)
    {
        // The box follows the tree through the message loop, so the text is polled; the result
        // tells whether it appeared in time.
        presetTree.setProperty (property, stored, nullptr);
        return TestSupport::pumpUntil ([&] { return shown (name) == expected; });
    };

    struct Case
    {
        juce::var stored;
        const char* pitchBend;  // stores 0.0 .. 12.0
        const char* voiceCount; // stores 1 .. 32
    };
    // "0.0" is a pitch bend choice but lies below the lowest voice count. "2.5" must not be
    // rounded to 2, and "x" must show nothing even though reading it as a number would give 0,
    // which is a pitch bend choice.
    const Case cases[] = {
        { 2, "2", "2" },    { 2.0, "2", "2" }, { "2.0", "2", "2" }, { "4.0", "4", "4" },
        { "0.0", "0", "" }, { "2.5", "", "" }, { "x", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("stored " + c.stored.toString());
        // Both rows first go to 7, which no case expects. Several cases in turn expect "2", so
        // without this step the text left by the previous case would pass before the row had
        // reacted.
        ASSERT_TRUE (storeAndWait (IDs::pitchBendRange, 7, "Pitch Bend Range", "7"));
        ASSERT_TRUE (storeAndWait (IDs::numVoices, 7, "Number of Voices", "7"));

        // The result is ignored because the checks below compare the text again and report what
        // was shown if the wait ran out.
        storeAndWait (IDs::pitchBendRange, c.stored, "Pitch Bend Range", c.pitchBend);
        storeAndWait (IDs::numVoices, c.stored, "Number of Voices", c.voiceCount);
        EXPECT_EQ (shown ("Pitch Bend Range"), c.pitchBend);
        EXPECT_EQ (shown ("Number of Voices"), c.voiceCount);
    }
}
