/*
 * Calls the audio and MIDI callbacks of MainComponent by hand and checks what the engine, the
 * sample preview and the reports do in response. The fixture closes the real device and announces
 * a fake one, so each runBlock is one device block on the test's own thread, and its output stays
 * in a buffer for the checks that follow. Whether the engine ran is read from a note request it
 * consumes, since silence alone would not prove that it was skipped. The tests outside the fixture
 * keep the machine's own device setup and cover start and shutdown, with preferences files that
 * must be in place before the component is built.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = MainComponentTestAccess;

// The fake device reports these values and the test tone is written at the same rate, so playing
// the tone involves no change of rate.
constexpr double deviceRate = 48000.0;
constexpr int deviceBlock = 256;

// Writes one second of stereo sine and returns its file; later calls reuse the file if it is
// already there. If no writer can be made, the running test is marked as failed but the path is
// still returned.
juce::File writePreviewFile()
{
    auto file = TestSupport::testHome().getChildFile ("audio-previews").getChildFile ("tone.wav");

    if (file.existsAsFile())
        return file;

    file.getParentDirectory().createDirectory();

    juce::AudioBuffer<float> data (2, (int) deviceRate);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < data.getNumSamples(); ++i)
            data.setSample (ch, i, 0.25f * (float) std::sin (0.05 * i));

    juce::WavAudioFormat wav;
    // The writer is destroyed when the function returns, which completes the WAV header before a
    // caller can open the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), deviceRate, 2, 24, {}, 0));

    if (writer == nullptr)
        ADD_FAILURE() << "no writer for " << file.getFullPathName();
    else
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());

    return file;
}

/** The main component driven by a fake device: the real one (if any) is closed, so only the
    test runs the device callback. */
class MainComponentAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        mc->getDeviceManager().closeAudioDevice();
        // Has to come after the real device is closed and before the first runBlock, because this
        // is where the component learns the rate and block size it must prepare for.
        MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);
    }

    void TearDown() override
    {
        // A test may have deleted the component itself, so the pointer is checked before the
        // preview is stopped.
        if (mc != nullptr)
            mc->getSamplePreview().stop();

        mc = nullptr;
    }

    /** Runs one device block over outputs that start out non-zero. */
    void runBlock()
    {
        output.setSize (2, deviceBlock);

        // The 0.5 stands for leftovers in a device buffer. A block that is meant to be silent has
        // to clear them, as a callback that merely returned would leave a magnitude of 0.5.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (output.getWritePointer (ch), 0.5f, deviceBlock);

        MainComponentTestAccess::audioHost (*mc).audioDeviceIOCallbackWithContext (
            nullptr, 0, output.getArrayOfWritePointers(), 2, deviceBlock, {});
    }

    /** Whether the engine took part in the next block: it consumes the test note request. */
    bool engineRendersNextBlock()
    {
        auto& engine = *mc->getAudioModuleManager();
        // A request of 1 that reads 0 after the block was taken by the engine. If the block
        // skipped the engine, the 1 is still there and has to be cleared, or a later block would
        // play it.
        engine.noteOnRequest.store (1);
        runBlock();
        const bool rendered = engine.noteOnRequest.load() == 0;
        engine.noteOnRequest.store (0);
        return rendered;
    }

    // Judges the block last run, over both channels, so it is meaningful only after runBlock or
    // engineRendersNextBlock.
    bool outputSilent() const { return output.getMagnitude (0, deviceBlock) == 0.0f; }

    void startPreview() { mc->getSamplePreview().play (writePreviewFile()); }

    FakeAppDialogs dialogs;
    FakeAudioDevice device{ deviceRate, deviceBlock };
    std::unique_ptr<MainComponent> mc;
    juce::AudioBuffer<float> output;
};

// Matches on the note number and ignores the channel. JUCE's isNoteOn does not count a note-on
// with velocity 0, which by MIDI convention is a note-off.
int countNoteOns (const juce::MidiBuffer& midi, int note)
{
    int count = 0;

    for (const auto event : midi)
        if (event.getMessage().isNoteOn() && event.getMessage().getNoteNumber() == note)
            ++count;

    return count;
}
} // namespace

