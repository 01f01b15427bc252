/*
 * Runs the plug-in as a sample and oscillator instrument or, in the effect flavour, as an audio
 * effect, and saves and restores its session for the host. Settings cross to the audio thread
 * through atomics, a request counter and voiceSettings, which an instrument block takes up at its
 * start. That block sends MIDI through the keyboard state, the drum sequencer, the arpeggiator
 * when enabled and the mono filter when it applies; the synthesiser, effects chain, output guard
 * and meters follow. An effect block feeds its input to the same chain behind a gate that waits
 * for signal. prepareToPlay must come first; it sizes the scratch buffers and starts a short mute.
 */
#include "ExportedPluginProcessor.h"

#include "Engine/DadiSynthVoice.h"
#include "ExportedPluginEditor.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SafeReaders.h"
#include "Parameters/TreeValues.h"
#include "ShellFlavour.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

// Room for the MIDI of a busy block, so filtering it never allocates on the audio thread.
constexpr int scratchMidiBytes = 64 * 1024;

// The path is tested before a File is built from it, because juce::File expects an absolute path.
// A folder does not count.
bool isExistingFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

} // namespace

//==============================================================================
juce::AudioProcessor::BusesProperties ExportedPluginProcessor::makeBuses()
{
    if (isEffectShell())
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ExportedPluginProcessor::ExportedPluginProcessor()
    : AudioProcessor (makeBuses())
{
    // The voices get the addresses of the envelope atomics, so a new value reaches them without a
    // call. The atomics must therefore outlive the voices.
    SimpleSamplerVoice::EnvelopeSource envelope;
    envelope.attack = &envelopeAttack;
    envelope.decay = &envelopeDecay;
    envelope.sustain = &envelopeSustain;
    envelope.release = &envelopeRelease;

    // Sample voices first: the mono path plays on voice 0. The effect plays no notes.
    if (! isEffectShell())
    {
        // The synthesiser takes ownership of the voices added to it.
        for (int i = 0; i < numSampleVoices; ++i)
            synthesiser.addVoice (new SimpleSamplerVoice (envelope));

        for (int i = 0; i < numSynthVoices; ++i)
            synthesiser.addVoice (new DadiSynthVoice());
    }

    for (int i = 0; i < laneLength; ++i)
    {
        arpStepPitches[(size_t) i] = 0.0f;
        arpStepVelocities[(size_t) i] = 1.0f;
        arpStepGates[(size_t) i] = 0.5f;
        arpStepProbabilities[(size_t) i] = 1.0f;
        arpStepRatchets[(size_t) i] = 1;
    }

    scratchMidi.ensureSize (scratchMidiBytes);
    // handleMonoNoteOn keeps each note number at most once, so 128 places are enough and adding a
    // note on the audio thread never reallocates.
    monoHeldNotes.reserve (128);

    loadBundleResources();
    loadImagesFromState();
    expansionManager.setExpansionsFolder (prepareExpansionsFolder());
    expansionManager.scanExpansions();

    // The first preset is applied last, once resources, images and expansions have been loaded.
    // Without a valid first preset, none is applied here.
    if (auto firstPreset = getPresetTree (0); firstPreset.isValid())
        applyPreset (firstPreset, 0, "SYSTEM", -1, -1, {});
}

ExportedPluginProcessor::~ExportedPluginProcessor() = default;

const juce::String ExportedPluginProcessor::getName() const { return getPluginName(); }

void ExportedPluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    arpeggiator.prepare (sampleRate, samplesPerBlock);
    arpeggiator.reset();
    fxChain.prepare (sampleRate, samplesPerBlock);

    outputMeters.sampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    outputMeters.reset();

    // A tenth of a second: 4800 samples at 48 kHz. Blocks are muted whole, so with 512 samples
    // each this silences ten of them.
    muteSamplesRemaining = sampleRate > 0.0 ? (int) std::ceil (sampleRate * 0.1) : 0;
    fxActive = false;
    // At least one sample long even for a block size of 0, and two channels wide for the stereo
    // pair that a mono output is mixed from.
    effectScratch.setSize (2, juce::jmax (1, samplesPerBlock), false, false, true);

    scratchMidi.ensureSize (scratchMidiBytes);

    // What was published while no block ran reaches the voices before the first block.
    takeUpVoiceSettingsWhileIdle();
    // Set after everything above is ready; releaseResources clears it before it resets anything.
    blockPrepared = true;
}

