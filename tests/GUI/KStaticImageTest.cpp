/*
 * Checks that a STATICIMAGE node is turned into the right pixels, first through the plain
 * component and then through its editable counterpart in the designer. The first fixture sets up
 * an assets folder, builds nodes, renders them into a transparent parent and measures which pixels
 * were touched. The second one builds on it: it keeps a GUI tree, a canvas, a listener and fake
 * dialogs, and its make() joins node, design and canvas in the order the tests rely on. Tests then
 * change the node or send mouse events and menu results, and compare the snapshot, the node and
 * the recorded calls. Work that waits for the message loop is awaited by pumping it.
 */
#include "GUI/KStaticImage.h"
#include "GUI/ControlDialogs.h"
#include "GUI/DesignCanvas.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/KStaticImageDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <limits>
#include <memory>
#include <vector>

namespace
{
// Opaque, so a pixel drawn at full opacity over the transparent parent can be compared exactly,
// without blending tolerance.
const juce::Colour imageRed{ 0xffff0000 };

// Renders the plain component the way a caller would: look up the file, load it, place it, set its
// opacity. None of these steps writes to the node, which lets tests check that its values survive.
class KStaticImageTest : public ::testing::Test
{
protected:
    // The provider captures the folder by value, so it doesn't depend on the fixture's member
    // staying alive. Unused cached images are dropped because the image cache finds pictures by
    // file, and several tests write a red.png.
    void SetUp() override
    {
        assets = TestSupport::freshFolder ("static-image-assets");
        setGuiAssetsFolderProvider ([folder = assets] { return folder; });
        juce::ImageCache::releaseUnusedImages();
    }

    // The provider is global state; an empty one keeps later tests from resolving pictures in this
    // test's folder.
    void TearDown() override { setGuiAssetsFolderProvider ({}); }

    /** Lays the image out in a 400 x 300 parent as the node says and snapshots the parent. */
    juce::Image render (juce::ValueTree& node)
    {
        // Assigning the new component destroys the previous one, and a JUCE component leaves its
        // parent when it is destroyed. A second render therefore shows just the picture built from
        // the node as it stands now.
        const auto file = KStaticImage::findPictureFile (node);
        image = std::make_unique<KStaticImage> (juce::ImageCache::getFromFile (file));
        parent.setBounds (0, 0, 400, 300);
        parent.addAndMakeVisible (*image);
        // The bounds are limited on their way to the component, so the node keeps its own numbers
        // even when they reach outside the parent.
        image->setBounds (KStaticImage::keepInsideParent (KStaticImage::readBounds (node), 400, 300));
        image->setAlpha (KStaticImage::readOpacity (node));
        // A scale of 1 makes snapshot pixels and parent coordinates the same, which the expected
        // rectangles rely on.
        return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
    }

    /** The area of pixels with any alpha. */
    static juce::Rectangle<int> drawnArea (const juce::Image& snap)
    {
        // The first pixel found starts the rectangle and later ones widen it, so the result is a
        // bounding box: gaps inside it don't show, and it stays empty when nothing was drawn.
        juce::Rectangle<int> area;
        for (int y = 0; y < snap.getHeight(); ++y)
            for (int x = 0; x < snap.getWidth(); ++x)
                if (snap.getPixelAt (x, y).getAlpha() > 0)
                    area =
                        area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }

    // Builds a node whose name is the file name without extension, so red.png is named "red". The
    // index 7 is what the listener and canvas checks further down expect to get back.
    juce::ValueTree nodeFor (const juce::File& picture, juce::Rectangle<int> bounds)
    {
        juce::ValueTree node (IDs::STATICIMAGE);
        node.setProperty (IDs::compIndex, 7, nullptr);
        node.setProperty (IDs::staticImageName, picture.getFileNameWithoutExtension(), nullptr);
        node.setProperty (IDs::staticImagePath, picture.getFullPathName(), nullptr);
        node.setProperty (IDs::x, bounds.getX(), nullptr);
        node.setProperty (IDs::y, bounds.getY(), nullptr);
        node.setProperty (IDs::w, bounds.getWidth(), nullptr);
        node.setProperty (IDs::h, bounds.getHeight(), nullptr);
        return node;
    }

    juce::File assets;
    juce::Component parent;
    // Owned here because the parent component only refers to its children and doesn't delete them.
    std::unique_ptr<KStaticImage> image;
};
} // namespace

