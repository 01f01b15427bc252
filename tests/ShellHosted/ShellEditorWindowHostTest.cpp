/*
 * Checks that the plug-in's editor opens at the size that follows from its design and the current
 * display. Each case stages a bundle with or without a GUIState.xml, opens the editor and compares
 * its size with the result of expectedOpeningSize, computed at run time because the display's user
 * area enters into it.
 */
#include "ShellTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
/** The opening size the plug-in's window takes for a design on this display: at most the
    design, at most 75 % for a large design, within 82 % x 76 % of the user area. */
juce::Point<int> expectedOpeningSize (int designWidth, int designHeight)
{
    // Without a matching display the area stays empty and the floors of 320 x 240 below apply: a
    // 500 x 320 design then scales by 320 / 500 = 0.64 to 320 x 205.
    juce::Rectangle<int> area;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForRect ({ 0, 0, designWidth, designHeight }))
        area = display->userArea;

    const auto availableWidth = juce::jmax (320, (int) std::round (area.getWidth() * 0.82));
    const auto availableHeight = juce::jmax (240, (int) std::round (area.getHeight() * 0.76));
    const auto cap = (designWidth > 1200 || designHeight > 760) ? 0.75 : 1.0;
    // The tightest limit wins. For 1600 x 900 on a 1920 x 1040 user area, height allows 790 / 900
    // = 0.88 and width 0.98, so the cap of 0.75 gives 1200 x 675.
    const auto scale = juce::jlimit (
        0.2, 1.0,
        juce::jmin (cap, (double) availableHeight / designHeight, (double) availableWidth / designWidth));
    return { juce::jmax (120, (int) std::round (designWidth * scale)),
             juce::jmax (80, (int) std::round (designHeight * scale)) };
}

struct WindowCase
{
    const char* label;
    const char* guiState; // nullptr: the bundle has no GUIState.xml
    int designWidth, designHeight;
};

class ShellEditorWindow : public testing::TestWithParam<WindowCase>
{
};
} // namespace

TEST_P (ShellEditorWindow, OpensAtTheSizeOfItsDesign)
{
    const auto param = GetParam();
    std::vector<ShellTestHost::SideFile> files;
    if (param.guiState != nullptr)
        files.push_back (ShellTestHost::SideFile::text ("GUIState.xml", param.guiState));

    ShellTestHost host;
    ASSERT_TRUE (host.stage (juce::String ("Window ") + param.label, files).exists());
    ASSERT_TRUE (host.load()) << host.getLastError();
    ASSERT_TRUE (host.getPlugin()->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> window (host.getPlugin()->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);

    const auto expected = expectedOpeningSize (param.designWidth, param.designHeight);
    EXPECT_EQ (juce::Point<int> (window->getWidth(), window->getHeight()), expected);

    window.reset();
    host.unload();
}

// "Fallback" gives its size as width and height instead of guiW and guiH; "NoState" expects 800 x
// 600 without any design.
INSTANTIATE_TEST_SUITE_P (
    Designs, ShellEditorWindow,
    testing::Values (WindowCase{ "Design", "<GUI guiW=\"500\" guiH=\"320\"/>", 500, 320 },
                     WindowCase{ "Fallback", "<GUI width=\"640\" height=\"360\"/>", 640, 360 },
                     WindowCase{ "Large", "<GUI guiW=\"1600\" guiH=\"900\"/>", 1600, 900 },
                     WindowCase{ "NoState", nullptr, 800, 600 }),
    [] (const testing::TestParamInfo<WindowCase>& paramInfo) { return std::string (paramInfo.param.label); });
