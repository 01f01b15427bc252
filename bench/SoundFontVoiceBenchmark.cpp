// Held sample voices side by side: one looped instrument of TimGM6mb.sf2 (the church organ) played
// as 8, 32 and 64 held notes through libfluidsynth, through the program's sample engine (the bank
// brought in by the program's SoundFont import) and through the instrument shell's processor,
// 48 kHz in blocks of 512 on one thread. Each row prints the real-time factors (seconds of audio
// per CPU second), the voices each sounds, and the cost per note and per voice against
// libfluidsynth (its factor over the other's: 1.0 or below is no dearer), and next to the voices the
// sample zones the notes map, which each engine should sound one voice each. The engine and the
// shell get voices of their own kind added when they have fewer than those zones. Then one
// exported instrument instance (the shell's processor over the preset's side files) with 32
// notes and its filter, delay, reverb and compressor on.
//   taskset -c 2 ./build/bench/SoundFontVoiceBenchmark [--bank FILE]
//   ./build/bench/SoundFontVoiceBenchmark --render DIR     fixed 4 s renders, 32-bit float WAVs
//   ./build/bench/SoundFontVoiceBenchmark --compare DIR_A DIR_B
// The comparer prints each render's peak difference relative to its peak; it fails (exit 1) when
// one is above -90 dB or missing.
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "SimpleSamplerVoice.h"

#include "Engine/KavrinoSound.h"
#include "Engine/KavrinoVoice.h"
#include "Engine/SamplerProcessor.h"
#include "Mapping/MappingEditor.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <fluidsynth.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Both engines, libfluidsynth and the written WAVs all use this rate, and the real-time factor
// divides by it, so a change here reaches them together.
constexpr double sfvRate = 48000.0;
constexpr int sfvBlock = 512;
constexpr int sfvBankNumber = 0;
constexpr int sfvProgram = 19; // General MIDI's church organ, counted from 0
constexpr int sfvFirstNote = 36;
constexpr int sfvVelocity = 100;
constexpr double sfvWarmUpSeconds = 1.0;
constexpr double sfvPassSeconds = 1.0;
constexpr int sfvPasses = 10;
constexpr double sfvRenderSeconds = 4.0;
constexpr int sfvInstanceVoices = 32;
// As an amplitude ratio this is about 0.00003 of the render's peak.
constexpr double sfvAgreementDb = -90.0;
// Notes rise by semitones from sfvFirstNote, so 64 of them end at 99. A larger count has to stay
// within MIDI's top note, 127.
const std::array<int, 3> sfvNoteCounts{ 8, 32, 64 };

const char* const sfvDefaultBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Counts the CPU time of the whole process on all its threads. Time spent waiting while other
// programs run isn't included, unlike with a wall clock.
double sfvCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

//==============================================================================
// A copy of a bank whose preset table holds one preset (and the record after it, which ends its
// zones), so that the program's own import brings in that preset alone.
juce::uint32 sfvRead32 (const juce::MemoryBlock& bytes, size_t at)
{
    // Assembled byte by byte, so neither the machine's byte order nor the alignment of the offset
    // matters. There is no bounds check here or in the two helpers below; the caller checks the
    // range first.
    const auto* p = static_cast<const juce::uint8*> (bytes.getData()) + at;
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) |
           ((juce::uint32) p[3] << 24);
}

int sfvRead16 (const juce::MemoryBlock& bytes, size_t at)
{
    const auto* p = static_cast<const juce::uint8*> (bytes.getData()) + at;
    return (int) p[0] | ((int) p[1] << 8);
}

bool sfvIdIs (const juce::MemoryBlock& bytes, size_t at, const char* id)
{
    return std::memcmp (static_cast<const char*> (bytes.getData()) + at, id, 4) == 0;
}

// Writes one RIFF chunk: a four-letter id, the size as a little-endian 32-bit number, and the
// data. Odd data gets a padding byte that the size doesn't count, so 5 bytes are stored as size 5
// followed by 6 bytes.
void sfvWriteChunk (juce::MemoryOutputStream& out, const char* id, const void* data, size_t size)
{
    out.write (id, 4);
    out.writeInt ((int) size);
    out.write (data, size);
    if ((size & 1) != 0)
        out.writeByte (0);
}

