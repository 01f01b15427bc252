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

        if (*currentAlert != nullptr)
            (*currentAlert)->exitModalState (0);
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
        chooser =
            std::make_unique<juce::FileChooser> (request.title, request.startFile, request.patterns, true);
        const int flags = (request.forSaving ? juce::FileBrowserComponent::saveMode
                                             : juce::FileBrowserComponent::openMode) |
                          juce::FileBrowserComponent::canSelectFiles;
        chooser->launchAsync (flags,
                              [onChosen] (const juce::FileChooser& fc)
                              {
                                  if (onChosen != nullptr)
                                      onChosen (fc.getResult());
                              });
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                      const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK");
    }

    void askQuestion (const Question& request, std::function<void (int)> onAnswer) override
    {
        auto window = std::make_unique<juce::AlertWindow> (request.title, request.message, request.icon);

        for (const auto& button : request.buttons)
            window->addButton (button.text, button.result, button.key);

        showAlert (std::move (window),
                   [onAnswer] (juce::AlertWindow&, int result)
                   {
                       if (onAnswer != nullptr)
                           onAnswer (result);
                   });
    }

    void askForText (const TextRequest& request,
                     std::function<void (bool, const juce::String&)> onAnswer) override
    {
        auto window = std::make_unique<juce::AlertWindow> (request.title, request.message,
                                                           juce::MessageBoxIconType::QuestionIcon);
        window->addTextEditor (request.editorName, request.text);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        const auto editorName = request.editorName;
        showAlert (std::move (window),
                   [onAnswer, editorName] (juce::AlertWindow& shown, int result)
                   {
                       const auto text = shown.getTextEditorContents (editorName);

                       if (onAnswer != nullptr)
                           onAnswer (result == 1, result == 1 ? text : juce::String());
                   });

        if (auto* editor = (*currentAlert)->getTextEditor (editorName))
        {
            editor->grabKeyboardFocus();
            editor->selectAll();
        }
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
    // One alert at a time: a newer one replaces it (the older then answers 0). Each window is
    // kept alive by its own callback and deleted after it, later: a window may not be deleted
    // inside its own button's click.
    void showAlert (std::unique_ptr<juce::AlertWindow> window,
                    std::function<void (juce::AlertWindow&, int)> onResult)
    {
        auto& alert = *currentAlert;

        if (alert != nullptr)
            alert->exitModalState (0);

        alert = std::shared_ptr<juce::AlertWindow> (window.release());
        std::shared_ptr<juce::AlertWindow> shown = alert;
        shown->enterModalState (true,
                                juce::ModalCallbackFunction::create (
                                    [slot = currentAlert, shown, onResult] (int result)
                                    {
                                        shown->setVisible (false);

                                        if (*slot == shown)
                                            *slot = nullptr;

                                        juce::MessageManager::callAsync ([shown] {});

                                        if (onResult != nullptr)
                                            onResult (*shown, result);
                                    }),
                                false);
    }

    // Shared with the windows' callbacks, which may run after this object is gone.
    std::shared_ptr<std::shared_ptr<juce::AlertWindow>> currentAlert =
        std::make_shared<std::shared_ptr<juce::AlertWindow>>();
    std::unique_ptr<juce::AlertWindow> question;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

std::unique_ptr<AppDialogs> AppDialogs::createNative() { return std::make_unique<NativeAppDialogs>(); }
