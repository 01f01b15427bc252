/*
 * Exercises installing an exported VST3 bundle and preparing the export folder, on real files in
 * test folders. Helpers build fake bundles whose module is a text file, so a test can tell old
 * from new by reading it, and an encoded identity file marks who a bundle belongs to. That
 * identity decides whether an existing bundle may be replaced. Most tests then list the
 * destination, because a left-over staging folder would show up as an extra child. Platform
 * arguments let one host check the folder rules of the others.
 */
#include "../TestSupport.h"

#include "Export/PluginInstaller.h"

#include <Parameters/KavrinoPluginInfo.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace
{
// Reads four bytes with the first in the lowest position, the layout plug-in codes use. The text
// must hold at least four bytes.
juce::uint32 code (const char* text) { return juce::ByteOrder::littleEndianInt (text); }

// The defaults describe the fixture's own plug-in. A test changes one field to get a bundle that
// is almost, but not quite, the same plug-in.
struct Identity
{
    juce::String name = "Pad", company = "Northfold";
    juce::uint32 first = code ("Padx"), second = code ("Padx");
};

// Creates missing parent folders first. It uses EXPECT because gtest's ASSERT macros can only
// return from void functions, and this one hands the file back for use in initialisers.
juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

// Writes the block the installer compares. A failed ASSERT leaves only this helper; the calling
// test carries on.
void writeIdentity (const juce::File& bundle, const Identity& identity)
{
    const auto file = bundle.getChildFile ("Contents/Resources/PluginInfo.dat");
    file.getParentDirectory().createDirectory();
    const auto block =
        KavrinoPluginInfo::encode (identity.name, identity.company, identity.first, identity.second);
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

/** A Linux-layout bundle whose module file holds the given text. */
juce::File makeBundle (const juce::File& parent, const juce::String& bundleName,
                       const juce::String& moduleText, const Identity* identity = nullptr)
{
    const auto bundle = parent.getChildFile (bundleName);
    // The module file is named after the bundle without its extension: "Pad.vst3" gets
    // Contents/x86_64-linux/Pad.so. moduleText derives the same path, so the two must change
    // together.
    const auto stem = bundleName.upToLastOccurrenceOf (".", false, false);
    writeText (bundle.getChildFile ("Contents/x86_64-linux/" + stem + ".so"), moduleText);

    // Without an identity the bundle has no PluginInfo.dat at all, and the installer then treats
    // it as foreign.
    if (identity != nullptr)
        writeIdentity (bundle, *identity);

    return bundle;
}

// A missing module reads as an empty string, so comparing with the expected text fails plainly
// instead of stopping the test.
juce::String moduleText (const juce::File& bundle)
{
    const auto stem = bundle.getFileNameWithoutExtension();
    return bundle.getChildFile ("Contents/x86_64-linux/" + stem + ".so").loadFileAsString();
}

/** Names of the folder's children that are not the given ones (left-over staging folders). */
juce::StringArray childNames (const juce::File& folder)
{
    // Files, folders and hidden entries are all listed, and sorting makes the result independent
    // of the order the file system returns.
    juce::StringArray names;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (child.getFileName());

    names.sort (false);
    return names;
}

// Entry paths are relative to root, so a bundle directly under root becomes a top-level folder in
// the zip. Level 0 stores files uncompressed.
juce::File writeZip (const juce::File& zip, const juce::File& root, const juce::StringArray& extraNames = {})
{
    juce::ZipFile::Builder builder;

    for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
        builder.addFile (file, 0, file.getRelativePathFrom (root));

    // Stores extra.txt under names a folder scan could never yield, such as "../evil.txt". The
    // file must exist in root whenever extra names are passed.
    for (const auto& name : extraNames)
        builder.addFile (root.getChildFile ("extra.txt"), 0, name);

    // FileOutputStream appends to an existing file, so an old zip has to go first. The stream is
    // closed on return, before a caller opens the archive.
    zip.deleteFile();
    juce::FileOutputStream out (zip);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return zip;
}

// Gives each test a valid source bundle. It sits alone in work/build, so zipping that folder
// yields a complete package.
class PluginInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = TestSupport::testHome();
        // The default Linux install folder must start out absent, both to show that it gets
        // created and to keep bundles of earlier tests out of it.
        home.getChildFile (".vst3").deleteRecursively();
        work = TestSupport::freshFolder ("installer-work");
        source = makeBundle (work.getChildFile ("build"), "Pad.vst3", "new module", &identity);
    }

    juce::File home, work, source;
    Identity identity;
};
} // namespace

