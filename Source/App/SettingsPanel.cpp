/*
 * Builds and lays out the settings panel: a row of tabs below a strip that holds the Advanced Mode
 * switch. The constructor wires up the tabs and their contents, while the audio device selector is
 * created by a delayed call that may find the panel already gone. The marketplace tab's work is
 * passed on to a helper object built on the scrolled content. resized() is the one place that
 * positions things, so code that adds or shows a control calls it again afterwards. The destructor
 * takes the parts down in a fixed order, because the tab component refers to contents it does not
 * own.
 */
#include "App/SettingsPanel.h"

#include "App/KellsmarketSettingsTab.h"

namespace
{
constexpr juce::uint32 settingsTabBackground = 0xff222222;
constexpr juce::uint32 settingsPlaceholderText = 0xff888888;
constexpr int settingsTopStripHeight = 40;
constexpr int settingsToggleStripWidth = 150;

// Only fills and attaches the label; its bounds come from resized().
void setUpSettingsPlaceholder (juce::Label& label, juce::Component& tab)
{
    label.setText ("UNDER DEVELOPMENT", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (settingsPlaceholderText));
    tab.addAndMakeVisible (label);
}
} // namespace

SettingsPanel::SettingsPanel (juce::AudioDeviceManager& deviceManagerToUse)
    : deviceManager (deviceManagerToUse)
{
    // 1. The tabs, in their order; the panel keeps ownership of every content component.
    auto& bar = tabs.getTabbedButtonBar();
    tabs.setTabBarDepth (32);
    // Tabs may shrink to 70 percent of their normal size to fit; JUCE moves those that still do
    // not fit into a menu.
    bar.setMinimumTabScaleFactor (0.7);
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (outlineColour));
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (accentColour));
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffaaaaaa));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (accentColour));
    bar.addChangeListener (this);

    const juce::Colour tabColour (settingsTabBackground);
    // The final false in each call tells the tab component not to delete the content.
    tabs.addTab ("AUDIO/MIDI", tabColour, &audioMidiTab, false);
    tabs.addTab ("UI", tabColour, &uiTab, false);
    tabs.addTab ("KELLSMARKET", tabColour, &marketplaceViewport, false);
    tabs.addTab ("Playground", tabColour, &playgroundTab, false);
    tabs.addTab ("Sample Editor", tabColour, &sampleEditorTab, false);
    tabs.addTab ("GUI Designer", tabColour, &guiDesignerTab, false);
    tabs.addTab ("FX Editor", tabColour, &fxEditorTab, false);
    tabs.addTab ("Synth Editor", tabColour, &synthEditorTab, false);
    tabs.setCurrentTabIndex (0, false);
    addAndMakeVisible (tabs);

    // The false keeps ownership of the content away from the viewport.
    marketplaceViewport.setViewedComponent (&marketplaceContent, false);
    // The content is never narrower than its rows, so it scrolls only up and down.
    marketplaceViewport.setScrollBarsShown (true, false);
    // Dragging the content scrolls it with the mouse as well as by touch.
    marketplaceViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    // 2. and 3. The UI tab; neither control is connected to anything.
    themeSelector.addItem ("Dark Theme", 1);
    // Item IDs start at 1 because a juce::ComboBox uses 0 for "nothing selected".
    themeSelector.addItem ("Light Theme", 2);
    themeSelector.addItem ("Custom", 3);
    uiTab.addAndMakeVisible (themeSelector);

    uiSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    uiSlider.setRange (0.8, 1.5, 0.1);
    uiSlider.setValue (1.0, juce::dontSendNotification);
    uiSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
    uiTab.addAndMakeVisible (uiSlider);

    // 4.
    createKellsmarketTab();

    // 5. Placeholders and the Sample Editor options, hidden until Advanced Mode is on.
    setUpSettingsPlaceholder (playgroundPlaceholder, playgroundTab);
    for (auto* toggle :
         { &showAdvancedSampleMapperToggle, &enableMultiSelectToggle, &showZoomControlsToggle })
        sampleEditorTab.addChildComponent (*toggle);
    setUpSettingsPlaceholder (guiDesignerPlaceholder, guiDesignerTab);
    setUpSettingsPlaceholder (fxEditorPlaceholder, fxEditorTab);
    setUpSettingsPlaceholder (synthEditorPlaceholder, synthEditorTab);

    // 6.
    advancedModeToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (accentColour));
    // The button has already flipped its state when onClick runs. Visibility has to change before
    // resized(), since layOutSampleEditorTab() gives room only to visible toggles.
    advancedModeToggle.onClick = [this]
    {
        advancedMode = advancedModeToggle.getToggleState();
        for (auto* toggle :
             { &showAdvancedSampleMapperToggle, &enableMultiSelectToggle, &showZoomControlsToggle })
            toggle->setVisible (advancedMode);
        resized();
    };
    addAndMakeVisible (advancedModeToggle);

    // 7. The device selector comes a moment later, so that the program's window is up first.
    juce::Timer::callAfterDelay (50,
                                 [safeThis = juce::Component::SafePointer<SettingsPanel> (this)]
                                 {
                                     // The panel may be deleted within the 50 ms; the SafePointer
                                     // is null by then and the call does nothing.
                                     if (safeThis != nullptr)
                                         safeThis->createDeviceSelector();
                                 });
}

SettingsPanel::~SettingsPanel()
{
    // The listener goes first, so that taking down the tabs cannot call back into a panel that is
    // being destroyed.
    tabs.getTabbedButtonBar().removeChangeListener (this);
    // The tab component outlives the contents declared after it: it lets go of them first.
    tabs.clearTabs();
    // Both objects are released while the components they were built on, marketplaceContent and
    // audioMidiTab, still exist.
    kellsmarketTab = nullptr;
    deviceSelector = nullptr;
}

