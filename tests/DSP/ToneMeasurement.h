#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>

// Steady-sine gain measurement for the EQ and dynamics tests.
namespace ToneMeasurement
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Gains in dB of channels 0 and 1 for a steady sine, from Hann-windowed DFTs of input and output. */
struct ToneGains
{
    double left = 0.0;
    double right = 0.0;
};

/** Feeds a sine of the given amplitude to both channels (channel 1 shifted by rightPhase), lets the
    processor settle and measures the gain of each channel at the sine's frequency. */
template <typename Process>
ToneGains measureTone (Process&& process, double sampleRate, double frequency, float amplitude = 0.25f,
                       double rightPhase = 0.0, double settleSeconds = 0.3, int numChannels = 2)
{
    const auto omega = twoPi * frequency / sampleRate;
    const auto windowLength =
        juce::jmax ((int) (0.05 * sampleRate), (int) std::ceil (24.0 * sampleRate / frequency));
    const auto settle = juce::jmax ((int) (settleSeconds * sampleRate), windowLength);
    const auto total = settle + windowLength;
    constexpr int blockSize = 256;

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    std::complex<double> in[2], out[2];

    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, total - start);
        buffer.setSize (numChannels, n, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (
                    ch, i, amplitude * (float) std::sin (omega * (start + i) + (ch == 1 ? rightPhase : 0.0)));

        juce::AudioBuffer<float> input (buffer);
        process (buffer);

        for (int i = 0; i < n; ++i)
        {
            const auto index = start + i;

            if (index < settle)
                continue;

            const auto m = index - settle;
            const auto w = 0.5 * (1.0 - std::cos (twoPi * m / (windowLength - 1)));
            const auto phase = std::polar (w, -omega * index);

            for (int ch = 0; ch < juce::jmin (2, numChannels); ++ch)
            {
                in[ch] += phase * (double) input.getSample (ch, i);
                out[ch] += phase * (double) buffer.getSample (ch, i);
            }
        }
    }

    ToneGains gains;
    gains.left = 20.0 * std::log10 (std::abs (out[0]) / std::abs (in[0]));
    if (numChannels > 1)
        gains.right = 20.0 * std::log10 (std::abs (out[1]) / std::abs (in[1]));
    return gains;
}
} // namespace ToneMeasurement
