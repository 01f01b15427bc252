/*
 * Turns the selected preset into effect settings along two paths. Numeric parameters are read
 * afresh in each block through getPresetFXParameters, while the visual EQ state is parsed on the
 * message thread, published into one of three slots and picked up by applyVisualEQState. Callbacks
 * from the instrument, the preset list and the preset tree publish a new record when they may
 * affect it, moving the tree listener first if the selection moved. Until prepare has set a sample
 * rate, processBlock returns at once. Preset files pass through limitFXPresetValue and reach the
 * preset as undoable property changes.
 */
#include "EffectsProcessor.h"

#include "Parameters/DeferredRelease.h"
#include "Parameters/FXChainPreset.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/PropertyNumbers.h"
#include "Parameters/SafeReaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr auto unlimited = std::numeric_limits<double>::infinity();

/** What the chain itself accepts of a property, in the preset's own units. */
struct ChainLimit
{
    // Held by address, so the table does not depend on the identifiers being constructed before
    // it; they are read only at lookup.
    const juce::Identifier* property;
    double lowest;
    double highest;
};

// Only the properties the chain limits; the rest keep the parameter table's range alone.
const ChainLimit chainLimits[] = {
    { &IDs::chorusRate, 0.1, 10.0 },
    { &IDs::phaserRate, 0.1, 10.0 },
    { &IDs::phaserCenterFreq, 20.0, 20000.0 },
    { &IDs::delayTimeMSec, 0.1, 10000.0 },
    { &IDs::delayFeedbackPct, 0.0, 99.0 },
    { &IDs::eqLowFc, 20.0, 20000.0 },
    { &IDs::eqMidFc, 20.0, 20000.0 },
    { &IDs::eqHighFc, 20.0, 20000.0 },
    { &IDs::eqLowGain, -24.0, 24.0 },
    { &IDs::eqMidGain, -24.0, 24.0 },
    { &IDs::eqHighGain, -24.0, 24.0 },
    { &IDs::eqLowQ, 0.1, 10.0 },
    { &IDs::eqMidQ, 0.1, 10.0 },
    { &IDs::eqHighQ, 0.1, 10.0 },
    { &IDs::distInputGain, -48.0, 48.0 },
    { &IDs::distOutputGain, -48.0, 48.0 },
    { &IDs::distFilterFrequency, 20.0, 20000.0 },
    { &IDs::distFilterGain, -48.0, 48.0 },
    { &IDs::compressorThreshold, -60.0, 0.0 },
    { &IDs::compressorRatio, 1.0, 20.0 },
    { &IDs::compressorKnee, 0.0, 10.0 },
    { &IDs::compressorAttack, 0.1, 1000.0 },
    { &IDs::compressorRelease, 10.0, 10000.0 },
    { &IDs::compressorMakeup, -24.0, 24.0 },
    { &IDs::compressorMix, 0.0, 100.0 },
    { &IDs::convReverbMix, 0.0, 100.0 },
};

// A missing property is a void var, which converts to 0 and so counts as off. Text is parsed as a
// number: "1" is on, "true" is off.
bool isNonZero (const juce::var& value)
{
    const auto number = static_cast<double> (value);
    return number != 0.0;
}
} // namespace

//==============================================================================
void EffectsProcessor::ReattachUpdater::handleAsyncUpdate()
{
    owner.reattach();
    owner.followSelectedPresetTree();
}

//==============================================================================
EffectsProcessor::EffectsProcessor (juce::ValueTree instrumentTree)
    : instrumentState (instrumentTree)
    , parameters (instrumentTree)
{
    parameters.addListener (this);

    // The section's state is handed over before any block can ask for it.
    followSelectedPresetTree();
}

EffectsProcessor::~EffectsProcessor()
{
    // Cancelled first so that no late callback can attach the listeners again after they are
    // removed below.
    reattachUpdater.cancelPendingUpdate();
    detachFromPreset();
    parameters.removeListener (this);
    visualEQSource.removeListener (this);
    // Dropped after its listener is gone, because assigning to a ValueTree that still has
    // listeners calls valueTreeRedirected.
    visualEQSource = {};
}