// Copies the bank chunk by chunk and shortens just the preset header table. The zone, instrument
// and sample tables stay whole, because the kept header refers into them by position and those
// numbers must go on fitting. Returns false, with the target untouched, when the file is malformed
// or lacks the preset.
bool sfvWriteSinglePresetBank (const juce::File& source, int bank, int program, const juce::File& target,
                               juce::String& presetName)
{
    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes) || bytes.getSize() < 12 || ! sfvIdIs (bytes, 0, "RIFF") ||
        ! sfvIdIs (bytes, 8, "sfbk"))
        return false;

    const auto* base = static_cast<const char*> (bytes.getData());
    // The RIFF size leaves out its own 8-byte header. Taking the smaller of that end and the real
    // file size keeps a truncated file from being read past its data.
    const auto end = juce::jmin (bytes.getSize(), (size_t) sfvRead32 (bytes, 4) + 8);
    juce::MemoryOutputStream body;
    body.write ("sfbk", 4);
    bool found = false;

    // Starts after the RIFF id, the size and the form type, 12 bytes in all. The condition ensures
    // that a full chunk header is there before it is read.
    for (size_t at = 12; at + 8 <= end;)
    {
        const auto size = (size_t) sfvRead32 (bytes, at + 4);
        if (at + 8 + size > end)
            return false;

        // The size test comes first because the list type takes up the first 4 bytes of the
        // chunk's data; a shorter LIST has none to compare.
        const bool presetList = size >= 4 && sfvIdIs (bytes, at, "LIST") && sfvIdIs (bytes, at + 8, "pdta");
        if (! presetList)
        {
            sfvWriteChunk (body, base + at, base + at + 8, size);
        }
        else
        {
            juce::MemoryOutputStream list;
            list.write ("pdta", 4);

            // The sub-chunks begin 12 bytes in, after the list's 8-byte header and its 4-byte
            // type. Each must end within the list, or the whole bank is refused.
            for (size_t sub = at + 12; sub + 8 <= at + 8 + size;)
            {
                const auto subSize = (size_t) sfvRead32 (bytes, sub + 4);
                if (sub + 8 + subSize > at + 8 + size)
                    return false;

                const auto* data = base + sub + 8;
                if (sfvIdIs (bytes, sub, "phdr"))
                {
                    constexpr size_t record = 38;
                    const auto records = subSize / record;
                    // The last record just ends the table and is no preset, so it is never
                    // matched. Written as r + 1 < records, the test also copes with an empty
                    // table, where records - 1 would wrap round, and it ensures that a following
                    // record exists to be copied.
                    for (size_t r = 0; r + 1 < records && ! found; ++r)
                    {
                        const auto offset = sub + 8 + r * record;
                        if (sfvRead16 (bytes, offset + 20) == program &&
                            sfvRead16 (bytes, offset + 22) == bank)
                        {
                            // The name field is 20 bytes and may fill them without a terminating
                            // zero, so the length is given as a limit.
                            presetName = juce::String (base + offset, 20).trim();
                            // Two records are kept, 76 bytes: the preset and its successor. The
                            // successor's zone index tells a reader where the preset's zones stop,
                            // and as the last record it now plays the table's end marker.
                            sfvWriteChunk (list, "phdr", base + offset, 2 * record);
                            found = true;
                        }
                    }
                    if (! found)
                        return false;
                }
                else
                {
                    sfvWriteChunk (list, base + sub, data, subSize);
                }
                // Steps over the padding byte after odd data, matching what sfvWriteChunk adds;
                // without it the next header would be read one byte early.
                sub += 8 + subSize + (subSize & 1);
            }

            // Written from the rebuilt data, so the list's size shrinks with the preset table. The
            // outer RIFF size below is worked out afresh in the same way.
            sfvWriteChunk (body, "LIST", list.getData(), list.getDataSize());
        }
        at += 8 + size + (size & 1);
    }

    // Reached without a match when the file has no preset header table at all; a table that lacks
    // the preset has already returned above.
    if (! found)
        return false;

    juce::MemoryOutputStream file;
    sfvWriteChunk (file, "RIFF", body.getData(), body.getDataSize());
    return target.replaceWithData (file.getData(), file.getDataSize());
}

//==============================================================================
// The preset the program's import makes of the organ: a new project's instrument whose layer
// holds the extracted WAVs.
juce::ValueTree sfvImportPreset (const juce::File& singlePresetBank)
{
    // The editor works through InstrumentParameters on this same tree. The inner scope ends both
    // before the tree is copied, and the copy shares no data with what they worked on. A failed
    // import returns an empty tree, which sfvPrepare notices as having no samples.
    auto tree = createDefaultInstrumentState();
    {
        InstrumentParameters instrument (tree);
        juce::MidiKeyboardState keyboard;
        MappingEditor editor (instrument, keyboard);

        if (! editor.importSoundFont (singlePresetBank))
            return {};
    }
    return tree.createCopy();
}

