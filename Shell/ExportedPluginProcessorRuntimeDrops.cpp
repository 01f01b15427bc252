/*
 * Puts audio files dropped by the user into the running sampler, either as a set spread over the
 * keyboard or as one sound on one pad. Both paths decode first and change state only afterwards,
 * so a failed drop leaves the loaded sounds alone. Each then edits the first layer of
 * workingPreset, brings the synthesiser into line with that tree, updates the drop records and
 * sends a change message. A set drop reloads everything through loadSamplesForPreset, while a pad
 * drop swaps a single sound under the synthesiser's lock. Layer index plus sample index ties a
 * tree node to its sound, so the two must be written alike.
 */
#include "ExportedPluginProcessor.h"
#include "ExportedPluginProcessorSamples.h"
#include "ShellFlavour.h"

#include "ProcessorLog.h"
#include "RuntimeSampleDrops.h"
#include "ScopedProcessingSuspension.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "System/SafeAudioOpener.h"

#include <vector>

namespace
{
// Caps the audio held for a pad drop. A set drop goes through loadSamplesForPreset, which applies
// its own limit.
constexpr double maxDroppedSampleSeconds = 30.0;

/** The SAMPLE node of a dropped file; length is what the sound can play, in frames. */
juce::ValueTree makeDroppedSampleNode (const juce::File& file, int index, int length, int rootNote,
                                       int keyStart, int keyEnd, int padNote)
{
    // The null undo manager passed with each property keeps drops out of any undo history.
    juce::ValueTree sample (IDs::SAMPLE);
    sample.setProperty (IDs::sampleIndex, index, nullptr);
    sample.setProperty (IDs::sampleID, index, nullptr);
    sample.setProperty (IDs::sampleName, file.getFileName(), nullptr);
    sample.setProperty (IDs::sampleFilePath, file.getFullPathName(), nullptr);
    sample.setProperty (IDs::hasBeenCopied, false, nullptr);
    sample.setProperty (IDs::sampleLength, length, nullptr);
    sample.setProperty (IDs::rootNote, rootNote, nullptr);
    sample.setProperty (IDs::keyStart, keyStart, nullptr);
    sample.setProperty (IDs::keyEnd, keyEnd, nullptr);
    // The full velocity range is stored, so the node sets no velocity limit on the sample.
    sample.setProperty (IDs::velStart, 0, nullptr);
    sample.setProperty (IDs::velEnd, 127, nullptr);
    sample.setProperty (IDs::sampleStart, 0.0, nullptr);
    sample.setProperty (IDs::sampleEnd, (double) length, nullptr);
    sample.setProperty (IDs::loopMode, 0, nullptr);
    sample.setProperty (IDs::loopStart, 0.0, nullptr);
    sample.setProperty (IDs::loopEnd, (double) length, nullptr);
    sample.setProperty (IDs::loopFade, 0.0, nullptr);
    sample.setProperty (IDs::oneShot, true, nullptr);
    // These are decibels and a stored pan: 0.0 and 0.0 become gain 1.0 and centre when the node is
    // read back.
    sample.setProperty (IDs::sampleGain, 0.0, nullptr);
    sample.setProperty (IDs::samplePan, 0.0, nullptr);
    sample.setProperty (IDs::sampleTune, 0.0, nullptr);
    sample.setProperty (IDs::sampleFadein, 0.0, nullptr);
    sample.setProperty (IDs::sampleFadeout, 0.0, nullptr);
    sample.setProperty (IDs::decayPct, 100.0, nullptr);
    sample.setProperty (IDs::sustainPct, 100.0, nullptr);
    sample.setProperty (IDs::sampleFileExtension, file.getFileExtension(), nullptr);
    sample.setProperty (IDs::runtimeDroppedSample, true, nullptr);
    // The pad note is 0 to 127 for a pad drop and -1 for a set drop, so a later pad drop can find
    // and replace only its own node.
    sample.setProperty (IDs::runtimeDroppedPadNote, padNote, nullptr);
    return sample;
}

// Index and ID are both 0, which is also the number the layer walk gives to the first layer it
// meets.
juce::ValueTree makeDropLayer (const juce::String& name)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerIndex, 0, nullptr);
    layer.setProperty (IDs::layerID, 0, nullptr);
    layer.setProperty (IDs::layerName, name, nullptr);
    layer.setProperty (IDs::keyStart, 0, nullptr);
    layer.setProperty (IDs::keyEnd, 127, nullptr);
    layer.setProperty (IDs::layerGain, 0.0, nullptr);
    layer.setProperty (IDs::layerPan, 0.0, nullptr);
    return layer;
}