void ExportedPluginProcessor::releaseResources()
{
    blockPrepared = false;
    arpeggiator.reset();
    fxChain.reset();
}

bool ExportedPluginProcessor::acceptsMidi() const { return ! isEffectShell(); }

juce::AudioProcessorEditor* ExportedPluginProcessor::createEditor()
{
    return new ExportedPluginEditor (*this);
}

bool ExportedPluginProcessor::hasEditor() const { return true; }

bool ExportedPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! isEffectShell())
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();

    return isEffectLayoutSupported (layouts.getMainInputChannelSet(), layouts.getMainOutputChannelSet());
}

bool ExportedPluginProcessor::isEffectLayoutSupported (const juce::AudioChannelSet& input,
                                                       const juce::AudioChannelSet& output)
{
    const auto isMonoLayout = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono(); };
    const auto isStereoLayout = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::stereo(); };

    // Mono to mono, mono to stereo and stereo to stereo; a stereo input is never folded to mono.
    if (isMonoLayout (input))
        return isMonoLayout (output) || isStereoLayout (output);

    return isStereoLayout (input) && isStereoLayout (output);
}

ExportedPluginProcessor::EnvelopeValuesSnapshot ExportedPluginProcessor::getEnvelope() const noexcept
{
    return { envelopeAttack.load(), envelopeDecay.load(), envelopeSustain.load(), envelopeRelease.load() };
}

ExportedPluginProcessor::ArpValues ExportedPluginProcessor::getArpValues() const noexcept
{
    // Each field is a separate atomic load, so a change made meanwhile may show in some fields and
    // not yet in others.
    ArpValues v;
    v.enabled = arpEnabled.load();
    v.mode = arpMode.load();
    v.rate = arpRate.load();
    v.octaves = arpOctaves.load();
    v.gate = arpGate.load();
    v.swing = arpSwing.load();
    v.steps = arpSteps.load();
    v.pattern = arpPattern.load();
    v.rateSyncMode = arpRateSyncMode.load();
    v.rateSyncDivision = arpRateSyncDivision.load();

    for (size_t i = 0; i < (size_t) laneLength; ++i)
    {
        v.pitches[i] = arpStepPitches[i].load();
        v.velocities[i] = arpStepVelocities[i].load();
        v.gates[i] = arpStepGates[i].load();
        v.probabilities[i] = arpStepProbabilities[i].load();
        v.ratchets[i] = arpStepRatchets[i].load();
    }

    return v;
}

//==============================================================================
// Host state chunk: the runtime drops, and the preset in effect with its control values.

void ExportedPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();

    // A single dropped path counts only while its file exists, but list entries count unchecked;
    // setStateInformation tests each file again on loading.
    const bool hasDrops =
        isExistingFile (runtimeDroppedSamplePath) || runtimeDroppedSamples.getNumChildren() > 0;
    const bool hasPreset = workingPreset.isValid();

    // With nothing to save the block stays empty, and setStateInformation ignores an empty one.
    if (! hasDrops && ! hasPreset)
        return;

    juce::ValueTree root (IDs::KavrinoRuntimeState);
    root.setProperty (IDs::runtimeDroppedSamplePath, runtimeDroppedSamplePath, nullptr);
    root.setProperty (IDs::runtimeDroppedSampleName, runtimeDroppedSampleName, nullptr);

    if (runtimeDroppedSamples.getNumChildren() > 0)
        root.appendChild (runtimeDroppedSamples.createCopy(), nullptr);

    if (hasPreset)
        root.appendChild (makeSessionState(), nullptr);

    if (auto xml = root.createXml())
        copyXmlToBinary (*xml, destData);
}

void ExportedPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A chunk comes from the host's project file: anything JUCE's parser would choke on is refused.
    auto xml = SafeReaders::xmlFromHostChunk (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto root = juce::ValueTree::fromXml (*xml);
    // A tree of another type is ignored and the current state stays as it is.
    if (! root.hasType (IDs::KavrinoRuntimeState))
        return;

    // The preset first: applying it rebuilds the sounds the drops are then added to.
    if (auto session = root.getChildWithName (IDs::KavrinoSessionState); session.isValid())
        restoreSessionState (session);

    // The effect plays no samples: the list is read and dropped, so the next chunk has none.
    if (isEffectShell())
    {
        runtimeDroppedSamples = juce::ValueTree (IDs::RuntimeDroppedSamples);
        return;
    }

    const auto drops = root.getChildWithName (IDs::RuntimeDroppedSamples);

    // The single path below is a fallback for a chunk whose list is missing or empty. It is not
    // tried when a list has entries but their files are gone.
    if (drops.isValid() && drops.getNumChildren() > 0)
    {
        runtimeDroppedSamples = juce::ValueTree (IDs::RuntimeDroppedSamples);

        // Entries are sorted first and loaded after the loop: files without a note go in as one
        // batch, so they are mapped together, and then each bound file goes to its own note.
        juce::Array<juce::File> unbound;
        juce::Array<std::pair<juce::File, int>> bound;

        for (const auto& entry : drops)
        {
            const auto path = entry.getProperty (IDs::path).toString();
            if (! isExistingFile (path))
                continue;

            // A missing note reads as -1 and puts the file among the unbound ones.
            const int note = (int) entry.getProperty (IDs::midiNote, -1);
            if (note < 0)
                unbound.add (juce::File (path));
            else
                bound.add ({ juce::File (path), note });
        }

        if (! unbound.isEmpty())
            restoreRuntimeSampleFiles (unbound);

        for (const auto& [file, note] : bound)
            restoreRuntimeSampleFileForMidiNote (file, note);
    }
    else if (const auto path = root.getProperty (IDs::runtimeDroppedSamplePath).toString();
             isExistingFile (path))
    {
        restoreRuntimeSampleFiles ({ juce::File (path) });
    }
}

void ExportedPluginProcessor::restoreRuntimeSampleFiles (const juce::Array<juce::File>& files)
{
    // The result is dropped, so a file that fails to load does not stop the rest of the restore.
    loadRuntimeSampleFiles (files);
}

void ExportedPluginProcessor::restoreRuntimeSampleFileForMidiNote (const juce::File& file, int midiNote)
{
    loadRuntimeSampleFileForMidiNote (file, midiNote);
}

juce::ValueTree ExportedPluginProcessor::makeSessionState() const
{
    // Records where the preset came from and its control positions, not the preset itself, so
    // restoring needs that source to be available still.
    juce::ValueTree session (IDs::KavrinoSessionState);
    session.setProperty (IDs::presetIndex, currentPresetIndex, nullptr);

    // Absent properties are left out rather than written empty, and restoreSessionState then
    // applies its own defaults, such as -1 for the expansion indices.
    for (const auto& id : { IDs::presetSource, IDs::presetSourceFile, IDs::presetExpansionIndex,
                            IDs::presetExpansionPresetIndex })
        if (workingPreset.hasProperty (id))
            session.setProperty (id, workingPreset.getProperty (id), nullptr);

    if (auto controls = workingPreset.getChildWithName (IDs::KavrinoControlValues); controls.isValid())
        session.appendChild (controls.createCopy(), nullptr);

    return session;
}

