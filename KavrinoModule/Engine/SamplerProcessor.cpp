/*
 * Plays a preset's samples and runs the result through an effect chain. Decoding happens outside
 * the synthesiser's lock, and finished sounds are swapped in under it; parameter callbacks either
 * update the sounds at once or raise flags. processBlock takes a snapshot of the preset, sets the
 * chain from it, renders the voices and applies the effects. A timer does the work that allocates
 * or frees, such as rebuilding voices and removing queued sounds. Sounds are looked up by layer
 * and sample id in soundMap, which must stay in step with the synthesiser's own list.
 */
#include "SamplerProcessor.h"

#include "FXChainUpdater.h"
#include "Parameters/DeferredRelease.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/SampleFileLocation.h"
#include "SampleSoundBuilder.h"
#include "System/SafeAudioOpener.h"

#include <algorithm>
#include <cmath>

namespace
{
void trace (const juce::String& text) { appendSamplerReloadTrace (text); }

// The reload's trace lines, made while the files decode and written after in one go, in their
// order and with the times they were made: the lines of the reading step are held until the
// lines of the decoding before them are in.
class HeldTraces
{
public:
    void hold (const juce::String& text) { held.emplace_back (text, juce::Time::getCurrentTime()); }

    size_t numHeld() const noexcept { return held.size(); }

    void releaseUpTo (size_t end)
    {
        for (; released < end; ++released)
            reload.push_back (held[released]);
    }

    void add (const juce::String& text) { reload.emplace_back (text, juce::Time::getCurrentTime()); }

    // These lines go to a separate trace, which write appends after the reload's lines.
    void addLoading (const juce::String& text) { loading.emplace_back (text, juce::Time::getCurrentTime()); }

    void write()
    {
        releaseUpTo (held.size());
        appendSamplerReloadTraces (reload);
        appendSampleLoadingTraces (loading);
    }

private:
    std::vector<TraceLine> held, reload, loading;
    size_t released = 0;
};

juce::String boolText (bool value) { return value ? "true" : "false"; }

// Files of one byte or less are placeholders, not audio.
bool isUsableFile (const juce::File& file) { return file.existsAsFile() && file.getSize() > 1; }

float decibelsToGain (float decibels) noexcept { return FXChainUpdater::decibelsToGain (decibels); }

constexpr double soundAttackSeconds = 0.1;
constexpr double soundReleaseSeconds = 0.1;
constexpr double maximumSoundSeconds = 10.0;
// Added on top of the sampler's own voices while the preset's synth oscillator is enabled.
constexpr int numSynthLayerVoices = 8;
constexpr int timerIntervalMs = 100;
} // namespace

//==============================================================================
SamplerProcessor::SamplerProcessor (juce::ValueTree instrumentTree)
    : state (instrumentTree)
    , instrumentParameters (instrumentTree)
{
    // An empty instrument gets one preset, so that the reload below has something to read.
    if (instrumentParameters.getNumPresets() == 0)
        instrumentParameters.addPreset ("Default");

    reloadSamples();

    // Registered after the first load, so the preset added above can't call back into a processor
    // still being built.
    instrumentParameters.addListener (this);
    registerWithSelectedPreset();
    startTimer (timerIntervalMs);
}

SamplerProcessor::~SamplerProcessor()
{
    {
        // Sounds, voices and the map are emptied in one locked step, so the map doesn't go on
        // naming sounds the synthesiser has let go.
        const juce::ScopedLock sl (synthesiser.getLock());
        synthesiser.clearSounds();
        synthesiser.clearVoices();
        soundMap.clear();
    }

    stopTimer();

    // Presets waiting for deferred release may still hold this listener.
    instrumentParameters.removeListener (this);

    for (auto* preset : instrumentParameters.getPresets())
        preset->removeListener (this);

    for (auto* sample : instrumentParameters.getAllSamples())
        sample->removeListener (this);
}

//==============================================================================
bool SamplerProcessor::consume (std::atomic<bool>& flag) noexcept
{
    // Tests and clears the flag in one atomic step, so a raise that falls between a separate test
    // and clear can't be lost. A second call without a new raise returns false.
    auto expected = true;
    return flag.compare_exchange_strong (expected, false);
}

// Rebuilds the registration from nothing: the listener comes off every preset and sample and goes
// back on the selected preset and its samples. Run it after each change of selection, or the old
// preset's callbacks would have their positions looked up in the new one.
void SamplerProcessor::registerWithSelectedPreset()
{
    // Only the selected preset and its samples may call back: their positions are read against it.
    for (auto* preset : instrumentParameters.getPresets())
        preset->removeListener (this);

    for (auto* sample : instrumentParameters.getAllSamples())
        sample->removeListener (this);

    auto* preset = getSelectedPreset();

    if (preset == nullptr)
        return;

    preset->addListener (this);

    for (int L = 0; L < preset->getNumLayers(); ++L)
        if (auto* layer = preset->getLayer (L))
            for (int i = 0; i < layer->getNumSamples(); ++i)
                if (auto* sample = layer->getSample (i))
                    sample->addListener (this);
}

void SamplerProcessor::addMissingPitchShift (LayerParameters& layer)
{
    // The sound refresh reads the cache; the property is completed here.
    auto& layerTree = layer.getState();

    // Written only when absent, so a stored pitch shift is kept. The null undo manager keeps this
    // repair out of the undo history.
    if (! layerTree.hasProperty (IDs::pitchShift))
        layerTree.setProperty (IDs::pitchShift, 0.0, nullptr);
}

// Keeps a counted reference to a sound that is leaving the synthesiser. Without it a voice on the
// audio thread could drop the last reference and free the audio there; this way
// releaseRetiredSounds does the freeing.
void SamplerProcessor::retireSound (juce::SynthesiserSound::Ptr sound)
{
    if (sound != nullptr)
        retiredSounds.push_back (std::move (sound));
}

void SamplerProcessor::releaseRetiredSounds()
{
    // Only this list still holds a sound with a count of 1: no voice plays it any more.
    retiredSounds.erase (std::remove_if (retiredSounds.begin(), retiredSounds.end(),
                                         [] (const juce::SynthesiserSound::Ptr& s)
                                         { return s->getReferenceCount() <= 1; }),
                         retiredSounds.end());
}

