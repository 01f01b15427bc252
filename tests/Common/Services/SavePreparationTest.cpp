/*
 * Exercises prepareStateForSave on small projects built in a temporary folder. The fixture points
 * the asset lookup and the JUCE logger at objects of its own, and holds handles to the GUI node
 * and its IMAGES child. A test writes pictures to disk, appends component nodes that refer to
 * them, runs the save step and then decodes what was embedded under IMAGES or reads the logged
 * lines. Later tests save again after deleting files, damaging copies or changing sizes, so the
 * result of the first save is the input of the next. Path lookup, folder search and image encoding
 * are also tested directly.
 */
#include "Common/Services/SavePreparation.h"
#include "Common/Services/ImageEncoding.h"
#include "Parameters/AppDataLocation.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/EmbeddedImageNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Keeps each log message in order of arrival, so that a test can ask for an exact line or check
// that a save logged nothing.
class RecordingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

juce::Image makeImage (int width, int height, juce::Colour colour = juce::Colours::orange)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

void writeImage (const juce::File& file, const juce::Image& image)
{
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream opens an existing file at its end. Without the deletion, a second
    // picture written under the same name would follow the old bytes and the old picture would
    // still be decoded.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // The extension picks the format, so a test gets real JPEG or PNG bytes on disk just by naming
    // the file. Names without a JPEG extension are written as PNG.
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".jpg" || extension == ".jpeg")
        juce::JPEGImageFormat().writeImageToStream (image, out);
    else
        juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::MemoryBlock decodeText (const juce::String& text)
{
    juce::MemoryBlock bytes;
    // This is the text form of juce::MemoryBlock, a byte count, a dot and then the data, and not
    // standard Base64. Another Base64 decoder would not read it.
    bytes.fromBase64Encoding (text);
    return bytes;
}

juce::Image decodeNode (const juce::ValueTree& node)
{
    const auto bytes = decodeText (node.getProperty ("imageData").toString());
    // Returns a null image when the bytes are no picture JUCE can read, which lets tests use
    // isValid() to tell a good copy from a damaged one.
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

// Builds a component with the short size names "w" and "h". Tests that need the fallback to
// "width" and "height" build their node by hand instead.
juce::ValueTree componentNode (const char* type, int x, int y, int w, int h)
{
    juce::ValueTree node (type);
    node.setProperty ("x", x, nullptr);
    node.setProperty ("y", y, nullptr);
    node.setProperty ("w", w, nullptr);
    node.setProperty ("h", h, nullptr);
    return node;
}

class SavePreparationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A name not yet in use keeps one test from seeing files that another one left behind.
        folder = TestSupport::testHome().getNonexistentChildFile ("save-preparation", "");
        assets = folder.getChildFile ("GuiAssets");
        assets.createDirectory();
        // The lambda owns its copy of the path, so it does not refer to the fixture. It must be
        // installed before a save, because stored paths may be looked up in this folder.
        setGuiAssetsFolderProvider ([a = assets] { return a; });
        juce::Logger::setCurrentLogger (&logger);

        // ValueTree objects are handles to shared nodes. Because gui and images point into
        // project, changes made by a save are visible through them, but they must be fetched again
        // whenever project is replaced.
        project = createBlankProjectRoot();
        gui = project.getChildWithName ("GUI");
        images = gui.getChildWithName ("IMAGES");
    }

    void TearDown() override
    {
        // JUCE does not own the current logger. It has to be detached here, before the fixture and
        // its logger member are destroyed, or later log calls would reach a dead object.
        juce::Logger::setCurrentLogger (nullptr);
        setGuiAssetsFolderProvider ({});
        folder.deleteRecursively();
    }

    juce::File imageFile (const juce::String& name, int width, int height)
    {
        // The "art" folder lies beside GuiAssets and not in it. A picture deleted from here is
        // therefore really gone for the save step, as a search of the assets by name has no second
        // copy to find.
        const auto file = folder.getChildFile ("art").getChildFile (name);
        writeImage (file, makeImage (width, height));
        return file;
    }

    // The returned handle refers to the node inside gui, so a test can resize the knob after a
    // save and save again. The file does not need to exist, which is how a lost image is set up.
    juce::ValueTree addKnob (const juce::String& imageName, const juce::File& file, int width, int height)
    {
        auto knob = componentNode ("KNOB", 10, 10, width, height);
        knob.setProperty ("stripImageName", imageName, nullptr);
        knob.setProperty ("stripImagePath", file.getFullPathName(), nullptr);
        gui.appendChild (knob, nullptr);
        return knob;
    }

    // Compares whole lines including case, so a change in the wording of a log message makes the
    // tests that use it fail.
    bool logged (const juce::String& line) const { return logger.lines.contains (line); }

    RecordingLogger logger;
    juce::File folder, assets;
    juce::ValueTree project, gui, images;
};
} // namespace

