/*
 * Checks how the GUI canvas turns a project ValueTree into component bounds, modes, pictures,
 * selection and layer names, and what it writes back into that tree. The usual path is to put
 * nodes into the shared GUI tree, build the view over it, make one call on the view, then read the
 * bounds, the tree or the undo history. The nodes go in before the view is built, so it finds them
 * on construction. Undo history and the assets folder provider outlive a single test, which is why
 * the fixture resets both. The engine test goes another way and drives a whole MainComponent with
 * a project of its own.
 */
#include "App/MainComponent.h"
#include "Canvas/GUIView.h"

#include "../App/FakeAppDialogs.h"
#include "TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Properties are written without an undo manager, so building a node leaves nothing to undo. The
// list is applied after compIndex, so an entry for compIndex in it would win over the argument.
juce::ValueTree modesTestNode (const juce::Identifier& type, int compIndex,
                               std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree node (type);
    node.setProperty (IDs::compIndex, compIndex, nullptr);

    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);

    return node;
}

juce::File modesWritePng (const juce::File& file, int w, int h)
{
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream on an existing file starts writing at its end, so a file left from
    // an earlier run has to go first or the new PNG would land behind the old bytes.
    file.deleteFile();

    // The last argument clears the image, so the picture is fully transparent; the tests tell
    // pictures apart by size, not by content.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        ADD_FAILURE() << "could not write " << file.getFullPathName();

    return file;
}

// project and gui are handles to one shared tree: a change made through gui, or through a node
// returned by add(), is what the canvas sees. gui is taken from project, so the order of these two
// members matters.
struct CanvasModesTest : ::testing::Test
{
    juce::ValueTree project = createBlankProjectRoot();
    juce::ValueTree gui = project.getChildWithName (IDs::GUI);
    std::unique_ptr<GUIView> canvas;

    // The undo manager is one instance for the whole test program, so steps left by another test
    // would otherwise show up in the canUndo() checks here.
    void SetUp() override { KUndoManager::getInstance()->clearUndoHistory(); }

    void TearDown() override
    {
        // The canvas goes first, while the provider and the tree it was built with are still in
        // place; only then are the global settings put back.
        canvas.reset();
        setGuiAssetsFolderProvider ({});
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Returns a handle to the node now in the tree, not a copy, so a test can later read through
    // it what the canvas changed.
    juce::ValueTree add (juce::ValueTree node)
    {
        gui.appendChild (node, nullptr);
        return node;
    }

    void makeCanvas()
    {
        canvas = std::make_unique<GUIView> (project, nullptr);
        // A component starts out at 0 x 0, so this size change makes JUCE call resized(), and the
        // canvas gets its first layout here.
        canvas->setSize (800, 600);
    }

    // Needs makeCanvas() first, since canvas is null until then.
    juce::Component* designOf (const juce::ValueTree& node)
    {
        return canvas->getDesigns().findComponentForNode (node);
    }
};
} // namespace

