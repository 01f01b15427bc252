#pragma once

#include <juce_core/juce_core.h>

/** One control of the asset panel's Components catalogue. */
struct FXComponentItem
{
    /** Shown in the list and put into the drag description. */
    juce::String name;
    /** The category it is listed under. */
    juce::String category;
    /** The parameter a control made from this entry is linked to. */
    juce::String linkedParameter;
    /** "knob", "fader", "button", "dropdown" or "visualeq". */
    juce::String componentType;
};
