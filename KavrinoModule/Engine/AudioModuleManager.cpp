/*
 * Turns a block of MIDI into audio: the drum sequencer works on the MIDI first, the engine mode
 * then sends it to the synth voices, the sampler or both, and effects and meters finish the block.
 * The synth road re-reads the selected preset and the layer snapshot for each block and sets up
 * its voices from them before rendering. Tree edits and preset switches end in
 * syncFromSelectedPreset(), which leaves a flag, a snapshot and a voice count for later blocks to
 * pick up. engineLock covers the synth engine while voices are configured, rendered, swapped or
 * silenced. prepare() has to come first, since it sizes the scratch buffers Hybrid mixes through.
 */
#include "Engine/AudioModuleManager.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LayerParameters.h"
#include "Parameters/StoredFractions.h"

#include <cmath>
#include <utility>

namespace
{
/** A percentage when above 1, then limited to 0..1. */
float proportion (float value) noexcept
{
    // 35 becomes 0.35 and 250 is limited to 1, while 0.35 stays as it is. Exactly 1 counts as a
    // full fraction, not as one percent.
    return juce::jlimit (0.0f, 1.0f, value > 1.0f ? value * 0.01f : value);
}

bool isMonoMode (int synthMode) noexcept
{
    return synthMode == DadiSynthVoice::playModeMono || synthMode == DadiSynthVoice::playModeMonoLegato;
}
} // namespace

//==============================================================================
void AudioModuleManager::SynthEngine::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // The lock is re-entrant, so the base class can take it again below. Holding it across both
    // calls keeps the renderer from running between the glide and the restart.
    const juce::ScopedLock sl (lock);

    // juce::Synthesiser would cut the sounding voice before starting the new key. Handing the key
    // to the voice first lets it glide; the restart that follows then finds the key held and runs on.
    if (getNumVoices() == 1)
    {
        if (auto* voice = dynamic_cast<DadiSynthVoice*> (getVoice (0)))
        {
            // The returned pointer shares ownership, so the sound stays alive while the voice is
            // handed the new key.
            auto sound = voice->getCurrentlyPlayingSound();

            // Only a sounding mono voice moving to a different key glides. A repeat of the same
            // key, or a voice that has fallen silent, goes straight to the normal start.
            if (isMonoMode (voice->getPlayMode()) && sound != nullptr && voice->isVoiceActive() &&
                voice->getCurrentlyPlayingNote() != midiNoteNumber && sound->appliesToNote (midiNoteNumber) &&
                sound->appliesToChannel (midiChannel))
            {
                // A starting voice needs the wheel's present position, which handlePitchWheel()
                // stores per channel; channel 1 is entry 0.
                voice->startNote (midiNoteNumber, velocity, sound.get(),
                                  pitchWheels[(size_t) juce::jlimit (1, 16, midiChannel) - 1]);
            }
        }
    }

    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void AudioModuleManager::SynthEngine::handlePitchWheel (int midiChannel, int wheelValue)
{
    const juce::ScopedLock sl (lock);
    pitchWheels[(size_t) juce::jlimit (1, 16, midiChannel) - 1] = wheelValue;
    juce::Synthesiser::handlePitchWheel (midiChannel, wheelValue);
}

//==============================================================================
AudioModuleManager::AudioModuleManager (juce::ValueTree instrumentTree)
    : samplerProcessor (instrumentTree)
    , effectsProcessor (instrumentTree)
    , instrumentState (instrumentTree)
{
    // A first set of voices, so that the engine is usable at once; the sync below replaces it if
    // the preset wants another count.
    for (int i = 0; i < initialSynthVoices; ++i)
        addSynthVoice();

    // juce::Synthesiser starts a voice only for a sound that accepts the note, so without this one
    // every key would be silent.
    synthEngine.addSound (new DadiSynthSound());

    // Reserved up front so that renderHybrid() can normally copy a block's events without
    // allocating on the audio thread.
    synthMidi.ensureSize (16384);
    samplerMidi.ensureSize (16384);

    samplerProcessor.getInstrumentParameters().addListener (this);
    watchTree (instrumentState);
    syncFromSelectedPreset();
    SampleBatches::join (*this);
}

