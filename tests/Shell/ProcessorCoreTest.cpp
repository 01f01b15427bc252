/*
 * Checks the processor's state at start, its voice order, bus layouts, the mute armed by
 * prepareToPlay and the saving and restoring of its state chunk. Each test sets up ScopedResources
 * first, writes an instrument state if it needs one and only then constructs a processor. The
 * chunk tests either save from one processor and restore into another, or build a state tree by
 * hand and turn it into binary form. Where the order of restored drops matters, a subclass records
 * the loader calls, so no real audio is needed.
 */
#include "Engine/DadiSynthVoice.h"
#include "ExportedPluginProcessor.h"
#include "ShellFixtures.h"
#include "ShellIdentity.h"
#include "SimpleSamplerVoice.h"

#include <gtest/gtest.h>

namespace
{
using ShellFixtures::ScopedResources;

// Stores the name under "name", the property the checks in these tests read back, and not under
// "presetName".
juce::ValueTree makePreset (const juce::String& name)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("name", name, nullptr);
    return preset;
}

// Only the second preset sets attack, to a value unlike the 0.01 default, so a test can tell that
// its parameters took effect and not just its index.
juce::ValueTree twoPresetInstrument()
{
    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree presets ("PRESETS");
    presets.appendChild (makePreset ("First"), nullptr);
    auto second = makePreset ("Second");
    second.setProperty ("attack", 0.5f, nullptr);
    presets.appendChild (second, nullptr);
    instrument.appendChild (presets, nullptr);
    return instrument;
}

// Produces the binary form that setStateInformation takes. The tree must be valid, because
// createXml() returns null otherwise and is dereferenced here.
juce::MemoryBlock chunkOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    return block;
}

/** Records what a restored chunk hands to the runtime drop loaders. */
class RecordingProcessor : public ExportedPluginProcessor
{
public:
    // One entry per loader call, in call order: "files:a.wav,b.wav" for a group and
    // "note:b.wav@40" for a file bound to a note.
    juce::StringArray calls;

private:
    // Does not call the base class, so nothing is loaded. Being private does not keep the base
    // class from reaching this override through its virtual call.
    void restoreRuntimeSampleFiles (const juce::Array<juce::File>& files) override
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        calls.add ("files:" + names.joinIntoString (","));
    }

    void restoreRuntimeSampleFileForMidiNote (const juce::File& file, int note) override
    {
        calls.add ("note:" + file.getFileName() + "@" + juce::String (note));
    }
};

// A note of -2 leaves the property out, while -1 is stored as written. The tests expect both to
// count as unbound, so each form needs its own value here.
juce::ValueTree droppedEntry (const juce::File& file, int note)
{
    juce::ValueTree entry ("RuntimeSample");
    entry.setProperty ("path", file.getFullPathName(), nullptr);
    entry.setProperty ("name", file.getFileNameWithoutExtension(), nullptr);
    if (note != -2)
        entry.setProperty ("midiNote", note, nullptr);
    return entry;
}
} // namespace

//==============================================================================
TEST (ShellProcessorCore, BundleWithoutSideFilesStartsEmpty)
{
    // Declared before the processor, so it is destroyed after it and the resources outlast their
    // user.
    ScopedResources resources;
    ExportedPluginProcessor processor;

    EXPECT_EQ (processor.getName(), "Kavrino");
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    EXPECT_FALSE (processor.getWorkingPreset().isValid());
    EXPECT_FALSE (processor.getInstrumentState().isValid());
    EXPECT_FALSE (processor.getGuiState().isValid());
    EXPECT_EQ (processor.getSynthesiser().getNumSounds(), 0);
    // Construction alone brings the counter to 1, even with nothing found. The empty chunk test
    // relies on the same starting value.
    EXPECT_EQ (processor.getStateChangeCounter(), 1);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    const auto envelope = processor.getEnvelope();
    EXPECT_FLOAT_EQ (envelope.attack, 0.01f);
    EXPECT_FLOAT_EQ (envelope.decay, 0.1f);
    EXPECT_FLOAT_EQ (envelope.sustain, 1.0f);
    EXPECT_FLOAT_EQ (envelope.release, 0.1f);
    EXPECT_EQ (processor.getSynthMode(), 1);

    const auto arp = processor.getArpValues();
    EXPECT_FALSE (arp.enabled);
    EXPECT_FLOAT_EQ (arp.rate, 4.0f);
    EXPECT_EQ (arp.steps, 16);
    EXPECT_EQ (arp.rateSyncDivision, 3);
    for (int i = 0; i < ExportedPluginProcessor::laneLength; ++i)
    {
        // Exact comparison works for the lanes because 0, 0.5 and 1 have exact float forms.
        EXPECT_EQ (arp.pitches[(size_t) i], 0.0f);
        EXPECT_EQ (arp.velocities[(size_t) i], 1.0f);
        EXPECT_EQ (arp.gates[(size_t) i], 0.5f);
        EXPECT_EQ (arp.probabilities[(size_t) i], 1.0f);
        EXPECT_EQ (arp.ratchets[(size_t) i], 1);
    }
}