// A second call is a no-op, so the selector is made at most once.
void SettingsPanel::createDeviceSelector()
{
    if (deviceSelector != nullptr)
        return;

    // Allows 0 to 2 input channels and exactly 2 outputs, shows MIDI input and output choices,
    // lists channels as stereo pairs and puts the advanced options behind a button.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 2, 2, 2, true,
                                                                           true, true, true);
    audioMidiTab.addAndMakeVisible (*deviceSelector);
    // Earlier layouts skipped the selector while it was null, so without this it would have no
    // size until the next resize.
    resized();
}

void SettingsPanel::createKellsmarketTab()
{
    kellsmarketTab = std::make_unique<KellsmarketSettingsTab> (marketplaceContent);
}

// This and the forwarders below use kellsmarketTab without a null check: the constructor creates
// it and the destructor clears it, so they may be called only in between.
void SettingsPanel::testKellsmarketConnection() { kellsmarketTab->testConnection(); }

void SettingsPanel::fetchKellsmarketProducts() { kellsmarketTab->fetchProducts(); }

void SettingsPanel::updateSelectedKellsmarketProductStatus (const juce::String& status)
{
    kellsmarketTab->updateSelectedProductStatus (status);
}

void SettingsPanel::setupKellsmarketLinkButton (juce::TextButton& button, const juce::String& text,
                                                const juce::String& path)
{
    kellsmarketTab->setupLinkButton (button, text, path);
}

void SettingsPanel::styleTabTextEditor (juce::TextEditor& editor, const juce::String& placeholder)
{
    kellsmarketTab->styleTextEditor (editor, placeholder);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemeManager::getInstance().currentColours.background);
}

void SettingsPanel::resized()
{
    auto area = getLocalBounds();

    // The top strip; the switch sits at its right end and shrinks with a narrow panel.
    const auto strip = area.removeFromTop (juce::jmin (area.getHeight(), settingsTopStripHeight));
    const auto stripWidth = juce::jmin (strip.getWidth(), settingsToggleStripWidth);
    // In a panel 800 wide the button spans x 655 to 795, 30 high. At 100 wide stripWidth drops to
    // 100 and the button is 90 wide from x 5. The jmax calls stop a tiny panel from producing
    // negative sizes.
    advancedModeToggle.setBounds (strip.getRight() - stripWidth + 5, strip.getY() + 5,
                                  juce::jmax (stripWidth - 10, 0), juce::jmax (strip.getHeight() - 10, 0));

    // The tab component sizes every tab's content.
    tabs.setBounds (area);

    // This and the layouts below read the tabs' sizes, so they must follow tabs.setBounds().
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (audioMidiTab.getLocalBounds().reduced (10));

    layOutUITab();

    if (const auto w = marketplaceViewport.getWidth(); w > 0)
    {
        // A viewport 1000 wide gives content 982 wide; from 838 downwards the width stays at 820.
        // The size is set before layOut() runs.
        marketplaceContent.setSize (juce::jmax (w - 18, 820), 1520);
        if (kellsmarketTab != nullptr)
            kellsmarketTab->layOut();
    }

    const auto playgroundArea = playgroundTab.getLocalBounds();
    // The 20 pixel margin is dropped when either side is 40 or less, since it would leave the
    // label no area.
    playgroundPlaceholder.setBounds (playgroundArea.getWidth() > 40 && playgroundArea.getHeight() > 40
                                         ? playgroundArea.reduced (20)
                                         : playgroundArea);
    guiDesignerPlaceholder.setBounds (guiDesignerTab.getLocalBounds());
    fxEditorPlaceholder.setBounds (fxEditorTab.getLocalBounds());
    synthEditorPlaceholder.setBounds (synthEditorTab.getLocalBounds());

    layOutSampleEditorTab();
}

void SettingsPanel::layOutUITab()
{
    const auto width = uiTab.getWidth();
    const auto height = uiTab.getHeight();

    // The margins of 20 on each side would use up the whole width, so the controls keep their
    // previous bounds.
    if (width <= 40)
        return;

    // The selector gets its height first and the slider takes what is left. A tab 120 high gives
    // both 40; at 100 the slider shrinks to 20, and at 60 the selector has 20 and the slider none.
    const auto selectorHeight = juce::jmax (juce::jmin (height - 40, 40), 0);
    themeSelector.setBounds (20, 20, juce::jmin (width - 40, 200), selectorHeight);
    uiSlider.setBounds (20, 20 + selectorHeight, juce::jmin (width - 40, 300),
                        juce::jmax (juce::jmin (height - 40 - selectorHeight, 40), 0));
}

void SettingsPanel::layOutSampleEditorTab()
{
    if (sampleEditorTab.getWidth() <= 40)
        return;

    // Stacked from the top; hidden toggles take no room.
    auto area = sampleEditorTab.getLocalBounds().reduced (20);

    for (auto* toggle :
         { &showAdvancedSampleMapperToggle, &enableMultiSelectToggle, &showZoomControlsToggle })
    {
        if (! toggle->isVisible())
            continue;

        // Visible toggles start at y 20, 65 and 110 when there is room. In a low tab
        // removeFromTop() hands out only the height that remains, so the last ones shrink, down to
        // nothing.
        toggle->setBounds (area.removeFromTop (35));
        area.removeFromTop (10);
    }
}

// The tab bar broadcasts when the current tab changes; other sources are ignored.
void SettingsPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &tabs.getTabbedButtonBar())
        repaint();
}

// paint() asks the ThemeManager for the background each time, so a repaint is enough to pick up
// its new colour.
void SettingsPanel::themeChanged() { repaint(); }
