#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MainComponent;

/** Opens the "Export Plugin" window (an 800 x 600 ExportDialog) centred on the main component. */
void launchExportDialogWindow (MainComponent& mainComponent);

/**
    The project bar at the top of the main window: the program's name and version and the
    "New", "Open", "Save" and "Export Plugin" buttons. It only reports clicks, except that
    "Export Plugin" without its callback opens the export dialog through onOpenExportDialog.
*/
class AppTopBar : public juce::Component, public ThemeChangeListener
{
public:
    AppTopBar();
    ~AppTopBar() override;

    /** Each is called only when set. */
    std::function<void()> onNewProject;
    std::function<void()> onOpenProject;
    std::function<void()> onSaveProject;
    std::function<void()> onExportPlugin;
    /** The fallback of "Export Plugin" while onExportPlugin is empty. */
    std::function<void()> onOpenExportDialog;

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::TextButton& getNewButton() noexcept { return newButton; }
    juce::TextButton& getOpenButton() noexcept { return openButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void themeChanged() override;

private:
    void exportPluginClicked();

    juce::Label versionLabel;
    juce::TextButton newButton{ "New" }, openButton{ "Open" }, saveButton{ "Save" },
        exportButton{ "Export Plugin" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppTopBar)
};
