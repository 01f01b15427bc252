#include "Mapping/SampleImport.h"

#include <System/SafeAudioOpener.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <vector>

int noteNameToNumber (const std::string& name)
{
    if (name.size() < 2)
        return -1;

    int semitone = 0;
    switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) name[0]))
    {
        case 'C':
            semitone = 0;
            break;
        case 'D':
            semitone = 2;
            break;
        case 'E':
            semitone = 4;
            break;
        case 'F':
            semitone = 5;
            break;
        case 'G':
            semitone = 7;
            break;
        case 'A':
            semitone = 9;
            break;
        case 'B':
            semitone = 11;
            break;
        default:
            return -1;
    }

    size_t octaveStart = 1;
    if (name[1] == '#' || name[1] == 'b' || name[1] == 'B')
    {
        if (name.size() < 3)
            return -1;
        semitone += name[1] == '#' ? 1 : -1;
        octaveStart = 2;
    }

    // strtol skips leading blanks, takes a sign and ignores what follows the digits.
    const std::string octaveText = name.substr (octaveStart);
    const char* begin = octaveText.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol (begin, &end, 10);
    if (end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return -1;

    long octave = parsed;
    if (semitone == 12)
    {
        semitone = 0;
        ++octave;
    }
    else if (semitone == -1)
    {
        semitone = 11;
        --octave;
    }

    const long note = 12 * (octave + 1) + semitone;
    return note >= 0 && note <= 127 ? (int) note : -1;
}

int noteNumberFromText (const juce::String& text)
{
    if (text.isEmpty())
        return -1;

    // File and folder names are short; the pattern has no nested repetition.
    static const std::regex notePattern ("[A-Ga-g][#bB]?-?\\d{1,2}", std::regex::ECMAScript);
    const std::string utf8 = text.toStdString();
    std::smatch match;
    if (! std::regex_search (utf8, match, notePattern))
        return -1;

    return noteNameToNumber (match.str());
}

int nextFreeRootKey (int start, const std::array<bool, 128>& usedRootKeys)
{
    start = start < 0 ? 0 : start % 128;

    for (int i = 0; i < 128; ++i)
    {
        const int key = (start + i) % 128;
        if (! usedRootKeys[(size_t) key])
            return key;
    }

    return start;
}

std::unique_ptr<juce::AudioFormatReader> openSampleFileReader (const juce::File& file)
{
    return SafeAudioOpener::openFile (file);
}

namespace
{
// Real files stay well inside this (2 s at 384 kHz); a header claiming a far higher rate or
// length must not make us allocate gigabytes.
constexpr int sampleImportMaxPitchFrames = 2 * 384000;
constexpr int sampleImportReadChunkValues = 1 << 18;

/** Reads the first frames of every channel, mixed to mono; false when a read fails. */
bool sampleImportReadMono (juce::AudioFormatReader& reader, int numFrames, std::vector<float>& mono)
{
    const int numChannels = (int) reader.numChannels;
    mono.assign ((size_t) numFrames, 0.0f);
    const int chunkFrames = juce::jmax (1, sampleImportReadChunkValues / numChannels);
    juce::AudioBuffer<float> chunk (numChannels, chunkFrames);
    const float channelCount = (float) numChannels;

    for (int start = 0; start < numFrames; start += chunkFrames)
    {
        const int count = juce::jmin (chunkFrames, numFrames - start);
        if (! reader.read (chunk.getArrayOfWritePointers(), numChannels, start, count))
            return false;

        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = chunk.getReadPointer (c);
            for (int i = 0; i < count; ++i)
                mono[(size_t) (start + i)] += in[i] / channelCount;
        }
    }

    return true;
}

/** The normalised autocorrelation of a window at each lag, its energies taken from running sums. */
struct SampleImportCorrelation
{
    SampleImportCorrelation (const float* windowStart, int size)
        : x (windowStart)
        , windowSize (size)
        , energyBefore ((size_t) size + 1, 0.0)
    {
        for (int i = 0; i < size; ++i)
            energyBefore[(size_t) i + 1] = energyBefore[(size_t) i] + (double) x[i] * (double) x[i];
    }

    /** 0 when either part of the window is silent. */
    double at (int lag) const
    {
        double product = 0.0;
        for (int i = 0; i < windowSize - lag; ++i)
            product += (double) x[i] * (double) x[i + lag];

        const double head = energyBefore[(size_t) (windowSize - lag)];
        const double tail = energyBefore[(size_t) windowSize] - energyBefore[(size_t) lag];
        const double denominator = std::sqrt (head * tail);
        return denominator > 0.0 ? product / denominator : 0.0;
    }

    const float* x;
    int windowSize;
    std::vector<double> energyBefore; // sum of squares of the first k frames
};
} // namespace

