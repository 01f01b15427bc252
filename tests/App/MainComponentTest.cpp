#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "Common/Services/QuietProjectWrites.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"

#include <FontData.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <functional>

namespace
{
struct MainComponentFixture : public ::testing::Test
{
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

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
    EXPECT_NE (
        mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset(),
        nullptr)
        << "an instrument always has a preset to play";
}

TEST_F (MainComponentFixture, InstrumentPropertiesAndDesignEditsMarkTheProjectModified)
{
    auto& params = mc->getAppParameters();
    params.projectDirty = false;

    // Outside the instrument and the design, structural changes inside the instrument, what only
    // shows the design and the program's own writes to it leave the flag alone.
    mc->getState().setProperty ("projectName", "x", nullptr);
    instrument().appendChild (juce::ValueTree ("EXTRA"), nullptr);
    instrument().removeChild (instrument().getChildWithName ("EXTRA"), nullptr);
    gui().setProperty (IDs::selectedComp, 3, nullptr);
    gui().setProperty (IDs::activeLayerIndex, 1, nullptr);
    {
        const QuietProjectWrites quiet;
        gui().setProperty (IDs::bgImageName, "back.png", nullptr);
        gui().appendChild (juce::ValueTree ("EXTRA"), nullptr);
        gui().removeChild (gui().getChildWithName ("EXTRA"), nullptr);
    }
    EXPECT_FALSE (params.projectDirty.load());

    // A property anywhere below INSTRUMENT marks it and the title shows it.
    auto preset = instrument().getChild (0);
    ASSERT_TRUE (preset.isValid());
    preset.setProperty ("anything", 1, nullptr);
    EXPECT_TRUE (params.projectDirty.load());
    EXPECT_TRUE (params.getTitleBarText().endsWith ("*"));

    // So does every change of the design.
    const std::pair<const char*, std::function<void()>> designEdits[] = {
        { "a GUI property", [this] { gui().setProperty (IDs::bgImageName, "other.png", nullptr); } },
        { "a node added", [this] { gui().appendChild (juce::ValueTree ("EXTRA"), nullptr); } },
        { "a property below", [this] { gui().getChildWithName ("EXTRA").setProperty (IDs::x, 5, nullptr); } },
        { "a node removed", [this] { gui().removeChild (gui().getChildWithName ("EXTRA"), nullptr); } },
    };

    for (const auto& [name, edit] : designEdits)
    {
        SCOPED_TRACE (name);
        params.projectDirty = false;
        edit();
        EXPECT_TRUE (params.projectDirty.load());
    }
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

TEST_F (MainComponentFixture, DefaultTypefaceIsTheEmbeddedRoboto)
{
    // The embedded bytes are Debian's file as it is.
    const juce::File debianFile ("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf");
    ASSERT_TRUE (debianFile.existsAsFile());
    EXPECT_EQ ((juce::int64) FontData::RobotoRegular_ttfSize, debianFile.getSize());
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (debianFile.loadFileAsData (onDisk));
    EXPECT_TRUE (onDisk ==
                 juce::MemoryBlock (FontData::RobotoRegular_ttf, (size_t) FontData::RobotoRegular_ttfSize));

    // Both the look-and-feel and the cache that drawing goes through give Roboto.
    const juce::Font font;
    const auto typeface = juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (font);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Roboto");
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Roboto");

    // A face read from memory must also draw: a label in the default font leaves ink.
    juce::Label label ({}, "Kavrino");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setBounds (0, 0, 120, 30);
    const auto image = label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (inked, 40);
}
