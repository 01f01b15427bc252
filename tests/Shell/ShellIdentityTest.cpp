/*
 * Checks how the shell learns its names, class ids and file locations from a module path or a
 * resources folder. Path cases are plain text, while the reader and search tests build a small
 * bundle layout under a temporary root and pass its paths to the functions. In the search tests
 * the order in which files are created matters, because each new file has to win over those
 * already there. Tests that override the resources folder or the flavour put it back afterwards,
 * so that later tests in the same program see the defaults again.
 */
#include "ShellIdentity.h"
#include "ShellFixtures.h"
#include "ShellFlavour.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
/** A fresh folder per test, removed afterwards. */
class ShellIdentityFiles : public testing::Test
{
protected:
    // getNonexistentChildFile picks a name that is not in use, so files left by an interrupted run
    // cannot mix with this test's files.
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("identity", "");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a root
        // that does not exist.
        ASSERT_TRUE (root.createDirectory());
    }

    // GoogleTest calls this even when an ASSERT ended the body early, so the folder goes away
    // after a failed test too.
    void TearDown() override { root.deleteRecursively(); }

    // Creates the missing parent folders first, since writing a file does not create them. An
    // existing file is replaced, which lets a loop rewrite the same metadata file in each round.
    juce::File write (const juce::String& relativePath, const juce::String& text)
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // An existing folder is left as it is, so this can be mixed freely with write() on the same
    // bundle. Calling it with a file's name puts a folder where a file is expected.
    juce::File folder (const juce::String& relativePath)
    {
        auto dir = root.getChildFile (relativePath);
        dir.createDirectory();
        return dir;
    }

    juce::File root;
};
} // namespace

//==============================================================================
struct MetadataPathCase
{
    // Uses the separators of the layout under test, not those of the system the test runs on.
    const char* modulePath;
    BundlePlatform platform;
    // An empty string means that the path leads to no metadata file.
    const char* expected;
};

class MetadataPath : public testing::TestWithParam<MetadataPathCase>
{
};

// No file is created here, so the answer has to come from the text of the path and the platform
// alone. That lets the Windows and macOS layouts be checked on any system.
TEST_P (MetadataPath, FollowsTheLastContentsFolder)
{
    const auto param = GetParam();
    EXPECT_EQ (findExportMetadataFile (param.modulePath, param.platform), param.expected) << param.modulePath;
}

// The last Contents folder counts: in D:\Contents\Plugins\My Synth.vst3\Contents\x86_64-win\My
// Synth.vst3 the text up to the second Contents is kept and Resources\ExportMetadata.json is
// added. Taking the first one would end up in D:\Contents\Resources. The bare word "Contents" has
// no separators around it and gives an empty result.
INSTANTIATE_TEST_SUITE_P (
    Layouts, MetadataPath,
    testing::Values (
        MetadataPathCase{ "D:\\Plugins\\My Synth.vst3\\Contents\\x86_64-win\\My Synth.vst3",
                          BundlePlatform::Windows,
                          "D:\\Plugins\\My Synth.vst3\\Contents\\Resources\\ExportMetadata.json" },
        MetadataPathCase{ "D:\\Contents\\Plugins\\My Synth.vst3\\Contents\\x86_64-win\\My Synth.vst3",
                          BundlePlatform::Windows,
                          "D:\\Contents\\Plugins\\My Synth.vst3\\Contents\\Resources\\ExportMetadata.json" },
        MetadataPathCase{ "/home/a/.vst3/My Synth.vst3/Contents/x86_64-linux/My Synth.so",
                          BundlePlatform::Linux,
                          "/home/a/.vst3/My Synth.vst3/Contents/Resources/ExportMetadata.json" },
        MetadataPathCase{ "/srv/Contents/x/My Synth.vst3/Contents/x86_64-linux/My Synth.so",
                          BundlePlatform::Linux,
                          "/srv/Contents/x/My Synth.vst3/Contents/Resources/ExportMetadata.json" },
        MetadataPathCase{
            "/Library/Audio/Plug-Ins/VST3/My Synth.vst3/Contents/MacOS/My Synth", BundlePlatform::MacOS,
            "/Library/Audio/Plug-Ins/VST3/My Synth.vst3/Contents/Resources/ExportMetadata.json" },
        // Exact case, and the separator of the layout.
        MetadataPathCase{ "D:\\Plugins\\My Synth.vst3\\contents\\x86_64-win\\My Synth.vst3",
                          BundlePlatform::Windows, "" },
        MetadataPathCase{ "D:\\Plugins\\My Synth.vst3\\Contents\\x86_64-win\\My Synth.vst3",
                          BundlePlatform::Linux, "" },
        MetadataPathCase{ "/usr/lib/vst3/Kavrino.so", BundlePlatform::Linux, "" },
        MetadataPathCase{ "Contents", BundlePlatform::Windows, "" },
        MetadataPathCase{ "", BundlePlatform::Linux, "" }));

