#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The dialogs that the designed controls open: the file chooser of "Replace
    Image/Asset" and the information boxes that follow it.

    One instance serves the whole process; the native one is used unless another was
    installed (tests install one that answers without a window).
*/
class ControlDialogs
{
public:
    virtual ~ControlDialogs() = default;

    /** Asks for a file to open and waits for the answer; an empty File when cancelled. */
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                         const juce::String& filePatterns) = 0;

    /** Shows an information box without waiting for it to close. */
    virtual void showInformation (const juce::String& title, const juce::String& message) = 0;

    /** The installed instance, or the native one. */
    static ControlDialogs& getInstance();

    /** Installs the instance that getInstance() returns (not owned); nullptr restores
        the native one. */
    static void setInstance (ControlDialogs* dialogs);
};
