/*
 * Drives the settings panel through its accessors, covering tab contents, the device selector that
 * arrives late, the advanced options, layout at many sizes and painting. The fixture builds a
 * fresh panel of 1000 x 700 for each test. Clicks and delayed calls arrive as messages, so the
 * tests pump the message loop until a condition holds and only then check the result. The theme
 * manager is a singleton that outlives the panel, so the fixture resets it after each test.
 */
#include "App/SettingsPanel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using SettingsRect = juce::Rectangle<int>;

/** Every file below the test's home folder, with its size and time, to see that nothing is stored. */
juce::StringArray settingsFilesUnderHome()
{
    juce::StringArray files;
    // Links are not followed: other tests leave link cycles in the home folder.
    for (const auto& entry : juce::RangedDirectoryIterator (
             TestSupport::testHome(), true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        files.add (entry.getFile().getFullPathName() + " " + juce::String (entry.getFileSize()) + " " +
                   juce::String (entry.getModificationTime().toMilliseconds()));
    // The iterator promises no order, so the list is sorted; otherwise two lists of the same files
    // could compare unequal.
    files.sort (false);
    return files;
}

class SettingsPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<SettingsPanel> (deviceManager);
        // Tests that set no size of their own measure against this one, for example when the
        // sample editor options are compared with the width of their tab.
        panel->setSize (1000, 700);
    }

    void TearDown() override
    {
        // The panel goes before the theme is reset, so no panel is alive when the theme changes.
        panel = nullptr;
        // The singleton carries its theme into the next test, so theme 1 is put back whatever this
        // test did.
        ThemeManager::getInstance().setTheme (1);
    }

    /** As the user clicks a button: the click arrives as a message. */
    static bool clickAndWait (juce::Button& button, const std::function<bool()>& done)
    {
        button.triggerClick();
        // The button still has its old state at this point; it changes while messages are pumped.
        // The result is false if the condition did not come true, so callers wrap it in
        // ASSERT_TRUE.
        return TestSupport::pumpUntil (done);
    }

    // Declared before the panel, so it is destroyed after the panel that was built on it.
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<SettingsPanel> panel;
};
} // namespace

TEST_F (SettingsPanelTest, EightTabsInOrderWithTheFirstOneShown)
{
    auto& tabs = panel->getTabs();
    EXPECT_EQ (tabs.getTabNames(),
               juce::StringArray ({ "AUDIO/MIDI", "UI", "KELLSMARKET", "Playground", "Sample Editor",
                                    "GUI Designer", "FX Editor", "Synth Editor" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.getTabBarDepth(), 32);
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0xff222222)) << i;

    EXPECT_EQ (tabs.getTabContentComponent (0), &panel->getAudioMidiTab());
    EXPECT_EQ (tabs.getTabContentComponent (1), &panel->getUITab());
    EXPECT_EQ (tabs.getTabContentComponent (2), &panel->getMarketplaceViewport());
    EXPECT_EQ (panel->getMarketplaceViewport().getName(), "Kellsmarket Settings");
    EXPECT_EQ (panel->getMarketplaceViewport().getViewedComponent(), &panel->getMarketplaceContent());
    EXPECT_EQ (tabs.getTabContentComponent (4), &panel->getSampleEditorTab());

    // The four placeholders.
    for (const int i : { 3, 5, 6, 7 })
    {
        auto* tab = tabs.getTabContentComponent (i);
        // Asserted rather than expected, because the next lines dereference the pointer; the label
        // is guarded in the same way, since the cast gives null for another kind of component.
        ASSERT_NE (tab, nullptr);
        ASSERT_EQ (tab->getNumChildComponents(), 1) << i;
        auto* label = dynamic_cast<juce::Label*> (tab->getChildComponent (0));
        ASSERT_NE (label, nullptr) << i;
        EXPECT_EQ (label->getText(), "UNDER DEVELOPMENT");
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff888888));
    }

    // Switching tabs shows the new tab's content, laid out.
    tabs.setCurrentTabIndex (1);
    EXPECT_TRUE (panel->getUITab().isVisible());
    // The two controls stack without a gap: the selector starts at 20 and is 40 high, so the
    // slider starts at 60.
    EXPECT_EQ (panel->getThemeSelector().getBounds(), SettingsRect (20, 20, 200, 40));
    EXPECT_EQ (panel->getUISlider().getBounds(), SettingsRect (20, 60, 300, 40));
}

