#pragma once

#include "ExportedPluginProcessor.h"
#include "ProcessorLog.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"

/** Fixtures the shell's unit tests share. */
namespace ShellFixtures
{
/** A resources folder of its own for the processors a test creates, optionally with an instrument. */
struct ScopedResources
{
    explicit ScopedResources (const juce::String& prefix = "shell-bundle")
    {
        folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "");
        folder.createDirectory();
        setResourcesFolderOverrideForTesting (folder);
    }

    ~ScopedResources()
    {
        setResourcesFolderOverrideForTesting ({});
        folder.deleteRecursively();
    }

    void writeInstrument (const juce::ValueTree& tree) const
    {
        tree.createXml()->writeTo (folder.getChildFile ("InstrumentState.xml"));
    }

    juce::File folder;
};

/** Where the processor looks for installed expansions. */
inline juce::File installedExpansionsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (getCompanyName())
        .getChildFile (getPluginName())
        .getChildFile ("Expansions");
}

/** The processor log written since the mark was taken. */
struct LogMark
{
    juce::int64 start = getProcessorLogFile().getSize();

    juce::String textSince() const
    {
        juce::MemoryBlock block;
        getProcessorLogFile().loadFileAsData (block);
        if ((juce::int64) block.getSize() <= start)
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + start,
                                       (int) (block.getSize() - (size_t) start));
    }
};

/** The sample sounds of the processor's synthesiser, in list order. */
inline juce::Array<SimpleSamplerSound*> samplerSounds (ExportedPluginProcessor& processor)
{
    juce::Array<SimpleSamplerSound*> result;
    auto& synth = processor.getSynthesiser();
    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* s = dynamic_cast<SimpleSamplerSound*> (synth.getSound (i).get()))
            result.add (s);
    return result;
}
} // namespace ShellFixtures
