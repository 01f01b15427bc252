#include "Mapping/KeyRangeComponent.h"

#include <Parameters/ListenerCalls.h>

KeyRangeComponent::KeyRangeComponent (InstrumentParameters& instrumentToUse,
                                      juce::MidiKeyboardState& keyboardStateToUse)
    : instrument (instrumentToUse)
    , keyboardState (keyboardStateToUse)
{
    addAndMakeVisible (keyboard);
}

KeyRangeComponent::~KeyRangeComponent() = default;

void KeyRangeComponent::addListener (Listener* listener) { listeners.add (listener); }

void KeyRangeComponent::removeListener (Listener* listener) { listeners.remove (listener); }

void KeyRangeComponent::setLayerIndex (int newLayerIndex)
{
    layerIndex = newLayerIndex;
    refreshOverlays();
}

void KeyRangeComponent::setSelectedSample (int sampleIndex)
{
    selectedSampleIndex = sampleIndex;
    selectedSamples.clear();
    if (sampleIndex >= 0)
        selectedSamples.push_back (sampleIndex);
    repaint();
}

void KeyRangeComponent::setSelectedSamples (const std::vector<int>& sampleIndices)
{
    selectedSamples = sampleIndices;
    selectedSampleIndex = sampleIndices.empty() ? -1 : sampleIndices.front();
    repaint();
}

void KeyRangeComponent::clearSelection()
{
    selectedSampleIndex = -1;
    selectedSamples.clear();
    repaint();
}

void KeyRangeComponent::refreshOverlays()
{
    numOverlays = 0;

    if (auto* preset = instrument.getSelectedPreset())
        if (auto* layer = preset->getLayer (layerIndex))
            numOverlays = layer->getNumSamples();

    repaint();
}

void KeyRangeComponent::setZoom (float newZoom)
{
    zoom = newZoom;
    repaint();
}

void KeyRangeComponent::centreOnRootNote()
{
    // The plane that scrolls comes with the map view.
}

void KeyRangeComponent::sendSampleClicked (int sampleIndex)
{
    callListeners (listeners, [sampleIndex] (Listener& l) { l.sampleClicked (sampleIndex); });
}

void KeyRangeComponent::sendSampleToggled (int sampleIndex)
{
    callListeners (listeners, [sampleIndex] (Listener& l) { l.sampleToggled (sampleIndex); });
}

void KeyRangeComponent::sendLassoSelection (const std::vector<int>& sampleIndices, bool addToSelection)
{
    callListeners (listeners, [&] (Listener& l) { l.lassoSelectionChanged (sampleIndices, addToSelection); });
}

bool KeyRangeComponent::sendMoveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta)
{
    bool moved = false;
    callListeners (listeners, [&] (Listener& l)
                   { moved = l.moveSelectedSamples (sampleIndex, keyDelta, velocityDelta) || moved; });
    return moved;
}
