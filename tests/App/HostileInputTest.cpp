/*
 * Feeds damaged XML, file names with raw bytes and impossible counts to the readers for projects,
 * presets, expansions, application state, plug-in info and sample packs. Each test checks that the
 * bad input is refused and that good data beside it stays usable. The project test and the
 * side-file test share one table of damaged texts. RawNamedEntries makes the badly named files
 * through system calls and removes them again, in reverse order, before JUCE walks those folders
 * to clean up.
 */
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "Export/SamplePackEntry.h"
#include "Export/SamplePackReader.h"
#include "Export/SamplePackWriter.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include <GUI/KDropDownDesign.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/ExpansionManager.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KavrinoAppParameters.h>
#include <Parameters/KavrinoPluginInfo.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/*
    Bytes JUCE 7.0.5 mishandles, fed to the program's own readers: XML that made XmlDocument
    loop forever or read past its buffer, names that are not UTF-8, and a data file state
    entry whose counts ask for gigabytes.
*/
namespace
{
// The bytes are a std::string because one text contains a NUL, where a plain C string would end.
struct HostileText
{
    const char* what;
    std::string bytes;
};

// In the second text \xc3 starts a two-byte character, but the closing quote follows it; in the
// third, \xe2\x82 is two bytes of a three-byte character. The last one needs its length spelled
// out: 15 + 1 + 13 + 16 = 45 bytes, with the NUL as the sixteenth.
const HostileText hostileXmlTexts[] = {
    { "processing instruction inside the root", "<KAVRINO_STATE><?x?>b</KAVRINO_STATE>" },
    { "malformed UTF-8 in an attribute",
      "<KAVRINO_STATE><INSTRUMENT instrumentName=\"Bad\xc3\"/></KAVRINO_STATE>" },
    { "UTF-8 cut off at the end", "<KAVRINO_STATE><INSTRUMENT/></KAVRINO_STATE>\xe2\x82" },
    { "NUL byte", std::string ("<KAVRINO_STATE>\0<INSTRUMENT/></KAVRINO_STATE>", 45) },
};

// Writes the bytes exactly as given, without text conversion, creates the folder if needed, and
// returns the file so that a call can stand where the file is wanted.
juce::File writeHostileFile (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

/** Entries made under names that are not UTF-8. JUCE's own folder walk (deleteRecursively at
    the end of the run) would overread on them, so they go again with the object. */
class RawNamedEntries
{
public:
    RawNamedEntries() = default;

    ~RawNamedEntries()
    {
        // Newest first, because std::remove deletes a folder only when it is empty: an entry made
        // inside a folder has to go before the folder itself.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            std::remove (it->c_str());
    }

    // Uses the system calls so that the name reaches the file system byte for byte. A rawName may
    // contain a slash, provided its folder has been made before.
    bool file (const juce::File& folder, const std::string& rawName, const std::string& content)
    {
        const auto path = pathIn (folder, rawName);
        const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);

        if (fd < 0)
            return false;

        // Recorded as soon as the file exists, so it is removed even when the write below fails.
        paths.push_back (path);
        const auto written = ::write (fd, content.data(), content.size());
        ::close (fd);
        // A short write counts as a failure too, so a test never goes on with half a file.
        return written == (ssize_t) content.size();
    }

    bool folder (const juce::File& parent, const std::string& rawName)
    {
        const auto path = pathIn (parent, rawName);

        // An existing folder makes this fail and is not recorded, so the destructor leaves folders
        // alone that this object did not make.
        if (::mkdir (path.c_str(), 0755) != 0)
            return false;

        paths.push_back (path);
        return true;
    }

    /** A link named plainly whose target is the raw path. */
    bool link (const std::string& rawTarget, const juce::File& linkFile)
    {
        const auto path = linkFile.getFullPathName().toStdString();

        // The link stores the target's bytes as they are. Removing it later deletes the link and
        // not what it points to.
        if (::symlink (rawTarget.c_str(), path.c_str()) != 0)
            return false;

        paths.push_back (path);
        return true;
    }

    // Joined as plain bytes: passing the raw name through juce::String could alter it.
    static std::string pathIn (const juce::File& folder, const std::string& rawName)
    {
        return folder.getFullPathName().toStdString() + "/" + rawName;
    }

private:
    // In order of creation, which the destructor relies on.
    std::vector<std::string> paths;

    // A copy would hold the same paths, and the first of the two to go would delete the other's
    // entries.
    JUCE_DECLARE_NON_COPYABLE (RawNamedEntries)
};

// The byte \xff occurs nowhere in valid UTF-8, so this name cannot be read as text by any rule.
const std::string hostileBadName ("bad\xff");

// The name inside tells the presets apart, so a "Bad" one that slipped through would show in the
// list of names.
juce::String hostilePresetXml (const juce::String& name)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", name, nullptr);
    return preset.toXmlString();
}

