/*
 * Connects the main component to the audio device, the MIDI inputs and the sampler engine, and
 * reports on all three as text. createAudioHost() has to run first, because the engine reload, the
 * MIDI registration and the closing of devices use audioHost without a null check. Audio state is
 * shared through atomics: setPage() writes pageForAudio, the FX loop methods write the preview
 * flags, and the engineMayPlay callback combines them. Incoming MIDI takes the other direction,
 * posted as a message that updates the monitor text.
 */
#include "App/MainComponent.h"

#include "App/ApplicationDataFolder.h"

#include <Parameters/KLog.h>
#include <Parameters/LayerParameters.h>
#include <Parameters/PresetParameters.h>
#include <Parameters/SafeReaders.h>
#include <Parameters/SampleParameters.h>

// Gives the path whether or not the file exists. When it does not, only its folder is created, so
// that a later write has somewhere to go; readers still have to check for the file itself.
juce::File getAudioPreferencesFile()
{
    const auto file = getApplicationDataFolder()
                          .getChildFile ("Preferences")
                          .getChildFile ("kavrino_audio_preferences.xml");

    if (! file.exists())
        file.getParentDirectory().createDirectory();

    return file;
}

//==============================================================================
void MainComponent::createAudioHost()
{
    // Both callbacks below capture this, so the host must not call them once the component is
    // gone.
    audioHost = std::make_unique<AudioHost> (deviceManager, samplePreview, keyboardState);

    // The engine stays quiet on the Playground page and under an FX loop preview.
    audioHost->engineMayPlay = [this]
    {
        // The two flags alone do not silence the engine: a loop must also be sounding. With both
        // flags set and the preview stopped, fxLoopPlays is false and the engine may play again.
        const bool fxLoopPlays =
            fxLoopPreviewActive.load() && samplePreview.fxLoopMode.load() && samplePreview.isPlaying();
        return pageForAudio.load() != playgroundPage && ! fxLoopPlays;
    };

    // The monitor text belongs to the message thread, so the MIDI message is wrapped and posted
    // instead of being written from here. Only the device's name goes along, not its pointer, and
    // a message without a device is labelled "MIDI Input".
    audioHost->onIncomingMidi = [this] (juce::MidiInput* source, const juce::MidiMessage& message)
    {
        (new IncomingMessageCallback (this, message,
                                      source != nullptr ? source->getName() : juce::String ("MIDI Input")))
            ->post();
    };
}

MainComponent::IncomingMessageCallback::IncomingMessageCallback (MainComponent* o, const juce::MidiMessage& m,
                                                                 const juce::String& s)
    : owner (o)
    , message (m)
    , source (s)
{
}

void MainComponent::IncomingMessageCallback::messageCallback()
{
    if (owner == nullptr)
        return;

    owner->midiMonitorText = message.getDescription() + " (" + source + ")";

    if (owner->mappingEditor != nullptr)
        owner->mappingEditor->midiMonitorText = owner->midiMonitorText;
}

//==============================================================================
void MainComponent::setEngineMode (int mode)
{
    if (audioModuleManager == nullptr)
        return;

    // Held over both the read and the store, so that code taking the same lock never sees the
    // notes released but the old mode still set.
    const juce::ScopedLock engineHeld (audioModuleManager->engineLock);
    const auto previous = audioModuleManager->engineMode.load();

    // Notes are released only when going from a mode that plays synth notes to one that does not.
    // This happens before the store, while the old mode is still in force; otherwise held notes
    // could be left without their note-off.
    if (playsSynthNotes (previous) && ! playsSynthNotes (mode))
        audioModuleManager->allNotesOff();

    audioModuleManager->engineMode.store (mode);
}

// Both flags are set before play(), so the engine is already barred when the preview reports that
// it is playing. The file is remembered for replayFXLoopPreview().
void MainComponent::startFXLoopPreview (const juce::File& loop)
{
    fxLoopFile = loop;
    samplePreview.looping = true;
    fxLoopPreviewActive.store (true);
    samplePreview.fxLoopMode.store (true);
    setEngineMode (toInt (EngineMode::effects));
    samplePreview.play (loop);
}

// Does nothing when no loop was started before or its file has since gone. Unlike
// startFXLoopPreview(), it leaves the engine mode as it is.
void MainComponent::replayFXLoopPreview()
{
    if (! fxLoopFile.existsAsFile())
        return;

    fxLoopPreviewActive.store (true);
    samplePreview.fxLoopMode.store (true);
    samplePreview.looping = true;
    samplePreview.play (fxLoopFile);
}

// Keeps fxLoopFile, so the same loop can be replayed, and does not restore the engine mode that
// was set before the preview.
void MainComponent::stopFXLoopPreview()
{
    fxLoopPreviewActive.store (false);
    samplePreview.fxLoopMode.store (false);
    samplePreview.stop();
}

// If the hold cannot be taken, nothing is reloaded and endHold() must not be called. Once it is
// taken, every path has to reach endHold() at the bottom, so an early return added in between
// would leave the hold in place.
void MainComponent::reloadEngineSamples()
{
    // The hold also keeps the device blocks out of the engine while its sounds are rebuilt.
    if (audioModuleManager == nullptr || ! audioHost->tryBeginHold())
        return;

    auto& sampler = audioModuleManager->getSamplerProcessor();
    // Set before reloadSamples(), so that the reload runs with the setting that fits a freshly
    // loaded project or an ordinary refresh.
    sampler.setResolveMissingSamples (projectJustLoaded);
    sampler.reloadSamples();
    sampler.updateNumVoices();
    sampler.updateVoices();

    // With a preset selected the manager works out the mode; without one the engine falls back to
    // the sampler.
    if (sampler.getInstrumentParameters().getSelectedPreset() != nullptr)
        audioModuleManager->updateEngineMode();
    else
        setEngineMode (EngineMode::sampler);

    audioHost->endHold();
}

