/*
 * Moves a peaking EQ's gain by the level found in a band-pass around the same frequency. Each
 * sample goes through the detector pair, the louder channel's level in dB, an attack and release
 * envelope and computeGainDb, and the resulting gain drives both channels alike. Blocks are cut
 * into chunks: processChunk does the work in separate loops on local copies and commits only if
 * everything stayed finite, otherwise processSamples repeats the chunk one sample at a time. The
 * envelope and filter states carry over between chunks, and prepare must come before processing.
 */
#include "DynamicEQBand.h"

#include "StereoSection.h"

#include <cmath>

namespace Kavrino::DSP
{
namespace
{
constexpr float silenceDb = -100.0f;

// Comparisons with NaN are false, so a clamp alone could let it through; it is replaced before the
// limits apply.
float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

/** A detector peak in dB; silence, or anything not finite, is silenceDb. 20 log10 (peak) written
    as 20 log10 (2) log2 (peak): log2 costs half as much, and the two differ in the last bit of a
    double, far below the float the level is kept in. */
float peakLevelDb (double peak) noexcept
{
    constexpr double decibelsPerOctave = 6.020599913279623904; // 20 log10 (2)
    const auto level =
        (peak > 0.0 && std::isfinite (peak)) ? (float) (decibelsPerOctave * std::log2 (peak)) : silenceDb;
    // A peak of 0.5 gives about -6.02 dB and 1e-6 about -120 dB, so silenceDb stands in for
    // silence but is no lower limit.
    return std::isfinite (level) ? level : silenceDb;
}

float timeCoefficient (float milliseconds, float rate) noexcept
{
    // The share of the remaining distance covered per sample. 10 ms at 48000 Hz is 480 samples,
    // giving about 0.00208; after those 480 samples a step is about 63 % complete.
    return 1.0f - std::exp (-1.0f / (milliseconds * 0.001f * rate));
}
} // namespace

double DynamicEQBand::usableRate (double rate) noexcept
{
    return (std::isfinite (rate) && rate > 1000.0) ? rate : 44100.0;
}

DynamicEQBandSettings DynamicEQBand::sanitize (const DynamicEQBandSettings& s, double rate) noexcept
{
    const DynamicEQBandSettings defaults;
    // Keeps the centre frequency below half the rate: 44100 Hz allows up to 19845 Hz, while 48000
    // Hz would allow 21600 and is held to 20000.
    const auto limit = juce::jlimit (40.0, 20000.0, 0.45 * usableRate (rate));

    auto result = s;
    result.frequency =
        (float) juce::jlimit (20.0, limit, (double) finiteOr (s.frequency, defaults.frequency));
    result.q = juce::jlimit (0.1f, 20.0f, finiteOr (s.q, defaults.q));
    result.threshold = juce::jlimit (-100.0f, 24.0f, finiteOr (s.threshold, defaults.threshold));
    result.ratio = juce::jlimit (1.0f, 40.0f, finiteOr (s.ratio, defaults.ratio));
    result.attack = juce::jlimit (0.1f, 2000.0f, finiteOr (s.attack, defaults.attack));
    result.release = juce::jlimit (1.0f, 5000.0f, finiteOr (s.release, defaults.release));
    result.maxGain = juce::jmin (60.0f, std::abs (finiteOr (s.maxGain, defaults.maxGain)));
    result.mode = juce::jlimit (0, 2, s.mode);
    return result;
}

void DynamicEQBand::prepare (double newSampleRate)
{
    sampleRate = usableRate (newSampleRate);
    // A lower rate also lowers the frequency limit, so the stored settings are limited again
    // before anything is designed from them.
    settings = sanitize (settings, sampleRate);

    for (auto* filters : { &detectorFilters, &eqFilters })
        for (auto& filter : *filters)
            filter.reset (newSampleRate);

    // The envelope is in dB, so 0 is full level and not silence. After prepare it falls towards a
    // quieter signal at the release speed.
    envelope = 0.0f;
    updateCoefficients();

    // Unchanged settings skip the designs, so design everything for the new rate explicitly.
    for (auto* filters : { &detectorFilters, &eqFilters })
        for (auto& filter : *filters)
            filter.calculateCoefficients();
}

void DynamicEQBand::setSettings (const DynamicEQBandSettings& newSettings)
{
    const auto s = sanitize (newSettings, sampleRate);
    // Threshold, ratio, maxGain and mode are read afresh for each sample, so they need no update
    // here. The EQ filters take frequency and q in process. The comparison uses the limited
    // values, so two requests beyond the same limit count as unchanged.
    const auto needsUpdate = s.frequency != settings.frequency || s.q != settings.q ||
                             s.attack != settings.attack || s.release != settings.release;
    settings = s;

    if (needsUpdate)
        updateCoefficients();
}

void DynamicEQBand::updateCoefficients()
{
    settings = sanitize (settings, sampleRate);
    const auto rate = (float) usableRate (sampleRate);
    attackCoefficient = timeCoefficient (settings.attack, rate);
    releaseCoefficient = timeCoefficient (settings.release, rate);

    KDSP::AudioFilterSettings detector;
    detector.type = KDSP::BandPass2;
    detector.frequency = (double) settings.frequency;
    detector.q = (double) settings.q;
    detector.gainDb = 0.0;

    for (auto& filter : detectorFilters)
        filter.setParameters (detector);
}

// Mode 0 cuts above the threshold: 12 dB over at ratio 4 gives -9 dB. Mode 1 boosts above it: 6 dB
// over at ratio 2 gives +6 dB. Mode 2 cuts below it: 6 dB under at ratio 2 gives -12 dB. In modes
// 0 and 1 a ratio of 1 gives no change, but in mode 2 it still cuts dB for dB. maxGain bounds the
// result in each mode.
float DynamicEQBand::computeGainDb (const DynamicEQBandSettings& s, float envelopeDb) noexcept
{
    const auto over = envelopeDb - s.threshold;
    auto gain = 0.0f;

    switch (s.mode)
    {
        case 0:
            if (over > 0.0f)
                gain = juce::jmax (-s.maxGain, juce::jmin (0.0f, -(1.0f - 1.0f / s.ratio) * over));
            break;

        case 1:
            if (over > 0.0f)
            {
                const auto x = (s.ratio - 1.0f) * over;
                gain = x < 0.0f ? 0.0f : juce::jmin (s.maxGain, x);
            }
            break;

        case 2:
            if (envelopeDb < s.threshold)
                gain = juce::jmax (-s.maxGain, juce::jmin (0.0f, -(s.threshold - envelopeDb) * s.ratio));
            break;

        default:
            break;
    }

    return std::isfinite (gain) ? gain : 0.0f;
}

void DynamicEQBand::process (float* left, float* right, int numSamples) noexcept
{
    KDSP::AudioFilterSettings eq;
    eq.type = KDSP::PeakingConstantQ;
    eq.frequency = (double) settings.frequency;
    eq.q = (double) settings.q;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = juce::jmin (chunkSize, numSamples - start);

        // A false return leaves the samples, the envelope and the filters as they were, so the
        // fallback starts from the same state and processes nothing twice.
        if (! processChunk (left + start, right + start, n, eq))
            processSamples (left + start, right + start, n, eq);
    }
}

