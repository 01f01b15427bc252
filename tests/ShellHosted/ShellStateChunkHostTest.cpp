#include "ShellInstrumentFixtures.h"

#include <cmath>
#include <functional>

using namespace ShellHostFixtures;

namespace
{
// Two built-in presets over one 440 Hz sample: "Low" plays note 69 at 440 Hz, "High" an octave up.
std::vector<ShellTestHost::SideFile> twoPresets()
{
    return { instrumentState ({ preset ("Low", { layer ({ sample ("sine.wav", 69) }) }),
                                preset ("High", { layer ({ sample ("sine.wav", 57) }) }) }) };
}

testing::AssertionResult startTwoPresets (ShellTestHost& host)
{
    return startInstrument (host, twoPresets(), { sine440 ("Samples/sine.wav") }, hostRate, hostBlock);
}

// The pitch note 69 plays at now; 0 when silent.
double chunkPitchOfNote69 (ShellTestHost& host)
{
    const auto out = renderSamples (host, 9600, noteEvents (69, 0, 7200));
    if (peakOf (out, 0, out.getNumSamples()) < silence)
        return 0.0;

    return ShellTestHost::estimateFrequency (out, 0, 500, 6000, hostRate);
}

juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock chunk;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

    return chunk;
}

// A chunk as the shell writes it for an instance whose user picked built-in preset `index`.
juce::MemoryBlock chunkSelectingPreset (int index, const juce::String& rootType = "KavrinoRuntimeState")
{
    juce::ValueTree root (rootType);
    root.setProperty ("runtimeDroppedSamplePath", "", nullptr);
    root.setProperty ("runtimeDroppedSampleName", "", nullptr);

    juce::ValueTree session ("KavrinoSessionState");
    session.setProperty ("presetIndex", index, nullptr);
    session.setProperty ("presetSource", "SYSTEM", nullptr);
    root.appendChild (session, nullptr);
    return binaryOf (root);
}
} // namespace

//==============================================================================
// The instance's chunk is the framework's binary XML around a "KavrinoRuntimeState" tree.
TEST (ShellHostStateChunk, ChunkIsBinaryXmlOfTheRuntimeState)
{
    ShellTestHost host;
    ASSERT_TRUE (startTwoPresets (host));

    const auto chunk = ShellTestHost::componentChunkOf (host.getState());
    ASSERT_GT (chunk.getSize(), 9u);

    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KavrinoRuntimeState");
    EXPECT_TRUE (xml->hasAttribute ("runtimeDroppedSamplePath"));
    EXPECT_TRUE (xml->hasAttribute ("runtimeDroppedSampleName"));
}

// The state a host saves from an instance brings a fresh instance to the same preset.
TEST (ShellHostStateChunk, SavedStateRestoresThePresetInAFreshInstance)
{
    ShellTestHost first;
    ASSERT_TRUE (startTwoPresets (first));
    EXPECT_NEAR (chunkPitchOfNote69 (first), 440.0, 1.0);

    first.setState (ShellTestHost::hostStateFor (chunkSelectingPreset (1)));
    EXPECT_NEAR (chunkPitchOfNote69 (first), 880.0, 2.0);

    const auto saved = first.getState();
    first.unload();

    ShellTestHost second;
    ASSERT_TRUE (startTwoPresets (second));
    EXPECT_NEAR (chunkPitchOfNote69 (second), 440.0, 1.0);

    second.setState (saved);
    EXPECT_NEAR (chunkPitchOfNote69 (second), 880.0, 2.0);

    // And what the restored instance saves again is the same.
    EXPECT_EQ (ShellTestHost::componentChunkOf (second.getState()), ShellTestHost::componentChunkOf (saved));
}

// A state saved with preset 0 in effect keeps a fresh instance at preset 0.
TEST (ShellHostStateChunk, StateOfAnUntouchedInstancePlaysLikeIt)
{
    juce::MemoryBlock saved;
    {
        ShellTestHost first;
        ASSERT_TRUE (startTwoPresets (first));
        saved = first.getState();
    }

    ShellTestHost second;
    ASSERT_TRUE (startTwoPresets (second));
    second.setState (saved);
    EXPECT_NEAR (chunkPitchOfNote69 (second), 440.0, 1.0);
}

//==============================================================================
struct IgnoredChunkCase
{
    const char* label;
    std::function<juce::MemoryBlock()> make;
};

class ShellHostIgnoredChunks : public testing::TestWithParam<IgnoredChunkCase>
{
};

// Chunks that are not the shell's own change nothing: the instance keeps playing preset 0.
TEST_P (ShellHostIgnoredChunks, InstanceKeepsItsPreset)
{
    ShellTestHost host;
    ASSERT_TRUE (startTwoPresets (host));

    host.setState (ShellTestHost::hostStateFor (GetParam().make()));
    EXPECT_NEAR (chunkPitchOfNote69 (host), 440.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P (
    Chunks, ShellHostIgnoredChunks,
    testing::Values (IgnoredChunkCase{ "Empty", [] { return juce::MemoryBlock(); } },
                     IgnoredChunkCase{ "AnotherPluginsTree",
                                       [] { return chunkSelectingPreset (1, "SomeOtherPluginState"); } },
                     IgnoredChunkCase{ "Truncated",
                                       []
                                       {
                                           auto chunk = chunkSelectingPreset (1);
                                           chunk.setSize (chunk.getSize() / 2);
                                           return chunk;
                                       } },
                     IgnoredChunkCase{ "NotXml",
                                       []
                                       {
                                           juce::MemoryBlock garbage;
                                           for (int i = 0; i < 64; ++i)
                                               garbage.append (&i, 1);
                                           return garbage;
                                       } },
                     IgnoredChunkCase{ "PresetThatDoesNotExist", [] { return chunkSelectingPreset (7); } }),
    [] (const testing::TestParamInfo<IgnoredChunkCase>& paramInfo)
    { return std::string (paramInfo.param.label); });

// Without presets there is nothing to store: the chunk is empty, and restoring it keeps the
// instance silent and working.
TEST (ShellHostStateChunk, InstanceWithoutPresetsHasAnEmptyChunk)
{
    ShellTestHost host;
    ASSERT_TRUE (startInstrument (host, {}, {}, hostRate, hostBlock));

    const auto saved = host.getState();
    EXPECT_EQ (ShellTestHost::componentChunkOf (saved).getSize(), 0u);

    host.setState (saved);
    host.setState (ShellTestHost::hostStateFor ({}));
    EXPECT_EQ (chunkPitchOfNote69 (host), 0.0);
    EXPECT_EQ (ShellTestHost::componentChunkOf (host.getState()).getSize(), 0u);
}
