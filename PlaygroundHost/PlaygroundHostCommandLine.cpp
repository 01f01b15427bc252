/*
 * Turns the raw command line into arguments and the first of them into the plug-in's file.
 */
#include "PlaygroundHostCommandLine.h"

juce::StringArray splitPlaygroundHostArguments (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \t", "\"");

    juce::StringArray arguments;
    for (const auto& token : tokens)
    {
        // Tokens keep their quotes, so "My Synth.vst3" in quotes arrives whole and is unquoted
        // here.
        const auto argument = token.trim().unquoted().trim();
        if (argument.isNotEmpty())
            arguments.add (argument);
    }

    return arguments;
}

juce::File getPluginFileFromCommandLine (const juce::String& commandLine, const juce::File& workingDirectory)
{
    const auto arguments = splitPlaygroundHostArguments (commandLine);
    if (arguments.isEmpty())
        return {};

    // An absolute path replaces the working folder.
    return workingDirectory.getChildFile (arguments[0]);
}
