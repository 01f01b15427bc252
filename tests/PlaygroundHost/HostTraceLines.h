#pragma once

#include "PlaygroundHostTrace.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** Reading the host's trace back in the tests. */
namespace HostTraceLines
{
/** The status a successful load ends with. */
inline const juce::String loadedStatus =
    "Loaded in isolated host. If this plugin crashes, Kavrino stays open.";

/** Every step a successful load of the bundle traces, in order. */
inline juce::StringArray fullLoadSteps (const juce::File& bundle)
{
    return { "load begin: " + bundle.getFullPathName(),
             "find types begin",
             "find types complete: 1",
             "create instance begin",
             "create instance complete: ok",
             "prepare begin",
             "prepare complete",
             "create editor begin",
             "create editor complete: ok",
             "set processor begin",
             "set processor complete",
             loadedStatus,
             "load complete" };
}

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