// Closes the gap after a removal: of sounds 0, 1 and 2 with 1 removed, the old 2 becomes 1. Sounds
// of another type take up a position but get no number. removeQueuedSounds calls this with the
// lock held.
void SamplerProcessor::renumberSounds() noexcept
{
    for (int i = 0; i < synthesiser.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<KavrinoSound*> (synthesiser.getSound (i).get()))
            sound->setIndex (i);
}

//==============================================================================
void SamplerProcessor::loadPreset (juce::ValueTree tree)
{
    // Cleared first, so that a reload during an open batch can't take the shortcut in
    // reloadSamples and keep the former state's sounds.
    soundsCurrentInBatch = false;
    state = tree;

    if (tree.hasType (IDs::PRESET))
    {
        // A bare preset is wrapped in a new instrument tree. A copy is appended because a
        // ValueTree node can have only one parent, and the caller's tree may already have one.
        juce::ValueTree instrument (IDs::INSTRUMENT);
        instrument.appendChild (tree.createCopy(), nullptr);
        instrumentParameters.setState (instrument);
    }
    else
    {
        instrumentParameters.setState (tree);
    }

    // Read back because, for a bare preset, the state is the wrapping instrument and not the tree
    // passed in.
    state = instrumentParameters.getState();
    registerWithSelectedPreset();

    juce::Logger::writeToLog ("SamplerProcessor::loadPreset: state valid=" + boolText (state.isValid()) +
                              " type=" + state.getType().toString());

    // The chain and the voices follow later through these flags, while the sounds' settings are
    // updated at once.
    raise (chainRefreshPending);
    raise (voiceCountDirty);
    raise (voiceSettingsDirty);
    updateSoundParameters();
}

// Reloads in steps: the old sounds are retired, the sources are read from the preset, the files
// are decoded without the lock, and the finished sounds are added in one locked pass. Blocks
// rendered in between find no sampler sounds but don't wait for the decoding.
void SamplerProcessor::reloadSamples()
{
    // A batch's owner may reload several times; when nothing has changed since the last reload,
    // decoding the same files again is skipped. Callbacks such as sampleAdded and
    // samplePropertyChanged clear soundsCurrentInBatch, so a new callback that affects the loaded
    // sounds must clear it too.
    if (auto* current = getSelectedPreset();
        soundsCurrentInBatch && current != nullptr && current->isSampleBatchOpen())
    {
        trace ("reloadSamples kept: nothing changed since the batch's last reload");
        return;
    }

    trace ("reloadSamples begin");

    // A full reload reads every sample, those a batch has held back too.
    batchNeedsReload = false;
    batchNeedsSoundUpdate = false;

    {
        const juce::ScopedLock sl (synthesiser.getLock());

        // Each sound is retired before the list is cleared, so clearSounds can't drop the last
        // reference to one.
        for (int i = 0; i < synthesiser.getNumSounds(); ++i)
            retireSound (synthesiser.getSound (i));

        synthesiser.clearSounds();
        soundMap.clear();
    }

    trace ("reloadSamples cleared sounds");

    auto* preset = getSelectedPreset();

    if (preset == nullptr)
    {
        trace ("reloadSamples no preset");
        return;
    }

    const auto numLayers = preset->getNumLayers();
    trace ("reloadSamples preset layers=" + juce::String (numLayers));

    // What each sound needs is read here; the files are decoded outside the lock, on several
    // threads, and the list takes the sounds all at once below.
    std::vector<SampleSoundSource> sources;
    // positions and tracesBefore run parallel to sources, with one entry per source.
    // tracesBefore[n] is the number of held lines made before source n's decoding lines, so the
    // three must be appended together.
    std::vector<juce::String> positions;
    std::vector<size_t> tracesBefore;
    HeldTraces held;

    for (int L = 0; L < numLayers; ++L)
    {
        held.hold ("reloadSamples layer begin index=" + juce::String (L));
        auto* layer = preset->getLayer (L);

        if (layer == nullptr)
        {
            held.hold ("reloadSamples null layer index=" + juce::String (L));
            continue;
        }

        addMissingPitchShift (*layer);

        const auto numSamples = layer->getNumSamples();
        held.hold ("reloadSamples layer samples=" + juce::String (numSamples) +
                   " layerID=" + juce::String (layer->getLayerID()));

        for (int i = 0; i < numSamples; ++i)
        {
            const auto position = " layer=" + juce::String (L) + " sample=" + juce::String (i);
            held.hold ("reloadSamples sample begin" + position);
            auto* sample = layer->getSample (i);

            if (sample == nullptr)
            {
                held.hold ("reloadSamples null sample" + position);
                continue;
            }

            sample->addListener (this);
            held.hold ("reloadSamples listener added" + position);

            held.hold ("reloadSamples raw path read begin");
            const auto path = sample->getSampleFilePath().trim();
            held.hold ("reloadSamples raw path read done path=" + path);

            auto file = sampleFileFromStoredPath (path);

            if (path.isEmpty() || ! isUsableFile (file))
                continue;

            if (resolveMissingSamples.load())
            {
                held.hold ("reloadSamples resolve sample audio file begin");
                const auto resolved = locateSampleFile (*sample);
                held.hold ("reloadSamples resolve sample audio file done path=" + resolved.getFullPathName());

                if (isUsableFile (resolved))
                    file = resolved;
            }

            // A property missing from the tree reads as a void var, which converts to false for
            // the reversed flag and 0 for the round-robin group.
            const auto& sampleTree = sample->getState();
            sources.push_back ({ file,
                                 sample->getSampleName(),
                                 { layer->getLayerID(), sample->getSampleID() },
                                 sample->getKeyRange(),
                                 sample->getVelocityRange(),
                                 sample->getRootNote(),
                                 (bool) sampleTree.getProperty (IDs::sampleReversed),
                                 (int) sampleTree.getProperty (IDs::rrGroup) });
            positions.push_back (position);
            tracesBefore.push_back (held.numHeld());
        }
    }

    // The result has one entry per source in the same order, so decoded[n] belongs to sources[n]
    // and to positions[n]; a null entry marks a file that gave no sound.
    const auto decoded =
        buildSampleSounds (sources, { soundAttackSeconds, soundReleaseSeconds, maximumSoundSeconds });

    std::vector<std::pair<KavrinoSound::Ptr, SoundKey>> built;

    for (size_t n = 0; n < sources.size(); ++n)
    {
        const auto& source = sources[n];
        const auto& sound = decoded[n];

        // The reading step's lines up to this source come first, then its decoding lines, so the
        // trace reads as if each file had been decoded where it was found.
        held.releaseUpTo (tracesBefore[n]);
        held.add ("reloadSamples input stream created path=" + source.file.getFullPathName());
        held.add ("reloadSamples create reader begin" + positions[n]);
        held.add ("reloadSamples create reader done ok=" + boolText (sound != nullptr));

        held.addLoading ("Sample Loading: " + source.name + " ID: " + "0" +
                         (sound != nullptr ? " - SUCCESS" : " - FAILED"));

        if (sound == nullptr)
            continue;

        // The index counts loaded sounds, not sources: if the second of three fails, the first and
        // third get 0 and 1. These match the positions in the synthesiser's list, which was
        // emptied above and is filled in this order.
        sound->setIndex ((int) built.size());
        built.emplace_back (sound, source.key);
    }

    held.write();

    {
        // The lock is taken once for the whole list, so a block finds either none of the new
        // sounds or all of them.
        const juce::ScopedLock sl (synthesiser.getLock());

        for (auto& entry : built)
        {
            synthesiser.addSound (entry.first.get());
            registerLoadedSound (entry.first.get(), entry.second);
        }
    }

    trace ("reloadSamples updateSampleSettings begin");
    // Gives the new sounds their playback and loop ranges, gain, pan and envelope shares, which
    // makeSampleSound does not pass on.
    updateSoundParameters();
    trace ("reloadSamples updateSampleSettings done");

    {
        // The synth layer's sound is added last, so the sampler sounds keep the positions from 0
        // that match their indices.
        juce::SynthesiserSound::Ptr synthSound = new KavrinoSynthSound();
        const juce::ScopedLock sl (synthesiser.getLock());
        synthesiser.addSound (synthSound);
    }

    // The shortcut at the top is armed only while a batch is open; outside one, each call reloads
    // in full.
    soundsCurrentInBatch = preset->isSampleBatchOpen();
    trace ("reloadSamples end");
}