TEST_F (SettingsPanelTest, TheDeviceSelectorComesAMomentLaterInTheAudioTab)
{
    // Opened at once, the tab is still empty.
    EXPECT_EQ (panel->getDeviceSelector(), nullptr);
    // Checked before any message is pumped, so the delayed creation cannot have run yet.
    EXPECT_EQ (panel->getAudioMidiTab().getNumChildComponents(), 0);

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return panel->getDeviceSelector() != nullptr; }));
    auto* selector = panel->getDeviceSelector();
    EXPECT_EQ (selector->getParentComponent(), &panel->getAudioMidiTab());
    EXPECT_TRUE (selector->isVisible());
    // Placed 10 in from the tab's edges; the selector keeps to the height its rows need.
    const auto placedInTab = [this, selector]
    {
        // The area is read afresh on each call, so the same check serves again after the resize. A
        // tab of 600 x 400 gives (10, 10, 580, 380): position and width must match exactly, while
        // the height may be anything from 1 to 380.
        const auto area = panel->getAudioMidiTab().getLocalBounds().reduced (10);
        return selector->getPosition() == area.getPosition() && selector->getWidth() == area.getWidth() &&
               selector->getHeight() > 0 && selector->getHeight() <= area.getHeight();
    };
    EXPECT_TRUE (placedInTab()) << selector->getBounds().toString();

    // It follows the panel's size.
    panel->setSize (800, 600);
    EXPECT_TRUE (placedInTab()) << selector->getBounds().toString();
}

TEST_F (SettingsPanelTest, APanelGoneBeforeItsSelectorIsDueIsLeftAlone)
{
    // No message has been pumped since SetUp, so the delayed call is still pending when its panel
    // is destroyed.
    panel = nullptr;

    // Timers fire in order: once a later one has, the panel's call has run (and found nothing).
    bool later = false;
    // The 80 ms must stay longer than the panel's own delay. If that delay grew past it, the wait
    // would end before the panel's call and the test would prove nothing.
    juce::Timer::callAfterDelay (80, [&later] { later = true; });
    EXPECT_TRUE (TestSupport::pumpUntil ([&later] { return later; }));
}

TEST_F (SettingsPanelTest, AdvancedModeShowsTheSampleEditorOptionsStackedFromTheTop)
{
    panel->getTabs().setCurrentTabIndex (4);
    // The order here is the order expected on screen: the index of each option gives its row
    // below.
    const juce::Array<juce::ToggleButton*> options{ &panel->getShowAdvancedSampleMapperToggle(),
                                                    &panel->getEnableMultiSelectToggle(),
                                                    &panel->getShowZoomControlsToggle() };
    EXPECT_EQ (options[0]->getButtonText(), "Show Advanced Sample Mapper");
    EXPECT_EQ (options[1]->getButtonText(), "Enable Multi-Select (Ctrl+Drag)");
    EXPECT_EQ (options[2]->getButtonText(), "Show Zoom Controls");
    for (auto* option : options)
        EXPECT_FALSE (option->isVisible()) << option->getButtonText();

    auto& toggle = panel->getAdvancedModeToggle();
    EXPECT_EQ (toggle.getButtonText(), "Advanced Mode");
    // The switch belongs to the panel itself and not to a tab, so changing tabs does not hide it.
    EXPECT_EQ (toggle.getParentComponent(), panel.get());
    ASSERT_TRUE (clickAndWait (toggle, [this] { return panel->isAdvancedMode(); }));

    const auto width = panel->getSampleEditorTab().getWidth();
    for (int i = 0; i < options.size(); ++i)
    {
        EXPECT_TRUE (options[i]->isVisible()) << i;
        // Rows are 35 high and 45 apart, which leaves gaps of 10: the tops are at 20, 65 and 110.
        // Taking 40 off the width leaves 20 free on either side.
        EXPECT_EQ (options[i]->getBounds(), SettingsRect (20, 20 + i * 45, width - 40, 35)) << i;
    }

    ASSERT_TRUE (clickAndWait (toggle, [this] { return ! panel->isAdvancedMode(); }));
    for (auto* option : options)
        EXPECT_FALSE (option->isVisible()) << option->getButtonText();
}

