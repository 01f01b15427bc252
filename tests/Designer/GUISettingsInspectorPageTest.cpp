/*
 * Checks the GUI settings rows of the inspector: their order, what edits write and how a loaded
 * background resizes the design. Two tests work on rows built straight over a bare GUI node; the
 * third opens a full designer and finds the loader row in its inspector, to show that the new size
 * reaches the canvas. Edits go through the shared undo manager, whose history is cleared so that
 * no step is left for the next test.
 */
#include "Designer/GUISettingsInspectorPage.h"

#include "Common/PropertyRows/InspectorRows.h"
#include "Designer/GUIDesigner.h"
#include "InspectorPageEdits.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>

#include <gtest/gtest.h>

namespace
{
juce::File guiSettingsWritePng (const juce::String& name, int w, int h)
{
    auto file = TestSupport::testHome().getChildFile ("gui-settings").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // Drops cached images that nothing uses any more, so an earlier picture from the same path is
    // not handed out in place of the new one.
    juce::ImageCache::releaseUnusedImages();
    // A FileOutputStream on an existing file appends to it, so an old file has to go first or its
    // data would stay in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (juce::Image (juce::Image::ARGB, w, h, true), out));
    return file;
}

// Searches depth first and returns the first match, or nullptr if there is none; each child's
// whole subtree is searched before its next sibling.
template <typename RowType> RowType* guiSettingsFindRow (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* row = dynamic_cast<RowType*> (child))
            return row;

        if (auto* inner = guiSettingsFindRow<RowType> (*child))
            return inner;
    }

    return nullptr;
}

struct GUISettingsInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree guiNode{ IDs::GUI };
    // Takes ownership of the raw pointers returned by createGUISettingsRows and deletes them
    // before guiNode and JUCE go away.
    juce::OwnedArray<juce::PropertyComponent> rows;

    void SetUp() override
    {
        guiNode.setProperty (IDs::guiW, 1000, nullptr);
        guiNode.setProperty (IDs::guiH, 600, nullptr);
        guiNode.setProperty (IDs::hue, 50.0, nullptr);

        for (auto* row : createGUISettingsRows (guiNode))
            rows.add (row);
    }
};
} // namespace

TEST_F (GUISettingsInspectorPageTest, RowsComeInOrderAndEachEditIsOneStepOnTheGUINode)
{
    EXPECT_EQ (
        inspectorPageRowLabels (rows),
        juce::StringArray ({ "Width", "Height", "Resizable Plugin", "Load Background", "BG Image On/Off",
                             "Background Color", "Hue/Saturation On", "Hue", "Saturation", "Lightness" }));
    EXPECT_EQ (guiNode.getNumProperties(), 3) << "building the rows writes nothing";

    // The text rows are set to "123" by the helper, while a slider row is set to the number listed
    // here. The loader and colour rows are left out, as the helper edits only text, on/off, choice
    // and slider rows.
    expectInspectorPageEdits (rows,
                              { { "Width", "guiW", "123" },
                                { "Height", "guiH", "123" },
                                { "Resizable Plugin", "pluginResizable", true },
                                { "BG Image On/Off", "bgImageOnOff", true },
                                { "Hue/Saturation On", "hueSaturationOn", true },
                                { "Hue", "hue", 12.5 },
                                { "Saturation", "saturation", 100.0 },
                                { "Lightness", "lightness", -100.0 } },
                              guiNode);

    EXPECT_NE (dynamic_cast<ColorSelectButton*> (rows[5]), nullptr);
    juce::Slider* lightness = nullptr;
    for (auto* child : rows[9]->getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            lightness = slider;
    ASSERT_NE (lightness, nullptr);
    EXPECT_EQ (lightness->getMinimum(), -100.0);
    EXPECT_EQ (lightness->getMaximum(), 100.0);
    EXPECT_DOUBLE_EQ (lightness->getInterval(), 0.1);
}

TEST_F (GUISettingsInspectorPageTest, ABackgroundOf1920By1080SizesTheGUIInOneStep)
{
    auto* row = dynamic_cast<LoadBGButton*> (rows[3]);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getButtonText(), "Choose file...");

    const auto file = guiSettingsWritePng ("my bg.png", 1920, 1080);

    KUndoManager::getInstance()->clearUndoHistory();
    // Called directly with the file, so the test needs no file dialog.
    row->applyChosenFile (file);
    EXPECT_EQ (guiNode[IDs::guiW].toString(), "1920");
    EXPECT_EQ (guiNode[IDs::guiH].toString(), "1080");
    // The name loses its extension, and the space in "my bg" becomes an underscore.
    EXPECT_EQ (guiNode[IDs::bgImageName].toString(), "my_bg");
    EXPECT_EQ (guiNode[IDs::bgImagePath].toString(), file.getFullPathName());
    // Size, name and path share one step, so a single undo takes them all back.
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Load Background"));

    undoLastTransaction();
    EXPECT_EQ ((int) guiNode[IDs::guiW], 1000);
    EXPECT_EQ ((int) guiNode[IDs::guiH], 600);
    // The node had no path before, so undo has to remove the property and not merely empty it.
    EXPECT_FALSE (guiNode.hasProperty (IDs::bgImagePath));
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (GUISettingsInspectorPageTest, TheWorkspaceCanvasTakesTheSizeOfALoadedBackground)
{
    juce::MidiKeyboardState keyboard;
    auto root = createBlankProjectRoot();
    InstrumentParameters instrument{ root.getChildWithName (IDs::INSTRUMENT) };
    GUIDesigner designer (root, instrument, false, keyboard);
    designer.setSize (1200, 800);
    designer.getPropertyInspector().rebuildProperties();

    // Nothing is selected in the designer, and the inspector then holds the GUI settings rows,
    // among them the loader. They are nested, hence the recursive search.
    auto* row = guiSettingsFindRow<LoadBGButton> (designer.getPropertyInspector());
    ASSERT_NE (row, nullptr);
    row->applyChosenFile (guiSettingsWritePng ("bg1920.png", 1920, 1080));

    auto* canvas = designer.getGUIView();
    ASSERT_NE (canvas, nullptr);
    EXPECT_EQ (canvas->getWidth(), 1920);
    EXPECT_EQ (canvas->getHeight(), 1080);
    KUndoManager::getInstance()->clearUndoHistory();
}
