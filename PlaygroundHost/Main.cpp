/*
 * Starts either a windowless probe or the full host, depending on the first argument after the
 * program's name.
 */
#include "PlaygroundHostApplication.h"
#include "PlaygroundHostProbe.h"

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // A probe runs without the application and its window.
    if (PlaygroundHostProbe::isProbeCommand (arguments))
    {
        // Keeps JUCE's GUI side and message manager alive until the probe has returned.
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return PlaygroundHostProbe::run (arguments);
    }

    juce::JUCEApplicationBase::createInstance = &createPlaygroundHostApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