// A midiNote of -1 marks a file from a set drop; the caller then adds its root note and key range.
juce::ValueTree makeRecordEntry (const juce::File& file, int midiNote)
{
    juce::ValueTree entry (IDs::RuntimeSample);
    entry.setProperty (IDs::path, file.getFullPathName(), nullptr);
    entry.setProperty (IDs::name, file.getFileName(), nullptr);
    entry.setProperty (IDs::midiNote, midiNote, nullptr);
    return entry;
}
/** Turns the preset's oscillator synth off and returns its first layer, appending a new one with
    the given name when it has none. */
juce::ValueTree prepareDropLayer (juce::ValueTree& preset, const juce::String& newLayerName)
{
    preset.setProperty (IDs::synthEnabled, false, nullptr);

    auto layer = findFirstLayer (preset);

    if (! layer.isValid())
    {
        // A ValueTree is a handle to shared data, so once the layer is appended, edits through the
        // returned handle are edits of the preset.
        layer = makeDropLayer (newLayerName);
        preset.appendChild (layer, nullptr);
    }

    return layer;
}
} // namespace

//==============================================================================
bool ExportedPluginProcessor::isSupportedAudioFile (const juce::File& file)
{
    // The effect takes no samples, so no drop is ever offered to it.
    if (isEffectShell() || ! file.existsAsFile())
        return false;

    // Only the extension is judged here, ignoring case, so "Kick.WAV" passes. Whether the content
    // can be decoded shows when the caller opens the file.
    static const juce::StringArray extensions{ ".wav", ".wave", ".aif", ".aiff", ".flac", ".ogg", ".mp3" };
    return extensions.contains (file.getFileExtension().toLowerCase());
}

// A single file takes the set path with one entry, so it too replaces the samples of the first
// layer.
bool ExportedPluginProcessor::loadRuntimeSampleFile (const juce::File& file)
{
    return loadRuntimeSampleFiles ({ file });
}

