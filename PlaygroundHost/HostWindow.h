#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostedPluginComponent;

/** The content size for an editor of the given size on a display with the given user area:
    room for the editor, the title row and the keyboard, within the display less a margin. */
juce::Point<int> computeHostContentSize (juce::Rectangle<int> displayUserArea, juce::Point<int> editorSize);

/** The window's content size for the component, on the primary display (1280 x 800 when no
    display is known). */
juce::Point<int> computeHostWindowSize (const HostedPluginComponent& component);

/** The host's main window; it owns the component that loads and plays the plug-in. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (const juce::File& pluginFile);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindow)
};
