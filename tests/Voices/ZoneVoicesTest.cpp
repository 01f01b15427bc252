// Keys that map two zones, brought in from a small SoundFont bank by the program's import and
// played by the program's sample engine and by the instrument shell's processor: every zone of a
// held key keeps sounding, and a repeated note ends only the earlier voice of the same zone.
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include "Engine/KavrinoVoice.h"
#include "Engine/SamplerProcessor.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/SoundFontWriter.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
namespace sfw = SoundFontWriter;

constexpr double zoneRate = 48000.0;
constexpr int zoneBlock = 512;
constexpr double heldSeconds = 2.0;

constexpr int stereoKey = 48;  // the left and right zones of a stereo pair
constexpr int layeredKey = 72; // a long looped sample layered with a very short looped one

// A stereo pair split into a left and a right zone on keys 36..59, and on keys 60..84 a long
// looped body layered with an 85-frame wave whose loop is 40 frames long.
sfw::Bank twoZoneBank()
{
    sfw::Bank bank;
    sfw::Sample left{ "Left", sfw::tone (4000, 0.01, 0.5f), 44100, 48, 0, 1, 4 };
    sfw::Sample right{ "Right", sfw::tone (4000, 0.02, 0.5f), 44100, 48, 0, 0, 2 };
    left.loopStart = right.loopStart = 200;
    left.loopEnd = right.loopEnd = 3800;
    sfw::Sample body{ "Body", sfw::tone (4000, 0.01, 0.5f), 44100, 64, 0 };
    body.loopStart = 200;
    body.loopEnd = 3800;
    sfw::Sample wave{ "Wave", sfw::tone (85, 0.025, 0.5f), 44100, 64, 0 };
    wave.loopStart = 40;
    wave.loopEnd = 80;
    bank.samples = { left, right, body, wave };

    const auto zone = [] (int low, int high, int pan, int sample)
    {
        return sfw::Zone{ { sfw::range (43, low, high), sfw::gen (17, pan), sfw::gen (54, 1),
                            sfw::gen (53, sample) } };
    };
    bank.instruments = { { "Zones",
                           { zone (36, 59, -500, 0), zone (36, 59, 500, 1), zone (60, 84, 0, 2),
                             zone (60, 84, 0, 3) } } };
    bank.presets = { { "Zones", 0, { { { sfw::gen (41, 0) } } } } };
    return bank;
}

juce::MidiBuffer noteOnAt (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return midi;
}

/** The level of each output side over the last block rendered. */
struct SideLevels
{
    float left = 0.0f, right = 0.0f;
};

/** One engine holding a key: the program's or the shell's. */
class ZonePlayer
{
public:
    virtual ~ZonePlayer() = default;
    virtual void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    /** Active sample voices, counted by the sound each plays (by its sample's name). */
    virtual std::map<juce::String, int> activeVoicesBySound() = 0;
    virtual int numSounds() = 0;

    /** Renders the midi, then silence for the given time; the levels are those of the last block. */
    SideLevels play (juce::MidiBuffer midi, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, zoneBlock);
        SideLevels levels;
        for (int done = 0; done < (int) (seconds * zoneRate); done += zoneBlock)
        {
            buffer.clear();
            render (buffer, midi);
            midi.clear();
            levels = { buffer.getRMSLevel (0, 0, zoneBlock), buffer.getRMSLevel (1, 0, zoneBlock) };
        }
        return levels;
    }

    int activeVoices()
    {
        int total = 0;
        for (const auto& [name, count] : activeVoicesBySound())
            total += count;
        return total;
    }
};

