#include "App/MainWindow.h"

#include "App/StartupLog.h"

MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (
                          juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    writeStartupLog ("MainWindow::MainWindow begin");
    setUsingNativeTitleBar (true);
    writeStartupLog ("MainWindow setUsingNativeTitleBar done");
    setResizable (true, true);
    setResizeLimits (1200, 720, 3000, 1800);
    centreWithSize (1500, 900);
    setVisible (true);
    writeStartupLog ("MainWindow setVisible done");
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