//==============================================================================
/** One way of playing the held notes; a fresh one per note count. */
class SfvPlayer
{
public:
    virtual ~SfvPlayer() = default;
    /** Adds the stereo block at the buffer's length (the buffer is cleared first). */
    virtual void render (juce::AudioBuffer<float>& buffer) = 0;
    // Asked once after the warm-up, when the held notes have had a second to start and any
    // short-lived voices to end.
    virtual int soundingVoices() = 0;
    /** The sample zones the held notes map (0 when the player does not know). */
    virtual int zonesMapped() { return 0; }
};

class SfvFluidPlayer : public SfvPlayer
{
public:
    SfvFluidPlayer (const juce::File& bank, int notes)
    {
        // Reverb and chorus are switched off and a single core is set, so the figure covers the
        // voices alone and compares with the other players on one thread. These settings are made
        // before the synth is created from them.
        settings = new_fluid_settings();
        fluid_settings_setnum (settings, "synth.sample-rate", sfvRate);
        fluid_settings_setint (settings, "synth.reverb.active", 0);
        fluid_settings_setint (settings, "synth.chorus.active", 0);
        fluid_settings_setint (settings, "synth.cpu-cores", 1);
        synth = new_fluid_synth (settings);

        const auto id = synth != nullptr ? fluid_synth_sfload (synth, bank.getFullPathName().toRawUTF8(), 1)
                                         : FLUID_FAILED;
        // A null synth has already given FLUID_FAILED, so the short circuit keeps the program from
        // being selected on it. Selecting by the loaded font's id, bank and program picks the same
        // preset that the other two players import.
        ok = id != FLUID_FAILED &&
             fluid_synth_program_select (synth, 0, id, sfvBankNumber, sfvProgram) == FLUID_OK;

        for (int n = 0; ok && n < notes; ++n)
            fluid_synth_noteon (synth, 0, sfvFirstNote + n, sfvVelocity);
    }

    ~SfvFluidPlayer() override
    {
        // The synth goes before the settings it was created with.
        if (synth != nullptr)
            delete_fluid_synth (synth);
        delete_fluid_settings (settings);
    }

    bool isReady() const noexcept { return ok; }

    void render (juce::AudioBuffer<float>& buffer) override
    {
        buffer.clear();
        // Left and right go to separate channels: each has an offset of 0 and a step of 1, since
        // the samples aren't interleaved.
        fluid_synth_write_float (synth, buffer.getNumSamples(), buffer.getWritePointer (0), 0, 1,
                                 buffer.getWritePointer (1), 0, 1);
    }

    int soundingVoices() override { return fluid_synth_get_active_voice_count (synth); }

private:
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool ok = false;
};

// All notes start on the first sample of the block they are sent with, and no note-off is ever
// made, so they stay held for as long as the player lives.
juce::MidiBuffer sfvNoteOns (int notes)
{
    juce::MidiBuffer midi;
    for (int n = 0; n < notes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, sfvFirstNote + n, (juce::uint8) sfvVelocity), 0);
    return midi;
}

// The template below picks the overload by sound type: the program's sounds are filtered by their
// velocity set, while a SimpleSamplerSound counts at any velocity.
bool sfvMatchesVelocity (const KavrinoSound& sound) { return sound.getVelocitySet()[sfvVelocity]; }
bool sfvMatchesVelocity (const SimpleSamplerSound&) { return true; }

/** The sample zones the held notes map, one voice each: a key can map several (a stereo pair's
    two sides, layered samples). Sounds of other kinds (the synth layers) are not counted. */
template <typename SampleSound> int sfvZonesMapped (juce::Synthesiser& synth, int notes)
{
    // Counts pairs of note and sound, so a sound covering several of the notes counts once for
    // each. Eight notes that each map a stereo pair give 16 zones and so call for 16 voices.
    int zones = 0;
    for (int n = 0; n < notes; ++n)
        for (int i = 0; i < synth.getNumSounds(); ++i)
            if (auto* sound = dynamic_cast<SampleSound*> (synth.getSound (i).get());
                sound != nullptr && sound->appliesToNote (sfvFirstNote + n) && sound->appliesToChannel (1) &&
                sfvMatchesVelocity (*sound))
                ++zones;
    return zones;
}

int sfvCountActive (juce::Synthesiser& synth)
{
    int n = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        n += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return n;
}

