/*
 * Checks which images stored in the IMAGES list of a project tree end up in the designs and the
 * background of a GUIView built on that tree. The fixture's store() encodes small images into the
 * list, while add() and setBackground() write nodes and properties that refer to them by name and
 * by a path into a deleted folder, so a picture can come from the list alone. makeCanvas() then
 * builds the view, and the tests read back what it holds. The tree has to be filled before the
 * view is built, because a component added later gets no stored image.
 */
#include "Canvas/GUIView.h"
#include "Common/Services/ImageEncoding.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/EmbeddedImageNames.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
// One image a component node refers to, given as the two properties to write and the name to put
// in them. The pointers are not owned; they point at the IDs constants.
struct ImageListReference
{
    const juce::Identifier* nameProperty;
    const juce::Identifier* pathProperty;
    juce::String name;
};

// Member order matters: images is looked up in gui, so it has to be declared after it. ValueTree
// objects are handles to shared data, so what a test appends to images or gui is seen by a canvas
// built on root.
struct CanvasImageListTest : ::testing::Test
{
    juce::ValueTree root{ IDs::KAVRINO_STATE };
    juce::ValueTree gui = createDefaultGuiStateWithImages();
    juce::ValueTree images = gui.getChildWithName (IDs::IMAGES);
    // The folder the project's image files were in; it is gone.
    juce::File gone =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kavrino-image-list-gone");

    void SetUp() override
    {
        root.appendChild (gui, nullptr);
        // An earlier run may have left files here, which could then be loaded by path and hide a
        // missing stored image.
        gone.deleteRecursively();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    /** Stores an opaque image of that size in IMAGES, under the name's key. */
    void store (const juce::String& name, int width, int height, double scale = 1.0)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        images.appendChild (
            juce::ValueTree (getEmbeddedImageKey (name),
                             { { IDs::imageData, imageFileToBase64 (image, juce::File ("a.png")) },
                               { IDs::imageScale, scale } }),
            nullptr);
    }

    // Appends a component node with its references and returns a handle that later finds the
    // node's design. Position and compIndex come from the number of children in gui, IMAGES
    // included, so they differ from node to node but compIndex does not start at 1.
    juce::ValueTree add (const juce::Identifier& type, const std::vector<ImageListReference>& references)
    {
        juce::ValueTree node (type, { { IDs::x, 10 * gui.getNumChildren() },
                                      { IDs::y, 10 },
                                      { IDs::w, 60 },
                                      { IDs::h, 60 },
                                      { IDs::compIndex, gui.getNumChildren() + 1 } });

        for (const auto& reference : references)
        {
            node.setProperty (*reference.nameProperty, reference.name, nullptr);
            node.setProperty (*reference.pathProperty,
                              gone.getChildFile (reference.name + ".png").getFullPathName(), nullptr);
        }

        gui.appendChild (node, nullptr);
        return node;
    }

    // Writes the name, the path and the switch together, so calling it again also undoes an
    // earlier change to the path or the switch.
    void setBackground (const juce::String& name)
    {
        gui.setProperty (IDs::bgImageName, name, nullptr);
        gui.setProperty (IDs::bgImagePath, gone.getChildFile (name + ".png").getFullPathName(), nullptr);
        gui.setProperty (IDs::bgImageOnOff, true, nullptr);
    }

    std::unique_ptr<GUIView> makeCanvas (bool restoreImages)
    {
        auto canvas = std::make_unique<GUIView> (root, nullptr, restoreImages);
        canvas->setSize (800, 600);
        return canvas;
    }

    static const DesignWrapper* designOf (GUIView& canvas, const juce::ValueTree& node)
    {
        return canvas.getDesigns().findDesignForNode (node);
    }

    // Lists the images as "name:width", for example "cap:12", in the order the design holds them.
    // The width shows which stored image was decoded. A null design gives an empty list.
    static juce::StringArray namesHandedTo (const DesignWrapper* design)
    {
        juce::StringArray names;

        if (design != nullptr)
            for (const auto& record : design->getEmbeddedImages())
                names.add (record.name + ":" + juce::String (record.image.getWidth()));

        return names;
    }
};
} // namespace