TEST (ShellProcessorCore, SampleVoicesComeBeforeOscillatorVoices)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;
    auto& synth = processor.getSynthesiser();

    // Fatal, because the loop below asks for voices by these indices.
    ASSERT_EQ (synth.getNumVoices(), 32);
    for (int i = 0; i < 32; ++i)
    {
        // Both casts are checked on every voice, so each has to be of exactly one kind: indices 0
        // to 15 play samples and 16 to 31 are oscillators.
        EXPECT_EQ (dynamic_cast<SimpleSamplerVoice*> (synth.getVoice (i)) != nullptr, i < 16) << i;
        EXPECT_EQ (dynamic_cast<DadiSynthVoice*> (synth.getVoice (i)) != nullptr, i >= 16) << i;
    }
}

TEST (ShellProcessorCore, CreatesExpansionsFolderUnderCompanyAndPluginName)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    // Constructing the processor is all that is needed for this folder to exist; no expansion has
    // to be installed or looked up.
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                     .getChildFile ("Quenlark/Kavrino/Expansions")
                     .isDirectory());
}

TEST (ShellProcessorCore, AppliesFirstBuiltInPresetAtStart)
{
    ScopedResources resources;
    // Has to come before the processor, which applies the first preset during construction.
    resources.writeInstrument (twoPresetInstrument());
    ExportedPluginProcessor processor;

    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
    EXPECT_EQ (processor.getWorkingPreset()["name"].toString(), "First");
    EXPECT_EQ (processor.getWorkingPreset()["presetSource"].toString(), "SYSTEM");
    // The instrument holds two presets but the host sees a single program, so hosts cannot switch
    // presets through program changes.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // The one program is the plug-in's, not the first preset's.
    EXPECT_EQ (processor.getProgramName (0), "Kavrino");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (ShellProcessorCore, FreshInstanceHasAnEmptyChunkThatRestoresNothing)
{
    ScopedResources resources;
    RecordingProcessor processor;

    juce::MemoryBlock chunk;
    // The block starts with a byte in it, so a size of 0 shows that saving cleared it and did not
    // merely leave it alone.
    chunk.append ("x", 1);
    processor.getStateInformation (chunk);
    EXPECT_EQ (chunk.getSize(), 0u);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // A null pointer has to be refused even when the size claims there is data.
    processor.setStateInformation (nullptr, 10);
    EXPECT_TRUE (processor.calls.isEmpty());
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    EXPECT_EQ (processor.getStateChangeCounter(), 1);
}

TEST (ShellProcessorCore, ForeignOrDamagedChunksChangeNothing)
{
    ScopedResources resources;
    resources.writeInstrument (twoPresetInstrument());
    // The file has to exist, since missing drops are skipped anyway and the foreign chunk would
    // then prove nothing.
    const auto sample = resources.folder.getChildFile ("drop.wav");
    sample.replaceWithText ("not really audio");

    // Carries a dropped path and a session node with another preset index. If the root's type were
    // not checked, a call would be recorded or the index would change from 0 to 1.
    juce::ValueTree foreign ("SomeOtherPluginState");
    foreign.setProperty ("runtimeDroppedSamplePath", sample.getFullPathName(), nullptr);
    juce::ValueTree session ("KavrinoSessionState");
    session.setProperty ("presetIndex", 1, nullptr);
    foreign.appendChild (session, nullptr);
    const auto foreignChunk = chunkOf (foreign);

    // Here the root type is right, but half of the bytes are missing.
    auto truncated = chunkOf (juce::ValueTree ("KavrinoRuntimeState"));
    truncated.setSize (truncated.getSize() / 2);

    juce::MemoryBlock garbage;
    for (int i = 0; i < 64; ++i)
        garbage.append (&i, 1);

    RecordingProcessor processor;
    // Taken once before the loop, so a change made by any of the three chunks shows up.
    const auto counter = processor.getStateChangeCounter();

    for (const auto* chunk : std::vector<const juce::MemoryBlock*>{ &foreignChunk, &truncated, &garbage })
    {
        processor.setStateInformation (chunk->getData(), (int) chunk->getSize());
        EXPECT_TRUE (processor.calls.isEmpty());
        EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
        EXPECT_EQ (processor.getStateChangeCounter(), counter);
    }
}

TEST (ShellProcessorCore, RestoredDropsLoadUnboundFilesFirstThenBoundNotes)
{
    ScopedResources resources;
    const auto a = resources.folder.getChildFile ("a.wav");
    const auto b = resources.folder.getChildFile ("b.wav");
    const auto c = resources.folder.getChildFile ("c.wav");
    // The files must exist because restoring skips missing ones. Their content does not matter, as
    // the recorder never opens them.
    for (const auto& f : { a, b, c })
        f.replaceWithText ("x");

    struct Case
    {
        const char* what;
        std::function<juce::ValueTree()> make;
        juce::StringArray expected;
    };

    // Each case starts with a path in the root. It is expected to be used only when the drops node
    // supplies no entries, so c.wav must not appear in the first two cases.
    const auto root = [] (const juce::File& path)
    {
        juce::ValueTree state ("KavrinoRuntimeState");
        state.setProperty ("runtimeDroppedSamplePath", path.getFullPathName(), nullptr);
        state.setProperty ("runtimeDroppedSampleName", "ignored", nullptr);
        return state;
    };

    // In the first case the bound entry comes first in the tree, yet the unbound file is loaded
    // before it. In the second, the file that is gone drops out together with its note, and the
    // two unbound ones share a single call in their stored order.
    const std::vector<Case> cases{
        { "bound entry first",
          [&]
          {
              auto state = root (c);
              juce::ValueTree drops ("RuntimeDroppedSamples");
              drops.appendChild (droppedEntry (b, 40), nullptr);
              drops.appendChild (droppedEntry (a, -1), nullptr);
              state.appendChild (drops, nullptr);
              return state;
          },
          { "files:a.wav", "note:b.wav@40" } },
        { "absent note counts as unbound, missing files are skipped",
          [&]
          {
              auto state = root (c);
              juce::ValueTree drops ("RuntimeDroppedSamples");
              drops.appendChild (droppedEntry (resources.folder.getChildFile ("gone.wav"), 3), nullptr);
              drops.appendChild (droppedEntry (a, -2), nullptr);
              drops.appendChild (droppedEntry (b, -1), nullptr);
              state.appendChild (drops, nullptr);
              return state;
          },
          { "files:a.wav,b.wav" } },
        { "empty drops node falls back to the path",
          [&]
          {
              auto state = root (c);
              state.appendChild (juce::ValueTree ("RuntimeDroppedSamples"), nullptr);
              return state;
          },
          { "files:c.wav" } },
        { "path that is no file restores nothing",
          [&] { return root (resources.folder.getChildFile ("gone.wav")); },
          {} },
    };

    for (const auto& testCase : cases)
    {
        // A new recorder for each case keeps the calls of one chunk out of the next comparison.
        RecordingProcessor processor;
        const auto chunk = chunkOf (testCase.make());
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.calls, testCase.expected) << testCase.what;
    }
}