// The second render must cover exactly the new bounds. If the first picture were still in the
// parent, the drawn area would start at x 20 instead of 200.
TEST_F (KStaticImageTest, DrawsStretchedOverNodeBoundsAndRedrawsFromChangedNode)
{
    auto node = nodeFor (writePng (assets.getChildFile ("red.png"), imageRed), { 20, 30, 100, 50 });

    auto snap = render (node);
    EXPECT_EQ (drawnArea (snap), juce::Rectangle<int> (20, 30, 100, 50));
    EXPECT_EQ (snap.getPixelAt (70, 55).getARGB(), imageRed.getARGB());

    node.setProperty (IDs::x, 200, nullptr);
    node.setProperty (IDs::w, 40, nullptr);
    snap = render (node);
    EXPECT_EQ (drawnArea (snap), juce::Rectangle<int> (200, 30, 40, 50));
}

// The x of -10 becomes 0 and the width of 500 is cut to the parent's 400. From y 250 only 50 of
// the 100 rows fit into a height of 300.
TEST_F (KStaticImageTest, CropsToTheParentWhileTheNodeKeepsItsValues)
{
    auto node = nodeFor (writePng (assets.getChildFile ("red.png"), imageRed), { -10, 250, 500, 100 });

    EXPECT_EQ (drawnArea (render (node)), juce::Rectangle<int> (0, 250, 400, 50));
    EXPECT_EQ ((int) node[IDs::x], -10);
    EXPECT_EQ ((int) node[IDs::w], 500);
}

// Opacity runs from 0 to 1, and values outside are clamped: 3.0 draws like 1.0 and -1.0 like 0.0.
// Half opacity gives 0.5 x 255 = 127.5, hence 128 with a tolerance of 2.
TEST_F (KStaticImageTest, OpacityScalesTheDrawnAlpha)
{
    const auto picture = writePng (assets.getChildFile ("red.png"), imageRed);

    struct Case
    {
        // A void var means that the property is left off the node, which must draw fully opaque.
        juce::var opacity;
        int expectedAlpha;
    };

    for (const auto& c :
         std::vector<Case>{ { juce::var(), 255 }, { 0.5, 128 }, { 0.0, 0 }, { 3.0, 255 }, { -1.0, 0 } })
    {
        auto node = nodeFor (picture, { 10, 10, 20, 20 });
        if (! c.opacity.isVoid())
            node.setProperty (IDs::opacity, c.opacity, nullptr);

        const auto pixel = render (node).getPixelAt (20, 20);
        EXPECT_NEAR (pixel.getAlpha(), c.expectedAlpha, 2) << c.opacity.toString();
    }
}

