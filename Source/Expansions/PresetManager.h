#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class InstrumentParameters;

/**
    The designer's preset bar over the instrument's presets. It is an empty bar until the preset
    browsing comes with the presets and expansions work.
*/
class PresetManager : public juce::Component
{
public:
    explicit PresetManager (InstrumentParameters& instrumentToUse)
        : instrument (instrumentToUse)
    {
    }

    InstrumentParameters& getInstrument() const noexcept { return instrument; }

private:
    InstrumentParameters& instrument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