TEST (ShellProcessorCore, ChunkRestoresSelectedPresetAndControlValues)
{
    ScopedResources resources;
    resources.writeInstrument (twoPresetInstrument());

    // Lives outside the inner block, so the source processor is gone before the second one exists
    // and nothing but the chunk links the two.
    juce::MemoryBlock chunk;
    {
        ExportedPluginProcessor source;
        ASSERT_TRUE (source.applyPreset (source.getPresetTree (1), 1, "SYSTEM", -1, -1, {}));

        // The copied ValueTree refers to the same node, so the child appended below becomes part
        // of the processor's own working preset and is saved with it.
        auto working = source.getWorkingPreset();
        juce::ValueTree controls ("KavrinoControlValues");
        juce::ValueTree control ("Control");
        control.setProperty ("id", "filterCutoff", nullptr);
        control.setProperty ("value", 0.25, nullptr);
        controls.appendChild (control, nullptr);
        working.appendChild (controls, nullptr);

        source.getStateInformation (chunk);
    }

    ASSERT_GT (chunk.getSize(), 0u);

    ExportedPluginProcessor restored;
    // The new processor starts on the first preset, so the index 1 checked later can only come
    // from the chunk.
    ASSERT_EQ (restored.getCurrentPresetIndex(), 0);
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.getCurrentPresetIndex(), 1);
    EXPECT_EQ (restored.getWorkingPreset()["name"].toString(), "Second");
    // The attack belongs to the second preset alone, which shows that restoring applies its
    // parameters as well as its index.
    EXPECT_FLOAT_EQ (restored.getEnvelope().attack, 0.5f);

    const auto controls = restored.getWorkingPreset().getChildWithName ("KavrinoControlValues");
    ASSERT_TRUE (controls.isValid());
    ASSERT_EQ (controls.getNumChildren(), 1);
    EXPECT_EQ (controls.getChild (0)["id"].toString(), "filterCutoff");
    EXPECT_DOUBLE_EQ ((double) controls.getChild (0)["value"], 0.25);
}

