#pragma once

#include <juce_core/juce_core.h>

/** The command line's arguments: quoted parts kept together, each trimmed and unquoted,
    empty ones dropped. */
juce::StringArray splitPlaygroundHostArguments (const juce::String& commandLine);

/** The plug-in file named by the first argument, resolved against the working folder;
    an empty File when there is no argument. Further arguments are ignored. */
juce::File
getPluginFileFromCommandLine (const juce::String& commandLine,
                              const juce::File& workingDirectory = juce::File::getCurrentWorkingDirectory());