//==============================================================================
TEST_F (SavePreparationTest, ImagesAreScaledByTheRuleOfTheirKind)
{
    const struct
    {
        const char* type;
        const char* pathProperty;
        const char* nameProperty;
        // A frameHeight of 0 means that the property is left off the node. The embedded sizes are
        // the scaled sizes cut down to whole pixels: with a scale of 51/101, a width of 128 gives
        // 64.6 and is stored as 64, and a height of 200 gives 100.99 and is stored as 100.
        int w, h, frameHeight, imageWidth, imageHeight;
        // The VU meter shows the lower limit of a frame: 10/200 would shrink a 3 pixel frame to
        // 0.15 pixels, so it gets one pixel and the scale becomes 1/3. The drum pad fits both
        // sides, taking 50/200 rather than 300/100. The static image follows its width, 200/100,
        // and is enlarged although its height is 10.
        float scale;
        int embeddedWidth, embeddedHeight;
    } cases[] = {
        // Filmstrips: each frame gets a whole number of pixels (50.5 rounds up to 51).
        { "KNOB", "stripImagePath", "stripImageName", 64, 64, 100, 128, 200, 0.5f, 64, 100 },
        { "KNOB", "stripImagePath", "stripImageName", 64, 64, 101, 128, 200, 51.0f / 101.0f, 64, 100 },
        { "KNOB", "stripImagePath", "stripImageName", 64, 64, 0, 128, 256, 0.5f, 64, 128 },
        { "VUMETER", "stripImagePath", "stripImageName", 10, 100, 3, 200, 30, 1.0f / 3.0f, 66, 10 },
        { "FADER", "faderImagePath", "faderImageName", 30, 300, 0, 60, 120, 0.5f, 30, 60 },
        { "DRUMPAD", "drumImagePath", "drumImageName", 300, 50, 0, 100, 200, 0.25f, 25, 50 },
        { "STATICIMAGE", "staticImagePath", "staticImageName", 200, 10, 0, 100, 40, 2.0f, 200, 80 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " frames " + juce::String (c.frameHeight));
        // Each case starts with a fresh project, since all of them embed under the name "strip"
        // and an earlier copy could be found instead. The handles to GUI and IMAGES must follow
        // the new root.
        project = createBlankProjectRoot();
        gui = project.getChildWithName ("GUI");
        images = gui.getChildWithName ("IMAGES");

        const auto file = imageFile ("strip.png", c.imageWidth, c.imageHeight);
        auto node = componentNode (c.type, 0, 0, c.w, c.h);
        node.setProperty (c.pathProperty, file.getFullPathName(), nullptr);
        node.setProperty (c.nameProperty, "strip", nullptr);
        if (c.frameHeight > 0)
            node.setProperty ("frameHeight", c.frameHeight, nullptr);
        gui.appendChild (node, nullptr);

        prepareStateForSave (project);

        const auto embedded = findEmbeddedImage (images, "strip");
        ASSERT_TRUE (embedded.isValid());
        // The expected scales are floats, so the stored number is narrowed to float before the
        // exact comparison. As a double, 51/101 would not equal its float value.
        EXPECT_EQ ((float) (double) embedded.getProperty ("imageScale"), c.scale);
        const auto image = decodeNode (embedded);
        EXPECT_EQ (image.getWidth(), c.embeddedWidth);
        EXPECT_EQ (image.getHeight(), c.embeddedHeight);
    }
}

