#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The background of the editor panels (the FX and synth editor pages, the component tree): the
    theme's panel colour darkened by 0.2, each of red, green and blue divided by 1.2 and truncated,
    alpha kept. */
juce::Colour editorPanelBackground();

/** Fills the whole area with editorPanelBackground(). */
void paintEditorPanelBackground (juce::Graphics& g);
