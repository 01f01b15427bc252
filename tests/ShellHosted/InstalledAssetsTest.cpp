#include "Assets/DefaultComponentNodes.h"
#include "Canvas/CanvasNodeBuilders.h"
#include "Common/Services/SavePreparation.h"
#include "TestPaths.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
// What the build puts beside the products is found by the assets folder rule from the real files.
TEST (InstalledAssets, EachShellBundleCarriesAnAssetsFolderItsModuleFinds)
{
    for (const auto* name : { "Kavrino", "KavrinoFX" })
    {
        const auto bundle =
            juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile (juce::String (name) + ".vst3");
        const auto module =
            bundle.getChildFile ("Contents/x86_64-linux").getChildFile (juce::String (name) + ".so");
        const auto assets = bundle.getChildFile ("Contents/Resources/Assets");
        ASSERT_TRUE (module.existsAsFile()) << module.getFullPathName();

        EXPECT_EQ (findAssetsFolderNear (module), assets) << name;
        for (const auto* file : { "default_knob.png", "default_vertfader.png", "default_onButton.png",
                                  "default_offButton.png", "default_bg.png", "Fonts/Roboto-Regular.ttf" })
            EXPECT_TRUE (assets.getChildFile (file).existsAsFile()) << name << ": " << file;
    }
}

TEST (InstalledAssets, TheProgramHasItsAssetsAndIconsBesideIt)
{
    const juce::File program (KAVRINO_PROGRAM);
    const auto folder = program.getParentDirectory();
    ASSERT_TRUE (program.existsAsFile());

    EXPECT_EQ (findAssetsFolderNear (program), folder.getChildFile ("Assets"));
    for (const auto* kind : { "Knobs", "Faders", "Meters" })
        EXPECT_EQ (folder.getChildFile ("Assets/Images")
                       .getChildFile (kind)
                       .findChildFiles (juce::File::findFiles, false, "*.png")
                       .size(),
                   5)
            << kind;

    EXPECT_TRUE (folder.getChildFile ("Resources/icons/gui_editor.svg").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Resources/icons/Knob.svg").existsAsFile());
}

// The strips the defaults are drawn as: a knob of square frames, a meter of taller-than-wide frames.
TEST (InstalledAssets, TheDefaultStripsAreVerticalStrips)
{
    const auto assets = juce::File (KAVRINO_PROGRAM).getParentDirectory().getChildFile ("Assets");
    const auto knob = juce::ImageFileFormat::loadFrom (assets.getChildFile ("default_knob.png"));
    ASSERT_TRUE (knob.isValid());
    EXPECT_EQ (knob.getHeight() % knob.getWidth(), 0);
    EXPECT_GE (knob.getHeight() / knob.getWidth(), 32);

    // The first and last frames differ: the pointer turns.
    const auto size = knob.getWidth();
    int differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (knob.getPixelAt (x, y) != knob.getPixelAt (x, knob.getHeight() - size + y))
                ++differing;
    EXPECT_GT (differing, 100);

    for (const auto* name : { "default_onButton.png", "default_offButton.png", "default_vertfader.png" })
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (assets.getChildFile (name)).isValid()) << name;
}
// The installed defaults have the sizes the new controls store for them: a new knob's 256-pixel
// frames, a new button's 256 x 256 images, a new VU meter's 256 x 256 frames. A strip of other frames
// shows two pictures in one control.
TEST (InstalledAssets, TheDefaultImagesHaveTheSizesNewControlsStore)
{
    const auto assets = juce::File (KAVRINO_PROGRAM).getSiblingFile ("Assets");
    const auto knobNode = createKnobNode (1, 1, 40, 40, 800, 600);
    const auto buttonNode = createDefaultButtonNode (1, 2, 200, 40, 800, 600);
    const auto vuNode = createDefaultVUMeterNode (1, 3, 300, 40, 800, 600);

    const struct
    {
        const char* file;
        int width, frameHeight;
    } cases[] = {
        { "default_knob.png", knobNode[IDs::imageWidth], knobNode[IDs::frameHeight] },
        { "default_vumeter.png", vuNode[IDs::imageWidth], vuNode[IDs::frameHeight] },
        { "default_onButton.png", buttonNode[IDs::onButtonW], buttonNode[IDs::onButtonH] },
        { "default_offButton.png", buttonNode[IDs::offButtonW], buttonNode[IDs::offButtonH] },
    };

    for (const auto& c : cases)
    {
        const auto image = juce::ImageFileFormat::loadFrom (assets.getChildFile (c.file));
        ASSERT_TRUE (image.isValid()) << c.file;
        EXPECT_EQ (image.getWidth(), c.width) << c.file;
        ASSERT_GT (c.frameHeight, 0) << c.file;
        EXPECT_EQ (image.getHeight() % c.frameHeight, 0) << c.file;
    }
}

// A new user's knob and button, added in an empty HOME and saved, take the program's installed
// default images into the project.
TEST (InstalledAssets, ANewKnobAndButtonEmbedTheInstalledDefaultImagesAtSave)
{
    const juce::File program (KAVRINO_PROGRAM);
    setGuiAssetsStartFiles (program, program);
    ASSERT_EQ (getGuiAssetsFolder(), program.getSiblingFile ("Assets"));

    auto project = createBlankProjectRoot();
    auto gui = project.getChildWithName ("GUI");
    gui.appendChild (createKnobNode (1, 1, 40, 40, 800, 600), nullptr);
    gui.appendChild (createDefaultButtonNode (1, 2, 200, 40, 800, 600), nullptr);
    prepareStateForSave (project);
    setGuiAssetsStartFiles ({}, {});

    const auto images = project.getChildWithName ("GUI").getChildWithName ("IMAGES");
    juce::StringArray names;
    for (const auto& image : images)
        names.add (image.getType().toString());

    for (const auto* name : { "default_knob", "default_onButton", "default_offButton" })
        EXPECT_TRUE (names.contains (name)) << name << " in " << names.joinIntoString (", ");
}
} // namespace