//==============================================================================
struct MetadataTextCase
{
    // Becomes the last part of the test's name, so it has to be unique in its table and hold only
    // letters and digits.
    const char* label;
    const char* text;
    const char* scannedName;    // plain scan of "pluginName"
    const char* scannedCompany; // plain scan of "companyName"
    const char* jsonName;       // JSON reader of "pluginName"
    const char* jsonCompany;    // JSON reader of "companyName"
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one inherited from ShellIdentityFiles.
class MetadataReaders : public ShellIdentityFiles, public testing::WithParamInterface<MetadataTextCase>
{
};

// The plain scan and the JSON reader agree on exported files and differ where the Part says.
TEST_P (MetadataReaders, ReadTheNamesTheirOwnWay)
{
    const auto param = GetParam();
    // The JSON reader takes the Resources folder and the plain scan takes the full path of the
    // file, so both are kept for the same metadata.
    const auto resources = folder ("Bundle.vst3/Contents/Resources");
    const auto file = write ("Bundle.vst3/Contents/Resources/ExportMetadata.json", param.text);
    const auto path = file.getFullPathName().toStdString();

    EXPECT_EQ (readMetadataKeyInFile (path, "pluginName"), param.scannedName);
    EXPECT_EQ (readMetadataKeyInFile (path, "companyName"), param.scannedCompany);
    EXPECT_EQ (readExportMetadata (resources, "pluginName"), param.jsonName);
    EXPECT_EQ (readExportMetadata (resources, "companyName"), param.jsonCompany);
}

// The scan returns the next quoted text after the key and its colon, whatever that text is. In
// CompanyIsANumber the value 7 has no quotes, so the scan runs on to the following key and returns
// "pluginName", while the JSON reader gives "7". In Escaped the scan stops at the first quote byte
// and keeps A and the backslash. NotJson works for the scan alone, because the text has no braces
// or comma for the JSON reader to accept.
INSTANTIATE_TEST_SUITE_P (
    Files, MetadataReaders,
    testing::Values (
        MetadataTextCase{ "Exported",
                          "{\n  \"pluginName\": \"My Synth\",\n  \"companyName\": \"Acme Audio\",\n"
                          "  \"pluginType\": \"instrument\"\n}\n",
                          "My Synth", "Acme Audio", "My Synth", "Acme Audio" },
        MetadataTextCase{
            "TypeFirst",
            "{\"pluginType\": \"instrument\", \"pluginName\": \"Bright Keys\", \"companyName\": \"Acme\"}",
            "Bright Keys", "Acme", "Bright Keys", "Acme" },
        MetadataTextCase{ "CompanyIsANumber", "{\"companyName\": 7, \"pluginName\": \"Seven\"}", "Seven",
                          "pluginName", "Seven", "7" },
        MetadataTextCase{ "EmptyValues", "{\"pluginName\": \"\", \"companyName\": \"\"}", "", "", "", "" },
        MetadataTextCase{ "Missing", "{\"pluginType\": \"instrument\"}", "", "", "", "" },
        MetadataTextCase{ "NotJson", "\"pluginName\" : \"Loose\" \"companyName\" :\"Scan Co\"", "Loose",
                          "Scan Co", "", "" },
        MetadataTextCase{ "NotAnObject", "[\"pluginName\", \"companyName\"]", "", "", "", "" },
        // Escapes are bytes to the scan; the JSON reader decodes them.
        MetadataTextCase{ "Escaped", "{\"pluginName\": \"A\\\"B\", \"companyName\": \"C\\u0044\"}", "A\\",
                          "C\\u0044", "A\"B", "CD" },
        MetadataTextCase{ "NoColon", "{\"pluginName\" \"x\"}", "", "", "", "" },
        MetadataTextCase{ "Unterminated", "{\"pluginName\": \"open", "", "", "", "" },
        MetadataTextCase{ "Empty", "", "", "", "", "" }),
    [] (const testing::TestParamInfo<MetadataTextCase>& paramInfo)
    { return std::string (paramInfo.param.label); });

//==============================================================================
struct DecodedStringCase
{
    const char* label;
    const char* text;
    const char* decodedName; // "pluginName" with its JSON escapes decoded, "" when refused
};

class DecodedMetadataString : public ShellIdentityFiles, public testing::WithParamInterface<DecodedStringCase>
{
};

// The class ids hash the names the export wrote, so the reader behind them decodes what the
// export escapes and refuses what no export writes.
TEST_P (DecodedMetadataString, DecodesTheEscapesTheExportWrites)
{
    const auto param = GetParam();
    // The bytes as given: a juce::String would re-encode them.
    const auto file = folder ("Bundle.vst3/Contents/Resources").getChildFile ("ExportMetadata.json");
    ASSERT_TRUE (file.replaceWithData (param.text, std::strlen (param.text)));
    const auto path = file.getFullPathName().toStdString();
    EXPECT_EQ (readMetadataStringInFile (path, "pluginName"), param.decodedName);
}

// A refusal drops the whole value, not just the bad part: "abc" followed by a lone backslash gives
// an empty string, not "abc". In SurrogatePair the halves d83c and dfb9 combine to 0x10000 + 0x3c
// * 0x400 + 0x3b9 = 0x1f3b9, which is four bytes in UTF-8. Either half alone is refused. In
// InvalidUTF8 the byte c3 needs a continuation byte after it, and "(" is not one.
INSTANTIATE_TEST_SUITE_P (
    Files, DecodedMetadataString,
    testing::Values (
        DecodedStringCase{ "Plain", "{\"pluginName\": \"My Synth\"}", "My Synth" },
        DecodedStringCase{ "QuoteAndBackslash", "{\"pluginName\": \"A\\\"B\\\\C\\/D\"}", "A\"B\\C/D" },
        DecodedStringCase{ "Controls", "{\"pluginName\": \"a\\tb\\nc\"}", "a\tb\nc" },
        DecodedStringCase{ "TwoAndThreeBytes", "{\"pluginName\": \"Caf\\u00e9 \\u20AC\"}",
                           "Caf\xc3\xa9 \xe2\x82\xac" },
        DecodedStringCase{ "SurrogatePair", "{\"pluginName\": \"\\ud83c\\udfb9\"}", "\xf0\x9f\x8e\xb9" },
        DecodedStringCase{ "RawUTF8", "{\"pluginName\": \"\xc3\x9c\"}", "\xc3\x9c" },
        DecodedStringCase{ "LoneHighSurrogate", "{\"pluginName\": \"\\ud83c x\"}", "" },
        DecodedStringCase{ "LoneLowSurrogate", "{\"pluginName\": \"\\udfb9\"}", "" },
        DecodedStringCase{ "Nul", "{\"pluginName\": \"a\\u0000b\"}", "" },
        DecodedStringCase{ "ShortUnicode", "{\"pluginName\": \"\\u12\"}", "" },
        DecodedStringCase{ "UnknownEscape", "{\"pluginName\": \"\\q\"}", "" },
        DecodedStringCase{ "EscapeAtTheEnd", "{\"pluginName\": \"abc\\", "" },
        DecodedStringCase{ "Unterminated", "{\"pluginName\": \"open", "" },
        DecodedStringCase{ "InvalidUTF8", "{\"pluginName\": \"\xc3(\"}", "" }),
    [] (const testing::TestParamInfo<DecodedStringCase>& paramInfo)
    { return std::string (paramInfo.param.label); });

// A bundle naming its plug-in gets the ids of its decoded names; a bare shell keeps its own.
TEST_F (ShellIdentityFiles, ClassIdWordsFollowTheMetadataNames)
{
    // Each name gets a bundle of its own below root, and using a name again replaces its metadata.
    // The result is the std::string path that findClassIdWords takes.
    const auto path = [this] (const char* name, const char* text)
    {
        return write (juce::String (name) + ".vst3/Contents/Resources/ExportMetadata.json", text)
            .getFullPathName()
            .toStdString();
    };

    const auto escaped =
        path ("Escaped", "{\"pluginName\": \"\\u00dcn \\\"Q\\\"\", \"companyName\": \"Caf\\u00e9\"}");
    EXPECT_EQ (findClassIdWords (escaped, false),
               derivePluginClassIdWords ("Caf\xc3\xa9", "\xc3\x9cn \"Q\"", false));
    // With equal names the flag alone has to change the words, or the two kinds of one plug-in
    // would share a class id.
    EXPECT_NE (findClassIdWords (escaped, false), findClassIdWords (escaped, true));

    // A missing company does not make the shell a bare one. The plug-in name still decides, and
    // the company goes in as an empty string.
    const auto noCompany = path ("NoCompany", "{\"pluginName\": \"Solo\"}");
    EXPECT_EQ (findClassIdWords (noCompany, false), derivePluginClassIdWords ("", "Solo", false));

    // A plug-in name that is missing, empty or refused for a bad escape leads to the shell's own
    // words, even when a company is given.
    for (const auto* bare :
         { "{\"companyName\": \"Acme\"}", "{\"pluginName\": \"\"}", "{\"pluginName\": \"\\q\"}" })
        EXPECT_EQ (findClassIdWords (path ("Bare", bare), true), getShellClassIdWords (true)) << bare;

    EXPECT_EQ (findClassIdWords ("", false), getShellClassIdWords (false));
    // The literal values pin the ids, because a host that has stored a class id finds the plug-in
    // again only while it stays the same. The two pairs share the first word and differ in the
    // last byte of the second, 0x78 against 0x66.
    EXPECT_EQ (getShellClassIdWords (false), (std::array<juce::uint32, 2>{ 0x516C726Bu, 0x4B767278u }));
    EXPECT_EQ (getShellClassIdWords (true), (std::array<juce::uint32, 2>{ 0x516C726Bu, 0x4B767266u }));
}

TEST_F (ShellIdentityFiles, MetadataReadersWithoutAFile)
{
    EXPECT_EQ (readMetadataKeyInFile ("", "pluginName"), "");
    EXPECT_EQ (
        readMetadataKeyInFile (root.getChildFile ("none.json").getFullPathName().toStdString(), "pluginName"),
        "");
    // Three ways to have no file: a folder that exists without it, a folder that does not exist,
    // and an empty juce::File.
    EXPECT_EQ (readExportMetadata (root, "pluginName"), "");
    EXPECT_EQ (readExportMetadata (root.getChildFile ("none"), "pluginName"), "");
    EXPECT_EQ (readExportMetadata (juce::File(), "pluginName"), "");

    // A folder where the file should be is not a file.
    folder ("ExportMetadata.json");
    EXPECT_EQ (readExportMetadata (root, "pluginName"), "");
}

//==============================================================================
TEST_F (ShellIdentityFiles, ResourcesFolderOfALinuxBundle)
{
    const auto module = write ("My Synth.vst3/Contents/x86_64-linux/My Synth.so", "module");
    // Asked before Resources exists, the search has to return an empty File. The same call
    // succeeds once the folder is there, so an earlier miss must not be remembered.
    EXPECT_EQ (findResourcesFolder (module), juce::File());

    const auto resources = folder ("My Synth.vst3/Contents/Resources");
    EXPECT_EQ (findResourcesFolder (module), resources);
}

// The module file and the bundle folder share the name My Synth.vst3. Resources is found beside
// x86_64-win, the folder that holds the module, and not beside the module itself.
TEST_F (ShellIdentityFiles, ResourcesFolderOfAWindowsBundle)
{
    const auto module = write ("Plugins/My Synth.vst3/Contents/x86_64-win/My Synth.vst3", "module");
    const auto resources = folder ("Plugins/My Synth.vst3/Contents/Resources");
    EXPECT_EQ (findResourcesFolder (module), resources);
}

// The folders are created from the weakest candidate to the strongest, and the earlier ones stay
// in place. Each expectation therefore shows that the new folder wins over those before it.
TEST_F (ShellIdentityFiles, ResourcesFolderCandidatesInOrder)
{
    const auto module = write ("a/b/c/d/module.so", "module");

    // Found only by the upward walk.
    const auto far = folder ("a/Resources");
    EXPECT_EQ (findResourcesFolder (module), far);

    // The fixed candidates come before the walk, and parent(M)/Resources before parent(parent(M))/Resources.
    const auto third = folder ("a/b/c/Resources");
    EXPECT_EQ (findResourcesFolder (module), third);
    const auto second = folder ("a/b/c/d/Resources");
    EXPECT_EQ (findResourcesFolder (module), second);
}

TEST_F (ShellIdentityFiles, ResourcesFolderWalkStopsAfterEightLevels)
{
    // The walk looks at the module and its seven nearest folders (9 down to 3).
    const auto module = write ("1/2/3/4/5/6/7/8/9/module.so", "module");
    // This folder is one level past the end of the walk. A limit of nine would find it and break
    // the expectation below.
    folder ("1/2/Resources");
    EXPECT_EQ (findResourcesFolder (module), juce::File());

    // Folder 3 is the last one the walk reaches, so this pins the limit from the other side.
    const auto near = folder ("1/2/3/Resources");
    EXPECT_EQ (findResourcesFolder (module), near);
}

TEST (ShellIdentityModule, NoModuleFileGivesNoFolder)
{
    EXPECT_EQ (findResourcesFolder (juce::File()), juce::File());
}

//==============================================================================
class ShellBundleFiles : public ShellIdentityFiles
{
protected:
    // The base SetUp has to run first, because folder() resolves its path against root.
    void SetUp() override
    {
        ShellIdentityFiles::SetUp();
        resources = folder ("My Synth.vst3/Contents/Resources");
    }

