/*
 * Rebinds stored sample and image paths in value trees to the files of an expansion folder on
 * disk. The fixture writes that folder and one file outside it; each test builds a tree with
 * foreign paths, rebinds it in place and compares the properties. A sample path without a match
 * ends empty, while an image path without one keeps its stored text.
 */
#include "App/ExpansionPathRebinding.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** An installed expansion with a few sample and image files, and a file outside it. */
struct ExpansionFixture
{
    ExpansionFixture()
    {
        root = TestSupport::testHome().getNonexistentChildFile ("rebinding", "");
        folder = root.getChildFile ("Installed/Warm Pads");
        write ("expansion.xml", "<EXPANSION expansionName=\"Warm Pads\"/>");
        write ("Samples/pad_C3.wav", "a");
        write ("Presets/Lead/Samples/Lead_A2.wav", "b");
        write ("GUI/Images/knob.png", "c");
        write ("GUI/Images/Deeper/fader.png", "d");
        // Has the name of Samples/pad_C3.wav but other content, so a stored path to it exists on
        // disk and still has to give way to the expansion's own file.
        outside = root.getChildFile ("Elsewhere/pad_C3.wav");
        outside.getParentDirectory().createDirectory();
        outside.replaceWithText ("mine");
        // Loaded last, when expansion.xml and the other files are already on disk.
        EXPECT_TRUE (expansion.loadFromFolder (folder));
    }

    ~ExpansionFixture() { root.deleteRecursively(); }

    void write (const juce::String& relativePath, const juce::String& text)
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    juce::File root, folder, outside;
    Expansion expansion;
};
} // namespace

TEST (ExpansionPathRebinding, SamplePathsPointAtTheExpansionsFiles)
{
    ExpansionFixture fixture;
    const auto in = [&] (const char* relative)
    { return fixture.folder.getChildFile (relative).getFullPathName(); };

    struct Case
    {
        juce::String stored, expected;
    };

    const Case cases[] = {
        { "C:\\Users\\ann\\Pads\\pad_C3.wav", in ("Samples/pad_C3.wav") },    // name in Samples
        { "/home/ann/lead_a2.WAV", in ("Presets/Lead/Samples/Lead_A2.wav") }, // found below, any case
        { "Presets/Lead/Samples/Lead_A2.wav", in ("Presets/Lead/Samples/Lead_A2.wav") }, // relative
        { fixture.outside.getFullPathName(), in ("Samples/pad_C3.wav") }, // a file outside is not taken
        { "/home/ann/gone.wav", "" },                                     // nothing to rebind to: cleared
        { "../Elsewhere/missing.wav", "" },                               // never read outside
        { "", "" },
    };

    juce::ValueTree preset ("PRESET");
    juce::ValueTree layer ("LAYER");
    preset.appendChild (layer, nullptr);

    // Samples are appended in table order, so child i of the layer belongs to cases[i] in the
    // check below.
    for (const auto& c : cases)
    {
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleFilePath", c.stored, nullptr);
        layer.appendChild (sample, nullptr);
    }

    rebindExpansionSamplePaths (preset, fixture.expansion);

    for (int i = 0; i < layer.getNumChildren(); ++i)
        EXPECT_EQ (layer.getChild (i)["sampleFilePath"].toString(), cases[i].expected) << cases[i].stored;

    // Blank text names no file, and "Samples/.." leads back to the expansion folder itself, which
    // is no sample file; both give an empty result.
    EXPECT_EQ (resolveExpansionSampleFile (fixture.expansion, "  "), "");
    EXPECT_EQ (resolveExpansionSampleFile (fixture.expansion, "Samples/.."), "");
}

TEST (ExpansionPathRebinding, ImagePathsAreMatchedByNameDirectlyInTheFolder)
{
    ExpansionFixture fixture;
    const auto images = fixture.folder.getChildFile ("GUI/Images");
    const auto link = images.getChildFile ("linked.png");
    // The link lies in the images folder under a matching name, but its target is the file
    // outside, so matching by name alone would bind the skin to a foreign file.
    ASSERT_TRUE (fixture.outside.createSymbolicLink (link, true));

    juce::ValueTree gui ("GUI");
    juce::ValueTree knob ("KNOB");
    knob.setProperty ("stripImagePath", "D:\\Art\\knob.png", nullptr);
    knob.setProperty ("onImagePath", "/art/linked.png", nullptr);
    juce::ValueTree fader ("FADER");
    fader.setProperty ("faderImagePath", "/art/fader.png", nullptr);
    // The last part of this path is "..", which names a folder and no image, so the text stays as
    // it is.
    fader.setProperty ("stripImagePath", "/art/..", nullptr);
    gui.appendChild (knob, nullptr);
    knob.appendChild (fader, nullptr);

    // The match uses the part after the last separator, and a backslash counts as one on every
    // platform: "D:\Art\knob.png" is looked up as knob.png.
    rebindExpansionImagePaths (gui, { "stripImagePath", "onImagePath", "faderImagePath" }, images);

    EXPECT_EQ (knob["stripImagePath"].toString(), images.getChildFile ("knob.png").getFullPathName());
    EXPECT_EQ (knob["onImagePath"].toString(), "/art/linked.png");    // a link is not followed
    EXPECT_EQ (fader["faderImagePath"].toString(), "/art/fader.png"); // sub-folders are not searched
    EXPECT_EQ (fader["stripImagePath"].toString(), "/art/..");
}
