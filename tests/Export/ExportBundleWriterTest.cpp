/*
 * Checks the folder that an ExportBundleWriter leaves on disk for a given identity and project
 * tree. A typical test builds a ValueTree, hands it to a writer together with a platform and a
 * shell bundle, calls writeBundle, and then reads the result back as a file list, raw bytes, JSON
 * or XML. The helpers at the top supply the inputs: a project with a deliberate file name clash,
 * and a shell with recognisable contents. Two tests leave writeBundle aside: one calls
 * prepareResources directly for embedded images, the other prunes a tree in place with
 * pruneGranularVisualsForExport. Platform and shell have to be set before writeBundle, and the
 * shell's layout has to match the platform.
 */
#include "Export/ExportBundleWriter.h"
#include "Export/GranularVisualPruning.h"
#include "Export/PluginIdentity.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KMemoryLog.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
// The golden files depend on these exact values, so changing one of them means new fixtures. The
// name also appears in the expected bundle and module paths, such as "Glass Harp.vst3" and "Glass
// Harp.so".
const ExportBundleWriter::Identity glassHarp{ "Glass Harp", "Quenlark", "GlHp", 0 };

juce::File fixture (const juce::String& name)
{
    return juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("export").getChildFile (name);
}

// Creates the parent folders first, because a file cannot be written into a folder that does not
// exist. The two false flags ask for plain UTF-8 without a byte order mark, and the null line
// ending leaves the text's own line breaks alone, so what is read back equals what was passed in.
juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

