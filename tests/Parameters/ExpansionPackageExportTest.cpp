/*
 * Creates expansions through ExpansionManager, fills them with presets, samples and a skin,
 * exports them as zip packages and imports those into a second manager to compare the trees. The
 * packages are also read with the system's unzip and the JSON manifest with Python, so the results
 * do not rest on the program's own readers alone. Other tests delete expansions, with links
 * pointing out of the folder, and make exports fail while an old package must survive. Expansions
 * are addressed by their index in the manager's list, so tests that delete or rescan must mind how
 * the indexes move.
 */
#include "ExpansionPackageMaker.h"
#include "Parameters/ExpansionManager.h"
#include "Parameters/SafeReaders.h"
#include "System/ZipPackageWriter.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

namespace
{
struct ExportListener : public ExpansionManager::Listener
{
    void expansionsChanged() override { ++changes; }
    void expansionSelected (int index) override { selections.add (index); }
    int changes = 0;
    juce::Array<int> selections;
};

/** Every regular file below a folder (links not followed) as "relative path: hash of its bytes". */
juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray lines;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
    {
        struct stat info;
        const auto file = entry.getFile();
        // lstat describes the link itself, where stat would describe its target, so links are left
        // out. The check also keeps pipes from being opened, as reading one would wait for a
        // writer. The hashes are compared only within one run, since std::hash promises no more
        // than that.
        if (lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            lines.add (file.getRelativePathFrom (folder) + ": " +
                       juce::String (std::hash<std::string>() (TestSupport::fileBytes (file))));
    }
    lines.sort (false);
    return lines;
}

juce::StringArray unzipLines (const juce::StringArray& arguments)
{
    const auto result = TestSupport::runProcess (arguments);
    EXPECT_TRUE (result.started);
    // The trailing newline goes first, or the list would end in an empty line.
    return juce::StringArray::fromLines (result.output.trimEnd());
}

/** The entry names, as unzip lists them. */
juce::StringArray entriesOf (const juce::File& package)
{
    return unzipLines ({ "/usr/bin/unzip", "-Z1", package.getFullPathName() });
}

/** True when unzip reads every entry back with a good checksum. */
bool unzipTestPasses (const juce::File& package)
{
    const auto result = TestSupport::runProcess ({ "/usr/bin/unzip", "-t", package.getFullPathName() });
    return result.started && result.exitCode == 0 && result.output.contains ("No errors detected");
}

juce::File writeWav (const juce::File& file, float frequency)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream writes on at the end of an existing file, so an old one has to go first.
    file.deleteFile();
    // 441 samples at 44100 Hz are 10 ms. Different frequencies give files of equal length and
    // different bytes.
    juce::AudioBuffer<float> buffer (1, 441);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (
            0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) i / 44100.0f));

    juce::WavAudioFormat wav;
    // The writer takes over the stream and is destroyed on return, which completes the WAV file
    // and closes it before the caller uses it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
    return file;
}

juce::ValueTree presetWithSamples (const juce::String& name, const juce::Array<juce::File>& samples)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", name, nullptr);
    juce::ValueTree layer ("LAYER");
    for (const auto& sample : samples)
        layer.appendChild (
            juce::ValueTree ("SAMPLE").setProperty ("sampleFilePath", sample.getFullPathName(), nullptr),
            nullptr);
    preset.appendChild (layer, nullptr);
    return preset;
}

/** What the page's "Add Presets" does with a project preset: its samples copied into the
    preset's folder (identical copies reused), then the preset written. */