// Replaces the first layer's samples with the given files. Returns false, with preset, records and
// sounds untouched, when no file has a supported extension or none can be decoded.
bool ExportedPluginProcessor::loadRuntimeSampleFiles (const juce::Array<juce::File>& files)
{
    juce::Array<juce::File> supported;

    for (const auto& file : files)
        if (isSupportedAudioFile (file))
            supported.add (file);

    if (supported.isEmpty())
    {
        writeProcessorLog ("Runtime sample drop rejected: no supported files");
        return false;
    }

    // Every file is opened before anything changes: a file no reader can decode is left out, and a
    // drop that keeps none leaves the samples already loaded in place.
    std::vector<DroppedSampleEntry> entries;
    std::vector<int> detectedRoots;

    for (const auto& file : supported)
    {
        auto reader = SafeAudioOpener::openFile (file);

        // The negated comparison also rejects a NaN sample rate, which a plain "<= 0.0" test would
        // let through.
        if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
        {
            writeProcessorLog ("Runtime sample drop skipped a file that could not be decoded: " +
                               file.getFullPathName());
            continue;
        }

        DroppedSampleEntry entry;
        entry.file = file;
        // A negative root note means unknown. The note in the file name wins, then the one
        // detected in the audio, and what is still unknown is spread over the keyboard below.
        entry.rootNote = parseNoteNameFromFileName (file);
        const int detected = detectRootNoteFromReader (*reader, entry.lengthInSamples);

        if (entry.rootNote < 0)
            entry.rootNote = detected;

        entries.push_back (entry);
    }

    if (entries.empty())
    {
        writeProcessorLog ("Runtime sample drop rejected: no file could be decoded");
        return false;
    }

    // Counts the decoded files only, so skipped ones leave no gaps in the spread or in the sample
    // indices.
    const int n = (int) entries.size();
    // Up to 48 files share notes 36 to 84; from 49 on the spread widens to 24 to 96.
    const int base = n < 49 ? 36 : 24;
    const int span = n < 49 ? 48 : 72;

    for (int c = 0; c < n; ++c)
    {
        auto& entry = entries[(size_t) c];

        // Only entries without a root are placed, by their position in the whole set. Three
        // unknown files get 36, 60 and 84. A single file takes the base note directly, because n -
        // 1 would be a zero divisor.
        if (entry.rootNote < 0)
            entry.rootNote =
                n == 1 ? base : juce::jlimit (0, 127, base + juce::roundToInt (span * (double) c / (n - 1)));
    }

    // Needs a root note in every entry, so it has to follow the loop above.
    assignDroppedSampleKeyRanges (entries);

    ensureWorkingPreset();

    // With no preset to copy, the drop starts from an empty one.
    if (! workingPreset.isValid())
        workingPreset = juce::ValueTree (IDs::PRESET);

    auto layer =
        prepareDropLayer (workingPreset, n == 1 ? "Runtime Dropped Sample" : "Runtime Dropped Samples");

    // Counting down keeps the remaining indices valid while children are removed. Only direct
    // SAMPLE children of this layer go; other layers keep theirs.
    for (int i = layer.getNumChildren(); --i >= 0;)
        if (hasTypeIgnoringCase (layer.getChild (i), IDs::SAMPLE))
            layer.removeChild (i, nullptr);

    // A new set discards all earlier records, those of pad drops included.
    runtimeDroppedSamples = juce::ValueTree (IDs::RuntimeDroppedSamples);

    for (int i = 0; i < n; ++i)
    {
        const auto& entry = entries[(size_t) i];
        // The end is the last frame index, at least 1: 44100 frames give 44099. The index i is the
        // sampleIndex by which the loaded sound is later matched to this node.
        layer.appendChild (makeDroppedSampleNode (entry.file, i, juce::jmax (entry.lengthInSamples - 1, 1),
                                                  entry.rootNote, entry.keyStart, entry.keyEnd, -1),
                           nullptr);

        auto record = makeRecordEntry (entry.file, -1);
        record.setProperty (IDs::rootNote, entry.rootNote, nullptr);
        record.setProperty (IDs::keyStart, entry.keyStart, nullptr);
        record.setProperty (IDs::keyEnd, entry.keyEnd, nullptr);
        runtimeDroppedSamples.appendChild (record, nullptr);
    }

    {
        // The loader reads the audio and swaps the sound list under the synthesiser's lock; the
        // replaced sounds are released here on this thread, never on the audio thread.
        const ScopedProcessingSuspension suspend (*this);
        resetMonoNoteStack();
        // Reads the SAMPLE nodes appended above, so the tree has to be complete by now.
        loadSamplesForPreset (workingPreset);
        // Must follow the load, which clears the whole sound list and any drum fallback sounds in
        // it.
        refreshDrumFallbackSounds();
        applySynthAndArpSettings (workingPreset);
    }

    // The path is that of the first file only, while the name describes the set, such as "3 mapped
    // samples".
    runtimeDroppedSamplePath = entries.front().file.getFullPathName();
    runtimeDroppedSampleName =
        n == 1 ? entries.front().file.getFileName() : juce::String (n) + " mapped samples";

    applyRuntimeLayerStateToSamplerSounds();
    writeProcessorLog ("Runtime sample set loaded: " + juce::String (n) + " file(s)");
    sendChangeMessage();
    return true;
}