TEST_F (CanvasModesTest, LayoutTakesEachNodesBoundsByItsKindsRules)
{
    struct Case
    {
        const char* what;
        juce::Identifier type;
        // An initializer_list does not own its elements. Brace-initialising this aggregate keeps
        // the backing arrays alive as long as the cases array; giving Case a constructor would end
        // that and leave the lists dangling.
        std::initializer_list<std::pair<juce::Identifier, juce::var>> properties;
        juce::Rectangle<int> expected;
    };

    // The short keys w and h win when present, even at 0: w 0 with width 120 gives 0. When they
    // are missing, a knob falls back to width and height, so width 120 with h 30 gives 120 x 30.
    // Both LED kinds skip that fallback and use 24: width 100 alone gives 24 x 24, and w 30 with
    // height 90 gives 30 x 24. A missing x or y counts as 0.
    const Case cases[] = {
        { "w missing: width",
          IDs::KNOB,
          { { IDs::x, 5 }, { IDs::y, 6 }, { IDs::width, 120 }, { IDs::h, 30 } },
          { 5, 6, 120, 30 } },
        { "w of 0 stays 0",
          IDs::KNOB,
          { { IDs::x, 5 }, { IDs::w, 0 }, { IDs::width, 120 }, { IDs::height, 40 } },
          { 5, 0, 0, 40 } },
        { "nothing given", IDs::FADER, {}, { 0, 0, 0, 0 } },
        { "LED without size",
          IDs::LED,
          { { IDs::x, 10 }, { IDs::y, 20 }, { IDs::width, 100 } },
          { 10, 20, 24, 24 } },
        { "Led with w only",
          IDs::Led,
          { { IDs::x, 10 }, { IDs::w, 30 }, { IDs::height, 90 } },
          { 10, 0, 30, 24 } },
        { "panel without index",
          IDs::PanelContainer,
          { { IDs::x, 40 }, { IDs::y, 50 }, { IDs::w, 200 }, { IDs::h, 100 } },
          { 40, 50, 200, 100 } },
        { "toolbar",
          IDs::PluginToolbar,
          { { IDs::x, 0 }, { IDs::y, 300 }, { IDs::w, 400 }, { IDs::h, 36 } },
          { 0, 300, 400, 36 } },
    };

    std::vector<juce::ValueTree> nodes;
    int compIndex = 1;

    // Nodes are stored in the order of the cases, so one index serves both in the loop below, and
    // compIndex runs from 1 without repeats.
    for (const auto& c : cases)
        nodes.push_back (add (modesTestNode (c.type, compIndex++, c.properties)));

    makeCanvas();

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        SCOPED_TRACE (cases[i].what);
        auto* design = designOf (nodes[i]);
        // Stops the test on a missing design, since the next line dereferences it.
        ASSERT_NE (design, nullptr);
        EXPECT_EQ (design->getBounds(), cases[i].expected);
    }
}

TEST_F (CanvasModesTest, LayoutLeavesBrowsersAndSequencersWhereTheyAreAndMarksTheBackgroundStale)
{
    const auto geometry = std::initializer_list<std::pair<juce::Identifier, juce::var>>{
        { IDs::x, 10 }, { IDs::y, 10 }, { IDs::w, 300 }, { IDs::h, 200 }
    };
    // These three kinds carry the same geometry as the knob, so the differing results below come
    // from the kind alone and not from missing bounds.
    const juce::ValueTree unplaced[] = { add (modesTestNode (IDs::ASSETBROWSER, 1, geometry)),
                                         add (modesTestNode (IDs::StepSequencer, 2, geometry)),
                                         add (modesTestNode (IDs::PatternGrid, 3, geometry)) };
    auto knob = add (modesTestNode (IDs::KNOB, 4, geometry));
    makeCanvas();

    // Differs from the stored 10, 10, 300, 200 in position and size, so a design that was laid out
    // again can't be mistaken for one left alone.
    const juce::Rectangle<int> elsewhere (400, 300, 50, 40);

    for (const auto& node : unplaced)
        designOf (node)->setBounds (elsewhere);

    designOf (knob)->setBounds (elsewhere);
    // Rendering clears the dirty flag. Without this the check at the end could pass on a flag that
    // was set before resized() ran.
    canvas->renderAdjustedBackground();
    ASSERT_FALSE (canvas->getMirror().isAdjustedBackgroundDirty());

    // Called directly because setting the same 800 x 600 again would not trigger a layout.
    canvas->resized();

    for (const auto& node : unplaced)
        EXPECT_EQ (designOf (node)->getBounds(), elsewhere) << node.getType().toString();

    EXPECT_EQ (designOf (knob)->getBounds(), juce::Rectangle<int> (10, 10, 300, 200));
    EXPECT_TRUE (canvas->getMirror().isAdjustedBackgroundDirty());
}