TEST_F (PluginInstallerTest, FreshInstallGoesToUserFolderAndCreatesIt)
{
    juce::File installed;
    juce::String report;

    ASSERT_TRUE (installVST3ToDawFolders (source, "Pad.vst3", installed, report, BundlePlatform::Linux))
        << report;

    // On success the report stays empty and the folder holds just the bundle, so no staging folder
    // was left beside it.
    const auto userFolder = home.getChildFile (".vst3");
    EXPECT_EQ (installed, userFolder.getChildFile ("Pad.vst3"));
    EXPECT_EQ (moduleText (installed), "new module");
    EXPECT_TRUE (installed.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());
    EXPECT_EQ (childNames (userFolder), juce::StringArray ("Pad.vst3"));
    EXPECT_TRUE (report.isEmpty());
}

TEST_F (PluginInstallerTest, ReplacesAnEarlierExportOfTheSamePlugin)
{
    const auto folder = TestSupport::freshFolder ("vst3-a");
    const auto old = makeBundle (folder, "Pad.vst3", "old module", &identity);
    // This file is not in the new bundle. Its absence afterwards shows that the old bundle was
    // replaced as a whole rather than copied over.
    writeText (old.getChildFile ("Contents/Resources/stale.txt"), "from the earlier export");

    juce::File installed;
    juce::String report;
    ASSERT_TRUE (installVST3IntoFolders (source, "Pad.vst3", { folder.getFullPathName() }, installed, report))
        << report;

    EXPECT_EQ (installed, old);
    EXPECT_EQ (moduleText (installed), "new module");
    EXPECT_FALSE (installed.getChildFile ("Contents/Resources/stale.txt").exists());
    EXPECT_EQ (childNames (folder), juce::StringArray ("Pad.vst3"));
}

