#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/**
    The form that exports the main component's project, the top bar's fallback when it has no
    export handler. So far it only keeps the main component; its identity fields and build
    buttons come with the export services.
*/
class ExportDialog : public juce::Component
{
public:
    explicit ExportDialog (MainComponent& mainComponentToExport);
    ~ExportDialog() override;

    /** The main component whose project this exports; null once it is gone. */
    MainComponent* getMainComponent() const;

    void paint (juce::Graphics& g) override;

private:
    // The dialog's window may outlive the main component.
    juce::Component::SafePointer<MainComponent> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportDialog)
};