TEST_F (CanvasModesTest, TestModeListsTheTestOnlyItemsUntilItEnds)
{
    auto dropDown =
        add (modesTestNode (IDs::DROPDOWN, 1, { { IDs::presetType, 1 }, { IDs::w, 120 }, { IDs::h, 24 } }));
    auto hiddenPanel = add (modesTestNode (
        IDs::PanelContainer, 2, { { IDs::panelId, "fx" }, { IDs::visible, false }, { IDs::w, 90 } }));
    makeCanvas();

    // Every rebuild makes the inner box anew.
    const auto placeholderShown = [this]
    {
        // Index 0 is enough as the test adds a single drop-down. The box is fetched on each call;
        // a pointer kept across a mode change could dangle.
        auto* box = canvas->getDesigns().dropDowns[0]->getDropDown();
        return box != nullptr && box->getNumItems() == 1 &&
               box->getItemText (0) == "FX Presets (Test Mode Only)";
    };

    EXPECT_TRUE (placeholderShown());
    EXPECT_TRUE (designOf (hiddenPanel)->isVisible()); // a ghost in design mode

    // The second pass keeps preview on after test mode ends. The placeholder returns in both
    // passes, but the hidden panel reappears only without preview, hence the "! preview" below.
    for (const bool preview : { false, true })
    {
        SCOPED_TRACE (preview ? "with preview" : "without preview");
        canvas->setPreviewMode (preview);
        canvas->setTestMode (true);
        EXPECT_FALSE (placeholderShown());
        EXPECT_FALSE (designOf (hiddenPanel)->isVisible());

        canvas->setTestMode (false);
        EXPECT_TRUE (placeholderShown());
        EXPECT_EQ (designOf (hiddenPanel)->isVisible(), ! preview);
    }

    juce::ignoreUnused (dropDown);
}

TEST_F (CanvasModesTest, TestModeMakesTheEngineFollowTheSelectedPreset)
{
    // Declared before main, so it is destroyed after the component that was handed a reference to
    // it.
    FakeAppDialogs dialogs;
    MainComponent main (createBlankProjectRoot(), nullptr, dialogs);
    // With the device closed no audio callback runs while the test stores and reads engineMode.
    main.getDeviceManager().closeAudioDevice();

    auto* designer = main.getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    ASSERT_NE (designer->getGUIView(), nullptr);

    auto& engine = *main.getAudioModuleManager();
    auto* preset = engine.getSamplerProcessor().getSelectedPreset();
    ASSERT_NE (preset, nullptr);

    struct Case
    {
        bool hybrid, synth;
        int mode;
    };

    // 3 (Effects) stands for "not set by the canvas".
    for (const auto& c :
         { Case{ true, false, 2 }, Case{ true, true, 2 }, Case{ false, true, 1 }, Case{ false, false, 0 } })
    {
        SCOPED_TRACE ("hybrid " + juce::String ((int) c.hybrid) + ", synth " + juce::String ((int) c.synth));
        preset->getState().setProperty (IDs::toggleHybridMode, c.hybrid, nullptr);
        preset->getState().setProperty (IDs::synthEnabled, c.synth, nullptr);

        // Resetting to 3 for each case keeps a value from the case before from passing as a fresh
        // result. Preview alone must leave it at 3; only turning on test mode replaces it.
        engine.engineMode.store (3);
        designer->setPreviewToggle (true);
        EXPECT_EQ (engine.engineMode.load(), 3);

        designer->setTestModeToggle (true);
        EXPECT_EQ (engine.engineMode.load(), c.mode);

        // Leaving test mode keeps the engine where it is.
        engine.engineMode.store (3);
        designer->setTestModeToggle (false);
        designer->setPreviewToggle (false);
        EXPECT_EQ (engine.engineMode.load(), 3);
    }

    // Both properties missing count as false.
    preset->getState().removeProperty (IDs::toggleHybridMode, nullptr);
    preset->getState().removeProperty (IDs::synthEnabled, nullptr);
    // The last case also ended with both flags off, so the 3 is needed again to prove that the 0
    // was written by this switch to test mode.
    engine.engineMode.store (3);
    designer->setTestModeToggle (true);
    EXPECT_EQ (engine.engineMode.load(), 0);
    designer->setTestModeToggle (false);
}

