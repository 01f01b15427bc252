/*
 * Checks the descriptions that a drag from the asset browser carries: a juce::var object whose
 * properties give the source, the kind of asset and its details. For images, the kind and the
 * component hint follow the folder or category, and the frame size and count follow the pixel
 * size. A JSON file beside the image can then add or replace some properties. Separate tests cover
 * components, fonts and the choice of a free file name for an import. Side files and name clashes
 * use real files in a fresh folder, while the kind tests pass the image sizes in directly.
 */
#include "Assets/AssetDragDescriptions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Returns the names in the order in which they were set, since JUCE keeps an object's properties
// in insertion order. Anything but an object gives an empty list.
juce::StringArray assetDescTestNames (const juce::var& description)
{
    juce::StringArray names;
    if (auto* object = description.getDynamicObject())
        for (const auto& property : object->getProperties())
            names.add (property.name.toString());
    return names;
}

// One row of a table: the image size and folder go in, and the remaining fields are expected back.
// A library image also takes the hint as input.
struct AssetDescTestCase
{
    int width, height;
    const char* folder; // below the test's folder; "" for the folder itself
    const char* kind;
    const char* hint;
    int frameHeight, numFrames;
};

// Holds the checks that both image tests share. The file and category are left to the callers,
// because the folder field is a path below the test folder in one and the category itself in the
// other.
void assetDescTestExpect (const juce::var& description, const AssetDescTestCase& c, const std::string& where)
{
    EXPECT_EQ (description["source"].toString(), "AssetBrowser") << where;
    EXPECT_EQ (description["assetKind"].toString(), c.kind) << where;
    EXPECT_EQ (description["componentHint"].toString(), c.hint) << where;
    EXPECT_EQ ((int) description["imageWidth"], c.width) << where;
    EXPECT_EQ ((int) description["imageHeight"], c.height) << where;
    EXPECT_EQ ((int) description["frameHeight"], c.frameHeight) << where;
    EXPECT_EQ ((int) description["numFrames"], c.numFrames) << where;
}
} // namespace

TEST (AssetDragDescriptions, ImagesPageKindsAndFramesFollowTheSizeAndTheFolder)
{
    const auto base = TestSupport::freshFolder ("images-page-kinds/Images");

    // A strip's frame is a square of the shorter side, and the longer side gives the count when it
    // is a whole multiple: 64 x 640 makes 640 / 64 = 10 frames. 300 x 40 is 7.5 frames long and so
    // counts as one. A static image is a single frame of its full height, as 100 x 150 gives 150
    // and 1.
    const AssetDescTestCase cases[] = {
        { 64, 4096, "", "FilmstripImage", "", 64, 64 },
        { 4096, 64, "", "FilmstripImage", "", 64, 64 },
        { 100, 150, "", "StaticImage", "", 150, 1 },
        { 128, 128, "", "StaticImage", "", 128, 1 },
        { 0, 0, "", "StaticImage", "", 0, 1 }, // did not decode
        { 100, 150, "Knobs", "FilmstripImage", "knob", 100, 1 },
        { 64, 640, "Knobs", "FilmstripImage", "knob", 64, 10 },
        { 0, 0, "Knobs", "FilmstripImage", "knob", 0, 1 },
        // Backgrounds wins over the strip and over the folders below it, in any case.
        { 64, 4096, "Backgrounds", "BackgroundImage", "", 64, 64 },
        { 64, 4096, "my BACKGROUNDS/Knobs", "BackgroundImage", "", 64, 64 },
        { 40, 400, "Meters", "MeterFilmstripImage", "vumeter", 40, 10 },
        { 300, 40, "Faders", "FaderImage", "fader", 40, 1 },
        { 64, 4096, "Faders", "FaderImage", "fader", 64, 64 },
        { 64, 4096, "knobs/old", "FilmstripImage", "knob", 64, 64 },
    };

    for (const auto& c : cases)
    {
        const auto folder = juce::String (c.folder).isEmpty() ? base : base.getChildFile (c.folder);
        // The picture is never written to disk: the description relies on the size passed in,
        // which is how 0 x 0 can stand for an image that failed to decode.
        const auto image = folder.getChildFile ("picture.png");
        const auto where =
            std::to_string (c.width) + "x" + std::to_string (c.height) + " in '" + c.folder + "'";

        const auto description = AssetDragDescriptions::forImagesPageImage (image, c.width, c.height, folder);

        assetDescTestExpect (description, c, where);
        EXPECT_EQ (description["file"].toString(), image.getFullPathName()) << where;
        // The category is the innermost folder's name even where an outer folder decides the kind:
        // "knobs/old" has the category "old" but the hint "knob".
        EXPECT_EQ (description["category"].toString(), folder.getFileName()) << where;
        // Comparing the whole list also catches an extra property or a changed order, which the
        // checks by name would miss.
        EXPECT_EQ (assetDescTestNames (description),
                   juce::StringArray ({ "source", "assetKind", "componentHint", "file", "category",
                                        "imageWidth", "imageHeight", "frameHeight", "numFrames" }))
            << where;
    }
}