void ExportedPluginProcessor::restoreSessionState (const juce::ValueTree& session)
{
    const auto source = session.getProperty (IDs::presetSource).toString();
    const int index = (int) session.getProperty (IDs::presetIndex, -1);
    const auto filePath = session.getProperty (IDs::presetSourceFile).toString();

    bool applied = false;
    const int expansionIndex = (int) session.getProperty (IDs::presetExpansionIndex, -1);
    const int expansionPresetIndex = (int) session.getProperty (IDs::presetExpansionPresetIndex, -1);

    // Only the first route whose condition holds is tried. An expansion preset that fails to load
    // does not fall back to the index, and a user file is considered only when the index is
    // negative.
    if (source == "EXPANSION" && expansionIndex >= 0 && expansionPresetIndex >= 0)
    {
        loadExpansion (expansionIndex);
        applied = loadExpansionPreset (expansionPresetIndex);
    }
    else if (index >= 0)
    {
        if (auto preset = getPresetTree (index); preset.isValid())
            applied = applyPreset (preset, index, source.isNotEmpty() ? source : juce::String ("SYSTEM"), -1,
                                   -1, {});
    }
    else if (source == "USER" && isExistingFile (filePath))
    {
        const juce::File file (filePath);
        if (auto xml = SafeReaders::parseXmlFile (file))
            applied = applyPreset (juce::ValueTree::fromXml (*xml), -1, "USER", -1, -1, file);
    }

    // A preset that is gone keeps what is loaded; its control values would not fit it.
    if (! applied || ! workingPreset.isValid())
        return;

    if (auto controls = session.getChildWithName (IDs::KavrinoControlValues); controls.isValid())
    {
        // The positions the preset brought along are removed before the session's are replayed, so
        // the two sets do not mix.
        if (auto old = workingPreset.getChildWithName (IDs::KavrinoControlValues); old.isValid())
            workingPreset.removeChild (old, nullptr);

        // Each recorded position goes through the routing again, so the sound follows it too.
        for (const auto& control : controls)
        {
            const auto id = control.getProperty (IDs::id).toString();

            if (id.isNotEmpty() && control.hasProperty (IDs::value))
                setControlValue (id, (float) (double) control.getProperty (IDs::value));
        }
    }
}

//==============================================================================
// Block processing.

void ExportedPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // Any link of this chain may be missing; the tempo last received then stays in use.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
            {
                // The chain derives a synced delay time from the stored tempo at its next block.
                if (*bpm > 0.0)
                    fxChain.setTempo (*bpm);
                hostBpm.store (*bpm);
                arpeggiator.setBpm (*bpm);
            }

    if (isEffectShell())
    {
        // Branches off after the tempo update, so synced delay times follow the host in the effect
        // too.
        processEffectBlock (buffer, midi);
        return;
    }

    // Done before the mute check, so settings and resets published during the mute are not held
    // back until it ends.
    takeUpBlockRequests();

    if (muteSamplesRemaining > 0)
    {
        // Counted in samples but applied to whole blocks: with 100 samples left, a block of 512 is
        // still silent throughout.
        muteSamplesRemaining = juce::jmax (0, muteSamplesRemaining - numSamples);
        handleMidiDuringMute (buffer, midi);
        buffer.clear();
        silenceMeters();
        return;
    }

    // The synthesiser adds to the buffer, so whatever the host left in it has to go first.
    buffer.clear();
    // The last argument merges notes played on the on-screen keyboard into the MIDI, so the stages
    // below treat them like the host's notes.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    processDrumSequencer (midi, numSamples);

    if (arpEnabled.load())
    {
        pushArpeggiatorSettings();
        arpeggiator.processBlock (midi, numSamples);
    }

    const int mode = synthMode.load();
    // In modes 0 and 2 one note sounds at a time. The filter plays them on sample voice 0, so it
    // is bypassed while the oscillator synth is active.
    if ((mode == 0 || mode == 2) && ! isOscillatorSynthActive())
        filterMonoNotes (midi);

    synthesiser.renderNextBlock (buffer, midi, 0, numSamples);

    fxChain.process (buffer);

    // The guard reports non-finite samples. These may also sit in the chain's delay lines and
    // would return in later blocks if it were not reset.
    if (applyOutputGuard (buffer))
        fxChain.reset();
    updateOutputMeters (buffer);
}