bool addPresetWithSamples (Expansion& expansion, juce::ValueTree preset)
{
    // Asks for the folder with the same preset and name that addPresetFile gets below, so the
    // samples land beside the preset.xml.
    const auto presetFolder = expansion.findPresetFolderFor (preset, preset["presetName"].toString());
    const auto samplesFolder = presetFolder.getChildFile ("Samples");
    samplesFolder.createDirectory();

    for (auto layer : preset)
        for (auto sample : layer)
        {
            // An empty File means the copy failed. Two different files of one name get separate
            // copies, such as kick.wav and kick_2.wav.
            const auto copy = copyIntoFolderReusingIdentical (
                juce::File (sample["sampleFilePath"].toString()), samplesFolder);
            if (copy == juce::File())
                return false;
            // The path becomes relative to the expansion folder, with forward slashes, so it still
            // holds after an import elsewhere. A ValueTree shares its data when copied, so the
            // caller's tree changes too.
            sample.setProperty ("sampleFilePath",
                                copy.getRelativePathFrom (expansion.folder).replace ("\\", "/"), nullptr);
        }

    // Written last, so that the file holds the relative paths.
    return expansion.addPresetFile (preset, preset["presetName"].toString());
}

class ExpansionExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work = TestSupport::freshFolder (
            "expansion-export/" +
            juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()));
        expansions = work.getChildFile ("Expansions");
        manager.setExpansionsFolder (expansions);
        manager.addListener (&listener);
    }

    void TearDown() override { manager.removeListener (&listener); }

    Expansion* create (const juce::String& name)
    {
        juce::String error;
        auto* created =
            manager.createExpansion (name, "Ann", "1.2", "Kit", "KVRN", "p-1", "https://x.test", &error);
        // ASSERT would not compile here, as it returns without a value; a null result therefore
        // still reaches the caller.
        EXPECT_NE (created, nullptr) << error;
        return created;
    }

    juce::File work, expansions;
    ExpansionManager manager;
    ExportListener listener;
};
} // namespace

TEST_F (ExpansionExport, CreatedExpansionIsListedNotSelectedAndNeverOverwritesOne)
{
    auto* first = create ("Drums Vol 1");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->folder, expansions.getChildFile ("Drums_Vol_1"));
    EXPECT_EQ (manager.getNumExpansions(), 1);
    // A new expansion is not selected, unlike an imported one.
    EXPECT_EQ (manager.getSelectedIndex(), -1);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_TRUE (listener.selections.isEmpty());

    // Kept to prove that the second creation leaves the first one's metadata untouched.
    const auto installed = first->folder.getChildFile ("expansion.xml").loadFileAsString();
    auto* second = create ("Drums Vol 1");
    ASSERT_NE (second, nullptr);
    // The name is cleaned first and numbered after, which is why an underscore and a space meet in
    // "Drums_Vol_1 2".
    EXPECT_EQ (second->folder, expansions.getChildFile ("Drums_Vol_1 2"));
    EXPECT_NE (second->uuid, manager.getExpansion (0)->uuid);
    EXPECT_EQ (expansions.getChildFile ("Drums_Vol_1/expansion.xml").loadFileAsString(), installed);

    // As folder names, ".." would be the work folder and "." the expansions folder itself.
    for (const auto* refused : { "..", "~x", "." })
    {
        juce::String error;
        EXPECT_EQ (manager.createExpansion (refused, "", "", "", "", "", "", &error), nullptr);
        EXPECT_TRUE (error.contains ("cannot be used")) << error;
    }
    EXPECT_EQ (manager.getNumExpansions(), 2);
    EXPECT_EQ (listener.changes, 2);
    // The work folder holds the Expansions folder and nothing else, so none of the refused names
    // was created beside it.
    EXPECT_EQ (SafeReaders::findChildFiles (work, juce::File::findFilesAndDirectories, false).size(), 1);
}

