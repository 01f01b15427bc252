#pragma once

#include <juce_graphics/juce_graphics.h>

/** One built-in FX template as the asset panel's Templates tab lists it. */
struct FXTemplateItem
{
    juce::String name;
    juce::String description;
    juce::String category;
    /** Null for every built-in entry. */
    juce::Image thumbnail;
    juce::String id;
};
