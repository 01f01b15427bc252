#pragma once

#include "GUI/ContainerManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The window of a panel container's ContainerManager: 400 x 350, not resizable, Escape
    presses its close button, and closing only hides it, so the same window shows again
    the next time the manager is opened.
*/
class ContainerManagerWindow : public juce::DialogWindow
{
public:
    static constexpr int windowWidth = 400;
    static constexpr int windowHeight = 350;

    /** Builds the window, centred, with a manager for the container node; not yet shown. */
    explicit ContainerManagerWindow (const juce::ValueTree& containerNode);

    ContainerManager& getManager() const noexcept { return *manager; }

    /** Hides the window (ending its modal loop when it runs one). */
    void closeButtonPressed() override;

private:
    ContainerManager* manager = nullptr; // owned as the content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerManagerWindow)
};
