#include "Mapping/SampleImport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <regex>

int noteNameToNumber (const std::string& name)
{
    if (name.size() < 2)
        return -1;

    int semitone = 0;
    switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) name[0]))
    {
        case 'C': semitone = 0; break;
        case 'D': semitone = 2; break;
        case 'E': semitone = 4; break;
        case 'F': semitone = 5; break;
        case 'G': semitone = 7; break;
        case 'A': semitone = 9; break;
        case 'B': semitone = 11; break;
        default: return -1;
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

int detectRootKeyFromAudio (const juce::File&)
{
    // Pitch detection is being built with the audio import.
    return -1;
}

void readLoopInfo (const juce::File& file, SampleLoopInfo& info)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return;

    info.length = (int) juce::jlimit<juce::int64> (1, INT_MAX, reader->lengthInSamples);
    info.fullRange = { 0, info.length };
    info.loopRange = info.fullRange;
    // The sampler-chunk loop is read with the audio import.
}
