/*
 * Checks a vertical image slider on its own, and the design wrapper that builds such a slider from
 * a ValueTree node. The slider tests render it to an image and look for the row where the cap
 * colour begins. The wrapper tests put PNGs into the fixture's assets folder, change properties on
 * the node and inspect the slider that results. Test and wrapper hold the same tree, so a property
 * set here reaches the wrapper as a change notification, without a further call. The images differ
 * in width, so a width tells which source was loaded.
 */
#include "GUI/KFader.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/KFaderDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour capColour (0xffd02060);

// Opaque, so a fade can be read straight from the alpha, and 10 pixels wide, which no other image
// in these tests is.
juce::Image capImage() { return solidImage (capColour, 10, 4); }

/** The first row (from the top) whose centre pixel has the colour, or -1. */
int firstRowOf (const juce::Image& image, juce::Colour colour)
{
    // Compares the full ARGB value for equality, so a blended edge row does not count as the cap.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (image.getWidth() / 2, y).getARGB() == colour.getARGB())
            return y;

    return -1;
}

struct RecordingListener : KFaderDesign::Listener
{
    void duplicateFader (int compIndex) override { duplicated.push_back (compIndex); }
    void faderMoved (int compIndex, juce::Point<int> delta, bool) override
    {
        moved.emplace_back (compIndex, delta);
    }

    std::vector<int> duplicated;
    std::vector<std::pair<int, juce::Point<int>>> moved;
};

class KFaderDesignTest : public ControlDesignFixture
{
protected:
    KFaderDesignTest()
        : ControlDesignFixture ("fader-assets")
    {
    }

    // Uses no undo manager, so building the node leaves the undo history as it was; tests rely on
    // this when they expect canUndo() to be false. The returned tree is a handle to the node
    // inside gui, not a copy.
    juce::ValueTree addFaderNode (const juce::String& name, const juce::String& path)
    {
        juce::ValueTree fader (IDs::FADER);
        fader.setProperty (IDs::compIndex, 4, nullptr)
            .setProperty (IDs::faderImageName, name, nullptr)
            .setProperty (IDs::faderImagePath, path, nullptr);
        gui.appendChild (fader, nullptr);
        return fader;
    }

    // The constructor already builds the fader, so no update call is needed. At 30 by 100 the cap
    // has the same geometry as in CapSlidesFromBottomToTop.
    std::unique_ptr<KFaderDesign> makeDesign (const juce::ValueTree& fader)
    {
        auto design = std::make_unique<KFaderDesign> (fader);
        design->setBounds (0, 0, 30, 100);
        return design;
    }
};
} // namespace

TEST (KFaderTest, CapSlidesFromBottomToTop)
{
    KFader fader (capImage(), 1.0f);
    fader.setRange (0.0, 1.0, 0.01);
    fader.setBounds (0, 0, 30, 100);

    // The cap is drawn 20 pixels tall in a 100-pixel fader, which leaves 80 pixels of travel: top
    // = 80 * (1 - value). For 0.25 that is 80 * 0.75 = 60.
    const struct
    {
        double value;
        int capTop;
    } cases[] = { { 0.0, 80 }, { 0.5, 40 }, { 1.0, 0 }, { 0.25, 60 } };

    for (const auto& c : cases)
    {
        fader.setValue (c.value, juce::dontSendNotification);
        const auto image = snapshot (fader);
        EXPECT_EQ (firstRowOf (image, capColour), c.capTop) << c.value;
        // Pins the bottom edge too: with the cap at 40, row 59 still has its colour and row 60
        // does not.
        EXPECT_EQ (image.getPixelAt (15, c.capTop + 19).getARGB(), capColour.getARGB()) << c.value;
        EXPECT_NE (image.getPixelAt (15, c.capTop + 20).getARGB(), capColour.getARGB()) << c.value;
    }
}

TEST (KFaderTest, VectorFaderWithoutImageAndSettings)
{
    KFader fader (juce::Image(), 1.0f);
    fader.setRange (0.0, 1.0, 0.01);
    fader.setBounds (0, 0, 40, 100);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (fader.getSliderSnapsToMousePosition());

    // Inner rectangle 4..96; the 8-pixel thumb sits 12 above its bottom at 0, 4 below its top at 1.
    const juce::Colour thumb (0xff00ffff);
    // The top of the thumb goes from row 84 at 0 to row 8 at 1, a travel of 76 pixels.
    fader.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (firstRowOf (snapshot (fader), thumb), 96 - 12);
    fader.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (firstRowOf (snapshot (fader), thumb), 4 + 4);

    // Too small for an inner rectangle: still drawn, nothing fails.
    fader.setBounds (0, 0, 5, 5);
    EXPECT_TRUE (snapshot (fader).isValid());
}

