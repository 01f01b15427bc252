#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Teaching tips at the mouse pointer while tutorial mode is on; one for the whole process. */
class TutorialModeManager : private juce::Timer
{
public:
    static TutorialModeManager& getInstance();

    void setEnabled (bool on);
    bool isEnabled() const noexcept { return enabled; }

    /** The main component attaches itself at construction and detaches at destruction. */
    void attach (juce::Component* component);
    void detach();

private:
    TutorialModeManager() = default;
    void timerCallback() override {}

    juce::Component* attached = nullptr;
    bool enabled = false;
};
