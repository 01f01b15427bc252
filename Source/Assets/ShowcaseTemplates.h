#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The GUI trees of the two showcase templates: a complete instrument panel and a complete effect
    rack. Each call builds a fresh tree; the only side effect is painting the synth's toggle-button
    images when they are missing or damaged.
*/

/** The 1180 x 680 synth panel: layer buttons, oscillator, filter, envelope, LFO, arpeggiator and
    master sections, browsers, a fader, meters and a keyboard, with its designer layers. */
juce::ValueTree buildSynthShowcaseGui (const juce::String& title);

/** The 1180 x 680 effect rack "Kavrino FX Showcase": dynamics, colour, motion and space knobs,
    browsers, a fader and meters, with its designer layers. */
juce::ValueTree buildFxShowcaseGui();
