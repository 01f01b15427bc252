/*
 * Keeps a list of PresetParameters in step with the preset children of an instrument tree. Edits
 * such as adding, removing or selecting a preset are written to the tree, and the tree's callbacks
 * then update the list, publish the selected preset and tell the listeners. A reorder is instead
 * handled later by an async updater, which rebuilds the list and then selects the moved preset.
 * The audio thread shares just the atomic selectedPreset, so a preset leaving the list is handed
 * to DeferredRelease after that pointer has moved on. The free functions at the end look up
 * instrument data from a sample and fill in missing properties.
 */
#include "InstrumentParameters.h"

#include "DefaultTrees.h"
#include "DeferredRelease.h"
#include "Identifiers.h"
#include "KUndoManager.h"
#include "LayerParameters.h"
#include "ListenerCalls.h"
#include "SampleParameters.h"
#include "TreeValues.h"

namespace
{
// Starts at the parent and climbs, so the nearest INSTRUMENT wins when several are nested.
juce::ValueTree findInstrumentAbove (SampleParameters& sample)
{
    for (auto node = sample.getState().getParent(); node.isValid(); node = node.getParent())
        if (node.hasType (IDs::INSTRUMENT))
            return node;

    // An invalid tree answers getProperty() with a void value, so the callers below end up with an
    // empty string.
    return {};
}

} // namespace

//==============================================================================
InstrumentParameters::InstrumentAsyncUpdater::InstrumentAsyncUpdater (
    juce::ListenerList<Listener>& listenersToCall)
    : listeners (listenersToCall)
{
}

// AsyncUpdater asserts when it is destroyed with an update still pending, hence the cancel.
InstrumentParameters::InstrumentAsyncUpdater::~InstrumentAsyncUpdater() { cancelPendingUpdate(); }

void InstrumentParameters::InstrumentAsyncUpdater::handleAsyncUpdate()
{
    callListeners (listeners, [] (Listener& l) { l.instrumentStateReplaced(); });
}

InstrumentParameters::PresetAsyncUpdater::PresetAsyncUpdater (InstrumentParameters& ownerToRebuild,
                                                              juce::ListenerList<Listener>& listenersToCall)
    : owner (ownerToRebuild)
    , listeners (listenersToCall)
{
}

InstrumentParameters::PresetAsyncUpdater::~PresetAsyncUpdater() { cancelPendingUpdate(); }

// Runs once after a burst of moves, since repeated triggers merge into one update;
// pendingSelection then holds the target of the last move.
void InstrumentParameters::PresetAsyncUpdater::handleAsyncUpdate()
{
    // The list has to be in the new order before the listeners read it. Until the last step
    // selectedPresetIndex keeps its old value, so during presetOrderChanged() the selected preset
    // is whichever one now sits at the old position.
    owner.rebuildPresets();
    callListeners (listeners, [] (Listener& l) { l.presetOrderChanged(); });
    owner.setSelectedPresetIndex (owner.pendingSelection);
}

//==============================================================================
InstrumentParameters::InstrumentParameters (juce::ValueTree tree)
    : instrumentTree (tree)
    , instrumentUpdater (listeners)
    , presetUpdater (*this, listeners)
{
    // Listening starts after this, so no tree callback can meet a half-built list.
    rebuildPresets();
    instrumentTree.addListener (this);
}

// The owner stops audio before destroying this object, so the presets go at once.
InstrumentParameters::~InstrumentParameters()
{
    // Cleared before the deletions, so getSelectedPreset() gives nullptr rather than a deleted
    // preset.
    selectedPreset.store (nullptr);

    for (int i = presets.size(); --i >= 0;)
        presets.remove (i); // out of the array first, then deleted

    listeners.clear();
    instrumentUpdater.cancelPendingUpdate();
    presetUpdater.cancelPendingUpdate();
    // Must come before the assignment below: emptying a ValueTree that still has listeners would
    // call valueTreeRedirected() on this object while it is being destroyed.
    instrumentTree.removeListener (this);
    instrumentTree = {};
}

