#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Kavrino::DSP
{
/**
    Collects blocks as a mono signal (the mean of the channels), analyses every complete frame
    of 2048 samples with a Hann window and keeps a smoothed magnitude spectrum in dB, bin k at
    k * sampleRate / fftSize. Frames do not overlap.

    push runs on the audio thread; the display reads the magnitudes from the message thread.
    Each magnitude is an atomic float, and getMagnitudes copies a whole frame under the tap's
    own short lock, so a display never sees a half-written frame.
    The audio side only try-locks: a frame that meets a reader is dropped, never waited for.
*/
class EffectsSpectrumTap
{
public:
    /** Room for transforms of up to this many points. */
    static constexpr int maxFFTSize = 8192;

    /** A 2048-point tap at 44.1 kHz with every magnitude at the floor. */
    EffectsSpectrumTap();

    /** Stores the rate and clears the tap. */
    void prepare (double newSampleRate);

    /** Adds a block to the current frame, analysing each frame as it completes. Never allocates.
        With analyseFrames false the samples are still collected but a completed frame is not
        analysed (no display reads it); the first frame analysed after such a gap sets the
        magnitudes afresh instead of smoothing them into levels that are out of date. */
    void push (const juce::AudioBuffer<float>& buffer, bool analyseFrames = true) noexcept;

    /** Windows and transforms the collected frame and smooths it into the magnitudes. */
    void analyse() noexcept;

    /** Clears the collected samples, sets every magnitude to the floor and starts a new frame. */
    void reset() noexcept;

    /** Builds the symmetric Hann window of fftSize points. */
    void buildWindow();

    /** The transform order, log2 of fftSize. */
    int getFFTOrder() const noexcept { return fftOrder; }

    /** The transform length. */
    int getFFTSize() const noexcept { return fftSize; }

    /** The number of magnitude bins, fftSize / 2. */
    int getNumBins() const noexcept { return fftSize / 2; }

    /** The rate of the analysed signal. */
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** The frequency in Hz of a magnitude bin. */
    double getBinFrequency (int bin) const noexcept { return bin * getSampleRate() / fftSize; }

    /** The level a magnitude never goes below, dB. */
    float getFloorDb() const noexcept { return floorDb; }

    /** The level a magnitude never goes above, dB. */
    float getCeilingDb() const noexcept { return ceilingDb; }

    /** One magnitude in dB, for bin below getNumBins(). */
    float getMagnitude (int bin) const noexcept
    {
        return magnitudes[(size_t) bin].load (std::memory_order_relaxed);
    }

    /** Copies up to numBins magnitudes of one frame; returns the number copied. */
    int getMagnitudes (float* destination, int numBins) const noexcept;

    /** The number of frames analysed since construction. */
    juce::uint64 getNumFramesAnalysed() const noexcept
    {
        return framesAnalysed.load (std::memory_order_relaxed);
    }

    /** A window value, for index below fftSize. */
    float getWindowValue (int index) const noexcept { return window[(size_t) index]; }

    /** Keeps (or stops keeping) a ring of the last numRows magnitude frames for a spectrogram.
        Allocates; message thread only. */
    void setHistoryEnabled (bool shouldKeepHistory, int numRows = 64);

    /** Whether each analysed frame is also written into the history ring. */
    bool isHistoryEnabled() const noexcept { return historyRows > 0; }

    /** The number of rows in the history ring; 0 while it is off. */
    int getNumHistoryRows() const noexcept { return historyRows; }

    /** Copies the history ring (row-major, getNumBins() values per row) under the tap's lock
        and returns the ring's write index; destination must hold rows * bins values. */
    int copyHistory (float* destination) const noexcept;

private:
    // The real frame of fftSize points goes through a complex transform of half its length (even
    // samples as real parts, odd ones as imaginary parts) and is taken apart with the twiddles.
    juce::dsp::FFT halfFFT{ 10 };
    std::vector<juce::dsp::Complex<float>> halfSpectrum;
    std::vector<juce::dsp::Complex<float>> twiddles;
    int fftSize = 2048;
    int fftOrder = 11;
    std::atomic<double> sampleRate{ 44100.0 };
    std::vector<float> input;
    std::vector<float> work;
    std::unique_ptr<std::atomic<float>[]> magnitudes;
    std::vector<float> window;
    int writeIndex = 0;
    // Audio thread: a completed frame went unanalysed since the magnitudes were last set.
    bool framesSkipped = false;
    mutable juce::SpinLock magnitudeLock;
    float smoothing = 0.7f;
    float floorDb = -100.0f;
    float ceilingDb = 6.0f;
    std::atomic<juce::uint64> framesAnalysed{ 0 };
    std::vector<float> history;
    int historyRows = 0;
    int historyWriteIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsSpectrumTap)
};
} // namespace Kavrino::DSP
