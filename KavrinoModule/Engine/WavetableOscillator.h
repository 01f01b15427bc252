#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The interface of a voice's tone source: a free-running oscillator read one sample at a time. */
class SynthOscillator
{
public:
    virtual ~SynthOscillator() = default;

    /** Sets the sample rate; rates of 0 or less are ignored. */
    virtual void setSampleRate (double newSampleRate) = 0;

    /** Restarts the waveform at its beginning. */
    virtual void reset() = 0;

    /** Returns the next output sample. */
    virtual float getNextSample() = 0;

    /** Sets the frequency in Hz. */
    virtual void setFrequency (float newFrequencyHz) = 0;

    /** Selects the waveform by number. */
    virtual void setWaveform (int newWaveform) = 0;
};

/**
    An oscillator that reads a 1024-entry single-cycle table with linear interpolation,
    lightly smoothed and scaled to half level.

    Waveforms: 0 sine, 1 saw, 2 square, 3 triangle; any other number is silent.
*/
class WavetableOscillator : public SynthOscillator
{
public:
    /** Entries in one cycle of a table. */
    static constexpr int tableSize = 1024;

    using Table = std::array<float, (size_t) tableSize>;

    WavetableOscillator();
    ~WavetableOscillator() override = default;

    /** Stores the rate when above 0; the increment is left for the next setFrequency. */
    void setSampleRate (double newSampleRate) override;

    /** Sets the phase to the start of the table. */
    void reset() override;

    /** Returns the next sample (about -0.5..0.5). */
    float getNextSample() override;

    /** Stores the frequency and recomputes the table increment. */
    void setFrequency (float newFrequencyHz) override;

    /** Makes the table of the given waveform current. */
    void setWaveform (int newWaveform) override;

    /** The stored sample rate. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The stored frequency in Hz. */
    double getFrequency() const noexcept { return frequency; }

    /** Table entries advanced per sample. */
    double getPhaseIncrement() const noexcept { return phaseIncrement; }

    /** The read position, 0..tableSize. */
    double getPhase() const noexcept { return phase; }

    /** The table in use. */
    const Table& getTable() const noexcept { return *table; }

private:
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    const Table* table = nullptr;
    float previousOutput = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableOscillator)
};
