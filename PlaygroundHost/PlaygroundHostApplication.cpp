/*
 * Ties the host's lifetime to JUCE's application callbacks: start-up resolves the plug-in file,
 * traces it and opens the window, and shutdown closes it.
 */
#include "PlaygroundHostApplication.h"

#include "HostWindow.h"
#include "PlaygroundHostCommandLine.h"
#include "PlaygroundHostTrace.h"

PlaygroundHostApplication::PlaygroundHostApplication() = default;
PlaygroundHostApplication::~PlaygroundHostApplication() = default;

const juce::String PlaygroundHostApplication::getApplicationName() { return "KavrinoPlaygroundHost"; }
const juce::String PlaygroundHostApplication::getApplicationVersion() { return "2.5.8"; }
bool PlaygroundHostApplication::moreThanOneInstanceAllowed() { return true; }

void PlaygroundHostApplication::initialise (const juce::String& commandLine)
{
    const auto pluginFile = getPluginFileFromCommandLine (commandLine);
    appendPlaygroundHostTrace ("host start: " + pluginFile.getFullPathName());
    // An empty command line gives an empty File; the window still opens and its component reports
    // the missing file.
    mainWindow = std::make_unique<HostWindow> (pluginFile);
}

// Deleting the window also unloads the plug-in, which must happen while JUCE is still running.
void PlaygroundHostApplication::shutdown() { mainWindow = nullptr; }

void PlaygroundHostApplication::anotherInstanceStarted (const juce::String&) {}

void PlaygroundHostApplication::systemRequestedQuit() { quit(); }

juce::JUCEApplicationBase* createPlaygroundHostApplication() { return new PlaygroundHostApplication(); }