    juce::File resources;
};

// The stored path is a Windows one and does not exist here. It has to be cut at the backslashes,
// on Linux too, which leaves kick.wav to look up in Samples.
TEST_F (ShellBundleFiles, StoredSamplePathResolvesInTheSamplesFolder)
{
    const auto kick = write ("My Synth.vst3/Contents/Resources/Samples/kick.wav", "kick");
    EXPECT_EQ (findBundleFile ("C:\\Users\\A\\Samples\\kick.wav", resources), kick);
}

// There is no Samples/kick.wav this time, so the direct candidates fail and the search has to go
// down into Drums.
TEST_F (ShellBundleFiles, DeeperFileIsFoundByTheRecursiveSearch)
{
    const auto kick = write ("My Synth.vst3/Contents/Resources/Samples/Drums/kick.wav", "kick");
    EXPECT_EQ (findBundleFile ("C:\\Users\\A\\Samples\\kick.wav", resources), kick);
}

// Files are added from the last candidate to the first: Samples, then Assets, then the resources
// folder itself. All three exist at the end, and the one directly in the folder wins.
TEST_F (ShellBundleFiles, CandidatesInOrder)
{
    const auto inSamples = write ("My Synth.vst3/Contents/Resources/Samples/pad.png", "s");
    EXPECT_EQ (findBundleFile ("pad.png", resources), inSamples);
    const auto inAssets = write ("My Synth.vst3/Contents/Resources/Assets/pad.png", "a");
    EXPECT_EQ (findBundleFile ("pad.png", resources), inAssets);
    const auto direct = write ("My Synth.vst3/Contents/Resources/pad.png", "r");
    EXPECT_EQ (findBundleFile ("D:\\Art\\pad.png", resources), direct);
}

TEST_F (ShellBundleFiles, LinuxStoredPathsUseOnlyTheFileName)
{
    // This file really exists at the stored path, yet it must not be returned. Otherwise the
    // result would depend on what happens to lie on the user's disk.
    const auto outside = write ("elsewhere/knob.png", "outside");
    EXPECT_EQ (findBundleFile (outside.getFullPathName(), resources), juce::File());

    const auto inside = write ("My Synth.vst3/Contents/Resources/Assets/knob.png", "inside");
    EXPECT_EQ (findBundleFile (outside.getFullPathName(), resources), inside);
}

// Used as a search pattern, both *.wav and sn?re.wav would match snare.wav. An empty result shows
// that the name is compared literally.
TEST_F (ShellBundleFiles, NamesAreNotWildcards)
{
    write ("My Synth.vst3/Contents/Resources/Samples/Drums/snare.wav", "snare");
    EXPECT_EQ (findBundleFile ("C:\\x\\*.wav", resources), juce::File());
    EXPECT_EQ (findBundleFile ("C:\\x\\sn?re.wav", resources), juce::File());
}

TEST_F (ShellBundleFiles, NothingToFind)
{
    folder ("My Synth.vst3/Contents/Resources/Samples/kick.wav"); // a folder, not a file
    EXPECT_EQ (findBundleFile ("C:\\Users\\A\\Samples\\kick.wav", resources), juce::File());
    EXPECT_EQ (findBundleFile ("", resources), juce::File());
    // A path that ends in a separator leaves an empty file name.
    EXPECT_EQ (findBundleFile ("C:\\Samples\\", resources), juce::File());
    // This would lead to the Contents folder above, which exists but is no file.
    EXPECT_EQ (findBundleFile ("..", resources), juce::File());
    EXPECT_EQ (findBundleFile ("kick.wav", juce::File()), juce::File());
    EXPECT_EQ (findBundleFile ("kick.wav", root.getChildFile ("missing")), juce::File());
}

//==============================================================================
// The test program is no bundle: every reader falls back to the defaults.
TEST (ShellIdentityModule, OutsideABundleTheDefaultsApply)
{
    const auto modulePath = getShellModulePath();
    ASSERT_FALSE (modulePath.empty());
    EXPECT_TRUE (juce::File (modulePath).existsAsFile()) << modulePath;
    // Below a Contents folder the metadata lookup could lead to a real path, and the defaults
    // expected here would no longer be certain. The test stops instead of reporting misleading
    // mismatches.
    ASSERT_EQ (modulePath.find ("/Contents/"), std::string::npos) << "build folder inside a bundle?";

    EXPECT_EQ (findExportMetadataFile(), "");
    EXPECT_EQ (readMetadataKey ("pluginName"), "");
    // These return plain C strings, so STREQ is needed to compare the text; EXPECT_EQ would
    // compare addresses.
    EXPECT_STREQ (getCachedPluginName(), "Kavrino");
    EXPECT_STREQ (getCachedCompanyName(), "Quenlark");
    EXPECT_EQ (getPluginName(), "Kavrino");
    EXPECT_EQ (getCompanyName(), "Quenlark");
    EXPECT_EQ (findBundleFile ("C:\\Samples\\kick.wav"), juce::File());
}

//==============================================================================
struct ProgramNameCase
{
    const char* label;
    const char* metadataText; // nullptr: no metadata file; "golden": the exported fixture's
    // Selects the effect or the instrument flavour for the round, which decides the default name
    // when the metadata gives none.
    bool effect;
    const char* programName;
};

// The one program carries the plug-in's name: hosts list it, and a blank one is refused.
TEST (ShellProgramName, TheOneProgramIsNamedAfterThePlugIn)
{
    // An empty name counts as no name: EmptyName has a metadata file but ends with the same
    // KavrinoFX as BareEffect.
    const ProgramNameCase cases[] = {
        { "BareInstrument", nullptr, false, "Kavrino" },
        { "BareEffect", nullptr, true, "KavrinoFX" },
        { "ExportedFixture", "golden", false, "Glass Harp" },
        { "EmptyName", "{\"pluginName\": \"\"}", true, "KavrinoFX" },
    };

    for (const auto& c : cases)
    {
        // Made anew in each round, so a case with nullptr really finds no metadata file. Its
        // destructor also clears the folder override.
        ShellFixtures::ScopedResources resources ("program-name-bundle");
        const auto metadataFile = resources.folder.getChildFile ("ExportMetadata.json");
        if (c.metadataText != nullptr && juce::String (c.metadataText) == "golden")
            juce::File (KAVRINO_FIXTURES_DIR)
                .getChildFile ("export/ExportMetadata.json")
                .copyFileTo (metadataFile);
        else if (c.metadataText != nullptr)
            metadataFile.replaceWithText (c.metadataText);

        setShellFlavourForTesting (c.effect ? ShellFlavourChoice::effect : ShellFlavourChoice::instrument);
        {
            // The inner block destroys the processor before the flavour is reset and the folder
            // removed, so it lives under one setting from start to end.
            ExportedPluginProcessor processor;
            EXPECT_EQ (processor.getNumPrograms(), 1) << c.label;
            EXPECT_EQ (processor.getCurrentProgram(), 0) << c.label;
            EXPECT_EQ (processor.getProgramName (0), c.programName) << c.label;
            // Index 1 is past the only program and gives an empty name.
            EXPECT_EQ (processor.getProgramName (1), "") << c.label;
        }
        // Without this reset the tests that run later would keep the flavour of the last case.
        setShellFlavourForTesting (ShellFlavourChoice::asBuilt);
    }
}

TEST (ShellIdentityModule, CachedIdentityIsOneValueForAllThreads)
{
    // Sized in advance so that each thread writes only its own element and no lock is needed. The
    // index is captured by value, because the loop goes on counting while the threads start.
    std::vector<const char*> names (8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < names.size(); ++i)
        threads.emplace_back ([&names, i] { names[i] = getCachedCompanyName(); });

    // Joining first makes the threads' writes visible here and ends their use of the local vector.
    for (auto& thread : threads)
        thread.join();

    // This compares addresses on purpose: equal text in separate copies would not pass.
    for (const auto* name : names)
        EXPECT_EQ (name, getCachedCompanyName());
}

TEST_F (ShellIdentityFiles, FolderNamesFallBackForNamesThatLeadElsewhere)
{
    struct Case
    {
        const char* plugin;
        const char* company;
        const char* pluginFolder;
        const char* companyFolder;
    };

    // A name with a slash, a bare "..", a leading "~" or no text at all could point outside the
    // intended folder, so the default replaces the whole name. In the last case four backslashes
    // in the source are two in the file and one in the decoded name, which turns into one
    // underscore.
    const Case cases[] = {
        { "My Synth", "Acme Audio", "My Synth", "Acme Audio" },
        { "../Escape", "a/b", "Kavrino", "Quenlark" },
        { "..", "~root", "Kavrino", "Quenlark" },
        { "", "", "Kavrino", "Quenlark" },
        // A backslash (escaped in the file) is a "_", as in the folders the export made.
        { "Pad\\\\Keys", "Ac\\\\me", "Pad_Keys", "Ac_me" },
    };

    for (const auto& c : cases)
    {
        // The names are pasted into the JSON unchanged, so the table has to hold them already
        // escaped. Root itself serves as the resources folder.
        write ("ExportMetadata.json", juce::String ("{\"pluginName\": \"") + c.plugin +
                                          "\", \"companyName\": \"" + c.company + "\"}");
        setResourcesFolderOverrideForTesting (root);
        EXPECT_EQ (getPluginFolderName(), c.pluginFolder) << c.plugin;
        EXPECT_EQ (getCompanyFolderName(), c.companyFolder) << c.company;
        // Cleared before TearDown deletes root, or the override would name a folder that is gone.
        // The EXPECT checks above let the loop reach this line after a mismatch, which an ASSERT
        // would not.
        setResourcesFolderOverrideForTesting ({});
    }
}
