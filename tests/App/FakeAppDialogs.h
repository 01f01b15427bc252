#pragma once

#include "Common/Services/AppDialogs.h"

#include <memory>
#include <vector>

/** Dialogs that tests answer: every call is recorded; choosers and questions wait in the
    pending lists until the test answers them (or answer at once when an answer is queued). */
class FakeAppDialogs : public AppDialogs
{
public:
    struct Message
    {
        juce::MessageBoxIconType icon;
        juce::String title, text;
    };

    void askToSaveChanges (std::function<void (int)> onAnswer) override
    {
        ++questionsAsked;
        if (! queuedAnswers.empty())
        {
            const int answer = queuedAnswers.front();
            queuedAnswers.erase (queuedAnswers.begin());
            onAnswer (answer);
            return;
        }
        pendingQuestion = std::move (onAnswer);
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override
    {
        requests.push_back (request);
        if (! queuedFiles.empty())
        {
            const auto file = queuedFiles.front();
            queuedFiles.erase (queuedFiles.begin());
            onChosen (pickable (request, file));
            return;
        }
        pendingChooser = std::move (onChosen);
    }

    /** What a chooser of the request gives for the answer: in open mode a files-only chooser
        opens a folder instead of picking it, and a folder chooser cannot pick a file; both come
        back as a dismissed chooser. */
    static juce::File pickable (const FileRequest& request, const juce::File& answer)
    {
        if (request.forSaving || request.filesAndFolders)
            return answer;
        if (request.chooseFolder ? answer.existsAsFile() : answer.isDirectory())
            return {};
        return answer;
    }

    bool askOkCancelAndWait (juce::MessageBoxIconType icon, const juce::String& title,
                             const juce::String& text) override
    {
        okCancelQuestions.push_back ({ icon, title, text });
        if (queuedOkCancelAnswers.empty())
            return false;
        const bool answer = queuedOkCancelAnswers.front();
        queuedOkCancelAnswers.erase (queuedOkCancelAnswers.begin());
        return answer;
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                      const juce::String& text) override
    {
        messages.push_back ({ icon, title, text });
    }

    /** What one progress window was shown with and told; shared with the window, so that it
        outlives it. The window's setters run on the task's thread. */
    struct ProgressLog
    {
        juce::String title;
        bool open = true;
        juce::StringArray statuses;   // every status set, in order
        juce::Array<double> progress; // every progress set, in order
        juce::CriticalSection lock;
        // Called on the task's thread with each status, after it is logged (tests pause it here).
        std::function<void (const juce::String&)> onStatus;
        // The "Cancel" button of a cancellable window; null for a window without one.
        std::function<void()> onCancel;

        /** Presses "Cancel" as the user would (message thread); false when the window has none. */
        bool pressCancel()
        {
            if (onCancel == nullptr)
                return false;
            auto callback = std::move (onCancel);
            onCancel = nullptr;
            callback();
            return true;
        }
    };

    std::unique_ptr<ProgressWindow> showProgressWindow (const juce::String& title) override
    {
        auto log = std::make_shared<ProgressLog>();
        log->title = title;
        log->onStatus = onProgressStatus;
        progressWindows.push_back (log);
        return std::make_unique<FakeProgressWindow> (log);
    }

    std::unique_ptr<ProgressWindow> showCancellableProgressWindow (const juce::String& title,
                                                                   std::function<void()> onCancel) override
    {
        auto window = showProgressWindow (title);
        progressWindows.back()->onCancel = std::move (onCancel);
        return window;
    }

    void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) override
    {
        windowRequests.push_back (request);
        windowContents.push_back (std::move (content));
    }

    void showAlert (const AlertRequest& request, std::function<void (int)> onResult) override
    {
        alerts.push_back (request);
        if (! queuedAlertAnswers.empty())
        {
            const int answer = queuedAlertAnswers.front();
            queuedAlertAnswers.erase (queuedAlertAnswers.begin());
            if (onResult != nullptr)
                onResult (answer);
            return;
        }
        // A replaced alert never answers; one without a handler still waits for its button.
        pendingAlert = onResult != nullptr ? std::move (onResult) : [] (int) {};
    }

    void showAbout (const juce::String& title, const juce::String& message,
                    std::function<void()> onClosed) override
    {
        aboutBoxes.push_back ({ juce::MessageBoxIconType::InfoIcon, title, message });
        pendingAbout = std::move (onClosed);
    }

    void closeAlerts() override
    {
        ++alertsClosed;
        pendingAlert = nullptr;
        pendingAbout = nullptr;
    }

    /** Answers the open alert with a result; false when none is open. */
    bool answerAlert (int result)
    {
        if (pendingAlert == nullptr)
            return false;
        auto callback = std::move (pendingAlert);
        pendingAlert = nullptr;
        callback (result);
        return true;
    }