TEST_F (KStaticImageTest, ReadOpacityClampsAndDefaults)
{
    juce::ValueTree node (IDs::STATICIMAGE);
    EXPECT_FLOAT_EQ (KStaticImage::readOpacity (node), 1.0f);

    node.setProperty (IDs::opacity, 0.25, nullptr);
    EXPECT_FLOAT_EQ (KStaticImage::readOpacity (node), 0.25f);

    // NaN fails both comparisons of an ordinary clamp and would pass straight through it. It has
    // to count as a missing value, giving 1.
    node.setProperty (IDs::opacity, std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_FLOAT_EQ (KStaticImage::readOpacity (node), 1.0f);
}

TEST_F (KStaticImageTest, KeepInsideParentTable)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        int parentWidth, parentHeight;
        juce::Rectangle<int> expected;
    };

    // The position is limited first, then the size is cut to what remains. So x -10 with width 50
    // moves to 0 and keeps its 50 pixels, while x 300 with width 500 keeps its position and is
    // left with 100. A rectangle beyond the far corner ends as one pixel at (399, 299), and a zero
    // or negative size becomes 1. A parent without a width can't limit anything, so the bounds
    // come back unchanged.
    const std::vector<Case> cases{
        { { -10, 0, 50, 50 }, 400, 300, { 0, 0, 50, 50 } },
        { { 300, 0, 500, 50 }, 400, 300, { 300, 0, 100, 50 } },
        { { 450, 350, 20, 20 }, 400, 300, { 399, 299, 1, 1 } },
        { { 10, 10, 0, -4 }, 400, 300, { 10, 10, 1, 1 } },
        { { -10, -10, 500, 500 }, 0, 300, { -10, -10, 500, 500 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KStaticImage::keepInsideParent (c.bounds, c.parentWidth, c.parentHeight), c.expected)
            << c.bounds.toString();
}

// Each dimension falls back separately: once w is set it wins over width, while the height of 40
// still comes from the older name. The missing y reads as 0.
TEST_F (KStaticImageTest, ReadBoundsFallsBackToOlderSizeNames)
{
    juce::ValueTree node (IDs::STATICIMAGE);
    node.setProperty (IDs::x, 5, nullptr);
    node.setProperty (IDs::width, 60, nullptr);
    node.setProperty (IDs::height, 40, nullptr);
    EXPECT_EQ (KStaticImage::readBounds (node), juce::Rectangle<int> (5, 0, 60, 40));

    node.setProperty (IDs::w, 70, nullptr);
    EXPECT_EQ (KStaticImage::readBounds (node), juce::Rectangle<int> (5, 0, 70, 40));
}

// Follows the lookup through its cases by changing one node step by step, so each check depends on
// the properties left by the one before.
TEST_F (KStaticImageTest, FindsPictureFiles)
{
    const auto images = assets.getChildFile ("Images");
    const auto defaultFile = writePng (images.getChildFile ("default_static.png"), imageRed);
    const auto moved = writePng (images.getChildFile ("moved.png"), imageRed);
    const auto inAssetsOnly = writePng (assets.getChildFile ("loose.png"), imageRed);

    juce::ValueTree node (IDs::STATICIMAGE);
    node.setProperty (IDs::staticImageName, "default_static", nullptr);
    node.setProperty (IDs::staticImagePath, inAssetsOnly.getFullPathName(), nullptr);
    // The path names an existing file, yet the default name must win over it.
    EXPECT_EQ (KStaticImage::findPictureFile (node), defaultFile) << "the default name ignores the path";

    // A path into a folder that is gone finds the file of that name in the images folder.
    node.setProperty (IDs::staticImageName, "moved", nullptr);
    node.setProperty (IDs::staticImagePath, "/no/such/folder/moved.png", nullptr);
    EXPECT_EQ (KStaticImage::findPictureFile (node), moved);

    // A path written on another system finds its file name in the assets folder.
    node.setProperty (IDs::staticImagePath, "C:\\Users\\someone\\loose.png", nullptr);
    EXPECT_TRUE (KStaticImage::findPictureFile (node).existsAsFile());

    // The name still says "moved" and moved.png still exists, so an empty result shows that this
    // name alone finds nothing. The entries ending in ".." would lead to a folder if resolved as a
    // path, and a folder must not come back as a picture.
    for (const auto* missing : { "", "/no/such/folder/absent.png", "..", "relative/../.." })
    {
        node.setProperty (IDs::staticImagePath, missing, nullptr);
        EXPECT_EQ (KStaticImage::findPictureFile (node), juce::File()) << missing;
    }
}

// A file that isn't found leaves the component with a null image, and painting that must touch no
// pixel.
TEST_F (KStaticImageTest, DrawsNothingWithoutAPictureAndTakesNoClicks)
{
    juce::ValueTree node (IDs::STATICIMAGE);
    node.setProperty (IDs::staticImagePath, "/no/such/picture.png", nullptr);
    node.setProperty (IDs::w, 50, nullptr);
    node.setProperty (IDs::h, 50, nullptr);
    EXPECT_TRUE (drawnArea (render (node)).isEmpty());

    // Both flags start as true so that a false can only have come from the component. Clicks then
    // pass through the picture to whatever lies behind it.
    bool takesClicks = true, takesChildClicks = true;
    image->getInterceptsMouseClicks (takesClicks, takesChildClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (takesChildClicks);
}

namespace
{
// Keeps the listener calls in order, so a test can compare the whole sequence and notice an extra
// call as well as a missing one.
struct ImageRecorder : KStaticImageDesign::Listener
{
    void duplicateStaticImage (int compIndex) override { duplicated.push_back (compIndex); }
    void staticImageToggled (int compIndex, bool state) override { toggles.emplace_back (compIndex, state); }

    std::vector<int> duplicated;
    std::vector<std::pair<int, bool>> toggles;
};

// Adds the editable design to the picture fixture. The canvas paints nothing itself, so
// drawnArea() on its snapshot measures the design alone.
class KStaticImageDesignTest : public KStaticImageTest
{
protected:
    // The base part must run first, because the picture is written into the folder it prepares.
    void SetUp() override
    {
        KStaticImageTest::SetUp();
        picture = writePng (assets.getChildFile ("red.png"), imageRed);
        canvas.setBounds (0, 0, 400, 300);
        gui.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
    }

    // The recorder is declared after the design, so left to member destruction it would go first
    // while the design still listed it. Removing the listener and destroying the design here
    // avoids that order. The null check covers tests that never build a design.
    void TearDown() override
    {
        if (design != nullptr)
            design->removeListener (&recorder);
        design.reset();
        KStaticImageTest::TearDown();
    }

    // A ValueTree is a handle to shared data, so the test, the GUI tree and the design all see the
    // same properties. The node joins the tree and the design joins the canvas before the update,
    // which needs the canvas size for cropping. The recorder is added last and hears only what the
    // test does.
    KStaticImageDesign& make (juce::ValueTree n)
    {
        node = n;
        gui.appendChild (node, nullptr);
        design = std::make_unique<KStaticImageDesign> (node);
        canvas.addAndMakeVisible (*design);
        design->updateStaticImage();
        design->addListener (&recorder);
        return *design;
    }

    juce::Image snap() { return canvas.createComponentSnapshot (canvas.getLocalBounds(), true, 1.0f); }

    juce::File picture;
    juce::ValueTree gui{ "GUI" };
    juce::ValueTree node;
    juce::Component canvas;
    std::unique_ptr<KStaticImageDesign> design;
    ImageRecorder recorder;
    FakeDialogs dialogs;
};
} // namespace

TEST_F (KStaticImageDesignTest, ConstructionWritesRecolourDefaultsWithoutUndo)
{
    // The undo manager is shared between tests. Its history is emptied first so that canUndo() at
    // the end speaks only about the defaults written during construction.
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    make (nodeFor (picture, { 10, 10, 50, 50 }));
    EXPECT_FALSE ((bool) node[IDs::hueSaturationOn]);
    EXPECT_FLOAT_EQ ((float) node[IDs::hue], 50.0f);
    EXPECT_FLOAT_EQ ((float) node[IDs::saturation], 50.0f);
    EXPECT_FLOAT_EQ ((float) node[IDs::lightness], 0.0f);
    EXPECT_FALSE (undo->canUndo());
}

// From x 300 a width of 500 is cut to 100, while y -10 moves to 0 and keeps the height of 60. The
// later property changes need no update call, because the design listens to its node and has new
// bounds and opacity by the next snapshot.
TEST_F (KStaticImageDesignTest, DrawsCroppedWithOpacityAndFollowsTheNode)
{
    auto n = nodeFor (picture, { 300, -10, 500, 60 });
    n.setProperty (IDs::opacity, 0.5, nullptr);
    make (n);

    ASSERT_NE (design->getImage(), nullptr);
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (300, 0, 100, 60));
    EXPECT_EQ ((int) node[IDs::x], 300);
    EXPECT_EQ ((int) node[IDs::y], -10);
    EXPECT_EQ (drawnArea (snap()), juce::Rectangle<int> (300, 0, 100, 60));
    EXPECT_NEAR (snap().getPixelAt (350, 30).getAlpha(), 128, 2);

    node.setProperty (IDs::x, 20, nullptr);
    node.setProperty (IDs::w, 40, nullptr);
    node.removeProperty (IDs::opacity, nullptr);
    EXPECT_EQ (drawnArea (snap()), juce::Rectangle<int> (20, 0, 40, 60));
    EXPECT_EQ (snap().getPixelAt (30, 30).getARGB(), imageRed.getARGB());
}

// Equal red and blue with some alpha tells the grey placeholder from both an empty design and the
// red picture.
TEST_F (KStaticImageDesignTest, MissingPictureShowsPlaceholder)
{
    make (nodeFor (assets.getChildFile ("absent.png"), { 0, 0, 60, 40 }));
    EXPECT_EQ (design->getImage(), nullptr);

    const auto pixel = snap().getPixelAt (30, 20);
    EXPECT_GT (pixel.getAlpha(), 0) << "the grey placeholder is drawn";
    EXPECT_NEAR (pixel.getRed(), pixel.getBlue(), 2);

    // A picture that appears under a new name replaces the placeholder.
    node.setProperty (IDs::staticImagePath, picture.getFullPathName(), nullptr);
    // Changing the path is enough to load again, although the node's name still belongs to the
    // missing file.
    EXPECT_NE (design->getImage(), nullptr);
}

// Six property changes follow each other without the message loop running, and together they may
// cost one rebuild. Counting rebuilds rather than looking at pixels is what proves the changes
// were gathered.
TEST_F (KStaticImageDesignTest, RecolouringIsDebouncedAndTintsThePicture)
{
    const auto grey = writePng (assets.getChildFile ("grey.png"), juce::Colour (0xff808080));
    make (nodeFor (grey, { 0, 0, 20, 20 }));
    const auto rebuildsBefore = design->getRebuildCount();

    node.setProperty (IDs::hueSaturationOn, true, nullptr);
    node.setProperty (IDs::hue, 0.0, nullptr);
    for (auto saturation : { 10.0, 40.0, 70.0, 100.0 })
        node.setProperty (IDs::saturation, saturation, nullptr);

    EXPECT_EQ (design->getRebuildCount(), rebuildsBefore) << "nothing before the timer";
    TestSupport::pumpUntil ([&] { return design->getRebuildCount() == rebuildsBefore + 1; });
    // Checked again after the wait, so that the test fails with both numbers if the wait ended
    // without the rebuild.
    EXPECT_EQ (design->getRebuildCount(), rebuildsBefore + 1);

    // Mid grey keeps the tint itself: fully saturated red.
    const auto pixel = snap().getPixelAt (10, 10);
    // The limits leave room for rounding, since 0x80 is slightly more than half of 255 and the
    // result isn't exactly pure red.
    EXPECT_GT (pixel.getRed(), 240);
    EXPECT_LT (pixel.getGreen(), 16);
    EXPECT_LT (pixel.getBlue(), 16);
}

// At lightness 0, white and black must stay as they are even with a strong tint, and the two ends
// of the lightness range must give plain white and plain black. The half transparent source shows
// that alpha is kept.
TEST_F (KStaticImageDesignTest, HueSaturationExtremes)
{
    struct Case
    {
        juce::Colour source;
        float lightness;
        juce::Colour expected;
    };

    for (const auto& c : std::vector<Case>{ { juce::Colours::white, 0.0f, juce::Colours::white },
                                            { juce::Colours::black, 0.0f, juce::Colours::black },
                                            { juce::Colour (0x80404040), 100.0f, juce::Colour (0x80ffffff) },
                                            { juce::Colours::white, -100.0f, juce::Colours::black } })
    {
        // One pixel is enough, as the function changes the image in place. ARGB images hold
        // premultiplied channels, so a half transparent colour loses some precision and needs the
        // tolerances below.
        juce::Image pixelImage (juce::Image::ARGB, 1, 1, true);
        pixelImage.setPixelAt (0, 0, c.source);
        applyHueSaturation (pixelImage, 30.0f, 80.0f, c.lightness);
        const auto result = pixelImage.getPixelAt (0, 0);
        EXPECT_NEAR (result.getAlpha(), c.expected.getAlpha(), 2) << c.source.toDisplayString (true);
        EXPECT_NEAR (result.getRed(), c.expected.getRed(), 3) << c.source.toDisplayString (true);
        EXPECT_NEAR (result.getBlue(), c.expected.getBlue(), 3) << c.source.toDisplayString (true);
    }
}

// Outside live mode, dragging from the middle would move the picture. In live mode the 20 pixel
// drag must leave x at 100, and without a panelId the release must not even create toggleState.
TEST_F (KStaticImageDesignTest, LiveClicksSwitchOnlyWithPanelIdAndNeverMove)
{
    make (nodeFor (picture, { 100, 100, 50, 50 }));
    design->setLiveMode (true);

    const auto click = [this] (juce::Point<int> to)
    {
        const juce::Point<int> grab (25, 25);
        design->mouseDown (mouseEvent (*design, grab, grab));
        design->mouseDrag (mouseEvent (*design, to, grab));
        design->mouseUp (mouseEvent (*design, to, grab));
    };

    click ({ 45, 45 });
    EXPECT_FALSE (node.hasProperty (IDs::toggleState));
    EXPECT_EQ ((int) node[IDs::x], 100);

    // With an id on the node each click flips the state, so two clicks report true and then false
    // and end where they began.
    node.setProperty (IDs::panelId, "0123456789abcdef0123456789abcdef", nullptr);
    click ({ 25, 25 });
    click ({ 25, 25 });
    EXPECT_EQ (recorder.toggles, (std::vector<std::pair<int, bool>>{ { 7, true }, { 7, false } }));
    EXPECT_FALSE ((bool) node[IDs::toggleState]);
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (100, 100, 50, 50));
}