void ExportedPluginProcessor::takeUpBlockRequests() noexcept
{
    // The message thread holds the synthesiser's lock only while it writes the voices itself
    // (no block can run then, unless a host ignores the suspension): never wait for it here.
    if (const juce::ScopedTryLock lock (synthesiser.getLock()); lock.isLocked())
        voiceSettings.takeUp (synthesiser);

    // A counter rather than a flag: several requests between two blocks become one reset, and the
    // message thread has nothing to clear.
    if (const int requests = monoResetRequests.load(); requests != monoResetsSeen)
    {
        monoResetsSeen = requests;
        resetMonoNoteStack();
    }
}

void ExportedPluginProcessor::processEffectBlock (juce::AudioBuffer<float>& buffer,
                                                  juce::MidiBuffer& midi) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (muteSamplesRemaining > 0)
    {
        muteSamplesRemaining = juce::jmax (0, muteSamplesRemaining - numSamples);
        buffer.clear();
        silenceMeters();
        return;
    }

    // MIDI only keeps the keyboard state current; it never reaches the sound.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    // Limited to the channels the buffer has, so the bus layout can never lead to a channel that
    // is not there.
    const int inputs = juce::jlimit (0, numChannels, getTotalNumInputChannels());
    const int outputs = juce::jlimit (0, numChannels, getTotalNumOutputChannels());

    // Channels beyond the inputs may hold leftovers from the host and must not reach the chain.
    for (int ch = inputs; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    // Only input channels are measured, and a buffer already marked as cleared is not scanned. The
    // threshold below, 1.0e-7, is -140 dB relative to full scale.
    float inputPeak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int ch = 0; ch < inputs; ++ch)
            inputPeak = juce::jmax (inputPeak, buffer.getMagnitude (ch, 0, numSamples));

    // Until input arrives the chain stays reset, so delays and reverbs start from silence; once
    // running it keeps running through silence, so tails ring out.
    if (! fxActive && inputPeak <= 1.0e-7f)
    {
        fxChain.reset();
        buffer.clear();
        updateOutputMeters (buffer);
        return;
    }

    fxActive = true;

    if (outputs == 1)
    {
        // The chain is a stereo chain: a mono output hears the average of its two sides.
        const bool hasSecondInput = inputs >= 2 && numChannels >= 2;
        // A block may be longer than announced, so it is cut to the scratch size: 1200 samples
        // with room for 512 run as 512, 512 and 176. The floor of 1 keeps the loop advancing.
        const int chunkLength = juce::jmax (1, effectScratch.getNumSamples());

        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const int length = juce::jmin (chunkLength, numSamples - start);
            // Refers to the memory of effectScratch, so no sample storage is allocated per chunk.
            juce::AudioBuffer<float> pair (effectScratch.getArrayOfWritePointers(), 2, length);

            pair.copyFrom (0, 0, buffer, 0, start, length);
            pair.copyFrom (1, 0, buffer, hasSecondInput ? 1 : 0, start, length);
            fxChain.process (pair);

            // Half of each side: 0.8 on the left and 0.4 on the right give 0.6, and equal sides
            // keep their level.
            buffer.copyFrom (0, start, pair.getReadPointer (0), length, 0.5f);
            buffer.addFrom (0, start, pair, 1, 0, length, 0.5f);
        }
    }
    else
    {
        // A mono input is doubled first, so the chain gets the same signal on both sides.
        if (inputs == 1 && numChannels > 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

        fxChain.process (buffer);

        for (int ch = outputs; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);
    }

    if (applyOutputGuard (buffer))
    {
        // Closing the gate as well makes the effect wait for input again, as it does after
        // prepareToPlay.
        fxChain.reset();
        fxActive = false;
    }

    updateOutputMeters (buffer);
}