juce::MemoryBlock pngBytes()
{
    // The last argument clears the pixels to transparent. Without it their content would be
    // undefined, and two calls could encode to different bytes.
    juce::Image strip (juce::Image::ARGB, 4, 8, true);
    strip.setPixelAt (1, 1, juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (strip, out);
    return out.getMemoryBlock();
}

/** A small project: a knob with a filmstrip file, an embedded image and two samples that share a
    file name but live in different folders. */
struct FixtureProject
{
    // Writes the source files below the folder and then builds a tree that refers to them by
    // absolute path. The files have to stay in place until the writer has run, since the tree
    // holds their paths and not their contents.
    explicit FixtureProject (const juce::File& folder)
    {
        const auto strip = folder.getChildFile ("images/knob_strip.png");
        strip.getParentDirectory().createDirectory();
        // pngBytes runs twice here, once for the data and once for the size. That works because
        // both calls encode the same image, and the temporary block behind the data pointer lives
        // until the whole statement ends.
        strip.replaceWithData (pngBytes().getData(), pngBytes().getSize());

        // The contents differ although the file names are equal, so a test can tell which of the
        // two samples ended up under which name.
        firstKick = writeFile (folder.getChildFile ("one/kick.wav"), "first kick");
        secondKick = writeFile (folder.getChildFile ("two/kick.wav"), "second kick");

        juce::ValueTree gui (IDs::GUI);
        juce::ValueTree knob ("KNOB");
        knob.setProperty (IDs::stripImagePath, strip.getFullPathName(), nullptr);
        gui.appendChild (knob, nullptr);

        juce::ValueTree images (IDs::IMAGES);
        juce::ValueTree logo ("logo");
        // The length 14 is that of the text without its terminating zero. The bytes are not a real
        // PNG, which shows that embedded data is written out as it is and not decoded as an image.
        embeddedBytes = juce::MemoryBlock ("embedded-image", 14);
        logo.setProperty (IDs::imageData, embeddedBytes.toBase64Encoding(), nullptr);
        images.appendChild (logo, nullptr);
        gui.appendChild (images, nullptr);

        juce::ValueTree instrument (IDs::INSTRUMENT);
        instrument.setProperty (IDs::instrumentName, "Glass Harp", nullptr);

        // The order matters: the first sample keeps kick.wav and the second becomes kick_2.wav,
        // and the tests look the two up as children 0 and 1.
        for (const auto& file : { firstKick, secondKick })
        {
            juce::ValueTree sample ("SAMPLE");
            sample.setProperty (IDs::sampleFilePath, file.getFullPathName(), nullptr);
            instrument.appendChild (sample, nullptr);
        }

        tree.appendChild (gui, nullptr);
        tree.appendChild (instrument, nullptr);
    }

    juce::ValueTree tree{ "KAVRINO_PROJECT" };
    juce::File firstKick, secondKick;
    // The decoded form of the logo, kept so that a test can compare the written asset with it
    // without decoding the tree again.
    juce::MemoryBlock embeddedBytes;
};

/** A shell bundle of the layout's kind holding a module, its own module info and one other file. */
juce::File writeShell (const juce::File& folder, BundlePlatform platform)
{
    // The shell has a name of its own, so that renaming the module to the plug-in's name can be
    // observed. For Linux the module lands in Contents/x86_64-linux/Kavrino.so and has to come out
    // as Glass Harp.so.
    const auto shell = folder.getChildFile ("Kavrino.vst3");
    writeFile (shell.getChildFile (getModulePathInBundle (platform, "Kavrino")), "shell module");
    // These class ids are plain words that no generated id equals, so a shell module info that was
    // carried over instead of replaced shows up at once.
    writeFile (shell.getChildFile ("Contents/Resources/moduleinfo.json"),
               "{ \"Classes\": [ { \"CID\": \"PROCESSOR\" }, { \"CID\": \"CONTROLLER\" } ] }");
    // Stands for a file that the writer has no content of its own for; it has to arrive in the
    // finished bundle unchanged in name and place.
    writeFile (shell.getChildFile ("Contents/Resources/shell-extra.txt"), "extra");
    return shell;
}

/** The files below the folder, relative and sorted, one a line. */
juce::String relativeFiles (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        names.add (file.getRelativePathFrom (folder));

    // A case-sensitive sort makes the result independent of the order in which the disk lists the
    // files. Capitals come first, so "Samples/kick.wav" precedes "moduleinfo.json", and the
    // expected lists have to be written in that order.
    names.sort (false);
    return names.joinIntoString ("\n");
}

// Neither a shell nor a project is given: the writer gets an invalid tree and still has to
// succeed, because these three files depend on the identity alone. The comparison is by bytes, so
// a changed key order, indent or line ending fails as well.
TEST (ExportBundleWriterTest, SideFilesOfAFixedIdentityMatchTheGoldenFiles)
{
    const auto out = TestSupport::freshFolder ("golden");
    ExportBundleWriter writer (glassHarp, juce::ValueTree());
    juce::String error;
    ASSERT_TRUE (writer.writeBundle (out, error)) << error;

    const auto resources = out.getChildFile ("Glass Harp.vst3/Contents/Resources");

    for (const auto* name : { "PluginInfo.dat", "ExportMetadata.json", "moduleinfo.json" })
    {
        // Checked before the comparison so that an absent golden file is reported under its own
        // name and not as a difference in content.
        ASSERT_TRUE (fixture (name).existsAsFile()) << name;
        EXPECT_EQ (TestSupport::fileBytes (resources.getChildFile (name)),
                   TestSupport::fileBytes (fixture (name)))
            << name;
    }
}

TEST (ExportBundleWriterTest, WritesTheLinuxBundleOfAFixtureProject)
{
    const auto root = TestSupport::freshFolder ("layout");
    FixtureProject project (root.getChildFile ("project"));
    // A deep copy taken before the export. A plain assignment would share the same nodes, and the
    // comparison at the end of the test would then hold whatever the writer did.
    const auto original = project.tree.createCopy();

    KMemoryLog log;
    ExportBundleWriter writer (glassHarp, project.tree, &log);
    writer.setPlatform (BundlePlatform::Linux);
    writer.setShellBundle (writeShell (root.getChildFile ("shells"), BundlePlatform::Linux));

    juce::String error;
    ASSERT_TRUE (writer.writeBundle (root.getChildFile ("out"), error)) << error;

    const auto bundle = root.getChildFile ("out/Glass Harp.vst3");
    // The list is compared as a whole, so a surplus file fails the test just as a lost one does.
    // It also shows the naming rules: the strip keeps its file name, the embedded "logo" gains
    // .png, and the second kick.wav gains _2.
    EXPECT_EQ (
        relativeFiles (bundle),
        juce::StringArray ({ "Contents/Resources/Assets/knob_strip.png", "Contents/Resources/Assets/logo.png",
                             "Contents/Resources/ExportMetadata.json", "Contents/Resources/GUIState.xml",
                             "Contents/Resources/InstrumentState.xml", "Contents/Resources/PluginInfo.dat",
                             "Contents/Resources/PluginState.xml", "Contents/Resources/Samples/kick.wav",
                             "Contents/Resources/Samples/kick_2.wav", "Contents/Resources/moduleinfo.json",
                             "Contents/Resources/shell-extra.txt", "Contents/x86_64-linux/Glass Harp.so" })
            .joinIntoString ("\n"));

    const auto resources = bundle.getChildFile ("Contents/Resources");
    EXPECT_EQ (bundle.getChildFile ("Contents/x86_64-linux/Glass Harp.so").loadFileAsString(),
               "shell module");
    EXPECT_EQ (TestSupport::fileBytes (resources.getChildFile ("Assets/knob_strip.png")),
               TestSupport::fileBytes (root.getChildFile ("project/images/knob_strip.png")));

    juce::MemoryBlock logo;
    resources.getChildFile ("Assets/logo.png").loadFileAsData (logo);
    EXPECT_EQ (logo, project.embeddedBytes);

    // Both samples survive, and the state files name the file each one was written as.
    EXPECT_EQ (resources.getChildFile ("Samples/kick.wav").loadFileAsString(), "first kick");
    EXPECT_EQ (resources.getChildFile ("Samples/kick_2.wav").loadFileAsString(), "second kick");

    for (const auto* stateFile : { "InstrumentState.xml", "PluginState.xml" })
    {
        const auto xml = juce::parseXML (resources.getChildFile (stateFile));
        ASSERT_NE (xml, nullptr) << stateFile;
        auto written = juce::ValueTree::fromXml (*xml);
        // One of the two files may have the instrument as its root while the other holds it as a
        // child of the project. If neither holds, the handle is invalid and has no children, so
        // the assertion below stops the test.
        auto instrument =
            written.hasType (IDs::INSTRUMENT) ? written : written.getChildWithName (IDs::INSTRUMENT);
        ASSERT_EQ (instrument.getNumChildren(), 2) << stateFile;
        EXPECT_EQ (instrument.getChild (0)[IDs::sampleFilePath].toString(),
                   project.firstKick.getFullPathName());
        // Only the file name follows the renaming; the folder stays the one from the project. A
        // sample at two/kick.wav is therefore recorded as two/kick_2.wav, and its last part names
        // the file in the Samples folder.
        EXPECT_EQ (instrument.getChild (1)[IDs::sampleFilePath].toString(),
                   project.secondKick.getSiblingFile ("kick_2.wav").getFullPathName());
    }

    const auto stateText = TestSupport::fileBytes (resources.getChildFile ("PluginState.xml"));
    // Searching backwards from position 0 can match nowhere but at the very start, so a result of
    // 0 means the text begins with this declaration. The raw bytes are used because the CRLF after
    // it is part of what is checked.
    EXPECT_EQ (stateText.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);

    // The plug-in's own class ids, not the ones of the shell it was built from.
    const auto moduleInfo = juce::JSON::parse (resources.getChildFile ("moduleinfo.json"));
    EXPECT_EQ (moduleInfo["Classes"][0]["CID"].toString(), "ABCDEF019182FAEBD3335A5246A23FB0");
    EXPECT_EQ (moduleInfo["Classes"][1]["CID"].toString(), "ABCDEF011234ABCDD3335A5246A23FB0");

    // Compares properties and children in depth. The writer has to put the new sample names into a
    // copy, or the user's open project would point to files that exist under those names only in
    // the bundle.
    EXPECT_TRUE (project.tree.isEquivalentTo (original)) << "the project itself is never changed";

    const auto logText = log.getText();
    EXPECT_TRUE (logText.contains ("<Export> Copied kick.wav to Samples/kick_2.wav")) << logText;
    EXPECT_TRUE (logText.contains ("<Export> Wrote PluginInfo.dat")) << logText;
    // The log has to be free of warnings as well, because a writer can report success and still
    // have skipped something on the way.
    EXPECT_FALSE (logText.contains ("Warning: ")) << logText;
}

TEST (ExportBundleWriterTest, PlacesTheModuleWhereEachPlatformKeepsIt)
{
    const std::pair<BundlePlatform, const char*> cases[] = {
        { BundlePlatform::Linux, "Contents/x86_64-linux/Glass Harp.so" },
        { BundlePlatform::Windows, "Contents/x86_64-win/Glass Harp.vst3" },
        { BundlePlatform::MacOS, "Contents/MacOS/Glass Harp" },
    };

    for (const auto& [platform, modulePath] : cases)
    {
        // The path function is checked on its own first. writeShell uses the same function to
        // place the shell's module, so a wrong path there could otherwise agree with itself.
        EXPECT_EQ (getModulePathInBundle (platform, "Glass Harp"), modulePath);

        const auto root = TestSupport::freshFolder ("platform");
        ExportBundleWriter writer (glassHarp, {});
        writer.setPlatform (platform);
        writer.setShellBundle (writeShell (root, platform));

        juce::String error;
        ASSERT_TRUE (writer.writeBundle (root.getChildFile ("out"), error)) << error;

        const auto bundle = root.getChildFile ("out/Glass Harp.vst3");
        EXPECT_EQ (bundle.getChildFile (modulePath).loadFileAsString(), "shell module") << modulePath;
        // The module has to be renamed and not copied beside the old one; a bundle holding both
        // would carry a binary under a name that does not belong to it.
        EXPECT_FALSE (bundle.getChildFile (getModulePathInBundle (platform, "Kavrino")).exists())
            << modulePath;
    }
}

// The shell exists, but its module lies at the Windows path Contents/x86_64-win/Kavrino.vst3 while
// the writer looks for Contents/x86_64-linux/Kavrino.so. The shell folder being there is thus not
// enough, and the error text has to say that the module is what was not found.
TEST (ExportBundleWriterTest, MissingShellModuleFailsWithAMessage)
{
    const auto root = TestSupport::freshFolder ("noshell");
    const auto shell = writeShell (root, BundlePlatform::Windows);

    ExportBundleWriter writer (glassHarp, {});
    writer.setPlatform (BundlePlatform::Linux);
    writer.setShellBundle (shell);

    juce::String error;
    EXPECT_FALSE (writer.writeBundle (root.getChildFile ("out"), error));
    EXPECT_TRUE (error.startsWith ("Could not find the plug-in shell module")) << error;
}

TEST (ExportBundleWriterTest, NonAsciiNamesSurviveInEveryFile)
{
    // The backslash is a "_" in the bundle's name only.
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9 \"Noir\\Blanc\"");
    // A hex escape in C++ runs on for as long as hex digits follow. Here the "n" ends it; a name
    // continuing with a letter from a to f would need the literal split in two.
    const auto company = juce::String::fromUTF8 ("S\xc3\xb8nder\\Lab");
    const auto out = TestSupport::freshFolder ("unicode");

    juce::ValueTree tree ("KAVRINO_PROJECT");
    juce::ValueTree instrument (IDs::INSTRUMENT);
    tree.appendChild (instrument, nullptr);
    // Puts the same names, code and type into the state that the identity below carries. The side
    // files are checked against the identity and InstrumentState.xml against the tree, so the two
    // have to agree.
    applyPluginTypeToState (tree, 1, name, company, "CfNr");

    ExportBundleWriter writer ({ name, company, "CfNr", 1 }, tree);
    juce::String error;
    ASSERT_TRUE (writer.writeBundle (out, error)) << error;

    const auto bundle = out.getChildFile (juce::String::fromUTF8 ("Caf\xc3\xa9 \"Noir_Blanc\".vst3"));
    EXPECT_EQ (writer.getBundleFolder (out), bundle);
    // Exactly one entry may appear in the output folder, so neither the quotes nor the backslash
    // in the name has produced a second file or folder beside the bundle.
    EXPECT_EQ (out.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    const auto resources = bundle.getChildFile ("Contents/Resources");

    const auto metadataText = resources.getChildFile ("ExportMetadata.json").loadFileAsString();
    EXPECT_TRUE (metadataText.contains ("\"Caf\\u00e9 \\\"Noir\\\\Blanc\\\"\"")) << metadataText;
    EXPECT_TRUE (metadataText.contains ("\"S\\u00f8nder\\\\Lab\"")) << metadataText;

    const auto metadata = juce::JSON::parse (metadataText);
    // Parsing undoes the escapes, so the full name with its backslash has to come back here even
    // though the bundle's folder has an underscore in that place.
    EXPECT_EQ (metadata["pluginName"].toString(), name);
    EXPECT_EQ (metadata["companyName"].toString(), company);
    EXPECT_EQ (metadata["pluginType"].toString(), "fx");

    const auto moduleInfo = juce::JSON::parse (resources.getChildFile ("moduleinfo.json"));
    EXPECT_EQ (moduleInfo["Name"].toString(), name);
    EXPECT_EQ (moduleInfo["Factory Info"]["Vendor"].toString(), company);
    EXPECT_EQ (moduleInfo["Classes"][1]["Name"].toString(), name);

    juce::MemoryBlock info;
    resources.getChildFile ("PluginInfo.dat").loadFileAsData (info);
    EXPECT_EQ (info, KavrinoPluginInfo::encode (name, company, makeFourCharCode ("CfNr"),
                                                makeFourCharCode ("CfNr")));

    const auto xml = juce::parseXML (resources.getChildFile ("InstrumentState.xml"));
    ASSERT_NE (xml, nullptr);
    // The attributes are read from the root element, which means that this file's root is the
    // instrument node itself and not the project around it.
    EXPECT_EQ (xml->getStringAttribute ("instrumentName"), name);
    EXPECT_EQ (xml->getStringAttribute ("companyName"), company);
}

TEST (ExportBundleWriterTest, RefusesNamesThatCannotStandInAPathBeforeWritingAnything)
{
    // Covers an empty name, the two dot names, separators, a home folder prefix and an absolute
    // path. In the source "..\\/up" is the text ..\/up, which still holds a slash after its
    // backslash, so treating the backslash alone would not make it a single folder name.
    for (const auto* badName : { "", "..", ".", "a/b", "..\\/up", "~home", "/abs" })
    {
        const auto out = TestSupport::freshFolder ("refused");
        ExportBundleWriter writer ({ badName, "Quenlark", "Kvno", 0 }, {});
        juce::String error;
        EXPECT_FALSE (writer.writeBundle (out, error)) << badName;
        EXPECT_FALSE (error.isEmpty()) << badName;
        // The count covers files and folders, so even an empty bundle folder left behind by a
        // refused export fails the test.
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << badName;
    }

    // An embedded image whose name would leave the Assets folder refuses the whole bundle.
    const auto root = TestSupport::freshFolder ("refusedImage");
    FixtureProject project (root.getChildFile ("project"));
    juce::ValueTree escaping ("../../escape");
    escaping.setProperty (IDs::imageData, juce::MemoryBlock ("x", 1).toBase64Encoding(), nullptr);
    // ValueTree handles share their node, so appending through this chain of lookups changes
    // project.tree itself and not a copy.
    project.tree.getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES).appendChild (escaping, nullptr);

    ExportBundleWriter writer (glassHarp, project.tree);
    juce::String error;
    EXPECT_FALSE (writer.writeBundle (root.getChildFile ("out"), error));
    EXPECT_TRUE (error.contains ("../../escape")) << error;
    // The output folder does not even exist, so the image name has to be checked before the first
    // folder is made. A check made while the images are written would leave half a bundle.
    EXPECT_FALSE (root.getChildFile ("out").exists());
    EXPECT_FALSE (root.getChildFile ("escape.png").exists());
}

