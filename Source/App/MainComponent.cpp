#include "App/MainComponent.h"

#include "App/ProjectFiles.h"
#include "App/StartupLog.h"

#include <FontData.h>

#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/PresetParameters.h>

/*
    The construction sequence. A step writes its start-up trace lines only when it runs. A step
    whose page or panel is still to come keeps its numbered place here, silent: the component is
    added there with its lines, so the order of creation and of the trace stays as it is.
*/
MainComponent::MainComponent (juce::ValueTree projectState, juce::DocumentWindow* mainWindow,
                              AppDialogs& dialogsToUse)
    : state (projectState)
    , appParameters (mainWindow)
    , dialogs (dialogsToUse)
{
    // 1. Look-and-feel and tooltips.
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    // 2. The embedded Roboto Regular is the default typeface, whatever fonts the system has.
    lookAndFeel.setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (
        FontData::RobotoRegular_ttf, FontData::RobotoRegular_ttfSize));

    // 3. Devices, with the preferences of the last run.
    openAudioDevices();

    // 4. The engine over the project's instrument.
    audioModuleManager = std::make_unique<AudioModuleManager> (state.getChildWithName (IDs::INSTRUMENT));
    audioModuleManager->getSamplerProcessor().getInstrumentParameters().addListener (this);
    outputSpectrum = std::make_unique<EngineOutputSpectrum> (
        audioModuleManager->getEffectsProcessor().getVisualEQ().getPostTap());

    // 5. Audio and MIDI callbacks.
    deviceManager.addAudioCallback (this);
    registerMidiInputs();

    // 6. A preset to play when the instrument has none.
    writeStartupLog ("createDefaultPreset begin");
    {
        auto& sampler = audioModuleManager->getSamplerProcessor();
        if (sampler.getInstrumentParameters().getSelectedPreset() == nullptr)
        {
            const juce::ValueTree emptyInstrument (IDs::INSTRUMENT);
            sampler.loadPreset (emptyInstrument);
            audioModuleManager->getEffectsProcessor().setInstrumentState (emptyInstrument);

            if (auto* preset = sampler.getInstrumentParameters().getSelectedPreset())
                preset->addLayer();
        }
    }
    writeStartupLog ("createDefaultPreset done");

    // 7. Built-in project templates: come with the template library.
    writeStartupLog ("Default state kept blank; no synth template auto-loaded");

    // 8.
    autoLoadMostRecentProject();

    // 9. Settings panel, GUI designer, mapping, FX and synth editors. The designer is handed the
    // selected preset here once its link handler exists; the others come with their pages.
    guiDesigner = std::make_unique<GUIDesigner> (state, keyboardState, false);
    // 10. Designer callbacks, home page and its callbacks. The value routes first, as the canvas's
    // value callbacks enter them.
    {
        ControlValueRouter::Context routes;
        routes.engine = [this] { return audioModuleManager.get(); };
        routes.designer = [this] { return guiDesigner.get(); };
        routes.markModified = [this]
        {
            appParameters.projectDirty = true;
            appParameters.updateWindowTitle();
        };
        routes.runWithEngineHeld = [this] (const std::function<void()>& action)
        { runWithEngineHeld (action); };
        // selectPresetByIndex, readConnection and setLayerModuleParameter: set by the designer
        // callback wiring, which owns the preset selection and reaches the synth editor.
        valueRouter = std::make_unique<ControlValueRouter> (std::move (routes));
    }
    // 11. Playground and marketplace.
    playgroundEngine = std::make_unique<PlaygroundEngine>();

    // 12. Installed expansions.
    expansionManager.setExpansionsFolder (getExpansionsFolder ("Kavrino", {}));
    expansionManager.scanExpansions();

    // 13.
    applyExpansionRuntimeBase();
    addChildComponent (expansionsPage);

    // 14. Right dock: comes with the dock panel.

    // 15. The button that re-opens the collapsed dock.
    showPropertiesButton.setButtonText ("Props");
    writeStartupLog ("showPropertiesButton setButtonText done");
    showPropertiesButton.onClick = [this]
    {
        rightPanelCollapsed = false;
        applyRightPanelVisibility();
        resized();
    };
    writeStartupLog ("showPropertiesButton onClick set");
    addChildComponent (showPropertiesButton);
    writeStartupLog ("addChildComponent(showPropertiesButton) done");

    // 16. Alignment toolbar: comes with the toolbar.
    // 17. Template drawer: comes with the drawer.
    // 18. Commands: come with the command manager.
    // 19. Menu bar: comes with the menus.
    // 20. Navigation bar: comes with the navigation.
    // 21. Top bar: comes with the top bar.
    // 22. Asset browser: comes with the browser.
    // 23. Bundled GUI library assets: come with the GUI library.
    // 24. GUI assets browser: comes with the browser.
    // 25. Sample browser: comes with the browser.
    // 26. FX asset panel: comes with the panel.

    // 27. Left panel drag bar and the button that re-opens the collapsed panel.
    leftResizeBar = std::make_unique<LeftPanelResizeBar> (*this);
    addChildComponent (*leftResizeBar);
    showAssetBrowserButton.setButtonText ("Show");
    showAssetBrowserButton.onClick = [this]
    {
        assetBrowserCollapsed = false;
        applyLeftPanelVisibility();
        resized();
    };
    writeStartupLog ("showAssetBrowserButton onClick set");
    addChildComponent (showAssetBrowserButton);
    writeStartupLog ("addChildComponent(showAssetBrowserButton) done");

    // 28.
    pageTitle.setFont (juce::Font (24.0f, juce::Font::bold));
    pageTitle.setJustificationType (juce::Justification::centred);
    addChildComponent (pageTitle);
    writeStartupLog ("pageTitle setup done");

    // 29. The editor pages, hidden until their page is shown; the mapping, FX and synth editors, the
    // home page and the settings panel come with their pages, in their places of this order.
    writeStartupLog ("addChildComponent(editors) begin");
    addChildComponent (*guiDesigner);
    writeStartupLog ("addChildComponent(editors) done");

    // 30.
    writeStartupLog ("setPage begin");
    setPage (homePageNumber);
    writeStartupLog ("setPage done");

    // 31.
    audioFormatManager.registerFormat (new juce::AiffAudioFormat(), false);
    audioFormatManager.registerFormat (new juce::WavAudioFormat(), false);
    state.addListener (this);
    writeStartupLog ("state.addListener done");

    // 32.
    setSize (1500, 900);
    startTimer (30);

    // 33. Tutorial mode's badge.
    // 34. Storage access: the desktop always grants it.
    // 35. Export services.
    exportManager = std::make_unique<ExportManager> ("OfflineUser");
    // 36.
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    ThemeManager::getInstance().addListener (this);
    ThemeManager::getInstance().setTheme (1);

    // 37. The delayed update check comes with the updater.

    setUpPreviewEffects();
    writeStartupLog ("MainComponent::MainComponent end");
}

