#include "App/MainComponent.h"
#include "App/ProjectFiles.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

namespace
{
struct MainComponentFixture : public ::testing::Test
{
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    juce::ValueTree instrument() { return mc->getState().getChildWithName (IDs::INSTRUMENT); }
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    int traceCount (const juce::String& message)
    {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (getProjectOpenTraceFile().loadFileAsString()))
            n += line.endsWith (" - " + message) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (MainComponentFixture, BuildsWithoutDevicesOnTheHomePage)
{
    EXPECT_NE (mc->getAudioModuleManager(), nullptr);
    EXPECT_EQ (mc->getCurrentPage(), 0);
    EXPECT_EQ (mc->getWidth(), 1500);
    EXPECT_EQ (mc->getHeight(), 900);
    EXPECT_TRUE (mc->isProjectJustLoaded());
    EXPECT_TRUE (mc->isDarkMode());
    EXPECT_NE (mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset(), nullptr)
        << "an instrument always has a preset to play";
}

TEST_F (MainComponentFixture, OnlyPropertyChangesInTheInstrumentMarkTheProjectModified)
{
    auto& params = mc->getAppParameters();
    params.projectDirty = false;

    // Outside the instrument, and structural changes inside it, leave the flag alone.
    gui().setProperty (IDs::bgImageName, "back.png", nullptr);
    mc->getState().setProperty ("projectName", "x", nullptr);
    instrument().appendChild (juce::ValueTree ("EXTRA"), nullptr);
    instrument().removeChild (instrument().getChildWithName ("EXTRA"), nullptr);
    EXPECT_FALSE (params.projectDirty.load());

    // A property anywhere below INSTRUMENT marks it and the title shows it.
    auto preset = instrument().getChild (0);
    ASSERT_TRUE (preset.isValid());
    preset.setProperty ("anything", 1, nullptr);
    EXPECT_TRUE (params.projectDirty.load());
    EXPECT_TRUE (params.getTitleBarText().endsWith ("*"));
}

TEST_F (MainComponentFixture, AncestorTest)
{
    juce::ValueTree root ("A"), child ("B"), grandChild ("C");
    root.appendChild (child, nullptr);
    child.appendChild (grandChild, nullptr);

    EXPECT_TRUE (MainComponent::isInsideTreeOfType (grandChild, "A"));
    EXPECT_TRUE (MainComponent::isInsideTreeOfType (grandChild, "C"));
    EXPECT_FALSE (MainComponent::isInsideTreeOfType (child, "C"));
    EXPECT_FALSE (MainComponent::isInsideTreeOfType ({}, "A"));
}

TEST_F (MainComponentFixture, TwoLoadRequestsBeforeATickGiveOneReload)
{
    const int before = traceCount ("timerCallback consuming loadProjectFlag");
    const int reloadsBefore = traceCount ("reloadSampler end");

    MainComponentTestAccess::loadProjectFlag (*mc) = true;
    MainComponentTestAccess::loadProjectFlag (*mc) = true;
    mc->timerCallback();
    mc->timerCallback();

    EXPECT_EQ (traceCount ("timerCallback consuming loadProjectFlag"), before + 1);
    EXPECT_EQ (traceCount ("reloadSampler end"), reloadsBefore + 1);
    EXPECT_FALSE (mc->isLoadProjectFlagSet());
    EXPECT_FALSE (mc->isSamplerReloadInProgress());
}

TEST_F (MainComponentFixture, ThemeChangesReachTheComponentOnlyOnChange)
{
    auto& themes = ThemeManager::getInstance();
    themes.setTheme (0);
    EXPECT_FALSE (mc->isDarkMode());
    themes.setTheme (1);
    EXPECT_TRUE (mc->isDarkMode());
}
