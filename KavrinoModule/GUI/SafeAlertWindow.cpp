/*
 * Hands its arguments unchanged to juce::AlertWindow, while the DeletedAtShutdown base registers
 * the window for deletion.
 */
#include "SafeAlertWindow.h"

SafeAlertWindow::SafeAlertWindow (const juce::String& title, const juce::String& message,
                                  juce::MessageBoxIconType iconType, juce::Component* associatedWith)
    : juce::AlertWindow (title, message, iconType, associatedWith)
{
}

SafeAlertWindow::~SafeAlertWindow() = default;
