#include "WavetableOscillator.h"

#include <cmath>

namespace
{
enum
{
    sineTable,
    sawTable,
    squareTable,
    triangleTable,
    silentTable,
    numTables
};

using Table = WavetableOscillator::Table;

// The tables never change, so they are built once and shared: switching the waveform from the
// audio thread is then a pointer swap instead of 1024 sines and an allocation.
const std::array<Table, numTables>& getTables()
{
    static const auto tables = []
    {
        std::array<Table, numTables> t{};
        constexpr auto size = WavetableOscillator::tableSize;

        for (int i = 0; i < size; ++i)
        {
            const auto x = (double) i / size;
            const auto index = (size_t) i;
            t[sineTable][index] = (float) std::sin (juce::MathConstants<double>::twoPi * x);
            t[sawTable][index] = (float) (2.0 * x - 1.0);
            t[squareTable][index] = i < size / 2 ? 1.0f : -1.0f;
            t[triangleTable][index] = (float) (x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x);
            t[silentTable][index] = 0.0f;
        }

        return t;
    }();

    return tables;
}
} // namespace

WavetableOscillator::WavetableOscillator()
    : table (&getTables()[sineTable])
{
}

void WavetableOscillator::setSampleRate (double newSampleRate)
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

void WavetableOscillator::reset() { phase = 0.0; }

void WavetableOscillator::setFrequency (float newFrequencyHz)
{
    frequency = newFrequencyHz;
    const auto increment = sampleRate > 0.0 ? tableSize * frequency / sampleRate : 0.0;
    phaseIncrement = std::isfinite (increment) ? increment : 0.0;
}

void WavetableOscillator::setWaveform (int newWaveform)
{
    const auto& tables = getTables();
    table = &tables[(size_t) (juce::isPositiveAndBelow (newWaveform, (int) silentTable) ? newWaveform
                                                                                        : (int) silentTable)];
}

float WavetableOscillator::getNextSample()
{
    const auto& t = *table;
    const auto i = juce::jlimit (0, tableSize - 1, (int) phase);
    const auto a = t[(size_t) i];
    const auto b = t[(size_t) (i + 1 == tableSize ? 0 : i + 1)];
    const auto oldPhase = phase;

    phase += phaseIncrement;

    const auto v = (a + (b - a) * (float) (oldPhase - i)) * 0.95f + previousOutput * 0.05f;
    previousOutput = v;

    if (phase >= tableSize)
        phase -= tableSize;

    // Increments of a whole table or more per sample, or negative frequencies, would leave the
    // phase outside the table after the single wrap above.
    if (phase < 0.0 || phase >= tableSize)
        phase -= std::floor (phase / tableSize) * tableSize;

    return v * 0.5f;
}