TEST (KFaderTest, OpacityFadesOnlyImagesWithAlpha)
{
    // Half of 255 is 127.5; the tolerance of 2 absorbs the rounding.
    KFader faded (capImage(), 0.5f);
    EXPECT_NEAR (faded.getFaderImage().getPixelAt (0, 0).getAlpha(), 128, 2);

    // An RGB image has no alpha channel to scale, so an opacity of 0.5 leaves it at 255.
    juce::Image opaque (juce::Image::RGB, 4, 4, true);
    KFader solid (opaque, 0.5f);
    EXPECT_EQ (solid.getFaderImage().getPixelAt (0, 0).getAlpha(), 255);

    // The caller's image is not changed.
    const auto original = capImage();
    // Copies of a juce::Image share their pixels, so the fader has to fade a duplicate of its own.
    KFader other (original, 0.25f);
    EXPECT_EQ (original.getPixelAt (0, 0).getAlpha(), 255);
}

TEST_F (KFaderDesignTest, BuildsFromTheNodeAndRebuildsOnChanges)
{
    const auto images = assets.getChildFile ("Images");
    writePng (images.getChildFile ("cap.png"), capImage());
    writePng (images.getChildFile ("default_vertfader.png"), juce::Image (juce::Image::ARGB, 6, 6, true));

    // A path written on another machine is found by its file name below the assets folder.
    auto node = addFaderNode ("cap", "/somewhere/else/cap.png");
    // Set before the wrapper exists, so no notification reaches it. Only the later change to 1.0
    // moves the slider.
    node.setProperty (IDs::componentValue, 0.5, nullptr);
    auto design = makeDesign (node);
    ASSERT_NE (design->getFader(), nullptr);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    EXPECT_EQ (design->getFader()->getFaderImage().getWidth(), 10);

    // The new slider starts at 0; componentValue moves it without writing back.
    EXPECT_EQ (design->getFader()->getValue(), 0.0);
    EXPECT_EQ (design->getFader()->getMaximum(), 1.0);
    EXPECT_EQ (design->getFader()->getInterval(), 0.01);
    node.setProperty (IDs::componentValue, 1.0, nullptr);
    EXPECT_EQ (design->getFader()->getValue(), 1.0);
    EXPECT_EQ (firstRowOf (snapshot (*design), capColour), 0);
    // 7 is clamped to the maximum of 1.0, and the clamped value stays in the slider.
    design->setSliderValue (7.0f);
    EXPECT_EQ (design->getFader()->getValue(), 1.0);
    EXPECT_EQ ((double) node[IDs::componentValue], 1.0);

    // Opacity and image changes rebuild; the rebuild keeps x, y, w, h untouched.
    auto* before = design->getFader();
    node.setProperty (IDs::opacity, 0.5f, nullptr);
    // The old pointer is compared by address only, because the rebuild has replaced the object it
    // pointed to.
    EXPECT_NE (design->getFader(), before);
    EXPECT_NEAR (design->getFader()->getFaderImage().getPixelAt (0, 0).getAlpha(), 128, 2);
    EXPECT_FALSE (node.hasProperty (IDs::x));

    // The path still ends in cap.png, so a width of 6 shows that the new name decides.
    node.setProperty (IDs::faderImageName, "default_vertfader", nullptr);
    EXPECT_EQ (design->getFader()->getFaderImage().getWidth(), 6);

    // Nothing anywhere: the vector fader, never the placeholder.
    node.setProperty (IDs::faderImageName, "gone", nullptr);
    // Name and path must both fail to resolve. default_vertfader.png is still in Images, so an
    // invalid image proves that it is not used as a fallback.
    node.setProperty (IDs::faderImagePath, "/nowhere/gone.png", nullptr);
    ASSERT_NE (design->getFader(), nullptr);
    EXPECT_FALSE (design->getFader()->getFaderImage().isValid());
    EXPECT_EQ (design->getFaderImageName(), "gone");
}

TEST_F (KFaderDesignTest, EmbeddedImageWinsUntilTheImageChanges)
{
    const auto file =
        writePng (assets.getChildFile ("file.png"), juce::Image (juce::Image::ARGB, 3, 3, true));
    auto node = addFaderNode ("embedded", file.getFullPathName());
    auto design = makeDesign (node);
    design->setEmbeddedImages ({ { "embedded", capImage(), 1.0f } });
    // The constructor has already built a fader from file.png, 3 pixels wide; this rebuilds it
    // with the embedded list in place, and the width becomes 10.
    design->updateFader();
    EXPECT_EQ (design->getFader()->getFaderImage().getWidth(), 10);

    node.setProperty (IDs::faderImagePath, file.getFullPathName() + "", nullptr);
    // The new name empties the embedded list, so the image comes from the file again.
    node.setProperty (IDs::faderImageName, "file", nullptr);
    EXPECT_TRUE (design->getEmbeddedImages().empty());
    EXPECT_EQ (design->getFader()->getFaderImage().getWidth(), 3);
}

