// Cost of one setControlValue on the message thread while a host's audio thread plays: blocks of
// 512 at 48 kHz every 10.7 ms, each taken under the processor's callback lock and cleared when it
// starts while processing is suspended, as JUCE's VST3 wrapper runs a plug-in. The instrument
// holds an oscillator layer with a held note. Counters: meanUs and worstUs per call, and
// clearedBlocks over the run (each a 10.7 ms hole in the sound). The preset switch and the runtime
// drop replace sounds and keep their suspension: their cases give how long one takes (an upper
// bound of the suspension) and the blocks it clears, for presets of one two-second stereo sample.
#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
/** The wall time of each call, kept as mean and worst. */
struct CallTimes
{
    template <typename Call> void time (Call&& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto us =
            std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
        totalUs += us;
        worstUs = juce::jmax (worstUs, us);
        ++calls;
    }

    void report (benchmark::State& state) const
    {
        state.counters["meanUs"] = calls > 0 ? totalUs / calls : 0.0;
        state.counters["worstUs"] = worstUs;
    }

    double totalUs = 0.0, worstUs = 0.0;
    int calls = 0;
};
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

const char* const movedIds[] = { "filtercutoff", "attack",          "reverbmix", "synthmode",
                                 "layer0_gain",  "veq:band:1:gain", "arpstep3" };

/** The host's audio thread: renders a block every block period until stopped. */
class HostAudioThread
{
public:
    explicit HostAudioThread (ExportedPluginProcessor& p)
        : processor (p)
        , thread ([this] { run(); })
    {
    }

    ~HostAudioThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> clearedBlocks{ 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((int) (1.0e6 * hostBlock / hostRate));
        auto next = std::chrono::steady_clock::now();
        bool first = true;

        while (running)
        {
            midi.clear();
            if (first)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            first = false;

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (processor.isSuspended())
                {
                    buffer.clear();
                    ++clearedBlocks;
                }
                else
                    processor.processBlock (buffer, midi);
            }

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    ExportedPluginProcessor& processor;
    std::atomic<bool> running{ true };
    std::thread thread;
};

juce::ValueTree oscillatorInstrument()
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("name", "Bench", nullptr);
    preset.setProperty ("synthEnabled", 1, nullptr);
    juce::ValueTree layer ("LAYER");
    layer.setProperty ("layerIndex", 0, nullptr);
    juce::ValueTree osc ("OSC");
    osc.setProperty ("synthEnabled", 1, nullptr);
    osc.setProperty ("synthUnison", 2, nullptr);
    layer.appendChild (osc, nullptr);
    preset.appendChild (layer, nullptr);
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (preset, nullptr);
    return instrument;
}

void setControlValueWhilePlaying (benchmark::State& state)
{
    const auto* id = movedIds[state.range (0)];
    state.SetLabel (id);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("control-move-bench", "");
    folder.createDirectory();
    oscillatorInstrument().createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    setResourcesFolderOverrideForTesting (folder);

    CallTimes times;
    int cleared = 0;
    {
        ExportedPluginProcessor processor;
        processor.setPlayConfigDetails (0, 2, hostRate, hostBlock);
        processor.prepareToPlay (hostRate, hostBlock);

        {
            HostAudioThread audio (processor);
            float position = 0.0f;

            for (auto _ : state)
            {
                position = position >= 1.0f ? 0.0f : position + 1.0f / 64.0f;
                times.time ([&] { processor.setControlValue (id, position); });
                // A knob moves at 60 Hz at most; the pause lets the blocks run between moves.
                std::this_thread::sleep_for (std::chrono::microseconds (2000));
            }

            cleared = audio.clearedBlocks.load();
        }
        processor.releaseResources();
    }

    setResourcesFolderOverrideForTesting ({});
    folder.deleteRecursively();

    times.report (state);
    state.counters["clearedBlocks"] = cleared;
}
/** A two-second stereo tone at 44.1 kHz. */
juce::File writeTone (const juce::File& folder)
{
    const auto file = folder.getChildFile ("tone.wav");
    juce::AudioBuffer<float> audio (2, 88200);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (
                ch, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 44100.0));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

juce::ValueTree samplePreset (const juce::String& name, const juce::File& tone)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("name", name, nullptr);
    juce::ValueTree layer ("LAYER");
    layer.setProperty ("layerIndex", 0, nullptr);
    juce::ValueTree sample ("SAMPLE");
    sample.setProperty ("sampleFilePath", tone.getFullPathName(), nullptr);
    sample.setProperty ("rootNote", 60, nullptr);
    sample.setProperty ("keyStart", 48, nullptr);
    sample.setProperty ("keyEnd", 72, nullptr);
    layer.appendChild (sample, nullptr);
    preset.appendChild (layer, nullptr);
    return preset;
}

// 0: switching between two presets, 1: a runtime drop of the sample onto the keyboard.
void replaceSoundsWhilePlaying (benchmark::State& state)
{
    const bool drop = state.range (0) == 1;
    state.SetLabel (drop ? "runtime drop" : "preset switch");

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("sound-switch-bench", "");
    folder.createDirectory();
    const auto tone = writeTone (folder);
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (samplePreset ("A", tone), nullptr);
    instrument.appendChild (samplePreset ("B", tone), nullptr);
    instrument.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    setResourcesFolderOverrideForTesting (folder);

    CallTimes times;
    int cleared = 0;
    {
        ExportedPluginProcessor processor;
        processor.setPlayConfigDetails (0, 2, hostRate, hostBlock);
        processor.prepareToPlay (hostRate, hostBlock);

        {
            HostAudioThread audio (processor);
            for (auto _ : state)
            {
                times.time (
                    [&]
                    {
                        if (drop)
                            processor.loadRuntimeSampleFile (tone);
                        else
                            processor.loadPreset (times.calls % 2);
                    });
                std::this_thread::sleep_for (std::chrono::milliseconds (30));
            }
            cleared = audio.clearedBlocks.load();
        }
        processor.releaseResources();
    }

    setResourcesFolderOverrideForTesting ({});
    folder.deleteRecursively();

    times.report (state);
    state.counters["clearedBlocksPerCall"] = times.calls > 0 ? (double) cleared / times.calls : 0.0;
}
BENCHMARK (replaceSoundsWhilePlaying)->DenseRange (0, 1)->Iterations (40)->UseRealTime();

BENCHMARK (setControlValueWhilePlaying)->DenseRange (0, 6)->Iterations (600)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