TEST (AssetDragDescriptions, LibraryImagesAreAlwaysStripsOfTheirFolder)
{
    const auto folder = TestSupport::freshFolder ("library-kinds");

    // Unlike on the images page, proportions do not make an image static here: 50 x 50 is still a
    // strip, with one frame of 50. In "Other", which has no hint, 100 x 150 keeps its full height
    // of 150 as the frame instead of the shorter side.
    const AssetDescTestCase cases[] = {
        { 100, 150, "Knobs", "FilmstripImage", "knob", 100, 1 },
        { 64, 4096, "Knobs", "FilmstripImage", "knob", 64, 64 },
        { 50, 50, "Knobs", "FilmstripImage", "knob", 50, 1 },
        { 0, 0, "Knobs", "FilmstripImage", "knob", 0, 1 },
        { 128, 128, "Faders", "FaderImage", "fader", 128, 1 },
        { 4096, 64, "Faders", "FaderImage", "fader", 64, 64 },
        { 40, 400, "meters", "MeterFilmstripImage", "vumeter", 40, 10 },
        { 100, 150, "Other", "FilmstripImage", "", 150, 1 },
    };

    for (const auto& c : cases)
    {
        const auto image = folder.getChildFile ("strip.png");
        const auto where = std::to_string (c.width) + "x" + std::to_string (c.height) + " in " + c.folder;
        // The category and hint come from the caller and not from the image's path, so the same
        // file serves every row.
        const auto description =
            AssetDragDescriptions::forLibraryImage (image, c.width, c.height, c.folder, c.hint);

        assetDescTestExpect (description, c, where);
        EXPECT_EQ (description["category"].toString(), c.folder) << where;
        EXPECT_EQ (description["file"].toString(), image.getFullPathName()) << where;
    }
}

TEST (AssetDragDescriptions, ASideFileAddsItsPropertiesButNeverItsSourceOrFile)
{
    const auto folder = TestSupport::freshFolder ("side-file");
    const auto image = folder.getChildFile ("dial.png");
    // The side file has the image's name with a json extension. Its frame count of 12 must replace
    // the 64 that 64 x 4096 would give, while its source and file must lose to the description's
    // own.
    folder.getChildFile ("dial.json")
        .replaceWithText (R"({"numFrames": 12, "frameWidth": 128, "source": "TemplateBrowser",
                             "file": "/etc/passwd", "templateFile": "/tmp/x.kvrnoTemplate",
                             "knobMotionMode": "rotate"})");

    const auto description = AssetDragDescriptions::forImagesPageImage (image, 64, 4096, folder);

    EXPECT_EQ ((int) description["numFrames"], 12);
    EXPECT_EQ ((int) description["frameWidth"], 128);
    EXPECT_EQ (description["knobMotionMode"].toString(), "rotate");
    EXPECT_EQ (description["source"].toString(), "AssetBrowser");
    EXPECT_EQ (description["file"].toString(), image.getFullPathName());
    // The side file's own properties follow the description's.
    const auto names = assetDescTestNames (description);
    // The nine standard properties hold places 0 to 8, so the first added one stands at 9. The
    // replaced numFrames keeps its old place.
    EXPECT_EQ (names.indexOf ("frameWidth"), 9);
}