/** The program's sample engine over the imported preset; voices of the same kind are added when
    the preset's own count is below what the notes ask for. */
class SfvEnginePlayer : public SfvPlayer
{
public:
    SfvEnginePlayer (const juce::ValueTree& instrument, int notes)
        : processor (instrument.createCopy())
    {
        processor.setResolveMissingSamples (false);
        processor.prepareToPlay (sfvRate, sfvBlock, 0, 2);

        auto& synth = processor.getSynthesiser();
        int sampleVoices = 0;
        // Only KavrinoVoice objects are counted, because the synthesiser may hold voices of other
        // kinds that can't stand in for a sample voice.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            sampleVoices += dynamic_cast<KavrinoVoice*> (synth.getVoice (i)) != nullptr ? 1 : 0;
        zones = sfvZonesMapped<KavrinoSound> (synth, notes);
        // Continues from the count above, so nothing is added when there are enough already. The
        // synthesiser owns the voices it is given and deletes them.
        for (; sampleVoices < zones; ++sampleVoices)
            synth.addVoice (new KavrinoVoice (sfvRate, sfvBlock));
        processor.updateVoices();

        // Only stored here; the notes start with the first call of render, which makes that call
        // the beginning of the sound.
        pending = sfvNoteOns (notes);
    }

    void render (juce::AudioBuffer<float>& buffer) override
    {
        buffer.clear();
        processor.processBlock (buffer, pending);
        // Emptied after the first block, or the same notes would be struck again in each following
        // one.
        pending.clear();
    }

    int soundingVoices() override { return sfvCountActive (processor.getSynthesiser()); }
    int zonesMapped() override { return zones; }

private:
    SamplerProcessor processor;
    juce::MidiBuffer pending;
    int zones = 0;
};

/** The instrument shell's processor over the preset's side files, past its start-up mute. Sample
    voices are added, reading the processor's envelope values, when it has fewer than the notes
    ask for. */
class SfvShellPlayer : public SfvPlayer
{
public:
    SfvShellPlayer (const juce::File& resources, int notes)
    {
        // The override is in place just while the processor is constructed and is cleared straight
        // after. It is global, so this is what lets two shell players over different folders exist
        // at the same time, as sfvRender needs.
        setResourcesFolderOverrideForTesting (resources);
        processor = std::make_unique<ExportedPluginProcessor>();
        setResourcesFolderOverrideForTesting ({});
        processor->prepareToPlay (sfvRate, sfvBlock);

        juce::AudioBuffer<float> buffer (2, sfvBlock);
        juce::MidiBuffer none;
        // Runs silent blocks until the mute is used up, so the notes sent later aren't lost in it
        // and a render starts with sound.
        while (processor->getMuteSamplesRemaining() > 0)
        {
            buffer.clear();
            processor->processBlock (buffer, none);
        }

        // A snapshot: the added voices read these copies through the pointers set below, and
        // wouldn't follow a later change of the processor's envelope.
        const auto values = processor->getEnvelope();
        attack = values.attack;
        decay = values.decay;
        sustain = values.sustain;
        release = values.release;
        SimpleSamplerVoice::EnvelopeSource envelope;
        envelope.attack = &attack;
        envelope.decay = &decay;
        envelope.sustain = &sustain;
        envelope.release = &release;

        auto& synth = processor->getSynthesiser();
        int sampleVoices = 0;
        // Counts the processor's own sample voices first, so extra ones are made only for the
        // shortfall between them and the mapped zones.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            sampleVoices += dynamic_cast<SimpleSamplerVoice*> (synth.getVoice (i)) != nullptr ? 1 : 0;
        zones = sfvZonesMapped<SimpleSamplerSound> (synth, notes);
        for (; sampleVoices < zones; ++sampleVoices)
            synth.addVoice (new SimpleSamplerVoice (envelope));

        pending = sfvNoteOns (notes);
    }

    // Tells whether any sound was loaded from the side files; without one the row would time
    // silence.
    bool isReady() const { return processor->getSynthesiser().getNumSounds() > 0; }

    void render (juce::AudioBuffer<float>& buffer) override
    {
        buffer.clear();
        processor->processBlock (buffer, pending);
        pending.clear();
    }

    int soundingVoices() override { return sfvCountActive (processor->getSynthesiser()); }
    int zonesMapped() override { return zones; }

private:
    // Declared before the processor: the added voices read them until it is gone.
    std::atomic<float> attack{ 0.0f }, decay{ 0.0f }, sustain{ 1.0f }, release{ 0.0f };
    std::unique_ptr<ExportedPluginProcessor> processor;
    juce::MidiBuffer pending;
    int zones = 0;
};

