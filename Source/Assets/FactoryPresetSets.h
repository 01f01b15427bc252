#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The built-in preset sets. Each takes a project's root (the node holding INSTRUMENT and GUI),
    marks the project's plug-in type on the root and its GUI child, and fills the INSTRUMENT with
    its presets, in place and without undo. A root without an INSTRUMENT receives only the marker.
    Every set except the EQ set first removes all presets (PRESET and FX_PRESET children) and
    finally selects the first preset.
*/

/** "16 Pad Init": sixteen one-note pads on notes 36 to 51; a drum-machine project. */
void addDrumMachineLabPreset (juce::ValueTree root);

/** Four visual EQ mastering presets written over presets 0 to 3 (appended where missing);
    every other preset, property and the selection stay. An effect project. */
void addEQMasteringFXPresets (juce::ValueTree root);

/** Four console FX presets (drive, compressor, EQ, modulation, delay and reverb); an effect project. */
void addCleanConsoleFXPresets (juce::ValueTree root);

/** Three granular texture presets over one oscillator layer; a granular project. */
void addGranularTextureFXPresets (juce::ValueTree root);

/** Four guitar texture presets, each with three empty layers waiting for dropped samples; an
    instrument project. */
void addGuitarTextureFXPresets (juce::ValueTree root);

/** Five synth presets with oscillator, LFO and arpeggiator modules; an instrument project. */
void addAuroraSynthPresets (juce::ValueTree root);
