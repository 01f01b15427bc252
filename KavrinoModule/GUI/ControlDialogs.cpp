/*
 * Supplies the dialogs through one replaceable, process-wide instance. Callers go through
 * getInstance(), which prefers an installed object and otherwise uses the JUCE-based one defined
 * here.
 */
#include "ControlDialogs.h"

#include <atomic>

namespace
{
class NativeControlDialogs : public ControlDialogs
{
public:
    juce::File chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                 const juce::String& filePatterns) override
    {
        juce::FileChooser chooser (title, startFolder, filePatterns, true);
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    }

    void showInformation (const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
    }

    int runModalWindow (juce::DialogWindow& window) override { return window.runModalLoop(); }

    std::optional<juce::String> askForText (const TextPrompt& prompt) override
    {
        juce::AlertWindow window (prompt.title, prompt.message, juce::MessageBoxIconType::NoIcon);
        window.addTextEditor (prompt.editorName, prompt.initialText, prompt.editorLabel);
        window.addButton (prompt.confirmButton, 1, prompt.confirmKey);
        window.addButton (prompt.cancelButton, 0, prompt.cancelKey);

        // Only the confirm button's result of 1 yields text, so an empty text that was confirmed
        // stays distinct from a cancelled prompt.
        if (window.runModalLoop() != 1)
            return std::nullopt;

        return window.getTextEditorContents (prompt.editorName);
    }
};

// Not owned: an installed object must outlive its use, or be replaced through setInstance() before
// it is destroyed.
std::atomic<ControlDialogs*> installedDialogs{ nullptr };
} // namespace

int ControlDialogs::runModalWindow (juce::DialogWindow&) { return 0; }

std::optional<juce::String> ControlDialogs::askForText (const TextPrompt&) { return std::nullopt; }

ControlDialogs& ControlDialogs::getInstance()
{
    if (auto* dialogs = installedDialogs.load())
        return *dialogs;

    // Created at the first call that finds nothing installed, then kept for the rest of the
    // process.
    static NativeControlDialogs native;
    return native;
}

void ControlDialogs::setInstance (ControlDialogs* dialogs) { installedDialogs = dialogs; }
