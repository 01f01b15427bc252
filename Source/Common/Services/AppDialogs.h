#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/**
    Every question, message box and file chooser of the application shell goes through this
    interface, so that tests can answer them. All calls are made on the message thread and
    return at once (askOkCancelAndWait excepted); the answer arrives later through the callback.
*/
class AppDialogs
{
public:
    virtual ~AppDialogs() = default;

    /** Answers of askToSaveChanges(). */
    enum SaveAnswer
    {
        cancel = 0,
        save = 1,
        dontSave = 2
    };

    /** The question whether to save the current instrument before it is closed or replaced:
        "Don't save", "Save", "Cancel" (also Escape). A question still open is replaced.
    */
    virtual void askToSaveChanges (std::function<void (int answer)> onAnswer) = 0;

    /** What a file chooser is opened with. */
    struct FileRequest
    {
        juce::String title;
        juce::File startFile; // folder or proposed file; empty for none
        juce::String patterns{ "*.kvrno" };
        bool forSaving = false;    // save mode never warns before overwriting
        bool chooseFolder = false; // a folder instead of a file; patterns are not used then
        // Files and folders both, in open mode: a VST3 bundle is a folder on Linux. The patterns
        // still name the files, and a folder is picked as it is, without opening it.
        bool filesAndFolders = false;
    };

    /** Opens a file chooser; onChosen receives the chosen file, or an empty File when the
        chooser was dismissed. A chooser still open is replaced.
    */
    virtual void chooseFile (const FileRequest& request,
                             std::function<void (const juce::File&)> onChosen) = 0;

    /** The same in open mode with several files allowed; onChosen receives none when the chooser
        was dismissed. Dialogs that cannot offer several ask for one. */
    virtual void chooseFiles (const FileRequest& request,
                              std::function<void (const juce::Array<juce::File>&)> onChosen)
    {
        chooseFile (request,
                    [onChosen] (const juce::File& chosen)
                    {
                        if (onChosen != nullptr)
                            onChosen (chosen == juce::File() ? juce::Array<juce::File>()
                                                             : juce::Array<juce::File> ({ chosen }));
                    });
    }

    /** A modal window with a progress bar and a status line, shown while a task runs on a
        thread of its own. The setters may be called from any thread; the window shows their
        latest values. Deleting it (on the message thread) closes the window. */
    class ProgressWindow
    {
    public:
        virtual ~ProgressWindow() = default;

        /** 0 to 1. */
        virtual void setProgress (double newProgress) = 0;
        virtual void setStatusMessage (const juce::String& newStatus) = 0;
    };

    /** Opens a modal progress window with the title and no cancel button; it stays open until
        the returned object is deleted. */
    virtual std::unique_ptr<ProgressWindow> showProgressWindow (const juce::String& title) = 0;

    /** The same window with a "Cancel" button (also Escape). Pressing it hides the window and
        calls onCancel on the message thread; the task goes on until it stops, and the owner
        still deletes the window. Deleting the window calls nothing. */
    virtual std::unique_ptr<ProgressWindow>
    showCancellableProgressWindow (const juce::String& title, std::function<void()> onCancel) = 0;

    /** What a modal window around one of the program's editors is opened with. */
    struct WindowRequest
    {
        juce::String title;
        juce::Colour background{ 0xff151a1d };
        bool resizable = true;
        bool escapeKeyCloses = true;
        bool nativeTitleBar = false;
    };

    /** Shows the content in a modal window (with the system's title bar when the request asks
        for it), which owns it and deletes it when closed; the content closes it by leaving the
        modal state of its enclosing juce::DialogWindow. Returns at once.
    */
    virtual void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) = 0;

    /** The one question that waits: a box with "OK" and "Cancel" that returns once it is answered,
        true for "OK". The native box runs a modal loop. */
    virtual bool askOkCancelAndWait (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message) = 0;

    /** Shows a message with an "OK" button, without waiting for it. */
    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                              const juce::String& message) = 0;

    /** A button of an alert: its text, the result it gives and the key that presses it. */
    struct AlertButton
    {
        juce::String text;
        int result = 0;
        juce::KeyPress key;
    };

    /** What a confirmation or warning window is opened with. */
    struct AlertRequest
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, message;
        std::vector<AlertButton> buttons;
        juce::Component* associatedComponent = nullptr;
    };

    /** Opens a confirmation or warning window that takes keyboard focus. A window of this kind
        still open is closed first, and its answer never arrives. onResult receives the result
        of the button (or its key) that closed the window, which is gone by then.
    */
    virtual void showAlert (const AlertRequest& request, std::function<void (int result)> onResult) = 0;

    /** The program's about box with an "OK" button; onClosed runs however it is closed. */
    virtual void showAbout (const juce::String& title, const juce::String& message,
                            std::function<void()> onClosed) = 0;

    /** Closes the alert and the about box without answers (their owner is going away). */
    virtual void closeAlerts() = 0;

    /** A question that asks for a line of text. */
    struct TextRequest
    {
        juce::String title, message;
        juce::String text; // what the editor holds at first
        juce::String editorName{ "name" };
        juce::String editorLabel;          // shown beside the editor; none when empty
        juce::String okButtonText{ "OK" }; // the button bound to Return
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::QuestionIcon;
    };

    /** Asks for a line of text with "OK" (or okButtonText, Return) and "Cancel" (Escape); the editor takes
       the focus with its text selected. onAnswer receives true and the text, unchanged and possibly empty,
       for "OK", false for "Cancel". */
    virtual void askForText (const TextRequest& request,
                             std::function<void (bool ok, const juce::String& text)> onAnswer) = 0;

    /** A question that asks for several lines of text in one window, without an icon. */
    struct TextFieldsRequest
    {
        struct Field
        {
            juce::String name, label, text; // the editor's name, the label beside it, what it holds at first
        };

        juce::String title, message;
        std::vector<Field> fields;
        juce::String okButtonText{ "OK" }; // the button bound to Return
    };

    /** Asks for the fields' texts with "OK" (or okButtonText, Return) and "Cancel" (Escape); the first
        editor takes the focus. onAnswer receives true and the texts, unchanged, in field order for
        "OK", false and no texts for "Cancel". */
    virtual void askForTexts (const TextFieldsRequest& request,
                              std::function<void (bool ok, const juce::StringArray& texts)> onAnswer) = 0;

    /** Shows a pop-up menu without waiting for it; onChosen receives the chosen item's id, 0 when
        the menu was dismissed. */
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                           std::function<void (int itemId)> onChosen) = 0;

    /** The dialogs on screen: alert windows and the operating system's file choosers. */
    static std::unique_ptr<AppDialogs> createNative();
};