// Replaces the sound of one pad and leaves the others loaded. The note is clamped, so 130 lands on
// 127, and every check that can fail comes before the first change to the preset.
bool ExportedPluginProcessor::loadRuntimeSampleFileForMidiNote (const juce::File& file, int midiNote)
{
    const int note = juce::jlimit (0, 127, midiNote);
    const auto path = file.getFullPathName();

    if (! isSupportedAudioFile (file))
    {
        writeProcessorLog ("Runtime drum pad sample drop rejected: " + path);
        return false;
    }

    auto reader = SafeAudioOpener::openFile (file);

    if (reader == nullptr || reader->lengthInSamples <= 0)
    {
        writeProcessorLog ("Runtime drum pad sample drop could not create reader: " + path);
        return false;
    }

    // The pad note is both the only key that triggers the sound and its root note.
    juce::BigInteger notes;
    notes.setBit (note);
    juce::SynthesiserSound::Ptr soundRef (new SimpleSamplerSound (
        file.getFileNameWithoutExtension(), *reader, notes, note, 0.0, 0.0, maxDroppedSampleSeconds));
    auto* sound = static_cast<SimpleSamplerSound*> (soundRef.get());
    const int frames = sound->getAudioData()->getNumSamples();

    // At least two frames are needed, or the end computed below would not be above 0.
    if (frames <= 1)
    {
        writeProcessorLog ("Runtime drum pad sample drop produced empty audio data: " + path);
        return false;
    }

    // The loop end stays inside the stored frames even when the file is longer than the cut.
    const int length = (int) juce::jmin ((juce::int64) (frames - 1), reader->lengthInSamples);
    reader.reset();

    ensureWorkingPreset();

    if (! workingPreset.isValid())
        workingPreset = juce::ValueTree (IDs::PRESET);

    auto layer = prepareDropLayer (workingPreset, "Runtime Drum Pads");

    // The sample walk counts this layer first, so the sound is found again by the layer controls.
    const int layerIndex = getLayerIndexFromTree (layer, 0);

    // The synthesiser does not hold the sound yet, so these fields are set without its lock. Using
    // the note as sample index matches the node built below.
    sound->layerIndex = layerIndex;
    sound->sampleIndex = note;
    sound->setGain (1.0f);
    // Mirrors what the loader would derive from the node below: loopMode 0 passes true, with the
    // same bounds and no fade.
    sound->setLoop (true, 0, length, 0.0f);

    for (int i = layer.getNumChildren(); --i >= 0;)
    {
        const auto child = layer.getChild (i);

        // Nodes without a pad note read as -999 and set drops hold -1, so neither can equal a note
        // from 0 to 127.
        if (hasTypeIgnoringCase (child, IDs::SAMPLE) &&
            (int) child.getProperty (IDs::runtimeDroppedPadNote, -999) == note)
            layer.removeChild (i, nullptr);
    }

    layer.appendChild (makeDroppedSampleNode (file, note, length, note, note, note, note), nullptr);

    // Held until the suspension has ended, so their audio is freed here and not on the audio thread.
    juce::ReferenceCountedArray<juce::SynthesiserSound> removed;

    {
        const ScopedProcessingSuspension suspend (*this);
        const juce::ScopedLock lock (synthesiser.getLock());

        for (int i = synthesiser.getNumSounds(); --i >= 0;)
        {
            auto* candidate = dynamic_cast<SimpleSamplerSound*> (synthesiser.getSound (i).get());

            if (candidate == nullptr)
                continue;

            const bool samePad = candidate->layerIndex == layerIndex && candidate->sampleIndex == note;
            // A fallback sound that answers this note would sound together with the dropped
            // sample, so it goes as well.
            const bool fallbackOfPad = candidate->isDrumFallback && candidate->appliesToNote (note);

            if (samePad || fallbackOfPad)
            {
                // The reference is taken before removeSound, which could otherwise drop the last
                // one while the lock is held.
                removed.add (candidate);
                synthesiser.removeSound (i);
            }
        }

        for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        {
            if (auto* voice = dynamic_cast<SimpleSamplerVoice*> (synthesiser.getVoice (i)))
            {
                // Both pointers are compared because a voice can hold a sound other than the one
                // the synthesiser assigned to it, as during a glide. Voices on other pads play on.
                const auto* playing = voice->getPlayingSound();
                const auto* current = voice->getCurrentlyPlayingSound().get();

                for (auto* old : removed)
                {
                    if (old == playing || old == current)
                    {
                        voice->stopNote (0.0f, false);
                        break;
                    }
                }
            }
        }

        resetMonoNoteStack();
        // Added only after the scan, which would match its layer and sample index and remove it
        // again.
        synthesiser.addSound (soundRef);
        applySynthAndArpSettings (workingPreset);
    }

    // Keeps at most one record per pad note; set drop records hold -1 and stay.
    for (int i = runtimeDroppedSamples.getNumChildren(); --i >= 0;)
        if ((int) runtimeDroppedSamples.getChild (i).getProperty (IDs::midiNote, -999) == note)
            runtimeDroppedSamples.removeChild (i, nullptr);

    runtimeDroppedSamples.appendChild (makeRecordEntry (file, note), nullptr);

    runtimeDroppedSamplePath = path;
    runtimeDroppedSampleName = file.getFileName();

    // The sound was added at unity gain, so this gives it the gain and pan stored for its layer.
    applyRuntimeLayerStateToSamplerSounds();
    writeProcessorLog ("Runtime drum pad sample loaded: note " + juce::String (note) + " -> " + path);
    sendChangeMessage();
    return true;
}
