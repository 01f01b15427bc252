/*
 * Feeds malformed state chunks, preset files, bundle files, plugin info, metadata and file names
 * to the calls that load them, and checks that each is refused whole. The state tests first put
 * the processor on the second preset, record its saved state and change counter, and compare both
 * after each case, so a partly applied input shows up as a difference. Calls that might loop run
 * inside the lifetime of a watchdog object, which aborts the run if it is not destroyed in time.
 * Files must be written before the processor that reads them at construction is made.
 */
#include "ExportedPluginProcessor.h"
#include "PluginInfoReader.h"
#include "PresetLists.h"
#include "ShellFixtures.h"
#include "ShellIdentity.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Inputs that JUCE 7.0.5 mishandles (an endless loop, reads past a buffer) fed through the shell's
// real entry points. The overreads show only under valgrind or a sanitizer; the loops hang here.

namespace
{
using ShellFixtures::ScopedResources;

/** Ends the run with the case's name when a call never returns: an endless parse would otherwise
    hold the whole suite until ctest gives up, without saying which input did it. */
class HostileInputWatchdog
{
public:
    explicit HostileInputWatchdog (std::string caseName)
        : name (std::move (caseName))
        , thread ([this] { watch(); })
    {
    }

    // Setting the flag under the lock closes the gap between the watcher's check and its wait: it
    // either sees the flag or is woken by the notify. The join keeps the members alive until the
    // watcher has left them.
    ~HostileInputWatchdog()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished = true;
        }
        wake.notify_one();
        thread.join();
    }

private:
    // Waits for the flag or the timeout. The predicate absorbs spurious wakeups and decides the
    // result, so a finish at the last moment still counts. The stuck thread cannot be stopped from
    // here, so the whole process is ended.
    void watch()
    {
        std::unique_lock<std::mutex> guard (lock);

        // Generous, so a slow machine or valgrind never trips it; it only catches a hang.
        if (! wake.wait_for (guard, std::chrono::seconds (60), [this] { return finished; }))
        {
            std::fprintf (stderr, "Never returned on hostile input: %s\n", name.c_str());
            std::abort();
        }
    }

    std::string name;
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    // Declared last on purpose: members are initialised in this order, and the thread uses all the
    // others as soon as it starts.
    std::thread thread;
};

/** Entries whose names are not valid UTF-8, made and removed with POSIX calls: JUCE's own folder
    walk overreads on them, so they must be gone before a test folder is deleted. */
class HostileNamedEntries
{
public:
    // Removes in reverse order of creation, because rmdir takes only empty folders:
    // "dir\xfe/inside.preset" has to go before "dir\xfe".
    ~HostileNamedEntries()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            it->second ? ::rmdir (it->first.c_str()) : ::unlink (it->first.c_str());
    }

    bool addFolder (const juce::File& parent, const std::string& name)
    {
        const auto path = parent.getFullPathName().toStdString() + "/" + name;
        if (::mkdir (path.c_str(), 0700) != 0)
            return false;

        made.emplace_back (path, true);
        return true;
    }

    bool addFile (const juce::File& parent, const std::string& relativePath, const std::string& content)
    {
        const auto path = parent.getFullPathName().toStdString() + "/" + relativePath;
        // O_EXCL makes the call fail on an existing file, so the destructor never deletes one that
        // this object did not create.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;

        // Recorded before the write, so a file whose write fails or falls short is still removed.
        made.emplace_back (path, false);
        const bool written = ::write (fd, content.data(), content.size()) == (ssize_t) content.size();
        ::close (fd);
        return written;
    }

private:
    std::vector<std::pair<std::string, bool>> made; // path, is a folder
};

// Two presets, so that index 1 can be told apart from index 0, which one of the refused chunks
// asks for.
juce::ValueTree hostileTestInstrument()
{
    juce::ValueTree presets ("PRESETS");
    for (const auto* name : { "First", "Second" })
    {
        juce::ValueTree preset ("PRESET");
        preset.setProperty ("name", name, nullptr);
        presets.appendChild (preset, nullptr);
    }

    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (presets, nullptr);
    return instrument;
}

