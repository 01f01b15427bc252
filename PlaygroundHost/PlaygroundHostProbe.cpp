/*
 * Loads a plug-in without a window or audio device, runs one block through it and reports the
 * result as a printed line and an exit code. Each stage returns at its first failure, so the code
 * tells how far the plug-in got.
 */
#include "PlaygroundHostProbe.h"

#include "HostedPluginComponent.h"

#include <iostream>

namespace
{
int probeFinish (int code, const juce::String& line)
{
    // std::endl flushes, so the line is out even if the process dies while cleaning up afterwards.
    std::cout << "probe: " << line.toStdString() << std::endl;
    return code;
}
} // namespace

bool PlaygroundHostProbe::isProbeCommand (const juce::StringArray& arguments)
{
    return arguments.size() >= 1 && arguments[0] == argument;
}

int PlaygroundHostProbe::run (const juce::StringArray& arguments)
{
    if (arguments.size() < 2 || arguments[1].isEmpty())
        return probeFinish (probeUsage, "no plug-in given");

    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]).getFullPathName();
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    juce::AudioPluginFormatManager formatManager;
    formatManager.addDefaultFormats();
    auto* format = findVST3Format (formatManager);
    if (format == nullptr)
        return probeFinish (probeNoType, "no VST3 format");

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, path);
    if (types.isEmpty())
        return probeFinish (probeNoType, "no plug-in type in " + path);

    juce::String error;
    auto instance = formatManager.createPluginInstance (*types.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        return probeFinish (probeNoInstance, "no instance: " + error);

    try
    {
        // The same channel rule as choosePlayChannels(), so the probe prepares the layout the host
        // will use.
        const auto outputs =
            instance->getTotalNumOutputChannels() < 3 ? 2 : instance->getTotalNumOutputChannels();
        const auto inputs = juce::jmax (0, instance->getTotalNumInputChannels());
        instance->setPlayConfigDetails (inputs, outputs, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);

        // Input and output share one buffer, so it needs the larger count: 0 inputs and 1 reported
        // output give 2 channels.
        juce::AudioBuffer<float> buffer (juce::jmax (inputs, outputs), blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        instance->processBlock (buffer, midi);
        instance->releaseResources();
    }
    catch (...)
    {
        return probeFinish (probeThrew, "the plug-in threw");
    }

    // Destroyed before success is reported, so a crash during unloading cannot follow an "ok"
    // line.
    instance = nullptr;
    return probeFinish (probeOk, "ok");
}
