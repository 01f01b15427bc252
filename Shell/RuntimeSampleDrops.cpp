/*
 * Works out where dropped samples belong on the keyboard. A root note can come from the file
 * name's text or from the audio, where the start of the sound is mixed to mono, thinned out and
 * compared with delayed copies of itself to find its period. That period becomes a frequency, then
 * a MIDI note, and -1 stands for no result throughout. Once the entries hold their roots, a
 * separate step sorts them and divides the keys. A small tree search for the first layer stands
 * apart from this.
 */
#include "RuntimeSampleDrops.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "System/SafeAudioOpener.h"

#include <algorithm>
#include <cmath>

namespace
{
// Semitones above C for an upper-case note letter, so the caller has to convert its text first.
int semitoneOfLetter (juce::juce_wchar c)
{
    switch (c)
    {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return -1;
    }
}

// Counted at the file's own rate, before thinning: about 1.5 seconds at 44100 Hz.
constexpr int maxAnalysedSamples = 65536;
constexpr double analysisRate = 11025.0;
constexpr int maxWindow = 8192;
constexpr double lowestPitchHz = 45.0;
constexpr double highestPitchHz = 1400.0;
constexpr double minimumCorrelation = 0.22;
// A shorter period whose peak comes this close to the best one is the fundamental; the best
// lag alone often lands on a multiple of the period (an octave or more too low).
constexpr double fundamentalPeakRatio = 0.9;
} // namespace

//==============================================================================
int parseNoteNameFromFileName (const juce::File& file)
{
    const auto text = file.getFileNameWithoutExtension().toUpperCase();
    const int length = text.length();

    for (int i = 0; i < length; ++i)
    {
        int semitone = semitoneOfLetter (text[i]);

        if (semitone < 0)
            continue;

        int pos = i + 1;

        // The text is upper case, so a flat sign and the note B look alike and position decides: a
        // B straight after a note letter is a flat. EB2 gives 3 + 24 + 12 = 39.
        if (pos < length && (text[pos] == '#' || text[pos] == 'S'))
        {
            semitone = (semitone + 1) % 12;
            ++pos;
        }
        else if (pos < length && text[pos] == 'B')
        {
            semitone = (semitone + 11) % 12;
            ++pos;
        }

        bool negative = false;

        if (pos < length && text[pos] == '-')
        {
            negative = true;
            ++pos;
        }

        // A letter without an octave is just part of a word. The scan resumes at the next
        // character, so one taken as an accidental here is tried again as a note: ABC4 still
        // yields C4.
        if (pos >= length || ! juce::CharacterFunctions::isDigit (text[pos]))
            continue;

        // Long digit runs only need to stay out of range, not to be exact.
        juce::int64 octave = 0;

        while (pos < length && juce::CharacterFunctions::isDigit (text[pos]))
        {
            octave = juce::jmin ((juce::int64) 1000000, octave * 10 + (text[pos] - '0'));
            ++pos;
        }

        if (negative)
            octave = -octave;

        // The extra 12 puts C-1 at 0 and C4 at 0 + 48 + 12 = 60.
        const auto note = (juce::int64) semitone + 12 * octave + 12;

        // An out-of-range name does not end the search: in "C12 D3" the first gives 156 and is
        // passed over, the second gives 50.
        if (note >= 0 && note <= 127)
            return (int) note;
    }

    return -1;
}

int frequencyToMidiNote (double hz)
{
    if (! std::isfinite (hz) || hz <= 0.0)
        return -1;

    // 440 Hz is note 69 and each octave adds 12, so 220 Hz gives 57. The range is tested before
    // the cast to int.
    const double note = std::round (12.0 * std::log2 (hz / 440.0) + 69.0);
    return note >= 0.0 && note <= 127.0 ? (int) note : -1;
}

int detectRootNoteFromAudio (const juce::File& file, int& lengthOut)
{
    lengthOut = 1;
    auto reader = SafeAudioOpener::openFile (file);

    if (reader == nullptr)
        return -1;

    return detectRootNoteFromReader (*reader, lengthOut);
}

