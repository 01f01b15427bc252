#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A choice row offering the names of FontLibrary::getFontNames(), each stored as itself; each
    choice is one undo step named after the row. The caller owns the row. */
std::unique_ptr<juce::ChoicePropertyComponent> createTypefaceChoiceProperty (const juce::Value& value,
                                                                             const juce::String& name);
