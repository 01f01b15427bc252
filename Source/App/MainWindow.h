#pragma once

#include "Common/Services/AppDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The program's main window; its content is the main component. */
class MainWindow : public juce::DocumentWindow
{
public:
    /** Builds the window around a main component on the project state tree. The dialogs must
        outlive the window. */
    MainWindow (const juce::String& name, juce::ValueTree projectState, AppDialogs& dialogs);

    /** Asks the running application to quit, as the system's close request does. */
    void closeButtonPressed() override;

    /** The window passes the focus on to the main component, where the key mappings listen. */
    void focusGained (FocusChangeType cause) override;

    /** The content; null only while the window is being built. */
    MainComponent* getMainComponent() const noexcept { return mainComponent; }

private:
    MainComponent* mainComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