TEST_F (CanvasModesTest, BackgroundComesFromTheAssetDefaultOrPathAndAMovedFileRelinks)
{
    const auto assets = TestSupport::freshFolder ("modes-assets");
    // The lambda holds its own copy of the folder, so the provider doesn't depend on this test's
    // locals; TearDown replaces it with an empty one.
    setGuiAssetsFolderProvider ([assets] { return assets; });
    const auto backgrounds = assets.getChildFile ("Backgrounds");
    // The pictures are 30, 50 and 70 wide, so the width of the loaded background tells which file
    // it came from.
    modesWritePng (backgrounds.getChildFile ("default_bg.png"), 30, 20);
    const auto moved = modesWritePng (backgrounds.getChildFile ("Stage.png"), 50, 40);
    const auto elsewhere =
        modesWritePng (TestSupport::freshFolder ("modes-elsewhere").getChildFile ("Own.png"), 70, 60);
    // Nothing is written here. Only the file name matches the picture in the Backgrounds folder,
    // which is what makes the relink possible.
    const auto gone = TestSupport::testHome().getChildFile ("modes-gone").getChildFile ("Stage.png");

    struct Case
    {
        const char* what;
        juce::String name, path;
        int expectedWidth; // 0: no picture
        juce::String expectedPath;
    };

    // With name "Stage" and a path that no longer exists, the canvas finds Stage.png in
    // Backgrounds, shows the 50 wide picture and writes its path into the tree. "Lost" has no
    // counterpart there, so there is no picture and the stored path stays as it was. That case
    // runs right after one with a picture, so it also shows that the old background is dropped.
    const Case cases[] = {
        { "default_bg ignores the path", "default_bg", elsewhere.getFullPathName(), 30,
          elsewhere.getFullPathName() },
        { "an existing path", "Own", elsewhere.getFullPathName(), 70, elsewhere.getFullPathName() },
        { "a moved file relinks", "Stage", gone.getFullPathName(), 50, moved.getFullPathName() },
        { "a moved file from Windows", "Stage", "C:\\Art\\Stage.png", 50, moved.getFullPathName() },
        { "nothing of that name", "Lost", gone.getSiblingFile ("Lost.png").getFullPathName(), 0,
          gone.getSiblingFile ("Lost.png").getFullPathName() },
        { "no path", "", "", 0, "" },
    };

    makeCanvas();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        gui.setProperty (IDs::bgImageName, c.name, nullptr);
        gui.setProperty (IDs::bgImagePath, c.path, nullptr);
        // Emptied just before the load, so anything undoable afterwards must come from
        // loadBackgroundImage().
        KUndoManager::getInstance()->clearUndoHistory();

        canvas->loadBackgroundImage();

        const auto& background = canvas->getBackgroundImage();
        EXPECT_EQ (background.isValid() ? background.getWidth() : 0, c.expectedWidth);
        EXPECT_EQ (gui[IDs::bgImagePath].toString(), c.expectedPath);
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo()); // the relink is no user edit
    }

    // A selected image asset wins over both, as a copy of its own.
    juce::Image asset (juce::Image::ARGB, 12, 8, true);
    canvas->getModes().setSelectedImageAsset (asset);
    // By name this would give the 30 wide default picture; the 12 x 8 result shows that the
    // selected asset takes precedence.
    gui.setProperty (IDs::bgImageName, "default_bg", nullptr);
    canvas->loadBackgroundImage();
    EXPECT_EQ (canvas->getBackgroundImage().getBounds(), asset.getBounds());
    // juce::Image copies share their pixels unless duplicated. If the canvas held such a shared
    // copy, this red pixel would show up in its background; alpha 0 means it kept the cleared
    // original.
    asset.setPixelAt (0, 0, juce::Colours::red);
    EXPECT_EQ (canvas->getBackgroundImage().getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (CanvasModesTest, TabAndShiftTabWalkThePositiveComponentNumbers)
{
    // Out of child order, with a repeated number and a component numbered 0.
    for (const auto index : { 7, 3, 0, 5, 3 })
        add (modesTestNode (IDs::KNOB, index, { { IDs::w, 20 }, { IDs::h, 20 } }));

    makeCanvas();

    // The canvas renumbers its components; write the numbers back for the walk.
    const auto components = getComponentNodes (gui);
    int i = 0;

    for (const auto index : { 7, 3, 0, 5, 3 })
        components[i++].setProperty (IDs::compIndex, index, nullptr);

    // Hands the key straight to the canvas, so the walk doesn't depend on keyboard focus or a
    // window.
    const auto press = [this] (bool shift)
    {
        return canvas->keyPressed (juce::KeyPress (
            juce::KeyPress::tabKey, shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0));
    };

    struct Start
    {
        bool shift;
        int expected;
    };

    // Nothing selected and selectedComp 0: Tab takes the smallest, Shift+Tab the largest.
    for (const auto& start : { Start{ false, 3 }, Start{ true, 7 } })
    {
        // Both the selection and the selectedComp property are reset, so that neither leaves a
        // starting point for the walk.
        canvas->getSelection().clear();
        gui.setProperty (IDs::selectedComp, 0, nullptr);
        EXPECT_TRUE (press (start.shift));
        EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ start.expected }));
    }

    // A full round each way never reaches 0.
    juce::Array<int> forward, backward;

    // Starts from 7, where the last Shift+Tab above ended, so the first Tab wraps to 3, then 5, 7
    // and 3 again. The backward round starts from that 3 and wraps to 7. The number 3 is used
    // twice but visited once per round.
    for (int step = 0; step < 4; ++step)
    {
        press (false);
        forward.add (canvas->getSelection().getLast());
    }

    for (int step = 0; step < 4; ++step)
    {
        press (true);
        backward.add (canvas->getSelection().getLast());
    }

    EXPECT_EQ (forward, juce::Array<int> ({ 3, 5, 7, 3 }));
    EXPECT_EQ (backward, juce::Array<int> ({ 7, 5, 3, 7 }));
}

