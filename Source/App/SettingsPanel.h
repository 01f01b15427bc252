#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KellsmarketSettingsTab;

//==============================================================================
/**
    The Settings page: eight tabs under a thin strip with the "Advanced Mode" switch. The first tab
    shows the device setup of the running program; the UI tab's controls and the Sample Editor
    toggles are shown but drive nothing and are stored nowhere.

    The main component makes one panel and keeps it for the program's life. Message thread only.
*/
class SettingsPanel : public juce::Component, public juce::ChangeListener, public ThemeChangeListener
{
public:
    /** The device manager must outlive the panel. */
    explicit SettingsPanel (juce::AudioDeviceManager& deviceManager);
    ~SettingsPanel() override;

    /** The panel colours, also those of the marketplace tab's widgets. */
    static constexpr juce::uint32 backgroundColour = 0xff1a1a1a;
    static constexpr juce::uint32 panelColour = 0xff252525;
    static constexpr juce::uint32 accentColour = 0xffff9500;
    static constexpr juce::uint32 textColour = 0xffcccccc;
    static constexpr juce::uint32 outlineColour = 0xff3a3a3a;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Repaints when the user switched tabs; other sources are ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void themeChanged() override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    juce::Component& getAudioMidiTab() noexcept { return audioMidiTab; }
    juce::Component& getUITab() noexcept { return uiTab; }
    juce::Viewport& getMarketplaceViewport() noexcept { return marketplaceViewport; }
    juce::Component& getMarketplaceContent() noexcept { return marketplaceContent; }
    juce::Component& getPlaygroundTab() noexcept { return playgroundTab; }
    juce::Component& getSampleEditorTab() noexcept { return sampleEditorTab; }
    /** Null during the first 50 ms after construction. */
    juce::AudioDeviceSelectorComponent* getDeviceSelector() const noexcept { return deviceSelector.get(); }
    juce::ToggleButton& getAdvancedModeToggle() noexcept { return advancedModeToggle; }
    bool isAdvancedMode() const noexcept { return advancedMode; }
    juce::ComboBox& getThemeSelector() noexcept { return themeSelector; }
    juce::Slider& getUISlider() noexcept { return uiSlider; }
    juce::ToggleButton& getShowAdvancedSampleMapperToggle() noexcept
    {
        return showAdvancedSampleMapperToggle;
    }
    juce::ToggleButton& getEnableMultiSelectToggle() noexcept { return enableMultiSelectToggle; }
    juce::ToggleButton& getShowZoomControlsToggle() noexcept { return showZoomControlsToggle; }
    juce::Label& getPlaygroundPlaceholder() noexcept { return playgroundPlaceholder; }
    /** The marketplace tab's state and widgets. */
    KellsmarketSettingsTab& getKellsmarketTab() noexcept { return *kellsmarketTab; }

    /** The marketplace tab's requests: the connection test, the product list and the selected
        product's status ("published" or "draft"). */
    void testKellsmarketConnection();
    void fetchKellsmarketProducts();
    void updateSelectedKellsmarketProductStatus (const juce::String& status);

    /** Makes a link button of the marketplace tab that opens the web site's address followed by
        the path. */
    void setupKellsmarketLinkButton (juce::TextButton& button, const juce::String& text,
                                     const juce::String& path);

    /** Gives a marketplace tab field its style and placeholder; every change is saved at once. */
    void styleTabTextEditor (juce::TextEditor& editor, const juce::String& placeholder);

private:
    // Construction step 7, 50 ms after the constructor: nothing when a selector exists already.
    void createDeviceSelector();
    void layOutUITab();
    void layOutSampleEditorTab();

    // Step 4: the marketplace tab, which owns its rows and their state.
    void createKellsmarketTab();

    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };
    juce::Component audioMidiTab, uiTab;
    juce::Viewport marketplaceViewport{ "Kellsmarket Settings" };
    juce::Component marketplaceContent;
    juce::Component playgroundTab, sampleEditorTab, guiDesignerTab, fxEditorTab, synthEditorTab;
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::ToggleButton advancedModeToggle{ "Advanced Mode" };
    bool advancedMode = false;
    juce::ComboBox themeSelector;
    juce::Slider uiSlider;
    juce::ToggleButton showAdvancedSampleMapperToggle{ "Show Advanced Sample Mapper" },
        enableMultiSelectToggle{ "Enable Multi-Select (Ctrl+Drag)" },
        showZoomControlsToggle{ "Show Zoom Controls" };
    juce::Label playgroundPlaceholder, guiDesignerPlaceholder, fxEditorPlaceholder, synthEditorPlaceholder;
    // Declared after the content it fills, so that it goes first.
    std::unique_ptr<KellsmarketSettingsTab> kellsmarketTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