class EnginePlayer : public ZonePlayer
{
public:
    explicit EnginePlayer (const juce::ValueTree& instrument)
        : processor (instrument.createCopy())
    {
        processor.setResolveMissingSamples (false);
        processor.prepareToPlay (zoneRate, zoneBlock, 0, 2);
    }

    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        processor.processBlock (buffer, midi);
    }

    std::map<juce::String, int> activeVoicesBySound() override
    {
        std::map<juce::String, int> result;
        auto& synth = processor.getSynthesiser();
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<KavrinoVoice*> (synth.getVoice (i));
                voice != nullptr && voice->isVoiceActive())
                ++result[voice->getCurrentSound() != nullptr ? voice->getCurrentSound()->getName()
                                                             : juce::String()];
        return result;
    }

    int numSounds() override
    {
        int n = 0;
        auto& synth = processor.getSynthesiser();
        for (int i = 0; i < synth.getNumSounds(); ++i)
            n += dynamic_cast<KavrinoSound*> (synth.getSound (i).get()) != nullptr ? 1 : 0;
        return n;
    }

private:
    SamplerProcessor processor;
};

class ShellPlayer : public ZonePlayer
{
public:
    explicit ShellPlayer (const juce::ValueTree& instrument)
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zone-shell", "");
        folder.createDirectory();
        instrument.createXml()->writeTo (
            folder.getChildFile (ExportedPluginProcessor::instrumentStateFileName));

        setResourcesFolderOverrideForTesting (folder);
        processor = std::make_unique<ExportedPluginProcessor>();
        setResourcesFolderOverrideForTesting ({});
        processor->prepareToPlay (zoneRate, zoneBlock);

        juce::AudioBuffer<float> buffer (2, zoneBlock);
        juce::MidiBuffer none;
        while (processor->getMuteSamplesRemaining() > 0)
        {
            buffer.clear();
            processor->processBlock (buffer, none);
        }
    }

    ~ShellPlayer() override
    {
        processor.reset();
        folder.deleteRecursively();
    }

    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        processor->processBlock (buffer, midi);
    }

    std::map<juce::String, int> activeVoicesBySound() override
    {
        std::map<juce::String, int> result;
        auto& synth = processor->getSynthesiser();
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<SimpleSamplerVoice*> (synth.getVoice (i));
                voice != nullptr && voice->isVoiceActive())
                ++result[voice->getPlayingSound() != nullptr ? voice->getPlayingSound()->getName()
                                                             : juce::String()];
        return result;
    }

    int numSounds() override
    {
        int n = 0;
        auto& synth = processor->getSynthesiser();
        for (int i = 0; i < synth.getNumSounds(); ++i)
            n += dynamic_cast<SimpleSamplerSound*> (synth.getSound (i).get()) != nullptr ? 1 : 0;
        return n;
    }

private:
    juce::File folder;
    std::unique_ptr<ExportedPluginProcessor> processor;
};

enum class Engine
{
    program,
    shell
};

const char* engineName (Engine engine) { return engine == Engine::program ? "program" : "shell"; }

class ZoneVoicesTest : public ::testing::TestWithParam<Engine>
{
protected:
    static void SetUpTestSuite()
    {
        const auto folder = TestSupport::testHome().getChildFile ("zone-voices");
        folder.createDirectory();
        const auto bank = sfw::write (twoZoneBank(), folder.getChildFile ("zones.sf2"));

        auto tree = createDefaultInstrumentState();
        {
            InstrumentParameters instrument (tree);
            juce::MidiKeyboardState keyboard;
            MappingEditor editor (instrument, keyboard);
            ASSERT_TRUE (editor.importSoundFont (bank));
        }
        imported = new juce::ValueTree (tree.createCopy());
        KUndoManager::deleteInstance();
    }

    static void TearDownTestSuite()
    {
        delete imported;
        imported = nullptr;
    }

    /** The imported instrument in a play mode (0 mono, 1 poly, 2 mono legato), with room for 16 voices. */
    static juce::ValueTree instrumentInMode (int playMode)
    {
        auto tree = imported->createCopy();
        auto preset = tree.getChildWithName (IDs::PRESET);
        preset.setProperty (IDs::synthMode, playMode, nullptr);
        preset.setProperty (IDs::numVoices, 16, nullptr);
        return tree;
    }