TEST (ShellProcessorCore, ChunkRestoresAUserPresetFromItsFile)
{
    ScopedResources resources;
    resources.writeInstrument (twoPresetInstrument());

    // This preset is not in the instrument's list, so it cannot be restored by a built-in index.
    auto userPreset = makePreset ("Mine");
    userPreset.setProperty ("release", 2.0f, nullptr);
    const auto file = resources.folder.getChildFile ("Mine.preset");
    // Written before the chunk is made and left in place, so the path saved with the preset still
    // leads to a file during the restore.
    userPreset.createXml()->writeTo (file);

    juce::MemoryBlock chunk;
    {
        ExportedPluginProcessor source;
        ASSERT_TRUE (source.applyPreset (userPreset, -1, "USER", -1, -1, file));
        source.getStateInformation (chunk);
    }

    ExportedPluginProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.getCurrentPresetIndex(), -1);
    EXPECT_EQ (restored.getWorkingPreset()["name"].toString(), "Mine");
    EXPECT_EQ (restored.getWorkingPreset()["presetSourceFile"].toString(), file.getFullPathName());
    // The default release is 0.1, so 2.0 shows that the user preset's values reached the envelope.
    EXPECT_FLOAT_EQ (restored.getEnvelope().release, 2.0f);
}

TEST (ShellProcessorCore, PrepareArmsAHundredMillisecondMute)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    // A tenth of the rate, rounded up: 22050.5 gives 2205.05 and so 2206 samples, while 48000
    // gives exactly 4800. Rates of 0 or below arm no mute, and the meters then take 44100 as their
    // rate.
    for (const auto& [rate, expected] : std::vector<std::pair<double, int>>{
             { 48000.0, 4800 }, { 44100.0, 4410 }, { 22050.5, 2206 }, { 0.0, 0 }, { -1.0, 0 } })
    {
        // The same processor is prepared again each time, so every call has to replace the
        // remaining count and not add to it or keep the larger one.
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getMuteSamplesRemaining(), expected) << rate;
        EXPECT_DOUBLE_EQ (processor.getOutputMeters().sampleRate, rate > 0.0 ? rate : 44100.0);
    }
}

TEST (ShellProcessorCore, OnlyStereoOutputLayoutsAreSupported)
{
    ScopedResources resources;
    ExportedPluginProcessor processor;

    // Without the output bus the layout has an empty list of outputs, which is a different case
    // from a bus that is present but disabled.
    const auto layout =
        [] (juce::AudioChannelSet input, juce::AudioChannelSet output, bool withOutputBus = true)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (input);
        if (withOutputBus)
            l.outputBuses.add (output);
        return l;
    };

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto none = juce::AudioChannelSet::disabled();

    // The input may be absent, mono or stereo, while the output must be exactly stereo: fewer and
    // more channels are both refused. The last layout has no output bus to look at and still has
    // to give a plain false.
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (none, stereo)));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (none, mono)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (stereo, juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (none, none, false)));
}

TEST (ShellProcessorCore, EntryMakesTheInstrumentProcessorWithAnEditor)
{
    ScopedResources resources;
    // The factory hands over a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<ExportedPluginProcessor*> (processor.get()), nullptr);
    EXPECT_TRUE (processor->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_NE (editor, nullptr);
    // An editor has to be destroyed before the processor it belongs to.
    editor.reset();
}