TEST_F (ExpansionExport, DeleteRemovesTheFolderAndMendsTheSelection)
{
    for (const auto* name : { "A", "B", "C" })
        create (name);

    manager.selectExpansion (2);
    manager.deleteExpansion (2);
    // The selected last entry is gone, so the selection falls back from 2 to 1.
    EXPECT_EQ (manager.getSelectedIndex(), 1);
    EXPECT_EQ (manager.getNumExpansions(), 2);
    EXPECT_FALSE (expansions.getChildFile ("C").exists());
    // Three creations and one deletion; the call to selectExpansion does not count as a change.
    EXPECT_EQ (listener.changes, 4);

    // An index after the removed one is not shifted.
    manager.deleteExpansion (0);
    // B was selected at 1; with A gone it is at 0, which is also where the selection now points.
    EXPECT_EQ (manager.getSelectedIndex(), 0);
    EXPECT_EQ (manager.getExpansion (0)->name, "B");

    manager.deleteExpansion (5);
    EXPECT_EQ (manager.getNumExpansions(), 1);
    manager.deleteExpansion (0);
    EXPECT_EQ (manager.getSelectedIndex(), -1);
    EXPECT_EQ (SafeReaders::findChildFiles (expansions, juce::File::findFilesAndDirectories, false).size(),
               0);
}

TEST_F (ExpansionExport, DeleteNeverReachesOutsideTheExpansionsFolder)
{
    // An installed expansion that is a link: the link goes, what it points at stays.
    ASSERT_NE (createExpansionFolder (work, "Shared Pack", "", "", "", "", "", ""), juce::File());
    expansions.createDirectory();
    ASSERT_TRUE (
        work.getChildFile ("Shared_Pack").createSymbolicLink (expansions.getChildFile ("Linked"), true));

    // Inside a real one, a link to the user's files: removed as a link, never followed.
    create ("Real");
    const auto precious = work.getChildFile ("precious/file.txt");
    precious.getParentDirectory().createDirectory();
    precious.replaceWithText ("mine");
    ASSERT_TRUE (precious.getParentDirectory().createSymbolicLink (
        expansions.getChildFile ("Real/Samples/link"), true));

    // The link was made behind the manager's back, so a scan is needed to list it.
    manager.scanExpansions();
    ASSERT_EQ (manager.getNumExpansions(), 2);
    // The higher index goes first, so that 0 is still valid for the second call.
    manager.deleteExpansion (1);
    manager.deleteExpansion (0);
    EXPECT_FALSE (expansions.getChildFile ("Linked").isSymbolicLink());
    EXPECT_FALSE (expansions.getChildFile ("Real").exists());
    EXPECT_TRUE (work.getChildFile ("Shared_Pack/expansion.xml").existsAsFile());
    EXPECT_EQ (precious.loadFileAsString(), "mine");

    // A record whose folder is not a direct child (a name of "..", a path from elsewhere) is
    // dropped from the list and nothing is deleted.
    auto* record = create ("Outside");
    // Changes the manager's own record through the pointer, so deleteExpansion now sees the work
    // folder, which is the parent of Expansions.
    record->folder = work;
    manager.deleteExpansion (0);
    EXPECT_EQ (manager.getNumExpansions(), 0);
    EXPECT_TRUE (work.getChildFile ("Shared_Pack/expansion.xml").existsAsFile());
    EXPECT_TRUE (expansions.getChildFile ("Outside/expansion.xml").existsAsFile());
}

