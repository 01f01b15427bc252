#pragma once

#include <juce_graphics/juce_graphics.h>

/** The points as an array of objects with the members x and y (doubles), in list order; an
    empty array for an empty list. */
juce::var pointListToVar (const juce::Array<juce::Point<float>>& points);