// Adds the sound of one file to those already loaded, for a sample that exists at the given
// position. The reader is opened and the sample looked up before anything changes, so a bad file
// or position leaves the processor as it was. The length, playback range and loop are written
// afterwards.
void SamplerProcessor::loadSample (const juce::File& file, int layerIndex, int samplePosition)
{
    if (file.getFullPathName().isEmpty())
        return;

    auto reader = SafeAudioOpener::openFile (file);

    if (reader == nullptr)
        return;

    auto* preset = getSelectedPreset();
    auto* layer = preset != nullptr ? preset->getLayer (layerIndex) : nullptr;
    auto* sample = layer != nullptr ? layer->getSample (samplePosition) : nullptr;

    if (sample == nullptr)
        return;

    sample->addListener (this);
    addMissingPitchShift (*layer);

    const SoundKey key{ layer->getLayerID(), sample->getSampleID() };
    auto& sampleTree = sample->getState();
    const auto length = (int) reader->lengthInSamples;

    // A single load names the sound by its file; a reload names it by the sample.
    const auto sound = makeSampleSound (
        { file, file.getFileNameWithoutExtension(), key, sample->getKeyRange(), sample->getVelocityRange(),
          sample->getRootNote(), (bool) sampleTree.getProperty (IDs::sampleReversed),
          (int) sampleTree.getProperty (IDs::rrGroup) },
        *reader, { soundAttackSeconds, soundReleaseSeconds, maximumSoundSeconds });

    {
        const juce::ScopedLock sl (synthesiser.getLock());
        // Taken before the sound is added, so it equals the position the sound will get: with four
        // sounds in the list it becomes 4.
        sound->setIndex (synthesiser.getNumSounds());
        synthesiser.addSound (sound.get());
        registerLoadedSound (sound.get(), key);
    }

    // Closes the file before it is opened again below for its loop points; the length was taken
    // from this reader earlier.
    reader.reset();

    auto* undoManager = KUndoManager::getInstance();

    // A sample an undo step puts back brings its length and ranges, and the history takes no
    // new steps while it replays one.
    if (undoManager != nullptr && undoManager->isPerformingUndoRedo())
        return;

    // The length is named as one undo transaction, and the two ends of the playback range as
    // another.
    beginUndoTransaction ("Set Sample Length");
    sampleTree.setProperty (IDs::sampleLength, length, undoManager);
    beginUndoTransaction ("Set Playback Range");
    // The end is at least 1, so a file of no samples still gets the range 0..1.
    sampleTree.setProperty (IDs::sampleEnd, juce::jmax (length, 1), undoManager);
    sampleTree.setProperty (IDs::sampleStart, 0, undoManager);

    auto loopReader = SafeAudioOpener::openFile (file);

    if (loopReader == nullptr)
        return;

    const auto& metadata = loopReader->metadataValues;

    if (metadata.containsKey ("Loop0Start") && metadata.containsKey ("Loop0End"))
    {
        const auto start = (int) metadata.getValue ("Loop0Start", "0").getDoubleValue();
        const auto end =
            (int) metadata.getValue ("Loop0End", juce::String (loopReader->lengthInSamples)).getDoubleValue();
        // Range's constructor raises an end that lies below its start. Lowering the start first
        // keeps the file's end instead: a start of 900 with an end of 500 gives the empty loop
        // 500..500 and not 900..900.
        sample->setLoopRange ({ juce::jmin (start, end), end });
    }
    else
    {
        // Without both loop points in the file, the loop spans the whole sample.
        sample->setLoopRange ({ 0, juce::jmax (length, 0) });
    }
}

