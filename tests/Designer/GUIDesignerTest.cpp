#include "Designer/GUIDesigner.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
struct GUIDesignerTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::MidiKeyboardState keyboard;
};
} // namespace

TEST_F (GUIDesignerTest, KeepsItsCanvasAtTheDesignSizeAndShowsZoomAsATransform)
{
    auto root = createBlankProjectRoot();
    auto guiNode = root.getChildWithName (IDs::GUI);
    guiNode.setProperty (IDs::guiW, 800, nullptr);
    guiNode.setProperty (IDs::guiH, 500, nullptr);

    GUIDesigner designer (root, keyboard);
    designer.setSize (600, 400);
    auto* canvas = designer.getGUIView();
    ASSERT_NE (canvas, nullptr);
    EXPECT_EQ (canvas->getBounds(), juce::Rectangle<int> (0, 0, 800, 500));

    designer.setZoom (0.5f);
    EXPECT_EQ (canvas->getWidth(), 800);
    EXPECT_EQ (canvas->getBoundsInParent().getWidth(), 400);

    guiNode.setProperty (IDs::guiW, 1200, nullptr);
    EXPECT_EQ (canvas->getWidth(), 1200);
}

TEST_F (GUIDesignerTest, ForcedLiveModeTurnsEditingOffAndBothModesOn)
{
    auto root = createBlankProjectRoot();
    GUIDesigner designer (root, keyboard);
    auto* canvas = designer.getGUIView();

    designer.setForcedLiveMode (true);
    EXPECT_FALSE (canvas->isEditingAllowed());
    EXPECT_TRUE (canvas->isPreviewMode());
    EXPECT_TRUE (canvas->isTestMode());

    designer.setPreviewToggle (true);
    designer.setForcedLiveMode (false);
    EXPECT_TRUE (canvas->isEditingAllowed());
    EXPECT_TRUE (canvas->isPreviewMode());
    EXPECT_FALSE (canvas->isTestMode());
}
