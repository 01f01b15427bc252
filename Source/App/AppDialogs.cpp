/*
 * Shows the save question, file choosers, content windows and plain messages through JUCE without
 * blocking the caller. Every call returns at once, and the two that yield an answer hand it to a
 * std::function once the user is done. The save question and the file chooser are held in members,
 * whereas content windows and messages are left to JUCE to delete.
 */
#include "App/AppDialogs.h"

namespace
{
class NativeAppDialogs : public AppDialogs
{
public:
    ~NativeAppDialogs() override
    {
        if (question != nullptr)
            question->exitModalState (0);
    }

    void askToSaveChanges (std::function<void (int)> onAnswer) override
    {
        question =
            std::make_unique<juce::AlertWindow> ("Save current instrument?",
                                                 "If you close the Kavrino without saving your current "
                                                 "instrument, the changes you made will be lost",
                                                 juce::MessageBoxIconType::NoIcon);
        question->addButton ("Don't save", dontSave, juce::KeyPress (juce::KeyPress::returnKey));
        question->addButton ("Save", save, juce::KeyPress (juce::KeyPress::returnKey));
        question->addButton ("Cancel", cancel, juce::KeyPress (juce::KeyPress::escapeKey));
        question->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff20242b));
        question->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
        question->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));

        // Identifies this window inside the callback, where it is only compared with the member
        // and never dereferenced, since the window may already be gone.
        auto* shown = question.get();
        // The final false keeps JUCE from deleting the window on dismissal, because the question
        // member owns it. The result is the value given to the button pressed.
        question->enterModalState (true,
                                   juce::ModalCallbackFunction::create (
                                       [this, shown, onAnswer] (int result)
                                       {
                                           // A newer question may have replaced this one meanwhile.
                                           if (question.get() == shown)
                                           {
                                               question->setVisible (false);
                                               question = nullptr;
                                           }
                                           // Called after the member is cleared, so an answer that
                                           // asks a new question does not have it wiped out by
                                           // this cleanup.
                                           if (onAnswer != nullptr)
                                               onAnswer (result);
                                       }),
                                   false);
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override
    {
        // A member and not a local, because launchAsync returns while the dialog is still open and
        // the chooser has to outlive it.
        chooser =
            std::make_unique<juce::FileChooser> (request.title, request.startFile, request.patterns, true);
        const int flags = (request.forSaving ? juce::FileBrowserComponent::saveMode
                                             : juce::FileBrowserComponent::openMode) |
                          juce::FileBrowserComponent::canSelectFiles;
        chooser->launchAsync (flags,
                              [onChosen] (const juce::FileChooser& fc)
                              {
                                  // Cancelling also lands here, with an empty juce::File, so the
                                  // receiver has to check for that.
                                  if (onChosen != nullptr)
                                      onChosen (fc.getResult());
                              });
    }

    void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) override
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = request.title;
        options.dialogBackgroundColour = request.background;
        // Ownership passes to the dialog window, which deletes the content with itself; content is
        // null from here on.
        options.content.setOwned (content.release());
        options.useNativeTitleBar = false;
        options.resizable = request.resizable;
        options.escapeKeyTriggersCloseButton = request.escapeKeyCloses;
        options.launchAsync();
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                      const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK");
    }

private:
    std::unique_ptr<juce::AlertWindow> question;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

std::unique_ptr<AppDialogs> AppDialogs::createNative() { return std::make_unique<NativeAppDialogs>(); }