//==============================================================================
void SamplerProcessor::prepareToPlay (double newSampleRate, int newBlockSize, int numInputChannels,
                                      int numOutputChannels)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    inputChannels = numInputChannels;
    outputChannels = numOutputChannels;

    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    arpeggiator.prepare (sampleRate, blockSize);

    // The count comes before the settings, because a rebuild creates voices that have not yet been
    // given the preset's settings.
    updateNumVoices();
    updateVoices();

    chain.get<FXChain::driveShaperIndex>().functionToUse = FXChain::driveCurve;
    // The sample engine's output gain glides.
    chain.get<FXChain::outputGainIndex>().setRampDurationSeconds (0.09);
    chain.setBypassed<FXChain::limiterIndex> (false);
    chain.reset();
    // Both values are cast to unsigned, so a negative one is held at 0 here; otherwise it would
    // wrap round to a huge size.
    chain.prepare ({ sampleRate, (juce::uint32) juce::jmax (0, blockSize),
                     (juce::uint32) juce::jmax (0, outputChannels) });
    chain.setBypassed<FXChain::driveInputIndex> (true);
    chain.setBypassed<FXChain::driveShaperIndex> (true);
    chain.setBypassed<FXChain::driveOutputIndex> (true);

    creativeFX.prepare (sampleRate, outputChannels);

    // Turns the ramp time into a whole number of samples, rounded down, so the glide lasts about
    // as long at any sample rate.
    filterGlide.cutoff.reset ((int) std::floor (sampleRate * cutoffRampSeconds));

    // Makes the next block set the filter and the output gain afresh, even when the preset's
    // values have not moved since the last one.
    raise (chainRefreshPending);
    updateSoundParameters();
}

// Within a block the snapshot sets the chain, the arpeggiator rewrites the MIDI, the voices render
// from it, and the chain and the two creative passes then work on the audio in place. The chain
// and the creative passes share one snapshot, so a preset edited in mid-block can't reach them in
// two different states.
void SamplerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    const DeferredRelease::ScopedAudioRead audioRead;
    const juce::ScopedNoDenormals noDenormals;
    // Tells timerCallback to put its work off. It is set after the early return for a buffer
    // without channels, so that path can't leave it raised.
    processing.store (true);

    const auto numSamples = buffer.getNumSamples();

    // Synthesiser voices add to what the buffer holds, so input left in the output channels would
    // otherwise be mixed into the result.
    if (! buffer.hasBeenCleared())
        for (int c = 0; c < juce::jmin (outputChannels, numChannels); ++c)
            buffer.clear (c, 0, numSamples);

    // Declared outside the locked part because the creative passes below use it. Without a preset
    // it keeps its defaults, in which the effect mixes are 0.
    PresetFXParameters snapshot;

    {
        // The message thread swaps sounds and voices in under this lock; renderNextBlock takes it too.
        const juce::ScopedLock sl (synthesiser.getLock());
        auto* preset = getSelectedPreset();

        if (preset != nullptr)
        {
            // Applied just before the arpeggiator's turn in the same block, so it doesn't run with
            // half of the new settings.
            if (consume (arpSettingsPending))
                applyArpeggiatorSettings (*preset);

            snapshot = PresetFXParameters::fromPresetForSampler (preset);
            updateEffectChain (sampleRate, snapshot);

            // The chain is set once per block, but the cutoff glide counts in samples, so it is
            // moved on here: by 511 for a block of 512.
            if (numSamples > 1)
                filterGlide.cutoff.skip (numSamples - 1);

            // Runs before the rendering, since the voices are started from the MIDI it rewrites.
            if (preset->getArpEnabledValue() != 0.0f)
                arpeggiator.processBlock (midi, numSamples);
        }

        synthesiser.renderNextBlock (buffer, midi, 0, numSamples);
    }

    // Writing through a pointer marks the buffer as not clear.
    juce::ignoreUnused (buffer.getWritePointer (0));

    const auto chainChannels = juce::jmin (numChannels, outputChannels);

    // Channels beyond the prepared count skip the chain, which was prepared for outputChannels at
    // most.
    if (chainChannels > 0 && numSamples > 0)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto chainBlock = block.getSubsetChannelBlock (0, (size_t) chainChannels);

        // The mixers inside the chain hold buffers of the prepared block size.
        const auto step = blockSize > 0 ? blockSize : numSamples;

        // With a prepared size of 512, a block of 1200 samples passes through in parts of 512, 512
        // and 176.
        for (int start = 0; start < numSamples; start += step)
        {
            auto part =
                chainBlock.getSubBlock ((size_t) start, (size_t) juce::jmin (step, numSamples - start));
            chain.process (juce::dsp::ProcessContextReplacing<float> (part));
        }
    }

    // The modulation effects run first, so the creative pass works on their result; both take the
    // whole buffer and not the parts used above.
    creativeFX.processModulationFX (buffer, snapshot);
    creativeFX.processCreativeFX (buffer, snapshot);

    processing.store (false);
}

