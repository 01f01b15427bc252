#pragma once

#include <juce_core/juce_core.h>

/** One multi-control strip of the asset panel's Modules catalogue. */
struct FXModuleItem
{
    /** Also the module's identifier in the drag description. */
    juce::String name;
    juce::String category;
    juce::String description;
    /** One parameter per control of the strip, in order. */
    juce::StringArray parameterIds;
    /** True when the strip is meant to be placed inside a container. */
    bool hasContainer = false;
};