TEST_F (CanvasModesTest, LayerNameFollowsTheTrimmedComponentName)
{
    auto layers = gui.getChildWithName (IDs::LAYERS);
    layers.appendChild (
        juce::ValueTree (IDs::LAYER, { { IDs::layerID, "layer_k" }, { IDs::layerName, "Knob 1" } }), nullptr);
    auto knob = add (modesTestNode (IDs::KNOB, 1, { { IDs::layerID, "layer_k" }, { IDs::name, "Knob 1" } }));
    makeCanvas();
    // Looks the layer up anew on each call, because a rename moves it into a group and undo
    // changes the tree again.
    const auto layer = [this] { return findLayerById (gui, "layer_k"); };

    // The kind's default name leaves the layer where it is.
    KUndoManager::getInstance()->clearUndoHistory();
    canvas->syncLayerName (knob);
    EXPECT_EQ (layer()[IDs::layerName].toString(), "Knob 1");
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // syncLayerName() adds its changes to the transaction that is open, so the single undo() below
    // takes back the layer's new name together with the component's.
    beginUndoTransaction ("Rename");
    knob.setProperty (IDs::name, "  Cutoff  ", KUndoManager::getInstance());
    canvas->syncLayerName (knob);

    EXPECT_EQ (layer()[IDs::layerName].toString(), "Cutoff");
    EXPECT_TRUE (layer().getParent().hasType (IDs::LAYERGROUP));
    EXPECT_EQ (layer().getParent()[IDs::layerName].toString(), "Cutoff");

    KUndoManager::getInstance()->undo();
    EXPECT_EQ (layer()[IDs::layerName].toString(), "Knob 1");

    // A bookkeeping node is no component.
    auto images = gui.getChildWithName (IDs::IMAGES);
    // The images node gets the knob's layer ID and a new name, so only its kind can keep the layer
    // from being renamed.
    images.setProperty (IDs::layerID, "layer_k", nullptr);
    images.setProperty (IDs::name, "Images", nullptr);
    canvas->syncLayerName (images);
    EXPECT_EQ (layer()[IDs::layerName].toString(), "Knob 1");
}