MainComponent::~MainComponent()
{
    ThemeManager::getInstance().removeListener (this);
    stopTimer();

    if (audioModuleManager != nullptr)
        audioModuleManager->getSamplerProcessor().getInstrumentParameters().removeListener (this);

    saveAudioDeviceState();
    closeAudioDevices();

    // The canvas plays into the keyboard state and records into the undo manager.
    guiDesigner = nullptr;

    state.removeListener (this);
    samplePreview.onProcessPreviewBlock = nullptr;
    previewEffects = nullptr;
    outputSpectrum = nullptr;
    audioModuleManager = nullptr;

    KUndoManager::deleteInstance();

    tooltipWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::exportPlugin()
{
    // The designer canvas paints itself into this picture once it exists; until then it is empty.
    juce::Image screenshot;

    exportManager->showSettingsWindow (this, state, screenshot);
}

bool MainComponent::loadPluginIntoPlayground (const juce::File& plugin, juce::String& error)
{
    if (! plugin.exists())
    {
        error = "Plugin file not found: " + plugin.getFullPathName();
        return false;
    }

    setPage (playgroundPage);
    playgroundEngine->unloadPlugin();
    return playgroundEngine->loadPlugin (plugin, error);
}

//==============================================================================
void MainComponent::timerCallback()
{
    bool expected = true;
    if (loadProjectFlag.compare_exchange_strong (expected, false))
    {
        writeProjectOpenTrace ("timerCallback consuming loadProjectFlag");
        reloadSampler();
    }
}

void MainComponent::themeChanged()
{
    const bool dark = ThemeManager::getInstance().currentTheme == 1;
    if (dark == darkMode)
        return;

    darkMode = dark;
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    repaint();
}

void MainComponent::selectedPresetChanged (int)
{
    if (samplerReloadInProgress.load())
        return;

    repaint();
}

//==============================================================================
bool MainComponent::isInsideTreeOfType (juce::ValueTree node, const juce::Identifier& type)
{
    for (; node.isValid(); node = node.getParent())
        if (node.hasType (type))
            return true;

    return false;
}

void MainComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (! isInsideTreeOfType (tree, IDs::INSTRUMENT))
        return;

    appParameters.projectDirty = true;
    appParameters.updateWindowTitle();
}

// The designer follows the engine's selected preset once it exists; nothing else to do here.
void MainComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) {}

void MainComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) {}
