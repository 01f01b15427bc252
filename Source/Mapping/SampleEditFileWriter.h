#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

/**
    Names and writes the file of an edited sample: a 24-bit WAV "<name>_kavrino_edit.wav" beside
    the sample's file.

    An existing edit file is overwritten only when the edited SAMPLE node alone points at it;
    otherwise the next free numbered name is taken, so two nodes on one file keep their own
    sounds. The audio goes to a temporary file first and is renamed into place, so the target
    is never half-written.
*/
class SampleEditFileWriter
{
public:
    static constexpr const char* editSuffix = "_kavrino_edit";

    /** The file the edit of the node goes to, given the node's current file and the instrument
        tree holding every node that could point at an edit file. */
    static juce::File chooseTarget (const juce::File& currentFile, const juce::ValueTree& sampleNode,
                                    const juce::ValueTree& instrumentTree);

    /** The temporary file written before the move onto the target. */
    static juce::File temporaryFileFor (const juce::File& target);

    /** Writes the audio as a 24-bit WAV at the rate onto the target through its temporary file.
        On success the target may have moved to a numbered sibling; on failure nothing at the
        target changed and the reason is in error. */
    static bool write (const juce::AudioBuffer<float>& audio, double sampleRate, juce::File& target,
                       juce::String& error);

    /** True when a SAMPLE node below the tree other than the given one names the file. */
    static bool isUsedByOtherNode (const juce::File& file, const juce::ValueTree& sampleNode,
                                   const juce::ValueTree& tree);
};
