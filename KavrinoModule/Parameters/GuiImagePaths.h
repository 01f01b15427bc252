#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The properties through which a node of the GUI layout names an image file (background, strip,
    static image, on and off images, fader and drum images). The export, the expansion skins and
    their rebinding all walk this one list. */
const juce::Array<juce::Identifier>& getGuiImagePathProperties();
