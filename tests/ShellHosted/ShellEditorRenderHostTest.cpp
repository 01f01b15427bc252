/*
 * Loads the built plug-in with a GUIState.xml made in the test, opens its editor, and checks what
 * the plug-in wrote to its trace file meanwhile. Each test builds a GUI tree, and openRenderEditor
 * stages it, loads the plug-in and hands back the window together with the trace text added during
 * the opening. The first test checks the order of the trace lines, the second their content. The
 * window must be destroyed before the host unloads the plug-in it came from.
 */
#include "ShellTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using TestSupport::textAfter;

namespace
{
/** Builds the plug-in with the design and opens its editor, keeping what the opening wrote to the trace. */
void openRenderEditor (ShellTestHost& host, const juce::String& pluginName, const juce::ValueTree& gui,
                       std::unique_ptr<juce::AudioProcessorEditor>& window, juce::String& lines)
{
    // An ASSERT returns only from the function it stands in and needs that function to return
    // void, so the results leave through the reference parameters and callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE (
        host.stage (pluginName, { ShellTestHost::SideFile::text ("GUIState.xml", gui.toXmlString()) })
            .exists());
    ASSERT_TRUE (host.load()) << host.getLastError();

    // The size is taken after loading and just before the editor is created, so whatever earlier
    // tests or the loading wrote stays out of `lines`.
    const auto trace = ShellTestHost::crashTraceFile();
    const auto start = trace.getSize();
    // The caller owns the editor that createEditorIfNeeded returns, hence the unique_ptr.
    window.reset (host.getPlugin()->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    lines = textAfter (trace, start);
}
} // namespace

TEST (ShellEditorRender, TheEditorBuildsTheDesignedControlsInsideTheBuiltPlugin)
{
    juce::ValueTree gui ("GUI");
    gui.setProperty ("guiW", 400, nullptr);
    gui.setProperty ("guiH", 200, nullptr);
    // Appends one child per call, so the order of the calls below is the order of the controls in
    // the design, which the trace checks rely on.
    const auto control =
        [&gui] (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree n (type);
        for (const auto& [name, value] : properties)
            n.setProperty (name, value, nullptr);
        gui.appendChild (n, nullptr);
    };
    // The strip image made below is 40 by 200, so a frameHeight of 40 divides it into 200 / 40 = 5
    // frames.
    control ("KNOB", { { "x", 10 },
                       { "y", 10 },
                       { "w", 40 },
                       { "h", 40 },
                       { "stripImageName", "strip" },
                       { "frameHeight", 40 },
                       { "linkID", "Gain" } });
    control ("FADER", { { "x", 60 }, { "y", 10 }, { "w", 20 }, { "h", 100 }, { "faderImageName", "cap" } });
    control ("BUTTON", { { "x", 100 },
                         { "y", 10 },
                         { "w", 40 },
                         { "h", 20 },
                         { "onImageName", "cap" },
                         { "offImageName", "cap" },
                         { "linkID", "presetNext" } });
    control ("LABEL", { { "x", 150 }, { "y", 10 }, { "w", 100 }, { "h", 20 }, { "text", "Hello" } });

    juce::ValueTree images ("IMAGES");
    // The tag of an entry is the image name that the controls refer to, so "strip" and "cap" must
    // match the names given above.
    for (const auto& [name, data] :
         { std::pair<const char*, juce::String>{ "strip",
                                                 ShellTestHost::embeddedPng (juce::Colours::grey, 40, 200) },
           std::pair<const char*, juce::String>{
               "cap", ShellTestHost::embeddedPng (juce::Colours::orange, 20, 20) } })
    {
        juce::ValueTree entry (name);
        entry.setProperty ("imageData", data, nullptr);
        images.appendChild (entry, nullptr);
    }
    gui.appendChild (images, nullptr);

    ShellTestHost host;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    juce::String lines;
    ASSERT_NO_FATAL_FAILURE (openRenderEditor (host, "Render Design", gui, window, lines));
    EXPECT_EQ (window->getWidth(), 400);

    // indexOf gives -1 for a missing line. The first check puts the start line at 0 or later, and
    // each following line must come strictly after the one before, so a missing line fails its
    // check as well as a misplaced one.
    const auto at = [&lines] (const char* text) { return lines.indexOf (text); };
    EXPECT_GE (at ("GUIRenderer Constructor Starting"), 0) << lines;
    EXPECT_LT (at ("GUIRenderer Constructor Starting"), at ("Creating component of type: KNOB"));
    EXPECT_LT (at ("Creating component of type: KNOB"), at ("Creating component of type: FADER"));
    EXPECT_LT (at ("Creating component of type: FADER"), at ("Creating component of type: BUTTON"));
    EXPECT_LT (at ("Creating component of type: BUTTON"), at ("Creating component of type: LABEL"));
    EXPECT_LT (at ("Creating component of type: LABEL"), at ("GUIRenderer Constructor Finished"));

    window.reset();
    host.unload();
}

// Each drop-down carries one property besides its bounds, so its trace line shows what that
// property alone leads to.
TEST (ShellEditorRender, TheEditorBuildsEveryKindOfDropDownInsideTheBuiltPlugin)
{
    juce::ValueTree gui ("GUI");
    gui.setProperty ("guiW", 400, nullptr);
    gui.setProperty ("guiH", 200, nullptr);
    int y = 0;
    for (const auto& [name, value] : { std::pair<const char*, juce::var>{ "linkID", "presetSelect" },
                                       std::pair<const char*, juce::var>{ "presetType", 1 },
                                       std::pair<const char*, juce::var>{ "linkID", "expansionSelect" },
                                       std::pair<const char*, juce::var>{ "dropdownPanelTargets", "a,b" },
                                       std::pair<const char*, juce::var>{ "linkID", "Filter Type" } })
    {
        juce::ValueTree n ("DROPDOWN");
        n.setProperty ("x", 10, nullptr);
        // The step is added before use: the rows start at 30, 60, 90, 120 and 150, and the last
        // ends at 174, inside the height of 200.
        n.setProperty ("y", y += 30, nullptr);
        n.setProperty ("w", 150, nullptr);
        n.setProperty ("h", 24, nullptr);
        n.setProperty (name, value, nullptr);
        gui.appendChild (n, nullptr);
    }

    ShellTestHost host;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    juce::String lines;
    ASSERT_NO_FATAL_FAILURE (openRenderEditor (host, "Drop Down Design", gui, window, lines));

    // The lines differ from one another, so no drop-down can stand in for another; their order is
    // not checked. The one with only dropdownPanelTargets shows an empty linkID and zeros
    // throughout.
    for (auto* line : { "loadDropDown: linkID=presetSelect isPresetSelect=1 hasPresetType=0 presetType=0",
                        "loadDropDown: linkID= isPresetSelect=0 hasPresetType=1 presetType=1",
                        "loadDropDown: linkID=expansionSelect isPresetSelect=0 hasPresetType=0 presetType=0",
                        "loadDropDown: linkID= isPresetSelect=0 hasPresetType=0 presetType=0",
                        "loadDropDown: linkID=Filter Type isPresetSelect=0 hasPresetType=0 presetType=0" })
        EXPECT_TRUE (lines.contains (line)) << line << "\n" << lines;
    EXPECT_TRUE (lines.contains ("GUIRenderer Constructor Finished")) << lines;

    window.reset();
    host.unload();
}
