/*
 * Turns a preset tree into sampler sounds and keeps their gain and pan in step with the layer
 * controls. loadSamplesForPreset walks the tree, reads the audio of each sample it can find, and
 * hands the finished list to replaceSamplerSounds for a short swap under suspension and lock.
 * Layer controls write to workingPreset, a private copy made on demand, and a second walk carries
 * the result to the loaded sounds without reading files. Sounds are matched by layer and sample
 * index, so everything that numbers layers must visit them in the same order.
 */
#include "ExportedPluginProcessorSamples.h"
#include "ExportedPluginProcessor.h"

#include "ControlIds.h"
#include "ProcessorLog.h"
#include "ScopedProcessingSuspension.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "System/SafeAudioOpener.h"

#include <cmath>

namespace
{
// Caps how much of each file the loader asks the sound to hold.
constexpr double maxSampleSeconds = 30.0;

/** A property as an int; out-of-range and non-numeric values saturate instead of overflowing. */
int readInt (const juce::ValueTree& node, const juce::Identifier& property, int defaultValue)
{
    // The pointer tells a missing property from a stored 0; only the missing one takes the
    // default.
    const auto* value = node.getPropertyPointer (property);

    if (value == nullptr)
        return defaultValue;

    const double d = (double) *value;

    if (! std::isfinite (d))
        return defaultValue;

    // Converting an out-of-range double to int is undefined in C++, hence the clamp first: 3e9
    // becomes 2147483647. Fractions are cut, so 2.9 gives 2.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                               (double) std::numeric_limits<int>::max(), d);
}

// Non-finite values pass through here; the gain and pan converters replace them.
double readDouble (const juce::ValueTree& node, const juce::Identifier& property, double defaultValue)
{
    const auto* value = node.getPropertyPointer (property);
    return value != nullptr ? (double) *value : defaultValue;
}

// What a sample inherits from its nearest enclosing LAYER. The defaults serve samples outside any
// layer: index -1, unity gain, centre pan.
struct LayerContext
{
    int index = -1;
    float gain = 1.0f;
    float pan = 0.0f;
};

LayerContext enterLayer (const juce::ValueTree& layer, int& counter)
{
    LayerContext context;
    context.index = getLayerIndexFromTree (layer, counter);
    // Advances even when the layer stores its own index, so the fallback is the layer's position
    // in the walk. Three layers storing nothing, 5 and nothing get 0, 5 and 2.
    ++counter;
    context.gain = decibelsToLayerGain (readDouble (layer, IDs::layerGain, 0.0));
    context.pan = storedValueToPan (readDouble (layer, IDs::layerPan, 0.0));
    return context;
}

/** Depth-first walk shared by the loader and the gain/pan refresh, so both count layers alike.
    onSample returns true when the SAMPLE node is not to be descended into. */
template <typename SampleFn>
void walkLayers (const juce::ValueTree& node, LayerContext context, int& counter, SampleFn&& onSample)
{
    // The context is passed by value, so a layer's settings end with its subtree, and a nested
    // layer replaces the outer gain and pan instead of combining with them. The counter is a
    // reference and runs through the whole walk.
    if (hasTypeIgnoringCase (node, IDs::LAYER))
        context = enterLayer (node, counter);
    else if (hasTypeIgnoringCase (node, IDs::SAMPLE) && onSample (node, context))
        return;

    for (const auto& child : node)
        walkLayers (child, context, counter, onSample);
}

/** Sets the property on the first LAYER whose index is target; true once found. */
bool setLayerProperty (juce::ValueTree node, int target, int& counter, const juce::Identifier& property,
                       double value)
{
    if (hasTypeIgnoringCase (node, IDs::LAYER))
    {
        // Numbers layers as enterLayer does, parent before children and counting each one. If the
        // two differed, a control could change another layer than the one whose sounds follow it.
        const int index = getLayerIndexFromTree (node, counter);
        ++counter;

        if (index == target)
        {
            node.setProperty (property, value, nullptr);
            return true;
        }
    }

    // The child is a handle to the same data, so setting a property on this copy changes the tree
    // itself.
    for (auto child : node)
        if (setLayerProperty (child, target, counter, property, value))
            return true;

    return false;
}

juce::BigInteger noteSetForRange (int low, int high)
{
    // MIDI notes are 0..127; a stored range beyond that cannot answer more notes.
    juce::BigInteger notes;
    // A range of -5 to 200 gives all 128 notes and 60 to 64 gives five. For 130 to 140 the start
    // exceeds the end, and the empty set answers no note.
    const int from = juce::jmax (0, low);
    const int to = juce::jmin (127, high);

    if (from <= to)
        notes.setRange (from, to - from + 1, true);

    return notes;
}
} // namespace