TEST_F (KFaderDesignTest, LinkedFaderWritesComponentValueWithoutUndo)
{
    auto node = addFaderNode ({}, {});
    auto design = makeDesign (node);
    auto* undo = KUndoManager::getInstance();

    const struct
    {
        const char* link;
        bool writes;
    } cases[] = { { "", false }, { "masterGain", true }, { "No Link", false } };

    for (const auto& c : cases)
    {
        node.setProperty (IDs::linkID, juce::String (c.link), nullptr);
        // Clears what an earlier case wrote, so that hasProperty() speaks for this case alone.
        node.removeProperty (IDs::componentValue, nullptr);
        // Notifies synchronously, so the write has happened before the checks. 0.73 lies on the
        // 0.01 grid and is not changed by snapping.
        design->getFader()->setValue (0.73, juce::sendNotificationSync);

        if (c.writes)
            EXPECT_DOUBLE_EQ ((double) node[IDs::componentValue], 0.73) << c.link;
        else
            EXPECT_FALSE (node.hasProperty (IDs::componentValue)) << c.link;

        // Slider moves in a linked fader must not fill the undo history, even though they change
        // the node.
        EXPECT_FALSE (undo->canUndo()) << c.link;
    }
}

TEST_F (KFaderDesignTest, LinkOutlineFollowsTheCanvasSettingAndHover)
{
    // A cap at the bottom leaves the middle of the fader see-through.
    const auto cap = writePng (assets.getChildFile ("cap.png"), capImage());
    auto node = addFaderNode ("cap", cap.getFullPathName());
    FakeDesignCanvas canvas;
    canvas.setBounds (0, 0, 200, 200);
    canvas.outlines = true;
    auto design = makeDesign (node);
    canvas.addAndMakeVisible (*design);

    // Tests for orange by ranges instead of an exact colour. Each call takes a fresh snapshot, so
    // it sees the current node, hover and canvas state.
    const auto orangeAt = [&] (int x)
    {
        const auto pixel = snapshot (*design).getPixelAt (x, 50);
        return pixel.getAlpha() > 200 && pixel.getRed() > 200 && pixel.getGreen() > 120 &&
               pixel.getGreen() < 190 && pixel.getBlue() < 60;
    };

    EXPECT_FALSE (orangeAt (2));
    node.setProperty (IDs::linkID, "masterGain", nullptr);
    EXPECT_TRUE (orangeAt (2));
    EXPECT_FALSE (orangeAt (4));

    // Hovering moves the sampled outline inwards: column 2 loses it and column 4 gains it.
    design->mouseEnter (pressAt (*design, { 15.0f, 50.0f }, {}));
    EXPECT_TRUE (orangeAt (4));
    EXPECT_FALSE (orangeAt (2));

    // The pointer still counts as inside, so this shows that the canvas setting overrides
    // hovering.
    canvas.outlines = false;
    EXPECT_FALSE (orangeAt (4));
    canvas.outlines = true;
    node.setProperty (IDs::linkID, "No Link", nullptr);
    EXPECT_FALSE (orangeAt (4));
}

TEST_F (KFaderDesignTest, MenuAndAutomationDialog)
{
    auto node = addFaderNode ({}, {});
    auto design = makeDesign (node);
    RecordingListener listener;
    design->addListener (&listener);

    const auto menu = design->buildMenuForOpening();
    const auto ids = menuItemIds (menu);

    EXPECT_EQ (
        menuItemTexts (menu),
        "Fader Actions:|Duplicate Fader|Disconnect|Replace Image/Asset|Remove Fader||Automate Movement...");
    // The ids are fixed result codes and do not follow the order on screen: Replace is 4 but
    // stands before Remove, which is 2. Index 0 is the header and index 5 the separator.
    EXPECT_EQ (ids[1], 1);
    EXPECT_EQ (ids[2], 3);
    EXPECT_EQ (ids[3], 4);
    EXPECT_EQ (ids[4], 2);
    EXPECT_EQ (ids[6], 5);

    design->handleMenuResult (DesignWrapper::duplicateResult);
    EXPECT_EQ (listener.duplicated, std::vector<int>{ 4 });

    // Without a factory the item does nothing.
    design->handleMenuResult (DesignWrapper::automateResult);

    std::function<void()> change, close;
    // Becomes null when the component is deleted, which is how the end of the test sees that the
    // dialog has released its content.
    juce::Component::SafePointer<juce::Component> editor;
    juce::ValueTree editedNode, editedGui;
    DesignWrapper::setAutomationEditorFactory (
        [&] (juce::ValueTree n, juce::ValueTree g, std::function<void()> onChange,
             std::function<void()> onClose)
        {
            editedNode = n;
            editedGui = g;
            change = std::move (onChange);
            close = std::move (onClose);
            auto content = std::make_unique<juce::Component>();
            content->setSize (200, 100);
            // The raw pointer is taken before ownership of the content passes to the caller.
            editor = content.get();
            return content;
        });

    design->handleMenuResult (DesignWrapper::automateResult);
    ASSERT_NE (editor.getComponent(), nullptr);
    EXPECT_EQ (editedNode, node);
    EXPECT_EQ (editedGui, gui);
    auto* window = editor->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Automate Slider Movement");
    EXPECT_TRUE (window->isCurrentlyModal());

    change();
    // The dialog stays open without its wrapper, so both callbacks must cope with the wrapper
    // being deleted first.
    design.reset();
    change(); // the wrapper is gone: nothing happens

    close();
    EXPECT_FALSE (window->isCurrentlyModal());
    // The content may be deleted only once messages are dispatched, so the loop runs for a moment
    // before the pointer is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (editor.getComponent(), nullptr);
}
