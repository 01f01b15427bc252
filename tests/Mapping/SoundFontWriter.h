#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/**
    Writes small SF2 banks for the import tests, and their SF3 twins: the same tables, with each
    sample's data an Ogg Vorbis stream (written by JUCE's writer) instead of 16-bit PCM.
    Terminal records are added; a table's indexes can be overridden to make a damaged bank.
*/
namespace SoundFontWriter
{
/** A generator: number and raw 16-bit amount. */
using Generator = std::pair<int, int>;

inline Generator gen (int number, int amount) { return { number, amount & 0xffff }; }
inline Generator range (int number, int low, int high)
{
    return { number, (low & 0xff) | ((high & 0xff) << 8) };
}

struct Zone
{
    std::vector<Generator> generators;
};

struct Preset
{
    juce::String name;
    int number = 0;
    std::vector<Zone> zones;
};

struct Instrument
{
    juce::String name;
    std::vector<Zone> zones;
};

struct Sample
{
    juce::String name;
    std::vector<float> audio;
    int sampleRate = 44100;
    int originalPitch = 60;
    int pitchCorrection = 0;
    int link = 0;
    int type = 1;                   // 1 mono, 2 right, 4 left
    int loopStart = 0, loopEnd = 0; // frames from the sample's own start
};

struct Bank
{
    std::vector<Preset> presets;
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;
};

/** A tone of the given length: a sine of the frequency, with a level. */
inline std::vector<float> tone (int frames, double cyclesPerFrame, float level = 0.5f)
{
    std::vector<float> audio ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        audio[(size_t) i] =
            level * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerFrame * i);
    return audio;
}

namespace detail
{
inline void put16 (std::string& out, int value)
{
    out += (char) (value & 0xff);
    out += (char) ((value >> 8) & 0xff);
}

inline void put32 (std::string& out, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        out += (char) ((value >> (8 * i)) & 0xff);
}

inline void putName (std::string& out, const juce::String& name)
{
    std::string bytes = name.toStdString();
    bytes.resize (20, '\0');
    out += bytes;
}

inline std::string chunk (const char* id, const std::string& data)
{
    std::string out (id, 4);
    put32 (out, (juce::uint32) data.size());
    out += data;
    if (data.size() & 1)
        out += '\0';
    return out;
}

inline std::string list (const char* type, const std::string& chunks)
{
    return chunk ("LIST", std::string (type, 4) + chunks);
}

inline std::string oggStream (const Sample& sample)
{
    juce::MemoryBlock block;
    {
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (
            new juce::MemoryOutputStream (block, false), sample.sampleRate, 1, 16, {}, 8));
        if (writer != nullptr)
        {
            const float* channels[] = { sample.audio.data() };
            writer->writeFromFloatArrays (channels, 1, (int) sample.audio.size());
        }
    }
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// Bags and generators of a list of zones, with the terminal records; returns the first bag of each owner.
template <typename Owner>
std::vector<int> zoneTables (const std::vector<Owner>& owners, std::string& bags, std::string& gens)
{
    std::vector<int> firstBags;
    int bagCount = 0, genCount = 0;
    for (const auto& owner : owners)
    {
        firstBags.push_back (bagCount);
        for (const auto& zone : owner.zones)
        {
            put16 (bags, genCount);
            put16 (bags, 0);
            ++bagCount;
            for (const auto& [number, amount] : zone.generators)
            {
                put16 (gens, number);
                put16 (gens, amount);
                ++genCount;
            }
        }
    }
    firstBags.push_back (bagCount);
    put16 (bags, genCount);
    put16 (bags, 0);
    put16 (gens, 0);
    put16 (gens, 0);
    return firstBags;
}
} // namespace detail

/** Changes to the tables after they are laid out, for damaged banks. */
struct Damage
{
    int presetFirstBag = -1;          // the first preset's bag index, when not -1
    int presetBagFirstGenerator = -1; // the first preset bag's generator index
    int instrumentFirstBag = -1;      // the first instrument's bag index
    int instrumentBagFirstGenerator = -1;
};