bool DynamicEQBand::processChunk (float* left, float* right, int numSamples,
                                  const KDSP::AudioFilterSettings& eq) noexcept
{
    using Section = KDSP::StereoSection;

    if (numSamples <= 0)
        return true;

    // Both EQ filters always carry one design; the EQ loop below runs the left one's for both.
    if (! Section::canRun (detectorFilters[0], detectorFilters[1]) ||
        ! Section::canRun (eqFilters[0], eqFilters[1]) ||
        eqFilters[0].getCoefficients() != eqFilters[1].getCoefficients() ||
        eqFilters[0].getSection().getCoefficients() != eqFilters[1].getSection().getCoefficients())
        return false;

    // All results stay in local arrays and in env until the end, which is what allows the chunk to
    // be given up at any point. Their size is why numSamples must not exceed chunkSize.
    float inL[chunkSize], inR[chunkSize], levels[chunkSize], gains[chunkSize];
    double peaks[chunkSize];
    auto env = envelope;

    Section detector;
    detector.load (detectorFilters[0], detectorFilters[1]);

    for (int i = 0; i < numSamples; ++i)
    {
        inL[i] = std::isfinite (left[i]) ? left[i] : 0.0f;
        inR[i] = std::isfinite (right[i]) ? right[i] : 0.0f;

        const auto d = detector.process (Section::makePair ((double) inL[i], (double) inR[i]));
        const auto dL = Section::leftOf (d);
        const auto dR = Section::rightOf (d);

        if (! std::isfinite (dL) || ! std::isfinite (dR))
            return false;

        peaks[i] = juce::jmax (std::abs (dL), std::abs (dR));
    }

    // The levels in a loop of their own: the call to the logarithm leaves nothing to save around it.
    for (int i = 0; i < numSamples; ++i)
        levels[i] = peakLevelDb (peaks[i]);

    // The envelope on its own: the levels above overlap, only this runs from sample to sample.
    // Noise makes the attack-or-release choice a coin toss, so it is an index, not a branch.
    const float times[] = { releaseCoefficient, attackCoefficient };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto level = levels[i];
        const auto k = times[level > env ? 1 : 0];
        // With the envelope at -40, a level of -20 and a coefficient of 0.1, the new envelope is
        // -38.
        env = env + (level - env) * k;

        if (! std::isfinite (env))
            env = level;

        gains[i] = computeGainDb (settings, env);
    }

    // The designs, sample by sample as the gain moves; an unchanged gain keeps the last one.
    // Frequency and q stay within the chunk: after the first sample only the gain moves the design.
    KDSP::FilterCoefficients designs[chunkSize];
    // Designing on a copy keeps the real filters' design intact in case an output below turns out
    // not to be finite.
    auto designer = eqFilters[0];
    auto eqSettings = eq;
    eqSettings.gainDb = (double) gains[0];
    designer.setParameters (eqSettings);
    designer.setGains (gains, numSamples, designs);

    float outL[chunkSize], outR[chunkSize];
    Section filter;
    // The section takes over the states of both channels; its coefficients are replaced before
    // each sample.
    filter.load (eqFilters[0], eqFilters[1]);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto& c = designs[i];
        filter.setCoefficients (c[KDSP::coeffA0], c[KDSP::coeffA1], c[KDSP::coeffA2], c[KDSP::coeffB1],
                                c[KDSP::coeffB2], c[KDSP::coeffC0], c[KDSP::coeffD0]);
        const auto out = filter.process (Section::makePair ((double) inL[i], (double) inR[i]));
        const auto oL = Section::leftOf (out);
        const auto oR = Section::rightOf (out);

        if (! std::isfinite (oL) || ! std::isfinite (oR))
            return false;

        outL[i] = (float) oL;
        outR[i] = (float) oR;
    }

    // From here on nothing can fail, so the output, detector states, envelope and EQ filters are
    // all committed together.
    std::copy (outL, outL + numSamples, left);
    std::copy (outR, outR + numSamples, right);
    detector.store (detectorFilters[0], detectorFilters[1]);
    envelope = env;

    // Both filters receive the same design, which keeps them equal as the check at the start of
    // the next chunk requires.
    for (auto& eqFilter : eqFilters)
        eqFilter.copyDesignFrom (designer);

    filter.store (eqFilters[0], eqFilters[1]);
    return true;
}