TEST_F (CanvasImageListTest, ALoadedProjectShowsItsStoredImagesWhoseFilesAreGone)
{
    struct Case
    {
        const juce::Identifier* type;
        std::vector<ImageListReference> references;
    };

    // Names that are no element names are stored under their keys and still found.
    const std::vector<Case> cases{
        { &IDs::KNOB, { { &IDs::stripImageName, &IDs::stripImagePath, "listed knob" } } },
        { &IDs::FADER, { { &IDs::faderImageName, &IDs::faderImagePath, "cap" } } },
        { &IDs::BUTTON,
          { { &IDs::onImageName, &IDs::onImagePath, "button_on" },
            { &IDs::offImageName, &IDs::offImagePath, "button_off" } } },
        { &IDs::METER,
          { { &IDs::onImageName, &IDs::onImagePath, "meter_on" },
            { &IDs::offImageName, &IDs::offImagePath, "meter_off" } } },
        { &IDs::VUMETER, { { &IDs::stripImageName, &IDs::stripImagePath, "vu strip" } } },
        { &IDs::DRUMPAD, { { &IDs::drumImageName, &IDs::drumImagePath, "pad" } } },
        { &IDs::MIDIMETER,
          { { &IDs::onImageName, &IDs::onImagePath, "midi_on" },
            { &IDs::offImageName, &IDs::offImagePath, "midi_off" } } },
        { &IDs::STATICIMAGE, { { &IDs::staticImageName, &IDs::staticImagePath, "01 picture" } } },
    };

    // Gives the stored component images distinct widths, counted up from 11 in the order of the
    // cases: the knob gets 11, the fader 12, the button 13 and 14. The strip check further down
    // relies on the knob coming first.
    int width = 11;
    std::vector<std::pair<juce::ValueTree, juce::StringArray>> expected;

    for (const auto& c : cases)
    {
        juce::StringArray names;

        for (const auto& reference : c.references)
        {
            // The width is used here before the next line increments it, so the stored image and
            // the expected entry carry the same number.
            store (reference.name, width, 20, reference.name == "listed knob" ? 2.0 : 1.0);
            names.add (reference.name + ":" + juce::String (width++));
        }

        expected.emplace_back (add (*c.type, c.references), names);
    }

    store ("stored_background", 40, 30);
    setBackground ("stored_background");

    // Both rounds build a view on the same tree, so the flag alone accounts for the difference.
    for (const auto restore : { true, false })
    {
        SCOPED_TRACE (restore ? "restoring" : "not restoring");
        auto canvas = makeCanvas (restore);

        for (const auto& [node, names] : expected)
        {
            SCOPED_TRACE (node.getType().toString());
            // StringArray comparison respects order, so the on image has to come before the off
            // image, as in the cases.
            EXPECT_EQ (namesHandedTo (designOf (*canvas, node)), restore ? names : juce::StringArray());
        }

        // The knob draws the stored strip with its scale; the canvas the stored background.
        ASSERT_EQ (canvas->getDesigns().knobs.size(), 1);
        const auto* knob = canvas->getDesigns().knobs[0]->getKnob();
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getStripImage().isValid() ? knob->getStripImage().getWidth() : 0, restore ? 11 : 0);

        if (restore)
        {
            // Read only when restoring, since the list is empty otherwise and has no element 0.
            EXPECT_FLOAT_EQ (canvas->getDesigns().knobs[0]->getEmbeddedImages()[0].imageScale, 2.0f);
        }

        const auto& background = canvas->getBackgroundImage();
        EXPECT_EQ (background.isValid() ? background.getBounds() : juce::Rectangle<int>(),
                   restore ? juce::Rectangle<int> (40, 30) : juce::Rectangle<int>());
    }
}

