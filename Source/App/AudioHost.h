#pragma once

#include "App/SamplePreviewManager.h"

#include "Playground/PlaygroundEngine.h"

#include <Engine/AudioModuleManager.h>
#include <Engine/EffectsProcessor.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

//==============================================================================
/**
    Plays the engine through the audio device, as JUCE's AudioProcessorPlayer plays a processor:
    it is the audio and MIDI input callback the device manager calls. Each device block takes the
    queued device MIDI and the on-screen keyboard's notes, goes through the engine unless a hold
    keeps it out, and gets the sample preview mixed on top through effects of the preview's own.
    A device start prepares the engine, the preview and its effects.

    The hold lets the message thread rebuild what the engine reads while the device runs: once it
    is raised, blocks that start are cleared instead of entering the engine, and the holder waits
    until no block is left inside it. Only one hold is raised at a time; a hold asked for inside
    another leaves the outer one in charge.

    Threads: the device callbacks run on the audio thread, handleIncomingMidiMessage() on a MIDI
    thread, everything else on the message thread.
*/
class AudioHost : public juce::AudioIODeviceCallback, public juce::MidiInputCallback
{
public:
    /** Neither is registered here: the owner adds this object to the device manager's callbacks
        and removes it before any of the three goes. */
    AudioHost (juce::AudioDeviceManager& deviceManager, SamplePreviewManager& samplePreview,
               juce::MidiKeyboardState& keyboardState);
    ~AudioHost() override;

    /** The engine the blocks go through; null renders silence. Set while no block can run:
        before the callback is registered, or after it has been removed. */
    void setEngine (AudioModuleManager* engineToUse) noexcept { engine = engineToUse; }
    AudioModuleManager* getEngine() const noexcept { return engine; }

    /** The Playground's engine, added on top of each block after the engine and before the
        preview; prepared for the running device here. It must outlive the registration. */
    void setPlaygroundEngine (PlaygroundEngine* playgroundToUse);

    /** Asked on the audio thread at the start of each block: whether the engine may play now.
        When it says no, the block is cleared and only the preview sounds. Unset means yes; set it
        before the callback is registered. */
    std::function<bool()> engineMayPlay;

    /** Called on the MIDI thread with each message once it is queued for the engine. */
    std::function<void (juce::MidiInput* source, const juce::MidiMessage& message)> onIncomingMidi;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** Enables every MIDI input and listens to all enabled inputs through the one empty
        identifier: a second registration per device would hand each message to the engine twice.
        Returns the number of inputs found. */
    int listenToAllMidiInputs();

    //==============================================================================
    /** Raises the hold unless one is raised already, then returns once no block is inside the
        engine. Returns true when this call raised it; only then does the caller end it. */
    bool tryBeginHold();

    /** Lowers the hold that a tryBeginHold() returning true raised. */
    void endHold() noexcept;

    /** True while a hold is raised. */
    bool isHeld() const noexcept { return held.load(); }

    /** Returns once no block is inside the engine; a hold must be raised. */
    void waitForEngineToLeave() const;

    /** Runs an engine rebind with the blocks kept out of the engine (unless a hold is raised
        already); the preview's effects then follow the engine's instrument. */
    void runWithEngineHeld (const std::function<void()>& action);

    //==============================================================================
    /** Gives the preview effects of its own on the engine's instrument, prepared for the running
        device; every rebind of the engine calls it. Nothing without an engine. */
    void setUpPreviewEffects();

    /** Unhooks the preview's effects and frees them. */
    void releasePreviewEffects();

private:
    friend class AudioHostTestAccess;

    juce::AudioDeviceManager& deviceManager;
    SamplePreviewManager& samplePreview;
    juce::MidiKeyboardState& keyboardState;
    AudioModuleManager* engine = nullptr;
    // Set on the message thread while the device may already run.
    std::atomic<PlaygroundEngine*> playground{ nullptr };

    juce::MidiMessageCollector midiCollector;
    // The device block's MIDI, kept so that the audio thread never allocates one.
    juce::MidiBuffer blockMidi;

    // The preview's own effects, set up like the instrument's, so the engine's are never run twice.
    std::unique_ptr<EffectsProcessor> previewEffects;

    // Raised before the message thread touches what the engine reads; a block counts itself in
    // engineBlocksInFlight before it looks at the flag again and enters.
    std::atomic<bool> held{ false };
    std::atomic<int> engineBlocksInFlight{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioHost)
};