/** The bank's bytes; compressed writes each sample as an Ogg Vorbis stream (an SF3 bank). */
inline std::string build (const Bank& bank, bool compressed, const Damage& damage = {})
{
    using namespace detail;

    std::string smpl, shdr;
    for (const auto& sample : bank.samples)
    {
        juce::uint32 start = 0, end = 0, loopStart = 0, loopEnd = 0;
        if (compressed)
        {
            start = (juce::uint32) smpl.size();
            smpl += oggStream (sample);
            end = (juce::uint32) smpl.size();
            loopStart = (juce::uint32) sample.loopStart;
            loopEnd = (juce::uint32) sample.loopEnd;
        }
        else
        {
            start = (juce::uint32) (smpl.size() / 2);
            for (auto value : sample.audio)
                put16 (smpl, juce::jlimit (-32768, 32767, juce::roundToInt (value * 32768.0f)));
            end = (juce::uint32) (smpl.size() / 2);
            smpl.append (46 * 2, '\0');
            loopStart = start + (juce::uint32) sample.loopStart;
            loopEnd = start + (juce::uint32) sample.loopEnd;
        }

        putName (shdr, sample.name);
        for (auto value : { start, end, loopStart, loopEnd, (juce::uint32) sample.sampleRate })
            put32 (shdr, value);
        shdr += (char) sample.originalPitch;
        shdr += (char) sample.pitchCorrection;
        put16 (shdr, sample.link);
        put16 (shdr, sample.type);
    }
    putName (shdr, "EOS");
    shdr.append (26, '\0');

    std::string pbag, pgen, ibag, igen;
    const auto presetBags = zoneTables (bank.presets, pbag, pgen);
    const auto instrumentBags = zoneTables (bank.instruments, ibag, igen);

    std::string phdr, inst;
    for (size_t i = 0; i <= bank.presets.size(); ++i)
    {
        putName (phdr, i < bank.presets.size() ? bank.presets[i].name : juce::String ("EOP"));
        put16 (phdr, i < bank.presets.size() ? bank.presets[i].number : 0);
        put16 (phdr, 0);
        put16 (phdr, i == 0 && damage.presetFirstBag >= 0 ? damage.presetFirstBag : presetBags[i]);
        phdr.append (12, '\0');
    }
    for (size_t i = 0; i <= bank.instruments.size(); ++i)
    {
        putName (inst, i < bank.instruments.size() ? bank.instruments[i].name : juce::String ("EOI"));
        put16 (inst,
               i == 0 && damage.instrumentFirstBag >= 0 ? damage.instrumentFirstBag : instrumentBags[i]);
    }

    const auto patch16 = [] (std::string& table, size_t offset, int value)
    {
        if (value >= 0 && table.size() >= offset + 2)
        {
            table[offset] = (char) (value & 0xff);
            table[offset + 1] = (char) ((value >> 8) & 0xff);
        }
    };
    patch16 (pbag, 0, damage.presetBagFirstGenerator);
    patch16 (ibag, 0, damage.instrumentBagFirstGenerator);

    const std::string emptyModulators (10, '\0');
    std::string version;
    put16 (version, compressed ? 3 : 2);
    put16 (version, 1);

    const auto body =
        list ("INFO", chunk ("ifil", version) + chunk ("INAM", std::string ("Test\0\0", 6))) +
        list ("sdta", chunk ("smpl", smpl)) +
        list ("pdta", chunk ("phdr", phdr) + chunk ("pbag", pbag) + chunk ("pmod", emptyModulators) +
                          chunk ("pgen", pgen) + chunk ("inst", inst) + chunk ("ibag", ibag) +
                          chunk ("imod", emptyModulators) + chunk ("igen", igen) + chunk ("shdr", shdr));
    return chunk ("RIFF", "sfbk" + body);
}

/** Writes the bank to the file, as SF3 when its extension is ".sf3". */
inline juce::File write (const Bank& bank, const juce::File& file, const Damage& damage = {})
{
    const auto bytes = build (bank, file.hasFileExtension ("sf3"), damage);
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}
} // namespace SoundFontWriter