//==============================================================================
void SamplerProcessor::updateEffectChain (double rate, const PresetFXParameters& p) noexcept
{
    // A voice rebuild allocates, so a raised voiceCountDirty is left for the timer; the sounds'
    // settings are the message thread's (see updateSoundParameters).
    if (consume (voiceSettingsDirty))
        updateVoices();

    // Consumed once into a local because both the filter and the output gain need it; consuming
    // the flag at each place would give the second one false.
    const auto force = consume (chainRefreshPending);

    updateEnvelopes (p);

    // 0-2: drive.
    chain.applyDrive (p.drive);

    // 3: filter, with this processor's glide.
    chain.applyFilter (filterGlide, p.filter, rate, force);

    // From here on a stage is off only at exactly 0, and values reach the stages unclamped.
    // 4: chorus.
    chain.setBypassed<FXChain::chorusIndex> (p.chorus.mix == 0.0f);

    // A stage that is off gets no parameters. It receives the current ones in the block that
    // switches it on, before the chain processes that block.
    if (p.chorus.mix != 0.0f)
        chain.get<FXChain::chorusIndex>().setParameters (p.chorus.mix, p.chorus.rateHz, p.chorus.depth);

    // 5: phaser.
    chain.setBypassed<FXChain::phaserIndex> (p.phaser.mix == 0.0f);

    if (p.phaser.mix != 0.0f)
    {
        auto& phaser = chain.get<FXChain::phaserIndex>();
        phaser.setMix (p.phaser.mix);
        phaser.setRate (p.phaser.rateHz);
        phaser.setDepth (p.phaser.depth);
        phaser.setFeedback (p.phaser.feedback);
        phaser.setCentreFrequency (p.phaser.centreHz);
    }

    // 6: delay.
    chain.setBypassed<FXChain::delayIndex> (p.delay.mix == 0.0f);

    if (p.delay.mix != 0.0f)
        chain.get<FXChain::delayIndex>().setParameters (FXChainUpdater::delayTimeMs (p.delay, tempo),
                                                        p.delay.mix, p.delay.feedbackPercent);

    // 7: reverb.
    chain.setBypassed<FXChain::reverbIndex> (p.reverb.mix == 0.0f);

    if (p.reverb.mix != 0.0f)
    {
        juce::Reverb::Parameters reverb;
        reverb.roomSize = p.reverb.size;
        reverb.damping = p.reverb.damping;
        // juce::Reverb multiplies the wet level by 3 and the dry level by 2, and these factors
        // offset that. A mix of 0.25 sets the wet level to about 0.083 and the dry level to 0.375,
        // which scale back to 0.25 and 0.75.
        reverb.wetLevel = p.reverb.mix * 0.33333331f;
        reverb.dryLevel = (1.0f - p.reverb.mix) * 0.5f;
        reverb.width = 0.75f;
        reverb.freezeMode = 0.0f;
        chain.get<FXChain::reverbIndex>().setParameters (reverb);
    }

    // 8: convolution reverb.
    chain.setBypassed<FXChain::convolutionIndex> (p.convolution.mixPercent == 0.0f);

    if (p.convolution.mixPercent != 0.0f)
    {
        auto& convolution = chain.get<FXChain::convolutionIndex>();
        convolution.setImpulseResponse (p.convolution.impulseResponse);
        convolution.setMixPercent (p.convolution.mixPercent);
    }

    // 9: 3-band EQ.
    {
        const auto& eq = p.eq;
        // With all three gains at 0 dB the bands are flat whatever their frequency and Q, so the
        // stage can be left out.
        const auto off = eq.lowDb == 0.0f && eq.midDb == 0.0f && eq.highDb == 0.0f;
        chain.setBypassed<FXChain::eqIndex> (off);

        if (! off)
            chain.get<FXChain::eqIndex>().setParameters (eq.lowHz, eq.lowDb, eq.lowQ, eq.midHz, eq.midDb,
                                                         eq.midQ, eq.highHz, eq.highDb, eq.highQ);
    }

    // 10: tube drive.
    {
        const auto& tube = p.tube;
        // Only the three levels decide whether the stage runs; moving the shelf frequency alone
        // leaves it off. Once it is on, the fixed saturation below applies as well.
        const auto off = tube.inputDb == 0.0f && tube.outputDb == 0.0f && tube.shelfDb == 0.0f;
        chain.setBypassed<FXChain::tubeIndex> (off);

        if (! off)
        {
            KDSP::TubePreampSettings settings;
            settings.inputLevelDb = tube.inputDb;
            settings.saturation = 1.0;
            settings.asymmetry = 0.0;
            settings.outputLevelDb = tube.outputDb;
            // The preset holds a single shelf, which is used as the high one; the low shelf gets a
            // gain of 0 dB.
            settings.lowShelfFrequency = 0.0;
            settings.lowShelfGainDb = 0.0;
            settings.highShelfFrequency = tube.shelfHz;
            settings.highShelfGainDb = tube.shelfDb;
            chain.get<FXChain::tubeIndex>().setParameters (settings);
        }
    }

    // 11: output gain; its bypass flag is never touched here.
    if (p.output.gainDb != lastGainDb || force)
    {
        chain.get<FXChain::outputGainIndex>().setGainLinear (decibelsToGain (p.output.gainDb));
        // Kept in decibels, as the preset gives it, so that the comparison above is like with like
        // and the conversion runs only when the setting moves or a refresh is forced.
        lastGainDb = p.output.gainDb;
    }

    // 12: limiter.
    chain.setBypassed<FXChain::limiterIndex> (! p.output.limiterOn);

    // 13: compressor.
    {
        const auto& c = p.compressor;
        chain.setBypassed<FXChain::compressorIndex> (c.mixPercent == 0.0f);

        if (c.mixPercent != 0.0f)
            chain.get<FXChain::compressorIndex>().setParameters (c.thresholdDb, c.ratio, c.kneeDb, c.attackMs,
                                                                 c.releaseMs, c.makeupDb, c.mixPercent);
    }
}

// Gives each sampler sound the preset's envelope scaled by its own shares: an attack of 0.2 with a
// share of 0.5 becomes 0.1. The synth voices get the preset's envelope unscaled. updateEffectChain
// calls this for each block, so envelope edits need no flag.
void SamplerProcessor::updateEnvelopes (const PresetFXParameters& snapshot) noexcept
{
    const auto& env = snapshot.envelope;

    // The caller holds the synthesiser's lock; the shares were set on the message thread.
    for (int i = 0; i < synthesiser.getNumSounds(); ++i)
    {
        if (auto* sound = dynamic_cast<KavrinoSound*> (synthesiser.getSound (i).get()))
        {
            const auto& share = sound->getEnvelopeScales();
            EnvelopeParameters e;
            e.attack = share.attack * env.attack;
            e.decay = share.decay * env.decay;
            e.sustain = share.sustain * env.sustain;
            e.release = share.release * env.release;
            sound->setEnvelope (e);
        }
    }

    EnvelopeParameters synthEnvelope;
    synthEnvelope.attack = env.attack;
    synthEnvelope.decay = env.decay;
    synthEnvelope.sustain = env.sustain;
    synthEnvelope.release = env.release;

    for (int v = 0; v < synthesiser.getNumVoices(); ++v)
        if (auto* voice = dynamic_cast<KavrinoSynthVoice*> (synthesiser.getVoice (v)))
            voice->getEnvelope().setParameters (synthEnvelope);
}