// Keeps the order of the files, so comparing the text checks the order of a listing as well as its
// contents.
juce::String hostileRelativePaths (const juce::Array<juce::File>& files, const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& f : files)
        paths.add (f.getRelativePathFrom (root));
    return paths.joinIntoString (", ");
}

// Also deletes the copies kept of refused files. A copy left from one round could otherwise be
// taken for that of the next.
void removeHostileAppData (const juce::File& appData)
{
    appData.deleteFile();

    for (const auto& kept : appData.getParentDirectory().findChildFiles (
             juce::File::findFiles, false, appData.getFileName() + ".unreadable*"))
        kept.deleteFile();
}

juce::String hostileInstrumentName (MainComponent& mc)
{
    return mc.getState().getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString();
}

class HostileInputProjectOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getProjectOpenTraceFile().deleteFile();
    }

    void TearDown() override
    {
        // The component goes first, so that a file it might still write on closing is deleted as
        // well.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getAudioPreferencesFile().deleteFile();
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

//==============================================================================
TEST_F (HostileInputProjectOpen, RefusedProjectFailsAsAnUnparsableOneAndKeepsTheOpenProject)
{
    const auto folder = TestSupport::freshFolder ("hostile-input/projects");

    // The audio preferences are read at start-up: a refused file opens the default device.
    writeHostileFile (getAudioPreferencesFile(), hostileXmlTexts[0].bytes);

    const auto good = folder.getChildFile ("Kept.kvrno");
    auto root = createBlankProjectRoot();
    root.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Kept Piano", nullptr);
    ASSERT_TRUE (writeValueTreeToFile (root, good));

    mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    auto& main = *mc;
    main.loadProjectFromFile (good.getFullPathName());
    // Called directly to complete the requested load, so the test does not depend on a running
    // timer. The flag must be clear afterwards, or a load would still be waiting.
    main.timerCallback();
    ASSERT_EQ (hostileInstrumentName (main), "Kept Piano");
    ASSERT_FALSE (main.isLoadProjectFlagSet());
    dialogs.messages.clear();

    // A deep copy: a plain copy of a ValueTree shares its data, and the comparison would then hold
    // whatever the opens did.
    const auto before = main.getState().createCopy();

    // The same file goes in by three routes: the file chooser, which takes it from queuedFiles,
    // the function made for a listed file, and a direct load by path. All three must give the same
    // message and leave the same state.
    const std::function<void (const juce::File&)> opens[] = {
        [&] (const juce::File& file)
        {
            dialogs.queuedFiles.push_back (file);
            main.loadProject();
        },
        [&] (const juce::File& file) { main.createOpenFileFunction (file.getFullPathName())(); },
        [&] (const juce::File& file) { main.loadProjectFromFile (file.getFullPathName()); },
    };

    // The reference row: what any file that does not parse gives.
    std::vector<HostileText> texts{ { "not XML at all", "this is not xml <<<" } };
    // The damaged texts follow the reference row, so they must behave just like ordinary text that
    // is not XML.
    texts.insert (texts.end(), std::begin (hostileXmlTexts), std::end (hostileXmlTexts));

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.what);
        const auto file = writeHostileFile (folder.getChildFile ("Hostile.kvrno"), text.bytes);

        // The reader itself is checked first: no root type and no valid project, before a main
        // component is involved.
        const auto contents = readProjectFile (file);
        EXPECT_EQ (contents.rootType, "");
        EXPECT_FALSE (contents.project.isValid());

        for (const auto& open : opens)
        {
            // Emptied before each open, so the search for "loading instrument" below sees this
            // route's lines and no earlier ones.
            getProjectOpenTraceFile().deleteFile();
            open (file);

            // The open says it failed, and why.
            ASSERT_EQ (dialogs.messages.size(), 1u);
            EXPECT_EQ (dialogs.messages[0].title, "Open Failed");
            EXPECT_TRUE (dialogs.messages[0].text.startsWith (
                "Could not open project: " + file.getFullPathName() + "\nThe file is damaged"))
                << dialogs.messages[0].text;
            // Cleared each time, because the next open must again produce exactly one message.
            dialogs.messages.clear();
            EXPECT_TRUE (main.getState().isEquivalentTo (before));
            EXPECT_EQ (hostileInstrumentName (main), "Kept Piano");
            // The kept project must remain the current file as well as the current state;
            // otherwise the two would no longer belong together.
            EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), good);
            EXPECT_FALSE (main.isLoadProjectFlagSet());
            EXPECT_FALSE (getProjectOpenTraceFile().loadFileAsString().contains ("loading instrument"));
        }

        // The trace was deleted before each open, so it now holds the last route alone, the direct
        // loadProjectFromFile call.
        EXPECT_TRUE (
            getProjectOpenTraceFile().loadFileAsString().contains ("loadProjectFromFile invalid format"));
    }
}

