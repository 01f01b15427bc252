#pragma once

#include "DynamicEQ.h"
#include "GraphicEQ.h"
#include "MultibandDynamics.h"
#include "ParametricEQ.h"
#include "TransientShaper.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Kavrino::DSP
{
/** The graphic EQ's settings as read from the state. */
struct GraphicEQSettings
{
    int layout = 0;            ///< 0: 10 bands, 1: 15 bands, 2: 31 bands
    GraphicEQ::GainList gains; ///< dB, band 0 first; only as many as the largest layout has
};

/**
    Everything the visual EQ section takes from a visualEQState tree, in plain values of fixed
    size: reading the tree is done on the message thread, and copying or applying this record
    allocates nothing.
*/
struct VisualEQSettings
{
    bool enabled = true;
    int displayMode = 0;
    bool spectrumOn = true;
    ParametricEQ::BandList parametricBands; ///< empty: the default bands
    GraphicEQSettings graphic;
    DynamicEQ::BandList dynamicBands;
    MultibandSettings multiband;
    TransientShaperSettings transient;
};

/** One parametric band per "Band" child of a "ParametricEQ" node, in child order. */
ParametricEQ::BandList readParametricEQBands (const juce::ValueTree& node);

/** The layout and gains of a "GraphicEQ" node: gain0, gain1 ... when gain0 exists, else the "gains" text. */
GraphicEQSettings readGraphicEQSettings (const juce::ValueTree& node);

/** One dynamic band per "Band" child of a "DynamicEQ" node, in child order. */
DynamicEQ::BandList readDynamicEQBands (const juce::ValueTree& node);

/** The settings of a "TransientShaper" node; a missing node gives the defaults, disabled. */
TransientShaperSettings readTransientShaperSettings (const juce::ValueTree& node);

/** The settings of a "MultibandDynamics" node; a missing node gives one band and nothing else. */
MultibandSettings readMultibandSettings (const juce::ValueTree& node);

/** Reads a "MultibandDynamics" node and applies it to a module at once. */
void readMultibandSettings (MultibandDynamics& dynamics, const juce::ValueTree& node);

/** Everything the section takes from a visualEQState node. */
VisualEQSettings readVisualEQSettings (const juce::ValueTree& visualEQState);
} // namespace Kavrino::DSP
