#pragma once

#include "App/AppDialogs.h"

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
            onChosen (file);
            return;
        }
        pendingChooser = std::move (onChosen);
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                      const juce::String& text) override
    {
        messages.push_back ({ icon, title, text });
    }

    void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) override
    {
        windowRequests.push_back (request);
        windowContents.push_back (std::move (content));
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
        callback (file);
        return true;
    }

    std::vector<int> queuedAnswers;      // answers given at once, in order
    std::vector<juce::File> queuedFiles; // chooser results given at once, in order
    std::vector<FileRequest> requests;
    std::vector<Message> messages;
    std::vector<WindowRequest> windowRequests;
    std::vector<std::unique_ptr<juce::Component>> windowContents; // the windows' contents, owned here
    int questionsAsked = 0;
    std::function<void (int)> pendingQuestion;
    std::function<void (const juce::File&)> pendingChooser;
};