//==============================================================================
struct SfvFigure
{
    // Seconds of audio made per second of CPU time, so higher is faster. It stays 0 if no pass
    // took measurable time, and the cost formulas test for that before dividing.
    double realTimeFactor = 0.0;
    int voices = 0;
    int zones = 0;
};

/** Each player's best factor over a few passes after a warm-up, in CPU time of the process (so a
    library's own thread would count too), and the voices sounding once the warm-up is over. The
    players take turns pass by pass, so a busy spell of the machine falls on all of them alike. */
std::vector<SfvFigure> sfvMeasure (const std::vector<SfvPlayer*>& players)
{
    // One buffer serves all players, since each render clears it before adding its own sound.
    juce::AudioBuffer<float> buffer (2, sfvBlock);
    // Rounds up to whole blocks: one second is 93.75 blocks of 512 samples, so 94 are rendered.
    const auto blocks = [] (double seconds) { return (int) std::ceil (seconds * sfvRate / sfvBlock); };
    std::vector<SfvFigure> figures (players.size());

    for (size_t p = 0; p < players.size(); ++p)
    {
        // The first of these calls delivers the held notes, so the attacks fall into the warm-up
        // and the timed passes see the steady sound.
        for (int b = blocks (sfvWarmUpSeconds); --b >= 0;)
            players[p]->render (buffer);
        figures[p].voices = players[p]->soundingVoices();
        figures[p].zones = players[p]->zonesMapped();
    }

    for (int pass = 0; pass < sfvPasses; ++pass)
    {
        for (size_t p = 0; p < players.size(); ++p)
        {
            // The factor uses the audio actually rendered and not the nominal second: 94 blocks
            // are 48128 samples or 1.0027 s, and 0.02 s of CPU time for them gives about 50.1.
            const auto count = blocks (sfvPassSeconds);
            const auto started = sfvCpuSeconds();
            for (int b = 0; b < count; ++b)
                players[p]->render (buffer);
            const auto spent = sfvCpuSeconds() - started;

            // The best pass: other work on the machine only ever makes a pass slower.
            if (spent > 0.0)
                figures[p].realTimeFactor =
                    std::max (figures[p].realTimeFactor, count * sfvBlock / sfvRate / spent);
        }
    }
    return figures;
}

// Expects a player that hasn't rendered yet, so that the file starts with the note attacks. The
// audio is gathered in memory and written in one go; false means that the file couldn't be opened
// or written.
bool sfvWriteRender (SfvPlayer& player, const juce::File& file)
{
    const auto total = (int) (sfvRenderSeconds * sfvRate);
    juce::AudioBuffer<float> audio (2, total), block (2, sfvBlock);

    for (int at = 0; at < total; at += sfvBlock)
    {
        player.render (block);
        // At the present 4 s the total is 192000 samples, exactly 375 blocks. The limit matters
        // for lengths that aren't a multiple of the block, where the last copy would run past the
        // end.
        const auto length = juce::jmin (sfvBlock, total - at);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, at, block, ch, 0, length);
    }

    // JUCE opens an existing file for appending, so an earlier render has to go first or the new
    // one would land behind it.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    // The writer takes over the stream only when it is created successfully. Until the release
    // below the unique pointer still owns it and cleans up on failure.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sfvRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, total);
}

//==============================================================================
/** The imported preset's side files in a folder of their own, optionally with four stages of the
    runtime chain on. */
juce::File sfvWriteSideFiles (const juce::ValueTree& instrument, const juce::File& folder, bool withEffects)
{
    folder.createDirectory();
    auto tree = instrument.createCopy();
    // A handle into the copied tree, so the properties set through it are part of what is written,
    // while the caller's instrument stays unchanged.
    auto preset = tree.getChildWithName (IDs::PRESET);

    if (withEffects)
    {
        // Switches on the filter, delay, reverb and compressor by giving a type or mix other than
        // 0. The mixes here are percentages, 30.0 being 30 percent wet.
        preset.setProperty (IDs::filterType, 1, nullptr);
        preset.setProperty (IDs::filterCutoff, 2500.0, nullptr);
        preset.setProperty (IDs::filterSlope, 3, nullptr);
        preset.setProperty (IDs::delayTimeMSec, 375.0, nullptr);
        preset.setProperty (IDs::delayFeedbackPct, 40.0, nullptr);
        preset.setProperty (IDs::delayMix, 30.0, nullptr);
        preset.setProperty (IDs::reverbSize, 70.0, nullptr);
        preset.setProperty (IDs::reverbDamping, 40.0, nullptr);
        preset.setProperty (IDs::reverbMix, 30.0, nullptr);
        preset.setProperty (IDs::compressorThreshold, -18.0, nullptr);
        preset.setProperty (IDs::compressorRatio, 4.0, nullptr);
        preset.setProperty (IDs::compressorMix, 100.0, nullptr);
    }

    // An empty File is the sign of failure, which sfvPrepare tests for both folders.
    if (auto xml = tree.createXml(); xml == nullptr || ! xml->writeTo (folder.getChildFile (
                                                           ExportedPluginProcessor::instrumentStateFileName)))
        return {};
    return folder;
}

