#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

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

    //==============================================================================
    // Modal windows of the pattern grid: its cell editor and its preset name prompt.
    // Not pure, so that a test's dialogs need only answer what it reaches; an unanswered
    // window counts as cancelled.

    /** What a text prompt shows: an alert window with one text editor and two buttons. */
    struct TextPrompt
    {
        juce::String title;
        juce::String message;
        juce::String editorName;  ///< the text editor's name in the window
        juce::String initialText; ///< what the editor holds when it opens
        juce::String confirmButton;
        juce::String cancelButton;
        juce::String editorLabel;  ///< the text beside the editor; none when empty
        juce::KeyPress confirmKey; ///< a key that also confirms; none when invalid
        juce::KeyPress cancelKey;  ///< a key that also cancels; none when invalid
    };

    /** Runs the window modally until it closes and returns its modal result (0 when it was
        closed without one). The window stays the caller's. Without an answer: 0. */
    virtual int runModalWindow (juce::DialogWindow& window);

    /** Asks for a text and waits for the answer: the editor's text after the confirm button,
        nothing after cancel. Without an answer: nothing. */
    virtual std::optional<juce::String> askForText (const TextPrompt& prompt);

    //==============================================================================
    /** The installed instance, or the native one. */
    static ControlDialogs& getInstance();

    /** Installs the instance that getInstance() returns (not owned); nullptr restores
        the native one. */
    static void setInstance (ControlDialogs* dialogs);
};
