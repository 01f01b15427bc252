#pragma once

#include "App/AudioHost.h"

/** What the tests read and set of the audio host's private state. */
class AudioHostTestAccess
{
public:
    static juce::MidiMessageCollector& midiCollector (AudioHost& host) { return host.midiCollector; }
    static juce::MidiBuffer& blockMidi (AudioHost& host) { return host.blockMidi; }
    static EffectsProcessor* previewEffects (AudioHost& host) { return host.previewEffects.get(); }
    static std::atomic<bool>& held (AudioHost& host) { return host.held; }
    static std::atomic<int>& engineBlocksInFlight (AudioHost& host) { return host.engineBlocksInFlight; }
};