//==============================================================================
void SamplerProcessor::updateNumVoices()
{
    auto* preset = getSelectedPreset();

    if (preset == nullptr)
        return;

    const auto mode = preset->getSynthMode();
    const auto n = (mode == KavrinoVoice::monoMode || mode == KavrinoVoice::monoLegatoMode)
                       ? 1
                       : juce::jlimit (1, 32, preset->getNumVoices());

    juce::Logger::writeToLog ("SamplerProcessor: updateNumVoices - Mode=" + juce::String (mode) +
                              " NumVoices=" + juce::String (n));

    const auto e = preset->getSynthOscillatorParameters().enabled ? numSynthLayerVoices : 0;

    if (n + e == synthesiser.getNumVoices())
        return;

    // Built here, swapped in under the lock: a block sees the old voices or the new ones.
    juce::OwnedArray<juce::SynthesiserVoice> voices;

    for (int i = 0; i < n; ++i)
        voices.add (new KavrinoVoice (sampleRate, blockSize));

    for (int i = 0; i < e; ++i)
    {
        auto* voice = new KavrinoSynthVoice();
        // The sampler voices take the sample rate in their constructor, while a synth voice has to
        // be told it here.
        voice->setCurrentPlaybackSampleRate (sampleRate);
        voices.add (voice);
    }

    const juce::ScopedLock sl (synthesiser.getLock());
    synthesiser.clearVoices();

    // removeAndReturn gives up the array's ownership, so each voice passes to the synthesiser,
    // which deletes it later. Taking from the front keeps the order, sampler voices first.
    while (! voices.isEmpty())
        synthesiser.addVoice (voices.removeAndReturn (0));
}

// Passes the preset's bend range, glide, LFO and play mode to the sampler voices, and just the
// waveform to the synth voices. When it is called from processBlock the lock is already held,
// which works because juce::CriticalSection is re-entrant.
void SamplerProcessor::updateVoices()
{
    auto* preset = getSelectedPreset();

    if (preset == nullptr)
        return;

    const auto lfo = preset->getLFOParameters();
    const auto playMode = preset->getSynthMode();
    const auto waveform = preset->getSynthOscillatorParameters().waveform;
    const auto pitchBendRange = preset->getPitchBendRange();
    const auto glideTime = preset->getGlideTime();

    const juce::ScopedLock sl (synthesiser.getLock());

    for (int v = 0; v < synthesiser.getNumVoices(); ++v)
    {
        auto* base = synthesiser.getVoice (v);

        if (auto* voice = dynamic_cast<KavrinoVoice*> (base))
        {
            voice->setPitchBendRange (pitchBendRange);
            voice->setGlideTime (glideTime);
            voice->setLfoRouting (lfo.routing);
            voice->setLfoDepth (lfo.depth);
            voice->setPlayMode (playMode);
            voice->setLegatoMode (playMode == KavrinoVoice::monoLegatoMode);
            voice->setLfoRate (lfo.rate);
            voice->setLfoType (lfo.type);
        }
        else if (auto* synthVoice = dynamic_cast<KavrinoSynthVoice*> (base))
        {
            synthVoice->getOscillator().setWaveform (waveform);
        }
    }
}

// Brings the loaded sounds into line with the preset in two phases: a locked pass copies ranges,
// settings and envelope shares, then the loop crossfades are made from them outside the lock.
// Samples are matched to sounds by id, so the order of the sound list does not matter.
void SamplerProcessor::updateSoundParameters()
{
    auto* preset = getSelectedPreset();

    if (preset == nullptr)
        return;

    // The sounds whose loop crossfades are made again once the lock is let go.
    juce::Array<KavrinoSound::Ptr> updated;
    {
        const juce::ScopedLock sl (synthesiser.getLock());

        for (int L = 0; L < preset->getNumLayers(); ++L)
        {
            auto* layer = preset->getLayer (L);

            if (layer == nullptr || layer->isAddingSample())
            {
                // The timer consumes this flag and calls the whole update again; until then the
                // skipped layer's sounds keep the settings they have.
                raise (soundsDirty);
                continue;
            }

            for (int i = 0; i < layer->getNumSamples(); ++i)
            {
                auto* sample = layer->getSample (i);

                if (sample == nullptr)
                    continue;

                auto* sound = findSound ({ layer->getLayerID(), sample->getSampleID() });

                // A sample whose file was missing or could not be opened has no sound, so this is
                // an ordinary case.
                if (sound == nullptr)
                    continue;

                sound->setRootNote (sample->getRootNote());
                sound->setKeySet (makeNoteRangeSet (sample->getKeyRange()));
                sound->setVelocitySet (makeNoteRangeSet (sample->getVelocityRange()));

                // The cached ranges hold min (start, end) .. end.
                const auto velocities = sample->getVelocityRange();
                const auto playback = sample->getPlaybackRange();
                const auto loop = sample->getLoopRange();

                KavrinoSound::Settings s;
                s.velocityLow = velocities.getStart();
                s.velocityHigh = velocities.getEnd();
                s.start = playback.getStart();
                s.end = playback.getEnd();
                s.loopMode = sample->getLoopMode();
                s.loopStart = loop.getStart();
                s.loopEnd = loop.getEnd();
                // Each gain is converted from decibels first, so the layer's and the sample's
                // combine as a product.
                s.gain = decibelsToGain (layer->getLayerGain()) * decibelsToGain (sample->getGain());
                // The two pans are added, held to -100..100 and mapped onto 0..1 with the centre
                // at 0.5. A layer at 80 with a sample at 40 is held at 100 and gives 1.0; a sum of
                // -50 gives 0.25.
                s.pan = (juce::jlimit (-100.0f, 100.0f, layer->getLayerPan() + sample->getPan()) + 100.0f) /
                        200.0f;
                s.tune = (int) sample->getTune();
                s.loopFade = sample->getLoopFade() / 100.0f;
                s.oneShot = sample->isOneShot();
                s.fadeIn = sample->getFadeIn();
                s.fadeOut = sample->getFadeOut();
                s.layerPitch = layer->getPitchShift();
                sound->setSettings (s);
                // Counted pointers are collected, so a sound stays alive after the lock is let go
                // and while its crossfade is made.
                updated.add (sound);

                // Decay and sustain multiply the layer's and the sample's percentages, so 50 and
                // 50 give a share of 0.25; attack and release come from the layer alone.
                // updateEnvelopes multiplies these shares with the preset's envelope.
                KavrinoSound::EnvelopeScales share;
                share.attack = layer->getAttackPct() / 100.0f;
                share.decay = layer->getDecayPct() / 100.0f * sample->getDecayPercentage() / 100.0f;
                share.sustain = layer->getSustainPct() / 100.0f * sample->getSustainPercentage() / 100.0f;
                share.release = layer->getReleasePct() / 100.0f;
                sound->setEnvelopeScales (share);
            }
        }
    }

    // Made without the lock and swapped in under one taking of it; the old ones are freed after.
    std::vector<std::pair<KavrinoSound*, std::unique_ptr<const KavrinoSound::LoopCrossfade>>> fresh;
    // Only the sounds for which prepareLoopCrossfade returns true take part in the swap. The plain
    // pointers stored here stay valid because updated still holds a reference to each sound.
    for (auto& sound : updated)
        if (std::unique_ptr<const KavrinoSound::LoopCrossfade> next; sound->prepareLoopCrossfade (next))
            fresh.emplace_back (sound.get(), std::move (next));

    if (! fresh.empty())
    {
        const juce::ScopedLock sl (synthesiser.getLock());
        for (auto& [sound, table] : fresh)
            sound->swapLoopCrossfade (table);
    }
}

