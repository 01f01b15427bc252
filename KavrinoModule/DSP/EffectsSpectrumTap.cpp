#include "EffectsSpectrumTap.h"

#include <cmath>

namespace Kavrino::DSP
{
EffectsSpectrumTap::EffectsSpectrumTap()
    : input ((size_t) maxFFTSize, 0.0f)
    , work ((size_t) (2 * maxFFTSize), 0.0f)
    , magnitudes (new std::atomic<float>[(size_t) (maxFFTSize / 2)])
{
    buildWindow();
    reset();
}

void EffectsSpectrumTap::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    reset();
}

void EffectsSpectrumTap::buildWindow()
{
    window.resize ((size_t) fftSize);

    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] =
            (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1))));
}

void EffectsSpectrumTap::reset() noexcept
{
    std::fill (input.begin(), input.end(), 0.0f);
    std::fill (work.begin(), work.end(), 0.0f);

    const juce::SpinLock::ScopedLockType sl (magnitudeLock);

    for (int k = 0; k < maxFFTSize / 2; ++k)
        magnitudes[(size_t) k].store (floorDb, std::memory_order_relaxed);

    writeIndex = 0;
}

void EffectsSpectrumTap::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    const auto scale = 1.0f / (float) numChannels;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        auto sum = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            sum += buffer.getReadPointer (channel)[i];

        input[(size_t) writeIndex++] = numChannels == 1 ? sum : sum * scale;

        if (writeIndex >= fftSize)
        {
            analyse();
            writeIndex = 0;
        }
    }
}

void EffectsSpectrumTap::analyse() noexcept
{
    for (int i = 0; i < fftSize; ++i)
        work[(size_t) i] = input[(size_t) i] * window[(size_t) i];

    std::fill (work.begin() + fftSize, work.end(), 0.0f);

    fft.performFrequencyOnlyForwardTransform (work.data(), false);

    const auto scale = 2.0f / (float) fftSize;

    // The audio thread never waits for a display: a frame that meets a reader is dropped.
    const juce::SpinLock::ScopedTryLockType sl (magnitudeLock);

    if (! sl.isLocked())
        return;

    for (int k = 0; k < fftSize / 2; ++k)
    {
        const auto m = scale * work[(size_t) k];
        const auto level = juce::jlimit (floorDb, ceilingDb, m > 0.0f ? 20.0f * std::log10 (m) : floorDb);
        auto& magnitude = magnitudes[(size_t) k];
        magnitude.store ((1.0f - smoothing) * level + smoothing * magnitude.load (std::memory_order_relaxed),
                         std::memory_order_relaxed);
    }

    if (historyRows > 0)
    {
        const auto bins = fftSize / 2;
        auto* row = history.data() + (size_t) historyWriteIndex * (size_t) bins;

        for (int k = 0; k < bins; ++k)
            row[k] = magnitudes[(size_t) k].load (std::memory_order_relaxed);

        historyWriteIndex = (historyWriteIndex + 1) % historyRows;
    }

    framesAnalysed.fetch_add (1, std::memory_order_relaxed);
}

void EffectsSpectrumTap::setHistoryEnabled (bool shouldKeepHistory, int numRows)
{
    const auto rows = shouldKeepHistory ? juce::jmax (1, numRows) : 0;
    std::vector<float> fresh ((size_t) rows * (size_t) (fftSize / 2), floorDb);

    const juce::SpinLock::ScopedLockType sl (magnitudeLock);
    history.swap (fresh);
    historyRows = rows;
    historyWriteIndex = 0;
}

int EffectsSpectrumTap::copyHistory (float* destination) const noexcept
{
    const juce::SpinLock::ScopedLockType sl (magnitudeLock);
    std::copy (history.begin(), history.end(), destination);
    return historyWriteIndex;
}

int EffectsSpectrumTap::getMagnitudes (float* destination, int numBins) const noexcept
{
    const auto count = juce::jlimit (0, getNumBins(), numBins);
    const juce::SpinLock::ScopedLockType sl (magnitudeLock);

    for (int k = 0; k < count; ++k)
        destination[k] = magnitudes[(size_t) k].load (std::memory_order_relaxed);

    return count;
}
} // namespace Kavrino::DSP
