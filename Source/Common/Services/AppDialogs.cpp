/*
 * Puts the application's dialogs on screen with JUCE windows and keeps alerts, questions and
 * choosers in members, since the calls return before the user answers. Alerts and text questions
 * share one slot and the about box has its own; each slot has a counter that is raised for a new
 * window, and a modal callback whose number is out of date drops its answer. These callbacks also
 * hold a weak pointer to a lifetime token, tested before a member is read. Progress windows stand
 * apart: the caller owns them, a worker stores the values and a timer carries them to the window.
 */
#include "Common/Services/AppDialogs.h"

#include <atomic>
#include <memory>

namespace
{
// A worker may call the setters while the window lives on the message thread, so nothing is shown
// directly: the setters only store, and the timer copies the stored values into the window about
// 20 times a second.
class NativeProgressWindow : public AppDialogs::ProgressWindow, private juce::Timer
{
public:
    NativeProgressWindow (const juce::String& title, std::function<void()> onCancel)
    {
        window =
            std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon);
        // The bar keeps a reference to this double and reads it again as it updates, so the
        // variable must stay in place while the window is shown and be written on the message
        // thread only.
        window->addProgressBarComponent (shownProgress);

        if (onCancel == nullptr)
        {
            window->enterModalState (true, nullptr, false);
        }
        else
        {
            window->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));
            // The modal callback comes later, maybe after this window is gone: it holds it weakly.
            window->enterModalState (true,
                                     juce::ModalCallbackFunction::create (
                                         [alive = std::weak_ptr<int> (lifetime), shown = window.get(),
                                          onCancel = std::move (onCancel)] (int result)
                                         {
                                             // Expiry is tested before shown is used, because
                                             // shown is a raw pointer to a window that dies with
                                             // this object. A result of 0, which closing from the
                                             // destructor gives, is no cancel.
                                             if (result != cancelResult || alive.expired())
                                                 return;
                                             // The window is only hidden, as its owner still holds
                                             // this object and may go on calling the setters until
                                             // the task ends. Hiding comes before onCancel() so
                                             // that nothing here is touched after it, even if it
                                             // deletes this object.
                                             shown->setVisible (false);
                                             onCancel();
                                         }),
                                     false);
        }
        // A value can reach the window about 50 ms late; of two statuses set within one interval,
        // only the second is shown.
        startTimer (50);
    }

    ~NativeProgressWindow() override
    {
        stopTimer();
        // Leaving with 0 rather than cancelResult is what keeps the callback from reporting a
        // cancel.
        window->exitModalState (0);
    }

    void setProgress (double newProgress) override { progress = newProgress; }

    void setStatusMessage (const juce::String& newStatus) override
    {
        const juce::ScopedLock sl (statusLock);
        status = newStatus;
    }

private:
    // The worker writes the values; the window takes them on the message thread.
    void timerCallback() override
    {
        shownProgress = progress.load();

        juce::String latest;
        {
            // The lock covers the copy alone; the window is updated after its release, so a worker
            // does not wait for layout or painting.
            const juce::ScopedLock sl (statusLock);
            latest = status;
        }

        // An unchanged status is not passed on again, which spares the window needless work at
        // each tick.
        if (latest != shownStatus)
        {
            shownStatus = latest;
            window->setMessage (shownStatus);
        }
    }

    // Must differ from 0, the result of a window that is closed or deleted without its button.
    static constexpr int cancelResult = 1;

    std::shared_ptr<int> lifetime = std::make_shared<int> (0);
    std::unique_ptr<juce::AlertWindow> window;
    double shownProgress = 0.0;
    std::atomic<double> progress{ 0.0 };
    juce::CriticalSection statusLock;
    juce::String status, shownStatus;
};