int detectRootKeyFromAudio (const juce::File& file)
{
    auto reader = openSampleFileReader (file);
    if (reader == nullptr || reader->numChannels == 0)
        return -1;

    const juce::int64 length = reader->lengthInSamples;
    const double sampleRate = reader->sampleRate;
    if (length <= 1 || ! (sampleRate >= 1.0) || sampleRate > (double) INT_MAX)
        return -1;
    const int sr = (int) sampleRate;

    const int window = (int) juce::jlimit<juce::int64> (2048, 16384, length);
    // std:: rather than juce:: for 64-bit values: juce_dsp's SIMD overloads of jmin and jmax fail
    // to instantiate for juce::int64 wherever that module is included.
    const juce::int64 wanted = std::max<juce::int64> (window, 2 * (juce::int64) sr);
    const int numFrames =
        (int) std::min<juce::int64> ({ wanted, length, (juce::int64) sampleImportMaxPitchFrames });
    if (numFrames < window)
        return -1;

    std::vector<float> mono;
    if (! sampleImportReadMono (*reader, numFrames, mono))
        return -1;

    // The loudest window: a later one wins only when strictly louder.
    const int hop = juce::jmax (256, window / 4);
    int bestStart = 0;
    double bestEnergy = -1.0;
    for (int start = 0; start + window <= numFrames; start += hop)
    {
        double energy = 0.0;
        for (int i = start; i < start + window; ++i)
            energy += (double) mono[(size_t) i] * (double) mono[(size_t) i];
        if (energy > bestEnergy)
        {
            bestEnergy = energy;
            bestStart = start;
        }
    }

    if (std::sqrt (bestEnergy / window) < 0.0005)
        return -1;

    const int minLag = juce::jmax (1, sr / 2000);
    const int maxLag = juce::jmin (sr / 35, window / 2);
    if (maxLag <= minLag)
        return -1;

    const SampleImportCorrelation correlation (mono.data() + bestStart, window);
    std::vector<double> scores ((size_t) maxLag + 2, 0.0);
    int bestLag = 0;
    double bestScore = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        // A silent part scores 0, which never beats the best: the same as skipping the lag.
        scores[(size_t) lag] = correlation.at (lag);
        if (scores[(size_t) lag] > bestScore)
        {
            bestScore = scores[(size_t) lag];
            bestLag = lag;
        }
    }

    // Every multiple of the period scores about as high as the period itself, and one that falls
    // closer to a whole number of frames wins by a hair (a 440 Hz sine peaks at 9 periods):
    // the first peak that comes close to the best is the period.
    for (int lag = minLag + 1; lag < maxLag; ++lag)
    {
        const double score = scores[(size_t) lag];
        if (score > scores[(size_t) lag - 1] && score >= scores[(size_t) lag + 1] && score >= 0.9 * bestScore)
        {
            bestLag = lag;
            bestScore = score;
            break;
        }
    }

    if (bestLag < 1 || bestScore < 0.45)
        return -1;

    double lag = bestLag;
    if (bestLag > minLag && bestLag < maxLag)
    {
        const double a = scores[(size_t) bestLag - 1];
        const double b = scores[(size_t) bestLag + 1];
        const double d = a - 2.0 * bestScore + b;
        if (std::abs (d) > 1e-9)
            lag = bestLag + 0.5 * (a - b) / d;
    }

    const double frequency = sampleRate / lag;
    if (! std::isfinite (frequency) || frequency < 35.0 || frequency > 2000.0)
        return -1;

    // nearbyint rounds halves to even in the default rounding mode.
    const double note = std::nearbyint (12.0 * std::log2 (frequency / 440.0) + 69.0);
    return (int) juce::jlimit (0.0, 127.0, note);
}

int rootKeyFromSampleFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return -1;

    for (const auto& text :
         { file.getFileNameWithoutExtension(), file.getFileName(), file.getParentDirectory().getFileName() })
    {
        const int note = noteNumberFromText (text);
        if (note >= 0)
            return note;
    }

    const int detected = detectRootKeyFromAudio (file);
    return detected >= 0 && detected <= 127 ? detected : -1;
}

void readLoopInfo (const juce::File& file, SampleLoopInfo& info)
{
    auto reader = openSampleFileReader (file);
    if (reader == nullptr)
        return;

    info.length = (int) juce::jlimit<juce::int64> (1, INT_MAX, reader->lengthInSamples);
    info.fullRange = { 0, info.length };
    info.loopRange = info.fullRange;

    // The sampler chunk of a WAV file gives its loops as metadata; keys are matched ignoring case.
    const auto& metadata = reader->metadataValues;
    const auto findKey = [&metadata] (const char* key) -> int
    {
        const auto& keys = metadata.getAllKeys();
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].equalsIgnoreCase (key))
                return i;
        return -1;
    };

    const int startKey = findKey ("Loop0Start");
    const int endKey = findKey ("Loop0End");
    if (startKey < 0 || endKey < 0)
        return;

    const auto startText = metadata.getAllValues()[startKey];
    const auto endText = metadata.getAllValues()[endKey];
    const juce::int64 length = info.length;

    juce::int64 start = startText.isEmpty() ? 0 : startText.getLargeIntValue();
    start = start < 0 ? 0 : juce::jmin (start, length - 1);

    juce::int64 end = endText.isEmpty() ? length : endText.getLargeIntValue();
    end = end >= start + 1 ? juce::jmin (end, length) : start + 1;

    info.loopRange = { (int) start, (int) end };
    info.hasLoop = true;
}
