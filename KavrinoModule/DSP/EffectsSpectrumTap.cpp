/*
 * Turns a stream of audio blocks into smoothed dB magnitudes that a display can read from another
 * thread. push mixes the channels into input until a frame is full; analyse then windows and
 * transforms it, folds the result into magnitudes and, when the history is on, copies them into
 * one row of a ring. magnitudeLock guards the magnitudes and the ring: the copying readers, reset
 * and setHistoryEnabled wait for it, while analyse only tries it and gives up the frame.
 * writeIndex and framesSkipped carry state from one push to the next.
 */
#include "EffectsSpectrumTap.h"

#include <cmath>

namespace Kavrino::DSP
{
EffectsSpectrumTap::EffectsSpectrumTap()
    : input ((size_t) maxFFTSize, 0.0f)
    , work ((size_t) (2 * maxFFTSize), 0.0f)
    , magnitudes (new std::atomic<float>[(size_t) (maxFFTSize / 2)])
{
    halfSpectrum.resize ((size_t) (fftSize / 2));
    twiddles.resize ((size_t) (fftSize / 2));

    for (int k = 0; k < fftSize / 2; ++k)
    {
        // twiddles[k] is e^(-2 pi i k / fftSize), the factor with which analyse rotates the odd
        // samples' spectrum before adding it to the even samples' one.
        const auto angle = -juce::MathConstants<double>::twoPi * k / fftSize;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }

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

    // Dividing by fftSize - 1 rather than fftSize brings both the first and the last point down to
    // 0.
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] =
            (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1))));
}

void EffectsSpectrumTap::reset() noexcept
{
    std::fill (input.begin(), input.end(), 0.0f);
    std::fill (work.begin(), work.end(), 0.0f);

    const juce::SpinLock::ScopedLockType sl (magnitudeLock);

    // The next frame is smoothed up from the floor: a bin at -20 dB first shows 0.3 * -20 + 0.7 *
    // -100 = -76 dB.
    for (int k = 0; k < maxFFTSize / 2; ++k)
        magnitudes[(size_t) k].store (floorDb, std::memory_order_relaxed);

    writeIndex = 0;
    framesSkipped = false;
}

void EffectsSpectrumTap::push (const juce::AudioBuffer<float>& buffer, bool analyseFrames) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    const auto scale = 1.0f / (float) numChannels;
    const auto numSamples = buffer.getNumSamples();

    // A run of samples at a time up to the end of the frame, each channel a loop of its own.
    for (int start = 0; start < numSamples;)
    {
        // writeIndex is below fftSize here, so count is at least 1 and the loop ends. With
        // writeIndex at 2000, a block of 512 puts 48 samples into this frame, completes it and
        // puts 464 into the next.
        const auto count = juce::jmin (numSamples - start, fftSize - writeIndex);
        auto* frame = input.data() + writeIndex;

        for (int i = 0; i < count; ++i)
            frame[i] = 0.0f + buffer.getReadPointer (0)[start + i];

        for (int channel = 1; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel) + start;

            for (int i = 0; i < count; ++i)
                frame[i] += samples[i];
        }

        if (numChannels != 1)
            for (int i = 0; i < count; ++i)
                frame[i] *= scale;

        writeIndex += count;
        start += count;

        if (writeIndex >= fftSize)
        {
            if (analyseFrames)
                analyse();
            else
                framesSkipped = true;

            writeIndex = 0;
        }
    }
}

void EffectsSpectrumTap::analyse() noexcept
{
    for (int i = 0; i < fftSize; ++i)
        work[(size_t) i] = input[(size_t) i] * window[(size_t) i];

    std::fill (work.begin() + fftSize, work.end(), 0.0f);

    // z[n] = x[2n] + i x[2n+1]: the windowed frame read as fftSize / 2 complex values.
    const auto half = fftSize / 2;
    halfFFT.perform (reinterpret_cast<const juce::dsp::Complex<float>*> (work.data()), halfSpectrum.data(),
                     false);

    // X[k] = E[k] + w^k O[k], with E[k] = (Z[k] + conj Z[half - k]) / 2 and
    // O[k] = -i (Z[k] - conj Z[half - k]) / 2; the magnitudes go back into work.
    for (int k = 0; k < half; ++k)
    {
        const auto z = halfSpectrum[(size_t) k];
        // Bin 0 would need a partner at index half, past the end; the modulo pairs it with itself.
        const auto mirrored = halfSpectrum[(size_t) ((half - k) % half)];
        const auto evenRe = 0.5f * (z.real() + mirrored.real());
        const auto evenIm = 0.5f * (z.imag() - mirrored.imag());
        const auto oddRe = 0.5f * (z.imag() + mirrored.imag());
        const auto oddIm = -0.5f * (z.real() - mirrored.real());
        const auto w = twiddles[(size_t) k];
        const auto re = evenRe + w.real() * oddRe - w.imag() * oddIm;
        const auto im = evenIm + w.real() * oddIm + w.imag() * oddRe;
        // The loop reads only halfSpectrum and twiddles, so work is free to take the results.
        work[(size_t) k] = std::sqrt (re * re + im * im);
    }

    // The window averages about 0.5, so a sine of amplitude 1 centred on a bin comes out near 0.5,
    // or -6 dB.
    const auto scale = 2.0f / (float) fftSize;

    // The audio thread never waits for a display: a frame that meets a reader is dropped.
    const juce::SpinLock::ScopedTryLockType sl (magnitudeLock);

    // Leaving before framesSkipped is cleared lets the next frame that gets the lock still start
    // afresh.
    if (! sl.isLocked())
        return;

    // After unanalysed frames the old magnitudes describe a signal long gone: start from this one.
    const auto keep = framesSkipped ? 0.0f : smoothing;
    framesSkipped = false;

    for (int k = 0; k < fftSize / 2; ++k)
    {
        const auto m = scale * work[(size_t) k];
        // 20 log10 (m) as 20 log10 (2) log2 (m): half the cost, the same to a millionth of a dB.
        const auto level = juce::jlimit (floorDb, ceilingDb, m > 0.0f ? 6.0205999f * std::log2 (m) : floorDb);
        auto& magnitude = magnitudes[(size_t) k];
        magnitude.store ((1.0f - keep) * level + keep * magnitude.load (std::memory_order_relaxed),
                         std::memory_order_relaxed);
    }

    if (historyRows > 0)
    {
        const auto bins = fftSize / 2;
        auto* row = history.data() + (size_t) historyWriteIndex * (size_t) bins;

        for (int k = 0; k < bins; ++k)
            row[k] = magnitudes[(size_t) k].load (std::memory_order_relaxed);

        // Once the ring has filled, the index points at the oldest row, which the next frame
        // overwrites.
        historyWriteIndex = (historyWriteIndex + 1) % historyRows;
    }

    framesAnalysed.fetch_add (1, std::memory_order_relaxed);
}

void EffectsSpectrumTap::setHistoryEnabled (bool shouldKeepHistory, int numRows)
{
    const auto rows = shouldKeepHistory ? juce::jmax (1, numRows) : 0;
    // The allocation happens before the lock is taken, and the old ring, swapped into fresh, is
    // freed after sl releases it, because locals are destroyed in reverse order. Analysis is shut
    // out only for the swap.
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
