/*
 * Estimates a sample's tempo from its rises in loudness and cuts the sample into slices at the
 * beats. detect() takes the tempo, first beat and grid end from detectTempo(), then steps through
 * the audio one beat at a time and shifts the beat cuts to sign changes with findZeroCrossing().
 * The nearest-boundary lookups and sliceAt() read the boundaries it leaves, so they find nothing
 * until a detection has succeeded.
 */
#include "Mapping/SampleBeatGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
int sampleBeatGridRound (double value) { return (int) std::lround (value); }

// Zero counts as positive, so a stretch of digital silence holds no sign change.
bool sampleBeatGridIsPositive (float value) { return value >= 0.0f; }
} // namespace

// The factors are seconds per beat: 0.3 for 200 BPM and about 1.09 for 55. At 48000 Hz this gives
// lags 28 to 102. The upper lag stays below the frame count, so even the longest one has a pair of
// frames to compare.
juce::Range<int> SampleBeatGrid::lagRange (double sampleRate, int frameCount)
{
    auto lo = sampleBeatGridRound (sampleRate * 0.3 / hopSize);

    if (lo < 2)
        lo = 1;

    const auto hi =
        std::min (sampleBeatGridRound (sampleRate * 1.0909090909090908 / hopSize), frameCount - 1);

    if (lo >= hi)
        return {};

    return { lo, hi };
}

double SampleBeatGrid::bpmForLag (int lagFrames, double sampleRate)
{
    // The folding loops need a positive, finite tempo: a zero rate would be doubled forever, and a
    // zero lag gives infinity, which halving never lowers.
    if (lagFrames <= 0 || sampleRate <= 0.0)
        return 0.0;

    auto bpm = sampleRate * 60.0 / ((double) lagFrames * hopSize);

    // At 48000 Hz a lag of 28 gives 200.9, halved to 100.4, and a lag of 102 gives 55.1, doubled
    // to 110.3. Doubling ends below 140, so the second loop never undoes the first.
    while (bpm < 70.0)
        bpm *= 2.0;

    while (bpm > 180.0)
        bpm *= 0.5;

    return bpm;
}

SampleTempo SampleBeatGrid::detectTempo (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto length = audio.getNumSamples();
    const auto channels = audio.getNumChannels();

    if (length < 2048 || channels < 1 || sampleRate <= 0.0)
        return {};

    // Frames overlap by half, and a tail shorter than one hop is left out. The 8 frames required
    // below take at least 4608 samples.
    const auto frames = std::max (0, (length - frameSize) / hopSize) + 1;

    if (frames < 8)
        return {};

    // The energy of each frame of the channels' mean.
    std::vector<double> energy ((size_t) frames, 0.0);
    const auto channelScale = 1.0 / channels;

    for (int i = 0; i < frames; ++i)
    {
        double sum = 0.0;
        const auto first = i * hopSize;
        const auto last = std::min (length, first + frameSize);

        for (int n = first; n < last; ++n)
        {
            double mono = 0.0;

            for (int c = 0; c < channels; ++c)
                mono += audio.getSample (c, n);

            mono *= channelScale;
            sum += mono * mono;
        }

        energy[(size_t) i] = std::sqrt (sum / frameSize);
    }

    std::vector<double> onsets ((size_t) frames, 0.0);
    double largest = 0.0, mean = 0.0;

    for (int i = 1; i < frames; ++i)
    {
        // Only rises in energy count as onsets; decays become 0. Frame 0 has no predecessor and
        // keeps 0.
        onsets[(size_t) i] = std::max (0.0, energy[(size_t) i] - energy[(size_t) i - 1]);
        largest = std::max (largest, onsets[(size_t) i]);
    }

    if (largest < 1.0e-5)
        return {};

    for (auto o : onsets)
        mean += o;

    mean /= frames;
    double variance = 0.0;

    for (auto o : onsets)
        variance += (o - mean) * (o - mean);

    const auto deviation = std::sqrt (variance / frames);
    const auto lags = lagRange (sampleRate, frames);

    if (lags.isEmpty())
        return {};

    int bestLag = 0;
    double best = 0.0;

    for (int k = lags.getStart(); k <= lags.getEnd(); ++k)
    {
        double sum = 0.0;

        for (int n = k; n < frames; ++n)
            sum += onsets[(size_t) n] * onsets[(size_t) (n - k)];

        // Longer lags have fewer pairs to add up, so the mean product is compared, not the sum. On
        // a tie the shorter lag stays.
        const auto value = sum / (frames - k);

        if (value > best)
        {
            best = value;
            bestLag = k;
        }
    }

    if (bestLag == 0 || best <= 1.0e-8)
        return {};

    SampleTempo tempo;
    tempo.bpm = bpmForLag (bestLag, sampleRate);

    // The first beat is the start of the first frame whose onset reaches this level, so frame 4
    // gives sample 2048. It stays 0 when no frame does.
    const auto threshold = mean + 0.5 * deviation;

    for (int l = 1; l < frames; ++l)
    {
        if (onsets[(size_t) l] >= threshold)
        {
            tempo.firstBeat = std::min (length - 1, l * hopSize);
            break;
        }
    }

    const auto beat = std::max (1, sampleBeatGridRound (60.0 / tempo.bpm * sampleRate));
    auto count = std::max (1, sampleBeatGridRound ((double) (length - tempo.firstBeat) / beat));

    // Rounding can count a beat that runs past the end. With 120000 samples, a first beat at 2048
    // and 24000 per beat, 4.91 rounds to 5, which would end at 122048, so 4 remain and the grid
    // ends at 98048.
    while (count > 1 && (juce::int64) tempo.firstBeat + (juce::int64) count * beat > length)
        --count;

    tempo.beatCount = count;
    tempo.gridEnd = (int) juce::jlimit ((juce::int64) tempo.firstBeat + 1, (juce::int64) length,
                                        (juce::int64) tempo.firstBeat + (juce::int64) count * beat);
    return tempo;
}

