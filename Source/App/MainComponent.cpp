/*
 * Assembles the main window's content and connects its parts: audio host, engine, editor pages,
 * browsers, dock, navigation and commands. The constructor creates them in a numbered order and
 * the destructor takes them down in an order of its own; both follow which object holds a pointer
 * into which. Control travels through callbacks that capture this component and read its members
 * when called, so a replaced object is found without rewiring. Tree changes come in as listener
 * calls and lead to the dirty flag and the window title, preset changes to the designer and the
 * dock. Many methods hand their work to a collaborator.
 */
#include "App/MainComponent.h"

#include "App/MainCommands.h"
#include "App/ProjectEdits.h"
#include "App/StartupLog.h"
#include "App/TutorialMode.h"
#include "Assets/GuiAssetFolders.h"
#include "Assets/ProfessionalProjectTemplates.h"
#include "Canvas/SelectionAlignment.h"
#include "Common/Services/ProjectFiles.h"
#include "Playground/OneShotMaker.h"
#include "SynthEditor/LayerBrowser.h"
#include "SynthEditor/MacroBuilderComponent.h"

#include <FontData.h>

#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/PresetParameters.h>

namespace
{
// The designer's linked controls show and drive the preset the engine plays, so they follow
// every change of the selection, whichever page or undo step made it. Only the instrument's own
// preset children can change it; the canvas's many child writes cannot.
bool mainComponentIsInstrumentPreset (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    // Both types have to match. A child added to a preset gives false, because the parent is then
    // the preset and not the instrument.
    return parent.hasType (IDs::INSTRUMENT) && child.hasType (IDs::PRESET);
}

// Does nothing until both designer and engine exist, which matters because the listener that calls
// it is registered before the designer is made. A null selected preset is passed on as null.
void mainComponentFollowSelectedPreset (GUIDesigner* designer, AudioModuleManager* engine)
{
    if (designer != nullptr && engine != nullptr)
        designer->setPresetParameters (
            engine->getSamplerProcessor().getInstrumentParameters().getSelectedPreset());
}
} // namespace

