/*
 * Drives the FX page over a small project and reads the result off its property panel. Four routes
 * fill that panel: a section key, an item of the module browser, a selectedComp change in the GUI
 * or instrument tree, and the canvas's callbacks. Some tests then edit a row to see which tree the
 * value reaches. The page is built on an engine's parameters and an optional designer, and both
 * have to outlive it.
 */
#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Common/Services/EditorPanelPaint.h"
#include "Designer/GUIDesigner.h"
#include "FXEditor/FXEditor.h"

#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{
/** A blank project of one preset ("One") played by a real engine; the page is made on demand,
    with or without a designer over the project's GUI tree. */
class FXEditorPage : public ::testing::Test
{
protected:
    // Swaps the blank project's presets for exactly one, so the selected preset is known. Nothing
    // here goes through the undo manager.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        root = createBlankProjectRoot();
        instrumentTree = root.getChildWithName (IDs::INSTRUMENT);
        instrumentTree.removeAllChildren (nullptr);
        instrumentTree.appendChild (createDefaultPresetState ("One"), nullptr);
        instrumentTree.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    }

    // The page is given the designer and the engine's parameters, and the designer those same
    // parameters, so they go in this order. The history is cleared last, once none of them is left
    // to add to it.
    void TearDown() override
    {
        page = nullptr;
        designer = nullptr;
        engine = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Creates the engine on first use, so a test can still change instrumentTree beforehand, as
    // the one that appends a second preset does.
    InstrumentParameters& parameters()
    {
        if (engine == nullptr)
            engine = std::make_unique<AudioModuleManager> (instrumentTree);
        return engine->getSamplerProcessor().getInstrumentParameters();
    }

    // Looks the selection up on each call, so after a preset switch it returns a different tree.
    juce::ValueTree preset() { return parameters().getSelectedPreset()->getState(); }

    // Replaces any earlier page. The designer is made first because the page is given a bare
    // pointer to it.
    FXEditor& make (bool withDesigner = false)
    {
        if (withDesigner)
            designer = std::make_unique<GUIDesigner> (root, parameters(), false, keyboardState);
        page = std::make_unique<FXEditor> (parameters(), designer.get());
        page->setSize (600, 800);
        return *page;
    }

    // Needs a page already stored in the fixture.
    juce::StringArray sections() { return page->getPropertyPanel().getSectionNames(); }

    juce::ValueTree gui() { return root.getChildWithName (IDs::GUI); }

    // Members are destroyed in reverse order, so the trees and the keyboard state outlast what is
    // built on them.
    juce::ValueTree root, instrumentTree;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<GUIDesigner> designer;
    std::unique_ptr<FXEditor> page;
};

/** Every entry of the menu and its sub-menus as a "Top > Sub > Item" path. */
void fxPageMenuPaths (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& out)
{
    // A sub-menu's own entry is listed first, then its items, with its text added to their prefix.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        out.add (prefix + item.text);
        if (item.subMenu != nullptr)
            fxPageMenuPaths (*item.subMenu, prefix + item.text + " > ", out);
    }
}

// Looks for the parameter as the last part of a path, by display name alone or with its ID in
// brackets. The leading separator keeps a name from matching the tail of a longer one: "Mix" is
// not found in "FX > Dry Mix". It also means that a top-level entry does not count.
bool fxPageOffers (const juce::StringArray& paths, const char* id)
{
    const auto name = getParameterDisplayName (getParameterIndex (id));
    for (const auto& path : paths)
        if (path.endsWith (" > " + name) || path.endsWith (" > " + name + " (" + id + ")"))
            return true;
    return false;
}
} // namespace

