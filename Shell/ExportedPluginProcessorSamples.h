#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Expansion;

/**
    Values the shell reads from a preset's LAYER and SAMPLE nodes, shared by the sample loader,
    the layer controls and the runtime gain and pan refresh.
*/

/** Decibels to a linear gain: non-finite counts as 0 dB, below -96 dB gives -96 dB, at most +24 dB. */
float decibelsToLayerGain (double decibels);

/** A control value as a pan: 0..1 maps to -1..+1; other values are percent when beyond +-1. */
float controlValueToPan (double value);

/** A stored layerPan / samplePan: -1..+1 with 0 at the centre; values beyond +-1 are percent. */
float storedValueToPan (double value);

/** The LAYER node's layerIndex, else its numeric layerID, else the fallback (the layer counter). */
int getLayerIndexFromTree (const juce::ValueTree& layer, int fallback);

/** A preset sample's file inside an expansion: the stored path when it lies inside the
    expansion's folder, else that path relative to the folder, else a file of its name in
    "Samples", else anywhere below the folder. A path leading outside the folder is refused;
    an empty File when nothing is found. */
juce::File findExpansionSampleFile (const Expansion& expansion, const juce::String& storedPath);