AudioModuleManager::~AudioModuleManager()
{
    // Undoes the constructor's registrations, so that no callback reaches a half-destroyed object.
    SampleBatches::leave (*this);
    samplerProcessor.getInstrumentParameters().removeListener (this);

    if (watchedTree.isValid())
        watchedTree.removeListener (this);
}

//==============================================================================
#if KAVRINO_ENGINE_HAS_DEVICE_CALLBACK
void AudioModuleManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}
#endif

void AudioModuleManager::prepare (double newSampleRate, int newBlockSize)
{
    // Stored before the voice count is updated at the end, because rebuilt voices take their rate
    // from here.
    deviceSampleRate = newSampleRate;

    meters.sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    meters.reset();
    drumSequencer.setSampleRate (newSampleRate > 0.0 ? newSampleRate : 44100.0);

    samplerProcessor.prepareToPlay (newSampleRate, newBlockSize, 2, 2);

    {
        // Keeps a block from rendering while the voices change rate.
        const juce::ScopedLock sl (engineLock);
        synthEngine.setCurrentPlaybackSampleRate (newSampleRate);
    }

    effectsProcessor.prepare (newSampleRate, newBlockSize, 2, 2);
    effectsProcessor.setGainOverride (true);

    synthArpeggiator.prepare (newSampleRate, newBlockSize);
    // Arpeggiator::prepare() keeps the held keys and step positions, so they are cleared
    // separately; otherwise keys held before the restart would go on stepping.
    synthArpeggiator.reset();

    const auto scratchLength = juce::jmax (minScratchBlock, newBlockSize);
    // Old contents are not kept and storage that is already large enough is reused. Blocks longer
    // than this are cut into pieces by renderHybrid().
    synthScratch.setSize (2, scratchLength, false, true, true);
    samplerScratch.setSize (2, scratchLength, false, true, true);

    updateSynthVoiceCount();
}

//==============================================================================
void AudioModuleManager::processBlock (float* const* outputChannels, int numOutputChannels, int numSamples,
                                       juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Returning before the note requests are taken leaves them waiting for the next block that has
    // samples.
    if (numOutputChannels <= 0 || numSamples <= 0)
        return;

    const DeferredRelease::ScopedAudioRead audioRead;

    // Synth voices add to what the buffer holds, so it has to start from silence.
    for (int c = 0; c < numOutputChannels; ++c)
        if (outputChannels[c] != nullptr)
            juce::FloatVectorOperations::clear (outputChannels[c], numSamples);

    juce::AudioBuffer<float> buffer (outputChannels, numOutputChannels, numSamples);

    // The exchange takes the request and clears it in one step, so several requests between two
    // blocks give one note. If a note-off is waiting too, it is added after the note-on at the
    // same sample and the pair keeps that order.
    if (noteOnRequest.exchange (0) != 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    if (noteOffRequest.exchange (0) != 0)
        midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0);

    // Runs before the mode is chosen, so whatever it does to the MIDI reaches each engine alike.
    drumSequencer.process (midi, numSamples);

    switch (getEngineMode())
    {
        case EngineMode::synth:
        {
            // Synth mode falls back to the sampler when there is no preset or when both the synced
            // flag and the preset's own oscillator switch are off.
            const auto* preset = samplerProcessor.getSelectedPreset();
            const auto synthOn = preset != nullptr && (presetSynthEnabled.load() ||
                                                       preset->getSynthOscillatorParameters().enabled);

            if (synthOn)
            {
                renderSynth (buffer, midi, true);
                break;
            }

            samplerProcessor.processBlock (buffer, midi);
            effectsProcessor.processBlock (buffer);
            break;
        }

        case EngineMode::sampler:
        case EngineMode::effects:
            samplerProcessor.processBlock (buffer, midi);
            effectsProcessor.processBlock (buffer);
            break;

        case EngineMode::hybrid:
            renderHybrid (buffer, midi);
            break;

        default:
            break;
    }

    updateMeters (buffer);
    leftLevel.exchange (meters.channels[0].heldPeakDb);
    // A mono output shows its single channel on both sides.
    rightLevel.exchange (numOutputChannels >= 2 ? meters.channels[1].heldPeakDb
                                                : meters.channels[0].heldPeakDb);
}