juce::String MainComponent::getAudioDebugInfo()
{
    juce::String info;
    auto line = [&info] (const juce::String& text) { info << text << "\n"; };

    line ("=== AUDIO SYSTEM ===");

    const auto typeName = deviceManager.getCurrentAudioDeviceType();
    line ("Audio Device: " + (typeName.isNotEmpty() ? typeName : juce::String ("none")));

    // Without an open device there is nothing to ask: the report says so instead.
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        line ("Sample Rate: " + juce::String (device->getCurrentSampleRate()) + " Hz");
        line ("Buffer Size: " + juce::String (device->getCurrentBufferSizeSamples()) + " samples");
        line ("Output Channels: " + juce::String (device->getOutputChannelNames().size()));
        line ("Input Channels: " + juce::String (device->getInputChannelNames().size()));
    }
    else
    {
        line ("Sample Rate: 0 Hz");
        line ("Buffer Size: 0 samples");
        line ("Output Channels: 0");
        line ("Input Channels: 0");
    }

    line ({});
    line ("=== MIDI SYSTEM ===");
    line ("MIDI Inputs Available:");

    for (const auto& input : juce::MidiInput::getAvailableDevices())
        line ("  - " + input.name + " (" + input.identifier + ") " +
              (deviceManager.isMidiInputDeviceEnabled (input.identifier) ? "[ENABLED]" : "[DISABLED]"));

    line ({});
    line ("MIDI Outputs Available:");

    for (const auto& output : juce::MidiOutput::getAvailableDevices())
        line ("  - " + output.name + " (" + output.identifier + ")");

    line ({});
    line ("=== AUDIO MODULE MANAGER ===");

    if (audioModuleManager != nullptr)
    {
        // Indexed by the engine mode, so the order must follow the EngineMode values. The range
        // check below keeps an unexpected mode from reading past the array.
        static const char* const moduleNames[] = { "Sampler", "Synth", "Hybrid", "Effects" };
        const auto mode = audioModuleManager->engineMode.load();

        info << "Active Module: ";

        if (mode >= toInt (EngineMode::sampler) && mode <= toInt (EngineMode::effects))
            info << moduleNames[mode] << "\n";

        if (auto* preset =
                audioModuleManager->getSamplerProcessor().getInstrumentParameters().getSelectedPreset())
        {
            line ("Current Preset: " + preset->getPresetName());
            line ("Number of Layers: " + juce::String (preset->getNumLayers()));

            for (int l = 0; l < preset->getNumLayers(); ++l)
            {
                // A null layer is skipped but keeps its number: if layer 1 of three is null, the
                // report lists layers 0 and 2.
                auto* layer = preset->getLayer (l);

                if (layer == nullptr)
                    continue;

                line ("  Layer " + juce::String (l) + ": " + layer->getLayerName() + " - " +
                      juce::String (layer->getNumSamples()) + " samples");

                for (int s = 0; s < layer->getNumSamples(); ++s)
                    if (auto* sample = layer->getSample (s))
                        line ("    Sample " + juce::String (s) + ": " + sample->getSampleName() +
                              " (Root: " + juce::String (sample->getRootNote()) + ")");
            }
        }
        else
        {
            line ("No current preset loaded");
        }
    }
    else
    {
        line ("AudioModuleManager not initialized");
    }

    line ({});
    line ("=== SOFTWARE KEYBOARD ===");
    line ("MIDI Keyboard State Notes: Active");

    return info;
}

//==============================================================================
void MainComponent::openAudioDevices()
{
    std::unique_ptr<juce::XmlElement> savedState;
    const auto preferences = getAudioPreferencesFile();

    if (preferences.existsAsFile())
        savedState = SafeReaders::parseXmlFile (preferences);

    // Asks for two inputs and two outputs. A null state makes JUCE open the default device, and
    // the last argument also allows a default when the saved device cannot be opened.
    auto error = deviceManager.initialise (2, 2, savedState.get(), true);

    // JUCE can return no error and still have no device open, so that case gets its own text and
    // takes the same warning path.
    if (error.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        error = "no audio output device was found";

    if (error.isNotEmpty())
    {
        KLog::log ("No audio device: " + error, KLog::warningLevel, true);
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "No Audio Device",
                             "Kavrino could not open an audio device (" + error +
                                 "). Nothing will play until a device is available.");
    }
}

void MainComponent::registerMidiInputs()
{
    // Made here, on the message thread, so that the MIDI threads only read the weak reference
    // when they wrap this component in a monitor message.
    const juce::Component::SafePointer<MainComponent> weakSelf (this);
    juce::ignoreUnused (weakSelf);

    if (audioHost->listenToAllMidiInputs() == 0)
        KLog::log ("No MIDI input device found", KLog::statusLevel, true);
}

// createStateXml() returns null while no setup has been chosen explicitly; the preferences file is
// then left untouched.
void MainComponent::saveAudioDeviceState()
{
    if (auto xml = deviceManager.createStateXml())
        if (! xml->writeTo (getAudioPreferencesFile()))
            KLog::log ("Could not write " + getAudioPreferencesFile().getFullPathName(), KLog::warningLevel,
                       true);
}

// Passes the host's raw pointer to the device manager, so it must run while audioHost still
// exists.
void MainComponent::closeAudioDevices()
{
    deviceManager.removeMidiInputDeviceCallback ({}, audioHost.get());
    deviceManager.removeAudioCallback (audioHost.get());
}

//==============================================================================
void MainComponent::setUpPreviewEffects() { audioHost->setUpPreviewEffects(); }