int SampleBeatGrid::findZeroCrossing (const juce::AudioBuffer<float>& audio, int position, int direction)
{
    const auto length = audio.getNumSamples();

    if (length <= 0 || audio.getNumChannels() < 1)
        return position;

    const auto step = direction < 0 ? -1 : 1;
    const auto start = juce::jlimit (0, length - 1, position);
    const auto* data = audio.getReadPointer (0);
    // The search covers less than a quarter of the audio, so under 8 samples it takes no step and
    // returns the position unclamped.
    const auto maxSteps = std::min (length / 4, 2048) - 1;
    auto previous = sampleBeatGridIsPositive (data[start]);

    for (int i = 1; i <= maxSteps; ++i)
    {
        const auto index = start + i * step;

        if (index < 0 || index >= length)
            break;

        const auto positive = sampleBeatGridIsPositive (data[index]);

        if (positive != previous)
            return index;

        previous = positive;
    }

    return position;
}

void SampleBeatGrid::clear()
{
    boundaries.clear();
    selectedSlice = -1;
}

SampleTempo SampleBeatGrid::detect (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The old grid and selection go first, so a failed detection leaves no slices behind.
    clear();

    const auto tempo = detectTempo (audio, sampleRate);
    const auto length = audio.getNumSamples();

    if (! tempo.found() || length <= 1 || sampleRate <= 0.0)
        return {};

    const auto beat = std::max (1, sampleBeatGridRound (60.0 / tempo.bpm * sampleRate));
    auto position = juce::jlimit (0, length - 1, tempo.firstBeat);
    const auto end = juce::jlimit (position + 1, length, tempo.gridEnd);

    boundaries.push_back (0);

    if (position > 0)
        boundaries.push_back (findZeroCrossing (audio, position, 1));

    position += beat;

    for (int i = 1; i <= tempo.beatCount && position < length; ++i)
    {
        const auto crossing = findZeroCrossing (audio, position, 1);

        // A crossing at or before the last cut is skipped, as it would make an empty or reversed
        // slice.
        if (crossing > boundaries.back())
            boundaries.push_back (crossing);

        position += beat;
    }

    // This search runs backwards and can land before the last cut, which is why the list is sorted
    // below; std::unique then needs equal values side by side.
    if (boundaries.back() < end)
        boundaries.push_back (findZeroCrossing (audio, end, -1));

    if (boundaries.back() < length)
        boundaries.push_back (length);

    std::sort (boundaries.begin(), boundaries.end());
    boundaries.erase (std::unique (boundaries.begin(), boundaries.end()), boundaries.end());

    if (boundaries.size() < 2)
    {
        boundaries.clear();
        return {};
    }

    return tempo;
}

// A start at the length would leave nothing after it, so such boundaries are skipped. With
// boundaries 0, 100 and 200 and length 200, position 190 gives 100 here but 200 from
// nearestEndBoundary(). A negative bestDistance means no candidate yet.
int SampleBeatGrid::nearestStartBoundary (int position, int length) const
{
    auto best = position;
    auto bestDistance = -1.0;

    for (auto b : boundaries)
    {
        if (b >= length)
            continue;

        const auto distance = std::abs ((double) b - position);

        if (bestDistance < 0.0 || distance < bestDistance)
        {
            best = b;
            bestDistance = distance;
        }
    }

    return bestDistance < 0.0 ? position : juce::jlimit (0, length, best);
}

int SampleBeatGrid::nearestEndBoundary (int position, int length) const
{
    auto best = position;
    auto bestDistance = -1.0;

    for (auto b : boundaries)
    {
        if (b <= 0)
            continue;

        const auto distance = std::abs ((double) b - position);

        if (bestDistance < 0.0 || distance < bestDistance)
        {
            best = b;
            bestDistance = distance;
        }
    }

    return bestDistance < 0.0 ? position : juce::jlimit (0, length, best);
}

// A slice includes its start but not its end, so a position on the last boundary or beyond belongs
// to none.
int SampleBeatGrid::sliceAt (int position) const
{
    for (size_t i = 0; i + 1 < boundaries.size(); ++i)
        if (boundaries[i] <= position && position < boundaries[i + 1])
            return (int) i;

    return -1;
}