void AudioModuleManager::renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                      bool applyEffects) noexcept
{
    resetSynthSounds();

    const auto* preset = samplerProcessor.getSelectedPreset();

    if (preset == nullptr)
    {
        stopSynthNotes();
        buffer.clear();
        return;
    }

    const auto osc = preset->getSynthOscillatorParameters();

    // processBlock() has tested this already for Synth mode, but renderHybrid() calls in without a
    // test. Stopping the notes here keeps a synth part that is switched off from resuming old
    // notes later.
    if (! (osc.enabled || presetSynthEnabled.load()))
    {
        stopSynthNotes();
        buffer.clear();
        return;
    }

    // Held until the method returns, so the arpeggiator settings and the voice settings of one
    // block come from the same snapshot.
    const LayerModuleEngineState::ScopedSnapshot snapshot (layerModules);

    bool arpFound = false;
    const auto arpSettings = readArpSettingsFromLayers (snapshot.get(), preset->getArpSettings(), arpFound);

    // When it runs, the arpeggiator rewrites the MIDI in place: the played keys are swallowed and
    // the voices see only its own notes. Otherwise the keys pass on unchanged.
    if (applyArpSettingsToArpeggiator (synthArpeggiator, arpSettings, arpFound))
        synthArpeggiator.processBlock (midi, buffer.getNumSamples());

    configureSynthVoices (*preset, snapshot.get());

    const juce::ScopedLock sl (engineLock);
    synthEngine.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    if (applyEffects)
        effectsProcessor.processBlock (buffer);
}

void AudioModuleManager::configureSynthVoices (const PresetParameters& preset,
                                               const LayerModuleSnapshot& snapshot)
{
    const auto envelope = preset.getADSRParameters();
    const auto lfo = preset.getLFOParameters();
    const auto osc = preset.getSynthOscillatorParameters();
    const auto filter = preset.getFilterParameters();

    const auto gainDecibels = preset.getGainDecibels();
    // -6 dB gives about 0.501 and 0 dB gives 1. From -100 dB down the gain is exactly 0 rather
    // than a tiny remainder.
    const auto gain = gainDecibels <= -100.0f ? 0.0f : std::pow (10.0f, gainDecibels / 20.0f);
    const auto drive = preset.isDriveOn() ? preset.getDrive() : 0.0f;
    const auto synthMode = preset.getSynthMode();
    const auto glideTime = preset.getGlideTime();
    const auto pitchBendRange = preset.getPitchBendRange();

    static constexpr int unisonCounts[] = { 1, 2, 3, 4, 8 };
    // The stored value is an index, not a count: index 3 means 4 voices and index 4 means 8.
    // Indexes outside the table take the nearest end.
    const auto unison = unisonCounts[juce::jlimit (0, 4, osc.unison)];
    const auto phase = playedFraction (osc.phase, FractionUnit::degrees);
    const auto pan = playedFraction (osc.pan, FractionUnit::signedPercent);

    // Held over the whole voice loop, so rebuildSynthVoices() cannot delete a voice that is being
    // set up.
    const juce::ScopedLock sl (engineLock);

    const auto modulesTookOver =
        applyLayerModulesToEngine (layerModules, synthEngine, engineLock, snapshot, osc, lfo,
                                   LayerModuleVoiceSettings::fromPreset (&preset));
    const auto& slots = layerModules.modulationRecords;

    for (int i = 0; i < synthEngine.getNumVoices(); ++i)
    {
        auto* voice = dynamic_cast<DadiSynthVoice*> (synthEngine.getVoice (i));

        if (voice == nullptr)
            continue;

        // The layer modules have set the oscillators themselves in this case, and the preset's
        // values would overwrite them. Gain, envelope, filter, drive and play mode below come from
        // the preset either way.
        if (! modulesTookOver)
        {
            voice->setWaveform (osc.waveform);
            voice->setPulseWidth (playedFraction (osc.pulseWidth, FractionUnit::percent));
            voice->setPhase (phase);
            voice->setDetune (osc.detune);
            voice->setUnison (unison, playedFraction (osc.spread, FractionUnit::percent));
            voice->setPan (pan);
        }

        voice->gain = gain;
        voice->setADSR (envelope.attack, envelope.decay, envelope.sustain, envelope.release);
        voice->setFilter (filter.type, filter.cutoff, filter.slope);
        voice->setDrive (drive);
        voice->pitchBendRange = pitchBendRange;
        voice->setPlayMode (synthMode, glideTime);

        if (slots.empty())
        {
            // Without modulation records the preset's own LFO drives slot 0. Its depth may be
            // stored as a percentage, so it is converted here, while the records' depths are
            // passed on as they are.
            if (voice->getNumModulationSlots() > 0)
                voice->setModulationSlot (0, lfo.type, lfo.rate, proportion (lfo.depth), lfo.routing);
        }
        else
        {
            // Records beyond the number of slots a voice has are dropped.
            for (int j = 0; j < (int) slots.size() && j < voice->getNumModulationSlots(); ++j)
            {
                const auto& slot = slots[(size_t) j];
                voice->setModulationSlot (j, slot.type, slot.rate, slot.depth, slot.routing);
            }
        }
    }
}