void InstrumentParameters::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void InstrumentParameters::removeListener (Listener* listener) { listeners.remove (listener); }

void InstrumentParameters::addPreset (const juce::String& presetName)
{
    auto preset = createDefaultPresetState (presetName);
    // The layer goes in while the preset is still detached, so valueTreeChildAdded() builds its
    // PresetParameters from a complete preset.
    preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);

    juce::Logger::writeToLog ("InstrumentParameters::addPreset: Adding preset '" + presetName +
                              "' to instrumentState, valid=" + (instrumentTree.isValid() ? "true" : "false") +
                              " type=" + instrumentTree.getType().toString());

    // Calls valueTreeChildAdded() before returning, which is what extends the list; the count
    // logged next therefore includes the new preset.
    instrumentTree.appendChild (preset, nullptr);

    juce::Logger::writeToLog ("InstrumentParameters::addPreset: After addChild, numPresets=" +
                              juce::String (presets.size()));
}

void InstrumentParameters::removeSelectedPreset()
{
    const auto numPresets = presets.size();

    if (numPresets < 2)
        return; // the last preset stays

    // The stored index may lie outside the list: 7 with three presets becomes 2.
    const auto index = juce::jlimit (0, numPresets - 1, getSelectedPresetIndex());
    // A ValueTree copy shares the node, so this handle stays valid while the removal callback
    // takes the matching PresetParameters out of the list.
    const auto presetTree = presets.getUnchecked (index)->getState();

    // Recorded steps would replay by child position onto the wrong presets after an unrecorded removal.
    if (auto* undoManager = KUndoManager::getInstance())
        undoManager->clearUndoHistory();

    instrumentTree.removeChild (presetTree, nullptr);
}

void InstrumentParameters::setState (juce::ValueTree newInstrumentTree)
{
    // Unregistered first, so the assignment is not heard as a redirect.
    instrumentTree.removeListener (this);
    instrumentTree = newInstrumentTree;
    instrumentTree.addListener (this);
    // Until this call the list still mirrors the previous tree. The old presets are retired rather
    // than deleted, so audio may keep running across the switch.
    rebuildPresets();
}

void InstrumentParameters::rebuildPresets()
{
    // The new list is complete before the audio thread is pointed at it; only then do the old
    // objects go, so a block never finds the selection missing or deleted.
    juce::OwnedArray<PresetParameters> previous;
    // Leaves presets empty while previous keeps the old objects alive; selectedPreset still points
    // at one of them until updateSelectedPreset() runs.
    previous.swapWith (presets);

    for (int i = 0; i < instrumentTree.getNumChildren(); ++i)
    {
        auto child = instrumentTree.getChild (i);

        if (isPresetNode (child))
            presets.add (new PresetParameters (child, i));
    }

    updateSelectedPreset();

    // Taking the objects out one by one passes their ownership on, so previous is empty when it
    // goes out of scope and deletes nothing itself.
    for (int i = previous.size(); --i >= 0;)
        retirePreset (std::unique_ptr<PresetParameters> (previous.removeAndReturn (i)));
}

std::vector<PresetParameters*> InstrumentParameters::getPresets() const
{
    return std::vector<PresetParameters*> (presets.begin(), presets.end());
}

int InstrumentParameters::getSelectedPresetIndex() const
{
    // A missing property converts to 0, so a tree without a stored index selects the first preset.
    return (int) instrumentTree.getProperty (IDs::selectedPresetIndex);
}

void InstrumentParameters::setSelectedPresetIndex (int newIndex)
{
    beginUndoTransaction ("Select Preset");

    // With three presets, 0 to 2 pass, while -1 and 3 leave the tree alone. Writing the value
    // already stored changes nothing and so triggers no selectedPresetChanged().
    if (juce::isPositiveAndBelow (newIndex, presets.size()))
        instrumentTree.setProperty (IDs::selectedPresetIndex, newIndex, KUndoManager::getInstance());
}