int detectRootNoteFromReader (juce::AudioFormatReader& reader, int& lengthOut)
{
    lengthOut = 1;

    // Written as a negated comparison so that a NaN sample rate is rejected too.
    if (reader.lengthInSamples <= 0 || ! (reader.sampleRate > 0.0) || reader.numChannels == 0)
        return -1;

    // Reports the whole file's length, not just the analysed part, capped so that the cast to int
    // cannot overflow.
    lengthOut = (int) juce::jmin (reader.lengthInSamples, (juce::int64) 2147483646);

    const int numRead = (int) juce::jmin (reader.lengthInSamples, (juce::int64) maxAnalysedSamples);
    const int numChannels = (int) reader.numChannels;
    juce::AudioBuffer<float> audio (numChannels, numRead);
    audio.clear();
    reader.read (&audio, 0, numRead, 0, true, true);

    // Keeps one sample in every step, which cuts the cost of the lag search. The rate is
    // recomputed from the whole step because lags are converted to Hz with it: 48000 Hz gives step
    // 4 and a rate of 12000, not 11025.
    const int step = juce::jmax (1, (int) std::lround (reader.sampleRate / analysisRate));
    const double rate = reader.sampleRate / step;

    std::vector<double> x;
    x.reserve ((size_t) (numRead / step + 1));
    double peak = 0.0;

    for (int i = 0; i < numRead; i += step)
    {
        double sum = 0.0;

        for (int ch = 0; ch < numChannels; ++ch)
            sum += audio.getSample (ch, i);

        const double value = sum / numChannels;
        x.push_back (value);
        peak = juce::jmax (peak, std::abs (value));
    }

    const int count = (int) x.size();

    if (count < 256 || peak < 0.0005)
        return -1;

    // Skips leading silence by starting at the first sample that reaches 12% of the peak. The peak
    // itself passes this test, so a start is always found.
    int start = 0;

    for (int i = 0; i < count; ++i)
    {
        if (std::abs (x[(size_t) i]) >= 0.12 * peak)
        {
            start = i;
            break;
        }
    }

    const int window = juce::jmin (count - start, maxWindow);

    if (window < 512)
        return -1;

    std::vector<double> w (x.begin() + start, x.begin() + start + window);
    double mean = 0.0;

    for (auto v : w)
        mean += v;

    // A constant offset would correlate with itself at every lag and hide the real period, so the
    // mean is taken out first.
    mean /= window;

    for (auto& v : w)
        v -= mean;

    // The pitch limits become lag limits: at 11025 Hz, 1400 Hz gives lag 7 and 45 Hz gives lag
    // 245. The half-window cap keeps at least half the samples overlapping, and the minimum of 2
    // keeps the lag below it at 1 or more.
    const int minLag = juce::jmax (2, (int) std::floor (rate / highestPitchHz));
    const int maxLag = juce::jmin ((int) std::ceil (rate / lowestPitchHz), window / 2);

    if (maxLag - minLag + 1 < 2)
        return -1;

    // Normalised correlation: an exact repeat gives 1 whatever its level. Dividing by the energy
    // of both overlapping parts keeps decaying sounds and shorter overlaps comparable; silence
    // gives 0 instead of a division by zero.
    auto correlationAt = [&w, window] (int lag)
    {
        double cross = 0.0, earlier = 0.0, later = 0.0;

        for (int i = lag; i < window; ++i)
        {
            const double a = w[(size_t) (i - lag)];
            const double b = w[(size_t) i];
            cross += a * b;
            earlier += a * a;
            later += b * b;
        }

        const double denominator = std::sqrt (earlier * later);
        return denominator > 0.0 ? cross / denominator : 0.0;
    };

    // One lag either side of the range, for the peak tests and the interpolation below.
    const int firstLag = minLag - 1;
    const int lastLag = juce::jmin (maxLag + 1, window - 1);
    std::vector<double> correlation ((size_t) (lastLag - firstLag + 1));

    for (int lag = firstLag; lag <= lastLag; ++lag)
        correlation[(size_t) (lag - firstLag)] = correlationAt (lag);

    auto valueAt = [&] (int lag) { return correlation[(size_t) (lag - firstLag)]; };

    int bestLag = minLag;
    double bestValue = valueAt (minLag);

    // The strict comparison keeps the shortest of equally good lags.
    for (int lag = minLag + 1; lag <= maxLag; ++lag)
    {
        if (valueAt (lag) > bestValue)
        {
            bestValue = valueAt (lag);
            bestLag = lag;
        }
    }

    if (bestValue < minimumCorrelation)
        return -1;

    int chosenLag = bestLag;

    // Looks for the first earlier peak that is nearly as good. With 0.95 at lag 200, a peak of
    // 0.90 at lag 100 passes the 0.855 threshold and wins. It must be a local maximum, or the
    // rising side of a peak would be taken.
    for (int lag = minLag; lag < bestLag; ++lag)
    {
        const double value = valueAt (lag);

        if (value >= fundamentalPeakRatio * bestValue && value > valueAt (lag - 1) &&
            value >= valueAt (lag + 1))
        {
            chosenLag = lag;
            break;
        }
    }

    // Whole lags are too coarse for high notes: refine the peak with a parabola through its neighbours.
    double period = chosenLag;

    if (chosenLag + 1 <= lastLag)
    {
        const double a = valueAt (chosenLag - 1);
        const double b = valueAt (chosenLag);
        const double c = valueAt (chosenLag + 1);
        const double curvature = a - 2.0 * b + c;

        // Only a downward-curving parabola has a peak. Values 0.80, 0.90 and 0.86 around lag 8
        // give a curvature of -0.14 and an offset of about 0.21, so the period is 8.21. An offset
        // of a whole lag or more is ignored.
        if (curvature < 0.0)
        {
            const double offset = 0.5 * (a - c) / curvature;

            if (std::abs (offset) < 1.0)
                period += offset;
        }
    }

    return frequencyToMidiNote (rate / period);
}

