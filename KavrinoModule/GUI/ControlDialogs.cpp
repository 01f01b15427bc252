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
};

std::atomic<ControlDialogs*> installedDialogs{ nullptr };
} // namespace

ControlDialogs& ControlDialogs::getInstance()
{
    if (auto* dialogs = installedDialogs.load())
        return *dialogs;

    static NativeControlDialogs native;
    return native;
}

void ControlDialogs::setInstance (ControlDialogs* dialogs) { installedDialogs = dialogs; }
