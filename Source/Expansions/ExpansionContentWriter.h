#pragma once

#include <Parameters/Expansion.h>

class InstrumentParameters;

/**
    Writes the open project's presets, with copies of their samples, and its GUI skin, with
    copies of its images, into an expansion's folder.

    A sample copy lands in the preset's own "Samples" folder; a file of that name with other
    content there makes the copy take the next free "_2", "_3"... name, and an identical one is
    reused. A preset whose sample could not be copied is not written at all, so an expansion
    never ships a preset that points back into the user's own folders.
*/
class ExpansionContentWriter
{
public:
    ExpansionContentWriter (Expansion& expansionToWrite, InstrumentParameters& parametersToRead);

    /** What a run left out: one line per preset or skin that was not written. */
    struct Report
    {
        juce::StringArray problems;
        int presetsWritten = 0;
        bool skinWritten = false;
    };

    /** Writes the presets at the given indices (those outside the list are passed over), in
        that order, then the skin when asked and the project (the instrument tree's parent) has a GUI tree. */
    Report addPresets (const juce::Array<int>& presetIndices, bool includeSkin);

private:
    juce::ValueTree getProjectSkin() const;
    bool copyPresetSamples (juce::ValueTree& preset, const juce::String& presetName, juce::String& problem);
    bool writeSkin (juce::String& problem);
    void copySkinImages (juce::ValueTree& node, const juce::File& imagesFolder);

    Expansion& expansion;
    InstrumentParameters& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionContentWriter)
};