void ExportedPluginProcessor::handleMidiDuringMute (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    // The start is silent and new notes are dropped, but whatever ends a note still gets through,
    // so no note hangs once the sound comes back.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    const auto keepOnlyEndings = [this] (juce::MidiBuffer& events)
    {
        // The scratch buffer is shared with filterMonoNotes. That works because the two run one
        // after the other and each starts by clearing it.
        scratchMidi.clear();
        for (const auto metadata : events)
        {
            const auto message = metadata.getMessage();
            // Releasing the sustain pedal counts as an ending because it lets go of notes whose
            // keys are already up.
            const bool ends = message.isNoteOff() || message.isAllNotesOff() || message.isAllSoundOff() ||
                              message.isSustainPedalOff();
            if (ends)
                scratchMidi.addEvent (message, metadata.samplePosition);
        }
        events.clear();
        // A length of -1 copies every event from sample 0 on, with positions unchanged.
        events.addEvents (scratchMidi, 0, -1, 0);
    };

    keepOnlyEndings (midi);

    if (midi.isEmpty())
        return;

    if (arpEnabled.load())
    {
        // The arpeggiator has to hear the endings to drop its held notes, but it may also emit new
        // ones, so its output is filtered again.
        arpeggiator.processBlock (midi, numSamples);
        keepOnlyEndings (midi);
    }

    const int mode = synthMode.load();
    if ((mode == 0 || mode == 2) && ! isOscillatorSynthActive())
        filterMonoNotes (midi);

    // Rendered only so the voices take their note-offs; the caller clears the block.
    synthesiser.renderNextBlock (buffer, midi, 0, numSamples);
}

void ExportedPluginProcessor::pushArpeggiatorSettings() noexcept
{
    arpeggiator.setMode (arpMode.load());
    arpeggiator.setRate (arpRate.load());
    arpeggiator.setOctaves (arpOctaves.load());
    arpeggiator.setGate (arpGate.load());
    arpeggiator.setSwing (arpSwing.load());
    arpeggiator.setNumSteps (arpSteps.load());
    arpeggiator.setPattern (arpPattern.load());
    arpeggiator.setRateSyncMode (arpRateSyncMode.load());
    arpeggiator.setRateSyncDivision (arpRateSyncDivision.load());

    // Fixed-size arrays on the stack gather the lanes, so the hand-over allocates nothing on the
    // audio thread.
    std::array<float, laneLength> pitches, velocities, gates, probabilities;
    std::array<int, laneLength> ratchets;

    for (size_t i = 0; i < (size_t) laneLength; ++i)
    {
        pitches[i] = arpStepPitches[i].load();
        velocities[i] = arpStepVelocities[i].load();
        gates[i] = arpStepGates[i].load();
        probabilities[i] = arpStepProbabilities[i].load();
        ratchets[i] = arpStepRatchets[i].load();
    }

    arpeggiator.setStepPitches (pitches);
    arpeggiator.setStepVelocities (velocities);
    arpeggiator.setStepGates (gates);
    arpeggiator.setStepProbabilities (probabilities);
    arpeggiator.setStepRatchets (ratchets);
}

bool ExportedPluginProcessor::isOscillatorSynthActive() const
{
    // A preset that asks for the synth settles the matter without taking the lock or looking at
    // the sounds.
    if (workingPresetWantsSynth.load())
        return true;

    // The synthesiser's own lock guards its sound list; the message thread holds it only while
    // it adds or removes a sound.
    const juce::ScopedLock lock (synthesiser.getLock());

    // A single sample sound outweighs any number of synth sounds, and an empty list gives false.
    bool hasSynthSound = false;
    for (int i = 0; i < synthesiser.getNumSounds(); ++i)
    {
        auto* sound = synthesiser.getSound (i).get();
        if (dynamic_cast<SimpleSamplerSound*> (sound) != nullptr)
            return false;

        hasSynthSound = hasSynthSound || dynamic_cast<DadiSynthSound*> (sound) != nullptr;
    }

    return hasSynthSound;
}