// x 98 of a 100 pixel width falls in the right edge's resize zone. Dragging by 60 gives a width of
// 160; at the original 2:1 ratio the locked height follows to 80, while the free one stays 50.
TEST_F (KStaticImageDesignTest, LockedAspectRatioHoldsWhileResizing)
{
    for (const auto locked : { true, false })
    {
        make (nodeFor (picture, { 10, 10, 100, 50 }));
        node.setProperty (IDs::lockAspectRatio, locked, nullptr);

        const juce::Point<int> rightEdge (98, 25);
        design->mouseDown (mouseEvent (*design, rightEdge, rightEdge));
        design->mouseDrag (mouseEvent (*design, rightEdge + juce::Point<int> (60, 0), rightEdge));
        design->mouseUp (mouseEvent (*design, rightEdge + juce::Point<int> (60, 0), rightEdge));

        EXPECT_EQ ((int) node[IDs::w], 160) << locked;
        EXPECT_EQ ((int) node[IDs::h], locked ? 80 : 50) << locked;

        // The second round must start with neither the old node in the tree nor the old design on
        // the canvas.
        gui.removeChild (node, nullptr);
        design->removeListener (&recorder);
        design.reset();
    }
}

// A named asset may be used by other controls, so replacing it goes through the canvas, and
// without one nothing happens, not even a message. A picture with the default name is assigned on
// its own node instead.
TEST_F (KStaticImageDesignTest, ReplacementAssignsDefaultImagesAndLeavesNamedAssetsWithoutCanvas)
{
    const auto replacement = writePng (assets.getChildFile ("blue.png"), juce::Colours::blue);
    dialogs.answer = replacement;

    auto n = nodeFor (picture, { 0, 0, 20, 20 });
    make (n);
    design->handleMenuResult (KStaticImageDesign::replaceImageResult);
    EXPECT_EQ (node[IDs::staticImageName].toString(), "red") << "a named asset needs the canvas";
    EXPECT_TRUE (dialogs.messages.empty());

    node.setProperty (IDs::staticImageName, "default_static", nullptr);
    design->handleMenuResult (KStaticImageDesign::replaceImageResult);
    EXPECT_EQ (node[IDs::staticImageName].toString(), "blue");
    EXPECT_EQ (node[IDs::staticImagePath].toString(), replacement.getFullPathName());
    // Comparing the whole list also proves that the earlier attempt added no message.
    EXPECT_EQ (dialogs.messageTitles(), juce::StringArray{ "Asset Applied" });
    EXPECT_EQ (snap().getPixelAt (10, 10).getARGB(), juce::Colours::blue.getARGB());

    // A cancelled choice changes nothing.
    dialogs.answer = juce::File();
    node.setProperty (IDs::staticImageName, "", nullptr);
    design->handleMenuResult (KStaticImageDesign::replaceImageResult);
    EXPECT_EQ (node[IDs::staticImagePath].toString(), replacement.getFullPathName());
}