// Handles bad values sample by sample instead of giving up the chunk. It shares the envelope and
// filters with processChunk, so either path can follow the other.
void DynamicEQBand::processSamples (float* left, float* right, int numSamples,
                                    KDSP::AudioFilterSettings eq) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Non-finite input counts as silence, in the detector and in the block.
        const auto inL = std::isfinite (left[i]) ? left[i] : 0.0f;
        const auto inR = std::isfinite (right[i]) ? right[i] : 0.0f;
        left[i] = inL;
        right[i] = inR;

        const auto dL = detectorFilters[0].processSample ((double) inL);
        const auto dR = detectorFilters[1].processSample ((double) inR);

        if (! std::isfinite (dL) || ! std::isfinite (dR))
        {
            // The sample keeps its cleaned input without EQ, and the envelope restarts from 0 dB.
            envelope = 0.0f;
            continue;
        }

        const auto level = peakLevelDb (juce::jmax (std::abs (dL), std::abs (dR)));

        const auto k = level > envelope ? attackCoefficient : releaseCoefficient;
        envelope = envelope + (level - envelope) * k;

        if (! std::isfinite (envelope))
            envelope = level;

        eq.gainDb = (double) computeGainDb (settings, envelope);

        // The gain can differ at each sample, so both filters are set before either runs. Equal
        // settings keep the two channels' response the same.
        for (auto& filter : eqFilters)
            filter.setParameters (eq);

        const auto outL = eqFilters[0].processSample ((double) inL);
        const auto outR = eqFilters[1].processSample ((double) inR);

        if (! std::isfinite (outL) || ! std::isfinite (outR))
        {
            envelope = 0.0f;
            continue;
        }

        // Written only once both channels are known to be finite, so one bad channel leaves the
        // pair unprocessed rather than only one side.
        left[i] = (float) outL;
        right[i] = (float) outR;
    }
}
} // namespace Kavrino::DSP