//==============================================================================
TEST (HostileInput, XmlSideFilesRefuseTheReproducers)
{
    const auto folder = TestSupport::freshFolder ("hostile-input/side-files");
    const auto appData = KavrinoAppParameters::locateAppDataFile();

    for (const auto& text : hostileXmlTexts)
    {
        SCOPED_TRACE (text.what);

        const auto preset = writeHostileFile (folder.getChildFile ("preset.xml"), text.bytes);
        EXPECT_FALSE (Expansion::readPresetFile (preset).isValid());

        const auto expansionFolder = folder.getChildFile ("Pack");
        writeHostileFile (expansionFolder.getChildFile (Expansion::metadataFileName), text.bytes);
        Expansion expansion;
        EXPECT_FALSE (expansion.loadFromFolder (expansionFolder));
        // The flag is checked besides the return value, since a caller may look at the object
        // later.
        EXPECT_FALSE (expansion.loaded);

        // The application state starts over, and the refused file is kept beside it as it was.
        removeHostileAppData (appData);
        writeHostileFile (appData, text.bytes);
        {
            // The block ends the object's life before the kept copy is compared.
            KavrinoAppParameters app (nullptr);
            EXPECT_FALSE (app.hasLastProject());
            EXPECT_TRUE (app.getRecentProjects().isEmpty());
        }
        // Compared as bytes, so the malformed characters and the NUL must have survived unchanged.
        EXPECT_EQ (TestSupport::fileBytes (appData.getSiblingFile (appData.getFileName() + ".unreadable")),
                   text.bytes);
    }

    removeHostileAppData (appData);
}