// What sfvPrepare makes once and the runs then share. Players copy the instrument or read a
// folder, so several can be built from the same material.
struct SfvMaterial
{
    juce::File bank;
    juce::String presetName;
    juce::ValueTree instrument;
    juce::File shellFolder, instanceFolder;
    int importedSamples = 0;
};

// Goes from bank to single-preset bank to imported instrument to two sets of side files, one plain
// and one with effects. Each step needs the one before it, and the first to fail ends the
// preparation, with a message for a missing bank, preset or sample.
bool sfvPrepare (const juce::File& bank, const juce::File& work, SfvMaterial& material)
{
    material.bank = bank;
    if (! bank.existsAsFile())
    {
        std::cerr << "no bank at " << bank.getFullPathName() << " (Debian's timgm6mb-soundfont)\n";
        return false;
    }

    const auto single = work.getChildFile ("Organ.sf2");
    if (! sfvWriteSinglePresetBank (bank, sfvBankNumber, sfvProgram, single, material.presetName))
    {
        std::cerr << "bank " << sfvBankNumber << ", program " << sfvProgram << " not found in "
                  << bank.getFullPathName() << "\n";
        return false;
    }

    material.instrument = sfvImportPreset (single);
    // Looking up children of an empty tree gives another empty tree with no children, so a failed
    // import arrives here as a count of 0 and needs no test of its own.
    const auto layer = material.instrument.getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
    material.importedSamples = layer.getNumChildren();
    if (material.importedSamples == 0)
    {
        std::cerr << "the import brought in no samples\n";
        return false;
    }

    material.shellFolder = sfvWriteSideFiles (material.instrument, work.getChildFile ("shell"), false);
    material.instanceFolder = sfvWriteSideFiles (material.instrument, work.getChildFile ("instance"), true);
    return material.shellFolder != juce::File() && material.instanceFolder != juce::File();
}