//==============================================================================
void EffectsProcessor::prepare (double newSampleRate, int newMaximumBlockSize, int newNumInputChannels,
                                int newNumOutputChannels)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    numInputChannels = newNumInputChannels;
    numOutputChannels = newNumOutputChannels;

    auto numChannels = juce::jmax (numInputChannels, numOutputChannels);

    // Mono and empty layouts are prepared as stereo: 1 in and 1 out gives 2, while 2 in and 6 out
    // stays at 6.
    if (numChannels < 3)
        numChannels = 2;

    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32) juce::jmax (0, maximumBlockSize),
                                       (juce::uint32) numChannels };

    // Curve, stage reset and preparation, bypass flags, unity gain and the cutoff glide.
    updater.prepare (chain, spec);

    creativeFX.prepare (sampleRate, numChannels);
    visualEQ.prepare (sampleRate, maximumBlockSize);

    // Listener lists belong to the message thread; a device may start from another one.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        reattach();
        followSelectedPresetTree();
    }
    else
    {
        // Runs reattach and followSelectedPresetTree later on the message thread; repeated
        // requests before then merge into one.
        reattachUpdater.triggerAsyncUpdate();
    }

    // Raised after the preparation, so the first block sets the chain from the preset rather than
    // relying on remembered values.
    updater.raiseFullUpdate();
}

void EffectsProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    // Before the first prepare no stage has its memory.
    if (buffer.getNumChannels() == 0 || numSamples == 0 || sampleRate <= 0.0)
        return;

    juce::ScopedNoDenormals noDenormals;
    // Lives until the function returns, so each read of the selected preset below falls within its
    // scope.
    const DeferredRelease::ScopedAudioRead audioRead;

    // Without a preset the input passes through untouched, instead of being processed with the
    // default settings.
    if (parameters.getSelectedPreset() == nullptr)
        return;

    // With 512 samples this takes one glide step and the skip below takes 511, so the glide keeps
    // pace with the stream.
    updateEffectChain (sampleRate, getPresetFXParameters());

    // The chain update took one step of the glide; the rest of the block takes the others.
    updater.skipCutoffSteps (numSamples - 1);

    // Effect tails can put sound into a silent buffer, so it must not keep the cleared flag, which
    // lets JUCE skip work such as gain changes.
    buffer.setNotClear();
    juce::dsp::AudioBlock<float> block (buffer);
    chain.process (juce::dsp::ProcessContextReplacing<float> (block));

    creativeFX.processModulationFX (buffer, getPresetFXParameters());
    creativeFX.processCreativeFX (buffer, getPresetFXParameters());

    visualEQ.process (buffer);
}

PresetFXParameters EffectsProcessor::getPresetFXParameters() const noexcept
{
    return PresetFXParameters::fromPreset (parameters.getSelectedPreset());
}

void EffectsProcessor::updateEffectChain (double rate, const PresetFXParameters& fx) noexcept
{
    updater.update (chain, rate, fx);
    applyVisualEQState();
}

// When there is no preset, a fresh record stays in the middle slot and is taken once a preset is
// back.
void EffectsProcessor::applyVisualEQState() noexcept
{
    if (parameters.getSelectedPreset() == nullptr)
        return;

    // The swap happens only when the fresh bit is set; swapping without it would bring back an
    // older record. The reader gives its old slot away without the bit, so the writer can reuse
    // it.
    if ((middleSlot.load (std::memory_order_acquire) & freshBit) != 0)
        readSlot = middleSlot.exchange (readSlot, std::memory_order_acq_rel) & slotMask;

    const auto& state = handoverSlots[(size_t) readSlot];
    visualEQ.setEnabled (state.presetEnabled);

    // An enabled section without a state child keeps the settings it had before.
    if (state.presetEnabled && state.hasSettings)
        visualEQ.applySettings (state.settings);
}