void AudioModuleManager::renderHybrid (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    // The scratch buffers have two channels, so further output channels get nothing from the mix
    // and stay cleared.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), synthScratch.getNumChannels());
    const auto pieceLength = synthScratch.getNumSamples();

    if (numChannels <= 0 || pieceLength <= 0)
        return;

    buffer.clear();

    // Read once, so that a level changed mid-block cannot make the pieces differ in loudness.
    const auto synthLevel = synthMix.load();
    const auto samplerLevel = samplerMix.load();

    // A block longer than the scratch buffers is mixed in pieces, each with its own MIDI.
    for (int start = 0; start < buffer.getNumSamples(); start += pieceLength)
    {
        // With 512-sample scratch buffers, a 1200-sample block is mixed as 512, 512 and 176
        // samples.
        const auto length = juce::jmin (pieceLength, buffer.getNumSamples() - start);

        synthMidi.clear();
        // Copies the events of this piece and moves them to its start: in the piece from 512, an
        // event at 700 lands at 188. The sampler needs a copy of its own because the arpeggiator
        // may replace the notes in the synth's.
        synthMidi.addEvents (midi, start, length, -start);
        samplerMidi.clear();
        samplerMidi.addEvents (midi, start, length, -start);

        // These are views onto the scratch memory, cut to the piece's length, so nothing is
        // copied.
        juce::AudioBuffer<float> synthPart (synthScratch.getArrayOfWritePointers(), numChannels, length);
        juce::AudioBuffer<float> samplerPart (samplerScratch.getArrayOfWritePointers(), numChannels, length);
        synthPart.clear();
        samplerPart.clear();

        // Effects are left out here and run once on the finished mix, so both parts share one
        // pass.
        renderSynth (synthPart, synthMidi, false);
        samplerProcessor.processBlock (samplerPart, samplerMidi);

        for (int c = 0; c < numChannels; ++c)
        {
            buffer.addFrom (c, start, synthPart, c, 0, length, synthLevel);
            buffer.addFrom (c, start, samplerPart, c, 0, length, samplerLevel);
        }
    }

    effectsProcessor.processBlock (buffer);
}

//==============================================================================
void AudioModuleManager::setEngineMode (bool, float synthLevel, float samplerLevel) noexcept
{
    synthMix.exchange (juce::jlimit (0.0f, 1.0f, synthLevel));
    samplerMix.exchange (juce::jlimit (0.0f, 1.0f, samplerLevel));
}

