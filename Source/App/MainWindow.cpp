/*
 * Sets up the top-level window around a MainComponent, which the window owns, and passes keyboard
 * focus and close requests on to where they are handled.
 */
#include "App/MainWindow.h"

#include "App/MainComponent.h"
#include "App/StartupLog.h"

MainWindow::MainWindow (const juce::String& name, juce::ValueTree projectState, AppDialogs& dialogs)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (
                          juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    writeStartupLog ("MainWindow::MainWindow begin");
    setUsingNativeTitleBar (true);
    writeStartupLog ("MainWindow setUsingNativeTitleBar done");

    mainComponent = new MainComponent (projectState, this, dialogs);
    writeStartupLog ("MainComponent ctor done");
    // Ownership passes to the window here; mainComponent stays as a plain pointer and must not be
    // deleted.
    setContentOwned (mainComponent, true);
    writeStartupLog ("MainWindow setContentOwned done");

    setResizable (true, true);
    setResizeLimits (1200, 720, 3000, 1800);
    centreWithSize (1500, 900);
    setVisible (true);
    writeStartupLog ("MainWindow setVisible done");
    // Comes after setVisible because a component can take the keyboard focus only while it is
    // showing.
    mainComponent->takeKeyboardFocusForKeys();
}

void MainWindow::focusGained (FocusChangeType)
{
    if (mainComponent != nullptr)
        mainComponent->takeKeyboardFocusForKeys();
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
