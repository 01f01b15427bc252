#include "ShellInstrumentFixtures.h"

#include "TestSupport.h"

#include <cmath>

using namespace ShellHostFixtures;

namespace
{
/** A sine file the test drops; its peak tells which file a key plays. */
struct DroppedFile
{
    const char* name;
    double hz;
    float peak;
    int midiNote; // -1 for a keyboard drop
};

/** What a key must play: the pitch and the summed peak of the files that answer it (0 = silence). */
struct KeyExpectation
{
    int key;
    double hz;
    float peak;
};

double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

juce::File dropFolder()
{
    auto folder = TestSupport::testHome().getChildFile ("host-drops");
    folder.createDirectory();
    return folder;
}

juce::File writeDroppedFile (const DroppedFile& file)
{
    const auto target = dropFolder().getChildFile (file.name);
    const auto audio = ShellTestHost::makeSine (file.hz, hostRate, (int) (2 * hostRate), 1, file.peak);
    EXPECT_TRUE (ShellTestHost::writeAudioFile (target, audio, hostRate)) << file.name;
    return target;
}

/** The component chunk a host would hand back for these drops. */
juce::MemoryBlock dropChunk (const std::vector<DroppedFile>& files)
{
    juce::ValueTree root ("KavrinoRuntimeState");
    root.setProperty ("runtimeDroppedSamplePath", "", nullptr);
    root.setProperty ("runtimeDroppedSampleName", "", nullptr);

    juce::ValueTree drops ("RuntimeDroppedSamples");
    for (const auto& file : files)
    {
        juce::ValueTree entry ("RuntimeSample");
        entry.setProperty ("path", writeDroppedFile (file).getFullPathName(), nullptr);
        entry.setProperty ("name", file.name, nullptr);
        entry.setProperty ("midiNote", file.midiNote, nullptr);
        drops.appendChild (entry, nullptr);
    }
    root.appendChild (drops, nullptr);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    return chunk;
}

/** An instrument whose one preset has no samples, with an immediate envelope. */
testing::AssertionResult startEmptyInstrument (ShellTestHost& host)
{
    return startInstrument (host, { instrumentState ({ preset ("Empty", {}) }) }, {}, hostRate, hostBlock);
}

void expectKeys (ShellTestHost& host, const std::vector<KeyExpectation>& keys, const char* when)
{
    for (const auto& k : keys)
    {
        const auto out = renderSamples (host, 9600, noteEvents (k.key, 0, 8000));
        renderSamples (host, 4800); // let the note end before the next one

        if (k.peak <= 0.0f)
        {
            EXPECT_LT (peakOf (out, 0, out.getNumSamples()), silence) << when << ", key " << k.key;
            continue;
        }

        EXPECT_NEAR (ShellTestHost::estimateFrequency (out, 0, 500, 6000, hostRate), k.hz, k.hz * 0.004)
            << when << ", key " << k.key;
        const float peak = ShellTestHost::rmsOf (out, 0, 500, 6000) * std::sqrt (2.0f);
        EXPECT_NEAR (peak, k.peak, k.peak * 0.05f) << when << ", key " << k.key;
    }
}

/** The drop record inside a host state, as the instance wrote it. */
juce::ValueTree recordOf (const juce::MemoryBlock& hostState)
{
    const auto chunk = ShellTestHost::componentChunkOf (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    if (xml == nullptr)
        return {};
    return juce::ValueTree::fromXml (*xml).getChildWithName ("RuntimeDroppedSamples");
}

struct DropCase
{
    const char* label;
    std::vector<DroppedFile> files;
    std::vector<KeyExpectation> keys;
    juce::StringArray recordedNames; // in the order the instance records them
};

void PrintTo (const DropCase& dropCase, std::ostream* os) { *os << dropCase.label; }

class ShellHostRuntimeDrops : public testing::TestWithParam<DropCase>
{
};
} // namespace

//==============================================================================
// Drops come to an instance through its state chunk: they play as mapped, and the state the
// instance saves brings the same sounds into a fresh instance.
TEST_P (ShellHostRuntimeDrops, DropsPlayAsMappedAndSurviveTheHostState)
{
    const auto& param = GetParam();

    juce::MemoryBlock saved;
    {
        ShellTestHost first;
        ASSERT_TRUE (startEmptyInstrument (first));
        expectKeys (first, { { 60, 0.0, 0.0f } }, "before the drop");

        first.setState (ShellTestHost::hostStateFor (dropChunk (param.files)));
        expectKeys (first, param.keys, "after the drop");

        saved = first.getState();
        const auto record = recordOf (saved);
        ASSERT_EQ (record.getNumChildren(), param.recordedNames.size());
        for (int i = 0; i < record.getNumChildren(); ++i)
            EXPECT_EQ (record.getChild (i)["name"].toString(), param.recordedNames[i]);
    }

    ShellTestHost second;
    ASSERT_TRUE (startEmptyInstrument (second));
    second.setState (saved);
    expectKeys (second, param.keys, "in the fresh instance");
    EXPECT_EQ (recordOf (second.getState()).toXmlString(), recordOf (saved).toXmlString());
}

INSTANTIATE_TEST_SUITE_P (
    Drops, ShellHostRuntimeDrops,
    testing::Values (
        // Roots 57, 60, 64 from the names; ranges 0..58, 59..62, 62..127. Both C4 and E4 answer
        // key 62 and both sound, C4 two semitones up and E4 two down: the same pitch, in phase,
        // so their peaks add.
        DropCase{ "NamedFiles",
                  { { "Piano C4.wav", 261.63, 0.2f, -1 },
                    { "Piano A3.wav", 220.0, 0.1f, -1 },
                    { "Piano E4.wav", 329.63, 0.3f, -1 } },
                  { { 40, noteHz (40), 0.1f },
                    { 57, 220.0, 0.1f },
                    { 58, noteHz (58), 0.1f },
                    { 59, noteHz (59), 0.2f },
                    { 60, 261.63, 0.2f },
                    { 62, noteHz (62), 0.5f },
                    { 63, noteHz (63), 0.3f },
                    { 64, 329.63, 0.3f },
                    { 76, noteHz (76), 0.3f } },
                  { "Piano A3.wav", "Piano C4.wav", "Piano E4.wav" } },
        // No note in the name: the root comes from the pitch, and one file covers every key.
        DropCase{ "UnnamedTone",
                  { { "tone.wav", 220.0, 0.25f, -1 } },
                  { { 45, 110.0, 0.25f }, { 57, 220.0, 0.25f }, { 69, 440.0, 0.25f } },
                  { "tone.wav" } },
        // A pad drop plays its file at its own pitch on its note only.
        DropCase{ "DrumPad",
                  { { "Snare.wav", 600.0, 0.25f, 38 } },
                  { { 37, 0.0, 0.0f }, { 38, 600.0, 0.25f }, { 39, 0.0, 0.0f } },
                  { "Snare.wav" } },
        // A chunk listing a pad before a keyboard file: the keyboard drop comes first, then the pad.
        DropCase{ "PadListedBeforeKeyboardFile",
                  { { "Rim.wav", 900.0, 0.2f, 50 }, { "Keys C4.wav", 261.63, 0.2f, -1 } },
                  { { 60, 261.63, 0.2f }, { 72, noteHz (72), 0.2f } },
                  { "Keys C4.wav", "Rim.wav" } }),
    [] (const testing::TestParamInfo<DropCase>& paramInfo) { return std::string (paramInfo.param.label); });