TEST (AssetDragDescriptions, SideFilesThatAreNotObjectsAddNothing)
{
    const auto folder = TestSupport::freshFolder ("bad-side-files");
    const auto image = folder.getChildFile ("dial.png");
    const auto side = folder.getChildFile ("dial.json");

    // Covers valid JSON that is no object, text that breaks off, a zero byte in the middle, a
    // number too large for a double and bytes that are not UTF-8. The zero byte needs the explicit
    // length of 9, as a string built from the bare literal would end there.
    const std::string contents[] = { "[1, 2, 3]",
                                     "{\"numFrames\": ",
                                     "12",
                                     "",
                                     std::string ("{\"a\"\0: 1}", 9),
                                     "{\"numFrames\": 1e999999999999}",
                                     "\xff\xfe{}" };

    for (const auto& text : contents)
    {
        // Writes the raw bytes with their length, so that the zero byte and the invalid UTF-8
        // reach the file unchanged.
        side.replaceWithData (text.data(), text.size());
        const auto description = AssetDragDescriptions::forImagesPageImage (image, 64, 4096, folder);
        // 64 is the count worked out from the size, 4096 / 64, so nothing of the side file got
        // through. The nine names below confirm that no property was added.
        EXPECT_EQ ((int) description["numFrames"], 64) << text;
        EXPECT_EQ (assetDescTestNames (description).size(), 9) << text;
    }
}

TEST (AssetDragDescriptions, ComponentsAndFontsCarryWhatTheCanvasReads)
{
    const auto component = AssetDragDescriptions::forComponent (21, "Panel Container");
    // A component has no file, category or size. Its number and name are all that is carried
    // besides the source and kind.
    EXPECT_EQ (assetDescTestNames (component),
               juce::StringArray ({ "source", "assetKind", "componentAction", "componentName" }));
    EXPECT_EQ (component["assetKind"].toString(), "GuiComponent");
    EXPECT_EQ ((int) component["componentAction"], 21);
    EXPECT_EQ (component["componentName"].toString(), "Panel Container");

    const auto font = AssetDragDescriptions::forFont ("DejaVu Sans");
    EXPECT_EQ (assetDescTestNames (font), juce::StringArray ({ "source", "assetKind", "fontName" }));
    EXPECT_EQ (font["source"].toString(), "AssetBrowser");
    EXPECT_EQ (font["fontName"].toString(), "DejaVu Sans");
}

TEST (AssetDragDescriptions, ImportsTakeTheFirstFreeNumberedName)
{
    const auto folder = TestSupport::freshFolder ("import-names");

    // Only the existence of these files matters, not their content.
    for (const auto* name : { "knob.png", "knob1.png", "strip.png", "strip2.png", "noext" })
        folder.getChildFile (name).replaceWithText ("x");

    // Numbering starts at 2 and takes the first free number: strip.png skips the taken strip2.png
    // and becomes strip3.png, though strip1.png is free. A name that already ends in a digit gets
    // an underscore first, so knob1.png becomes knob1_2.png and not knob12.png. A free name stays
    // as it is.
    const std::pair<const char*, const char*> cases[] = {
        { "knob.png", "knob2.png" },  { "knob1.png", "knob1_2.png" }, { "strip.png", "strip3.png" },
        { "fresh.png", "fresh.png" }, { "noext", "noext2" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (AssetDragDescriptions::freeImportTarget (folder, name), folder.getChildFile (expected))
            << name;
}