// Built by hand instead of with make(), because the embedded images must be in place before the
// first update. The entry is named "red" like the node, so lime is drawn although the file at the
// path is red.
TEST_F (KStaticImageDesignTest, EmbeddedPictureWinsUntilTheNameChanges)
{
    juce::Image green (juce::Image::ARGB, 4, 4, false);
    green.clear (green.getBounds(), juce::Colours::lime);

    auto n = nodeFor (picture, { 0, 0, 20, 20 });
    gui.appendChild (n, nullptr);
    node = n;
    design = std::make_unique<KStaticImageDesign> (node);
    canvas.addAndMakeVisible (*design);
    design->setEmbeddedImages ({ { "red", green, 1.0f } });
    design->updateStaticImage();
    EXPECT_EQ (snap().getPixelAt (10, 10).getARGB(), juce::Colours::lime.getARGB());

    node.setProperty (IDs::staticImagePath, picture.getFullPathName() + "", nullptr);
    node.setProperty (IDs::staticImageName, "red2", nullptr);
    // Once the name has changed, the embedded pictures are let go and the file at the path is
    // drawn.
    EXPECT_TRUE (design->getEmbeddedImages().empty());
    EXPECT_EQ (snap().getPixelAt (10, 10).getARGB(), imageRed.getARGB());
}

