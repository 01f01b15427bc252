/*
 * Checks where a sample's audio file is looked for and which candidate wins, by laying out real
 * files and asking resolveSampleFile and the functions around it. place() turns short texts such
 * as $near/Samples/snare.wav into files, InstrumentSample builds the tree that supplies company,
 * plug-in and sample names, and clean() empties the folders in between. The executable folder and
 * the installed resolver are settings outside the test object, so TearDown resets both. Further
 * tests cover the walk up the parent folders, names with paths in them and the copying of samples.
 */
#include "Export/SamplePathResolution.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SampleFileLocation.h>
#include <Parameters/SampleParameters.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::File userData() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

// ASSERT returns from this function alone, so after a failed write the test goes on with the
// failure recorded. Plain text will do as content, because the tests compare paths and strings.
void writeFile (const juce::File& file, const juce::String& text = "audio")
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk()) << file.getFullPathName();
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

/** A SAMPLE inside a LAYER inside an INSTRUMENT of the given company and plug-in names. */
struct InstrumentSample
{
    // A lookup from the sample reaches the company and plug-in names through its parents, so the
    // tree has to hang below the layer, and the layer below the instrument, before it is used.
    InstrumentSample (const juce::String& company, const juce::String& plugin, const juce::File& stored,
                      bool copied, const juce::String& sampleName = {})
    {
        instrument.setProperty (IDs::companyName, company, nullptr);
        instrument.setProperty (IDs::instrumentName, plugin, nullptr);

        juce::ValueTree layer (IDs::LAYER);
        instrument.appendChild (layer, nullptr);

        auto tree = createSampleTree (0, stored, 60, 0, 127, 0, 127);
        tree.setProperty (IDs::sampleFilePath, stored.getFullPathName(), nullptr);
        tree.setProperty (IDs::hasBeenCopied, copied, nullptr);

        if (sampleName.isNotEmpty())
            tree.setProperty (IDs::sampleName, sampleName, nullptr);

        layer.appendChild (tree, nullptr);
        sample = std::make_unique<SampleParameters> (tree, 0, 0);
    }

    // Keeps the whole tree alive. A juce::ValueTree child does not own its parent, so without this
    // member the sample would lose its layer and instrument once the constructor returned.
    juce::ValueTree instrument{ IDs::INSTRUMENT };
    std::unique_ptr<SampleParameters> sample;
};

//==============================================================================
class SamplePathResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clean();
        ASSERT_TRUE (executable().createDirectory().wasOk());
        setSampleSearchExecutableFolderForTesting (executable());
    }

    // Both settings outlast the test object, so they are put back to empty here. A resolver left
    // installed would change the first check of InstalledResolverIsWhatTheModuleUses.
    void TearDown() override
    {
        setSampleSearchExecutableFolderForTesting ({});
        setSampleFileResolver ({});
        clean();
    }

    // Also runs before each scenario, as a file left by one could be found by the next. Some
    // places lie in the user data and documents folders, apart from base(), so a new place there
    // needs its own line here. The executable folder is made again because deleting base() takes
    // it away.
    void clean()
    {
        base().deleteRecursively();
        userData().getChildFile ("Acme").deleteRecursively();
        userData().getChildFile ("Halvorquinte/Kavrino/Samples").deleteRecursively();
        documents().getChildFile ("Acme").deleteRecursively();
        documents().getChildFile ("Kavrino").deleteRecursively();
        TestSupport::testHome().getChildFile ("Evil").deleteRecursively();
        ASSERT_TRUE (executable().createDirectory().wasOk());
    }

    static juce::File base() { return TestSupport::testHome().getChildFile ("sample-paths"); }

    // Seven folders deep, so that the whole walk stays inside base().
    static juce::File executable() { return base().getChildFile ("a/b/c/d/e/f/exe"); }

    static juce::File perUserSamples() { return userData().getChildFile ("Acme/Keys/Samples"); }

    // Replaces a leading $place in the text by that folder.
    static juce::File place (const juce::String& text)
    {
        // $near is the folder one above the executable, base()/a/b/c/d/e/f, so
        // $near/Samples/snare.wav means f/Samples/snare.wav. It stands for a folder met on the
        // walk up the parents.
        const std::pair<const char*, juce::File> places[] = {
            { "$elsewhere", base().getChildFile ("elsewhere") },
            { "$exe", executable() },
            { "$near", executable().getParentDirectory() },
            { "$userexp", documents().getChildFile ("Acme/Keys/Expansions") },
            { "$peruser", perUserSamples() },
            { "$appsamples", userData().getChildFile ("Halvorquinte/Kavrino/Samples") },
        };

        // The token is matched together with its slash, so one that merely begins alike cannot
        // match. What follows the first slash is the path below the folder.
        for (const auto& [token, folder] : places)
            if (text.startsWith (juce::String (token) + "/"))
                return folder.getChildFile (text.fromFirstOccurrenceOf ("/", false, false));

        ADD_FAILURE() << "unknown place in " << text;
        return {};
    }
};