TEST_F (FXEditorPage, OpensOnTheCompressorOfTheSelectedPresetShowingOnlyItsPanel)
{
    auto& fx = make();
    ASSERT_EQ (sections(), juce::StringArray ("COMPRESSOR"));
    EXPECT_TRUE (fx.getPropertyPanel().isSectionOpen (0));
    EXPECT_EQ (fx.getPropertyPanel().getName(), "FX Settings");

    auto* threshold = dynamic_cast<ThumbSliderPropertyComponent*> (findPropertyRow (fx, "Threshold"));
    ASSERT_NE (threshold, nullptr);
    // Sent synchronously, so the preset has the value by the next line.
    threshold->getSlider().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR ((double) preset()[IDs::compressorThreshold], -12.0, 1e-6);

    // The browser, the canvas and the button are made but never shown on the page.
    ASSERT_EQ (fx.getNumChildComponents(), 1);
    EXPECT_EQ (fx.getChildComponent (0), &fx.getPropertyPanel());
    EXPECT_TRUE (fx.getPropertyPanel().isVisible());
    EXPECT_EQ (fx.getSendButton().getButtonText(), "Send to Playground");
    EXPECT_EQ (fx.getPropertyPanel().getBounds(), fx.getLocalBounds());
    EXPECT_EQ (fx.getCanvas().getBounds(), fx.getLocalBounds());
    EXPECT_FALSE (fx.connectMode);
    EXPECT_TRUE (fx.pendingLinkID.isEmpty());

    // The page's own fill, where its panel leaves it uncovered.
    EXPECT_TRUE (fx.isOpaque());
    fx.getPropertyPanel().setVisible (false);
    // With the panel hidden, only the page's own painting is left. At scale 1 the pixel read below
    // is the centre of the 600 by 800 page.
    const auto image = fx.createComponentSnapshot (fx.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (300, 400), editorPanelBackground());
}

TEST_F (FXEditorPage, EachKeyShowsItsSectionsUnderTheirTitles)
{
    // The open flags are read by the position of a title, so a case needs one flag for each title.
    struct Case
    {
        const char* key;
        juce::StringArray titles;
        std::vector<bool> open;
    };

    const std::vector<Case> cases{
        { "COMP", { "COMPRESSOR" }, { true } },
        { "LIMITER", { "LIMITER" }, { true } },
        { "DRIVE", { "DRIVE & DISTORTION" }, { true } },
        { "CREATIVE_FX", { "LO-FI", "MODULATION", "SPACE", "STEREO TOOLS" }, { true, false, false, false } },
        { "BITCRUSHER", { "BIT CRUSHER" }, { true } },
        { "RINGMOD", { "RING MODULATOR" }, { true } },
        { "SHIMMER", { "SHIMMER" }, { true } },
        { "GRANULAR", { "GRANULAR TEXTURE" }, { true } },
        { "STEREO", { "STEREO WIDENER" }, { true } },
        { "FILTER", { "FILTER" }, { true } },
        { "EQ", { "EQUALIZER" }, { true } },
        { "CHORUS", { "CHORUS" }, { true } },
        { "PHASER", { "PHASER" }, { true } },
        { "FLANGER", { "FLANGER" }, { true } },
        { "TREMOLO", { "TREMOLO" }, { true } },
        { "AUTOPAN", { "AUTO-PAN" }, { true } },
        { "DELAY", { "DELAY" }, { true } },
        { "REVERB", { "REVERB" }, { true } },
        { "CONVREVERB", { "CONVOLUTION REVERB" }, { true } },
        { "VEQ", { "VISUAL EQ & SHAPING" }, { true } },
        { "MASTER", { "MASTER" }, { true } },
        // Exact case only; a key of no section empties the panel.
        { "comp", {}, {} },
        { "", {}, {} },
        { "GATE", {}, {} },
    };

    auto& fx = make();
    // The cases share one page, so what an earlier key showed must be gone by the next check; the
    // first empty result follows a filled MASTER panel.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        fx.showSectionProperties (c.key);
        ASSERT_EQ (sections(), c.titles);
        for (int i = 0; i < c.titles.size(); ++i)
            EXPECT_EQ (fx.getPropertyPanel().isSectionOpen (i), c.open[(size_t) i]) << i;
    }

    // The four of "CREATIVE_FX" are the bit crusher's, ring modulator's, shimmer's and width's.
    fx.showSectionProperties ("CREATIVE_FX");
    for (const auto& [title, row] :
         { std::pair{ "LO-FI", "Bits" }, std::pair{ "MODULATION", "Frequency" },
           std::pair{ "SPACE", "Feedback" }, std::pair{ "STEREO TOOLS", "Mono Bass" } })
        EXPECT_NE (findSectionRow (fx, title, row), nullptr) << title;
}