TEST_F (SettingsPanelTest, TheAdvancedModeSwitchShrinksWithTheStripButNeverBelowNothing)
{
    struct Case
    {
        int width, height;
        SettingsRect expected;
    };

    // The switch sits 5 in from the right, at x = width - 145 but at least 5, and is as wide as
    // width - 10 allows, between 0 and 140. Width 120 gives 110; width 8 would give -2 and is held
    // at 0. Its height is that of the strip less 10, so a panel 30 high gives 20 and one 6 high
    // gives 0.
    for (const auto& c :
         { Case{ 1000, 700, { 855, 5, 140, 30 } }, Case{ 150, 300, { 5, 5, 140, 30 } },
           Case{ 120, 300, { 5, 5, 110, 30 } }, Case{ 8, 300, { 5, 5, 0, 30 } }, Case{ 0, 0, { 5, 5, 0, 0 } },
           Case{ 400, 30, { 255, 5, 140, 20 } }, Case{ 400, 6, { 255, 5, 140, 0 } } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        panel->setSize (c.width, c.height);
        EXPECT_EQ (panel->getAdvancedModeToggle().getBounds(), c.expected);
        // The strip takes the top 40 and the tabs the rest: a height of 700 leaves 660, while a
        // height of 30 is all strip and leaves the tabs empty at y = 30.
        EXPECT_EQ (panel->getTabs().getBounds(),
                   SettingsRect (0, juce::jmin (c.height, 40), c.width, juce::jmax (0, c.height - 40)));
    }
}

TEST_F (SettingsPanelTest, TheMarketplaceContentKeepsItsMinimumWidthAndScrollsOnlyDownwards)
{
    auto& tabs = panel->getTabs();
    tabs.setCurrentTabIndex (2);
    auto& viewport = panel->getMarketplaceViewport();
    auto& content = panel->getMarketplaceContent();

    // The widths lie on both sides of the point where w - 18 passes 820. A viewport 700 wide keeps
    // the content at 820, one 1400 wide gives 1382.
    for (const int panelWidth : { 300, 700, 850, 1000, 1400 })
    {
        SCOPED_TRACE (panelWidth);
        panel->setSize (panelWidth, 700);
        const auto w = viewport.getWidth();
        // A viewport that was never laid out would have width 0, and the content check below would
        // still pass with 820.
        ASSERT_GT (w, 0);
        EXPECT_EQ (content.getWidth(), juce::jmax (w - 18, 820));
        EXPECT_EQ (content.getHeight(), 1520);
        // This holds even at the narrow sizes, where the content is wider than the view and part
        // of it is cut off.
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
        EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
        EXPECT_EQ (viewport.getViewPositionX(), 0);
    }

    // It scrolls up and down.
    viewport.setViewPosition (0, 600);
    // A viewport limits the position to what its content allows. The content is 1520 high and the
    // view at most 700, so 600 is within reach.
    EXPECT_EQ (viewport.getViewPositionY(), 600);
}

TEST_F (SettingsPanelTest, TheThemeSliderAndEditorOptionsChangeNothingNowOrAtTheNextStart)
{
    // The selector is awaited first, so whatever its creation does to the files is already in the
    // first list.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return panel->getDeviceSelector() != nullptr; }));
    const auto filesBefore = settingsFilesUnderHome();
    const auto theme = ThemeManager::getInstance().currentTheme;
    const auto background = ThemeManager::getInstance().currentColours.background;

    auto& selector = panel->getThemeSelector();
    EXPECT_EQ (selector.getNumItems(), 3);
    EXPECT_EQ (selector.getItemText (0), "Dark Theme");
    EXPECT_EQ (selector.getItemText (1), "Light Theme");
    EXPECT_EQ (selector.getItemText (2), "Custom");
    EXPECT_EQ (selector.getItemId (2), 3);
    // A combo box reports id 0 while nothing is selected, so no theme is preselected.
    EXPECT_EQ (selector.getSelectedId(), 0);

    auto& slider = panel->getUISlider();
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.8);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.5);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.1);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_TRUE (slider.isTextBoxEditable());

    // Synchronous notification runs the listeners before the call returns, so an effect on the
    // theme would show in the checks below.
    selector.setSelectedId (2, juce::sendNotificationSync);
    slider.setValue (1.4, juce::sendNotificationSync);
    ASSERT_TRUE (clickAndWait (panel->getAdvancedModeToggle(), [this] { return panel->isAdvancedMode(); }));
    for (auto* option : { &panel->getShowAdvancedSampleMapperToggle(), &panel->getEnableMultiSelectToggle(),
                          &panel->getShowZoomControlsToggle() })
        ASSERT_TRUE (clickAndWait (*option, [option] { return option->getToggleState(); }));

    EXPECT_EQ (ThemeManager::getInstance().currentTheme, theme);
    EXPECT_EQ (ThemeManager::getInstance().currentColours.background, background);
    EXPECT_EQ (settingsFilesUnderHome(), filesBefore);

    // The next panel starts as the first did.
    panel = std::make_unique<SettingsPanel> (deviceManager);
    EXPECT_EQ (panel->getThemeSelector().getSelectedId(), 0);
    EXPECT_DOUBLE_EQ (panel->getUISlider().getValue(), 1.0);
    EXPECT_FALSE (panel->isAdvancedMode());
    EXPECT_FALSE (panel->getShowZoomControlsToggle().getToggleState());
    // By now the old panel has been destroyed and the new one built, so this also shows that
    // neither step stores the changed choices.
    EXPECT_EQ (settingsFilesUnderHome(), filesBefore);
}