    /** Presses a key in the open alert: the button bound to it answers; false when none is. */
    bool pressAlertKey (const juce::KeyPress& key)
    {
        if (pendingAlert == nullptr || alerts.empty())
            return false;
        for (const auto& button : alerts.back().buttons)
            if (button.key == key)
                return answerAlert (button.result);
        return false;
    }

    /** Closes the open about box; false when none is open. */
    bool closeAbout()
    {
        if (pendingAbout == nullptr)
            return false;
        auto callback = std::move (pendingAbout);
        pendingAbout = nullptr;
        callback();
        return true;
    }

    void askForText (const TextRequest& request,
                     std::function<void (bool, const juce::String&)> onAnswer) override
    {
        textRequests.push_back (request);
        pendingText = std::move (onAnswer);
    }

    void askForTexts (const TextFieldsRequest& request,
                      std::function<void (bool, const juce::StringArray&)> onAnswer) override
    {
        textFieldsRequests.push_back (request);
        pendingTexts = std::move (onAnswer);
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options&,
                   std::function<void (int)> onChosen) override
    {
        menus.push_back (menu);
        pendingMenu = std::move (onChosen);
    }

    /** Answers the open text request: OK with the text, or Cancel; false when none is open. */
    bool answerText (bool ok, const juce::String& text = {})
    {
        if (pendingText == nullptr)
            return false;
        auto callback = std::move (pendingText);
        pendingText = nullptr;
        callback (ok, ok ? text : juce::String());
        return true;
    }

    /** Answers the open several-field request: OK with the texts, or Cancel; false when none is open. */
    bool answerTexts (bool ok, const juce::StringArray& texts = {})
    {
        if (pendingTexts == nullptr)
            return false;
        auto callback = std::move (pendingTexts);
        pendingTexts = nullptr;
        callback (ok, ok ? texts : juce::StringArray());
        return true;
    }

    /** Chooses an item of the open menu by id (0 dismisses it); false when none is open. */
    bool chooseMenuItem (int itemId)
    {
        if (pendingMenu == nullptr)
            return false;
        auto callback = std::move (pendingMenu);
        pendingMenu = nullptr;
        callback (itemId);
        return true;
    }

    /** Answers the open question; false when none is open. */
    bool answerQuestion (int answer)
    {
        if (pendingQuestion == nullptr)
            return false;
        auto callback = std::move (pendingQuestion);
        pendingQuestion = nullptr;
        callback (answer);
        return true;
    }

    /** Answers the open chooser (an empty File dismisses it); false when none is open. */
    bool answerChooser (const juce::File& file)
    {
        if (pendingChooser == nullptr)
            return false;
        auto callback = std::move (pendingChooser);
        pendingChooser = nullptr;
        callback (requests.empty() ? file : pickable (requests.back(), file));
        return true;
    }

    class FakeProgressWindow : public ProgressWindow
    {
    public:
        explicit FakeProgressWindow (std::shared_ptr<ProgressLog> logToUse)
            : log (std::move (logToUse))
        {
        }

        ~FakeProgressWindow() override
        {
            const juce::ScopedLock sl (log->lock);
            log->open = false;
        }

        void setProgress (double newProgress) override
        {
            const juce::ScopedLock sl (log->lock);
            log->progress.add (newProgress);
        }

        void setStatusMessage (const juce::String& newStatus) override
        {
            {
                const juce::ScopedLock sl (log->lock);
                log->statuses.add (newStatus);
            }
            if (log->onStatus != nullptr)
                log->onStatus (newStatus);
        }

    private:
        std::shared_ptr<ProgressLog> log;
    };

    std::vector<std::shared_ptr<ProgressLog>> progressWindows;  // every progress window, newest last
    std::function<void (const juce::String&)> onProgressStatus; // given to the windows shown next

    std::vector<int> queuedAnswers;          // answers given at once, in order
    std::vector<Message> okCancelQuestions;  // every waiting OK/Cancel question, in order
    std::vector<bool> queuedOkCancelAnswers; // their answers, in order; "Cancel" when none is left
    std::vector<juce::File> queuedFiles;     // chooser results given at once, in order
    std::vector<FileRequest> requests;
    std::vector<Message> messages;
    std::vector<TextRequest> textRequests;
    std::vector<TextFieldsRequest> textFieldsRequests;
    std::vector<juce::PopupMenu> menus; // every menu shown, newest last
    std::vector<WindowRequest> windowRequests;
    std::vector<std::unique_ptr<juce::Component>> windowContents; // the windows' contents, owned here
    int questionsAsked = 0;
    std::function<void (int)> pendingQuestion;
    std::function<void (const juce::File&)> pendingChooser;
    std::vector<AlertRequest> alerts;
    std::vector<Message> aboutBoxes;
    int alertsClosed = 0;
    std::function<void (int)> pendingAlert;
    std::function<void()> pendingAbout;
    std::function<void (bool, const juce::String&)> pendingText;
    std::function<void (bool, const juce::StringArray&)> pendingTexts;
    std::function<void (int)> pendingMenu;
    std::vector<int> queuedAlertAnswers; // alert results given at once, in order
};