TEST_F (FXEditorPage, TheBrowserListsTheModulesAndAModuleItemShowsItsSection)
{
    auto& fx = make();
    auto& browserRoot = fx.getModuleBrowser().rootItem;

    const juce::StringArray categories{ "Dynamics",   "Drive & Color", "Creative FX", "Filter & EQ",
                                        "Modulation", "Time Effects",  "Master" };
    // Modules per category, in the order of the names above, 20 in all.
    const int counts[] = { 2, 2, 4, 3, 5, 3, 1 };
    ASSERT_EQ (browserRoot.getNumSubItems(), categories.size());
    juce::StringArray keys;
    for (int i = 0; i < categories.size(); ++i)
    {
        auto* category = dynamic_cast<ModuleTreeItem*> (browserRoot.getSubItem (i));
        ASSERT_NE (category, nullptr);
        EXPECT_EQ (category->name, categories[i]);
        EXPECT_TRUE (category->id.isEmpty());
        ASSERT_EQ (category->getNumSubItems(), counts[i]) << categories[i];
        for (int j = 0; j < category->getNumSubItems(); ++j)
            keys.add (dynamic_cast<ModuleTreeItem*> (category->getSubItem (j))->id);
    }
    // These IDs are keys for showSectionProperties(). CREATIVE_FX is not among them, so that
    // combined view has no item in the browser.
    EXPECT_EQ (keys.joinIntoString (" "),
               "COMP LIMITER DRIVE BITCRUSHER RINGMOD SHIMMER GRANULAR STEREO FILTER EQ "
               "VEQ CHORUS PHASER FLANGER TREMOLO AUTOPAN DELAY REVERB CONVREVERB MASTER");

    auto* timeEffects = browserRoot.getSubItem (5);
    // The second argument deselects the other items first. Item 0 of "Time Effects" is DELAY, and
    // the panel has to show it by the time the call returns.
    timeEffects->getSubItem (0)->setSelected (true, true);
    EXPECT_EQ (sections(), juce::StringArray ("DELAY"));

    // A category item carries no key: the panel keeps what it shows.
    timeEffects->setSelected (true, true);
    EXPECT_EQ (sections(), juce::StringArray ("DELAY"));
    ASSERT_NE (findSectionRow (fx, "DELAY", "Division"), nullptr);
}

TEST_F (FXEditorPage, WithoutAPresetOrADesignerThePanelStaysEmpty)
{
    // Without the engine, which would add a preset to an instrument that has none.
    instrumentTree.removeAllChildren (nullptr);
    // The page gets a reference to this local, so it must be let go before the test returns:
    // TearDown() runs when bare is already gone.
    InstrumentParameters bare (instrumentTree);
    ASSERT_EQ (bare.getSelectedPreset(), nullptr);
    page = std::make_unique<FXEditor> (bare, nullptr);
    auto& fx = *page;
    EXPECT_TRUE (sections().isEmpty());
    fx.showSectionProperties ("DELAY");
    EXPECT_TRUE (sections().isEmpty());

    // A selection in the instrument tree while the page has no designer leaves it empty too.
    page = nullptr;

    // A selection while the page has no designer: nothing to find the node in.
    make();
    // make() starts the engine on the emptied instrument, and the preset the engine adds is what
    // lets the compressor show.
    ASSERT_EQ (sections(), juce::StringArray ("COMPRESSOR"));
    instrumentTree.setProperty (IDs::selectedComp, 2, nullptr);
    EXPECT_TRUE (sections().isEmpty());
}