class NativeAppDialogs : public AppDialogs
{
public:
    ~NativeAppDialogs() override
    {
        if (question != nullptr)
            question->exitModalState (0);

        closeAlerts();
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

        auto* shown = question.get();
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
                                           if (onAnswer != nullptr)
                                               onAnswer (result);
                                       }),
                                   false);
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override
    {
        // Saving names one target, so filesAndFolders counts in open mode only; with forSaving
        // set, chooseFolder alone decides between folder and file. When both is true, chooseFolder
        // is not looked at.
        const bool both = request.filesAndFolders && ! request.forSaving;
        // The desktop's own chooser on Linux (zenity, kdialog) picks files or folders, never
        // both at once: for both, JUCE's own browser does it.
        chooser =
            std::make_unique<juce::FileChooser> (request.title, request.startFile, request.patterns, ! both);
        int flags =
            request.forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode;
        if (both)
            flags |=
                juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories;
        else
            flags |= request.chooseFolder ? juce::FileBrowserComponent::canSelectDirectories
                                          : juce::FileBrowserComponent::canSelectFiles;
        // The chooser stays in the member because launchAsync() returns while it is still open and
        // its destruction would close it. The callback captures onChosen alone and uses no member.
        chooser->launchAsync (flags,
                              [onChosen] (const juce::FileChooser& fc)
                              {
                                  if (onChosen != nullptr)
                                      onChosen (fc.getResult());
                              });
    }

    void chooseFiles (const FileRequest& request,
                      std::function<void (const juce::Array<juce::File>&)> onChosen) override
    {
        // forSaving, chooseFolder and filesAndFolders are not read here: this opens files, one or
        // several, with the system's chooser where there is one.
        chooser =
            std::make_unique<juce::FileChooser> (request.title, request.startFile, request.patterns, true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::canSelectMultipleItems,
                              [onChosen] (const juce::FileChooser& fc)
                              {
                                  if (onChosen != nullptr)
                                      onChosen (fc.getResults());
                              });
    }

    std::unique_ptr<ProgressWindow> showProgressWindow (const juce::String& title) override
    {
        return std::make_unique<NativeProgressWindow> (title, nullptr);
    }

    std::unique_ptr<ProgressWindow> showCancellableProgressWindow (const juce::String& title,
                                                                   std::function<void()> onCancel) override
    {
        // An empty onCancel gives the window without a button, as in showProgressWindow().
        return std::make_unique<NativeProgressWindow> (title, std::move (onCancel));
    }

    void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) override
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = request.title;
        options.dialogBackgroundColour = request.background;
        // release() hands the content to the dialog, which deletes it on closing; content is empty
        // from here on.
        options.content.setOwned (content.release());
        options.useNativeTitleBar = request.nativeTitleBar;
        options.resizable = request.resizable;
        options.escapeKeyTriggersCloseButton = request.escapeKeyCloses;
        // The launched window is not stored: it deletes itself when its modal state ends, and
        // closeAlerts() does not reach it.
        options.launchAsync();
    }

    bool askOkCancelAndWait (juce::MessageBoxIconType icon, const juce::String& title,
                             const juce::String& message) override
    {
        // Without a callback the box is modal and returns the answer.
        return juce::NativeMessageBox::showOkCancelBox (icon, title, message, nullptr, nullptr);
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                      const juce::String& message) override
    {
        // JUCE keeps this window itself, so closeAlerts() leaves it open, and it does not replace
        // an open alert.
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK");
    }

    void showAlert (const AlertRequest& request, std::function<void (int)> onResult) override
    {
        // The window it replaces reports nothing: its late cancel finds a newer generation.
        alert = makeWindow (request.title, request.message, request.icon, request.associatedComponent);
        // The number is captured by value in the callback. If this alert gets 3 and another opens
        // as 4, the cancel of the first compares 3 with 4 and returns without calling onResult.
        const auto generation = ++alertGeneration;

        for (const auto& button : request.buttons)
            alert->addButton (button.text, button.result, button.key);

        alert->enterModalState (
            true,
            juce::ModalCallbackFunction::create (
                [this, alive = std::weak_ptr<int> (lifetime), generation, onResult] (int result)
                {
                    // The order of the two tests matters: alertGeneration is read through this,
                    // which is valid only while lifetime has not expired.
                    if (alive.expired() || generation != alertGeneration)
                        return;

                    // Cleared before the callback, so onResult may open the next alert; clearing
                    // afterwards would delete that new window.
                    alert = nullptr;
                    if (onResult != nullptr)
                        onResult (result);
                }),
            false);
    }

    void showAbout (const juce::String& title, const juce::String& message,
                    std::function<void()> onClosed) override
    {
        about = makeWindow (title, message, juce::MessageBoxIconType::InfoIcon, nullptr);
        // A counter apart from the alert's lets an about box and an alert be open together without
        // silencing each other.
        const auto generation = ++aboutGeneration;
        about->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
                          juce::KeyPress (juce::KeyPress::escapeKey));

        about->enterModalState (true,
                                juce::ModalCallbackFunction::create (
                                    [this, alive = std::weak_ptr<int> (lifetime), generation, onClosed] (int)
                                    {
                                        if (alive.expired() || generation != aboutGeneration)
                                            return;

                                        about = nullptr;
                                        if (onClosed != nullptr)
                                            onClosed();
                                    }),
                                false);
    }

    void closeAlerts() override
    {
        // Raised before the windows go, so that even a button pressed already, whose callback is
        // still queued, gives no answer: a window opened as 3 now meets 4.
        ++alertGeneration;
        ++aboutGeneration;

        for (auto* window : { alert.get(), about.get() })
            if (window != nullptr)
                window->exitModalState (0);

        alert = nullptr;
        about = nullptr;
    }

    void askForText (const TextRequest& request,
                     std::function<void (bool, const juce::String&)> onAnswer) override
    {
        // Shown in the alert's place: it replaces an open alert, which then reports nothing.
        alert = makeWindow (request.title, request.message, request.icon, nullptr);
        const auto generation = ++alertGeneration;
        alert->addTextEditor (request.editorName, request.text, request.editorLabel);
        alert->addButton (request.okButtonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        alert->enterModalState (true,
                                juce::ModalCallbackFunction::create (
                                    [this, alive = std::weak_ptr<int> (lifetime), generation, onAnswer,
                                     editorName = request.editorName] (int result)
                                    {
                                        if (alive.expired() || generation != alertGeneration)
                                            return;

                                        // The editor belongs to the window, so its text is copied
                                        // out before the window is deleted.
                                        const auto text = alert->getTextEditorContents (editorName);
                                        alert = nullptr;

                                        // Any result but 1 is a cancel and gives an empty string,
                                        // whatever was typed.
                                        if (onAnswer != nullptr)
                                            onAnswer (result == 1, result == 1 ? text : juce::String());
                                    }),
                                false);

        // Done after enterModalState(), which makes the window visible and gives it the focus;
        // asked for earlier, the focus would not stay with the editor.
        if (auto* editor = alert->getTextEditor (request.editorName))
        {
            editor->grabKeyboardFocus();
            editor->selectAll();
        }
    }

    void askForTexts (const TextFieldsRequest& request,
                      std::function<void (bool, const juce::StringArray&)> onAnswer) override
    {
        // Takes the slot that showAlert() and askForText() use, so an alert still open is deleted
        // and its answer dropped.
        alert = makeWindow (request.title, request.message, juce::MessageBoxIconType::NoIcon, nullptr);
        const auto generation = ++alertGeneration;

        juce::StringArray names;
        for (const auto& field : request.fields)
        {
            // The texts are fetched by these names later, so the names within a request must
            // differ; two fields called alike would both return the first one's text.
            alert->addTextEditor (field.name, field.text, field.label);
            names.add (field.name);
        }

        alert->addButton (request.okButtonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        alert->enterModalState (
            true,
            juce::ModalCallbackFunction::create (
                [this, alive = std::weak_ptr<int> (lifetime), generation, onAnswer, names] (int result)
                {
                    if (alive.expired() || generation != alertGeneration)
                        return;

                    juce::StringArray texts;
                    if (result == 1)
                        for (const auto& name : names)
                            texts.add (alert->getTextEditorContents (name));
                    alert = nullptr;

                    if (onAnswer != nullptr)
                        onAnswer (result == 1, texts);
                }),
            false);

        if (! names.isEmpty())
            if (auto* editor = alert->getTextEditor (names[0]))
                editor->grabKeyboardFocus();
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> onChosen) override
    {
        // JUCE shows a menu through a non-const call; the copy shares the items.
        juce::PopupMenu shown (menu);
        shown.showMenuAsync (options,
                             [onChosen] (int result)
                             {
                                 if (onChosen != nullptr)
                                     onChosen (result);
                             });
    }

private:
    // Gives alerts, the about box and the text questions one look. askToSaveChanges() sets the
    // same three colours itself, so a change here has to be repeated there to keep them alike. The
    // window is returned without buttons and not yet modal.
    static std::unique_ptr<juce::AlertWindow> makeWindow (const juce::String& title,
                                                          const juce::String& message,
                                                          juce::MessageBoxIconType icon,
                                                          juce::Component* associatedComponent)
    {
        auto window = std::make_unique<juce::AlertWindow> (title, message, icon, associatedComponent);
        window->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff20242b));
        window->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
        window->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));
        return window;
    }

    // The modal callbacks may arrive after this object is gone; they hold this weakly.
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);
    std::unique_ptr<juce::AlertWindow> alert, about;
    // Number of the newest window in each slot, raised by opening and by closeAlerts(), never
    // lowered.
    int alertGeneration = 0, aboutGeneration = 0;
    std::unique_ptr<juce::AlertWindow> question;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

std::unique_ptr<AppDialogs> AppDialogs::createNative() { return std::make_unique<NativeAppDialogs>(); }
