#pragma once

#include "PlaygroundHostTrace.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** Reading the host's trace back in the tests. */
namespace HostTraceLines
{
/** The texts of the trace's entries (what follows " - "), in order. */
inline juce::StringArray texts()
{
    juce::StringArray lines;
    lines.addLines (getPlaygroundHostTraceFile().loadFileAsString());
    lines.removeEmptyStrings (false);

    juce::StringArray result;
    for (const auto& line : lines)
        result.add (line.fromFirstOccurrenceOf (" - ", false, false));
    return result;
}

/** The texts without the optional audio device warning, which depends on the machine. */
inline juce::StringArray textsWithoutDeviceWarning()
{
    auto result = texts();
    for (int i = result.size(); --i >= 0;)
        if (result[i].startsWith ("Audio device init warning: "))
            result.remove (i);
    return result;
}

inline void clear() { getPlaygroundHostTraceFile().deleteFile(); }

/** True when a default audio output opens here; without one the host traces a warning. */
inline bool machineHasAudioOutput()
{
    static const bool hasOutput = []
    {
        juce::AudioDeviceManager manager;
        manager.initialiseWithDefaultDevices (0, 2);
        return manager.getCurrentAudioDevice() != nullptr;
    }();
    return hasOutput;
}
} // namespace HostTraceLines
