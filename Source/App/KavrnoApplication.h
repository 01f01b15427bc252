#pragma once

#include "App/MainWindow.h"
#include "Common/Services/AppDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program: builds a blank project and the main window at start, and asks whether to save
    unsaved changes before it quits. */
class KavrnoApplication : public juce::JUCEApplication
{
public:
    /** Null dialogs: the ones on screen. */
    explicit KavrnoApplication (std::unique_ptr<AppDialogs> dialogsToUse = nullptr);
    ~KavrnoApplication() override;

    const juce::String getApplicationName() override { return "Kavrino"; }
    /** The program's version, as the about box shows it. */
    static constexpr const char* versionText = "2.5.8";

    const juce::String getApplicationVersion() override { return versionText; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    bool backButtonPressed() override { return false; }

    /** The command line is not read. */
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** Quits at once without unsaved changes; otherwise asks first. */
    void systemRequestedQuit() override;

    /** "Save current instrument?" with "Don't save", "Save" and "Cancel". */
    void askForSave();

    /** Lets the user choose a file, saves the open project there and quits once it is written. */
    void saveOnQuit();

    /** The blank project of a new start. */
    static juce::ValueTree createBlankAppState();

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    juce::ValueTree getAppState() const { return appState; }

    /** What quitting does; tests replace it. */
    std::function<void()> quitProgram;

private:
    juce::ValueTree appState;
    std::unique_ptr<AppDialogs> dialogs;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrnoApplication)
};
