#pragma once

#include "FuzzSupport.h"

#include "ExportedPluginProcessor.h"
#include "ShellIdentity.h"

#include <juce_events/juce_events.h>

#include <memory>

/** One instrument shell for the whole run, in a resources folder of its own that holds a small
    instrument of two presets. Each input starts from the same state. */
namespace ShellFuzzSupport
{
inline juce::MemoryBlock baseStateChunk()
{
    juce::ValueTree session ("KavrinoSessionState");
    session.setProperty ("presetIndex", 1, nullptr);
    session.setProperty ("presetSource", "SYSTEM", nullptr);
    juce::ValueTree root ("KavrinoRuntimeState");
    root.appendChild (session, nullptr);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*root.createXml(), chunk);
    return chunk;
}

inline juce::File writeShellInstrument (const juce::File& folder)
{
    juce::ValueTree presets ("PRESETS");
    for (const auto* name : { "First", "Second" })
    {
        juce::ValueTree preset ("PRESET");
        preset.setProperty ("name", name, nullptr);
        presets.appendChild (preset, nullptr);
    }
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (presets, nullptr);
    instrument.createXml()->writeTo (folder.getChildFile (ExportedPluginProcessor::instrumentStateFileName));
    return folder;
}

struct Shell
{
    Shell()
    {
        setResourcesFolderOverrideForTesting (
            writeShellInstrument (FuzzSupport::freshScratchSubfolder ("shell-resources")));
        processor = std::make_unique<ExportedPluginProcessor>();
    }

    /** Back to the base state, and the messages the last inputs posted delivered now and then. */
    ExportedPluginProcessor& fresh()
    {
        if (++inputs % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        processor->setStateInformation (base.getData(), (int) base.getSize());
        return *processor;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock base = baseStateChunk();
    std::unique_ptr<ExportedPluginProcessor> processor;
    int inputs = 0;
};

inline Shell& shell()
{
    static Shell instance;
    return instance;
}
} // namespace ShellFuzzSupport
