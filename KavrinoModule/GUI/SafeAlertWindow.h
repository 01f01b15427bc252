#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An alert window that is destroyed when the application shuts down should it still be open
    then. Whoever shows it keeps only a safe pointer to it, since shutdown may delete it first.
*/
class SafeAlertWindow : public juce::AlertWindow, public juce::DeletedAtShutdown
{
public:
    SafeAlertWindow (const juce::String& title, const juce::String& message,
                     juce::MessageBoxIconType iconType, juce::Component* associatedWith = nullptr);
    ~SafeAlertWindow() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeAlertWindow)
};