//==============================================================================
float decibelsToLayerGain (double decibels)
{
    // NaN or infinity counts as 0 dB, which is unity gain.
    if (! std::isfinite (decibels))
        decibels = 0.0;

    if (decibels < -96.0)
        decibels = -96.0;

    // The result runs from about 0.000016 at -96 dB to about 15.85 at 24 dB, so it never reaches
    // exactly zero. -6 dB gives about 0.5.
    return (float) std::pow (10.0, juce::jmin (decibels, 24.0) / 20.0);
}

// Converts a control's value, where 0 to 1 is a slider position: 0.25 gives -0.5 and 0.5 is
// centre. Values beyond 1 in size are percentages, so -50 gives -0.5, and those between -1 and 0
// are kept as they are.
float controlValueToPan (double value)
{
    if (! std::isfinite (value))
        return 0.0f;

    if (value >= 0.0 && value <= 1.0)
        return (float) (2.0 * value - 1.0);

    if (std::abs (value) > 1.0)
        value *= 0.01;

    return (float) juce::jlimit (-1.0, 1.0, value);
}

// Reads a pan already in tree form, so 0.5 stays half right where controlValueToPan would make it
// centre. Percentages are still accepted: 50 gives 0.5.
float storedValueToPan (double value)
{
    if (! std::isfinite (value))
        return 0.0f;

    if (std::abs (value) > 1.0)
        value *= 0.01;

    return (float) juce::jlimit (-1.0, 1.0, value);
}

// Prefers layerIndex, then layerID, then the caller's fallback, which is the running layer count
// during a walk.
int getLayerIndexFromTree (const juce::ValueTree& layer, int fallback)
{
    if (layer.hasProperty (IDs::layerIndex))
        return readInt (layer, IDs::layerIndex, fallback);

    if (const auto* id = layer.getPropertyPointer (IDs::layerID))
    {
        if (id->isInt() || id->isInt64() || id->isDouble() || id->isBool())
            return readInt (layer, IDs::layerID, fallback);

        const auto text = id->toString();

        // An ID of "3" gives 3, while one without digits, such as "main", leaves the fallback in
        // force.
        if (text.containsAnyOf ("0123456789"))
            return text.getIntValue();
    }

    return fallback;
}

