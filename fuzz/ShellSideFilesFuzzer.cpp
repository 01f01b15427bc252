// Any bytes as the bundle's side files a starting shell reads ("GUIState.xml" and
// "InstrumentState.xml").
#include "ShellFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Static, so JUCE starts on the first input and stays up for later ones.
    static const juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = FuzzSupport::freshScratchSubfolder ("side-files");
    for (const auto* name :
         { ExportedPluginProcessor::guiStateFileName, ExportedPluginProcessor::instrumentStateFileName })
        folder.getChildFile (name).replaceWithData (data, size);

    // Set before the processor exists, so the override already stands when its constructor runs.
    setResourcesFolderOverrideForTesting (folder);
    {
        ExportedPluginProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
    }
    // The processor is already destroyed, so messages it left queued are delivered after its end.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