//==============================================================================
int sfvRunBenchmark (const SfvMaterial& material)
{
    std::printf ("%s, \"%s\" (bank %d, program %d): %d imported samples; %.0f Hz, blocks of %d, one thread\n",
                 material.bank.getFileName().toRawUTF8(), material.presetName.toRawUTF8(), sfvBankNumber,
                 sfvProgram, material.importedSamples, sfvRate, sfvBlock);
    std::printf (
        "Real-time factor (x RT, best of %d passes of %.0f s after %.0f s, taking turns) and the voices "
        "sounding then.\n"
        "cost/note = fluidsynth's factor / the other's; cost/voice also divides by the voices each "
        "sounds (<= 1.0: no dearer than fluidsynth); zones = the sample zones the notes map, a voice "
        "each\n\n",
        sfvPasses, sfvPassSeconds, sfvWarmUpSeconds);
    std::printf ("%5s | %10s %6s | %8s %6s %6s %9s %10s | %8s %6s %6s %9s %10s\n", "notes", "fluidsynth",
                 "voices", "engine", "voices", "zones", "cost/note", "cost/voice", "shell", "voices", "zones",
                 "cost/note", "cost/voice");
    // Flushed here and after each row so that results show up as they are ready, even when the
    // output goes to a pipe.
    std::fflush (stdout);
    int rowsMissingZones = 0;

    for (const auto notes : sfvNoteCounts)
    {
        // New players for each count, so no notes or added voices carry over from the row before.
        // This one loads the full bank itself; the other two play what the import made of it.
        SfvFluidPlayer fluid (material.bank, notes);
        if (! fluid.isReady())
        {
            std::cerr << "libfluidsynth could not load the bank\n";
            return 1;
        }
        SfvEnginePlayer engine (material.instrument, notes);
        SfvShellPlayer shell (material.shellFolder, notes);
        if (! shell.isReady())
        {
            std::cerr << "the shell loaded no samples\n";
            return 1;
        }

        // The figures come back in the order of this list, which is how a, b and c below stand for
        // libfluidsynth, the engine and the shell.
        const auto figures = sfvMeasure ({ &fluid, &engine, &shell });
        const auto &a = figures[0], &b = figures[1], &c = figures[2];

        // With libfluidsynth at 100 times real time and the other at 80, a note costs 1.25 times
        // as much.
        const auto perNote = [&a] (const SfvFigure& x)
        { return x.realTimeFactor > 0.0 ? a.realTimeFactor / x.realTimeFactor : 0.0; };
        // Weighs each factor by the voices it was reached with: 100 with 8 voices against 80 with
        // 16 gives 800 / 1280, about 0.63, though the cost per note is 1.25.
        const auto perVoice = [&a] (const SfvFigure& x)
        {
            return x.realTimeFactor > 0.0 && x.voices > 0
                       ? a.realTimeFactor * a.voices / (x.realTimeFactor * x.voices)
                       : 0.0;
        };
        std::printf ("%5d | %10.1f %6d | %8.1f %6d %6d %9.2f %10.2f | %8.1f %6d %6d %9.2f %10.2f\n", notes,
                     a.realTimeFactor, a.voices, b.realTimeFactor, b.voices, b.zones, perNote (b),
                     perVoice (b), c.realTimeFactor, c.voices, c.zones, perNote (c), perVoice (c));
        std::fflush (stdout);
        // Just the two engines are held to the zone count, as libfluidsynth doesn't report one. A
        // mismatch is mentioned below the table and doesn't alter the exit code.
        rowsMissingZones += (b.voices != b.zones || c.voices != c.zones) ? 1 : 0;
    }

    if (rowsMissingZones == 0)
        std::printf ("\nBoth engines sound a voice for every zone the notes map.\n");
    else
        std::printf ("\n%d row(s) where an engine's voices differ from the zones the notes map.\n",
                     rowsMissingZones);

    // Measured alone, with no other player taking turns, over the side files that have the four
    // effects on.
    SfvShellPlayer instance (material.instanceFolder, sfvInstanceVoices);
    const auto figure = sfvMeasure ({ &instance }).front();
    std::printf ("\nExported instrument instance, %d notes (%d sounding voices), filter + delay + reverb + "
                 "compressor on: %.1f x real time\n",
                 sfvInstanceVoices, figure.voices, figure.realTimeFactor);
    return 0;
}