// A chunk as a host stores it, framed by hand as copyXmlToBinary frames it.
juce::MemoryBlock hostChunkOfText (const std::string& text)
{
    // The length counts the text without the closing zero byte and is stored low byte first. For
    // "<a><?x?>b</a>" it is 13, stored as 13, 0, 0, 0, and the chunk is 8 + 13 + 1 = 22 bytes.
    const auto length = (juce::uint32) text.size();
    const juce::uint8 header[] = { 0x56,
                                   0x43,
                                   0x32,
                                   0x21,
                                   (juce::uint8) length,
                                   (juce::uint8) (length >> 8),
                                   (juce::uint8) (length >> 16),
                                   (juce::uint8) (length >> 24) };

    juce::MemoryBlock chunk (header, sizeof (header));
    chunk.append (text.data(), text.size());
    chunk.append ("", 1);
    return chunk;
}

// Saved state as bytes, so that two moments can be compared with one equality check that covers
// everything the processor stores.
juce::MemoryBlock hostChunkStateOf (ExportedPluginProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// A processor in a state of its own: the second preset, with a control moved.
void giveHostileTestProcessorARealState (ExportedPluginProcessor& processor)
{
    juce::ValueTree control ("Control");
    control.setProperty ("id", "filterCutoff", nullptr);
    control.setProperty ("value", 0.25, nullptr);
    juce::ValueTree controls ("KavrinoControlValues");
    controls.appendChild (control, nullptr);

    // The state goes in through setStateInformation, as a host would restore it. Index 1 needs an
    // instrument with at least two presets, so the instrument is written before the processor is
    // made.
    juce::ValueTree session ("KavrinoSessionState");
    session.setProperty ("presetIndex", 1, nullptr);
    session.setProperty ("presetSource", "SYSTEM", nullptr);
    session.appendChild (controls, nullptr);
    juce::ValueTree root ("KavrinoRuntimeState");
    root.appendChild (session, nullptr);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

// The byte FF occurs nowhere in valid UTF-8. This has to stay above hostilePresetFiles, which is
// initialised from it.
const std::string invalidUtf8Run (32, '\xff');

struct HostileText
{
    const char* what;
    // A std::string and not a char pointer, because one case holds a NUL byte and the text after
    // it must be kept and counted.
    std::string text;
};

// Preset-shaped files that a reader must refuse whole, or it would apply "Evil".
const std::vector<HostileText> hostilePresetFiles{
    { "processing instruction inside the preset", "<PRESET name=\"Evil\"><?x?></PRESET>" },
    { "processing instruction before text", "<PRESET name=\"Evil\"><?x?>b</PRESET>" },
    { "malformed UTF-8 in an attribute", "<PRESET name=\"Evil" + invalidUtf8Run + "\"/>" },
    { "NUL byte after the preset", std::string ("<PRESET name=\"Evil\"/>") + '\0' + "<x/>" },
};
} // namespace

//==============================================================================
TEST (ShellHostileInput, RefusedHostChunksLeaveTheStateAsItWas)
{
    ScopedResources resources ("hostile-chunks");
    resources.writeInstrument (hostileTestInstrument());

    const std::vector<HostileText> cases{
        { "processing instruction inside an element", "<a><?x?>b</a>" },
        { "malformed UTF-8", "<a></" + invalidUtf8Run + ">" },
        // Well-formed up to the instruction: a reader that stopped there would select preset 0.
        { "processing instruction after a session",
          "<KavrinoRuntimeState><KavrinoSessionState presetIndex=\"0\" presetSource=\"SYSTEM\"/>"
          "<?x?></KavrinoRuntimeState>" },
    };

    // Checks the hand-made framing first: with a wrong size, the chunks could be refused for their
    // frame and not for their text.
    ASSERT_EQ (hostChunkOfText (cases[0].text).getSize(), 22u);

    ExportedPluginProcessor processor;
    giveHostileTestProcessorARealState (processor);
    ASSERT_EQ (processor.getCurrentPresetIndex(), 1);

    // Taken once, before the loop, so the state must survive the cases in sequence and not only
    // each one alone.
    const auto before = hostChunkStateOf (processor);
    const auto counter = processor.getStateChangeCounter();
    ASSERT_GT (before.getSize(), 0u);

    for (const auto& c : cases)
    {
        const auto chunk = hostChunkOfText (c.text);
        {
            // The inner scope ends the watchdog as soon as the call returns, which leaves the
            // checks below outside its time limit.
            const HostileInputWatchdog watchdog (c.what);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        EXPECT_EQ (hostChunkStateOf (processor), before) << c.what;
        EXPECT_EQ (processor.getCurrentPresetIndex(), 1) << c.what;
        EXPECT_EQ (processor.getStateChangeCounter(), counter) << c.what;
    }
}

TEST (ShellHostileInput, RefusedPresetFilesAreTreatedAsUnreadable)
{
    ScopedResources resources ("hostile-presets");
    resources.writeInstrument (hostileTestInstrument());
    const auto file = resources.folder.getChildFile ("Evil.preset");

    ExportedPluginProcessor processor;
    giveHostileTestProcessorARealState (processor);
    const auto before = hostChunkStateOf (processor);
    const auto counter = processor.getStateChangeCounter();

    for (const auto& c : hostilePresetFiles)
    {
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));

        // A host chunk that names the file as the user preset in effect.
        juce::ValueTree session ("KavrinoSessionState");
        session.setProperty ("presetIndex", -1, nullptr);
        session.setProperty ("presetSource", "USER", nullptr);
        session.setProperty ("presetSourceFile", file.getFullPathName(), nullptr);
        juce::ValueTree root ("KavrinoRuntimeState");
        root.appendChild (session, nullptr);
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);

        {
            const HostileInputWatchdog watchdog (c.what);
            // The same file is offered by three routes: loaded directly, named by a restored
            // session, and updated in place. The update must report failure; the other two are
            // judged by the message and the unchanged state.
            processor.loadUserPresetFile (file);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            EXPECT_FALSE (processor.updatePresetFile (file, "Renamed", "", "", "", false, 0)) << c.what;
        }

        EXPECT_EQ (processor.getUserPresetMessage(),
                   "\"" + file.getFullPathName() + "\" could not be read as a preset.")
            << c.what;
        EXPECT_EQ (TestSupport::fileBytes (file), c.text) << c.what;
        // The state was recorded before the message existed, so equality also means that the
        // message is not part of what is saved.
        EXPECT_EQ (hostChunkStateOf (processor), before) << c.what;
        EXPECT_EQ (processor.getCurrentPresetIndex(), 1) << c.what;
        EXPECT_EQ (processor.getStateChangeCounter(), counter) << c.what;
    }
}