TEST (ExportBundleWriterTest, EmbeddedImageNamesKeepTheirImageExtension)
{
    const auto out = TestSupport::freshFolder ("embedded");
    juce::ValueTree tree ("KAVRINO_PROJECT");
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree images (IDs::IMAGES);

    for (const auto* name : { "logo", "photo.JPG", "art.jpeg", "empty" })
    {
        juce::ValueTree image (name);
        // Four bytes are taken from the start of each name, giving "logo", "phot" and "art.", so a
        // name in this list needs at least four characters. The node called "empty" gets no data
        // and has to be passed over without an error.
        if (juce::String (name) != "empty")
            image.setProperty (IDs::imageData, juce::MemoryBlock (name, 4).toBase64Encoding(), nullptr);
        images.appendChild (image, nullptr);
    }

    // Text that names a size its characters cannot fill is skipped before anything is allocated.
    juce::ValueTree huge ("huge");
    // The number before the dot claims 1,200,000,000 bytes, while four characters of six bits each
    // hold 3 bytes. Comparing the two needs no buffer.
    huge.setProperty (IDs::imageData, "1200000000.AAAA", nullptr);
    images.appendChild (huge, nullptr);

    gui.appendChild (images, nullptr);
    tree.appendChild (gui, nullptr);

    ExportBundleWriter writer (glassHarp, tree);
    juce::String error;
    ASSERT_TRUE (writer.prepareResources (out.getChildFile ("B.vst3"), error)) << error;
    // A name without an image extension gets .png, while .jpeg and .JPG stay, the latter with its
    // capitals. Neither "empty" nor "huge" leaves a file, and both still count as success.
    EXPECT_EQ (relativeFiles (out.getChildFile ("B.vst3/Contents/Resources/Assets")),
               juce::StringArray ({ "art.jpeg", "logo.png", "photo.JPG" }).joinIntoString ("\n"));
}