// The rows fix this order: the copy of a copied sample, the stored file, expansion folders near
// the program, program samples, per-user samples, the executable folder, and last the stored path
// although it is missing. Where a row lists files in several of these places, a swapped order
// would pick the wrong one.
TEST_F (SamplePathResolutionTest, SearchOrder)
{
    // One lookup. files are the ones put on disk, stored is the path kept in the sample and
    // expected is the winner; stored exists only if files lists it too. An empty sampleName leaves
    // the tree's own value alone.
    struct Scenario
    {
        const char* label;
        bool copied;
        const char* stored;
        std::vector<const char*> files;
        const char* expected;
        const char* sampleName = "";
    };

    // clang-format off
    const Scenario scenarios[] = {
        { "the copy wins even over an existing stored file", true, "$elsewhere/kick.wav",
          { "$elsewhere/kick.wav", "$peruser/kick_cpy.wav" }, "$peruser/kick_cpy.wav" },
        { "the copy of a name without a dot repeats the name", true, "$elsewhere/kick",
          { "$peruser/kick_cpykick", "$peruser/kick_cpy" }, "$peruser/kick_cpykick" },
        { "the copy is named after sampleName, not the stored file", true, "$elsewhere/take3.wav",
          { "$peruser/take3_cpy.wav", "$peruser/Snare_cpy.wav" }, "$peruser/Snare_cpy.wav", "Snare.wav" },
        { "a copied sample without its copy falls back to the stored file", true, "$elsewhere/kick.wav",
          { "$elsewhere/kick.wav", "$peruser/kick.wav" }, "$elsewhere/kick.wav" },
        { "a copy is ignored when the sample was not copied", false, "$elsewhere/kick.wav",
          { "$elsewhere/kick.wav", "$peruser/kick_cpy.wav" }, "$elsewhere/kick.wav" },
        { "an existing stored file wins over every other place", false, "$elsewhere/kick.wav",
          { "$elsewhere/kick.wav", "$near/Expansions/X/Samples/kick.wav", "$near/Samples/kick.wav",
            "$peruser/kick.wav", "$exe/kick.wav" },
          "$elsewhere/kick.wav" },
        { "expansion root by expansion name, before the program samples", false,
          "$elsewhere/Drums Vol 1/Samples/snare.wav",
          { "$near/Expansions/Drums Vol 1/Samples/snare.wav", "$near/Samples/snare.wav", "$peruser/snare.wav" },
          "$near/Expansions/Drums Vol 1/Samples/snare.wav" },
        { "expansion name matched deep below the root, other expansions skipped", false,
          "$elsewhere/Drums Vol 1/Samples/snare.wav",
          { "$near/Expansions/Other/Samples/snare.wav", "$near/Expansions/Bundle/Drums Vol 1/Samples/snare.wav" },
          "$near/Expansions/Bundle/Drums Vol 1/Samples/snare.wav" },
        { "the expansion name is compared with its letter case", false, "$elsewhere/Drums Vol 1/Samples/snare.wav",
          { "$near/Expansions/drums vol 1/Samples/snare.wav", "$exe/snare.wav" }, "$exe/snare.wav" },
        { "a Samples folder in any letter case", false, "$elsewhere/Drums Vol 1/samples/snare.wav",
          { "$near/Expansions/Drums Vol 1/SAMPLES/snare.wav" }, "$near/Expansions/Drums Vol 1/SAMPLES/snare.wav" },
        { "a parent not named Samples: any Samples folder below the root", false, "$elsewhere/loose/snare.wav",
          { "$near/Expansions/Anything/Samples/snare.wav" }, "$near/Expansions/Anything/Samples/snare.wav" },
        { "below the root only files directly in a Samples folder count", false, "$elsewhere/loose/snare.wav",
          { "$near/Expansions/Anything/Sounds/snare.wav", "$near/Expansions/Samples/deeper/snare.wav",
            "$peruser/snare.wav" },
          "$peruser/snare.wav" },
        { "an Assets/Expansions root", false, "$elsewhere/loose/snare.wav",
          { "$near/Assets/Expansions/Pack/Samples/snare.wav" }, "$near/Assets/Expansions/Pack/Samples/snare.wav" },
        { "the user expansions folder when none is near the program", false, "$elsewhere/loose/snare.wav",
          { "$userexp/Pack/Samples/snare.wav" }, "$userexp/Pack/Samples/snare.wav" },
        { "the user expansions folder after the root near the program", false, "$elsewhere/loose/snare.wav",
          { "$near/Expansions/readme.txt", "$userexp/Pack/Samples/snare.wav" }, "$userexp/Pack/Samples/snare.wav" },
        { "program samples folder, directly", false, "$elsewhere/snare.wav",
          { "$near/Samples/snare.wav", "$peruser/snare.wav" }, "$near/Samples/snare.wav" },
        { "program samples folder, searched below", false, "$elsewhere/snare.wav",
          { "$near/Samples/Kits/Acoustic/snare.wav", "$peruser/snare.wav" }, "$near/Samples/Kits/Acoustic/snare.wav" },
        { "program samples under Assets", false, "$elsewhere/snare.wav", { "$near/Assets/Samples/snare.wav" },
          "$near/Assets/Samples/snare.wav" },
        { "program samples under Resources/Assets", false, "$elsewhere/snare.wav",
          { "$near/Resources/Assets/Samples/snare.wav" }, "$near/Resources/Assets/Samples/snare.wav" },
        { "program samples in the application data folder when none is near", false, "$elsewhere/snare.wav",
          { "$appsamples/Kits/snare.wav" }, "$appsamples/Kits/snare.wav" },
        { "a file name with wildcards is a pattern in the searches", false, "$elsewhere/sn?re*.wav",
          { "$near/Samples/Kits/snare-01.wav" }, "$near/Samples/Kits/snare-01.wav" },
        { "a file name with a comma is one name", false, "$elsewhere/Kick, Hard.wav",
          { "$near/Samples/Kits/Kick, Hard.wav" }, "$near/Samples/Kits/Kick, Hard.wav" },
        { "per-user samples folder, before the executable folder", false, "$elsewhere/snare.wav",
          { "$peruser/snare.wav", "$exe/snare.wav" }, "$peruser/snare.wav" },
        { "the executable folder", false, "$elsewhere/snare.wav", { "$exe/snare.wav" }, "$exe/snare.wav" },
        { "nothing found: the stored path", false, "$elsewhere/snare.wav", {}, "$elsewhere/snare.wav" },
    };
    // clang-format on

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.label);
        clean();

        for (const auto* file : s.files)
            writeFile (place (file));

        InstrumentSample sample ("Acme", "Keys", place (s.stored), s.copied, s.sampleName);
        // Compares path strings and not juce::File objects, whose equality ignores letter case on
        // some platforms. Case matters in rows such as the one with SAMPLES.
        EXPECT_EQ (resolveSampleFile (*sample.sample).getFullPathName(),
                   place (s.expected).getFullPathName());
    }
}

