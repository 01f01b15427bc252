#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostWindow;

/** The host program: one window that loads the plug-in named on the command line. */
class PlaygroundHostApplication : public juce::JUCEApplication
{
public:
    PlaygroundHostApplication();
    ~PlaygroundHostApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<HostWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundHostApplication)
};

/** The factory the entry point registers with JUCE's application start-up. */
juce::JUCEApplicationBase* createPlaygroundHostApplication();