/*
    The construction sequence, numbered in the order of creation. Each step writes its start-up
    trace lines as it runs, so the trace follows this order.
*/
MainComponent::MainComponent (juce::ValueTree projectState, juce::DocumentWindow* mainWindow,
                              AppDialogs& dialogsToUse)
    : state (projectState)
    , appParameters (mainWindow)
    , dialogs (dialogsToUse)
{
    // One context for every collaborator; its members look the objects up when called.
    const auto context = makeProgramContext();
    mainDialogs = std::make_unique<MainDialogs> (context);
    // The callback lets the loader raise projectJustLoaded without knowing this component; other
    // collaborators read the same flag through the context's isProjectJustLoaded.
    templateLoader = std::make_unique<ProjectTemplateLoader> (context, [this] { projectJustLoaded = true; });
    missingMediaCheck = std::make_unique<MissingMediaCheck> (makeMissingMediaHooks(), dialogs);

    // The key mappings listen on this component: it takes the focus whenever nothing in it has it.
    setWantsKeyboardFocus (true);

    // 1. Look-and-feel and tooltips.
    setLookAndFeel (&lookAndFeel);
    // JUCE keeps just a pointer to this member as the process-wide default, so the destructor has
    // to reset it before the member goes.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // The tooltip window is a child of this component and shows a tip after the mouse has rested
    // for 700 ms.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    // 2. The embedded Roboto Regular is the default typeface, whatever fonts the system has.
    lookAndFeel.setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (
        FontData::RobotoRegular_ttf, FontData::RobotoRegular_ttfSize));

    // 3. Devices, with the preferences of the last run, and the host that plays through them.
    createAudioHost();
    openAudioDevices();

    // 4. The engine over the project's instrument.
    audioModuleManager = std::make_unique<AudioModuleManager> (state.getChildWithName (IDs::INSTRUMENT));
    // Registered before step 6, so a preset made there may already call selectedPresetChanged
    // while the designer and the dock are still null. The null checks on that path exist for this.
    audioModuleManager->getSamplerProcessor().getInstrumentParameters().addListener (this);
    // The host gets its engine before it is added as an audio callback in step 5, so the first
    // block it is asked for already has an engine to play.
    audioHost->setEngine (audioModuleManager.get());
    // Reads a tap that belongs to the engine's visual EQ. It therefore has to be destroyed before
    // the engine, as the destructor does.
    outputSpectrum = std::make_unique<EngineOutputSpectrum> (
        audioModuleManager->getEffectsProcessor().getVisualEQ().getPostTap());

    // 5. Audio and MIDI callbacks.
    deviceManager.addAudioCallback (audioHost.get());
    registerMidiInputs();

    // 6. A preset to play when the instrument has none.
    writeStartupLog ("createDefaultPreset begin");
    {
        auto& sampler = audioModuleManager->getSamplerProcessor();
        if (sampler.getInstrumentParameters().getSelectedPreset() == nullptr)
        {
            // A bare instrument node without children. juce::ValueTree is a handle to shared data,
            // so the sampler and the effects are given the same node, not two separate ones.
            const juce::ValueTree emptyInstrument (IDs::INSTRUMENT);
            sampler.loadPreset (emptyInstrument);
            audioModuleManager->getEffectsProcessor().setInstrumentState (emptyInstrument);

            // Looked up again, since the first lookup gave null and loadPreset may have created a
            // preset in the meantime. If there is still none, no layer is added and start-up goes
            // on.
            if (auto* preset = sampler.getInstrumentParameters().getSelectedPreset())
                preset->addLayer();
        }
    }
    writeStartupLog ("createDefaultPreset done");

    // 7. Built-in project templates, rewritten at every start; none is loaded into the project.
    writeStartupLog ("ensureProfessionalTemplates begin");
    ensureProfessionalTemplates ([] (const juce::String& line) { writeStartupLog (line); });
    writeStartupLog ("ensureProfessionalTemplates done");
    writeStartupLog ("Default state kept blank; no synth template auto-loaded");

    // 8.
    autoLoadMostRecentProject();

    // 9. Settings panel, GUI designer, mapping, FX and synth editors.
    settingsPanel = std::make_unique<SettingsPanel> (deviceManager);
    // Built on the state and the instrument as step 8 leaves them. The keyboard state passed here
    // is the one the mapping editor and the playground also get, so the three share their notes.
    guiDesigner = std::make_unique<GUIDesigner> (
        state, audioModuleManager->getSamplerProcessor().getInstrumentParameters(), false, keyboardState);
    // Made before the dock, which shows it on its Layers page (step 14).
    layerManager = std::make_unique<LayerManager> (state, guiDesigner->getGUIView(), dialogs);
    guiDesigner->getPresetManager().setDialogs (&dialogs);
    // Selection changes made before this point could not reach a designer that did not exist, so
    // the current preset is handed over once by hand. Later changes arrive through the listeners.
    guiDesigner->setPresetParameters (
        audioModuleManager->getSamplerProcessor().getInstrumentParameters().getSelectedPreset());
    createMappingEditor();
    // Needs the designer made above, because both editors are constructed with a pointer to it.
    createFXAndSynthEditors();
    // Has to exist before steps 10 and 14, where the canvas, home page and dock callbacks are
    // wired through it without a null check.
    callbackWiring = std::make_unique<DesignerCallbackWiring> (context);
    MacroBuilderComponent::installAsMacroEditor (dialogs);
    connectModeController = std::make_unique<ConnectModeController> (context);
    // 10. Designer callbacks, home page and its callbacks. The value routes first, as the canvas's
    // value callbacks enter them.
    {
        // The routes look up engine, designer and synth editor at the time of the call. When one
        // of them is replaced, the router keeps working and needs no new routes.
        ControlValueRouter::Context routes;
        routes.engine = [this] { return audioModuleManager.get(); };
        routes.designer = [this] { return guiDesigner.get(); };
        routes.markModified = [this] { markProjectModified(); };
        routes.runWithEngineHeld = [this] (const std::function<void()>& action)
        { runWithEngineHeld (action); };
        routes.selectPresetByIndex = [this] (int index) { selectPresetByIndex (index); };
        routes.readConnection = [this] (const juce::String& linkID)
        {
            // Without a synth editor the caller gets a default-constructed connection, so it has a
            // value to inspect in either case.
            if (synthEditor == nullptr)
                return ParameterConnection{};

            return synthEditor->getConnectionManager().readParameterConnection (linkID);
        };
        routes.setLayerModuleParameter = [this] (int layer, const juce::String& parameterID, float value,
                                                 const juce::String& moduleInstanceID)
        {
            // False when there is no synth editor; the && then skips the call. Otherwise the
            // result is the editor's own answer.
            return synthEditor != nullptr &&
                   synthEditor->setLayerModuleParameter (layer, parameterID, value, moduleInstanceID);
        };
        valueRouter = std::make_unique<ControlValueRouter> (std::move (routes));
    }
    wireGUIViewCallbacks();
    homePage = std::make_unique<HomePage>();
    wireHomePageCallbacks();
    // 11. Playground and marketplace.
    playgroundEngine = std::make_unique<PlaygroundEngine>();
    // Audio callbacks have been registered since step 5, so the host is given this engine only
    // once it is fully constructed.
    audioHost->setPlaygroundEngine (playgroundEngine.get());
    playground = std::make_unique<Playground> (*playgroundEngine, keyboardState, dialogs);
    // addChildComponent, unlike addAndMakeVisible, leaves the visibility alone, so the page stays
    // hidden until it is shown explicitly.
    addChildComponent (*playground);
    playground->getOneShotMaker().onSendToSampleEditor = [this] (const juce::Array<juce::File>& files)
    {
        // An empty list must neither switch the page nor mark the project as modified, so it is
        // turned away before anything else happens.
        if (files.isEmpty() || mappingEditor == nullptr)
            return;
        setPage (sampleEditorPage);
        mappingEditor->importFiles (files);
        markProjectModified();
    };
    // The folder and the error text are passed as non-const references, through which the function
    // can hand details back beside its return value.
    playground->getOneShotMaker().onAddCapturesToExpansion =
        [this] (const juce::String& name, const std::vector<Playground::OneShotCapture>& captures,
                juce::File& folder, juce::String& error)
    { return createRuntimeExpansionFromCaptures (name, captures, folder, error); };
    marketplace = std::make_unique<Marketplace>();
    addChildComponent (*marketplace);

    // 12. Installed expansions.
    expansionManager.setExpansionsFolder (getExpansionsFolder ("Kavrino", {}));
    // The folder has to be set before the scan, and the scan comes before the browser that is
    // constructed on this manager.
    expansionManager.scanExpansions();
    {
        // The import works through these functions instead of holding this component. The
        // instrument hook gives null when there is no engine, which the import has to expect.
        ExpansionProjectImport::Hooks hooks;
        hooks.state = [this]() -> juce::ValueTree& { return state; };
        hooks.instrument = [this]() -> InstrumentParameters*
        {
            return audioModuleManager != nullptr
                       ? &audioModuleManager->getSamplerProcessor().getInstrumentParameters()
                       : nullptr;
        };
        hooks.markProjectModified = [this] { markProjectModified(); };
        hooks.reloadSampler = [this] { reloadSampler(); };
        expansionImport = std::make_unique<ExpansionProjectImport> (std::move (hooks));
    }
    expansionBrowser = std::make_unique<ExpansionBrowser> (
        expansionManager, audioModuleManager->getSamplerProcessor().getInstrumentParameters());
    expansionBrowser->setDialogs (&dialogs);
    // The argument is not needed: choosing any expansion leaves the runtime state it applied.
    expansionBrowser->onExpansionSelected = [this] (Expansion*) { leaveExpansionRuntime(); };
    expansionBrowser->onImportIntoProject = [this] (Expansion* expansion, bool includeSkin)
    { importExpansionAndReport (expansion, includeSkin); };

    // 13.
    applyExpansionRuntimeBase();
    // The browser is visible inside its page while the page itself starts hidden, so showing the
    // page is enough to show both.
    expansionsPage.addAndMakeVisible (*expansionBrowser);
    addChildComponent (expansionsPage);

    // 14. Right dock, with the engine, the synth editor's second layer browser and the layer manager.
    createRightDockPanel();
    writeStartupLog ("RightDockPanel onToggleVisibility set");
    writeStartupLog ("addAndMakeVisible(rightDockPanel) begin");
    addAndMakeVisible (*rightDockPanel);
    writeStartupLog ("addAndMakeVisible(rightDockPanel) done");

    // 15. The button that re-opens the collapsed dock.
    showPropertiesButton.setButtonText ("Props");
    writeStartupLog ("showPropertiesButton setButtonText done");
    showPropertiesButton.onClick = [this]
    {
        // The two calls below take no argument, so the flag carries the new state to them and has
        // to be set first. The handlers that collapse or re-open the left panel keep the same
        // order.
        rightPanelCollapsed = false;
        applyRightPanelVisibility();
        resized();
    };
    writeStartupLog ("showPropertiesButton onClick set");
    addChildComponent (showPropertiesButton);
    writeStartupLog ("addChildComponent(showPropertiesButton) done");

    // 16.
    writeStartupLog ("AlignmentToolbar ctor begin");
    alignmentToolbar = std::make_unique<AlignmentToolbar>();
    writeStartupLog ("AlignmentToolbar ctor done");
    alignmentToolbar->onAction = [this] (AlignmentToolbar::ActionType action)
    { alignSelectedComponents (action); };
    writeStartupLog ("AlignmentToolbar onAction set");
    addChildComponent (*alignmentToolbar);
    writeStartupLog ("addChildComponent(alignmentToolbar) done");
    // 17. Template drawer.
    writeStartupLog ("TemplateDrawer ctor begin");
    templateDrawer = std::make_unique<TemplateDrawer>();
    writeStartupLog ("TemplateDrawer ctor done");
    templateDrawer->onExpandedChanged = [this] (bool) { resized(); };
    writeStartupLog ("TemplateDrawer onExpandedChanged set");
    // A static slot shared by the whole process: assigning it replaces the function it held. The
    // lambda captures this component, so the destructor has to empty the slot again.
    TemplateBrowser::onTemplatesChanged = [this]
    {
        if (templateDrawer != nullptr)
            templateDrawer->getBrowser().refreshTemplateList();
    };
    writeStartupLog ("TemplateBrowser::onTemplatesChanged set");
    templateDrawer->getBrowser().setDialogs (&dialogs);
    addChildComponent (*templateDrawer);
    writeStartupLog ("addChildComponent(templateDrawer) done");
    // 18. Commands and their keys.
    commands = std::make_unique<MainCommands> (context);
    // Must come before createMenuBar, because the menu model is constructed with a reference to
    // the command manager.
    commands->createCommandManager();
    // 19. Menu bar.
    commands->createMenuBar();
    // 20.
    createNavigation();
    // 21.
    createTopBar();
    // 22.
    writeStartupLog ("AssetBrowser ctor begin");
    assetBrowser = std::make_unique<AssetBrowser> (false);
    writeStartupLog ("AssetBrowser ctor done");
    assetBrowser->onToggleVisibility = [this]
    {
        assetBrowserCollapsed = true;
        applyLeftPanelVisibility();
        resized();
    };
    writeStartupLog ("AssetBrowser onToggleVisibility set");
    addChildComponent (*assetBrowser);
    writeStartupLog ("addChildComponent(assetBrowser) done");
    // 23.
    writeStartupLog ("ensureBundledGuiLibraryAssets begin");
    // Placed before step 24, so the bundled assets have been dealt with by the time the GUI assets
    // browser is constructed.
    ensureBundledGuiLibraryAssets();
    writeStartupLog ("ensureBundledGuiLibraryAssets done");
    // 24.
    writeStartupLog ("GuiAssetsBrowser ctor begin");
    guiAssetsBrowser = std::make_unique<GuiAssetsBrowser>();
    guiAssetsBrowser->setDialogs (&dialogs);
    // The address is logged as a decimal number. std::uintptr_t can hold a pointer on any
    // platform, and the cast to 64 bits picks one definite juce::String constructor.
    writeStartupLog ("GuiAssetsBrowser ctor done, ptr=" +
                     juce::String ((juce::uint64) reinterpret_cast<std::uintptr_t> (guiAssetsBrowser.get())));
    // 25. Sample browser; the asset browser shows it on the Sample Editor page.
    writeStartupLog ("SampleBrowser ctor begin");
    sampleBrowser = std::make_unique<SampleBrowser>();
    writeStartupLog ("SampleBrowser ctor done");
    sampleBrowser->setDialogs (&dialogs);
    // The mapping editor is replaced by every sampler reload, so it is looked up each time.
    sampleBrowser->onSamplesImported = [this] (const juce::Array<juce::File>& files)
    {
        if (mappingEditor != nullptr)
            mappingEditor->importFiles (files);
    };
    sampleBrowser->onPreviewFile = [this] (const juce::File& file) { samplePreview.play (file); };
    sampleBrowser->onStopPreview = [this] { samplePreview.stop(); };
    writeStartupLog ("SampleBrowser onSamplesImported set");
    // 26. FX asset panel; the asset browser shows it on the FX Editor page.
    writeStartupLog ("FXAssetPanel ctor begin");
    fxAssetPanel = std::make_unique<FXAssetPanel>();
    // Takes the same path as the context's loadFXTemplate, so a template picked in the panel and
    // one picked through the context end in the same loader.
    fxAssetPanel->onTemplateSelected = [this] (const juce::String& name) { loadFXTemplate (name); };
    fxAssetPanel->loopPreviewBar.onLoopDropped = [this] (const juce::File& loop)
    { startFXLoopPreview (loop); };
    fxAssetPanel->loopPreviewBar.onPlay = [this] { replayFXLoopPreview(); };
    fxAssetPanel->loopPreviewBar.onStop = [this] { stopFXLoopPreview(); };
    writeStartupLog ("FXAssetPanel ctor done");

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

    // 29. The editor pages, hidden until their page is shown.
    writeStartupLog ("addChildComponent(editors) begin");
    // This adds the mapping editor that exists now. An editor made later by a sampler reload is a
    // new component and has to be added as a child again.
    addChildComponent (*mappingEditor);
    addChildComponent (*fxEditor);
    addChildComponent (*synthEditor);
    addChildComponent (*guiDesigner);
    addChildComponent (*homePage);
    addChildComponent (*settingsPanel);
    writeStartupLog ("addChildComponent(editors) done");

    // 30.
    writeStartupLog ("setPage begin");
    // The pages must have been created and added as children by now, since the call picks the one
    // to show.
    setPage (homePageNumber);
    writeStartupLog ("setPage done");

    // 31.
    audioFormatManager.registerFormat (new juce::AiffAudioFormat(), false);
    audioFormatManager.registerFormat (new juce::WavAudioFormat(), false);
    // Attached this late so that tree writes of the earlier steps, such as the default preset and
    // its layer, do not mark the project as modified through the tree callbacks.
    state.addListener (this);
    writeStartupLog ("state.addListener done");

    // 32.
    setSize (1500, 900);
    // The timer polls loadProjectFlag every 30 ms, so a reload requested through the context
    // starts about one tick later, on the message thread.
    startTimer (30);

    // 33. Tutorial mode's badge, placed when the mode is on.
    TutorialModeManager::getInstance().attach (this);
    // 34. Storage access: the desktop always grants it.
    // 35. Export services.
    exportManager = std::make_unique<ExportManager> ("OfflineUser");
    // Passes the playground's answer back to the export: true means that loading has started,
    // false comes with a reason in error.
    exportManager->onInstalled = [this] (const juce::File& plugin, juce::String& error)
    { return loadPluginIntoPlayground (plugin, error); };
    // 36.
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    // Added before setTheme, so a notification sent by that call already reaches themeChanged. The
    // value 1 is the one themeChanged takes as dark.
    ThemeManager::getInstance().addListener (this);
    ThemeManager::getInstance().setTheme (1);

    // 37. The delayed update check, silent.
    updateController = std::make_unique<AppUpdateController> (*this, dialogs);
    // The callback may fire after the window has closed, 8 seconds being a long time at start-up.
    // The SafePointer becomes null when the component is deleted, which turns the late call into
    // nothing.
    juce::Timer::callAfterDelay (8000,
                                 [safe = juce::Component::SafePointer<MainComponent> (this)]
                                 {
                                     if (safe != nullptr)
                                         safe->checkForUpdates (true);
                                 });

    setUpPreviewEffects();
    writeStartupLog ("MainComponent::MainComponent end");
}