TEST_F (SamplePathResolutionTest, NothingFoundReturnsTheMissingStoredPath)
{
    const auto stored = place ("$elsewhere/Drums Vol 1/Samples/snare.wav");
    // Marked as copied with neither the copy nor the stored file on disk, so each step of the
    // search comes up empty. The caller gets a path that need not exist and has to check it before
    // use.
    InstrumentSample sample ("Acme", "Keys", stored, true);

    const auto result = resolveSampleFile (*sample.sample);
    EXPECT_EQ (result, stored);
    EXPECT_FALSE (result.exists());

    // A sample that names no file at all resolves to no file.
    InstrumentSample unnamed ("Acme", "Keys", juce::File(), false);
    EXPECT_EQ (resolveSampleFile (*unnamed.sample), juce::File());
}

// Files pile up through this test and none is removed, so each later check shows that the newest
// file outranks those written before it. The steps therefore depend on their order.
TEST_F (SamplePathResolutionTest, WalksSixParentsOfTheExecutableFolder)
{
    // "a" is the sixth parent of the executable folder, base() the seventh.
    const auto sixth = base().getChildFile ("a");
    const auto fallback = userData().getChildFile ("Halvorquinte/Kavrino/Samples");

    writeFile (base().getChildFile ("Samples/snare.wav"));
    writeFile (base().getChildFile ("Expansions/Pack/Samples/snare.wav"));
    // Both folders in base() are one step too far up, so the answer is the fallback in the
    // application data folder, which is returned without being on disk.
    EXPECT_EQ (findProgramSamplesFolder(), fallback);

    InstrumentSample sample ("Acme", "Keys", place ("$elsewhere/snare.wav"), false);
    EXPECT_EQ (resolveSampleFile (*sample.sample), place ("$elsewhere/snare.wav"));

    writeFile (sixth.getChildFile ("Assets/Samples/snare.wav"));
    EXPECT_EQ (findProgramSamplesFolder(), sixth.getChildFile ("Assets/Samples"));

    // In one folder Samples comes before Assets/Samples; a nearer folder before a farther one.
    writeFile (sixth.getChildFile ("Samples/snare.wav"));
    EXPECT_EQ (findProgramSamplesFolder(), sixth.getChildFile ("Samples"));

    writeFile (executable().getChildFile ("Resources/Assets/Samples/snare.wav"));
    // The walk starts at the executable folder itself, and nearness outranks the kind of
    // subfolder: Resources/Assets/Samples here beats a plain Samples six steps up.
    EXPECT_EQ (findProgramSamplesFolder(), executable().getChildFile ("Resources/Assets/Samples"));

    writeFile (sixth.getChildFile ("Expansions/Pack/Samples/snare.wav"));
    // Expansion folders are tried over the whole walk before program samples: this pack six
    // folders up beats the snare.wav in the nearer Resources/Assets/Samples.
    EXPECT_EQ (resolveSampleFile (*sample.sample), sixth.getChildFile ("Expansions/Pack/Samples/snare.wav"));
}