bool ExportedPluginProcessor::presetWantsOscillatorSynth (const juce::ValueTree& preset)
{
    if (! preset.isValid())
        return false;

    // A setting on the preset itself decides alone: with synthEnabled false there, an enabled OSC
    // deeper in the tree is not looked for.
    if (preset.hasProperty (IDs::synthEnabled))
        return (bool) preset.getProperty (IDs::synthEnabled);

    // A std::function because the search calls itself; it goes through the children at every depth
    // and stops at the first enabled OSC.
    const std::function<bool (const juce::ValueTree&)> anyEnabledOsc = [&] (const juce::ValueTree& node)
    {
        for (const auto& child : node)
        {
            if (hasTypeIgnoringCase (child, IDs::OSC) && (bool) child.getProperty (IDs::synthEnabled, false))
                return true;

            if (anyEnabledOsc (child))
                return true;
        }
        return false;
    };

    return anyEnabledOsc (preset);
}

void ExportedPluginProcessor::filterMonoNotes (juce::MidiBuffer& midi)
{
    // The noteOn and noteOff calls made below take this lock again, which works because a
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock lock (synthesiser.getLock());

    scratchMidi.clear();
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        // Note events are acted on here and not copied, so renderNextBlock does not play them a
        // second time. A note-on with velocity 0 counts as a note-off.
        if (message.isNoteOn())
            handleMonoNoteOn (message.getChannel(), message.getNoteNumber(), message.getFloatVelocity());
        else if (message.isNoteOff())
            handleMonoNoteOff (message.getChannel(), message.getNoteNumber(), message.getFloatVelocity(),
                               true);
        else
            scratchMidi.addEvent (message, metadata.samplePosition);
    }

    // Never larger than what came in, so the host's buffer takes it back without growing.
    midi.clear();
    midi.addEvents (scratchMidi, 0, -1, 0);
}

namespace
{
// The first match in list order wins. The caller must hold the synthesiser's lock, and the pointer
// should not be kept beyond it, since it does not share ownership of the sound.
SimpleSamplerSound* findSampleSound (juce::Synthesiser& synth, int note, int channel)
{
    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<SimpleSamplerSound*> (synth.getSound (i).get()))
            if (sound->appliesToNote (note) && sound->appliesToChannel (channel))
                return sound;

    return nullptr;
}

void removeNote (std::vector<int>& notes, int note)
{
    notes.erase (std::remove (notes.begin(), notes.end(), note), notes.end());
}
} // namespace

void ExportedPluginProcessor::handleMonoNoteOn (int channel, int note, float velocity)
{
    monoLastChannel = channel;
    // Pressing a held note again moves it to the end: with 60 and 64 held, another 60 leaves 64,
    // 60. The end of the list is the note to return to.
    removeNote (monoHeldNotes, note);
    monoHeldNotes.push_back (note); // reserved for all 128 notes

    auto* sound = findSampleSound (synthesiser, note, channel);
    if (sound == nullptr)
        return;

    auto* voice = dynamic_cast<SimpleSamplerVoice*> (synthesiser.getVoice (0));
    if (voice == nullptr)
        return;

    // The first note of a phrase starts through the synthesiser; later ones redirect the sounding
    // voice 0, so no second voice starts.
    if (monoCurrentNote < 0)
    {
        synthesiser.noteOn (channel, note, velocity);
        monoPhraseStartNote = note;
    }
    else
    {
        // Mode 2 passes the set glide time, mode 0 a glide time of 0.
        const bool legato = synthMode.load() == 2;
        voice->glideToNote (note, velocity, sound, 8192, legato ? glideTime.load() : 0.0f, ! legato);
    }

    monoCurrentNote = note;
}

