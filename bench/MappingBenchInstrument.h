#pragma once

// The Sample Editor benchmarks' instrument: one preset with one layer "Keys" of 128 samples,
// sample i rooted on key i; each benchmark gives the key and velocity ranges.
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

struct MappingBenchInstrument
{
    /** ranges (i) gives sample i's lowest key, highest key and lowest velocity (the highest is 127). */
    explicit MappingBenchInstrument (const std::function<std::array<int, 3> (int)>& ranges)
    {
        auto preset = createDefaultPresetState ("Bench");
        preset.removeAllChildren (nullptr);
        preset.appendChild (createDefaultLayerState (0, "Keys"), nullptr);
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);

        auto& layer = *instrument->getSelectedPreset()->getLayer (0);
        for (int i = 0; i < 128; ++i)
        {
            const auto r = ranges (i);
            layer.addSample (juce::File ("/tmp/bench-" + juce::String (i) + ".wav"), i, r[0], r[1], r[2],
                             127);
        }
    }

    ~MappingBenchInstrument()
    {
        instrument.reset();
        KUndoManager::deleteInstance();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
};
