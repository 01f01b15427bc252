#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rows of the "GUI Settings" section over the GUI node: size, resizable plug-in window,
    background image and colour, and the background's hue/saturation/lightness. The caller
    takes ownership of the rows. */
juce::Array<juce::PropertyComponent*> createGUISettingsRows (juce::ValueTree gui);
