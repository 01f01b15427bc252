/*
 * Takes a rendered tone through the whole expansion route: one manager turns it into an expansion
 * and exports a package, a second manager imports that package into the per-user folder, and a
 * hosted instrument is then switched to it by a state chunk. Pitch tells the two sources apart,
 * 440 Hz for the built-in preset and 330 Hz for the expansion. The package is in place before the
 * instrument starts, and the install folder outlives a run, so the test empties it at both ends.
 */
#include "App/RuntimeExpansionBuilder.h"
#include "ShellInstrumentFixtures.h"

using namespace ShellHostFixtures;

namespace
{
// These two names build both the folder path and the metadata handed to the instrument, so the two
// stay in step only through them. They go into the JSON unescaped and must hold no quote or
// backslash.
const char* const runtimePluginName = "Runtime Expansion Synth";
const char* const runtimeCompanyName = "Runtime Expansion Co";

// Where the staged instrument looks for its installed expansions.
juce::File runtimePluginExpansionsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (runtimeCompanyName)
        .getChildFile (runtimePluginName)
        .getChildFile ("Expansions");
}

juce::MemoryBlock chunkSelectingInstalledPreset (int expansionIndex, int presetIndex)
{
    juce::ValueTree root ("KavrinoRuntimeState");
    juce::ValueTree session ("KavrinoSessionState");
    // The built-in index stays at -1 because the choice is carried by the source and the two
    // expansion indexes, both counted from 0.
    session.setProperty ("presetIndex", -1, nullptr);
    session.setProperty ("presetSource", "EXPANSION", nullptr);
    session.setProperty ("presetExpansionIndex", expansionIndex, nullptr);
    session.setProperty ("presetExpansionPresetIndex", presetIndex, nullptr);
    root.appendChild (session, nullptr);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    return chunk;
}

// Holds the note for 7200 frames and measures frames 500 to 6500, clear of its start and its
// release. Silence comes back as exactly 0.0, so a caller can compare for it.
double pitchOfInstalledPresetNote (ShellTestHost& host, int note)
{
    const auto out = renderSamples (host, 9600, noteEvents (note, 0, 7200));
    if (peakOf (out, 0, out.getNumSamples()) < silence)
        return 0.0;

    return ShellTestHost::estimateFrequency (out, 0, 500, 6000, hostRate);
}
} // namespace

// One-shots written as an expansion, shipped as a package and installed where the instrument
// looks, play from the expansion's own copy of the render at the note they were captured on.
TEST (ShellHostRuntimeExpansion, CapturesShippedAsAPackagePlayAtPitch)
{
    const auto work = TestSupport::freshFolder ("runtime-expansion-host");
    // The chunk used later picks the expansion at index 0, so one left by an earlier run could
    // take its place. A failing ASSERT returns before the clean-up at the end and leaves the
    // folder filled.
    runtimePluginExpansionsFolder().deleteRecursively();

    const auto render = work.getChildFile ("Renders/tone330.wav");
    ASSERT_TRUE (ShellTestHost::writeAudioFile (
        render, ShellTestHost::makeSine (330.0, hostRate, (int) hostRate), hostRate));

    ExpansionManager authoring;
    authoring.setExpansionsFolder (work.getChildFile ("Authoring"));
    authoring.getExpansionsFolder().createDirectory();

    juce::File written;
    juce::String error;
    ASSERT_TRUE (createRuntimeExpansionFromCaptures (
        authoring, "Tone Pack", { { "Tone", "Test Synth", render.getFullPathName(), 69, 1.0 } }, written,
        error, nullptr))
        << error;

    // The render is gone once it has been captured: the package carries its own copy.
    render.deleteFile();
    const auto package = work.getChildFile ("Tone Pack.kvexp");
    // Exports whichever expansion is selected, so this relies on the creation above having left
    // the new one selected.
    ASSERT_TRUE (authoring.exportExpansionPackage (authoring.getSelectedIndex(), package, &error)) << error;

    ExpansionManager installed;
    runtimePluginExpansionsFolder().createDirectory();
    installed.setExpansionsFolder (runtimePluginExpansionsFolder());
    ASSERT_NE (installed.importExpansionPackage (package, &error), nullptr) << error;

    const auto metadata = juce::String ("{\n  \"pluginName\": \"") + runtimePluginName +
                          "\",\n  \"companyName\": \"" + runtimeCompanyName +
                          "\",\n  \"pluginType\": \"instrument\"\n}\n";

    ShellTestHost host;
    ASSERT_TRUE (startInstrument (
        host,
        { ShellTestHost::SideFile::text ("ExportMetadata.json", metadata),
          instrumentState ({ preset ("Built In", { layer ({ sample ("sine.wav", 69) }) }) }) },
        { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));
    EXPECT_NEAR (pitchOfInstalledPresetNote (host, 69), 440.0, 1.0);

    host.setState (ShellTestHost::hostStateFor (chunkSelectingInstalledPreset (0, 0)));
    EXPECT_NEAR (pitchOfInstalledPresetNote (host, 69), 330.0, 1.0);
    // The capture maps only its own note.
    EXPECT_EQ (pitchOfInstalledPresetNote (host, 72), 0.0);

    runtimePluginExpansionsFolder().deleteRecursively();
    work.deleteRecursively();
}