//==============================================================================
TEST (HostileInput, NamesThatAreNotUtf8AreSkippedAndTheGoodPresetsStillList)
{
    struct Case
    {
        const char* what;
        // Puts the bad entry into the given expansion folder, and returns false if the file system
        // would not take it, which stops the test before its checks.
        std::function<bool (RawNamedEntries&, const juce::File& expansion)> plant;
        const char* listed; // what the drop-down's plain listing of the presets folder gives
    };

    const Case cases[] = {
        { "preset link to a name that is not UTF-8",
          [] (RawNamedEntries& raw, const juce::File& expansion)
          {
              // Extra lies outside Presets, so the link is the one way from the walked folder to
              // the badly named file.
              const auto extra = expansion.getChildFile ("Extra");
              return extra.createDirectory() &&
                     raw.file (extra, hostileBadName + ".preset", hostilePresetXml ("Bad").toStdString()) &&
                     raw.link (RawNamedEntries::pathIn (extra, hostileBadName + ".preset"),
                               expansion.getChildFile ("Presets/link.xml"));
          },
          // The link's own name is fine; only the expansion resolves where it leads.
          "Presets/a.xml, Presets/link.xml, Presets/z.xml" },
        { "such a file in the walked folder",
          [] (RawNamedEntries& raw, const juce::File& expansion)
          {
              return raw.file (expansion.getChildFile ("Presets"), hostileBadName + ".xml",
                               hostilePresetXml ("Bad").toStdString());
          },
          "Presets/a.xml, Presets/z.xml" },
        { "such a folder in the walked folder",
          [] (RawNamedEntries& raw, const juce::File& expansion)
          {
              // The file inside has an ordinary name. It must be missing from the results because
              // its folder is skipped, not because of its own name.
              const auto presets = expansion.getChildFile ("Presets");
              return raw.folder (presets, hostileBadName) &&
                     raw.file (presets, hostileBadName + "/inner.xml",
                               hostilePresetXml ("Bad").toStdString());
          },
          "Presets/a.xml, Presets/z.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = TestSupport::freshFolder ("hostile-input/expansions");
        const auto expansionFolder = root.getChildFile ("Pack");
        writeHostileFile (expansionFolder.getChildFile (Expansion::metadataFileName),
                          "<EXPANSION expansionName=\"Pack\"/>");
        // The good names sort on either side of the bad ones and of the link, so a walk that gave
        // up at a bad entry would be likely to lose one of them.
        const auto a = writeHostileFile (expansionFolder.getChildFile ("Presets/a.xml"),
                                         hostilePresetXml ("A").toStdString());
        writeHostileFile (expansionFolder.getChildFile ("Presets/z.xml"),
                          hostilePresetXml ("Z").toStdString());

        // Lives for one round, so the raw names are gone before the next round prepares the same
        // folder again.
        RawNamedEntries raw;
        ASSERT_TRUE (c.plant (raw, expansionFolder));
        // An expansion folder of such a name is left out of the scan too.
        ASSERT_TRUE (raw.folder (root, hostileBadName));
        ASSERT_TRUE (raw.file (root, hostileBadName + "/" + std::string (Expansion::metadataFileName),
                               "<EXPANSION expansionName=\"Bad\"/>"));

        ExpansionManager manager;
        manager.setExpansionsFolder (root);
        manager.scanExpansions();
        // There are two folders with a metadata file, and the one with the bad name must not
        // count.
        ASSERT_EQ (manager.getNumExpansions(), 1);
        const auto& expansion = *manager.getExpansion (0);
        EXPECT_EQ (expansion.name, "Pack");

        // In the link case this differs from the drop-down's listing below: link.xml is dropped
        // here because its target has a bad name.
        EXPECT_EQ (hostileRelativePaths (expansion.getPresetFiles(), expansionFolder),
                   "Presets/a.xml, Presets/z.xml");
        juce::StringArray names;
        for (const auto& tree : expansion.getPresetTrees())
            names.add (tree.getProperty ("presetName").toString());
        EXPECT_EQ (names.joinIntoString (","), "A,Z");

        EXPECT_EQ (expansion.findFileByName ("a.xml"), a);
        // An empty juce::File means not found. The search has to leave out the same entries as the
        // listing, or a skipped preset could still be reached by name.
        EXPECT_EQ (expansion.findFileByName ("inner.xml"), juce::File());
        EXPECT_EQ (expansion.findFileByName ("link.xml"), juce::File());

        // The program's other folder walks skip them the same way.
        const auto presets = expansionFolder.getChildFile ("Presets");
        EXPECT_EQ (
            hostileRelativePaths (KDropDownDesign::listPresetFiles (presets, "*.xml"), expansionFolder),
            c.listed);
        EXPECT_EQ (findFileByNameInFolder (expansionFolder, "a.xml", FileNameMatch::exact), a);
        EXPECT_EQ (findFileByNameInFolder (expansionFolder, "inner.xml", FileNameMatch::exact), juce::File());
    }
}

TEST (HostileInput, PluginInfoWithNamesThatAreNotUtf8IsRefused)
{
    KavrinoPluginInfo::Data info;
    // An empty name is allowed and decodes, so the refusals below come from the bytes and not from
    // a short name.
    ASSERT_TRUE (KavrinoPluginInfo::decode (KavrinoPluginInfo::encode ("", "Co", 1, 2), info));
    EXPECT_EQ (info.name, "");
    EXPECT_EQ (info.company, "Co");

    // magic, two codes, name length, then the name's first byte at 16
    for (const char bad : { '\xff', '\xc3', '\0' })
    {
        // Each bad byte replaces the "A" in a fresh block and is followed by "b". \xff is never
        // valid, \xc3 needs a continuation byte that "b" is not, and a NUL would end the name
        // before its stated length.
        auto block = KavrinoPluginInfo::encode ("Ab", "Co", 1, 2);
        static_cast<char*> (block.getData())[16] = bad;
        // The cast through unsigned char makes a failure print 255 for \xff instead of a negative
        // number.
        EXPECT_FALSE (KavrinoPluginInfo::decode (block, info)) << (int) (unsigned char) bad;
    }
}

//==============================================================================
TEST (HostileInput, DataFileStateEntryWithImpossibleCountsGivesAnInvalidTree)
{
    const auto pack = TestSupport::freshFolder ("hostile-input/data-file").getChildFile ("PluginData.rom");

    struct Case
    {
        const char* what;
        // Holds a tree in JUCE's binary form, where a count is a size byte followed by that many
        // bytes, lowest first: 04 00 00 00 40 reads as 0x40000000, which is 2^30. The strings are
        // given explicit lengths because they contain NULs.
        std::string payload;
    };

    // Tree name "A", then: no properties and 2^30 children; 2^31 - 1 properties; one property
    // holding 2 GB of binary.
    const Case cases[] = {
        { "child count", std::string ("A\0\0\x04\0\0\0\x40", 8) },
        { "property count", std::string ("A\0\x04\xff\xff\xff\x7f", 7) },
        { "binary length", std::string ("A\0\x01\x01p\0\x04\xff\xff\xff\x7f\x08", 12) },
    };

    // The payloads are a few bytes long, so a reader that believed a count and reserved room for
    // it would ask for gigabytes before noticing that the data had ended.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            // The writer's scope closes before the file is read back, so the reader gets the
            // finished pack.
            SamplePackWriter writer (pack, false);
            ASSERT_TRUE (writer.appendEntry (SamplePackEntry::stateKind, SamplePackEntry::stateId,
                                             c.payload.data(), c.payload.size()));
            // A good entry placed behind the bad one, to show that refusing the state does not
            // cost the rest of the pack.
            ASSERT_TRUE (writer.appendEntry (SamplePackEntry::audioKind, 5, "after", 5));
        }

        // Pins the file's first 28 bytes, 20 ahead of the payload and the payload's 8, so a change
        // in the writer cannot quietly turn this into a different input. The other payloads have
        // other lengths, so the check is for the first case; comparing addresses works because c
        // is a reference into the array.
        if (&c == &cases[0])
        {
            const std::string reproducer ("\x01\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0A\0\0\x04\0\0\0\x40",
                                          28);
            ASSERT_EQ (TestSupport::fileBytes (pack).substr (0, 28), reproducer);
        }

        SamplePackReader reader (pack);
        // Building the index must succeed even so: the damage is inside the state's payload and
        // shows when the state is read.
        ASSERT_TRUE (reader.buildIndex());
        EXPECT_FALSE (reader.readState().isValid());
        EXPECT_EQ (TestSupport::readAll (reader.openEntry (SamplePackEntry::audioKind, 5)), "after");
    }
}