TEST_F (SettingsPanelTest, PaintsTheThemeBackgroundAndRepaintsOnATabSwitch)
{
    panel->setSize (400, 300);
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), false, 1.0f);
    // The pixel lies in the strip above the tabs, which start at y = 40, and left of the switch at
    // x = 255, so only the panel's own painting reaches it.
    EXPECT_EQ (image.getPixelAt (2, 2), ThemeManager::getInstance().currentColours.background);

    // The panel's own repaints invalidate all of it; its children's only their areas.
    struct SettingsRepaintCounter : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // JUCE calls this when a component repaints as a whole. Returning true lets the repaint
        // carry on as usual; the counter only listens.
        bool invalidateAll() override
        {
            ++whole;
            return true;
        }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}
        int whole = 0;
    };

    // The panel takes ownership in setCachedComponentImage(), so the raw pointer is valid only
    // while the panel keeps this image and must not be deleted here.
    auto* counter = new SettingsRepaintCounter();
    // A component that is not visible ignores repaint(), and the counter would stay at 0.
    panel->setVisible (true);
    panel->setCachedComponentImage (counter);

    panel->getTabs().setCurrentTabIndex (3);
    EXPECT_TRUE (TestSupport::pumpUntil ([counter] { return counter->whole > 0; }));

    // Taken after the tab switch, so that only repaints from themeChanged() count; that one must
    // repaint before it returns, as nothing is pumped.
    const auto before = counter->whole;
    panel->themeChanged();
    EXPECT_GT (counter->whole, before);
}