TEST_F (PluginInstallerTest, LeavesEveryOtherBundleOfTheSameNameAlone)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> makeExisting;
    };

    // The identity is captured by value, so each stored function keeps its own copy. The fields
    // must therefore be changed before the case table is built.
    const auto withIdentity = [] (Identity other)
    { return [other] (const juce::File& folder) { makeBundle (folder, "Pad.vst3", "foreign", &other); }; };

    Identity otherCompany, otherCode, otherName;
    otherCompany.company = "Elsewhere";
    // Only the second code differs; the first still matches. A match on one code is not enough to
    // replace a bundle.
    otherCode.second = code ("Zzzz");
    otherName.name = "Pads";

    const Case cases[] = {
        { "another company", withIdentity (otherCompany) },
        { "another code", withIdentity (otherCode) },
        { "another name", withIdentity (otherName) },
        { "no identity file", [] (const juce::File& f) { makeBundle (f, "Pad.vst3", "foreign"); } },
        { "identity with trailing bytes",
          [this] (const juce::File& f)
          {
              const auto bundle = makeBundle (f, "Pad.vst3", "foreign", &identity);
              // One extra byte after an otherwise matching block is enough to make the bundle
              // foreign. The next case removes two bytes instead, so neither a longer nor a
              // shorter file passes as a match.
              bundle.getChildFile ("Contents/Resources/PluginInfo.dat").appendText ("x");
          } },
        { "identity cut short",
          [this] (const juce::File& f)
          {
              const auto bundle = makeBundle (f, "Pad.vst3", "foreign", &identity);
              const auto dat = bundle.getChildFile ("Contents/Resources/PluginInfo.dat");
              juce::MemoryBlock block;
              dat.loadFileAsData (block);
              dat.replaceWithData (block.getData(), block.getSize() - 2);
          } },
        { "a plain file", [] (const juce::File& f) { writeText (f.getChildFile ("Pad.vst3"), "foreign"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh folder per case keeps one case's bundle from deciding the next.
        const auto folder = TestSupport::freshFolder ("vst3-foreign");
        c.makeExisting (folder);
        const auto existing = folder.getChildFile ("Pad.vst3");
        // The last case puts a plain file where the bundle would go, so its own text is compared
        // instead of a module inside it.
        const auto before = existing.isDirectory() ? moduleText (existing) : existing.loadFileAsString();

        juce::File installed;
        juce::String report;
        EXPECT_FALSE (
            installVST3IntoFolders (source, "Pad.vst3", { folder.getFullPathName() }, installed, report));

        EXPECT_TRUE (report.contains ("not an earlier export of this plugin")) << report;
        EXPECT_TRUE (report.contains (existing.getFullPathName())) << report;
        EXPECT_EQ (existing.isDirectory() ? moduleText (existing) : existing.loadFileAsString(), before);
        EXPECT_EQ (childNames (folder), juce::StringArray ("Pad.vst3"));
        // A refused install leaves the output file untouched, so a caller can tell that nothing
        // was installed.
        EXPECT_EQ (installed, juce::File());
    }
}

TEST_F (PluginInstallerTest, ForeignBundleInFirstFolderMovesInstallToTheNextAndKeepsTheMessage)
{
    const auto first = TestSupport::freshFolder ("vst3-first");
    const auto second = TestSupport::freshFolder ("vst3-second");
    makeBundle (first, "Pad.vst3", "foreign");

    juce::File installed;
    juce::String report;
    // The empty entry is skipped without a message. The foreign bundle in the first folder adds a
    // line to the report and the search moves on, so a true result can come with a non-empty
    // report.
    ASSERT_TRUE (installVST3IntoFolders (
        source, "Pad.vst3", { "", first.getFullPathName(), second.getFullPathName() }, installed, report));

    EXPECT_EQ (installed, second.getChildFile ("Pad.vst3"));
    EXPECT_EQ (moduleText (first.getChildFile ("Pad.vst3")), "foreign");
    EXPECT_TRUE (report.startsWith ("Destination already contains Pad.vst3, which is not an earlier export"));
    EXPECT_TRUE (report.endsWith ("\n"));
}

TEST_F (PluginInstallerTest, BadNamesAreRefusedBeforeAnythingIsTouched)
{
    const auto folder = TestSupport::freshFolder ("vst3-names");
    const auto bystander = makeBundle (folder, "Other.vst3", "bystander", &identity);
    // The calls below pass true for both clearing flags, so keep.rom and the final listing show
    // that a refused name stops the function before it clears or creates anything.
    const auto outputParent = TestSupport::freshFolder ("output-names");
    writeText (outputParent.getChildFile ("keep.rom"), "keep");
    const auto zip = writeZip (work.getChildFile ("Pad_VST3.zip"), work.getChildFile ("build"));

    // "sub\/Pad" is refused even though a backslash alone is allowed in a plug-in name: turning it
    // into an underscore still leaves the slash.
    for (const juce::String name : { "..", ".", "../Other", "sub/Pad", "sub\\/Pad", "~", "/tmp/Pad" })
    {
        SCOPED_TRACE (name);
        juce::File installed;
        juce::String report, error;

        EXPECT_FALSE (installVST3IntoFolders (source, name, { folder.getFullPathName() }, installed, report));
        EXPECT_TRUE (report.startsWith ("The plugin name cannot be used")) << report;

        report.clear();
        EXPECT_FALSE (
            installVST3FromZipIntoFolders (zip, name, { folder.getFullPathName() }, installed, report));
        EXPECT_TRUE (report.startsWith ("The plugin name cannot be used")) << report;

        // prepareOutputFolder rewrites the folder it is given, so each name starts from a fresh
        // copy of the parent.
        auto output = outputParent;
        EXPECT_FALSE (prepareOutputFolder (name, output, true, true, error));
        EXPECT_TRUE (error.startsWith ("The plugin name cannot be used")) << error;
    }

    // A file name as such holds no backslash: only a plug-in name becomes its stem.
    juce::File installed;
    juce::String report;
    EXPECT_FALSE (
        installVST3IntoFolders (source, "sub\\Pad.vst3", { folder.getFullPathName() }, installed, report));

    EXPECT_EQ (moduleText (bystander), "bystander");
    EXPECT_EQ (childNames (folder), juce::StringArray ("Other.vst3"));
    EXPECT_EQ (childNames (outputParent), juce::StringArray ("keep.rom"));
}

TEST_F (PluginInstallerTest, ANameWithABackslashPreparesAndInstallsUnderItsStem)
{
    const auto parent = TestSupport::freshFolder ("exports-stem");
    auto output = parent;
    juce::String error;
    // Outer spaces are trimmed and the backslash becomes an underscore, which gives "Pad_Keys".
    // The folder argument is updated to the new subfolder.
    ASSERT_TRUE (prepareOutputFolder ("  Pad\\Keys ", output, true, true, error)) << error;
    EXPECT_EQ (output, parent.getChildFile ("Pad_Keys"));
    EXPECT_TRUE (output.isDirectory());
    EXPECT_EQ (childNames (parent), juce::StringArray ("Pad_Keys"));

    // The folder of a stem is the plug-in's folder already.
    ASSERT_TRUE (prepareOutputFolder ("Pad\\Keys", output, true, true, error)) << error;
    EXPECT_EQ (output, parent.getChildFile ("Pad_Keys"));

    const auto package = TestSupport::freshFolder ("zip-stem");
    // The package holds the bundle under its stem, while the call below passes the raw name
    // "Pad\Keys". The installer has to derive the same stem to name the destination.
    makeBundle (package, "Pad_Keys.vst3", "stem module", &identity);
    const auto zip = writeZip (work.getChildFile ("Pad_Keys_VST3.zip"), package);
    const auto folder = TestSupport::freshFolder ("vst3-stem");

    juce::File installed;
    juce::String report;
    ASSERT_TRUE (
        installVST3FromZipIntoFolders (zip, "Pad\\Keys", { folder.getFullPathName() }, installed, report))
        << report;
    EXPECT_EQ (installed, folder.getChildFile ("Pad_Keys.vst3"));
    EXPECT_EQ (moduleText (installed), "stem module");
    EXPECT_EQ (childNames (folder), juce::StringArray ("Pad_Keys.vst3"));
}

TEST_F (PluginInstallerTest, FailedCopyKeepsTheInstalledBundle)
{
    // A link that leads nowhere cannot be copied, whoever runs the test.
    const auto broken = makeBundle (work.getChildFile ("broken"), "Pad.vst3", "new module", &identity);
    // The link goes into an otherwise good bundle with a matching identity, so the copy itself is
    // what fails, not the check for a foreign bundle.
    ASSERT_EQ (symlink ("/nonexistent/target",
                        broken.getChildFile ("Contents/Resources/gone.wav").getFullPathName().toRawUTF8()),
               0);

    const auto folder = TestSupport::freshFolder ("vst3-copy");
    const auto old = makeBundle (folder, "Pad.vst3", "old module", &identity);

    juce::File installed;
    juce::String report;
    EXPECT_FALSE (
        installVST3IntoFolders (broken, "Pad.vst3", { folder.getFullPathName() }, installed, report));
    // The message names the final destination, not a staging path. The old module and identity
    // file must survive, which requires that the old bundle is not removed before the copy has
    // succeeded.
    EXPECT_EQ (report, "Could not copy to " + old.getFullPathName() + "\n");
    EXPECT_EQ (moduleText (old), "old module");
    EXPECT_TRUE (old.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());
    EXPECT_EQ (childNames (folder), juce::StringArray ("Pad.vst3"));

    // Permissions do not bind root, so the unwritable folder is only tried as another user.
    if (geteuid() != 0)
    {
        // Mode 0555 lets the folder be read but nothing be created or renamed in it.
        ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
        report.clear();
        EXPECT_FALSE (
            installVST3IntoFolders (source, "Pad.vst3", { folder.getFullPathName() }, installed, report));
        // Write access is restored right after the call so that later clean-up can empty the
        // folder.
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
        EXPECT_TRUE (report.startsWith ("Could not copy to")) << report;
        EXPECT_EQ (moduleText (old), "old module");
    }
}

TEST_F (PluginInstallerTest, SourceMissingAndNoFolderGiveTheirMessages)
{
    juce::File installed;
    juce::String report;
    const auto missing = work.getChildFile ("nothing.vst3");
    EXPECT_FALSE (
        installVST3IntoFolders (missing, "Pad.vst3", { work.getFullPathName() }, installed, report));
    // A missing source is reported alone, without a line break, even though the destination folder
    // exists.
    EXPECT_EQ (report, "Source bundle missing: " + missing.getFullPathName());

    report.clear();
    // An empty folder name counts as no folder, so the general message appears instead of a
    // failure for one path.
    EXPECT_FALSE (installVST3IntoFolders (source, "Pad.vst3", { "" }, installed, report));
    EXPECT_EQ (report, "No DAW VST3 install folder was available.");

    // A Windows path cannot be made here: it is reported as a folder that could not be created.
    report.clear();
    EXPECT_FALSE (installVST3IntoFolders (source, "Pad.vst3", { "C:\\VST3" }, installed, report));
    EXPECT_EQ (report, "Could not create C:\\VST3\n");
}

TEST_F (PluginInstallerTest, FolderListsInOrder)
{
    // Order is priority, because the install goes to the first folder that accepts it. On Linux
    // the user's folder comes before the two system ones.
    EXPECT_EQ (getVst3InstallFolders (BundlePlatform::Linux),
               juce::StringArray (home.getChildFile (".vst3").getFullPathName(), "/usr/local/lib/vst3",
                                  "/usr/lib/vst3"));
    EXPECT_EQ (getVst3InstallFolders (BundlePlatform::MacOS),
               juce::StringArray (home.getChildFile ("Library/Audio/Plug-Ins/VST3").getFullPathName()));

    setenv ("LOCALAPPDATA", "C:\\Users\\kim\\AppData\\Local", 1);
    EXPECT_EQ (getVst3InstallFolders (BundlePlatform::Windows),
               juce::StringArray ("C:\\Program Files\\Common Files\\VST3",
                                  "C:\\Users\\kim\\AppData\\Local\\Programs\\Common\\VST3"));

    // An empty variable must drop the second entry rather than yield a path with no base.
    setenv ("LOCALAPPDATA", "", 1);
    EXPECT_EQ (getVst3InstallFolders (BundlePlatform::Windows),
               juce::StringArray ("C:\\Program Files\\Common Files\\VST3"));
    // The environment is shared by the whole test process, so the variable is removed again.
    unsetenv ("LOCALAPPDATA");
}

TEST_F (PluginInstallerTest, ProgramFilesTestOnWindowsOnly)
{
    // The values are uneven on purpose: one is empty, one ends in a backslash and one uses forward
    // slashes. An empty one must not act as a prefix of every path, which the "D:" row would
    // reveal.
    setenv ("ProgramFiles", "C:\\Program Files", 1);
    setenv ("ProgramFiles(x86)", "", 1);
    setenv ("CommonProgramFiles", "C:\\Program Files\\Common Files\\", 1);
    setenv ("CommonProgramFiles(x86)", "C:/Program Files (x86)/Common Files", 1);

    // Comparison ignores case and slash direction and matches whole folder names, so "Program
    // Files2" is outside. "Program Files (x86)\Pad" is outside too, since that variable is empty
    // and only the Common Files folder below it is set.
    const struct
    {
        const char* path;
        bool under;
    } cases[] = {
        { "C:\\Program Files", true },
        { "c:/program files/Exports/Pad", true },
        { "C:\\Program Files (x86)\\Common Files\\Pad", true },
        { "C:\\Program Files2\\Pad", false },
        { "C:\\Program Files (x86)\\Pad", false },
        { "D:\\Exports\\Pad", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isUnderProgramFiles (c.path, BundlePlatform::Windows), c.under) << c.path;
        EXPECT_FALSE (isUnderProgramFiles (c.path, BundlePlatform::Linux)) << c.path;
        EXPECT_FALSE (isUnderProgramFiles (c.path, BundlePlatform::MacOS)) << c.path;
    }

    for (const auto* variable :
         { "ProgramFiles", "ProgramFiles(x86)", "CommonProgramFiles", "CommonProgramFiles(x86)" })
        unsetenv (variable);
}

TEST_F (PluginInstallerTest, OutputFolderIsNamedAfterThePlugin)
{
    const auto parent = TestSupport::freshFolder ("exports");

    // A chosen folder already named after the plug-in is used as it is; otherwise a subfolder is
    // added. The comparison respects case, so "pad" becomes "pad/Pad".
    const struct
    {
        const char* chosen;
        const char* result;
    } cases[] = {
        { "", "Pad" },
        { "Pad", "Pad" },
        { "pad", "pad/Pad" },
    };

    for (const auto& c : cases)
    {
        auto folder = juce::String (c.chosen).isEmpty() ? parent : parent.getChildFile (c.chosen);
        juce::String error;
        ASSERT_TRUE (prepareOutputFolder ("  Pad ", folder, false, false, error)) << error;
        EXPECT_EQ (folder, parent.getChildFile (c.result)) << c.chosen;
        EXPECT_TRUE (folder.isDirectory());
    }

    juce::String error;
    // An empty File gives no place to export to and is refused even with a valid name. The call
    // after it has a blank name, and its message is the one checked.
    auto none = juce::File();
    EXPECT_FALSE (prepareOutputFolder ("Pad", none, false, false, error));
    EXPECT_FALSE (prepareOutputFolder ("   ", none, false, false, error));
    EXPECT_EQ (error, "Plugin name is empty. Please enter a plugin name before exporting.");

    // A file where the folder should be cannot become the folder.
    auto blocked = parent.getChildFile ("blocked");
    writeText (blocked.getChildFile ("Pad"), "a file");
    EXPECT_FALSE (prepareOutputFolder ("Pad", blocked, false, false, error));
    EXPECT_TRUE (error.startsWith ("Could not create destination folder:\n" + blocked.getFullPathName()));
}

TEST_F (PluginInstallerTest, OutputFolderClearsThePluginsItemsForTheChosenTargets)
{
    // Pad.vst3, Pad_Data and Pad.rom are cleared in every row. Pad.component goes only with the
    // mac flag and Pad_VST3.zip only with the windows flag, so packages for targets not being
    // exported survive, as does the unrelated Other.rom.
    const struct
    {
        bool mac, windows;
        const char* left;
    } cases[] = {
        { false, false, "Other.rom,Pad.component,Pad_VST3.zip" },
        { true, false, "Other.rom,Pad_VST3.zip" },
        { false, true, "Other.rom,Pad.component" },
        { true, true, "Other.rom" },
    };

    for (const auto& c : cases)
    {
        // The folder already bears the plug-in's name, so it is cleared itself instead of gaining
        // a Pad subfolder.
        auto folder = TestSupport::freshFolder ("exports-clear/Pad");
        makeBundle (folder, "Pad.vst3", "old");
        makeBundle (folder, "Pad.component", "old");
        writeText (folder.getChildFile ("Pad_Data/PluginData.rom"), "data");
        writeText (folder.getChildFile ("Pad.rom"), "rom");
        writeText (folder.getChildFile ("Pad_VST3.zip"), "zip");
        writeText (folder.getChildFile ("Other.rom"), "other");

        juce::String error;
        ASSERT_TRUE (prepareOutputFolder ("Pad", folder, c.mac, c.windows, error)) << error;
        EXPECT_EQ (childNames (folder).joinIntoString (","), c.left) << c.mac << c.windows;
    }
}

TEST_F (PluginInstallerTest, RemovingADestinationDoesNotFollowLinks)
{
    const auto folder = TestSupport::freshFolder ("remove");
    const auto target = makeBundle (folder, "Target.vst3", "kept");
    const auto link = folder.getChildFile ("Pad.vst3");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    juce::String error;
    // Deleting through the link would empty Target.vst3. The link must go while the bundle it
    // points to keeps its module.
    EXPECT_TRUE (removeExistingDestination (link, "Pad.vst3", error));
    EXPECT_FALSE (link.isSymbolicLink());
    EXPECT_EQ (moduleText (target), "kept");

    EXPECT_TRUE (removeExistingDestination (target, "Target.vst3", error));
    EXPECT_FALSE (target.exists());
    // A destination that does not exist counts as removed, so callers need not check for it first.
    EXPECT_TRUE (removeExistingDestination (folder.getChildFile ("absent"), "absent", error));
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (PluginInstallerTest, ZipWithWindowsBundleInOtherCaseInstallsUnderThePluginsName)
{
    const auto package = TestSupport::freshFolder ("zip-win");
    const auto bundle = package.getChildFile ("pad.VST3");
    // The module inside also ends in .vst3, so the search has to settle on the outer folder. Only
    // that folder is renamed to "Pad.vst3"; the inner file keeps its lower-case name.
    writeText (bundle.getChildFile ("Contents/x86_64-win/pad.vst3"), "windows module");
    writeIdentity (bundle, identity);
    const auto zip = writeZip (work.getChildFile ("Pad_VST3.zip"), package);

    const auto folder = TestSupport::freshFolder ("vst3-zip");
    // The same identity in both bundles is what allows the replacement. The old Linux module
    // folder must disappear with it.
    const auto old = makeBundle (folder, "Pad.vst3", "old module", &identity);

    juce::File installed;
    juce::String report;
    ASSERT_TRUE (installVST3FromZipIntoFolders (zip, "Pad", { folder.getFullPathName() }, installed, report))
        << report;

    EXPECT_EQ (installed, folder.getChildFile ("Pad.vst3"));
    EXPECT_EQ (installed.getChildFile ("Contents/x86_64-win/pad.vst3").loadFileAsString(), "windows module");
    EXPECT_FALSE (installed.getChildFile ("Contents/x86_64-linux").exists());
    EXPECT_EQ (childNames (folder), juce::StringArray ("Pad.vst3"));

    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The package is unpacked into a temporary folder with this prefix, which must be gone once
    // the install is done.
    EXPECT_TRUE (temp.findChildFiles (juce::File::findDirectories, false, "KavrinoVST3Install*").isEmpty());
}

TEST_F (PluginInstallerTest, MacBundleInstallsIntoTheUsersPlugInFolder)
{
    // SetUp clears .vst3 but not the Mac folder. The matching identity means a Pad.vst3 already
    // there from the same plug-in would count as an earlier export.
    const auto bundle = work.getChildFile ("mac/Pad.vst3");
    writeText (bundle.getChildFile ("Contents/MacOS/Pad"), "mac module");
    writeText (bundle.getChildFile ("Contents/Info.plist"), "<plist/>");
    writeIdentity (bundle, identity);

    juce::File installed;
    juce::String report;
    ASSERT_TRUE (installVST3ToDawFolders (bundle, "Pad.vst3", installed, report, BundlePlatform::MacOS))
        << report;
    EXPECT_EQ (installed, home.getChildFile ("Library/Audio/Plug-Ins/VST3/Pad.vst3"));
    EXPECT_EQ (installed.getChildFile ("Contents/MacOS/Pad").loadFileAsString(), "mac module");
}

TEST_F (PluginInstallerTest, ZipProblemsFailWithTheirMessages)
{
    const auto folder = TestSupport::freshFolder ("vst3-zipfail");
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto outside = temp.getChildFile ("evil.txt");
    // Removing the file first means that finding it later could only be the result of this test's
    // unpacking.
    outside.deleteFile();

    const auto package = TestSupport::freshFolder ("zip-bad");
    makeBundle (package, "Pad.vst3", "zipped", &identity);
    writeText (package.getChildFile ("extra.txt"), "escape");
    // The package also holds a good bundle, so the one entry that points outside the unpack folder
    // is enough to refuse the whole zip.
    const auto escaping = writeZip (work.getChildFile ("escaping.zip"), package, { "../evil.txt" });

    const auto empty = TestSupport::freshFolder ("zip-empty");
    writeText (empty.getChildFile ("readme.txt"), "no bundle here");
    const auto noBundle = writeZip (work.getChildFile ("nobundle.zip"), empty);

    // The package's builder stores a link to an existing file as a link entry.
    const auto linked = TestSupport::freshFolder ("zip-link");
    const auto linkedBundle = makeBundle (linked, "Pad.vst3", "zipped", &identity);
    const auto secret = writeText (work.getChildFile ("secret.txt"), "secret");
    ASSERT_TRUE (secret.createSymbolicLink (linkedBundle.getChildFile ("Contents/Resources/Assets"), true));
    const auto withLink = writeZip (work.getChildFile ("link.zip"), linked);
    // Confirms that the builder really stored a link. Otherwise the case below would pass an
    // ordinary file and test nothing about links.
    ASSERT_TRUE (juce::ZipFile (withLink).getEntry ("Pad.vst3/Contents/Resources/Assets")->isSymbolicLink);

    const auto missing = work.getChildFile ("missing.zip");

    // Each message is compared whole, so no extra lines may be added to it. Both kinds of bad
    // entry give the same unpacking message.
    const struct
    {
        juce::File zip;
        juce::String message;
    } cases[] = {
        { escaping, "Could not unpack VST3 package for auto-install." },
        { withLink, "Could not unpack VST3 package for auto-install." },
        { noBundle, "Could not find a .vst3 bundle inside the package." },
        { missing, "VST3 zip missing: " + missing.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        juce::File installed;
        juce::String report;
        EXPECT_FALSE (
            installVST3FromZipIntoFolders (c.zip, "Pad", { folder.getFullPathName() }, installed, report));
        EXPECT_EQ (report, c.message);
    }

    EXPECT_FALSE (outside.exists());
    // After all the failures neither the install folder nor the temporary folder may hold
    // anything, so clean-up has to happen on the error paths too.
    EXPECT_TRUE (childNames (folder).isEmpty());
    EXPECT_TRUE (temp.findChildFiles (juce::File::findDirectories, false, "KavrinoVST3Install*").isEmpty());
}

TEST (PluginInstallerReport, AppendsTrimmedLines)
{
    // Text is trimmed and ended with a line break, and blank text adds nothing. A report that
    // lacks its final break gets one first, so "first" and "second" do not run together.
    const struct
    {
        const char* before;
        const char* text;
        const char* after;
    } cases[] = {
        { "", "  first  ", "first\n" },
        { "first\n", "second", "first\nsecond\n" },
        { "first", "second", "first\nsecond\n" },
        { "first\n", "   ", "first\n" },
    };

    for (const auto& c : cases)
    {
        juce::String report (c.before);
        appendReportLine (report, c.text);
        EXPECT_EQ (report, c.after) << c.before << "|" << c.text;
    }
}
