#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The layouts of the two drum machine templates: a 16-pad sample player on MIDI notes 36 to 51
    with a 16 x 16 pattern grid over the same pads, transport buttons, a keyboard and a tabbed
    panel of kit, mixer, effect, pattern and song controls. The Pad Lab is the same layout under
    another title. Each call builds a new tree with a new pattern grid bundle ID.
*/

/** The "Kavrino Drum Machine Lab" GUI tree, 1180 x 680, with its designer layers. */
juce::ValueTree buildDrumMachineLabGui();

/** The Drum Machine Lab tree renamed "Kavrino Pad Lab", with its own title and subtitle texts. */
juce::ValueTree buildPadLabGui();

/** A "PatternGrid" node of laneCount lanes of stepCount steps, every step 0.0 with ratchet 1.
    Lanes 0-15 are drum lanes of the pads, later lanes step lanes of the arpeggiator pitch.
    patternGridBundleId is written only when bundleId is not empty. */
juce::ValueTree createPatternGridNode (int compIndex, int x, int y, int w, int h, int laneCount,
                                       int stepCount, const juce::String& bundleId);
