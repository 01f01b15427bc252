/*
 * Builds a host window over a file that does not exist and checks its frame, its content and the
 * size it picks.
 */
#include "HostWindow.h"
#include "HostTraceLines.h"
#include "HostedPluginComponent.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST (HostWindow, ShowsTheComponentSizedForTheDisplay)
{
    HostTraceLines::clear();
    const auto missing = TestSupport::testHome().getChildFile ("no such plugin.vst3");

    // With the file missing no plug-in is loaded, so the size cannot depend on one.
    HostWindow window (missing);

    EXPECT_EQ (window.getName(), "Kavrino Playground Host");
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xff15191f));
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton,
               juce::ComponentPeer::windowHasCloseButton);

    auto* content = dynamic_cast<HostedPluginComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getStatusText(), "Plugin file not found: " + missing.getFullPathName());

    // No editor: the size before one exists decides.
    juce::Rectangle<int> userArea{ 1280, 800 };
    // The expected size follows the display of the machine running the test; 1280 x 800 is used
    // only where there is no primary display.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    // 900 x 520 is the editor size the component reports without an editor.
    EXPECT_EQ (juce::Point<int> (content->getWidth(), content->getHeight()),
               computeHostContentSize (userArea, { 900, 520 }));
}
