/*
 * Runs each device block through a fixed chain: collected MIDI, the engine or silence, the
 * Playground on top, then the sample preview. The message thread keeps the engine out through a
 * flag and a counter that the block checks in the opposite order, so neither side takes a lock.
 * Rebinds go through runWithEngineHeld(), which also points the preview's effects at the engine's
 * current instrument. Those effects are reached from the preview through a raw pointer, so they
 * are unhooked before they are changed or freed.
 */
#include "App/AudioHost.h"

namespace
{
// Room for a dense block of device and keyboard events before the buffer would have to grow.
constexpr int blockMidiCapacityBytes = 16384;

// A device may pass null for channels that are not in use, so those are skipped.
void clearOutputs (float* const* outputs, int numOutputs, int numSamples)
{
    for (int i = 0; i < numOutputs; ++i)
        if (outputs[i] != nullptr)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);
}

void prepareEffectsForDevice (EffectsProcessor& effects, juce::AudioIODevice& device)
{
    // As the engine prepares its own: stereo, the preset gain left to the voices.
    effects.prepare (device.getCurrentSampleRate(), device.getCurrentBufferSizeSamples(), 2, 2);
    effects.setGainOverride (true);
}
} // namespace

AudioHost::AudioHost (juce::AudioDeviceManager& deviceManagerToUse, SamplePreviewManager& samplePreviewToUse,
                      juce::MidiKeyboardState& keyboardStateToUse)
    : deviceManager (deviceManagerToUse)
    , samplePreview (samplePreviewToUse)
    , keyboardState (keyboardStateToUse)
{
    // Until a device starts, MIDI that arrives is still timed against a valid rate.
    midiCollector.reset (44100.0);
}

// The preview outlives this object and its callback points at the effects owned here, so it has to
// be unhooked first.
AudioHost::~AudioHost() { releasePreviewEffects(); }

//==============================================================================
void AudioHost::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                  float* const* outputs, int numOutputs, int numSamples,
                                                  const juce::AudioIODeviceCallbackContext&)
{
    juce::ScopedNoDenormals noDenormals;

    // The buffer is kept from block to block and the collector only adds to it, so without this
    // the last block's notes would play again.
    blockMidi.clear();
    midiCollector.removeNextBlockOfMessages (blockMidi, numSamples);
    // The last argument puts notes played on the on-screen keyboard into the buffer; notes already
    // there update the keyboard's display state.
    keyboardState.processNextMidiBuffer (blockMidi, 0, numSamples, true);

    const bool mayPlay = engineMayPlay == nullptr || engineMayPlay();
    bool rendered = false;

    // A hold raises its flag first and then waits until no block is counted in here.
    if (mayPlay && ! held.load())
    {
        // The order of counting in and looking at the flag again is what makes the hold work. If
        // the flag goes up after the first test, either this block sees it in the second test and
        // stays out, or the holder sees a count of 1 and waits.
        ++engineBlocksInFlight;

        if (! held.load() && engine != nullptr)
        {
            engine->processBlock (outputs, numOutputs, numSamples, blockMidi);
            rendered = true;
        }

        // Counted out on both paths, also when the second test kept the block out; otherwise a
        // holder would wait forever.
        --engineBlocksInFlight;
    }

    // The device's buffers may hold old samples, and the Playground and the preview need a defined
    // block to add to.
    if (! rendered)
        clearOutputs (outputs, numOutputs, numSamples);

    // The pointer is loaded once, so the test and the call use the same engine even if the message
    // thread swaps it meanwhile.
    if (auto* playgroundEngine = playground.load();
        playgroundEngine != nullptr && numOutputs > 0 && numSamples > 0)
    {
        // Wraps the device's channels without copying, so the Playground writes straight into the
        // output.
        juce::AudioBuffer<float> deviceOutput (outputs, numOutputs, numSamples);
        playgroundEngine->processBlock (deviceOutput, blockMidi);
    }

    samplePreview.processBlock (inputs, numInputs, outputs, numOutputs, numSamples);
}

