/*
 * Checks the designer's zoom: its limits, the fit to the canvas area and where the scaled canvas
 * is placed. Tests write the design size to the GUI node, set the workspace size with setSize, and
 * read the result from getZoom or from the canvas's corner mapped into the designer. Zoom acts as
 * a transform on the canvas, so positions have to be mapped and cannot be read from its bounds.
 */
#include "Designer/GUIDesigner.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>

#include <gtest/gtest.h>

namespace
{
struct GUIDesignerZoomTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root = createBlankProjectRoot();
    InstrumentParameters instrument{ root.getChildWithName (IDs::INSTRUMENT) };
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);

    void setDesignSize (int w, int h)
    {
        guiNode.setProperty (IDs::guiW, w, nullptr);
        guiNode.setProperty (IDs::guiH, h, nullptr);
    }

    // Where the canvas's top-left corner is shown, in the workspace's coordinates.
    static juce::Point<int> canvasOrigin (GUIDesigner& designer)
    {
        // getLocalPoint follows the transforms between the two components, so the result includes
        // both the zoom and the centring offset.
        return designer.getLocalPoint (designer.getGUIView(), juce::Point<int>());
    }
};
} // namespace

TEST_F (GUIDesignerZoomTest, ZoomByStaysWithinItsLimits)
{
    setDesignSize (1000, 600);
    GUIDesigner designer (root, instrument, false, keyboard);
    designer.setSize (800, 600);

    struct Case
    {
        float start, factor, expected;
    };
    // Products beyond the limits are clamped: 5.8 x 1.1 = 6.38 becomes 6, and 0.15 x 0.5 = 0.075
    // becomes 0.1.
    const Case cases[] = {
        { 1.0f, 1.1f, 1.1f },     { 1.0f, 0.9090909f, 0.9090909f },
        { 6.0f, 1.1f, 6.0f },     { 5.8f, 1.1f, 6.0f },
        { 0.1f, 0.5f, 0.1f },     { 0.15f, 0.5f, 0.1f },
        { 1.0f, 1.00001f, 1.0f }, // below the tolerance: no change
    };

    for (const auto& c : cases)
    {
        designer.setZoom (c.start);
        designer.zoomBy (c.factor);
        EXPECT_NEAR (designer.getZoom(), c.expected, 1.0e-6f) << c.start << " x " << c.factor;
    }

    designer.setZoom (10.0f);
    EXPECT_FLOAT_EQ (designer.getZoom(), 6.0f);
}

TEST_F (GUIDesignerZoomTest, ZoomToFitUsesTheCanvasAreaOrItsOwnBounds)
{
    setDesignSize (1000, 600);
    {
        // Before the first layout there is no area: the fit is clamped to the minimum.
        GUIDesigner designer (root, instrument, false, keyboard);
        designer.zoomToFit();
        EXPECT_FLOAT_EQ (designer.getZoom(), 0.1f);
    }

    GUIDesigner designer (root, instrument, false, keyboard);
    designer.setSize (500, 300);
    EXPECT_EQ (designer.getCanvasArea(), juce::Rectangle<int> (0, 0, 500, 300));
    designer.zoomToFit();
    // Both sides agree here: 500 / 1000 and 300 / 600 are each 0.5.
    EXPECT_FLOAT_EQ (designer.getZoom(), 0.5f);

    // The narrower side decides.
    designer.setSize (2000, 300);
    // The width would allow 2000 / 1000 = 2, but the height allows only 300 / 600 = 0.5.
    designer.zoomToFit();
    EXPECT_FLOAT_EQ (designer.getZoom(), 0.5f);
    designer.setSize (250, 3000);
    designer.zoomToFit();
    EXPECT_FLOAT_EQ (designer.getZoom(), 0.25f);

    // A design without a size is not zoomed.
    setDesignSize (0, 600);
    designer.zoomToFit();
    // The fit leaves the zoom at 0.25, while zoomBy needs no design size and doubles it to 0.5.
    designer.zoomBy (2.0f);
    EXPECT_FLOAT_EQ (designer.getZoom(), 0.5f);
}

TEST_F (GUIDesignerZoomTest, TheCanvasIsCentredAndOverhangsEquallyWhenLarger)
{
    setDesignSize (400, 200);
    GUIDesigner designer (root, instrument, false, keyboard);
    // The odd width exercises the rounding: (1001 - 400) / 2 = 300.5 gives 300.
    designer.setSize (1001, 800);

    // Fits: centred, the odd pixel truncated.
    EXPECT_EQ (canvasOrigin (designer), juce::Point<int> (300, 300));
    designer.setZoom (2.0f);
    EXPECT_EQ (canvasOrigin (designer), juce::Point<int> (100, 200));
    EXPECT_EQ (designer.getGUIView()->getBounds(), juce::Rectangle<int> (0, 0, 400, 200))
        << "the canvas keeps the design size";

    // Larger than the area: the same formula gives negative offsets.
    designer.setZoom (3.0f);
    // Integer division truncates towards zero, so -199 / 2 is -99 and not -100.
    EXPECT_EQ (canvasOrigin (designer), juce::Point<int> ((1001 - 1200) / 2, 100));
    designer.setZoom (5.0f);
    EXPECT_EQ (canvasOrigin (designer), juce::Point<int> ((1001 - 2000) / 2, (800 - 1000) / 2));

    // A new layout places it again.
    designer.setZoom (1.0f);
    designer.setSize (600, 400);
    EXPECT_EQ (canvasOrigin (designer), juce::Point<int> (100, 100));
}