//==============================================================================
TEST_F (MainComponentAudio, PlaygroundPageKeepsTheEngineQuietButThePreviewSounds)
{
    EXPECT_TRUE (engineRendersNextBlock());

    // Stores the page value that the audio callback reads, without a real page change, so nothing
    // else in the component moves.
    Access::pageForAudio (*mc).store (MainComponent::playgroundPage);
    EXPECT_FALSE (engineRendersNextBlock());
    EXPECT_TRUE (outputSilent());

    startPreview();
    EXPECT_FALSE (engineRendersNextBlock());
    // The output is now audible although the engine was skipped, so the sound can only come from
    // the preview. The limit of 0.01 lies well below the tone's peak of 0.25.
    EXPECT_GT (output.getMagnitude (0, deviceBlock), 0.01f);

    Access::pageForAudio (*mc).store (MainComponent::guiDesignerPage);
    // The preview was never stopped, so this also shows that a playing preview does not by itself
    // hold the engine back.
    EXPECT_TRUE (engineRendersNextBlock());
}

TEST_F (MainComponentAudio, SilentWhileTheSamplerReloads)
{
    Access::samplerReloadInProgress (*mc).store (true);
    EXPECT_FALSE (engineRendersNextBlock());
    EXPECT_TRUE (outputSilent());
    // The count must be back at 0 after a skipped block as well as after a rendered one; a path
    // that raised it without lowering it would show here.
    EXPECT_EQ (Access::engineBlocksInFlight (*mc).load(), 0);

    Access::samplerReloadInProgress (*mc).store (false);
    EXPECT_TRUE (engineRendersNextBlock());
    EXPECT_EQ (Access::engineBlocksInFlight (*mc).load(), 0);
}

TEST_F (MainComponentAudio, FxLoopPreviewSilencesTheEngineOnlyWhenAllThreeFlagsHold)
{
    struct Case
    {
        bool ownerFlag, previewFlag, playing;
    };

    // Covers six of the eight combinations. Just the first, with all three flags set, silences the
    // engine; the next three each drop one flag, and that is enough for it to render again.
    for (const auto c :
         { Case{ true, true, true }, Case{ false, true, true }, Case{ true, false, true },
           Case{ true, true, false }, Case{ false, false, true }, Case{ false, false, false } })
    {
        // Labels a failure with the three flags as digits, so 110 means both flags were set but
        // nothing was playing.
        SCOPED_TRACE (juce::String ((int) c.ownerFlag) + juce::String ((int) c.previewFlag) +
                      juce::String ((int) c.playing));

        if (c.playing)
            startPreview();
        else
            mc->getSamplePreview().stop();

        Access::fxLoopPreviewActive (*mc).store (c.ownerFlag);
        mc->getSamplePreview().fxLoopMode.store (c.previewFlag);

        EXPECT_EQ (engineRendersNextBlock(), ! (c.ownerFlag && c.previewFlag && c.playing));
    }
}

TEST_F (MainComponentAudio, DeviceMessageReachesTheEngineOnceAndTheMonitorOnTheMessageThread)
{
    runBlock();

    auto note = juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100);
    // JUCE stamps live MIDI input in seconds, while this counter runs in milliseconds, hence the
    // factor of 0.001.
    note.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    MainComponentTestAccess::audioHost (*mc).handleIncomingMidiMessage (nullptr, note);

    EXPECT_TRUE (mc->getMidiMonitorText().isEmpty()); // posted, not written on the MIDI thread

    runBlock();
    EXPECT_EQ (countNoteOns (Access::blockMidi (*mc), 64), 1);
    EXPECT_TRUE (mc->getKeyboardState().isNoteOn (1, 64));

    // No note-off was sent, so the key is still held. The block must nevertheless carry no second
    // note-on, or the note would start again with each block.
    runBlock();
    EXPECT_EQ (countNoteOns (Access::blockMidi (*mc), 64), 0);

    TestSupport::pumpUntil ([&]
                            { return mc->getMidiMonitorText() == note.getDescription() + " (MIDI Input)"; });
    EXPECT_EQ (mc->getMidiMonitorText(), note.getDescription() + " (MIDI Input)");
}

TEST_F (MainComponentAudio, MonitorMessageForADeletedComponentIsDropped)
{
    auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90);
    note.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    MainComponentTestAccess::audioHost (*mc).handleIncomingMidiMessage (nullptr, note);

    // The posted message still holds a pointer to the component; it must find it gone.
    mc = nullptr;
    // There is nothing left to check; the test passes if the posted message is delivered without
    // touching the deleted component.
    TestSupport::pumpMessages (50);
}