void AudioModuleManager::updateEngineMode()
{
    auto* preset = samplerProcessor.getSelectedPreset();

    if (preset == nullptr)
    {
        // The exchange returns the mode being left, so notes are cut only when that mode could
        // have synth notes sounding.
        const auto previous = engineMode.exchange (toInt (EngineMode::sampler));

        if (playsSynthNotes (previous))
            allNotesOff();

        return;
    }

    preset->refreshCache();
    auto tree = preset->getState();

    // Hybrid wins over the synth switches, and a missing property counts as off. This branch
    // leaves the oscillator nodes alone and sets both parts back to half level.
    if ((double) tree.getProperty ("toggleHybridMode", 0) > 0.5)
    {
        engineMode.exchange (toInt (EngineMode::hybrid));
        setEngineMode (true, 0.5f, 0.5f);
    }
    else if (preset->getSynthOscillatorParameters().enabled ||
             (double) tree.getProperty (IDs::synthEnabled, 0) > 0.5)
    {
        setOscillatorNodesEnabled (tree, true);
        engineMode.exchange (toInt (EngineMode::synth));
    }
    else
    {
        setOscillatorNodesEnabled (tree, false);
        const auto previous = engineMode.exchange (toInt (EngineMode::sampler));

        if (playsSynthNotes (previous))
            allNotesOff();
    }

    // Refreshed a second time because the oscillator nodes may have been switched since the first.
    preset->refreshCache();

    {
        const juce::ScopedLock sl (engineLock);
        layerModules.lastModuleSignature = {};
    }

    voicesReset.store (true);
}

void AudioModuleManager::allNotesOff()
{
    const juce::ScopedLock sl (engineLock);
    // Channel 0 stands for all channels, and false cuts the notes without a release tail.
    synthEngine.allNotesOff (0, false);
    // Without this the arpeggiator would keep its held keys and start new notes in the next block.
    // Its pending note-offs can be forgotten, since the engine has just been silenced.
    synthArpeggiator.reset();
    samplerProcessor.allNotesOff();
    voicesReset.store (true);
}

void AudioModuleManager::stopSynthNotes() noexcept
{
    // The synth road silences only its own part: in Hybrid the sample part plays on.
    const juce::ScopedLock sl (engineLock);
    synthEngine.allNotesOff (0, false);
    synthArpeggiator.reset();
}

void AudioModuleManager::resetSynthSounds()
{
    // Runs for each synth block but adds a sound only if none of this type is found, so sounds do
    // not pile up.
    for (int i = 0; i < synthEngine.getNumSounds(); ++i)
        if (dynamic_cast<DadiSynthSound*> (synthEngine.getSound (i).get()) != nullptr)
            return;

    synthEngine.addSound (new DadiSynthSound());
}

void AudioModuleManager::updateMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    meters.measureBlock (buffer);
}

//==============================================================================
int AudioModuleManager::synthVoiceCountFor (const PresetParameters& preset) noexcept
{
    // SynthEngine::noteOn() glides only when the engine has exactly one voice, so both mono modes
    // depend on this count.
    if (isMonoMode (preset.getSynthMode()))
        return 1;

    return juce::jlimit (1, maxSynthVoices, preset.getNumVoices());
}

void AudioModuleManager::syncFromSelectedPreset()
{
    auto* preset = samplerProcessor.getSelectedPreset();

    if (preset == nullptr)
    {
        presetSynthEnabled.store (false);
        // Replaces the previous preset's modules with an empty snapshot. The voices are left as
        // they are, since there is no preset to take a count from.
        layerModules.setSnapshot (std::make_unique<LayerModuleSnapshot>());
        return;
    }

    const auto& tree = preset->getState();
    drumSequencer.readDrumPadPatterns (tree);
    presetSynthEnabled.store ((double) tree.getProperty (IDs::synthEnabled, 0) > 0.5);
    layerModules.setSnapshot (LayerModuleSnapshot::fromPresetTree (tree));
    updateSynthVoiceCount();
}