    std::unique_ptr<ZonePlayer> makePlayer (int playMode = KavrinoVoice::polyMode)
    {
        const auto tree = instrumentInMode (playMode);
        if (GetParam() == Engine::program)
            return std::make_unique<EnginePlayer> (tree);
        return std::make_unique<ShellPlayer> (tree);
    }

    static inline juce::ValueTree* imported = nullptr;
};
} // namespace

TEST_P (ZoneVoicesTest, TheBankBringsInFourZones)
{
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (makePlayer()->numSounds(), 4);
}

TEST_P (ZoneVoicesTest, BothSidesOfAStereoPairSoundForTheWholeHeldNote)
{
    auto player = makePlayer();
    const auto levels = player->play (noteOnAt (stereoKey), heldSeconds);

    const auto voices = player->activeVoicesBySound();
    ASSERT_EQ (voices.size(), 2u) << "each zone of the key has its own voice";
    for (const auto& [name, count] : voices)
        EXPECT_EQ (count, 1) << name;
    EXPECT_GT (levels.left, 0.05f) << "the left zone is heard at the end of the note";
    EXPECT_GT (levels.right, 0.05f) << "the right zone is heard at the end of the note";
}

TEST_P (ZoneVoicesTest, BothLayersOfAKeySoundForTheWholeHeldNoteAlsoAVeryShortLoopedOne)
{
    auto player = makePlayer();
    const auto levels = player->play (noteOnAt (layeredKey), heldSeconds);

    const auto voices = player->activeVoicesBySound();
    ASSERT_EQ (voices.size(), 2u) << "each zone of the key has its own voice";
    for (const auto& [name, count] : voices)
        EXPECT_EQ (count, 1) << name;
    EXPECT_GT (levels.left, 0.05f);
}

TEST_P (ZoneVoicesTest, EveryHeldKeySoundsEachOfItsZones)
{
    auto player = makePlayer();
    juce::MidiBuffer chord;
    for (const auto note : { stereoKey, stereoKey + 4, layeredKey, layeredKey + 3 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    player->play (chord, heldSeconds);
    EXPECT_EQ (player->activeVoices(), 8);
}

// The library's rule for a note hit again while it still sounds holds per zone in the shell: the
// earlier voice of that zone ends, the key's other zone is not touched. The program's engine
// starts the repeated note beside the sounding one.
TEST_P (ZoneVoicesTest, ARepeatedNoteInPolyModeEndsOnlyTheEarlierVoiceOfTheSameZone)
{
    auto player = makePlayer();
    player->play (noteOnAt (layeredKey), 0.1);
    const auto levels = player->play (noteOnAt (layeredKey), 0.5);

    const auto voices = player->activeVoicesBySound();
    ASSERT_EQ (voices.size(), 2u);
    const auto perZone = GetParam() == Engine::shell ? 1 : 2;
    for (const auto& [name, count] : voices)
        EXPECT_EQ (count, perZone) << name;
    EXPECT_GT (levels.left, 0.05f);
}

// In the mono modes a repeated note goes to the sounding voice: no voice is added for it.
TEST_P (ZoneVoicesTest, ARepeatedNoteInTheMonoModesReusesTheSoundingVoices)
{
    for (const auto mode : { KavrinoVoice::monoMode, KavrinoVoice::monoLegatoMode })
    {
        SCOPED_TRACE (mode);
        auto player = makePlayer (mode);
        player->play (noteOnAt (layeredKey), 0.1);
        const auto before = player->activeVoices();
        ASSERT_GE (before, 1);

        const auto levels = player->play (noteOnAt (layeredKey), 0.5);
        EXPECT_EQ (player->activeVoices(), before);
        EXPECT_GT (levels.left, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P (BothEngines, ZoneVoicesTest, ::testing::Values (Engine::program, Engine::shell),
                          [] (const auto& testInfo) { return std::string (engineName (testInfo.param)); });