//==============================================================================
void ExportedPluginProcessor::loadSamplesForPreset (const juce::ValueTree& preset)
{
    writeProcessorLog ("loadSamplesForPreset called for preset: " +
                       preset.getProperty (IDs::presetName, "unnamed").toString());

    // The audio is read before the sound list is touched, so the swap itself is short.
    juce::ReferenceCountedArray<juce::SynthesiserSound> newSounds;

    // Builds the sound for one SAMPLE node. Returning true stops the walk from entering the node;
    // after a failure its children are still searched.
    auto loadSample = [&] (const juce::ValueTree& sample, const LayerContext& layer) -> bool
    {
        const int rootNote = readInt (sample, IDs::rootNote, 60);
        const int keyStart = readInt (sample, IDs::keyStart, 0);
        const int keyEnd = readInt (sample, IDs::keyEnd, 127);
        const int sampleIndex = readInt (sample, IDs::sampleIndex, -1);
        const float sampleGain = decibelsToLayerGain (readDouble (sample, IDs::sampleGain, 0.0));
        const float samplePan = storedValueToPan (readDouble (sample, IDs::samplePan, 0.0));

        int low = 0, high = 127;

        // A stored 0 to 0 is treated as no range and opens the whole keyboard. Otherwise the ends
        // are put in order, so 64 to 60 becomes 60 to 64.
        if (keyStart != 0 || keyEnd != 0)
        {
            low = juce::jmin (keyStart, keyEnd);
            high = juce::jmax (keyStart, keyEnd);
        }

        const auto filePath = sample.getProperty (IDs::sampleFilePath).toString();
        auto displayName = sample.getProperty (IDs::sampleName).toString();

        if (displayName.isEmpty())
            displayName = filePath;

        // With neither a name nor a path there is nothing to search for.
        if (displayName.isEmpty())
            return false;

        writeProcessorLog ("--------------------------------------------------");
        writeProcessorLog ("Attempting to load sample: '" + displayName + "'");
        writeProcessorLog ("  Range: " + juce::String (low) + "-" + juce::String (high) +
                           ", Root: " + juce::String (rootNote));

        juce::File file;

        // The first existing file wins and later candidates are ignored, so the order of the calls
        // below is the search priority.
        auto tryCandidate = [&file] (const juce::File& candidate)
        {
            if (file == juce::File() && candidate != juce::File() && candidate.existsAsFile())
                file = candidate;
        };

        // A relative stored path means nothing outside the bundle; the bundle search covers it.
        if (filePath.isNotEmpty() && juce::File::isAbsolutePath (filePath))
            tryCandidate (juce::File (filePath));

        tryCandidate (findBundleFile (filePath));
        tryCandidate (findCurrentExpansionSampleFile (filePath));
        tryCandidate (findBundleFile (displayName));

        if (file != juce::File())
        {
            writeProcessorLog ("  -> Trying external sample file: " + file.getFullPathName());

            if (auto reader = SafeAudioOpener::openFile (file))
            {
                auto* sound = new SimpleSamplerSound (file.getFileNameWithoutExtension(), *reader,
                                                      noteSetForRange (low, high), rootNote, 0.0, 0.0,
                                                      maxSampleSeconds);
                // The list takes a reference at once, so the raw pointer stays valid for the setup
                // that follows.
                newSounds.add (sound);

                sound->layerIndex = layer.index;
                sound->sampleIndex = sampleIndex;
                // Gains multiply and pans add: two settings of -6 dB give about 0.25, and pans of
                // 0.7 and 0.6 are clamped to 1.
                sound->setGain (sampleGain * layer.gain);
                sound->setPan (juce::jlimit (-1.0f, 1.0f, samplePan + layer.pan));

                const int fileLength =
                    (int) juce::jmin (reader->lengthInSamples, (juce::int64) std::numeric_limits<int>::max());
                // A missing loop end means the file's end, and a larger one is cut back: 50000 in
                // a 44100-frame file becomes 44100.
                sound->setLoop (readInt (sample, IDs::loopMode, 0) == 0, readInt (sample, IDs::loopStart, 0),
                                juce::jmin (readInt (sample, IDs::loopEnd, fileLength), fileLength),
                                (float) readDouble (sample, IDs::loopFade, 0.0));

                writeProcessorLog ("  -> SUCCESS: Loaded external sample file");
                return true;
            }

            writeProcessorLog (
                "  -> External sample file exists but reader creation failed, falling back to BinaryData");
        }

        writeProcessorLog (
            "  -> BinaryData unavailable in this shell; runtime bundled sample lookup already attempted.");
        return false;
    };

    // Starts at 0 as in the other walks, so layers without a stored index get the same number each
    // time.
    int counter = 0;
    walkLayers (preset, {}, counter, loadSample);

    // The swap happens even when nothing was loaded, which leaves the synthesiser without sounds.
    replaceSamplerSounds (newSounds);
}

void ExportedPluginProcessor::replaceSamplerSounds (
    const juce::ReferenceCountedArray<juce::SynthesiserSound>& newSounds)
{
    // Kept until processing runs again, so the old audio is freed here and not on the audio thread.
    juce::ReferenceCountedArray<juce::SynthesiserSound> oldSounds;

    {
        // Locals are destroyed in reverse order, so the lock is released before the suspension
        // ends, and oldSounds outlives both.
        const ScopedProcessingSuspension suspend (*this);
        // Also the synthesiser's own lock, for callers of processBlock that ignore the suspension.
        const juce::ScopedLock lock (synthesiser.getLock());

        for (int i = 0; i < synthesiser.getNumSounds(); ++i)
            oldSounds.add (synthesiser.getSound (i));

        // Sample voices let go of the old sounds now: a glide may hold one the synthesiser does not.
        for (int i = 0; i < synthesiser.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<SimpleSamplerVoice*> (synthesiser.getVoice (i)))
                if (voice->isVoiceActive() || voice->getPlayingSound() != nullptr)
                    voice->stopNote (0.0f, false);

        synthesiser.clearSounds();

        for (auto* sound : newSounds)
            synthesiser.addSound (sound);
    }
}