TEST_F (FXEditorPage, TheDesignersSelectionShowsTheNodeWithThatCompIndex)
{
    auto& fx = make (true);
    auto tree = gui();
    ASSERT_EQ (tree, designer->getGuiTree());

    // Components whose compIndex is not their position plus one.
    designer->addKnob (10, 20, "", "Cutoff");
    designer->addButton (40, 60, "", "Bypass");
    juce::ValueTree button;
    // Found by type, so the test does not depend on where the designer inserts it.
    for (const auto& child : tree)
        if (child.hasType (IDs::BUTTON))
            button = child;
    ASSERT_TRUE (button.isValid());
    // At the front but with compIndex 7, the button is found by a lookup that reads compIndex and
    // missed by one that counts positions.
    tree.moveChild (tree.indexOf (button), 0, nullptr);
    button.setProperty (IDs::compIndex, 7, nullptr);
    // Counting positions would take child 6 for index 7, so with the button there the test could
    // not tell the two lookups apart.
    ASSERT_NE (tree.indexOf (button), 6);
    ASSERT_EQ ((int) button[IDs::guiType], 3);

    tree.setProperty (IDs::selectedComp, 7, nullptr);
    // The title starts with the node's guiType, 3 for this button.
    ASSERT_EQ (sections(), juce::StringArray ("3 - PROPERTIES"));
    EXPECT_TRUE (fx.getPropertyPanel().isSectionOpen (0));
    auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (findPropertyRow (fx, "Control Link"));
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->guiComponentID, "comp_7");
    EXPECT_EQ (link->connectionManager, &fx.getConnectionManager());

    // The rows edit the node itself, through the undo manager.
    auto* x = dynamic_cast<juce::TextPropertyComponent*> (findPropertyRow (fx, "X"));
    ASSERT_NE (x, nullptr);
    x->setText ("123");
    // Compared as text, so it does not matter whether the row stores X as a string or a number.
    EXPECT_EQ (button[IDs::x].toString(), "123");
    EXPECT_TRUE (KUndoManager::getInstance()->canUndo());

    // No node of that index; then nothing selected: the compressor.
    tree.setProperty (IDs::selectedComp, 99, nullptr);
    EXPECT_TRUE (sections().isEmpty());
    // The panel was emptied by 99 just before, so the compressor's return is the work of this 0.
    tree.setProperty (IDs::selectedComp, 0, nullptr);
    EXPECT_EQ (sections(), juce::StringArray ("COMPRESSOR"));
}

TEST_F (FXEditorPage, TheControlSectionOffersChoiceParametersOnly)
{
    auto& fx = make();
    juce::ValueTree control ("CanvasComponent");
    // These rows are handed to no panel, so the OwnedArray has to delete them.
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (fx.createControlPropertiesSection (control));

    juce::StringArray names;
    for (auto* row : rows)
        names.add (row->getName());
    EXPECT_EQ (names, juce::StringArray ({ "X", "Y", "Width", "Height", "Control Link" }));

    auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (rows[4]);
    ASSERT_NE (link, nullptr);
    // The tree has no compIndex, and a missing property reads as 0.
    EXPECT_EQ (link->guiComponentID, "comp_0");

    juce::StringArray paths;
    fxPageMenuPaths (link->buildMenu(), {}, paths);
    for (const auto* choice : { "filterType", "delayDivision", "convReverbIR" })
        EXPECT_TRUE (fxPageOffers (paths, choice)) << choice;
    // Plain numbers and switches must be absent from the menu, or the control could be linked to a
    // parameter without a list of choices.
    for (const auto* other : { "filterCutoff", "driveOnOff", "reverbMix" })
        EXPECT_FALSE (fxPageOffers (paths, other)) << other;
}