// Press 60, then 64. Releasing 64 first goes back to 60, and releasing 60 then ends the phrase.
// Releasing 60 first changes only the list; releasing 64 then empties it, and the note-off is also
// sent for 60, under which the voice was started.
void ExportedPluginProcessor::handleMonoNoteOff (int channel, int note, float velocity, bool allowTailOff)
{
    removeNote (monoHeldNotes, note);

    auto* voice = dynamic_cast<SimpleSamplerVoice*> (synthesiser.getVoice (0));
    if (voice == nullptr)
        return;

    if (monoHeldNotes.empty())
    {
        // A glide does not change the note the synthesiser thinks a voice plays, so the phrase
        // also ends under the note it started with and the one voice 0 was started on.
        synthesiser.noteOff (channel, note, velocity, allowTailOff);
        for (const int started : { monoPhraseStartNote, voice->getCurrentlyPlayingNote() })
            if (started >= 0 && started != note)
                synthesiser.noteOff (channel, started, velocity, allowTailOff);

        monoCurrentNote = -1;
        monoPhraseStartNote = -1;
        return;
    }

    // Letting go of a held key that is not sounding changes nothing audible.
    if (note != monoCurrentNote)
        return;

    // The most recently pressed key still held takes over. It plays at full velocity because the
    // list stores note numbers only.
    const int target = monoHeldNotes.back();
    if (auto* sound = findSampleSound (synthesiser, target, channel))
    {
        const bool legato = synthMode.load() == 2;
        voice->glideToNote (target, 1.0f, sound, 8192, legato ? glideTime.load() : 0.0f, ! legato);
    }

    // Set even when no sound covers the target, so its release is still recognised as that of the
    // current note.
    monoCurrentNote = target;
}

bool ExportedPluginProcessor::applyOutputGuard (juce::AudioBuffer<float>& buffer) noexcept
{
    bool anyNonFinite = false;
    float peak = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                anyNonFinite = true;
            }
            else
            {
                peak = juce::jmax (peak, std::abs (samples[i]));
            }
        }
    }

    // One non-finite sample silences the whole block. Otherwise a peak above 0.98 scales all
    // channels alike, which keeps their balance: a peak of 1.96 halves the block.
    if (anyNonFinite)
        buffer.clear();
    else if (peak > 0.98f)
        buffer.applyGain (0.98f / peak);

    return anyNonFinite;
}

void ExportedPluginProcessor::silenceMeters() noexcept
{
    // Used for muted blocks, which skip updateOutputMeters; without it the last levels would stay
    // on show.
    outputMeters.reset();
    outputLevelLeft.store (-96.0f);
    outputLevelRight.store (-96.0f);
}

void ExportedPluginProcessor::updateOutputMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    outputMeters.measureBlock (buffer);
    outputLevelLeft.store (outputMeters.channels[0].heldPeakDb);
    // A one-channel buffer shows its level on both sides.
    outputLevelRight.store (buffer.getNumChannels() > 1 ? outputMeters.channels[1].heldPeakDb
                                                        : outputMeters.channels[0].heldPeakDb);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ExportedPluginProcessor(); }

//==============================================================================
// Control values: the map holds the table.

void ExportedPluginProcessor::setControlValue (const juce::String& id, float value)
{
    controlMap.setControlValue (id, value);
}

float ExportedPluginProcessor::getControlValue (const juce::String& id) const
{
    return getControlValue (id, 0.0f);
}

float ExportedPluginProcessor::getControlValue (const juce::String& id, float defaultValue) const
{
    return controlMap.getControlValue (id, defaultValue);
}

float ExportedPluginProcessor::getOutputMeterLevel (const juce::String& sourceName) const noexcept
{
    // Any name other than exactly "R Out" reads the left level.
    return sourceName == "R Out" ? outputLevelRight.load() : outputLevelLeft.load();
}
