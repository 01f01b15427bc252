#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class ShellTestHost;

/**
    The parity harness: presets the export fixture carries next to its first one, each rendered
    offline through the program's engine and through the exported bundle, and the measures the
    two renders are compared by. The tests and the parity benchmark share it.
*/
namespace ExportParity
{
inline constexpr double renderRate = 44100.0;
inline constexpr int renderBlock = 512;

/** One preset of the table: the properties it changes on a copy of the fixture's first preset
    and the note it is played with. */
struct Case
{
    const char* name;
    std::vector<std::pair<const char*, juce::var>> properties;
    int note = 69;
    int velocity = 127;
    /** Empty when both sides must agree; else why they differ by design (the README lists it). */
    const char* differenceByDesign = "";
    /** When not empty, an oscillator module with these properties joins the preset's first layer. */
    std::vector<std::pair<const char*, juce::var>> layerOscillator = {};
};

/** The table, in the order the presets follow the fixture's first preset. */
const std::vector<Case>& cases();

/** The preset index of a case in the exported instrument (the fixture's own preset is 0). */
int presetIndexOf (size_t caseIndex);

/** Appends one preset per case to the instrument, each a copy of its first preset. */
void addParityPresets (juce::ValueTree instrument);

/** The case's note through the program's engine, with the instrument's preset of that index
    selected. Stereo, at renderRate. */
juce::AudioBuffer<float> renderProgram (const juce::ValueTree& instrument, int presetIndex, const Case& c);

/** The host's state chunk of an instance on the bundle's built-in preset of that index, with the
    control values (a "KavrinoControlValues" tree) when given. */
juce::MemoryBlock hostStateSelecting (int presetIndex, const juce::ValueTree& controlValues = {});

/** The case's note through a loaded exported bundle, after it selected the preset. */
juce::AudioBuffer<float> renderExported (ShellTestHost& host, int presetIndex, const Case& c);

/** What a render is compared by. */
struct Measures
{
    double rmsDb = -200.0;  // over every channel and sample
    double peakDb = -200.0; // the largest magnitude
};

Measures measure (const juce::AudioBuffer<float>& audio);

/** The mean absolute difference, in dB, between the two renders' average power spectra over
    40 Hz .. 16 kHz (bins more than 60 dB below both spectra's loudest bin count as that floor). */
double spectralDistanceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** One row of the parity table. */
struct Row
{
    juce::String name;
    Measures program, exported;
    double spectralDistance = 0.0;
    juce::String differenceByDesign;

    double levelDifferenceDb() const { return exported.rmsDb - program.rmsDb; }
};

/** The table's header and one row as the benchmark prints them. */
juce::String tableHeader();
juce::String formatRow (const Row& row);
} // namespace ExportParity