// The design sits in the plain canvas, which sits in the fake one. The fake is local and is
// destroyed before TearDown, which is fine because a JUCE component lets go of its children
// without deleting them.
TEST_F (KStaticImageDesignTest, InsideACanvasReplacesNamedAssetsEverywhereAndRemovesLater)
{
    FakeDesignCanvas fake;
    fake.addAndMakeVisible (canvas);
    make (nodeFor (picture, { 0, 0, 40, 40 }));

    const auto replacement = writePng (assets.getChildFile ("blue.png"), juce::Colours::blue);
    dialogs.answer = replacement;
    design->replaceImageAsset();
    // The canvas receives the old asset name and the new file, and the node itself keeps its name.
    ASSERT_EQ (fake.replacedAssets.size(), 1u);
    EXPECT_EQ (fake.replacedAssets[0].first, "red");
    EXPECT_EQ (fake.replacedAssets[0].second, replacement);
    EXPECT_EQ (dialogs.messageTitles(), juce::StringArray{ "Asset Replaced" });
    EXPECT_EQ (node[IDs::staticImageName].toString(), "red") << "the canvas does the renaming";

    design->removeImage();
    EXPECT_TRUE (fake.deleted.empty()) << "removal waits for the message loop";
    TestSupport::pumpUntil (
        [&] {
            return fake.deleted == std::vector<std::pair<int, juce::String>> ({ { 7, "Remove Image" } });
        });
    EXPECT_EQ (fake.deleted, (std::vector<std::pair<int, juce::String>>{ { 7, "Remove Image" } }));
}