TEST_F (SavePreparationTest, TwoImageKindsEmbedOnThenOffAndWidthOrHeightFallBack)
{
    auto button = juce::ValueTree ("BUTTON");
    button.setProperty ("width", 40, nullptr); // no "w": "width" is read instead
    button.setProperty ("height", 20, nullptr);
    button.setProperty ("onImagePath", imageFile ("on.png", 80, 40).getFullPathName(), nullptr);
    button.setProperty ("onImageName", "on", nullptr);
    button.setProperty ("offImagePath", imageFile ("off.png", 20, 10).getFullPathName(), nullptr);
    button.setProperty ("offImageName", "off", nullptr);

    // Components nested below other nodes are walked too; LAYERS is not.
    juce::ValueTree group ("GROUP");
    group.appendChild (button, nullptr);
    gui.appendChild (group, nullptr);
    auto hidden = componentNode ("KNOB", 0, 0, 10, 10);
    // This picture exists and could be embedded, so its absence from IMAGES shows that the walk
    // left out LAYERS and not that the file was missing.
    hidden.setProperty ("stripImagePath", imageFile ("hidden.png", 10, 10).getFullPathName(), nullptr);
    hidden.setProperty ("stripImageName", "hidden", nullptr);
    gui.getChildWithName ("LAYERS").appendChild (hidden, nullptr);

    prepareStateForSave (project);

    // The count proves that the hidden knob was skipped, and the order of the two children fixes
    // that the "on" image is embedded before the "off" image.
    ASSERT_EQ (images.getNumChildren(), 2);
    EXPECT_EQ (images.getChild (0).getType().toString(), "on");
    EXPECT_EQ (images.getChild (1).getType().toString(), "off");
    // The two images are scaled separately to the same 40 by 20 button: the 80 by 40 picture is
    // halved and the 20 by 10 picture is doubled.
    EXPECT_EQ (decodeNode (images.getChild (0)).getWidth(), 40);
    EXPECT_EQ (decodeNode (images.getChild (1)).getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_TRUE (logged ("MainComponent: saveBase64Image SUCCESS - Loading: on.png"));
}

TEST_F (SavePreparationTest, EncodingFollowsTheSourceExtensionInTheMemoryBlockTextForm)
{
    const auto image = makeImage (7, 5);
    // The file passed in is used for its extension and is not read, so these paths need not exist.
    // Mixed case must still be recognised as JPEG, and a file without a name falls back to PNG.
    const auto asPng = imageFileToBase64 (image, juce::File ("/art/knob.png"));
    const auto asJpeg = imageFileToBase64 (image, juce::File ("/art/knob.JPEG"));
    const auto asJpg = imageFileToBase64 (image, juce::File ("/art/knob.Jpg"));
    const auto unknown = imageFileToBase64 (image, juce::File());

    const auto startsWith = [] (const juce::MemoryBlock& bytes, std::initializer_list<int> prefix)
    {
        int i = 0;
        // The cast to an unsigned byte is needed because char may be signed. 0x89 would then read
        // as a negative number and never equal the int in the prefix.
        for (auto b : prefix)
            if (i >= (int) bytes.getSize() || (juce::uint8) bytes[i++] != b)
                return false;
        return true;
    };

    EXPECT_TRUE (startsWith (decodeText (asPng), { 0x89, 'P', 'N', 'G' }));
    EXPECT_TRUE (startsWith (decodeText (unknown), { 0x89, 'P', 'N', 'G' }));
    EXPECT_TRUE (startsWith (decodeText (asJpeg), { 0xff, 0xd8 }));
    EXPECT_TRUE (startsWith (decodeText (asJpg), { 0xff, 0xd8 }));
    EXPECT_TRUE (imageFileToBase64 ({}, juce::File ("/art/knob.png")).isEmpty());

    // The byte count, a dot, then one character of the memory block's alphabet per six bits.
    const auto count = asPng.upToFirstOccurrenceOf (".", false, false).getIntValue();
    // The split has to be at the first dot, because the dot is also a character of the alphabet
    // used for the data.
    const auto body = asPng.fromFirstOccurrenceOf (".", false, false);
    EXPECT_EQ ((size_t) count, decodeText (asPng).getSize());
    // Adding 5 before dividing by 6 rounds up, so that left-over bits get a character of their
    // own. For example, 4 bytes are 32 bits and take (32 + 5) / 6 = 6 characters.
    EXPECT_EQ (body.length(), (count * 8 + 5) / 6);
    EXPECT_TRUE (body.containsOnly (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"));

    const auto back =
        juce::ImageFileFormat::loadFrom (decodeText (asPng).getData(), decodeText (asPng).getSize());
    EXPECT_EQ (back.getBounds(), image.getBounds());
    // PNG loses nothing, so the colour can be compared exactly. A JPEG copy could not be tested
    // this way.
    EXPECT_EQ (back.getPixelAt (3, 2), juce::Colours::orange);
}

TEST_F (SavePreparationTest, ComponentsInTabsInheritTheRunningTabAndOthersGetTheActiveTab)
{
    auto tabs = componentNode ("TABBEDCONTAINER", 0, 0, 200, 200);
    // There are two tabs, so index 7 becomes index 1 and the active tab is "t2".
    tabs.setProperty ("activeTabIndex", 7, nullptr); // clamped to the last tab
    juce::ValueTree tabList ("TABS");
    for (const auto* id : { "t1", "t2" })
        tabList.appendChild (juce::ValueTree ("TAB").setProperty ("tabId", id, nullptr), nullptr);
    tabs.appendChild (tabList, nullptr);
    gui.appendChild (tabs, nullptr);

    auto first = componentNode ("KNOB", 10, 10, 20, 20);
    auto anchored = componentNode ("KNOB", 50, 50, 20, 20).setProperty ("parentTabId", "t1", nullptr);
    auto second = componentNode ("KNOB", 100, 100, 20, 20);
    auto third = componentNode ("LABEL", 150, 150, 20, 20);
    auto outside = componentNode ("KNOB", 300, 300, 20, 20);
    auto edge =
        componentNode ("KNOB", 190, 190, 20, 20); // centre (200, 200): right and bottom edges are outside
    // The order of these children matters. The first knob comes before any component with a tab of
    // its own and gets the active tab, while those after the anchored knob take over its "t1".
    for (auto* node : { &first, &anchored, &second, &third, &outside, &edge })
        gui.appendChild (*node, nullptr);

    prepareStateForSave (project);

    // The position test uses the centre of a component. This knob's centre is (20, 20), inside the
    // 200 by 200 container, while the outside knob's centre of (310, 310) belongs to no tab.
    EXPECT_EQ (first["parentTabId"].toString(), "t2");
    EXPECT_EQ (anchored["parentTabId"].toString(), "t1");
    EXPECT_EQ (second["parentTabId"].toString(), "t1");
    EXPECT_EQ (third["parentTabId"].toString(), "t1");
    EXPECT_FALSE (outside.hasProperty ("parentTabId"));
    EXPECT_FALSE (edge.hasProperty ("parentTabId"));
    // IMAGES and LAYERS are children of GUI like the components, but they have no place on the
    // screen and must not be given a tab.
    EXPECT_FALSE (images.hasProperty ("parentTabId"));
    EXPECT_FALSE (gui.getChildWithName ("LAYERS").hasProperty ("parentTabId"));
}

TEST_F (SavePreparationTest, ComponentsInNestedPanelsGetTheSmallestPanel)
{
    gui.appendChild (componentNode ("Panel", 0, 0, 400, 400).setProperty ("panelId", "outer", nullptr),
                     nullptr);
    // The three panels are spelled differently on purpose: the type is recognised as a panel
    // whatever its case, with or without "container".
    gui.appendChild (
        componentNode ("panelcontainer", 100, 100, 100, 100).setProperty ("panelId", "inner", nullptr),
        nullptr);
    // A panel of zero size has the smallest area of all and must still not be chosen for any
    // component.
    gui.appendChild (componentNode ("PanelContainer", 0, 0, 0, 0).setProperty ("panelId", "empty", nullptr),
                     nullptr);

    auto inBoth = componentNode ("KNOB", 140, 140, 20, 20);
    auto inOuter = componentNode ("KNOB", 300, 300, 20, 20);
    auto kept = componentNode ("KNOB", 140, 140, 20, 20).setProperty ("parentPanelId", "mine", nullptr);
    // With "width" and "height" of 20 the centre is (130, 130), inside the inner panel. This shows
    // that the fallback names count for the position as well as for the image scale.
    auto sized = juce::ValueTree ("FADER").setProperty ("x", 120, nullptr).setProperty ("y", 120, nullptr);
    sized.setProperty ("width", 20, nullptr).setProperty ("height", 20, nullptr);
    auto outside = componentNode ("KNOB", 500, 500, 20, 20);
    for (auto* node : { &inBoth, &inOuter, &kept, &sized, &outside })
        gui.appendChild (*node, nullptr);

    prepareStateForSave (project);

    // The centre (150, 150) lies in both panels, and the inner one wins with 100 by 100 against
    // 400 by 400.
    EXPECT_EQ (inBoth["parentPanelId"].toString(), "inner");
    EXPECT_EQ (inOuter["parentPanelId"].toString(), "outer");
    EXPECT_EQ (kept["parentPanelId"].toString(), "mine");
    EXPECT_EQ (sized["parentPanelId"].toString(), "inner");
    EXPECT_FALSE (outside.hasProperty ("parentPanelId"));
    // The inner panel's own centre lies in the outer panel, yet panels are not assigned to each
    // other.
    EXPECT_FALSE (gui.getChildWithProperty ("panelId", "inner").hasProperty ("parentPanelId"));
    EXPECT_FALSE (images.hasProperty ("parentPanelId"));
}

TEST_F (SavePreparationTest, BackgroundIsEmbeddedUnscaledAndKeptWhileItsCopyDecodes)
{
    const auto file = imageFile ("back ground.jpg", 30, 20);
    gui.setProperty ("bgImageName", "back ground", nullptr);
    gui.setProperty ("bgImagePath", file.getFullPathName(), nullptr);

    prepareStateForSave (project);

    auto embedded = findEmbeddedImage (images, "back ground");
    ASSERT_TRUE (embedded.isValid());
    // The node type becomes an XML element name, which cannot contain a space, so the space is
    // replaced. Lookup still works with the name as the project spells it.
    EXPECT_EQ (embedded.getType().toString(), "back_ground");
    EXPECT_EQ ((double) embedded["imageScale"], 1.0);
    EXPECT_EQ (decodeNode (embedded).getBounds(), juce::Rectangle<int> (0, 0, 30, 20));

    // The file is gone, the copy decodes: nothing changes and nothing is logged.
    file.deleteFile();
    const auto before = embedded["imageData"].toString();
    logger.lines.clear();
    prepareStateForSave (project);
    EXPECT_EQ (findEmbeddedImage (images, "back ground")["imageData"].toString(), before);
    EXPECT_TRUE (logger.lines.isEmpty()) << logger.lines.joinIntoString ("\n");

    // A damaged copy without its file: logged, and the damaged copy stays.
    embedded.setProperty ("imageData", "12.damaged", nullptr);
    prepareStateForSave (project);
    EXPECT_TRUE (logged ("MainComponent: saveBase64BackgroundImage FAILED - File not found: " +
                         file.getFullPathName()));
    EXPECT_EQ (findEmbeddedImage (images, "back ground")["imageData"].toString(), "12.damaged");

    // With the file back, the damaged copy is replaced and the new node goes to the end.
    images.appendChild (juce::ValueTree ("later"), nullptr);
    writeImage (file, makeImage (30, 20));
    prepareStateForSave (project);
    ASSERT_EQ (images.getNumChildren(), 2);
    EXPECT_EQ (images.getChild (1).getType().toString(), "back_ground");
    EXPECT_TRUE (decodeNode (images.getChild (1)).isValid());
}

TEST_F (SavePreparationTest, MissingFilesFallBackToTheEmbeddedCopy)
{
    const auto file = imageFile ("knob.png", 40, 40);
    auto knob = addKnob ("knob", file, 20, 20);
    prepareStateForSave (project);
    // The copy made for a 20 pixel knob is 20 pixels wide, half of the file. It is all that is
    // left of the picture once the file is deleted.
    const auto small = findEmbeddedImage (images, "knob")["imageData"].toString();
    file.deleteFile();

    // Large enough: kept as it is, nothing logged.
    logger.lines.clear();
    prepareStateForSave (project);
    EXPECT_EQ (findEmbeddedImage (images, "knob")["imageData"].toString(), small);
    EXPECT_TRUE (logger.lines.isEmpty());

    // Now too small: re-made from the embedded copy.
    knob.setProperty ("w", 40, nullptr).setProperty ("h", 40, nullptr);
    prepareStateForSave (project);
    EXPECT_TRUE (logged ("MainComponent: saveBase64Image RECOVERED - Using fallback data for: knob"));
    ASSERT_EQ (images.getNumChildren(), 1);
    EXPECT_EQ (decodeNode (images.getChild (0)).getWidth(), 40);

    // Neither a file nor a copy: logged and left out.
    addKnob ("lost", folder.getChildFile ("art/lost.png"), 20, 20);
    prepareStateForSave (project);
    EXPECT_TRUE (
        logged ("MainComponent: saveBase64Image FAILED - File not found or invalid, and no fallback: " +
                folder.getChildFile ("art/lost.png").getFullPathName()));
    EXPECT_FALSE (findEmbeddedImage (images, "lost").isValid());
    // The failed knob must not leave an empty node behind, and the copy of the first knob has to
    // survive the failure.
    EXPECT_EQ (images.getNumChildren(), 1);
}

TEST_F (SavePreparationTest, TheLargerRequestForOneImageWins)
{
    const auto file = imageFile ("shared.png", 128, 128);

    // Both orders are tried, because a rule that just kept the first or the last request would
    // pass one of them.
    for (const auto& sizes : { std::pair (32, 64), std::pair (64, 32) })
    {
        gui.removeAllChildren (nullptr);
        // Removing all children of GUI also removes IMAGES, so the node has to be made again and
        // the fixture's handle moved to it.
        images = gui.getOrCreateChildWithName ("IMAGES", nullptr);
        addKnob ("shared", file, sizes.first, sizes.first);
        addKnob ("shared", file, sizes.second, sizes.second);

        prepareStateForSave (project);

        ASSERT_EQ (images.getNumChildren(), 1);
        EXPECT_EQ (decodeNode (images.getChild (0)).getWidth(), 64)
            << sizes.first << " then " << sizes.second;
        // The scale must belong to the copy that was kept: 64 of 128 pixels is 0.5, while the
        // smaller request would have stored 0.25.
        EXPECT_EQ ((double) images.getChild (0)["imageScale"], 0.5);
    }
}

TEST_F (SavePreparationTest, ImageNamesThatAreNoXmlNamesSaveAndReopen)
{
    // Spaces, parentheses and a digit in front are not allowed in XML element names. Used
    // unchanged as node types, they would give text that cannot be parsed again.
    const char* names[] = { "3D Knob", "01 logo.png", "knob v2 (final)" };
    for (const auto* name : names)
        addKnob (name, imageFile (juce::String (name) + ".png", 16, 16), 16, 16);
    gui.setProperty ("bgImageName", "2 back", nullptr);
    gui.setProperty ("bgImagePath", imageFile ("2 back.png", 8, 8).getFullPathName(), nullptr);

    prepareStateForSave (project);

    const auto text = project.createXml()->toString();
    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    const auto reopened = juce::ValueTree::fromXml (*parsed);
    // Compares the whole tree and not just the images, so any node or property lost on the way
    // through XML shows up here.
    EXPECT_TRUE (reopened.isEquivalentTo (project));

    const auto reopenedImages = reopened.getChildWithName ("GUI").getChildWithName ("IMAGES");
    for (const auto* name : { "3D Knob", "01 logo.png", "knob v2 (final)", "2 back" })
    {
        const auto node = findEmbeddedImage (reopenedImages, name);
        ASSERT_TRUE (node.isValid()) << name;
        EXPECT_TRUE (decodeNode (node).isValid()) << name;
    }

    // A second save finds every copy again and adds none.
    prepareStateForSave (project);
    // Three knob images and the background make four nodes. More would mean that a lookup by the
    // original name had missed the renamed node and embedded a second copy.
    EXPECT_EQ (images.getNumChildren(), 4);
}

TEST_F (SavePreparationTest, StoredPathsAreResolvedThroughTheAssetFoldersIgnoringCase)
{
    writeImage (assets.getChildFile ("Images/Deep/Knob_Big.PNG"), makeImage (32, 32));
    const auto userAssets = resolveApplicationDataFolder().getChildFile ("Assets");
    // This folder lies outside the fixture's own one, so TearDown does not remove it and the test
    // has to delete it at the end.
    writeImage (userAssets.getChildFile ("Sub/Fader.png"), makeImage (8, 8));

    // The folder part of the Windows path does not exist here. The search goes by the last part of
    // the path, so the backslash must count as a separator, and the result has the spelling found
    // on disk.
    EXPECT_EQ (resolveAssetFile ("C:\\Art\\knob_big.png", FileNameMatch::ignoringCase),
               assets.getChildFile ("Images/Deep/Knob_Big.PNG"));
    // With exact matching the difference in case is enough to find nothing, and the result is an
    // empty File.
    EXPECT_EQ (resolveAssetFile ("C:\\Art\\knob_big.png", FileNameMatch::exact), juce::File());
    EXPECT_EQ (resolveAssetFile ("/elsewhere/FADER.PNG", FileNameMatch::ignoringCase),
               userAssets.getChildFile ("Sub/Fader.png"));
    EXPECT_EQ (resolveAssetFile ("Images/Deep/Knob_Big.PNG", FileNameMatch::ignoringCase),
               assets.getChildFile ("Images/Deep/Knob_Big.PNG"));
    EXPECT_EQ (resolveAssetFile ("", FileNameMatch::ignoringCase), juce::File());

    // A project from another machine: the knob's stored Windows path is found in the assets.
    auto knob = componentNode ("KNOB", 0, 0, 16, 16);
    knob.setProperty ("stripImagePath", "C:\\Art\\KNOB_BIG.png", nullptr);
    knob.setProperty ("stripImageName", "big", nullptr);
    gui.appendChild (knob, nullptr);
    prepareStateForSave (project);
    EXPECT_EQ (decodeNode (findEmbeddedImage (images, "big")).getWidth(), 16);
    // The log names the file that was found, with its spelling on disk, and not the name stored in
    // the project.
    EXPECT_TRUE (logged ("MainComponent: saveBase64Image SUCCESS - Loading: Knob_Big.PNG"));

    userAssets.deleteRecursively();
}

TEST_F (SavePreparationTest, FolderSearchFollowsLinksWithoutGoingRound)
{
    writeImage (folder.getChildFile ("search/a/Target.png"), makeImage (2, 2));
    const auto loop = folder.getChildFile ("search/a/loop");
    // The link points back to the folder that contains it, so a search that followed links without
    // remembering where it had been could go round in it. The test cannot go on without the link,
    // hence the ASSERT.
    ASSERT_EQ (symlink (folder.getChildFile ("search").getFullPathName().toRawUTF8(),
                        loop.getFullPathName().toRawUTF8()),
               0);

    const auto found =
        findFileByNameInFolder (folder.getChildFile ("search"), "target.PNG", FileNameMatch::ignoringCase);
    EXPECT_EQ (found.getFileName(), "Target.png");
    // The name is compared as plain text. Taken as a wildcard, "*.png" would match Target.png.
    EXPECT_EQ (findFileByNameInFolder (folder.getChildFile ("search"), "*.png", FileNameMatch::ignoringCase),
               juce::File());
    EXPECT_EQ (findFileByNameInFolder (folder.getChildFile ("search"), "", FileNameMatch::ignoringCase),
               juce::File());
}