TEST_F (ExpansionExport, PackageOfPresetsSamplesAndSkinImportsElsewhereAsTheSameTree)
{
    auto* expansion = create ("Drums Vol 1");
    ASSERT_NE (expansion, nullptr);

    const auto project = work.getChildFile ("project");
    // The two kicks share a name but not their sound, so their copies must be told apart by
    // content and not by name.
    const auto kick = writeWav (project.getChildFile ("one/kick.wav"), 60.0f);
    const auto otherKick = writeWav (project.getChildFile ("two/kick.wav"), 80.0f);
    const auto snare = writeWav (project.getChildFile ("snare.wav"), 200.0f);

    // The presets are built afresh on each call, with absolute paths, because adding them rewrites
    // the paths in the tree.
    const auto addAll = [&]
    {
        ASSERT_TRUE (addPresetWithSamples (*expansion, presetWithSamples ("Kick Kit", { kick, otherKick })));
        ASSERT_TRUE (addPresetWithSamples (*expansion, presetWithSamples ("Snare", { snare })));
        ASSERT_TRUE (addPresetWithSamples (*expansion, presetWithSamples ("Layered", { kick, snare })));
    };
    addAll();
    addAll(); // the second run replaces the presets and reuses the copies

    const auto images = expansion->folder.getChildFile ("GUI/Images");
    project.getChildFile ("bg.png").replaceWithText ("image bytes");
    ASSERT_TRUE (copyIntoFolderReusingIdentical (project.getChildFile ("bg.png"), images).existsAsFile());
    juce::ValueTree skin ("GUI");
    skin.setProperty ("bgImagePath", images.getChildFile ("bg.png").getFullPathName(), nullptr);
    expansion->folder.getChildFile ("GUI/skin.xml").replaceWithText (skin.toXmlString());

    juce::Image banner (juce::Image::RGB, 4, 4, true);
    ASSERT_TRUE (expansion->writeBanner (banner));

    // Only regular files go in: links are left out, hidden files are not.
    ASSERT_TRUE (kick.createSymbolicLink (expansion->folder.getChildFile ("Samples/linked.wav"), true));
    ASSERT_TRUE (project.createSymbolicLink (expansion->folder.getChildFile ("Linked Folder"), true));
    expansion->folder.getChildFile (".notes").replaceWithText ("hidden");
    // A pipe would block the writer for ever.
    ASSERT_EQ (mkfifo (expansion->folder.getChildFile ("Samples/pipe").getFullPathName().toRawUTF8(), 0644),
               0);

    juce::String error;
    // The out folder does not exist yet and the ending is a foreign one: the export makes the
    // folder and swaps .txt for .kvexp.
    ASSERT_TRUE (manager.exportExpansionPackage (0, work.getChildFile ("out/x.txt"), &error)) << error;
    const auto package = work.getChildFile ("out/x.kvexp");
    ASSERT_TRUE (package.existsAsFile());
    EXPECT_FALSE (work.getChildFile ("out/x.txt").exists());
    EXPECT_TRUE (work.getChildFile ("out/x.kellsmarket.json").existsAsFile());

    // unzip lists entries in archive order, so this fixes the order too: a folder's files come
    // before its subfolders. A sample used by two presets appears under both. The links, the pipe
    // and entries for the folders themselves must be absent.
    EXPECT_EQ (entriesOf (package).joinIntoString ("\n"),
               juce::StringArray ({
                                      "Drums_Vol_1/.notes",
                                      "Drums_Vol_1/banner.png",
                                      "Drums_Vol_1/expansion.xml",
                                      "Drums_Vol_1/GUI/skin.xml",
                                      "Drums_Vol_1/GUI/Images/bg.png",
                                      "Drums_Vol_1/Presets/Kick_Kit/preset.xml",
                                      "Drums_Vol_1/Presets/Kick_Kit/Samples/kick.wav",
                                      "Drums_Vol_1/Presets/Kick_Kit/Samples/kick_2.wav",
                                      "Drums_Vol_1/Presets/Layered/preset.xml",
                                      "Drums_Vol_1/Presets/Layered/Samples/kick.wav",
                                      "Drums_Vol_1/Presets/Layered/Samples/snare.wav",
                                      "Drums_Vol_1/Presets/Snare/preset.xml",
                                      "Drums_Vol_1/Presets/Snare/Samples/snare.wav",
                                  })
                   .joinIntoString ("\n"));
    EXPECT_TRUE (unzipTestPasses (package));

    const auto kit =
        Expansion::readPresetFile (expansion->folder.getChildFile ("Presets/Kick_Kit/preset.xml"));
    // Child 0 is the layer and child 1 its second sample, the 80 Hz kick, whose name was already
    // taken by the 60 Hz one.
    EXPECT_EQ (kit.getChild (0).getChild (1)["sampleFilePath"].toString(),
               "Presets/Kick_Kit/Samples/kick_2.wav");

    // Installed elsewhere it is the same tree, links aside; a second import is numbered.
    ExpansionManager other;
    other.setExpansionsFolder (work.getChildFile ("Other Expansions"));
    auto* imported = other.importExpansionPackage (package, &error);
    ASSERT_NE (imported, nullptr) << error;
    EXPECT_EQ (imported->folder, work.getChildFile ("Other Expansions/Drums_Vol_1"));
    EXPECT_EQ (imported->uuid, expansion->uuid);

    EXPECT_EQ (treeOf (imported->folder).joinIntoString ("\n"),
               treeOf (expansion->folder).joinIntoString ("\n"));
    EXPECT_EQ (imported->getPresetFiles().size(), 3);
    // The relative path is resolved against the imported folder, not the one it was exported from.
    EXPECT_EQ (imported->findSampleFile (kit.getChild (0).getChild (1)["sampleFilePath"].toString()),
               imported->folder.getChildFile ("Presets/Kick_Kit/Samples/kick_2.wav"));

    auto* again = other.importExpansionPackage (package, &error);
    ASSERT_NE (again, nullptr) << error;
    EXPECT_EQ (other.getNumExpansions(), 2);
    EXPECT_TRUE (work.getChildFile ("Other Expansions/Drums_Vol_1 2/expansion.xml").existsAsFile());
}