void AudioModuleManager::updateSynthVoiceCount()
{
    if (const auto* preset = samplerProcessor.getSelectedPreset())
    {
        const auto wanted = synthVoiceCountFor (*preset);

        // A rebuild deletes the sounding voices, so it is done only when the count really changes
        // and an ordinary edit does not cut notes.
        if (wanted != synthEngine.getNumVoices())
            rebuildSynthVoices (wanted);
    }
}

void AudioModuleManager::rebuildSynthVoices (int numVoices)
{
    // Built outside the lock; the engine is only held while the lists are swapped.
    std::vector<std::unique_ptr<DadiSynthVoice>> voices;

    for (int i = 0; i < numVoices; ++i)
    {
        auto voice = std::make_unique<DadiSynthVoice>();
        voice->setWaveform (0);
        voice->gain = 0.5f;
        voice->setDetune (0.0f);
        // prepare() reached only the voices that existed when it ran, so new ones are given the
        // rate here.
        voice->setCurrentPlaybackSampleRate (deviceSampleRate);
        voices.push_back (std::move (voice));
    }

    const juce::ScopedLock sl (engineLock);
    synthEngine.clearVoices();
    // The signature belongs to the voices just deleted; the new ones have none of the modules'
    // settings yet.
    layerModules.lastModuleSignature = {};

    // The engine takes ownership, so each pointer is released to it.
    for (auto& voice : voices)
        synthEngine.addVoice (voice.release());
}

void AudioModuleManager::addSynthVoice()
{
    auto* voice = new DadiSynthVoice();
    voice->setWaveform (0);
    voice->gain = 0.5f;
    voice->setDetune (0.0f);
    synthEngine.addVoice (voice);
}

void AudioModuleManager::watchTree (const juce::ValueTree& tree)
{
    // Compares identity, not content: two trees are equal only if they refer to the same
    // underlying node.
    if (watchedTree == tree)
        return;

    // Listeners belong to this ValueTree object rather than to the shared data. Removing ours
    // before the assignment below also avoids a redirect callback, which would cause an extra
    // sync.
    if (watchedTree.isValid())
        watchedTree.removeListener (this);

    watchedTree = tree;

    if (watchedTree.isValid())
        watchedTree.addListener (this);
}

void AudioModuleManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    syncUnlessBatched (tree);
}

void AudioModuleManager::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // Passes the added child rather than its parent, because the batching test looks for the
    // SAMPLE type.
    syncUnlessBatched (child);
}

void AudioModuleManager::syncUnlessBatched (const juce::ValueTree& changedTree)
{
    // Each sync reads the whole preset: an import's samples wait for the end of their batch.
    // Any other change (the engine step's synthEnabled) is read at once, and so is what waited.
    if (changedTree.hasType (IDs::SAMPLE))
        if (auto* preset = samplerProcessor.getSelectedPreset();
            preset != nullptr && preset->isSampleBatchOpen())
        {
            // An import that adds 500 samples in one batch thus costs one sync at its end instead
            // of 500.
            syncPendingAfterBatch = true;
            return;
        }

    // The sync below reads the whole preset, including the samples that waited, so nothing is left
    // for the end of the batch.
    syncPendingAfterBatch = false;
    syncFromSelectedPreset();
}

juce::ValueTree AudioModuleManager::getBatchTree() const
{
    auto* preset = samplerProcessor.getSelectedPreset();
    return preset != nullptr ? preset->getState() : juce::ValueTree();
}

void AudioModuleManager::sampleBatchEnded()
{
    // Clears the flag as it reads it, so a batch that deferred nothing costs no sync and one that
    // did costs a single one.
    if (std::exchange (syncPendingAfterBatch, false))
        syncFromSelectedPreset();
}

void AudioModuleManager::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    // Removals are not held back, even while a batch is open.
    syncFromSelectedPreset();
}

void AudioModuleManager::valueTreeRedirected (juce::ValueTree&) { syncFromSelectedPreset(); }

void AudioModuleManager::selectedPresetChanged (int) { syncFromSelectedPreset(); }

void AudioModuleManager::instrumentStateReplaced() { syncFromSelectedPreset(); }