// Three nodes stand for the three cases: a granular display without any mark goes, one marked as
// placed by the author stays, and one marked as coming from a template stays only if the project
// allows that. The default background is cleared in both rounds.
TEST (ExportBundleWriterTest, PrunesUnauthoredGranularDisplaysAndTheDefaultBackground)
{
    for (const bool allowTemplates : { false, true })
    {
        juce::ValueTree tree ("KAVRINO_PROJECT");
        juce::ValueTree gui (IDs::GUI);
        gui.setProperty (IDs::bgImageName, "Default_BG", nullptr);
        gui.setProperty (IDs::bgImageOnOff, true, nullptr);
        gui.setProperty (IDs::allowTemplateGranularVisuals, allowTemplates, nullptr);

        juce::ValueTree panel ("PANEL");
        juce::ValueTree stray ("COMPONENT");
        stray.setProperty ("guiType", "Granular Cloud", nullptr);
        juce::ValueTree authored ("granular_visual");
        authored.setProperty (IDs::authorExplicitGranularVisual, true, nullptr);
        juce::ValueTree fromTemplate ("COMPONENT");
        fromTemplate.setProperty ("componentID", "panel-granular-visual", nullptr);
        fromTemplate.setProperty (IDs::templateGranularVisual, true, nullptr);

        // Each loop variable is a handle to the same node, so the panel receives the nodes
        // themselves. That is what lets the test compare against authored afterwards.
        for (auto node : { stray, authored, fromTemplate })
            panel.appendChild (node, nullptr);

        gui.appendChild (panel, nullptr);
        tree.appendChild (gui, nullptr);

        pruneGranularVisualsForExport (tree);

        // With templates allowed, the authored and the template display remain, which makes 2;
        // without them only the authored one does. The panel handle sees the result because the
        // pruning works in place on the shared tree.
        EXPECT_EQ (panel.getNumChildren(), allowTemplates ? 2 : 1);
        // Equality of two ValueTrees means the same node, not equal content. The authored display
        // moves from index 1 to 0 because the stray one before it is gone.
        EXPECT_EQ (panel.getChild (0), authored);
        EXPECT_EQ (gui[IDs::bgImageName].toString(), "");
        EXPECT_FALSE ((bool) gui[IDs::bgImageOnOff]);
    }
}
} // namespace
