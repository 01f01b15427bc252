/*
 * Sizes and centres a window around a ContainerManager, and hides it on close instead of
 * destroying it.
 */
#include "ContainerManagerWindow.h"

ContainerManagerWindow::ContainerManagerWindow (const juce::ValueTree& containerNode)
    : juce::DialogWindow ("Container Manager", juce::Colour (0xff1a1a1a), true, true, 1.0f)
{
    auto content = std::make_unique<ContainerManager> (containerNode);
    // Kept as a plain pointer because release() below hands ownership to the window.
    manager = content.get();
    content->setSize (windowWidth, windowHeight);
    setContentOwned (content.release(), false);
    setResizable (false, false);
    centreWithSize (windowWidth, windowHeight);
}

void ContainerManagerWindow::closeButtonPressed()
{
    if (isCurrentlyModal (false))
        exitModalState (0);

    setVisible (false);
}
