/*
 * Sizes and opens the window around a plug-in's editor. The constructor builds the component,
 * whose own constructor loads the plug-in, then derives the content size from the editor and the
 * primary display before showing the window.
 */
#include "HostWindow.h"

#include "HostedPluginComponent.h"

juce::Point<int> computeHostContentSize (juce::Rectangle<int> displayUserArea, juce::Point<int> editorSize)
{
    // A 900 x 520 editor on a 1280 x 800 area gives min (1200, 924) by min (720, 648), so 924 x
    // 648.
    const auto width =
        juce::jmin (juce::jmax (displayUserArea.getWidth() - 80, 640), juce::jmax (editorSize.x + 24, 900));
    const auto height =
        juce::jmin (juce::jmax (displayUserArea.getHeight() - 80, 420), juce::jmax (editorSize.y + 128, 560));
    return { width, height };
}

juce::Point<int> computeHostWindowSize (const HostedPluginComponent& component)
{
    juce::Rectangle<int> userArea{ 1280, 800 };
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;

    return computeHostContentSize (userArea, component.getEditorSize());
}

HostWindow::HostWindow (const juce::File& pluginFile)
    : DocumentWindow ("Kavrino Playground Host", juce::Colour (0xff15191f), DocumentWindow::allButtons)
{
    // The component loads the plug-in as it is built, so the editor's size is known below.
    auto component = std::make_unique<HostedPluginComponent> (pluginFile);
    const auto size = computeHostWindowSize (*component);
    component->setSize (size.x, size.y);

    setUsingNativeTitleBar (true);
    setResizable (true, true);
    // The window takes ownership here and fits itself to the component, so the component must
    // already have its size.
    setContentOwned (component.release(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void HostWindow::closeButtonPressed() { juce::JUCEApplication::quit(); }