// Called from processBlock once arpSettingsPending has been raised, so it reads the preset on the
// audio thread.
void SamplerProcessor::applyArpeggiatorSettings (const PresetParameters& preset) noexcept
{
    // Octaves and swing are stored as a choice index and a percentage.
    const auto s = convertPresetArpSettings (preset.getArpSettings());

    arpeggiator.setMode (s.mode);
    arpeggiator.setRate (s.rate);
    arpeggiator.setOctaves (s.octaves);
    // The gate is counted in quarters: 2 becomes 0.5 and 4 becomes 1.0.
    arpeggiator.setGate ((float) s.gate * 0.25f);
    arpeggiator.setSwing (s.swing);
    arpeggiator.setNumSteps (s.numSteps);
    arpeggiator.setPattern (s.pattern);
    arpeggiator.setRateSyncMode (s.rateSyncMode);
    arpeggiator.setRateSyncDivision (s.syncDivision);
    arpeggiator.setBpm (s.tempo);
    arpeggiator.setStepPitches (s.stepPitches);
    arpeggiator.setStepVelocities (s.stepVelocities);
    arpeggiator.setStepGates (s.stepGates);
    arpeggiator.setStepProbabilities (s.stepProbabilities);
    arpeggiator.setStepRatchets (s.stepRatchets);
}

//==============================================================================
void SamplerProcessor::registerLoadedSound (juce::SynthesiserSound* sound, SoundKey key)
{
    if (auto* kavrinoSound = dynamic_cast<KavrinoSound*> (sound))
    {
        // Both callers already hold this lock; taking it again on the same thread is allowed.
        const juce::ScopedLock sl (synthesiser.getLock());
        soundMap.emplace (key, kavrinoSound);
    }
}

// Takes no lock itself: the callers hold the synthesiser's, so the map can't change during the
// search. To use the sound after letting go of the lock, keep a counted pointer to it. Null means
// that no sound is loaded for the ids.
KavrinoSound* SamplerProcessor::findSound (SoundKey key) const noexcept
{
    const auto found = soundMap.find (key);
    return found != soundMap.end() ? found->second : nullptr;
}

//==============================================================================
void SamplerProcessor::instrumentStateReplaced()
{
    // Must be cleared before the reload, which could otherwise take its shortcut and keep sounds
    // made from the replaced state. The listeners are moved to the new preset's objects at the
    // end.
    soundsCurrentInBatch = false;
    reloadSamples();
    raise (chainRefreshPending);
    registerWithSelectedPreset();
}

// The sounds are reloaded at once, while the voice count, voice settings and chain follow through
// flags. The flag cleared first keeps an open batch from holding on to the former preset's sounds.
void SamplerProcessor::selectedPresetChanged (int)
{
    soundsCurrentInBatch = false;
    reloadSamples();
    raise (voiceCountDirty);
    raise (voiceSettingsDirty);
    updateSoundParameters();
    raise (chainRefreshPending);
    registerWithSelectedPreset();
}

// Leaves the rebuild to the timer, since creating voices allocates.
void SamplerProcessor::voiceCountChanged() { raise (voiceCountDirty); }

// Unlike the count, these settings are picked up by the next block, in updateEffectChain.
void SamplerProcessor::voiceParametersChanged() { raise (voiceSettingsDirty); }

// Applied straight away even during a sample batch, unlike a change to a sample's property.
void SamplerProcessor::layerPropertyChanged()
{
    soundsCurrentInBatch = false;
    updateSoundParameters();
}

void SamplerProcessor::samplePropertyChanged()
{
    soundsCurrentInBatch = false;
    if (auto* preset = getSelectedPreset(); preset != nullptr && preset->isSampleBatchOpen())
    {
        // Many samples may change in one batch, so a single update in sampleBatchEnded stands in
        // for one per change.
        batchNeedsSoundUpdate = true;
        return;
    }

    updateSoundParameters();
}

void SamplerProcessor::allNotesOff()
{
    const juce::ScopedLock sl (synthesiser.getLock());
    // Channel 0 stands for all channels, and false stops the notes at once without a tail-off.
    synthesiser.allNotesOff (0, false);
}

void SamplerProcessor::layerAdded (int layerIndex, int)
{
    soundsCurrentInBatch = false;
    if (auto* preset = getSelectedPreset())
        if (auto* layer = preset->getLayer (layerIndex))
            addMissingPitchShift (*layer);

    updateSoundParameters();
}