//==============================================================================
void assignDroppedSampleKeyRanges (std::vector<DroppedSampleEntry>& entries)
{
    // The split below compares each entry with its direct neighbours, so it depends on this order.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const DroppedSampleEntry& a, const DroppedSampleEntry& b)
                      {
                          if (a.rootNote != b.rootNote)
                              return a.rootNote < b.rootNote;

                          return a.file.getFileName().compareIgnoreCase (b.file.getFileName()) < 0;
                      });

    const int n = (int) entries.size();

    if (n == 1)
    {
        entries.front().keyStart = 0;
        entries.front().keyEnd = 127;
        return;
    }

    // Clamped for the split only; the entry's own rootNote stays as it was.
    auto rootOf = [&entries] (int i) { return juce::jlimit (0, 127, entries[(size_t) i].rootNote); };

    for (int i = 0; i < n; ++i)
    {
        auto& entry = entries[(size_t) i];
        const int root = rootOf (i);
        // The start rounds up and the end rounds down. Roots 60 and 65 split into ..62 and 63..,
        // while 60 and 64 both include 62. Two entries with root 60 both include key 60.
        int start = i == 0 ? 0 : (root + rootOf (i - 1) + 1) / 2;
        int end = i == n - 1 ? 127 : (root + rootOf (i + 1)) / 2;
        start = juce::jlimit (0, 127, start);
        end = juce::jlimit (0, 127, end);

        if (end < start)
            start = end = root;

        entry.keyStart = start;
        entry.keyEnd = end;
    }
}

// A ValueTree refers to shared data, so changes made through the result also change the tree that
// was searched.
juce::ValueTree findFirstLayer (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return {};

    if (hasTypeIgnoringCase (tree, IDs::LAYER))
        return tree;

    for (const auto& child : tree)
        if (auto found = findFirstLayer (child); found.isValid())
            return found;

    return {};
}
