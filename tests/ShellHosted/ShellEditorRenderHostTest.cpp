#include "ShellTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using TestSupport::textAfter;

TEST (ShellEditorRender, TheEditorBuildsTheDesignedControlsInsideTheBuiltPlugin)
{
    juce::ValueTree gui ("GUI");
    gui.setProperty ("guiW", 400, nullptr);
    gui.setProperty ("guiH", 200, nullptr);
    const auto control =
        [&gui] (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree n (type);
        for (const auto& [name, value] : properties)
            n.setProperty (name, value, nullptr);
        gui.appendChild (n, nullptr);
    };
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
    ASSERT_TRUE (
        host.stage ("Render Design", { ShellTestHost::SideFile::text ("GUIState.xml", gui.toXmlString()) })
            .exists());
    ASSERT_TRUE (host.load()) << host.getLastError();

    const auto trace = ShellTestHost::crashTraceFile();
    const auto start = trace.getSize();
    std::unique_ptr<juce::AudioProcessorEditor> window (host.getPlugin()->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 400);

    const auto lines = textAfter (trace, start);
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
