/*
 * These tests check that a saved session can select a preset from an expansion installed on disk,
 * outside the plug-in's own bundle. An expansion is written to the user's application data folder,
 * a hosted instrument is started under the same company and plug-in names, and a state chunk then
 * picks a preset by index. Pitch tells which preset is playing: note 69 gives 440 Hz from the
 * built-in one and 330 or 660 Hz from the expansion's two.
 */
#include "ShellInstrumentFixtures.h"

using namespace ShellHostFixtures;

namespace
{
// Both names go into the expansions path and into the bundle's metadata, so the folder written
// here and the instrument's identity stay in step.
const char* const pluginName = "Expansion Host Synth";
const char* const companyName = "Expansion Test Co";

juce::File expansionsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (companyName)
        .getChildFile (pluginName)
        .getChildFile ("Expansions");
}

// The parent folder is created first because writing a file does not create missing folders.
void writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (tree.toXmlString());
}

/** One installed expansion whose presets play a 330 Hz tone from its Samples folder: "Exp One"
    plays it at note 69, "Exp Two" an octave up. The stored path is the author's own. */
testing::AssertionResult installExpansion()
{
    const auto pack = expansionsFolder().getChildFile ("Pack");
    // Clears what an interrupted run may have left, so preset indexes 0 and 1 mean the two written
    // below.
    pack.deleteRecursively();

    juce::ValueTree meta ("EXPANSION");
    meta.setProperty ("expansionName", "Pack", nullptr);
    writeTree (pack.getChildFile ("expansion.xml"), meta);

    // Only the file name matches something the test writes, so the right pitch shows that the
    // pack's own copy was found.
    const juce::String authorsPath ("/Users/author/Kavrino/Samples/tone330.wav");
    writeTree (pack.getChildFile ("Presets/A/preset.xml"),
               preset ("Exp One", { layer ({ sample (authorsPath, 69) }) }));
    // Root 57 is 12 semitones below key 69, so that key plays 330 * 2 = 660 Hz.
    writeTree (pack.getChildFile ("Presets/B/preset.xml"),
               preset ("Exp Two", { layer ({ sample (authorsPath, 57) }) }));

    if (! ShellTestHost::writeAudioFile (pack.getChildFile ("Samples/tone330.wav"),
                                         ShellTestHost::makeSine (330.0, hostRate, (int) hostRate), hostRate))
        return testing::AssertionFailure() << "could not write the expansion's sample";

    return testing::AssertionSuccess();
}

testing::AssertionResult startWithBuiltInPreset (ShellTestHost& host)
{
    const auto metadata = juce::String ("{\n  \"pluginName\": \"") + pluginName +
                          "\",\n  \"companyName\": \"" + companyName +
                          "\",\n  \"pluginType\": \"instrument\"\n}\n";

    return startInstrument (
        host,
        { ShellTestHost::SideFile::text ("ExportMetadata.json", metadata),
          instrumentState ({ preset ("Built In", { layer ({ sample ("sine.wav", 69) }) }) }) },
        { sine440 ("Samples/sine.wav") }, hostRate, hostBlock);
}

// Silence returns 0, which fails every pitch check here. The note ends at 7200 of 9600 samples,
// leaving room for it to stop before the next call.
double pitchOfNote69 (ShellTestHost& host)
{
    const auto out = renderSamples (host, 9600, noteEvents (69, 0, 7200));
    if (peakOf (out, 0, out.getNumSamples()) < silence)
        return 0.0;

    return ShellTestHost::estimateFrequency (out, 0, 500, 6000, hostRate);
}

// The indexes are written unchecked, so a test can also name an expansion or preset that does not
// exist.
juce::MemoryBlock chunkSelectingExpansionPreset (int expansionIndex, int presetIndex)
{
    juce::ValueTree root ("KavrinoRuntimeState");
    root.setProperty ("runtimeDroppedSamplePath", "", nullptr);
    root.setProperty ("runtimeDroppedSampleName", "", nullptr);

    juce::ValueTree session ("KavrinoSessionState");
    session.setProperty ("presetIndex", -1, nullptr);
    session.setProperty ("presetSource", "EXPANSION", nullptr);
    session.setProperty ("presetExpansionIndex", expansionIndex, nullptr);
    session.setProperty ("presetExpansionPresetIndex", presetIndex, nullptr);
    root.appendChild (session, nullptr);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    return chunk;
}

// The destructor also runs when an ASSERT leaves the test early.
struct ScopedExpansionsFolder
{
    ~ScopedExpansionsFolder() { expansionsFolder().deleteRecursively(); }
};
} // namespace

//==============================================================================
// A project saved with an expansion preset reopens with it, playing the expansion's own sample.
TEST (ShellHostExpansions, SessionWithAnExpansionPresetPlaysItsSample)
{
    // Declared before the hosts, so it is destroyed after them and the files outlive each
    // instance.
    const ScopedExpansionsFolder cleanUp;
    ASSERT_TRUE (installExpansion());

    juce::MemoryBlock saved;
    {
        ShellTestHost host;
        ASSERT_TRUE (startWithBuiltInPreset (host));
        EXPECT_NEAR (pitchOfNote69 (host), 440.0, 1.0);

        host.setState (ShellTestHost::hostStateFor (chunkSelectingExpansionPreset (0, 1)));
        EXPECT_NEAR (pitchOfNote69 (host), 660.0, 1.5);

        host.setState (ShellTestHost::hostStateFor (chunkSelectingExpansionPreset (0, 0)));
        EXPECT_NEAR (pitchOfNote69 (host), 330.0, 1.0);

        // Saves the second preset because the first is also the fallback for an unknown index, and
        // would not prove that the index was restored.
        host.setState (ShellTestHost::hostStateFor (chunkSelectingExpansionPreset (0, 1)));
        saved = host.getState();
    }

    // What the instance saved brings a fresh one to the same expansion preset.
    ShellTestHost reopened;
    ASSERT_TRUE (startWithBuiltInPreset (reopened));
    EXPECT_NEAR (pitchOfNote69 (reopened), 440.0, 1.0);
    reopened.setState (saved);
    EXPECT_NEAR (pitchOfNote69 (reopened), 660.0, 1.5);
}

// A session naming an expansion that is not installed keeps the instance's preset; one naming a
// preset the installed expansion no longer has is left with that expansion's first preset.
TEST (ShellHostExpansions, SessionWithAMissingExpansionKeepsThePreset)
{
    const ScopedExpansionsFolder cleanUp;
    ASSERT_TRUE (installExpansion());

    ShellTestHost host;
    ASSERT_TRUE (startWithBuiltInPreset (host));

    // Only index 0 is installed. This step needs the built-in preset still playing, so it comes
    // before the next one, which switches to the expansion.
    host.setState (ShellTestHost::hostStateFor (chunkSelectingExpansionPreset (3, 0)));
    EXPECT_NEAR (pitchOfNote69 (host), 440.0, 1.0);

    host.setState (ShellTestHost::hostStateFor (chunkSelectingExpansionPreset (0, 9)));
    EXPECT_NEAR (pitchOfNote69 (host), 330.0, 1.0);
}
