// Any bytes as an FX-chain file loaded into the selected preset.
#include "FuzzSupport.h"

#include <Engine/EffectsProcessor.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/KUndoManager.h>

#include <juce_events/juce_events.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI juce; // the processor posts to the message thread
    static int inputs = 0;
    static auto instrument = createDefaultInstrumentState();
    static auto processor = std::make_unique<EffectsProcessor> (instrument);

    const auto file = FuzzSupport::writeScratchFile ("chain.fxchain", data, size);
    processor->loadFXPresetIntoSelectedPreset (file);

    // Each load is an undo step; the history would grow with every input.
    KUndoManager::getInstance()->clearUndoHistory();
    if (++inputs % 64 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return 0;
}