MainComponent::~MainComponent()
{
    // Detaches only if the manager is still attached to this component, so a different component
    // attached since then keeps its badge.
    if (TutorialModeManager::getInstance().getAttachedComponent() == this)
        TutorialModeManager::getInstance().detach();

    // The theme manager is a singleton reached from elsewhere too, so it must not keep a pointer
    // to this component once the teardown has begun.
    ThemeManager::getInstance().removeListener (this);
    // Stopped before the members go, because a tick could otherwise start a sampler reload in the
    // middle of the teardown.
    stopTimer();
    MacroBuilderComponent::uninstallMacroEditor();

    // The alert and the about box still open go without answers.
    mainDialogs = nullptr;

    // Preset changes must not reach selectedPresetChanged from here on, as the objects it
    // refreshes are about to be destroyed. The engine still has to exist for this call.
    if (audioModuleManager != nullptr)
        audioModuleManager->getSamplerProcessor().getInstrumentParameters().removeListener (this);

    // Saved before the next line closes the devices, while there is still an open setup to
    // describe.
    saveAudioDeviceState();
    // Comes before the pages and the engine are destroyed, because the host's audio callback plays
    // through that engine.
    closeAudioDevices();

    // The pages hold the designer; the canvas plays into the keyboard state and records into
    // the undo manager.
    rightDockPanel = nullptr;
    // Constructed with the engine's instrument parameters, so it has to go before the engine.
    expansionBrowser = nullptr;
    alignmentToolbar = nullptr;
    // The process-wide slot must not outlive the drawer it refreshes.
    TemplateBrowser::onTemplatesChanged = nullptr;
    templateDrawer = nullptr;
    // The panel only shows its content; the contents go after it.
    assetBrowser = nullptr;
    guiAssetsBrowser = nullptr;
    fxAssetPanel = nullptr;
    sampleBrowser = nullptr;
    // The dock was given a pointer to a layer browser inside this editor, hence the dock went
    // first. This editor and the FX editor in turn hold a pointer to the designer and so go before
    // it.
    synthEditor = nullptr;
    fxEditor = nullptr;
    mappingEditor = nullptr;
    // Made from the designer's canvas and shown by the dock, so its place is after the dock and
    // before the designer.
    layerManager = nullptr;
    navigation = nullptr;
    topBar = nullptr;
    guiDesigner = nullptr;

    // Until this line a tree change can still call the listener methods. Those check the designer
    // for null but use audioHost unchecked, so the host has to outlast this registration.
    state.removeListener (this);
    audioHost->releasePreviewEffects();
    outputSpectrum = nullptr;
    // The host keeps a pointer to the engine, which is cleared before the engine is deleted.
    audioHost->setEngine (nullptr);
    audioModuleManager = nullptr;

    KUndoManager::deleteInstance();

    // The menu bar, its model and the command manager.
    commands = nullptr;

    tooltipWindow = nullptr;
    // With null, JUCE falls back to a look-and-feel of its own, so components drawn later do not
    // use the member that dies with this object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
ProgramContext MainComponent::makeProgramContext()
{
    // The context holds functions instead of pointers. That makes it usable before most members
    // exist, and it still finds the right object after a replacement. The price is that the
    // getters with .get() may return null at any call, and that no copy of the context may be used
    // once this component is gone.
    ProgramContext context;

    // The return type is written out because a lambda would otherwise deduce a plain value type
    // and try to copy the component. The other reference getters do the same.
    context.component = [this]() -> juce::Component& { return *this; };
    context.commandTarget = [this]() -> juce::ApplicationCommandTarget& { return *this; };
    // Lets the owner of the command manager create the menu model without knowing its class; this
    // component supplies itself as the model's owner.
    context.createMenuModel = [this] (juce::ApplicationCommandManager& manager)
    { return std::unique_ptr<juce::MenuBarModel> (std::make_unique<MainMenuModel> (*this, manager)); };

    context.guiDesigner = [this] { return guiDesigner.get(); };
    context.mappingEditor = [this] { return mappingEditor.get(); };
    context.fxEditor = [this] { return fxEditor.get(); };
    context.synthEditor = [this] { return synthEditor.get(); };
    context.rightDockPanel = [this] { return rightDockPanel.get(); };
    context.homePage = [this] { return homePage.get(); };
    context.valueRouter = [this] { return valueRouter.get(); };
    context.connectModeController = [this] { return connectModeController.get(); };
    context.exportManager = [this] { return exportManager.get(); };
    context.sendFXChainToPlayground = [this] (const juce::ValueTree& chain, const juce::String& name,
                                              bool flag) { sendFXChainToPlayground (chain, name, flag); };

    context.engine = [this] { return audioModuleManager.get(); };
    context.state = [this]() -> juce::ValueTree& { return state; };
    context.appParameters = [this]() -> KavrinoAppParameters& { return appParameters; };
    context.dialogs = [this]() -> AppDialogs& { return dialogs; };

    context.currentPage = [this] { return currentPage; };
    context.setPage = [this] (int page) { setPage (page); };
    context.isProjectJustLoaded = [this] { return projectJustLoaded; };
    context.isSamplerReloadInProgress = [this] { return isSamplerReloadInProgress(); };
    // Just sets the flag. The reload it asks for is done by timerCallback, so the caller returns
    // before anything has been reloaded.
    context.setLoadProjectFlag = [this] (bool load) { loadProjectFlag = load; };
    context.isDarkMode = [this] { return darkMode; };
    // Stores the flag and nothing more. The background colour and the repaint belong to
    // themeChanged, which returns early when the flag already matches the theme.
    context.setDarkModeFlag = [this] (bool dark) { darkMode = dark; };
    context.isTutorialMode = [this] { return tutorialMode; };
    context.setTutorialModeFlag = [this] (bool on) { tutorialMode = on; };
    context.isRightPanelCollapsed = [this] { return rightPanelCollapsed; };
    context.setRightPanelCollapsed = [this] (bool collapsed) { rightPanelCollapsed = collapsed; };
    context.applyRightPanelVisibility = [this] { applyRightPanelVisibility(); };
    context.toggleLeftPanel = [this]
    {
        // Without an asset browser the flag keeps its value, so a toggle that comes too early is
        // dropped and not remembered.
        if (assetBrowser == nullptr)
            return;

        assetBrowserCollapsed = ! assetBrowserCollapsed;
        applyLeftPanelVisibility();
        resized();
    };

    context.runWithEngineHeld = [this] (const std::function<void()>& rebind) { runWithEngineHeld (rebind); };
    context.setUpPreviewEffects = [this] { setUpPreviewEffects(); };
    context.setEngineMode = [this] (int mode) { setEngineMode (mode); };
    context.audioDebugInfo = [this] { return getAudioDebugInfo(); };

    context.markProjectModified = [this] { markProjectModified(); };
    context.reloadSampler = [this] { reloadSampler(); };
    context.loadProject = [this] { loadProject(); };
    context.loadProjectFromFile = [this] (const juce::String& fullPath) { loadProjectFromFile (fullPath); };
    context.saveProject = [this] { saveProject(); };
    context.saveProjectAs = [this] { saveProjectAs(); };
    context.saveProjectAsTemplate = [this] { saveProjectAsTemplate(); };
    context.createNewProject = [this] { createNewProject(); };
    context.resetToUntitledProject = [this] { resetToUntitledProject(); };
    // The action is moved along, because a std::function may own captured data that need not be
    // copied.
    context.runAfterSaveQuestion = [this] (std::function<void()> action)
    { runAfterSaveQuestion (std::move (action)); };
    context.newProjectFromTemplate = [this] { newProjectFromTemplate(); };
    context.createOpenFileFunction = [this] (const juce::String& fullPath)
    { return createOpenFileFunction (fullPath); };
    context.loadFXTemplate = [this] (const juce::String& templateName) { loadFXTemplate (templateName); };
    context.checkForUpdates = [this] (bool silent) { checkForUpdates (silent); };

    context.launchAbout = [this] { launchAbout(); };
    context.launchClearGUIMessage = [this] { launchClearGUIMessage(); };
    context.launchImportFontDialog = [this] { launchImportFontDialog(); };
    context.launchImportEULADialog = [this] { launchImportEULADialog(); };

    return context;
}

//==============================================================================
void MainComponent::createMappingEditor()
{
    // Since a sampler reload replaces the editor, everything an editor needs from this component
    // is set here: look-and-feel, callbacks, dialogs. A callback added elsewhere would be lost
    // with the old editor. Adding the new one as a child is left to the caller.
    auto& instrument = audioModuleManager->getSamplerProcessor().getInstrumentParameters();

    mappingEditor = std::make_unique<MappingEditor> (instrument, keyboardState);
    mappingEditor->setLookAndFeel (&lookAndFeel);
    // The text is held by this component, so an editor built later starts with it instead of
    // starting blank.
    mappingEditor->midiMonitorText = midiMonitorText;
    mappingEditor->setEngineMode = [this] (int mode) { setEngineMode (mode); };
    mappingEditor->reloadEngineSamples = [this] { reloadEngineSamples(); };
    mappingEditor->playSamplePreview = [this] (const juce::File& file) { samplePreview.play (file); };
    mappingEditor->stopSamplePreview = [this] { samplePreview.stop(); };
    mappingEditor->setDialogs (&dialogs);
}

void MainComponent::createFXAndSynthEditors()
{
    // The reference points into the engine, so both editors depend on the engine as well as on the
    // designer and have to be destroyed before either.
    auto& instrument = audioModuleManager->getSamplerProcessor().getInstrumentParameters();

    fxEditor = std::make_unique<FXEditor> (instrument, guiDesigner.get());
    fxEditor->setLookAndFeel (&lookAndFeel);
    synthEditor = std::make_unique<SynthEditor> (instrument, guiDesigner.get());
    synthEditor->setLookAndFeel (&lookAndFeel);
}

void MainComponent::createRightDockPanel()
{
    rightDockPanel = std::make_unique<RightDockPanel>();
    rightDockPanel->setLookAndFeel (&lookAndFeel);
    rightDockPanel->setAudioModuleManager (audioModuleManager.get());
    // This browser belongs to the synth editor and the layer manager to this component; the dock
    // gets plain pointers to both and must be gone before them.
    rightDockPanel->setLayerBrowser (synthEditor != nullptr ? &synthEditor->getDockLayerBrowser() : nullptr);
    rightDockPanel->setLayerManager (layerManager.get());

    if (auto* preset =
            audioModuleManager != nullptr
                ? audioModuleManager->getSamplerProcessor().getInstrumentParameters().getSelectedPreset()
                : nullptr)
    {
        // The synth and FX sides get the same preset tree. selectedPresetChanged hands both over
        // again when the selection changes; with no preset selected here, the dock starts without
        // a state.
        rightDockPanel->setSynthState (preset->getState());
        rightDockPanel->setFXState (preset->getState());
    }

    // Goes through callbackWiring, so the dock can be created only after step 9.
    wireRightDockPanelCallbacks();

    rightDockPanel->onToggleVisibility = [this]
    {
        rightPanelCollapsed = true;
        applyRightPanelVisibility();
        resized();
    };
    // Its width follows its collapsed state.
    rightDockPanel->onCollapsedChanged = [this] { resized(); };
}

void MainComponent::createNavigation()
{
    writeStartupLog ("AppNavigation ctor begin");
    navigation = std::make_unique<AppNavigation>();
    writeStartupLog ("AppNavigation ctor done");

    // The enum value is cast straight to a page number, so the navigation's Page values have to
    // agree with the numbers setPage understands.
    navigation->onPageSelected = [this] (AppNavigation::Page page) { setPage ((int) page); };
    // Neither this handler nor the outlines one below checks for null, as step 9 has created both
    // collaborators before the bar exists.
    navigation->onConnectArmChanged = [this] (bool armed)
    { connectModeController->handleNavigationConnectToggle (armed); };
    navigation->onShowOutlinesChanged = [this] (bool on)
    { callbackWiring->handleNavigationOutlinesToggle (on); };
    navigation->onTestModeChanged = [this] (bool on) { handleNavigationTestToggle (on); };

    // The page and connection code switch the bar's buttons without being told back.
    callbackWiring->selectNavigationButton = [this] (int buttonIndex)
    {
        if (navigation != nullptr)
            navigation->selectPageButton (buttonIndex);
    };
    connectModeController->releaseNavigationConnectButton = [this]
    {
        // dontSendNotification switches the button off without telling its listeners. A
        // notification would come back as a user's toggle and run the connect handling a second
        // time.
        if (navigation != nullptr)
            navigation->getConnectButton().setToggleState (false, juce::dontSendNotification);
    };
    writeStartupLog ("AppNavigation callbacks set");

    writeStartupLog ("addAndMakeVisible(navigation) begin");
    addAndMakeVisible (*navigation);
    writeStartupLog ("addAndMakeVisible(navigation) done");
}

void MainComponent::createTopBar()
{
    writeStartupLog ("AppTopBar ctor begin");
    topBar = std::make_unique<AppTopBar>();
    writeStartupLog ("AppTopBar ctor done");

    topBar->onNewProject = [this] { createNewProject(); };
    topBar->onOpenProject = [this] { loadProject(); };
    topBar->onSaveProject = [this] { saveProject(); };
    topBar->onExportPlugin = [this] { exportPlugin(); };
    topBar->onOpenExportDialog = [this] { launchExportDialogWindow (*this); };
    writeStartupLog ("AppTopBar callbacks set");

    addAndMakeVisible (*topBar);
    writeStartupLog ("addAndMakeVisible(topBar) done");
}

void MainComponent::markProjectModified()
{
    // The flag is set before the title is refreshed, since updateWindowTitle takes no argument and
    // has to find the new state in appParameters. Calling this for an already modified project
    // leaves the flag as it is.
    appParameters.projectDirty = true;
    appParameters.updateWindowTitle();
}

void MainComponent::wireGUIViewCallbacks()
{
    // The first call comes in step 10, before step 20 creates the bar, so the outline part below
    // is skipped then. A call for a canvas rebuilt later finds the bar and takes over its toggle
    // state.
    callbackWiring->wireGUIViewCallbacks();

    // A rebuilt canvas starts with outlines on; it follows the bar's toggle instead.
    if (navigation != nullptr)
        callbackWiring->handleNavigationOutlinesToggle (navigation->getOutlinesButton().getToggleState());
}

void MainComponent::wireHomePageCallbacks() { callbackWiring->wireHomePageCallbacks(); }
void MainComponent::wireRightDockPanelCallbacks() { callbackWiring->wireRightDockPanelCallbacks(); }

void MainComponent::loadDrumPadSampleFile (const juce::File& file, int rootNote)
{
    callbackWiring->loadDrumPadSampleFile (file, rootNote);
}

void MainComponent::selectPresetByIndex (int index) { callbackWiring->selectPresetByIndex (index); }
void MainComponent::showEditorPageFromDock (int type) { callbackWiring->showEditorPageFromDock (type); }
void MainComponent::handleNavigationTestToggle (bool on) { callbackWiring->handleNavigationTestToggle (on); }

void MainComponent::connectParameterToPendingControl (const juce::String& parameterID)
{
    connectModeController->connectParameterToPendingControl (parameterID);
}

void MainComponent::addModuleConnectionForPendingControl (const juce::String& parameterID,
                                                          const juce::String& layer,
                                                          const juce::String& moduleInstanceID)
{
    connectModeController->addModuleConnectionForPendingControl (parameterID, layer, moduleInstanceID);
}

void MainComponent::handleConnectModeChanged (bool armed, RightDockPanel::ConnectMode target)
{
    connectModeController->handleConnectModeChanged (armed, target);
}

//==============================================================================
bool MainComponent::loadPluginIntoPlayground (const juce::File& plugin, juce::String& error)
{
    // exists() is true for folders as well as files, which matters because some plugin formats are
    // bundles, that is, folders. A check for plain files would turn those away.
    if (! plugin.exists())
    {
        error = "Plugin file not found: " + plugin.getFullPathName();
        return false;
    }

    // The page is switched before loading starts, so it stays in front even when the start fails.
    // A missing file, in contrast, leaves the current page alone. The value returned below tells
    // whether loading has started, not whether the plugin works.
    setPage (playgroundPage);
    // The probe runs off the message thread; the page shows the outcome.
    return playground->startLoadingPluginFile (plugin, error);
}

void MainComponent::sendFXChainToPlayground (const juce::ValueTree&, const juce::String&, bool) {}

//==============================================================================
void MainComponent::timerCallback()
{
    // The exchange tests and clears the flag in one atomic step. Two requests between two ticks
    // give a single reload, and a request made after the exchange stays set for the next tick.
    // expected is set anew at each tick, because a failed exchange overwrites it with the flag's
    // actual value.
    bool expected = true;
    if (loadProjectFlag.compare_exchange_strong (expected, false))
    {
        writeProjectOpenTrace ("timerCallback consuming loadProjectFlag");
        reloadSampler();
    }
}

void MainComponent::themeChanged()
{
    // Theme 1 counts as dark and any other number as light. A change between two light themes
    // therefore leaves dark equal to darkMode and ends at the check below, without a new
    // background colour or a repaint.
    const bool dark = ThemeManager::getInstance().currentTheme == 1;
    if (dark == darkMode)
        return;

    darkMode = dark;
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    repaint();
}

void MainComponent::selectedPresetChanged (int)
{
    // While the host is held the change is ignored, and this method does not make up for it later.
    // Code that changes the selection under a hold has to bring the designer and the dock up to
    // date itself.
    if (audioHost->isHeld())
        return;

    mainComponentFollowSelectedPreset (guiDesigner.get(), audioModuleManager.get());

    if (rightDockPanel != nullptr && audioModuleManager != nullptr)
    {
        // Starts as an invalid tree and stays so when no preset is selected. Passing that on
        // replaces the dock's old state, where skipping the calls would leave it on the preset
        // selected before.
        juce::ValueTree presetTree;
        if (auto* preset =
                audioModuleManager->getSamplerProcessor().getInstrumentParameters().getSelectedPreset())
            presetTree = preset->getState();

        rightDockPanel->setFXState (presetTree);
        rightDockPanel->setSynthState (presetTree);
    }

    repaint();
}

//==============================================================================
bool MainComponent::isInsideTreeOfType (juce::ValueTree node, const juce::Identifier& type)
{
    return ProjectEdits::isInsideTreeOfType (node, type);
}

// What counts as the user's work is ProjectEdits' to say.
void MainComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A listener on the root also hears changes in its descendants, so this runs for any property
    // in the project. The filter keeps those that are not edits from marking the project.
    if (ProjectEdits::isPropertyEdit (tree, property))
        markProjectModified();
}

void MainComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The two tests in this method are independent: an added preset can mark the project and also
    // refresh the designer. A held host stops the second one alone.
    if (ProjectEdits::isChildEdit (parent))
        markProjectModified();

    if (mainComponentIsInstrumentPreset (parent, child) && ! audioHost->isHeld())
        mainComponentFollowSelectedPreset (guiDesigner.get(), audioModuleManager.get());
}

// JUCE calls this after the child has left the tree, so the selected preset is looked up among
// those that remain. With presets A, B and C and index 1, B is selected; when A is removed, index
// 1 means C, and the designer has to move on to C although the index did not change.
void MainComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (ProjectEdits::isChildEdit (parent))
        markProjectModified();

    // Removing a preset before the selected one keeps the index but selects another preset.
    if (mainComponentIsInstrumentPreset (parent, child) && ! audioHost->isHeld())
        mainComponentFollowSelectedPreset (guiDesigner.get(), audioModuleManager.get());
}

//==============================================================================
// Filled by the command table, the menus and the small dialogs.
void MainComponent::loadFXTemplate (const juce::String& templateName)
{
    // Used without a null check here and in the two template methods below, since the loader is
    // created at the start of the constructor, before the callbacks that lead here.
    templateLoader->loadFXTemplate (templateName);
}
// The designer canvas's selection, aligned and restacked by its own collaborator.
void MainComponent::alignSelectedComponents (AlignmentToolbar::ActionType action)
{
    // A missing designer is passed on as a null canvas, and a missing toolbar counts as grouping
    // switched off. The action crosses as a plain int, so reordering the toolbar's ActionType
    // values would change what the aligner is asked to do.
    SelectionAlignment::alignSelectedComponents (
        guiDesigner != nullptr ? guiDesigner->getGUIView() : nullptr, static_cast<int> (action),
        alignmentToolbar != nullptr && alignmentToolbar->groupToggle.getToggleState());
}
void MainComponent::newProjectFromTemplate() { templateLoader->newProjectFromTemplate(); }
bool MainComponent::createProjectFromTemplateFile (const juce::File& file)
{
    return templateLoader->createProjectFromTemplateFile (file);
}
void MainComponent::checkForUpdates (bool silent)
{
    // The controller is created in step 37, long after the menu and its commands, so a request can
    // come before it exists and is then dropped. The two update methods below check for the same
    // reason.
    if (updateController != nullptr)
        updateController->checkForUpdates (silent);
}
void MainComponent::showUpdateAvailableDialog (const AppUpdateRelease& release)
{
    if (updateController != nullptr)
        updateController->showUpdateAvailableDialog (release);
}
void MainComponent::startUpdateDownload (const AppUpdateRelease& release)
{
    if (updateController != nullptr)
        updateController->startUpdateDownload (release);
}
// The dialog object is made first in the constructor, so these five calls go without a check. The
// destructor drops it early, so nothing that runs during the rest of the teardown may call them.
void MainComponent::launchAbout() { mainDialogs->launchAbout(); }
void MainComponent::launchClearGUIMessage() { mainDialogs->launchClearGUIMessage(); }
void MainComponent::launchOldProjectWarning() { mainDialogs->launchOldProjectWarning(); }
void MainComponent::launchImportFontDialog() { mainDialogs->launchImportFontDialog(); }
void MainComponent::launchImportEULADialog() { mainDialogs->launchImportEULADialog(); }