TEST_F (ExpansionExport, TargetNamesAndEmptyFolders)
{
    ASSERT_NE (create ("Pads"), nullptr);

    // The endings .kvexp and .zip are kept, .KVEXP in capitals too; .txt is replaced and a missing
    // ending added. Missing folders on the way are made.
    const struct
    {
        const char* target;
        const char* written;
    } cases[] = {
        { "plain", "plain.kvexp" },
        { "x.txt", "x.kvexp" },
        { "y.zip", "y.zip" },
        { "z.KVEXP", "z.KVEXP" },
        { "deeper/still/p.kvexp", "deeper/still/p.kvexp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        juce::String error;
        ASSERT_TRUE (manager.exportExpansionPackage (0, work.getChildFile (c.target), &error)) << error;
        const auto package = work.getChildFile (c.written);
        EXPECT_TRUE (package.existsAsFile());
        // The empty Presets, Samples and GUI folders of a new expansion are not carried.
        EXPECT_EQ (entriesOf (package), juce::StringArray ("Pads/expansion.xml"));
        // withFileExtension swaps the last ending, so y.zip has its manifest in
        // y.kellsmarket.json.
        EXPECT_TRUE (package.withFileExtension (".kellsmarket.json").existsAsFile());
    }

    // An existing package of that name is replaced.
    const auto existing = work.getChildFile ("old.kvexp");
    existing.replaceWithText ("old bytes");
    ASSERT_TRUE (manager.exportExpansionPackage (0, existing));
    EXPECT_TRUE (unzipTestPasses (existing));

    // Imported, it has no Presets folder until a preset is added.
    ExpansionManager other;
    other.setExpansionsFolder (work.getChildFile ("Other"));
    auto* imported = other.importExpansionPackage (existing);
    ASSERT_NE (imported, nullptr);
    EXPECT_FALSE (imported->folder.getChildFile ("Presets").exists());
    ASSERT_TRUE (
        imported->addPresetFile (juce::ValueTree ("PRESET").setProperty ("presetName", "P", nullptr), "P"));
    EXPECT_EQ (imported->getPresetFiles().size(), 1);
}

TEST_F (ExpansionExport, FailuresReportTheirMessageAndKeepTheOldPackage)
{
    auto* expansion = create ("Pads");
    ASSERT_NE (expansion, nullptr);

    const auto package = work.getChildFile ("Pads.kvexp");
    package.replaceWithText ("the old package");
    // Runs one export that must fail with exactly this message. The old package is checked even
    // when the target is another file, and the search for temporary files goes down through the
    // whole work folder.
    const auto failsWith = [&] (int index, const juce::File& target, const juce::String& message)
    {
        juce::String error;
        EXPECT_FALSE (manager.exportExpansionPackage (index, target, &error));
        EXPECT_EQ (error, message);
        EXPECT_EQ (package.loadFileAsString(), "the old package");
        // No half-written package is left beside it.
        EXPECT_TRUE (SafeReaders::findChildFiles (work, juce::File::findFiles, true, "*temp*").isEmpty());
    };

    failsWith (-1, package, "No expansion is selected.");
    failsWith (1, package, "No expansion is selected.");

    // The target's folder cannot be made, or the target is a folder.
    work.getChildFile ("blocked").replaceWithText ("");
    // The name "blocked" belongs to a file, so no folder can be made there.
    failsWith (0, work.getChildFile ("blocked/Pads.kvexp"), "Could not create the expansion package file.");
    work.getChildFile ("Folder.kvexp").createDirectory();
    failsWith (0, work.getChildFile ("Folder.kvexp"), "Could not overwrite the existing expansion package.");

    // A name that cannot be an entry name: the package would unpack outside its folder.
    expansion->name = "..";
    juce::String error;
    EXPECT_FALSE (manager.exportExpansionPackage (0, package, &error));
    EXPECT_TRUE (error.contains ("cannot be used")) << error;
    EXPECT_EQ (package.loadFileAsString(), "the old package");
    expansion->name = "Pads";

    expansion->folder.getChildFile ("expansion.xml").deleteFile();
    failsWith (0, package, "The selected expansion is missing expansion.xml.");

    SafeReaders::deleteRecursively (expansion->folder);
    // Now the folder and its expansion.xml are both missing, and the folder is what gets reported,
    // so it has to be checked first.
    failsWith (0, package, "The selected expansion folder is missing.");
}

TEST_F (ExpansionExport, ManifestMatchesItsGoldenFile)
{
    auto* expansion = create ("Pads");
    ASSERT_NE (expansion, nullptr);
    // Text that JSON has to escape or encode with care: quotes, a backslash, a newline, an accent
    // and a character of four UTF-8 bytes. The 30 repeats add 150 characters, so the text is
    // longer than the 140 kept in short_description.
    const auto description =
        juce::String (juce::CharPointer_UTF8 (
            "Warm \"analogue\" pads \xe2\x80\x94 r\xc3\xa9sonance, \xf0\x9f\x8e\xb9 and a\\b\n")) +
        juce::String::repeatedString ("long ", 30);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the b
    // and e of "ber" would be read as part of it.
    ASSERT_TRUE (expansion->saveMetadata (juce::CharPointer_UTF8 ("\xc3\x9c"
                                                                  "ber Pads/2"),
                                          "Ann", "1.0 beta", description, "com.kavrino.keys", "p-1",
                                          "https://x.test"));
    // A fixed uuid in place of the generated one, so that nothing random can reach the manifest.
    expansion->metadata.setProperty ("expansionUuid", "00112233445566778899aabbccddeeff", nullptr);
    expansion->metadata.setProperty ("compatiblePluginProductId", "keys-9", nullptr);
    ASSERT_TRUE (expansion->writeMetadataFile());
    manager.scanExpansions();

    const auto package = work.getChildFile ("Uber.zip");
    ASSERT_TRUE (manager.exportExpansionPackage (0, package));
    const auto manifest = work.getChildFile ("Uber.kellsmarket.json");

    const auto golden =
        juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("expansions/manifest.kellsmarket.json");
    // Compares bytes, so spacing, key order and escapes count as well as the values.
    EXPECT_EQ (TestSupport::fileBytes (manifest), TestSupport::fileBytes (golden));

    // A JSON reader that knows surrogate pairs gets the same texts back.
    const auto expected = work.getChildFile ("description.txt");
    // The null line ending keeps newlines as they are, and newline='' does the same on the Python
    // side; otherwise the texts could differ for that alone.
    expected.replaceWithText (description, false, false, nullptr);
    // Python counts characters and not bytes, so the cut at 140 is checked in characters. In the
    // product id the accented capital stays as it is, while P becomes p and the space and the
    // slash become underscores.
    const auto check = TestSupport::runProcess (
        { "/usr/bin/python3", "-c",
          "import json, sys\n"
          "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
          "text = open(sys.argv[2], encoding='utf-8', newline='').read()\n"
          "print(d['description'] == text and d['short_description'] == text[:140]"
          " and d['source_product_id'] == '\\u00dcber_pads_2' and d['price'] == 0)\n",
          manifest.getFullPathName(), expected.getFullPathName() });
    EXPECT_EQ (check.output.trim(), "True") << check.output;

    // A record without metadata still writes one, with an empty product id.
    Expansion bare;
    // The package itself need not exist: the manifest takes its name from the path it is given.
    bare.name = "Bare";
    bare.writeExpansionMarketplaceManifest (work.getChildFile ("bare.kvexp"));
    const auto bareManifest = SafeReaders::parseJsonFile (work.getChildFile ("bare.kellsmarket.json"));
    ASSERT_TRUE (bareManifest.has_value());
    EXPECT_EQ ((*bareManifest)["compatibility"]["kellsmarket_product_id"].toString(), "");
    EXPECT_EQ ((*bareManifest)["source_product_id"].toString(), "bare");
}

TEST (ExpansionPackageImportNames, BackslashNamesAreSeparatorsAndNeverEscape)
{
    using ExpansionPackageMaker::Entry;
    const auto work = TestSupport::freshFolder ("expansion-backslash");
    ExpansionManager manager;
    manager.setExpansionsFolder (work.getChildFile ("Expansions"));

    // With backslashes read as separators the second name climbs like Bad/../../escaped.txt. Taken
    // as plain characters it would be one odd file name, and no escape would be reported.
    const auto escaping =
        ExpansionPackageMaker::write (work.getChildFile ("escaping.kvexp"),
                                      { { "Bad\\expansion.xml", ExpansionPackageMaker::metadataText ("Bad") },
                                        { "Bad\\..\\..\\escaped.txt", "x" } });
    ASSERT_TRUE (escaping.existsAsFile());
    juce::String error;
    EXPECT_EQ (manager.importExpansionPackage (escaping, &error), nullptr);
    EXPECT_TRUE (error.contains ("outside its folder")) << error;
    EXPECT_FALSE (work.getChildFile ("escaped.txt").exists());

    // The preset is found only if the backslashes become folders, as in Keys/Presets/P/preset.xml.
    const auto windowsMade = ExpansionPackageMaker::write (
        work.getChildFile ("windows.kvexp"),
        { { "Keys\\expansion.xml", ExpansionPackageMaker::metadataText ("Keys") },
          { "Keys\\Presets\\P\\preset.xml", ExpansionPackageMaker::presetText ("P") } });
    auto* installed = manager.importExpansionPackage (windowsMade, &error);
    ASSERT_NE (installed, nullptr) << error;
    EXPECT_EQ (installed->getPresetFiles().size(), 1);
}

TEST_F (ExpansionExport, AnImportIsAnnouncedEvenWhenTheSelectedNumberStays)
{
    create ("Beta");
    // Beta is alone at 0. After the import Alpha takes that place, so the selected number stays 0
    // while the selected expansion changes; a listener told only of new numbers would go on
    // showing Beta.
    manager.selectExpansion (0);
    listener.selections.clear();

    const auto package = ExpansionPackageMaker::write (
        work.getChildFile ("alpha.kvexp"),
        { { "Alpha/expansion.xml", ExpansionPackageMaker::metadataText ("Alpha") } });
    auto* imported = manager.importExpansionPackage (package);
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->name, "Alpha");
    EXPECT_EQ (manager.getSelectedIndex(), 0);
    // Array<int> (0) is an array with one element, 0, not an empty one.
    EXPECT_EQ (listener.selections, juce::Array<int> (0));
}