int sfvRender (const SfvMaterial& material, const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // The largest count is used for the engine and shell renders, and the file names carry it.
    // Changing the counts therefore renames the files, and a comparison with older renders no
    // longer finds its partners.
    const auto notes = sfvNoteCounts.back();
    SfvEnginePlayer engine (material.instrument, notes);
    SfvShellPlayer shell (material.shellFolder, notes);
    SfvShellPlayer instance (material.instanceFolder, sfvInstanceVoices);

    const std::array<std::pair<SfvPlayer*, juce::String>, 3> renders{
        { { &engine, "engine-" + juce::String (notes) + "-notes.wav" },
          { &shell, "shell-" + juce::String (notes) + "-notes.wav" },
          { &instance, "instance-" + juce::String (sfvInstanceVoices) + "-notes-fx.wav" } }
    };

    for (const auto& [player, name] : renders)
    {
        const auto file = folder.getChildFile (name);
        if (! sfvWriteRender (*player, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::printf ("wrote %s (%.0f s)\n", file.getFullPathName().toRawUTF8(), sfvRenderSeconds);
    }
    return 0;
}

//==============================================================================
bool sfvReadWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    // With true as the second argument the stream is deleted even if no reader can be made, so
    // giving it up here leaks nothing.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    // The buffer counts its samples in int, so a longer file is refused instead of having its
    // length cut off.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

// The files in the first folder decide what is compared: each needs a partner of the same name in
// the second, and extra files there aren't looked at. A failure doesn't stop the loop, so one run
// reports on all of them.
int sfvCompare (const juce::File& before, const juce::File& after)
{
    auto files = before.findChildFiles (juce::File::findFiles, false, "*.wav");
    files.sort();
    if (files.isEmpty())
    {
        std::cerr << "no renders in " << before.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    for (const auto& file : files)
    {
        const auto other = after.getChildFile (file.getFileName());
        juce::AudioBuffer<float> a, b;
        if (! sfvReadWav (file, a) || ! sfvReadWav (other, b))
        {
            std::printf ("%-28s cannot be read on both sides\n", file.getFileName().toRawUTF8());
            ++failures;
            continue;
        }
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        {
            std::printf ("%-28s differs in shape (%d x %d against %d x %d)\n", file.getFileName().toRawUTF8(),
                         a.getNumChannels(), a.getNumSamples(), b.getNumChannels(), b.getNumSamples());
            ++failures;
            continue;
        }

        float peak = 0.0f, difference = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
        {
            const auto* x = a.getReadPointer (ch);
            const auto* y = b.getReadPointer (ch);
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                // The peak comes from the first folder's render alone, over all its channels. A
                // NaN there leaves it as it was, because std::max keeps its first argument when
                // the comparison is false.
                peak = std::max (peak, std::abs (x[i]));
                // A NaN on either side counts as the largest difference.
                const auto d = std::abs (x[i] - y[i]);
                difference = std::isfinite (d) ? std::max (difference, d) : std::numeric_limits<float>::max();
            }
        }

        // Identical renders, silent ones included, give minus infinity and pass; any difference
        // from a silent render gives plus infinity and fails. Otherwise a peak of 0.5 with a
        // difference of 0.00001 is about -94 dB and agrees, while 0.00002 is about -88 dB and
        // doesn't.
        const auto relativeDb = difference == 0.0f ? -std::numeric_limits<double>::infinity()
                                : peak > 0.0f      ? 20.0 * std::log10 ((double) difference / peak)
                                                   : std::numeric_limits<double>::infinity();
        const bool agrees = relativeDb <= sfvAgreementDb;
        failures += agrees ? 0 : 1;
        std::printf ("%-28s peak %7.2f dBFS, peak difference %8.2f dB relative to it: %s\n",
                     file.getFileName().toRawUTF8(), juce::Decibels::gainToDecibels (peak, -200.0f),
                     relativeDb, agrees ? "agrees" : "DIFFERS");
    }

    if (failures == 0)
        std::printf ("every render agrees within %.0f dB\n", sfvAgreementDb);
    else
        std::printf ("%d render(s) do not agree within %.0f dB\n", failures, sfvAgreementDb);
    return failures == 0 ? 0 : 1;
}

class SfvQuietLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// Wrong usage exits with 2, which a script can tell from the 1 of a failed run or comparison.
int sfvUsage()
{
    std::cerr << "usage: SoundFontVoiceBenchmark [--bank FILE] [--render DIR]\n"
                 "       SoundFontVoiceBenchmark --compare DIR_A DIR_B\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    // Handled before the temporary home folder and JUCE's start-up, as comparing files needs
    // neither. Paths are resolved against the working directory, and absolute ones are taken as
    // they are.
    if (argc >= 2 && juce::String (argv[1]) == "--compare")
        return argc == 4 ? sfvCompare (here.getChildFile (argv[2]), here.getChildFile (argv[3])) : sfvUsage();

    juce::File bank (sfvDefaultBank), renderFolder;
    // An option takes the next argument as its value. One that comes last without a value matches
    // neither branch and ends in the usage text, as does any unknown word.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--bank" && i + 1 < argc)
            bank = here.getChildFile (argv[++i]);
        else if (arg == "--render" && i + 1 < argc)
            renderFolder = here.getChildFile (argv[++i]);
        else
            return sfvUsage();
    }

    // The import writes below the user folder and the shell logs there: a fresh one keeps the
    // user's own out of it.
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("soundfont-voice-bench", "");
    work.createDirectory();
    ::setenv ("HOME", work.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", work.getChildFile ("home/.config").getFullPathName().toRawUTF8(), 1);

    // Stays at 1 unless the preparation succeeds and the chosen run replaces it, so a failed
    // preparation needs no handling of its own.
    int result = 1;
    {
        // The inner block ends JUCE and everything built on it before the work folder is deleted
        // below.
        const juce::ScopedJuceInitialiser_GUI juce;
        // The engine's log lines would interleave with the table.
        SfvQuietLogger quiet;
        juce::Logger::setCurrentLogger (&quiet);
        SfvMaterial material;
        if (sfvPrepare (bank, work, material))
            result = renderFolder != juce::File() ? sfvRender (material, renderFolder)
                                                  : sfvRunBenchmark (material);
        // The undo manager is a singleton that would otherwise outlive the block, so it is deleted
        // while JUCE is still running.
        KUndoManager::deleteInstance();
        // The logger is a local object and JUCE keeps just a pointer to it, so it has to be unset
        // before the block ends.
        juce::Logger::setCurrentLogger (nullptr);
    }

    work.deleteRecursively();
    return result;
}