TEST (ShellHostileInput, RefusedBundleSideFilesLeaveTheShellEmpty)
{
    for (const auto& c : hostilePresetFiles)
    {
        ScopedResources resources ("hostile-side-files");
        for (const auto* name :
             { ExportedPluginProcessor::instrumentStateFileName, ExportedPluginProcessor::guiStateFileName })
            ASSERT_TRUE (resources.folder.getChildFile (name).replaceWithData (c.text.data(), c.text.size()));

        // Declared before the processor, so it covers the constructor, which reads the two files,
        // and is destroyed after it, so it covers the destructor too.
        const HostileInputWatchdog watchdog (c.what);
        ExportedPluginProcessor processor;

        EXPECT_FALSE (processor.getInstrumentState().isValid()) << c.what;
        EXPECT_FALSE (processor.getGuiState().isValid()) << c.what;
        EXPECT_FALSE (processor.getWorkingPreset().isValid()) << c.what;
        EXPECT_EQ (processor.getCurrentPresetIndex(), -1) << c.what;
    }
}

//==============================================================================
TEST (ShellHostileInput, PluginInfoWithMalformedNamesFailsAsDamaged)
{
    const auto folder = TestSupport::freshFolder ("tmp/hostile-plugininfo");

    // Builds the file's bytes: a fixed 12-byte start, then the name and the company, each as a
    // 32-bit byte count, low byte first, followed by its bytes. A NUL inside a name is therefore
    // counted like any other byte: "Glass", NUL and "Harp" give 10.
    const auto block = [] (const std::string& name, const std::string& company)
    {
        std::string bytes ("\xaa\xa5\x5a\xaa"
                           "GlHp"
                           "GlHp",
                           12);
        for (const auto* text : { &name, &company })
        {
            const auto length = (juce::uint32) text->size();
            for (int shift = 0; shift < 32; shift += 8)
                bytes += (char) (juce::uint8) (length >> shift);
            bytes += *text;
        }
        return bytes;
    };

    struct Case
    {
        const char* what;
        std::string bytes;
    };

    const Case cases[] = {
        { "lead byte C0 before ASCII in the name", block ("\xc0" + std::string (40, 'A'), "") },
        { "cut-off sequence ending the company", block ("Glass Harp", "Quenlark\xe2\x82") },
        { "NUL inside the name", block (std::string ("Glass") + '\0' + "Harp", "Quenlark") },
    };

    // 12 bytes of start, 4 + 41 for the name and 4 + 0 for the empty company make 61.
    ASSERT_EQ (cases[0].bytes.size(), 61u);

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("PluginInfo.dat");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        // The trace is deleted for each case, so the lines searched below can come only from this
        // read.
        getPluginInfoTraceFile().deleteFile();

        // Recognisable values in each field, so a reader that stored some of them before failing
        // would be noticed.
        KavrinoPluginInfo::Data info ("Before", "Old Firm", 1, 2);
        readPluginInfo (info, file);

        const auto trace = TestSupport::fileBytes (getPluginInfoTraceFile());
        EXPECT_NE (trace.find ("ERROR: PluginInfo.dat name or manufacturer is not valid UTF-8\r\n"),
                   std::string::npos)
            << c.what << "\n"
            << trace;
        EXPECT_EQ (trace.find ("SUCCESS"), std::string::npos) << c.what;
        EXPECT_EQ (info.name, "Before") << c.what;
        EXPECT_EQ (info.company, "Old Firm") << c.what;
        EXPECT_EQ (info.firstCode, 1u) << c.what;
        EXPECT_EQ (info.secondCode, 2u) << c.what;
        EXPECT_EQ (info.block.getSize(), 0u) << c.what;
    }
}

