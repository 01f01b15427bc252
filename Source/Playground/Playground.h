#pragma once

#include <juce_core/juce_core.h>

/**
    The Playground page. So far only its record of a rendered one-shot, which the expansion
    builder reads.
*/
class Playground
{
public:
    /** One rendered one-shot; a plain record, copied by value. */
    struct OneShotCapture
    {
        /** The sanitised preset name it was rendered under. */
        juce::String presetName;
        /** The loaded plug-in's display name at render time. */
        juce::String pluginName;
        /** Full path of the rendered audio file. */
        juce::String filePath;
        /** The MIDI note. */
        int note = 60;
        /** The rendered length. */
        double lengthSeconds = 2.5;
    };
};