void AudioHost::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    midiCollector.reset (device->getCurrentSampleRate());
    listenToAllMidiInputs();
    // Reserved here so that an ordinary block does not make the buffer grow on the audio thread.
    blockMidi.ensureSize (blockMidiCapacityBytes);

    if (engine != nullptr)
        engine->audioDeviceAboutToStart (device);

    if (previewEffects != nullptr)
        prepareEffectsForDevice (*previewEffects, *device);

    if (auto* playgroundEngine = playground.load())
        playgroundEngine->prepareToPlay (device->getCurrentSampleRate(),
                                         device->getCurrentBufferSizeSamples());

    samplePreview.audioDeviceAboutToStart (device);
}

void AudioHost::audioDeviceStopped()
{
    if (engine != nullptr)
        engine->audioDeviceStopped();

    if (auto* playgroundEngine = playground.load())
        playgroundEngine->releaseResources();

    samplePreview.audioDeviceStopped();
}

void AudioHost::setPlaygroundEngine (PlaygroundEngine* playgroundToUse)
{
    // Prepared before it is published: from the store on, the next block may already call it.
    // Without a running device, audioDeviceAboutToStart() prepares it later.
    if (playgroundToUse != nullptr)
        if (auto* device = deviceManager.getCurrentAudioDevice())
            playgroundToUse->prepareToPlay (device->getCurrentSampleRate(),
                                            device->getCurrentBufferSizeSamples());

    playground.store (playgroundToUse);
}

void AudioHost::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    midiCollector.addMessageToQueue (message);

    if (onIncomingMidi != nullptr)
        onIncomingMidi (source, message);
}

int AudioHost::listenToAllMidiInputs()
{
    const auto inputs = juce::MidiInput::getAvailableDevices();

    for (const auto& input : inputs)
        if (! deviceManager.isMidiInputDeviceEnabled (input.identifier))
            deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    // Removing before adding keeps a single registration however often this runs, and each device
    // start runs it again.
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.addMidiInputDeviceCallback ({}, this);

    return inputs.size();
}

//==============================================================================
bool AudioHost::tryBeginHold()
{
    // The exchange tests and raises in one step. On false the flag was already up, and its holder
    // has done the waiting or is doing it.
    if (held.exchange (true))
        return false;

    waitForEngineToLeave();
    return true;
}

void AudioHost::endHold() noexcept { held = false; }

// Spins rather than sleeps. With the flag down, new blocks could keep the count above zero and the
// wait might not end.
void AudioHost::waitForEngineToLeave() const
{
    jassert (held.load());

    // A block that entered before the flag was raised finishes within one buffer period.
    while (engineBlocksInFlight.load() != 0)
        juce::Thread::yield();
}

void AudioHost::runWithEngineHeld (const std::function<void()>& action)
{
    // Without an engine there is nothing to keep blocks out of, so the action runs with no hold.
    // Inside another hold this is false too, and the flag stays up for the outer holder.
    const bool hold = engine != nullptr && tryBeginHold();

    action();
    // The preview's effects follow the engine's instrument, as after every rebind.
    setUpPreviewEffects();

    if (hold)
        endHold();
}

//==============================================================================
void AudioHost::setUpPreviewEffects()
{
    if (engine == nullptr)
        return;

    const auto instrument = engine->getEffectsProcessor().getParameters().getState();

    // Unhooked while it changes; the assignment waits for a running preview block.
    samplePreview.onProcessPreviewBlock = nullptr;

    if (previewEffects != nullptr)
    {
        // Kept, with the preparation of the running device.
        previewEffects->setInstrumentState (instrument);
    }
    else
    {
        previewEffects = std::make_unique<EffectsProcessor> (instrument);

        if (auto* device = deviceManager.getCurrentAudioDevice())
            prepareEffectsForDevice (*previewEffects, *device);
    }

    // The callback captures the bare pointer, so it must be replaced before the effects object
    // goes away.
    auto* fx = previewEffects.get();
    samplePreview.onProcessPreviewBlock = [fx] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    { fx->processBlock (buffer); };
}

void AudioHost::releasePreviewEffects()
{
    // Unhooking comes first; freed the other way round, a running preview block could still be
    // using the effects.
    samplePreview.onProcessPreviewBlock = nullptr;
    previewEffects = nullptr;
}