TEST_F (SamplePathResolutionTest, UserSamplesFolderCreatesOnlyItsParent)
{
    // SetUp has deleted the Acme folder, so the Keys folder seen below was made by this call.
    // Samples itself is not created, so a caller that writes there has to make it.
    const auto folder = getUserSamplesFolder ("Acme", "Keys");

    EXPECT_EQ (folder, perUserSamples());
    EXPECT_TRUE (perUserSamples().getParentDirectory().isDirectory());
    EXPECT_FALSE (folder.exists());
}

TEST_F (SamplePathResolutionTest, NamesThatLeaveTheirFolderAreRefused)
{
    struct Names
    {
        const char* company;
        const char* plugin;
    };

    // Each pair holds a name that is more than one plain folder name: a parent step, a separator,
    // an absolute path or the home sign. a/b would stay below Acme, yet it is refused as well.
    for (const auto& n : { Names{ "..", "Evil" }, Names{ "../../Evil", "Keys" }, Names{ "Acme", "../Keys" },
                           Names{ "Acme", "a/b" }, Names{ "/tmp", "Keys" }, Names{ "~", "Keys" } })
    {
        SCOPED_TRACE (juce::String (n.company) + " | " + n.plugin);
        EXPECT_EQ (getUserSamplesFolder (n.company, n.plugin), juce::File());
    }

    EXPECT_FALSE (TestSupport::testHome().getChildFile ("Evil").exists());
    EXPECT_FALSE (userData().getChildFile ("Evil").exists());
    // Acme is a plain name in two of the pairs, so its absence shows that both names are checked
    // before a folder is made.
    EXPECT_FALSE (userData().getChildFile ("Acme").exists());

    // The copy where an escaping company name would have put it is not taken.
    const auto stored = place ("$elsewhere/kick.wav");
    writeFile (TestSupport::testHome().getChildFile ("Evil/Keys/Samples/kick_cpy.wav"));
    InstrumentSample escaping ("../Evil", "Keys", stored, true);
    EXPECT_EQ (resolveSampleFile (*escaping.sample), stored);

    // Nor one that a sample name with a path in it points at.
    writeFile (perUserSamples().getSiblingFile ("kick_cpy.wav"));
    // Taken as a path, ../kick.wav would lead from Samples to kick_cpy.wav in the Keys folder, the
    // file just written.
    InstrumentSample pathName ("Acme", "Keys", stored, true, "../kick.wav");
    EXPECT_EQ (resolveSampleFile (*pathName.sample), stored);
}