void InstrumentParameters::movePresetUp (const juce::ValueTree& presetTree)
{
    const auto index = instrumentTree.indexOf (presetTree);

    // The first preset has nowhere to go; leaving here also keeps the undo history.
    if (index == 0)
        return;

    // Picked up by PresetAsyncUpdater once the list is rebuilt: moving the preset at 2 selects 1.
    pendingSelection = index - 1;

    if (index < 0)
        return; // not one of ours: the tree stays as it is

    // Recorded steps would replay by child position onto the wrong presets after an unrecorded move.
    if (auto* undoManager = KUndoManager::getInstance())
        undoManager->clearUndoHistory();

    // The list is untouched here. The order callback triggers the async rebuild, so until that
    // runs getPresets() still returns the old order.
    instrumentTree.moveChild (index, index - 1, nullptr);
}

void InstrumentParameters::movePresetDown (const juce::ValueTree& presetTree)
{
    const auto index = instrumentTree.indexOf (presetTree);

    // Already last: with four children, index 3 gives 3 + 1 == 4 and nothing moves.
    if (index + 1 == instrumentTree.getNumChildren())
        return;

    pendingSelection = index + 1;

    if (index < 0)
        return; // not one of ours: the tree stays as it is

    // Recorded steps would replay by child position onto the wrong presets after an unrecorded move.
    if (auto* undoManager = KUndoManager::getInstance())
        undoManager->clearUndoHistory();

    instrumentTree.moveChild (index, index + 1, nullptr);
}

juce::StringArray InstrumentParameters::getPresetNames() const
{
    juce::StringArray names;

    for (auto* preset : presets)
        names.add (preset->getPresetName());

    return names;
}

juce::String InstrumentParameters::getInstrumentName() const
{
    return instrumentTree.getProperty (IDs::instrumentName).toString();
}

juce::String InstrumentParameters::getCompanyName() const
{
    return instrumentTree.getProperty (IDs::companyName).toString();
}

juce::String InstrumentParameters::getUniqueCode() const
{
    return instrumentTree.getProperty (IDs::uniqueCode).toString();
}

std::vector<SampleParameters*> InstrumentParameters::getAllSamples() const
{
    std::vector<SampleParameters*> samples;

    for (auto* preset : presets)
    {
        for (int layerIndex = 0; layerIndex < preset->getNumLayers(); ++layerIndex)
        {
            auto* layer = preset->getLayer (layerIndex);

            // A missing layer is passed over, and the samples of the layers after it are still
            // collected.
            if (layer == nullptr)
                continue;

            for (int sampleIndex = 0; sampleIndex < layer->getNumSamples(); ++sampleIndex)
                if (auto* sample = layer->getSample (sampleIndex))
                    samples.push_back (sample);
        }
    }

    return samples;
}

//==============================================================================
void InstrumentParameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes anywhere below the instrument arrive here too, so the node type is checked along
    // with the property name.
    if (tree.hasType (IDs::INSTRUMENT) && property == IDs::selectedPresetIndex)
    {
        // Comes before the notification, so a listener calling getSelectedPreset() gets the new
        // preset. The index passed on is the stored one, unclamped.
        updateSelectedPreset();

        for (auto* preset : presets)
            preset->removeAllListeners();

        const auto newIndex = (int) tree.getProperty (property);
        callListeners (listeners, [newIndex] (Listener& l) { l.selectedPresetChanged (newIndex); });
    }
    else if (isPresetNode (tree) && property == IDs::presetName)
    {
        callListeners (listeners, [] (Listener& l) { l.presetNameChanged(); });
    }
}

void InstrumentParameters::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Only the instrument's own children are presets; deeper nodes of a preset type are not.
    if (parent != instrumentTree || ! isPresetNode (child))
        return;

    const auto childIndex = parent.indexOf (child);
    presets.add (new PresetParameters (child, childIndex));
    // A new preset can change the selection without the index changing: a stored 2 with two
    // presets is clamped to 1, and a third preset makes 2 valid.
    updateSelectedPreset();

    callListeners (listeners, [childIndex] (Listener& l) { l.presetAdded (childIndex); });
}