// The pixel at (70, 50) is in the middle of the picture's top edge. The picture is red, so blue
// there can only come from the outline. The press lands in the centre of the 40 pixel square,
// clear of the edges.
TEST_F (KStaticImageDesignTest, OutlineMarksTheSelectionNotTheHover)
{
    FakeDesignCanvas fake;
    fake.addAndMakeVisible (canvas);
    make (nodeFor (picture, { 50, 50, 40, 40 }));

    const auto isBlue = [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 60; };
    const auto edgePixel = [this] { return snap().getPixelAt (70, 50); };

    EXPECT_FALSE (isBlue (edgePixel()));

    design->mouseDown (pressAt (*design, { 20.0f, 20.0f }));
    EXPECT_EQ (fake.selected, std::vector<int>{ 7 });
    EXPECT_TRUE (isBlue (edgePixel()));
}

// Both files exist but can't be used as pictures, and the result must be the same as for a missing
// one: no image, and a visible grey placeholder.
TEST_F (KStaticImageDesignTest, RefusedPictureShowsThePlaceholderAsAMissingOneDoes)
{
    // A GIF that overran JUCE's own loader, and a PNG whose header asks for 64 megapixels.
    const auto reproducers =
        juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("../../fuzz/reproducers/image_file");
    const auto gif = assets.getChildFile ("bad.gif");
    const auto png = assets.getChildFile ("huge.png");
    // A failed copy has to stop the test. Without the file the placeholder would appear simply
    // because nothing was found, and the checks would pass without testing the refusal.
    ASSERT_TRUE (reproducers.getChildFile ("overrun_35_bytes.gif").copyFileTo (gif));
    ASSERT_TRUE (reproducers.getChildFile ("huge_declared.png").copyFileTo (png));

    for (const auto& file : { gif, png })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        make (nodeFor (file, { 0, 0, 60, 40 }));
        EXPECT_EQ (design->getImage(), nullptr);
        const auto pixel = snap().getPixelAt (30, 20);
        EXPECT_GT (pixel.getAlpha(), 0) << "the grey placeholder is drawn";
        EXPECT_NEAR (pixel.getRed(), pixel.getBlue(), 2);
        design->removeListener (&recorder);
        design.reset();
    }
}