// Finds the layer's sounds by the layer id they carry and not by position, as the layer may no
// longer be in the preset. They are only queued here; removeQueuedSounds takes them out on the
// timer or before the next sample is added.
void SamplerProcessor::layerRemoved (int, int layerID)
{
    soundsCurrentInBatch = false;
    for (int i = 0; i < synthesiser.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<KavrinoSound*> (synthesiser.getSound (i).get()))
            if (sound->getLayerId() == layerID)
                removalQueue.push_back ({ sound->getLayerId(), sound->getSampleId() });
}

void SamplerProcessor::sampleAdded (const juce::File& sampleFile, std::pair<int, int> position,
                                    std::pair<int, int>)
{
    // A removal still waiting for the timer would take a new sound of the same ids with it.
    removeQueuedSounds();
    soundsCurrentInBatch = false;
    raise (voiceCountDirty);
    raise (voiceSettingsDirty);

    if (auto* preset = getSelectedPreset(); preset != nullptr && preset->isSampleBatchOpen())
    {
        // Only noted for now: the reload at the end of the batch decodes the files on several
        // threads, where loadSample would take them one after another.
        batchNeedsReload = true;
        return;
    }

    loadSample (sampleFile, position.first, position.second);
    // loadSample adds the sound without its gain, pan, loop and envelope shares, so they are
    // filled in here once the sample's ranges have been written.
    updateSoundParameters();
}

void SamplerProcessor::sampleBatchEnded()
{
    // Cleared so that the reload below can't be skipped. A full reload ends by updating the
    // settings itself, so one branch or the other is enough.
    soundsCurrentInBatch = false;

    // The owner's reload inside the batch has cleared these; a batch without one reloads here.
    if (batchNeedsReload)
        reloadSamples();
    else if (batchNeedsSoundUpdate)
        updateSoundParameters();

    batchNeedsReload = false;
    batchNeedsSoundUpdate = false;
}

// The ids are queued and not the positions, because by the time the queue is worked off a position
// may belong to another sample.
void SamplerProcessor::sampleRemoved (std::pair<int, int>, std::pair<int, int> ids)
{
    soundsCurrentInBatch = false;
    removalQueue.push_back (ids);
}

// Switching the synth layer adds or removes eight voices, so the count is marked for the timer.
// The arpeggiator's settings wait for the next block that finds a preset.
void SamplerProcessor::arpOrSynthLayerChanged()
{
    raise (voiceCountDirty);
    raise (voiceSettingsDirty);

    if (getSelectedPreset() != nullptr)
        raise (arpSettingsPending);
}

// Reverses the loaded audio in place, which saves decoding the file again. Other properties are
// ignored here.
void SamplerProcessor::sampleParametersChanged (int sampleIndex, int layerIndex,
                                                const juce::Identifier& property)
{
    if (property != IDs::sampleReversed)
        return;

    // The sound is found by the ids of the sample at that position, not by the position itself.
    auto* preset = getSelectedPreset();
    auto* layer = preset != nullptr ? preset->getLayer (layerIndex) : nullptr;
    auto* sample = layer != nullptr ? layer->getSample (sampleIndex) : nullptr;

    if (sample == nullptr)
        return;

    // Holds a counted reference beyond the locked part, so the sound can't be freed before its
    // crossfade is made again. The refresh gets the lock as an argument, so it is called after
    // this function has let go of it.
    KavrinoSound::Ptr reversed;
    {
        const juce::ScopedLock sl (synthesiser.getLock());

        if (auto* sound = findSound ({ layer->getLayerID(), sample->getSampleID() }))
        {
            sound->reverseAudio();
            reversed = sound;
        }
    }

    if (reversed != nullptr)
        reversed->refreshLoopCrossfade (synthesiser.getLock());
}

//==============================================================================
void SamplerProcessor::timerCallback()
{
    // A tick that meets a block in progress does nothing. The flags and queues stay as they are,
    // and the next tick, about 100 ms later, tries again.
    if (processing.load())
        return;

    if (consume (voiceCountDirty))
    {
        updateNumVoices();
        // Rebuilt voices start without the preset's play mode, glide and LFO; this has the next
        // block apply them.
        raise (voiceSettingsDirty);
    }

    // A layer that was still adding a sample gets its sounds' settings now.
    if (consume (soundsDirty))
        updateSoundParameters();

    releaseRetiredSounds();
    removeQueuedSounds();
}

// Takes the sounds of removed samples and layers out of the synthesiser and the map together. An
// empty queue returns before the voices are touched, so an ordinary timer tick does not cut any
// notes.
void SamplerProcessor::removeQueuedSounds()
{
    if (removalQueue.empty())
        return;

    {
        const juce::ScopedLock sl (synthesiser.getLock());

        // The voices are stopped at once whatever they play, so notes on samples that remain are
        // cut as well.
        for (int v = 0; v < synthesiser.getNumVoices(); ++v)
        {
            auto* voice = synthesiser.getVoice (v);

            if (dynamic_cast<KavrinoVoice*> (voice) != nullptr ||
                dynamic_cast<KavrinoSynthVoice*> (voice) != nullptr)
                voice->stopNote (0.0f, false);
        }

        for (const auto& key : removalQueue)
        {
            auto* sound = findSound (key);

            // Nothing is found for a sample that had no sound, or for a key queued twice, whose
            // map entry went the first time.
            if (sound == nullptr)
                continue;

            for (int i = 0; i < synthesiser.getNumSounds(); ++i)
            {
                if (synthesiser.getSound (i).get() == sound)
                {
                    // Retired before removeSound, which could otherwise drop the last reference.
                    // The removal shifts the later sounds down, so the search ends here.
                    retireSound (synthesiser.getSound (i));
                    synthesiser.removeSound (i);
                    break;
                }
            }

            soundMap.erase (key);
            renumberSounds();
        }
    }

    removalQueue.clear();
    // Frees the sounds that nothing else refers to any more; one that a voice still holds waits
    // for a later tick.
    releaseRetiredSounds();
}