void InstrumentParameters::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child,
                                                  int formerIndex)
{
    if (parent != instrumentTree || ! isPresetNode (child))
        return;

    if (juce::isPositiveAndBelow (formerIndex, presets.size()))
    {
        // Out of the list but still alive, because the audio thread may be reading it. The
        // selection is moved off it next, and then it is retired; retiring first would leave
        // selectedPreset on an object awaiting deletion.
        std::unique_ptr<PresetParameters> removed (presets.removeAndReturn (formerIndex));
        updateSelectedPreset();
        retirePreset (std::move (removed));
    }

    // Closes the gap in the stored numbers: after removing 1 from 0, 1, 2, 3 the rest become 0, 1,
    // 2.
    for (int i = 0; i < presets.size(); ++i)
    {
        auto presetTree = presets.getUnchecked (i)->getState();
        setNumberUnlessHeld (presetTree, IDs::presetIndex, i);
    }

    // When the last of three presets was selected and removed, index 2 is no longer below 2, so 1
    // is selected. Listeners can then hear selectedPresetChanged() before presetRemoved().
    const auto numPresets = presets.size();

    // Refused while the removal itself is undone or redone; getSelectedPreset() clamps then.
    if (numPresets > 0 && getSelectedPresetIndex() >= numPresets)
        setSelectedPresetIndex (numPresets - 1);

    callListeners (listeners, [formerIndex] (Listener& l) { l.presetRemoved (formerIndex); });
}

void InstrumentParameters::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // Reorders inside a preset also arrive here, but their parent is not an INSTRUMENT.
    if (parent.hasType (IDs::INSTRUMENT))
        presetUpdater.triggerAsyncUpdate();
}

void InstrumentParameters::valueTreeParentChanged (juce::ValueTree&) {}

void InstrumentParameters::valueTreeRedirected (juce::ValueTree&)
{
    instrumentTree.addListener (this);
    // The preset list stays, but the index is now read from the new tree, so the pointer may have
    // to move.
    updateSelectedPreset();
    instrumentUpdater.triggerAsyncUpdate();
}

//==============================================================================
void InstrumentParameters::updateSelectedPreset()
{
    const auto numPresets = presets.size();
    PresetParameters* selection = nullptr;

    // The check for an empty list also keeps jlimit() valid, whose upper bound would otherwise be
    // -1. With three presets a stored 5 picks 2, and a stored -1 picks 0.
    if (numPresets > 0)
        selection = presets.getUnchecked (juce::jlimit (0, numPresets - 1, getSelectedPresetIndex()));

    selectedPreset.store (selection);
}

// Takes ownership of a non-null preset. Callers must have run updateSelectedPreset() first, so
// that no new audio block can pick it up.
void InstrumentParameters::retirePreset (std::unique_ptr<PresetParameters> preset)
{
    // It may outlive the list for a block; its old listeners must not hear from it meanwhile.
    preset->removeAllListeners();
    DeferredRelease::getInstance().retire (std::move (preset));
}

//==============================================================================
juce::String getInstrumentNameFromTree (SampleParameters& sample)
{
    return findInstrumentAbove (sample).getProperty (IDs::instrumentName).toString();
}

juce::String getCompanyNameFromTree (SampleParameters& sample)
{
    return findInstrumentAbove (sample).getProperty (IDs::companyName).toString();
}

// The tree is passed by value but shares its nodes, so the additions reach the caller's tree. A
// pitchShift that exists is kept whatever its value.
void addMissingInstrumentProperties (juce::ValueTree instrument)
{
    for (auto preset : instrument)
    {
        if (! isPresetNode (preset))
            continue;

        PresetParameters::addMissingProperties (preset);

        for (auto layer : preset)
            if (layer.hasType (IDs::LAYER) && ! layer.hasProperty (IDs::pitchShift))
                layer.setProperty (IDs::pitchShift, 0.0, nullptr);
    }
}