// Publishes even if nothing changed, then applies the same record to the section directly.
void EffectsProcessor::updateFromState()
{
    const auto& state = followSelectedPresetTree();

    if (parameters.getSelectedPreset() == nullptr)
        return;

    // The record the next block takes too, so a display shows it before audio runs. Reading
    // a published slot is safe: only this thread writes slots, and never a published one.
    visualEQ.setEnabled (state.presetEnabled);

    if (state.presetEnabled && state.hasSettings)
        visualEQ.applySettings (state.settings);
}

void EffectsProcessor::setInstrumentState (juce::ValueTree newInstrumentTree)
{
    // Clears attachedPreset before the state is swapped, so reattach registers anew even if the
    // selected pointer comes out the same.
    detachFromPreset();
    instrumentState = newInstrumentTree;
    parameters.setState (newInstrumentTree);
    reattach();
    updater.raiseFullUpdate();
    followSelectedPresetTree();
}

//==============================================================================
juce::var EffectsProcessor::limitFXPresetValue (const juce::Identifier& property, const juce::var& value)
{
    const auto& names = getFXPresetPropertyNames();

    if (std::find (names.begin(), names.end(), property) == names.end())
        return {};

    const auto index = getParameterIndex (property.toString());

    if (index < 0)
        return {};

    double number = 0.0;

    if (! readPropertyNumber (value, number))
        return {};

    double lowest = -unlimited;
    double highest = unlimited;

    if (getParameterKind (index) == kParameterKindChoice)
    {
        // Choices are stored as indices, so five choices allow 0 to 4. An empty list allows only
        // 0.
        lowest = 0.0;
        highest = (double) juce::jmax (0, getParameterChoices (index).size() - 1);
    }
    else
    {
        const auto& range = getParameterRange (index);
        lowest = (double) range.start;
        highest = (double) range.end;
    }

    for (const auto& limit : chainLimits)
    {
        if (*limit.property == property)
        {
            // The two ranges are intersected, so a limit can only narrow the table's range: a
            // delay feedback of 120 becomes 99 at most.
            lowest = juce::jmax (lowest, limit.lowest);
            highest = juce::jmin (highest, limit.highest);
        }
    }

    // Returning the original var keeps its type: text from the XML stays text, while a limited
    // value becomes a double.
    if (number >= lowest && number <= highest)
        return value; // as read

    return juce::jlimit (lowest, highest, number);
}

void EffectsProcessor::loadFXPresetIntoSelectedPreset (const juce::File& file)
{
    auto* preset = parameters.getSelectedPreset();

    if (preset == nullptr)
        return;

    const auto xml = SafeReaders::parseXmlFile (file);

    if (xml == nullptr || ! isFXChainPresetRoot (xml->getTagName()))
        return;

    const auto loaded = juce::ValueTree::fromXml (*xml);

    if (! loaded.isValid())
        return;

    // Opened only after the file has passed its checks, so a file that fails them starts no undo
    // step.
    beginUndoTransaction ("Load FX Preset");
    auto presetTree = preset->getState();

    for (const auto& property : getFXPresetPropertyNames())
    {
        // Settings absent from the file keep the preset's current value.
        if (! loaded.hasProperty (property))
            continue;

        const auto value = limitFXPresetValue (property, loaded.getProperty (property));

        if (! value.isVoid())
            presetTree.setProperty (property, value, KUndoManager::getInstance());
    }
}

//==============================================================================
void EffectsProcessor::instrumentStateReplaced()
{
    updater.raiseFullUpdate();
    reattach();
    followSelectedPresetTree();
}

void EffectsProcessor::selectedPresetChanged (int)
{
    reattach();
    updater.raiseFullUpdate();
    followSelectedPresetTree();
}

// The selection the audio thread reads can move without a selection change; the visual EQ
// hand-over follows it.
void EffectsProcessor::presetAdded (int) { followSelectedPresetTree(); }

void EffectsProcessor::presetRemoved (int) { followSelectedPresetTree(); }

void EffectsProcessor::presetOrderChanged() { followSelectedPresetTree(); }

// Moves the preset listener to the current selection. An unchanged pointer returns early, so
// callers may call this freely without registering twice.
void EffectsProcessor::reattach()
{
    auto* selected = parameters.getSelectedPreset();

    if (selected == attachedPreset)
        return;

    detachFromPreset();
    attachedPreset = selected;

    if (attachedPreset != nullptr)
        attachedPreset->addListener (this);
}

