#include "Engine/AudioModuleManager.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SampleFileLocation.h"
#include "RenderHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
juce::File writeStressWav (const juce::File& file, int length)
{
    file.deleteFile();
    const auto audio = RenderHelpers::makeSine (330.0, 48000.0, length);
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    return file;
}

juce::ValueTree makeStressPreset (const juce::String& name, const juce::File& file, int length)
{
    auto sample = createSampleTree (0, file, 60, 0, 127, 0, 127);
    sample.setProperty (IDs::sampleID, 0, nullptr);
    sample.setProperty (IDs::sampleLength, length, nullptr);
    sample.setProperty (IDs::sampleEnd, length, nullptr);
    sample.setProperty (IDs::loopEnd, length, nullptr);

    auto layer = createDefaultLayerState (0, "Layer");
    layer.appendChild (sample, nullptr);
    auto preset = createDefaultPresetState (name);
    preset.appendChild (layer, nullptr);
    return preset;
}
} // namespace

TEST (EngineStressTest, EditsPresetChangesAndReloadsWhileBlocksRenderStayFinite)
{
    const auto folder = TestSupport::testHome().getChildFile ("stress").getNonexistentSibling();
    folder.createDirectory();
    setSampleFileResolver ({});
    const int length = 48000;
    const auto file = writeStressWav (folder.getChildFile ("stress.wav"), length);

    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.appendChild (makeStressPreset ("One", file, length), nullptr);
    instrument.appendChild (makeStressPreset ("Two", file, length), nullptr);

    auto manager = std::make_unique<AudioModuleManager> (instrument);
    manager->prepare (48000.0, 256);
    manager->getDrumSequencer().setStep (0, 0, true);
    manager->getDrumSequencer().setStep (1, 4, true);
    manager->getDrumSequencer().play();

    std::atomic<bool> running{ true }, allFinite{ true };
    std::atomic<int> blocks{ 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        int n = 0;

        while (running.load())
        {
            midi.clear();
            if (n % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 16) % 24, (juce::uint8) 100), 0);
            if (n % 16 == 8)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n / 16) % 24), 0);

            manager->processBlock (block.getArrayOfWritePointers(), 2, 256, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        allFinite.store (false);

            ++n;
            blocks.fetch_add (1);
        }
    });

    juce::Random random (7);
    const auto end = juce::Time::getMillisecondCounter() + 3000;

    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        auto preset = manager->getSamplerProcessor().getSelectedPreset()->getState();

        switch (step % 8)
        {
            case 0: manager->engineMode.store (random.nextInt (4)); break;
            case 1: preset.setProperty (IDs::synthEnabled, random.nextInt (2), nullptr); break;
            case 2: preset.setProperty (IDs::synthMode, random.nextInt (3), nullptr); break;
            case 3: preset.setProperty (IDs::numVoices, 1 + random.nextInt (40), nullptr); break;
            case 4: preset.setProperty (IDs::gain, -12.0 + 12.0 * random.nextDouble(), nullptr); break;
            case 5:
                preset.setProperty ("drumPad2_steps", random.nextBool() ? "1,0,1,0" : "0,1,0,1", nullptr);
                break;
            case 6: instrument.setProperty (IDs::selectedPresetIndex, random.nextInt (2), nullptr); break;
            default:
                manager->getSamplerProcessor().reloadSamples();
                manager->updateEngineMode();
                manager->setEngineMode (true, random.nextFloat(), random.nextFloat());
                break;
        }

        manager->noteOnRequest.store (1);
        TestSupport::pumpMessages (5);
    }

    running.store (false);
    audio.join();
    manager.reset();
    folder.deleteRecursively();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 10);
}