TEST_F (CanvasModesTest, ReplacingAnAssetRewritesEveryReferenceBelowTheNode)
{
    // The file name without its extension becomes the new image name, here "Chrome v2", while path
    // properties get the full path.
    const juce::String newPath =
        TestSupport::testHome().getChildFile ("art").getChildFile ("Chrome v2.png").getFullPathName();
    auto knob = add (modesTestNode (
        IDs::KNOB, 1, { { IDs::stripImageName, "Chrome" }, { IDs::stripImagePath, "/old/Chrome.png" } }));
    auto otherKnob = add (modesTestNode (
        IDs::KNOB, 2, { { IDs::stripImageName, "chrome" }, { IDs::stripImagePath, "/old/chrome.png" } }));
    auto bothImages = add (modesTestNode (IDs::BUTTON, 3,
                                          { { IDs::onImageName, "Chrome" },
                                            { IDs::onImagePath, "/old/a.png" },
                                            { IDs::offImageName, "Chrome" },
                                            { IDs::offImagePath, "/old/b.png" } }));
    // Each image pair is matched by its own name: only the off pair refers to "Chrome", so the on
    // pair must stay "Lit".
    auto offOnly = add (modesTestNode (IDs::BUTTON, 4,
                                       { { IDs::onImageName, "Lit" },
                                         { IDs::onImagePath, "/old/Lit.png" },
                                         { IDs::offImageName, "Chrome" },
                                         { IDs::offImagePath, "/old/b.png" } }));
    auto image = add (modesTestNode (IDs::STATICIMAGE, 5,
                                     { { IDs::staticImageName, "Chrome" }, { IDs::assetName, "Chrome" } }));
    // Has a name but no path property; the replacement has to add the path, not just overwrite
    // one.
    auto pad = add (modesTestNode (IDs::DRUMPAD, 6, { { IDs::drumImageName, "Chrome" } }));
    // Deeper down and on a kind without image pairs.
    juce::ValueTree nested (IDs::TAB, { { IDs::assetName, "Chrome" }, { IDs::stripImageName, "Chrome" } });
    auto container = add (modesTestNode (IDs::TABBEDCONTAINER, 7, {}));
    juce::ValueTree tabs (IDs::TABS);
    tabs.appendChild (nested, nullptr);
    container.appendChild (tabs, nullptr);
    makeCanvas();

    // A deep copy, taken after the canvas is built because building it renumbers components. It
    // must hold exactly the state that one undo returns to.
    const auto before = gui.createCopy();
    KUndoManager::getInstance()->clearUndoHistory();
    beginUndoTransaction ("Global Asset Replacement: Chrome");
    canvas->replaceAssetReferences (gui, "Chrome", newPath);

    EXPECT_EQ (knob[IDs::stripImageName].toString(), "Chrome v2");
    EXPECT_EQ (knob[IDs::stripImagePath].toString(), newPath);
    EXPECT_EQ (otherKnob[IDs::stripImageName].toString(), "chrome"); // names compare exactly
    EXPECT_EQ (bothImages[IDs::onImageName].toString(), "Chrome v2");
    EXPECT_EQ (bothImages[IDs::onImagePath].toString(), newPath);
    EXPECT_EQ (bothImages[IDs::offImageName].toString(), "Chrome v2");
    EXPECT_EQ (bothImages[IDs::offImagePath].toString(), newPath);
    EXPECT_EQ (offOnly[IDs::onImageName].toString(), "Lit");
    EXPECT_EQ (offOnly[IDs::offImageName].toString(), "Chrome v2");
    EXPECT_EQ (image[IDs::staticImageName].toString(), "Chrome v2");
    EXPECT_EQ (image[IDs::staticImagePath].toString(), newPath);
    EXPECT_EQ (image[IDs::assetName].toString(), newPath); // the full path, not the name
    EXPECT_EQ (pad[IDs::drumImagePath].toString(), newPath);
    EXPECT_EQ (nested[IDs::assetName].toString(), newPath);
    EXPECT_EQ (nested[IDs::stripImageName].toString(), "Chrome"); // not a knob

    KUndoManager::getInstance()->undo();
    EXPECT_TRUE (gui.isEquivalentTo (before));

    // The designs' "Replace Image/Asset" goes through the global replacement: one step of its own,
    // after whatever came before; nothing for an empty name or file.
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();
    beginUndoTransaction ("Earlier edit");
    // Gives the earlier transaction some content, so it is a real step that the replacement could
    // wrongly merge with.
    gui.setProperty (IDs::guiW, 900, undo);
    canvas->replaceAssetGlobally ({}, juce::File (newPath));
    canvas->replaceAssetGlobally ("Chrome", juce::File());
    EXPECT_EQ (undo->getUndoDescription(), "Earlier edit");

    // Finds "Chrome" again only because the undo above restored the old references.
    canvas->replaceAssetGlobally ("Chrome", juce::File (newPath));
    EXPECT_EQ (undo->getUndoDescription(), "Global Asset Replacement: Chrome");
    EXPECT_EQ (knob[IDs::stripImagePath].toString(), newPath);
    EXPECT_EQ (pad[IDs::drumImagePath].toString(), newPath);

    // Takes back the replacement alone: the old strip path returns while guiW keeps 900 from the
    // earlier edit.
    undoLastTransaction();
    EXPECT_EQ (knob[IDs::stripImagePath].toString(), "/old/Chrome.png");
    EXPECT_EQ ((int) gui[IDs::guiW], 900);
}
