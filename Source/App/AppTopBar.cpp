/*
 * Lays out a version label and four project buttons and turns their clicks into callbacks the
 * owner may set. An export click prefers one callback and falls back to another, while a free
 * function opens the export dialog in its own window. The bar is registered with the theme manager
 * for its whole lifetime.
 */
#include "App/AppTopBar.h"

#include "App/MainComponent.h"
#include "Export/ExportDialog.h"

namespace
{
constexpr const char* topBarVersionText = "Kavrino 2.5.8";
constexpr int topBarLabelWidth = 260;
// Four buttons of 90, each followed by a gap of 10: 4 * 100 = 400.
constexpr int topBarButtonAreaWidth = 400;
constexpr int topBarButtonWidth = 90;
constexpr int topBarButtonGap = 10;

void callTopBarCallback (const std::function<void()>& callback)
{
    // Calling an empty std::function throws, so a button without a callback does nothing instead.
    if (callback != nullptr)
        callback();
}
} // namespace

AppTopBar::AppTopBar()
{
    versionLabel.setText (topBarVersionText, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (18.0f, juce::Font::bold));

    exportButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffa500));

    // The member is read at click time, so callbacks can be set after construction.
    newButton.onClick = [this] { callTopBarCallback (onNewProject); };
    openButton.onClick = [this] { callTopBarCallback (onOpenProject); };
    saveButton.onClick = [this] { callTopBarCallback (onSaveProject); };
    exportButton.onClick = [this] { exportPluginClicked(); };

    for (auto* c : std::initializer_list<juce::Component*>{ &versionLabel, &newButton, &openButton,
                                                            &saveButton, &exportButton })
        addAndMakeVisible (c);

    ThemeManager::getInstance().addListener (this);
}

AppTopBar::~AppTopBar() { ThemeManager::getInstance().removeListener (this); }

void AppTopBar::exportPluginClicked()
{
    if (onExportPlugin != nullptr)
        onExportPlugin();
    else
        callTopBarCallback (onOpenExportDialog);
}

void launchExportDialogWindow (MainComponent& mainComponent)
{
    auto dialog = std::make_unique<ExportDialog> (mainComponent);
    // Sized before it is handed over, as the window fits itself to its content.
    dialog->setSize (800, 600);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Export Plugin";
    options.dialogBackgroundColour = mainComponent.findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (dialog.release());
    options.componentToCentreAround = &mainComponent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.launchAsync();
}

void AppTopBar::resized()
{
    auto area = getLocalBounds().reduced (10);
    versionLabel.setBounds (area.removeFromLeft (topBarLabelWidth));

    auto buttons = area.removeFromRight (topBarButtonAreaWidth);
    // Placed from the right, so Export sits at the edge. A bar 600 wide leaves 320 after margins
    // and label: three buttons with gaps take 300 and New shrinks to 20.
    for (auto* button : { &exportButton, &saveButton, &openButton, &newButton })
    {
        button->setBounds (buttons.removeFromRight (topBarButtonWidth));
        buttons.removeFromRight (topBarButtonGap);
    }
}

void AppTopBar::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff282828)); }

void AppTopBar::themeChanged() { repaint(); }