void EffectsProcessor::detachFromPreset()
{
    if (attachedPreset == nullptr)
        return;

    // The parameters may have deleted it since; then there is nothing to unregister from.
    const auto presets = parameters.getPresets();

    // Until it is found in the list, the old pointer is only compared, not dereferenced.
    if (std::find (presets.begin(), presets.end(), attachedPreset) != presets.end())
        attachedPreset->removeListener (this);

    attachedPreset = nullptr;
}

//==============================================================================
const EffectsProcessor::VisualEQHandover& EffectsProcessor::followSelectedPresetTree()
{
    // No selection gives an invalid tree, which makes the published record a disabled one.
    auto* selected = parameters.getSelectedPreset();
    const auto tree = selected != nullptr ? selected->getState() : juce::ValueTree();

    // ValueTree equality means the same underlying node, not equal content, so a different preset
    // with identical settings still moves the listener.
    if (tree != visualEQSource)
    {
        visualEQSource.removeListener (this);
        visualEQSource = tree;
        visualEQSource.addListener (this);
    }

    // Published even when the tree is the same, because updateFromState needs the current record
    // returned.
    return publishVisualEQState();
}

const EffectsProcessor::VisualEQHandover& EffectsProcessor::publishVisualEQState()
{
    auto& slot = handoverSlots[(size_t) writeSlot];
    slot.presetEnabled =
        visualEQSource.isValid() && isNonZero (visualEQSource.getProperty (IDs::visualEQEnabled));

    // Nothing is parsed while the section is switched off.
    const auto eqState =
        slot.presetEnabled ? visualEQSource.getChildWithName (IDs::visualEQState) : juce::ValueTree();
    slot.hasSettings = eqState.isValid();
    slot.settings =
        slot.hasSettings ? Kavrino::DSP::readVisualEQSettings (eqState) : Kavrino::DSP::VisualEQSettings();

    // Remembered before writeSlot changes. The returned record may already belong to the audio
    // thread, so callers may only read it, and only until a later publish reuses the slot.
    const auto published = writeSlot;
    // From the initial write 0, middle 1, read 2, the first publish stores 4 (slot 0 plus the
    // fresh bit) and gets slot 1 to write next; the reader then swaps in 2 and takes slot 0. If a
    // second publish comes before the reader, it stores 5 and gets slot 0 back, so the unread
    // record is replaced by the newer one.
    writeSlot = middleSlot.exchange (writeSlot | freshBit, std::memory_order_acq_rel) & slotMask;
    return handoverSlots[(size_t) published];
}

bool EffectsProcessor::isVisualEQStateNode (const juce::ValueTree& node) const
{
    if (! visualEQSource.isValid())
        return false;

    // Climbs to the ancestor directly below the preset tree, whose type decides. The preset tree
    // itself and nodes outside it give false.
    for (auto n = node; n.isValid() && n != visualEQSource; n = n.getParent())
        if (n.getParent() == visualEQSource)
            return n.hasType (IDs::visualEQState);

    return false;
}

// A ValueTree listener also hears changes in the whole subtree, so unrelated preset edits are
// filtered out here to avoid needless parsing.
void EffectsProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if ((tree == visualEQSource && property == IDs::visualEQEnabled) || isVisualEQStateNode (tree))
        publishVisualEQState();
}

void EffectsProcessor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if ((parent == visualEQSource && child.hasType (IDs::visualEQState)) || isVisualEQStateNode (parent))
        publishVisualEQState();
}

// The removed child no longer has a parent to climb through, so the test starts from its former
// parent.
void EffectsProcessor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if ((parent == visualEQSource && child.hasType (IDs::visualEQState)) || isVisualEQStateNode (parent))
        publishVisualEQState();
}

void EffectsProcessor::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // Among the preset's children, the first visualEQState is the one that counts.
    if (parent == visualEQSource || isVisualEQStateNode (parent))
        publishVisualEQState();
}

void EffectsProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    if (tree == visualEQSource)
        publishVisualEQState();
}
