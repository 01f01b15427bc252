#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/**
    A power-of-two ring buffer of past samples with fractional, linearly interpolated reads.

    Used with float (the FX chain's delay stage) and double (the stereo delay). Storage exists
    only after create(); before that writes are ignored and reads return 0. Wrapping is a mask.
*/
template <typename SampleType> class RingDelayBuffer
{
public:
    RingDelayBuffer() = default;

    /** Replaces the storage by a zeroed buffer of at least n samples (rounded up to a power of two)
        and restarts writing at index 0. Allocates: call it while preparing, never while processing. */
    void create (juce::uint32 n)
    {
        const auto newLength = roundUpToPowerOfTwo (n);

        if (newLength != length || samples.get() == nullptr)
            samples.allocate ((size_t) newLength, true);
        else
            samples.clear ((size_t) newLength);

        length = newLength;
        wrapMask = length - 1;
        writeIndex = 0;
    }

    /** Sets every sample to 0; the write position is kept. */
    void flush() noexcept
    {
        if (samples.get() != nullptr)
            samples.clear ((size_t) length);
    }

    /** Stores v as the newest sample and advances the write position.

        Values below about -300 dB are stored as 0, so a feedback tail decays to exactly 0
        instead of lingering in subnormal numbers. */
    void write (SampleType v) noexcept
    {
        if (samples.get() == nullptr)
            return;

        samples[writeIndex] = std::abs (v) < tinyValue ? SampleType (0) : v;
        writeIndex = (writeIndex + 1) & wrapMask;
    }

    /** The sample `delay` writes ago (0 = the newest), interpolated between neighbours.

        The delay is kept within 0 .. length - 2 so that both interpolation taps are real history:
        a longer delay reads the oldest reachable sample rather than wrapping onto newer ones, and
        a negative (or NaN) delay reads as 0. */
    SampleType read (double delay) const noexcept
    {
        if (samples.get() == nullptr)
            return SampleType (0);

        const auto maxDelay = length >= 2 ? (double) (length - 2) : 0.0;

        if (! (delay > 0.0))
            delay = 0.0;
        else if (delay > maxDelay)
            delay = maxDelay;

        const auto i = (juce::uint32) delay;
        const auto y1 = samples[(writeIndex - 1 - i) & wrapMask];

        if (! interpolate)
            return y1;

        const auto y2 = samples[(writeIndex - 2 - i) & wrapMask];
        const auto f = delay - (double) i;

        if (f >= 1.0)
            return y2;

        return static_cast<SampleType> ((1.0 - f) * (double) y1 + f * (double) y2);
    }

    /** The number of samples held (a power of two). */
    juce::uint32 getLength() const noexcept { return length; }

    /** The index written next. */
    juce::uint32 getWriteIndex() const noexcept { return writeIndex; }

    /** Switches interpolation of fractional reads on or off (on by default). */
    void setInterpolate (bool shouldInterpolate) noexcept { interpolate = shouldInterpolate; }

    /** True when fractional reads are interpolated. */
    bool isInterpolating() const noexcept { return interpolate; }

    /** True once create() has given the buffer its storage. */
    bool hasStorage() const noexcept { return samples.get() != nullptr; }

private:
    static juce::uint32 roundUpToPowerOfTwo (juce::uint32 n) noexcept
    {
        constexpr juce::uint32 largest = 0x80000000u;

        if (n >= largest)
            return largest;

        juce::uint32 result = 1;

        while (result < n)
            result <<= 1;

        return result;
    }

    static constexpr SampleType tinyValue = SampleType (1.0e-15);

    juce::HeapBlock<SampleType> samples;
    juce::uint32 writeIndex = 0;
    juce::uint32 length = 1024;
    juce::uint32 wrapMask = 1023;
    bool interpolate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingDelayBuffer)
};