TEST_F (CanvasImageListTest, OnlyWholeDecodableImagesAreHandedOver)
{
    // A button with only its on image stored, a knob whose stored data is damaged, and two
    // knobs sharing one strip.
    store ("half_on", 12, 12);
    // The off image is missing from IMAGES, so the design must get neither image rather than half
    // a pair.
    auto button = add (IDs::BUTTON, { { &IDs::onImageName, &IDs::onImagePath, "half_on" },
                                      { &IDs::offImageName, &IDs::offImagePath, "half_off" } });
    // Built by hand because store() would encode a real image. The entry exists under the right
    // name, but its data cannot be decoded.
    images.appendChild (juce::ValueTree ("damaged", { { IDs::imageData, "!!not an image!!" } }), nullptr);
    auto damaged = add (IDs::KNOB, { { &IDs::stripImageName, &IDs::stripImagePath, "damaged" } });
    store ("shared", 14, 28);
    auto first = add (IDs::KNOB, { { &IDs::stripImageName, &IDs::stripImagePath, "shared" } });
    auto second = add (IDs::VUMETER, { { &IDs::stripImageName, &IDs::stripImagePath, "shared" } });

    auto canvas = makeCanvas (true);

    EXPECT_TRUE (designOf (*canvas, button)->getEmbeddedImages().empty());
    EXPECT_TRUE (designOf (*canvas, damaged)->getEmbeddedImages().empty());

    const auto& a = designOf (*canvas, first)->getEmbeddedImages();
    const auto& b = designOf (*canvas, second)->getEmbeddedImages();
    ASSERT_EQ (a.size(), 1u);
    ASSERT_EQ (b.size(), 1u);
    // juce::Image compares the shared pixel data and not the pixel values, so two separately
    // decoded copies would be unequal here.
    EXPECT_TRUE (a[0].image == b[0].image); // one decoded copy, not one per design

    // A component added later has no stored image to restore.
    auto later = add (IDs::KNOB, { { &IDs::stripImageName, &IDs::stripImagePath, "shared" } });
    // The view creates a design for the new node, and its image list stays empty although "shared"
    // is still stored in IMAGES.
    ASSERT_NE (designOf (*canvas, later), nullptr);
    EXPECT_TRUE (designOf (*canvas, later)->getEmbeddedImages().empty());
}

TEST_F (CanvasImageListTest, AChangedBackgroundDropsTheStoredOne)
{
    struct Case
    {
        const char* what;
        // Chooses the node that is written: true for IMAGES, false for the GUI node.
        bool onImages;
        juce::Identifier property;
    };

    const Case cases[]{
        { "bgImage of IMAGES", true, IDs::bgImage },
        { "bgImagePath", false, IDs::bgImagePath },
    };

    store ("stored_background", 40, 30);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Needed in each round, because the previous one ends with bgImageOnOff set to false and
        // may have changed bgImagePath.
        setBackground ("stored_background");
        auto canvas = makeCanvas (true);
        ASSERT_TRUE (canvas->getBackgroundImage().isValid());

        (c.onImages ? images : gui)
            .setProperty (c.property, gone.getChildFile ("new.png").getFullPathName(), nullptr);

        EXPECT_FALSE (canvas->getModes().getSelectedImageAsset().isValid());
        EXPECT_FALSE (canvas->getBackgroundImage().isValid()); // the new file is not there either

        // Other properties of IMAGES and of the GUI node leave it alone, and so do the colour
        // settings of a static image.
        canvas->getModes().setSelectedImageAsset (juce::Image (juce::Image::ARGB, 5, 5, true));
        images.setProperty (IDs::imageScale, 3, nullptr);
        gui.setProperty (IDs::bgImageOnOff, false, nullptr);
        add (IDs::STATICIMAGE, {}).setProperty (IDs::hue, 80.0f, nullptr);
        EXPECT_TRUE (canvas->getModes().getSelectedImageAsset().isValid());
    }
}