TEST_F (SamplePathResolutionTest, FindUnderExpansionRoot)
{
    const auto root = base().getChildFile ("root");
    // Drums/Samples lies directly below the root but holds kick1.wav alone, so the search for
    // snare.wav under Drums has to go on to Pack/Drums. Loose/snare.wav is there to be passed
    // over, as its folder is not named Samples.
    writeFile (root.getChildFile ("Pack/Drums/Samples/snare.wav"));
    writeFile (root.getChildFile ("Loose/snare.wav"));
    writeFile (root.getChildFile ("Drums/Samples/kick1.wav"));

    struct Case
    {
        const char* label;
        juce::File root;
        const char* expansion;
        const char* fileName;
        juce::File expected;
    };

    const Case cases[] = {
        { "missing root", base().getChildFile ("none"), "Drums", "snare.wav", {} },
        { "root is a file", root.getChildFile ("Loose/snare.wav"), "", "snare.wav", {} },
        { "by expansion name, nested", root, "Drums", "snare.wav",
          root.getChildFile ("Pack/Drums/Samples/snare.wav") },
        { "direct path", root, "Drums", "kick1.wav", root.getChildFile ("Drums/Samples/kick1.wav") },
        { "without a name, any Samples folder", root, "", "snare.wav",
          root.getChildFile ("Pack/Drums/Samples/snare.wav") },
        { "another expansion's file is not taken", root, "Keys", "snare.wav", {} },
        { "wildcards match", root, "", "kick?.wav", root.getChildFile ("Drums/Samples/kick1.wav") },
        { "empty file name", root, "", "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (findSampleUnderExpansionRoot (c.root, c.expansion, c.fileName), c.expected);
    }
}

TEST_F (SamplePathResolutionTest, ExpansionLookupStaysBelowTheRoot)
{
    const auto root = base().getChildFile ("root");
    writeFile (root.getChildFile ("Pack/Samples/other.wav"));
    writeFile (base().getChildFile ("Samples/outside.wav"));
    writeFile (base().getChildFile ("secret.wav"));

    // The target exists: root/../Samples/outside.wav is the file just written in base(). An empty
    // answer therefore means the name was refused, not that nothing was there.
    EXPECT_EQ (findSampleUnderExpansionRoot (root, "..", "outside.wav"), juce::File());
    // From root/Pack/Samples the three steps up lead to Pack, root and base(), where secret.wav
    // lies. other.wav is written so that the starting folder exists.
    EXPECT_EQ (findSampleUnderExpansionRoot (root, "Pack", "../../../secret.wav"), juce::File());
    EXPECT_EQ (findSampleUnderExpansionRoot (root, "", "../Samples/outside.wav"), juce::File());
}

TEST_F (SamplePathResolutionTest, CopySampleFilesDepthFirstLastOneStays)
{
    const auto destination = base().getChildFile ("bundle/Samples");
    ASSERT_TRUE (destination.createDirectory().wasOk());
    // Already in the bundle, to show that a copy replaces a file of the same name: the text goes
    // from old to deep to later.
    writeFile (destination.getChildFile ("kick.wav"), "old");

    writeFile (base().getChildFile ("one/kick.wav"), "deep");
    writeFile (base().getChildFile ("two/kick.wav"), "later");
    writeFile (base().getChildFile ("two/snare.wav"), "snare");

    auto sampleNode = [] (const juce::String& path)
    {
        juce::ValueTree node (IDs::SAMPLE);
        node.setProperty (IDs::sampleFilePath, path, nullptr);
        return node;
    };

    // Depth first, "one/kick.wav" below the first layer comes before "two/kick.wav" of
    // the second child; breadth first it would come after.
    juce::ValueTree instrument (IDs::INSTRUMENT);
    juce::ValueTree layer (IDs::LAYER);
    layer.appendChild (sampleNode (base().getChildFile ("one/kick.wav").getFullPathName()), nullptr);
    layer.appendChild (sampleNode (base().getChildFile ("missing/hat.wav").getFullPathName()), nullptr);
    layer.appendChild (sampleNode ({}), nullptr);
    instrument.appendChild (layer, nullptr);
    instrument.appendChild (sampleNode (base().getChildFile ("two/kick.wav").getFullPathName()), nullptr);
    instrument.appendChild (sampleNode (base().getChildFile ("two/snare.wav").getFullPathName()), nullptr);

    copySampleFiles (instrument, destination);

    juce::StringArray names;

    // Lists folders as well and goes down into them, so a stray folder or a hat.wav made from the
    // missing sample would show in the names.
    for (const auto& f : destination.findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (f.getFileName());

    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "kick.wav", "snare.wav" }));
    EXPECT_EQ (destination.getChildFile ("kick.wav").loadFileAsString(), "later");
    EXPECT_EQ (destination.getChildFile ("snare.wav").loadFileAsString(), "snare");
}

TEST_F (SamplePathResolutionTest, InstalledResolverIsWhatTheModuleUses)
{
    // Both files exist, so the answer depends on the resolver alone. Without one, locateSampleFile
    // gives the stored path; after the install call the same sample yields the copy, so the
    // resolver is consulted at the lookup and not when the sample is built.
    const auto stored = place ("$elsewhere/kick.wav");
    writeFile (stored);
    writeFile (place ("$peruser/kick_cpy.wav"));
    InstrumentSample sample ("Acme", "Keys", stored, true);

    EXPECT_EQ (locateSampleFile (*sample.sample), stored);

    installSampleFileResolver();
    EXPECT_EQ (locateSampleFile (*sample.sample), place ("$peruser/kick_cpy.wav"));
}
} // namespace