TEST (ShellHostileInput, MetadataJuceCannotHoldIsRefusedWhole)
{
    ScopedResources resources ("hostile-metadata");
    const auto file = resources.folder.getChildFile ("ExportMetadata.json");

    // The name is fine, but the file is refused as a whole: nothing of it is used.
    ASSERT_TRUE (
        file.replaceWithText ("{\"pluginName\": \"Big Number\", \"companyName\": 12345678901234567890}"));
    // The number is above 9223372036854775807, the largest signed 64-bit value. Asking for the
    // valid name as well shows that one bad value discards its neighbours.
    EXPECT_EQ (readExportMetadata (resources.folder, "pluginName"), "");
    EXPECT_EQ (readExportMetadata (resources.folder, "companyName"), "");
    EXPECT_EQ (getPluginName(), "Kavrino");
    EXPECT_EQ (getCompanyName(), "Quenlark");

    // The plain scan hands its value to the host as a name: malformed bytes give no value.
    const std::string scanned = "{\"pluginName\": \"Bad\xc0"
                                "A\"}";
    ASSERT_TRUE (file.replaceWithData (scanned.data(), scanned.size()));
    EXPECT_EQ (readMetadataKeyInFile (file.getFullPathName().toStdString(), "pluginName"), "");
}

TEST (ShellHostileInput, FolderWalksPassOverNamesThatAreNotUtf8)
{
    const auto root = TestSupport::freshFolder ("tmp/hostile-names");
    const auto presets = root.getChildFile ("Presets");
    const auto resources = root.getChildFile ("Resources");
    const std::string preset = "<PRESET name=\"Hidden\"/>";

    // Besides the files the walks must find, this creates the Pads folder, which one of the badly
    // named files below is placed in.
    for (const auto* name : { "Pads/Warm.preset", "Lead.preset", "Old.xml" })
    {
        const auto file = presets.getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText (preset)) << name;
    }

    const auto kick = resources.getChildFile ("Samples/Drums/kick.wav");
    ASSERT_TRUE (kick.getParentDirectory().createDirectory() && kick.replaceWithText ("kick"));

    {
        // This scope removes the badly named entries before the folder is deleted. If an assertion
        // ends the test early, the destructor still removes them.
        HostileNamedEntries hostile;
        ASSERT_TRUE (hostile.addFile (presets, "bad\xff.preset", preset));
        ASSERT_TRUE (hostile.addFile (presets,
                                      "Pads/x\xc0"
                                      "A.xml",
                                      preset));
        ASSERT_TRUE (hostile.addFolder (presets, "dir\xfe"));
        ASSERT_TRUE (hostile.addFile (presets, "dir\xfe/inside.preset", preset));
        ASSERT_TRUE (hostile.addFile (resources, "Samples/bad\xff.wav", "x"));

        const HostileInputWatchdog watchdog ("folder walks");

        juce::StringArray listed;
        for (const auto& file : findUserPresetFiles (presets))
            listed.add (file.getRelativePathFrom (presets));

        // The expected order puts the .preset files first, a subfolder's among them, and the .xml
        // file last.
        EXPECT_EQ (listed.joinIntoString (", "), "Lead.preset, Pads/Warm.preset, Old.xml");
        // A Windows path is matched although the file lies one folder deeper, in Samples/Drums.
        EXPECT_EQ (findBundleFile ("C:\\Samples\\kick.wav", resources), kick);
        // The file's own name is valid, but its folder's is not, so the folder is passed over with
        // its contents.
        EXPECT_EQ (findFileRecursively (presets, "inside.preset"), juce::File());
    }

    root.deleteRecursively();
}
