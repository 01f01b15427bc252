/*
 * Builds the project tree shared by the canvas benchmarks, pairing each KNOB under GUI with a
 * LAYER under LAYERS through one layerID, all without undo.
 */
#pragma once

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <juce_data_structures/juce_data_structures.h>

/** A blank project whose GUI holds `count` knobs in a grid, numbered, each on a layer of its own. */
inline juce::ValueTree makeCanvasBenchProject (int count)
{
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    /* Both trees are handles on root's own nodes, so appending to them fills root. */
    auto layers = gui.getChildWithName (IDs::LAYERS);

    for (int i = 0; i < count; ++i)
    {
        const auto layerId = "layer_bench" + juce::String (i);
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerID, layerId, nullptr);
        layer.setProperty (IDs::layerName, "Knob " + juce::String (i + 1), nullptr);
        layers.appendChild (layer, nullptr);

        juce::ValueTree knob (IDs::KNOB);
        /* Counts from 1, unlike knobIndex; the benchmarks select and find knobs by it. */
        knob.setProperty (IDs::compIndex, i + 1, nullptr);
        knob.setProperty (IDs::knobIndex, i, nullptr);
        /* Cells of 38 by 28 leave 2 pixels between knobs; i = 25 starts the second row at 0, 28. */
        knob.setProperty (IDs::x, (i % 25) * 38, nullptr);
        knob.setProperty (IDs::y, (i / 25) * 28, nullptr);
        knob.setProperty (IDs::w, 36, nullptr);
        knob.setProperty (IDs::h, 26, nullptr);
        knob.setProperty (IDs::layerID, layerId, nullptr);
        gui.appendChild (knob, nullptr);
    }

    return root;
}