juce::File findExpansionSampleFile (const Expansion& expansion, const juce::String& storedPath)
{
    return expansion.findSampleFile (storedPath);
}

juce::File ExportedPluginProcessor::findCurrentExpansionSampleFile (const juce::String& storedPath) const
{
    // The search ends with the file of that name in the expansion's "Samples" folder and then
    // anywhere below the expansion.
    if (const auto* expansion = expansionManager.getSelectedExpansion())
        return findExpansionSampleFile (*expansion, storedPath);

    // An empty File means no expansion is selected; the loader's candidate check skips it.
    return {};
}

//==============================================================================
void ExportedPluginProcessor::ensureWorkingPreset()
{
    // An existing copy is kept, so earlier control changes and drops survive further calls.
    if (workingPreset.isValid())
        return;

    // A negative index means no preset from the list is current, so the tree comes from the
    // instrument state.
    const auto source =
        currentPresetIndex < 0 ? resolvePresetTree (instrumentState) : getPresetTree (currentPresetIndex);

    // The deep copy keeps edits out of the source tree. If the source is invalid, workingPreset
    // stays invalid, so callers test it again.
    if (source.isValid())
        workingPreset = source.createCopy();
}

// Returns whether the ID belongs to a layer control, not whether anything changed. False leaves
// the value to other handlers.
bool ExportedPluginProcessor::updateSamplerLayerControlValue (const juce::String& controlId, float value)
{
    int targetLayer = -1;
    juce::String parameter;

    if (! parseLayerControlId (controlId, targetLayer, parameter))
        return false;

    // A non-finite value is claimed but changes nothing.
    if (! std::isfinite (value))
        return true;

    ensureWorkingPreset();

    if (! workingPreset.isValid())
        return true;

    // Stores the value as received under the control's ID; the layer itself gets the converted one
    // below.
    storeControlValue (workingPreset, controlId, value);

    const bool isGain = parameter.contains ("gain");
    double converted;

    // Up to 1 the value is a slider position: 0 or less gives the floor and 1 the floor plus the
    // span. Above 1 it is taken as decibels up to 24, so 6 means 6 dB.
    if (isGain)
        converted = value <= 1.0f ? layerGainFloorDb + (double) layerGainSpanDb * juce::jmax (0.0f, value)
                                  : juce::jmin ((double) value, 24.0);
    else
        converted = controlValueToPan (value);

    int counter = 0;
    // If no layer has the target index, the layers stay as they are and the call still counts as
    // handled.
    setLayerProperty (workingPreset, targetLayer, counter, isGain ? IDs::layerGain : IDs::layerPan,
                      converted);

    // Reads the layer properties back from the tree, so it has to follow the write above.
    applyRuntimeLayerStateToSamplerSounds();
    // The oscillators follow the layer's level and pan from the block's next start.
    applySynthAndArpSettings (workingPreset);

    return true;
}

void ExportedPluginProcessor::applyRuntimeLayerStateToSamplerSounds()
{
    if (! workingPreset.isValid())
        return;

    // Uses the same gain and pan formulas as the loader, so a refresh without edits leaves a
    // loaded sound's level unchanged.
    auto applyToSounds = [this] (const juce::ValueTree& sample, const LayerContext& layer) -> bool
    {
        const int sampleIndex = readInt (sample, IDs::sampleIndex, -1);
        const float gain = decibelsToLayerGain (readDouble (sample, IDs::sampleGain, 0.0)) * layer.gain;
        const float pan = juce::jlimit (
            -1.0f, 1.0f, storedValueToPan (readDouble (sample, IDs::samplePan, 0.0)) + layer.pan);

        for (int i = 0; i < synthesiser.getNumSounds(); ++i)
        {
            if (auto* sound = dynamic_cast<SimpleSamplerSound*> (synthesiser.getSound (i).get()))
            {
                // A sample without an index reads as -1 and then stands for all sounds of its
                // layer.
                if (sound->layerIndex == layer.index &&
                    (sampleIndex < 0 || sound->sampleIndex == sampleIndex))
                {
                    sound->setGain (gain);
                    sound->setPan (pan);
                }
            }
        }

        // False lets the walk go on into the SAMPLE node's children.
        return false;
    };

    int counter = 0;
    walkLayers (workingPreset, {}, counter, applyToSounds);
}
