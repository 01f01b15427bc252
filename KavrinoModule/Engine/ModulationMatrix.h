#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <map>
#include <vector>

/** One cable of the modulation matrix: a source tile wired to a destination. */
struct ModulationRoute
{
    int sourceRow = 0;
    int sourceColumn = 0;
    int destination = 0; ///< 0..9
    int extra = 0;
    float amount = 0.5f;
    bool flag = false;
    juce::int64 value = 0;
    void* pointer = nullptr;
};

/**
    The synth editor's modulation routing object: the routes drawn in the matrix view, with the
    LFOs and envelopes they could draw from.
*/
class ModulationMatrix
{
public:
    static constexpr int numLFOs = 4;
    static constexpr int numEnvelopes = 4;

    ModulationMatrix();

    /** The routes, in the order they were drawn; empty at construction. */
    std::vector<ModulationRoute> routes;
    /** The four LFOs, at 440 Hz for a 48 kHz rate. */
    std::array<juce::dsp::Oscillator<float>, numLFOs> lfos;
    /** The four envelopes: 0.1 s attack, decay and release, full sustain, at 44.1 kHz. */
    std::array<juce::ADSR, numEnvelopes> envelopes;
    /** Values by key. */
    std::map<int, float> values;
    double sampleRate = 44100.0;
    int blockSize = 512;
    /** A further list, empty at construction. */
    std::vector<float> extraValues;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrix)
};