TEST_F (FXEditorPage, TheCanvasReportsDriveThePanel)
{
    auto& fx = make();
    auto& canvas = fx.getCanvas();

    // Adding is enough to bring up the new component's section; the test selects nothing by hand.
    canvas.addComponent ("Knob", "Cutoff Knob");
    ASSERT_EQ (canvas.getPlacedComponents().size(), 1);
    const auto* placed = canvas.getPlacedComponents().getFirst();
    ASSERT_EQ (sections(), juce::StringArray ("Knob - PROPERTIES"));

    auto* x = dynamic_cast<juce::TextPropertyComponent*> (findPropertyRow (fx, "X"));
    auto* width = dynamic_cast<juce::TextPropertyComponent*> (findPropertyRow (fx, "Width"));
    ASSERT_NE (x, nullptr);
    ASSERT_NE (width, nullptr);
    // The expected numbers come from the placed component, so the test holds wherever the canvas
    // puts it.
    EXPECT_EQ (x->getText(), juce::String (placed->getX()));
    EXPECT_EQ (width->getText(), juce::String (placed->getWidth()));
    auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (findPropertyRow (fx, "Control Link"));
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->guiComponentID, "comp_0");

    // Clearing the selection goes back to the compressor.
    canvas.selectComponent (nullptr);
    EXPECT_EQ (sections(), juce::StringArray ("COMPRESSOR"));
    // The callback is called by hand with null, and the panel must stay on the compressor.
    canvas.onComponentAdded (nullptr);
    EXPECT_EQ (sections(), juce::StringArray ("COMPRESSOR"));
}

TEST_F (FXEditorPage, AShownSectionKeepsEditingThePresetItWasBuiltFor)
{
    // Appended before make(), so the engine is built with both presets.
    instrumentTree.appendChild (createDefaultPresetState ("Two"), nullptr);
    auto& fx = make();
    // A handle on preset "One", which stays with that node when the selection moves on.
    auto first = preset();
    fx.showSectionProperties ("MASTER");

    parameters().setSelectedPresetIndex (1);
    ASSERT_NE (preset(), first);

    auto* gain = dynamic_cast<ThumbSliderPropertyComponent*> (findPropertyRow (fx, "Master Gain"));
    ASSERT_NE (gain, nullptr);
    // The row was built for "One", so -6 goes there although "Two" is now selected, and "Two"
    // keeps its 0.
    gain->getSlider().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR ((double) first[IDs::gain], -6.0, 1e-6);
    EXPECT_NEAR ((double) preset()[IDs::gain], 0.0, 1e-6);
}

TEST_F (FXEditorPage, ADestroyedPageListensToNeitherTree)
{
    make (true);
    auto tree = gui();

    // The page in storage of its own, overwritten once it is gone: a tree that still called it
    // would jump through the overwritten bytes.
    alignas (FXEditor) unsigned char storage[sizeof (FXEditor)];
    // Placement new builds the page in the aligned buffer, which stays valid memory after the page
    // is gone and can therefore be overwritten.
    auto* probe = new (storage) FXEditor (parameters(), designer.get());
    tree.setProperty (IDs::selectedComp, 5, nullptr);
    // Index 5 matches no node, and the emptied panel shows that the probe was listening before it
    // is destroyed.
    EXPECT_TRUE (probe->getPropertyPanel().getSectionNames().isEmpty());
    // An object made by placement new is not deleted, so its destructor is called by hand; it has
    // to take the page off both trees.
    probe->~FXEditor();
    std::memset (storage, 0xff, sizeof (storage));

    instrumentTree.setProperty (IDs::selectedComp, 3, nullptr);
    // A tree calls its listeners when a value changes, and 5 to 0 is a change, so a probe still
    // registered would be called here.
    tree.setProperty (IDs::selectedComp, 0, nullptr);
    EXPECT_EQ (sections(), juce::StringArray ("COMPRESSOR")) << "the fixture's page still listens";
}