TEST_F (MainComponentAudio, LeavingSynthOrHybridTurnsAllNotesOff)
{
    struct Case
    {
        int from, to;
        bool notesOff;
    };

    auto& engine = *mc->getAudioModuleManager();

    // Notes are cut when the mode goes from 1 or 2 to 0 or 3. Changing between 1 and 2 keeps them,
    // and leaving 0 or 3 does not cut them either.
    for (const auto c : { Case{ 1, 0, true }, Case{ 2, 0, true }, Case{ 1, 3, true }, Case{ 2, 3, true },
                          Case{ 1, 2, false }, Case{ 2, 1, false }, Case{ 0, 3, false }, Case{ 3, 0, false },
                          Case{ 0, 1, false } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));

        engine.engineMode.store (c.from);
        // Cleared for each case, because a true left by the case before would hide a missing reset
        // or look like an unwanted one.
        engine.voicesReset.store (false);
        mc->setEngineMode (c.to);

        EXPECT_EQ (engine.engineMode.load(), c.to);
        EXPECT_EQ (engine.voicesReset.load(), c.notesOff);
    }
}

TEST_F (MainComponentAudio, DebugReportWithoutAnOpenDevice)
{
    // SetUp closed the device, so the report must not reach for one.
    const auto report = mc->getAudioDebugInfo();

    // The check stops after the label, since the text that follows it is not fixed here. The zeros
    // checked next are what a closed device must give.
    EXPECT_TRUE (report.startsWith ("=== AUDIO SYSTEM ===\nAudio Device: "));
    EXPECT_TRUE (report.contains ("\nSample Rate: 0 Hz\nBuffer Size: 0 samples\nOutput Channels: 0\n"
                                  "Input Channels: 0\n\n=== MIDI SYSTEM ===\nMIDI Inputs Available:\n"));
    EXPECT_TRUE (report.contains ("\n\nMIDI Outputs Available:\n"));
    EXPECT_TRUE (report.contains ("\n\n=== AUDIO MODULE MANAGER ===\nActive Module: "));
    EXPECT_TRUE (report.endsWith ("\n\n=== SOFTWARE KEYBOARD ===\nMIDI Keyboard State Notes: Active\n"));
    EXPECT_FALSE (report.contains ("AudioModuleManager not initialized"));

    // Depends on the machine: each MIDI input found must be listed as enabled, and with no inputs
    // the loop checks nothing.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        EXPECT_TRUE (report.contains ("  - " + input.name + " (" + input.identifier + ") [ENABLED]\n"));
}

TEST_F (MainComponentAudio, DebugReportNamesTheActiveModuleAndThePreset)
{
    auto& engine = *mc->getAudioModuleManager();
    auto* preset = engine.getSamplerProcessor().getInstrumentParameters().getSelectedPreset();
    ASSERT_NE (preset, nullptr);

    const auto presetLines = "Current Preset: " + preset->getPresetName() +
                             "\nNumber of Layers: " + juce::String (preset->getNumLayers()) + "\n";

    struct Case
    {
        int mode;
        juce::String activeLine;
    };

    // Mode 7 is outside the known range. Its expected text has no name and no line break, so the
    // preset lines must follow the label directly on the same line.
    for (const auto& c : { Case{ 0, "Active Module: Sampler\n" }, Case{ 1, "Active Module: Synth\n" },
                           Case{ 2, "Active Module: Hybrid\n" }, Case{ 3, "Active Module: Effects\n" },
                           Case{ 7, "Active Module: " } })
    {
        SCOPED_TRACE (c.mode);
        engine.engineMode.store (c.mode);
        EXPECT_TRUE (
            mc->getAudioDebugInfo().contains ("=== AUDIO MODULE MANAGER ===\n" + c.activeLine + presetLines));
    }

    EXPECT_TRUE (mc->getAudioDebugInfo().contains ("\n  Layer 0: "));
}

TEST_F (MainComponentAudio, PreviewHasItsOwnEffectsOnTheEnginesInstrument)
{
    auto& engineEffects = mc->getAudioModuleManager()->getEffectsProcessor();
    auto* previewEffects = Access::previewEffects (*mc);

    ASSERT_NE (previewEffects, nullptr);
    EXPECT_NE (previewEffects, &engineEffects);
    EXPECT_TRUE ((bool) mc->getSamplePreview().onProcessPreviewBlock);
    // JUCE compares ValueTrees by the data they refer to, not by content. Equality here means that
    // both processors work on the same instrument, so an edit to one reaches the other.
    EXPECT_EQ (previewEffects->getParameters().getState(), engineEffects.getParameters().getState());
    EXPECT_EQ (previewEffects->getSampleRate(), deviceRate);
    EXPECT_TRUE (previewEffects->getGainOverride());

    // A reload points the engine at another instrument; the preview follows on rebind.
    juce::ValueTree otherInstrument (IDs::INSTRUMENT);
    engineEffects.setInstrumentState (otherInstrument);
    Access::setUpPreviewEffects (*mc);

    // Setting up again must keep the existing processor and swap just its state. The same pointer
    // with a different tree is what shows this.
    EXPECT_EQ (Access::previewEffects (*mc), previewEffects);
    EXPECT_EQ (previewEffects->getParameters().getState(), otherInstrument);
    EXPECT_TRUE ((bool) mc->getSamplePreview().onProcessPreviewBlock);

    startPreview();
    runBlock();
    EXPECT_GT (output.getMagnitude (0, deviceBlock), 0.0f);
}

//==============================================================================
TEST (MainComponentAudioDevices, WithoutADeviceTheUserIsToldOnceAndBlocksStaySilent)
{
    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    // Whether the machine has an audio device is not known beforehand, so both outcomes are
    // accepted: no message with a device, or exactly one warning without.
    if (mc->getDeviceManager().getCurrentAudioDevice() != nullptr)
    {
        EXPECT_TRUE (dialogs.messages.empty());
        mc->getDeviceManager().closeAudioDevice();
    }
    else
    {
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (dialogs.messages[0].title, "No Audio Device");
        EXPECT_TRUE (dialogs.messages[0].text.contains ("Nothing will play until a device is available"));
    }

    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    MainComponentTestAccess::audioHost (*mc).audioDeviceIOCallbackWithContext (
        nullptr, 0, out.getArrayOfWritePointers(), 2, 64, {});
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);

    mc = nullptr;
    // Counted again after shutdown, so that closing the component cannot have added a second
    // message.
    EXPECT_LE (dialogs.messages.size(), 1u);
}

TEST (MainComponentAudioDevices, PreferencesAreReadAtStartAndWrittenAtShutdown)
{
    const auto file = getAudioPreferencesFile();
    EXPECT_EQ (file.getFileName(), "kavrino_audio_preferences.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Preferences");
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_TRUE (file.isAChildOf (TestSupport::testHome()));

    juce::XmlElement saved ("DEVICESETUP");
    saved.setAttribute ("audioOutputDeviceName", "kavrino-test-output");
    saved.setAttribute ("audioDeviceRate", 48000);
    // Written before the component exists, since the preferences are read while it is being built.
    ASSERT_TRUE (saved.writeTo (file));

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    const bool deviceOpened = mc->getDeviceManager().getCurrentAudioDevice() != nullptr;

    // With the saved file gone, whatever is parsed after the component is destroyed must have been
    // written by its shutdown.
    ASSERT_TRUE (file.deleteFile());
    mc = nullptr;

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("DEVICESETUP"));

    if (! deviceOpened) // an opened device writes its own names instead
    {
        EXPECT_EQ (written->getStringAttribute ("audioOutputDeviceName"), "kavrino-test-output");
    }

    // Removed so that a component built by a later test does not start from these settings.
    file.deleteFile();
}

TEST (MainComponentAudioDevices, MissingOrUnreadablePreferencesOpenTheDefaultAndWriteNothing)
{
    if (! juce::MidiInput::getAvailableDevices().isEmpty())
        GTEST_SKIP() << "enabling MIDI inputs gives the device manager settings of its own";

    const auto file = getAudioPreferencesFile();

    // The empty string stands for no file at all, the other for a file that is not valid XML. Both
    // must lead to the same result.
    for (const auto& content : { juce::String(), juce::String ("not <xml") })
    {
        SCOPED_TRACE (content);
        file.deleteFile();

        if (content.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (content));
        }

        FakeAppDialogs dialogs;
        auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Deleted while the component is alive, so a file found after its destruction could only
        // have been written at shutdown.
        file.deleteFile();
        mc = nullptr;

        EXPECT_FALSE (file.exists());
    }
}
