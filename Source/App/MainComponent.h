#pragma once

#include "App/AppTopBar.h"
#include "App/AppUpdateController.h"
#include "App/AudioHost.h"
#include "App/ConnectModeController.h"
#include "App/ControlValueRouter.h"
#include "App/DesignerCallbackWiring.h"
#include "App/EngineOutputSpectrum.h"
#include "App/ExpansionProjectImport.h"
#include "App/HomePage.h"
#include "App/MainDialogs.h"
#include "App/Marketplace.h"
#include "App/MissingMediaCheck.h"
#include "App/ProjectTemplateLoader.h"
#include "App/SamplePreviewManager.h"
#include "App/SettingsPanel.h"
#include "Assets/AssetBrowser.h"
#include "Assets/GuiAssetsBrowser.h"
#include "Assets/TemplateLibrary.h"
#include "Common/Services/AppDialogs.h"
#include "Common/Services/AppNavigation.h"
#include "Common/Services/ThemeManager.h"
#include "Designer/GUIDesigner.h"
#include "Designer/LayerManager.h"
#include "Expansions/ExpansionBrowser.h"
#include "Expansions/KExpansionBrowserDesign.h"
#include "Export/ExportManager.h"
#include "FXEditor/AlignmentToolbar.h"
#include "FXEditor/FXAssetPanel.h"
#include "FXEditor/FXEditor.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/SampleBrowser.h"
#include "Playground/Playground.h"
#include "Playground/PlaygroundEngine.h"
#include "SynthEditor/RightDockPanel.h"
#include "SynthEditor/SynthEditor.h"

#include <Engine/AudioModuleManager.h>
#include <Engine/EffectsProcessor.h>
#include <GUI/CustomLookAndFeel.h>
#include <Parameters/ExpansionManager.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KavrinoAppParameters.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** "kavrino_audio_preferences.xml" in the "Preferences" folder of the application data folder;
    the folder is created when the file does not exist yet. */
juce::File getAudioPreferencesFile();

class MainCommands;

//==============================================================================
/**
    The spine of the authoring program and the main window's content: it owns the devices, the
    engine, the pages and the project tree, runs the live audio and MIDI callbacks, switches and
    lays out the pages and takes a project through new, open, save and reload.

    Everything runs on the message thread except the audio and MIDI callbacks.
*/
class MainComponent : public juce::Component,
                      public juce::ApplicationCommandTarget,
                      public juce::ValueTree::Listener,
                      public juce::Timer,
                      public ThemeChangeListener,
                      public InstrumentParameters::Listener,
                      public KSpectrumAnalyzerDesign::SpectrumOwner,
                      public KExpansionBrowserDesign::InstrumentOwner
{
public:
    /** Builds every object of the program in a fixed order, each step in the start-up trace.
        The window may be null (it then only receives no title); the dialogs must outlive this.
    */
    MainComponent (juce::ValueTree projectState, juce::DocumentWindow* mainWindow, AppDialogs& dialogs);
    ~MainComponent() override;

    //==============================================================================
    // Pages and layout (MainComponentLayout.cpp)

    /** Page numbers of the navigation bar. */
    enum Page
    {
        homePageNumber = 0,
        guiDesignerPage = 1,
        sampleEditorPage = 2,
        fxEditorPage = 3,
        synthEditorPage = 4,
        expansionsPageNumber = 5,
        playgroundPage = 6,
        marketplacePage = 7,
        settingsPage = 8
    };

    /** Shows one page with its side panels and title. */
    void setPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    /** Takes the keyboard focus, as the key mappings listen here, unless a child (a text box
        being typed in) has it or the window is not the active one. */
    void takeKeyboardFocusForKeys();

    /** The title text of a page; empty for pages without one. */
    static juce::String getPageTitle (int page);

    /** Where every part of the window goes for a page; empty rectangles for parts not shown. */
    struct Layout
    {
        juce::Rectangle<int> menuBar, topBar, navigation, page, leftPanel, leftResizeBar,
            showAssetBrowserButton, rightDock, showPropertiesButton, pageTitle, alignmentToolbar,
            templateDrawer, tutorialBadge;
    };

    /** What the layout depends on besides the page. */
    struct LayoutInput
    {
        juce::Rectangle<int> bounds;
        int page = 0;
        bool leftPanelAvailable = false, leftPanelVisible = false;
        int leftPanelWidth = 300;
        bool rightDockVisible = false, showPropertiesVisible = false;
        int dockWidth = 0;
        bool templateDrawerExpanded = false;
        bool tutorialMode = false;
    };

    /** The arithmetic of resized(), kept apart so that it can be checked without the pages. */
    static Layout computeLayout (const LayoutInput& input);

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The drag bar right of the left panel: 300 to 600 pixels. */
    class LeftPanelResizeBar : public juce::Component
    {
    public:
        explicit LeftPanelResizeBar (MainComponent& ownerToUse);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        MainComponent& owner;
        int dragStartWidth = 300;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanelResizeBar)
    };

    //==============================================================================
    // Live audio and MIDI (MainComponentAudio.cpp); the device manager calls the audio host itself.

    /** Switches the engine between the EngineMode numbers (0 Sampler, 1 Synth, 2 Hybrid and
        3 Effects); leaving Synth or Hybrid stops every note first. */
    void setEngineMode (int mode);
    void setEngineMode (EngineMode mode) { setEngineMode (toInt (mode)); }

    /** Rebuilds the sampler's sounds and voices from the selected preset and derives the engine
        mode from it. Does nothing without an engine or while a reload runs. */
    void reloadEngineSamples();

    /** The text report of the "Debug Information" command. */
    juce::String getAudioDebugInfo();

    /** Carries a MIDI monitor line from a MIDI thread to the message thread. */
    class IncomingMessageCallback : public juce::CallbackMessage
    {
    public:
        IncomingMessageCallback (MainComponent* ownerToUse, const juce::MidiMessage& messageToShow,
                                 const juce::String& sourceName);
        void messageCallback() override;

    private:
        juce::Component::SafePointer<MainComponent> owner;
        juce::MidiMessage message;
        juce::String source;
    };

    /** The last MIDI monitor line; the mapping editor shows it once it exists. */
    juce::String getMidiMonitorText() const { return midiMonitorText; }

    //==============================================================================
    // Project file, open, save and reload (MainComponentProject.cpp)

    /** Opens the chooser for an existing project. */
    void loadProject();
    /** Opens a project from the home page's recent list. */
    void loadProjectFromFile (const juce::String& fullPath);
    /** The action of a File menu "Open Recent..." item; it asks first when there are unsaved changes. */
    std::function<void()> createOpenFileFunction (const juce::String& fullPath);
    /** At start-up: reopens the project edited last, if there is one. */
    void autoLoadMostRecentProject();
    void saveProject();
    void saveProjectAs();
    void saveProjectAsTemplate();
    /** A blank project in place of the current one, asking first when it has unsaved changes. */
    void createNewProject();
    /** "Close Project": an untitled blank project, asking first when there are unsaved changes. */
    void resetToUntitledProject();

    /** Brings the engine and every page in line with the project tree. Not re-entrant. */
    void reloadSampler();
    /** After a project was opened: offers to search its folder for missing samples, lists what is
        still missing and relinks missing images; true when samples are still missing. */
    bool checkForMissingSamples();
    /** Relinks the images of the GUI whose files are gone; true when some are still missing. */
    bool checkForMissingAssets();
    /** Restores and removes the runtime-expansion snapshots older project files carry. */
    void applyExpansionRuntimeBase();
    /** The EXPANSION_RUNTIME node, made from a qualifying EXPANSIONS node when needed. */
    juce::ValueTree getOrMigrateExpansionRuntimeNode();
    /** Copies BASE_INSTRUMENT and BASE_GUI over INSTRUMENT and GUI; true when either existed. */
    bool restoreBaseSnapshots();
    /** Restores the base snapshots of an applied runtime expansion and drops its node; when
        something was restored the project is modified and reloaded. */
    void leaveExpansionRuntime();

    /** Appends the expansion's presets to the project's instrument and, when asked, applies its
        skin; true when a preset was added or the skin applied (the project is then reloaded). */
    bool importExpansionIntoCurrentProject (Expansion& expansion, bool includeSkin);
    /** Replaces the project's GUI with the expansion's skin; false when it has none. */
    bool replaceGUIFromExpansion (Expansion& expansion);
    /** The Expansions page's "Import To Project": imports and says how it went; nothing for null. */
    void importExpansionAndReport (Expansion* expansion, bool includeSkin);
    /** The Playground's hook: writes the captures as presets of the named expansion and selects
        it; false with the message in error. */
    bool createRuntimeExpansionFromCaptures (const juce::String& expansionName,
                                             const std::vector<Playground::OneShotCapture>& captures,
                                             juce::File& folder, juce::String& error);

    /** Runs the action at once when the project has no unsaved changes; otherwise asks first:
        "Save" saves (and runs the action only when the save succeeded), "Don't save" runs it,
        "Cancel" drops it.
    */
    void runAfterSaveQuestion (std::function<void()> action);

    /** Writes the open project to a chosen file at quit; onDone receives whether it was written
        (false also when the chooser was dismissed). */
    void saveForQuit (std::function<void (bool written)> onDone);

    //==============================================================================
    // Commands and menus (MainCommands)
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    /** The menu bar's model; defined with the commands. */
    class MainMenuModel;

    /** The menu of a menu bar name: "File", "Edit", "View", "Track", "Window" or "Help"
        (case-sensitive); an empty menu for any other name. */
    juce::PopupMenu getMenuForMenuName (const juce::String& name);
    juce::PopupMenu createFileMenu();
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createViewMenu();

    /** The commands of the program, with their key mappings; null before construction step 18. */
    juce::ApplicationCommandManager* getCommandManager() const noexcept;
    juce::MenuBarComponent* getMenuBar() const noexcept;

    /** Switches between the dark and the light theme; nothing when already in that mode. */
    void setDarkMode (bool dark);
    bool isTutorialMode() const noexcept { return tutorialMode; }

    /** The File menu's "FX Templates" submenu. */
    juce::PopupMenu createFXTemplatesMenu();
    /** Turns the open project into a built-in FX template, asking first about unsaved changes. */
    void loadFXTemplate (const juce::String& templateName);
    /** The alignment toolbar's action on the designer canvas's selection, one undo step each. */
    void alignSelectedComponents (AlignmentToolbar::ActionType action);
    /** The toolbar above the designer on the GUI Designer page; lives as long as this component. */
    AlignmentToolbar* getAlignmentToolbar() const noexcept { return alignmentToolbar.get(); }
    TemplateDrawer* getTemplateDrawer() const noexcept { return templateDrawer.get(); }
    /** "New From Template": the chooser of template files; the caller asks about unsaved changes. */
    void newProjectFromTemplate();
    /** Replaces the project with a template file's trees; false when the file gives none. */
    bool createProjectFromTemplateFile (const juce::File& file);
    /** The self-updater's check (AppUpdateController): silent at start-up, not from the menu. */
    void checkForUpdates (bool silent);
    /** Offers a newer release: download and install, skip it or later. */
    void showUpdateAvailableDialog (const AppUpdateRelease& release);
    /** Downloads and starts a release's installer. */
    void startUpdateDownload (const AppUpdateRelease& release);

    //==============================================================================
    // Small dialogs: the about box, the confirmations, font and EULA import
    void launchAbout();
    void launchClearGUIMessage();
    void launchOldProjectWarning();
    void launchImportFontDialog();
    void launchImportEULADialog();

    //==============================================================================
    void timerCallback() override;
    void themeChanged() override;
    void selectedPresetChanged (int newSelectedPresetIndex) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;

    /** True when the node or one of its parents has the type. */
    static bool isInsideTreeOfType (juce::ValueTree node, const juce::Identifier& type);

    //==============================================================================
    juce::ValueTree& getState() noexcept { return state; }
    AudioModuleManager* getAudioModuleManager() noexcept { return audioModuleManager.get(); }
    /** What the designer's spectrum analyzers show; nullptr without an engine. */
    KSpectrumAnalyzerDesign::Spectrum* getOutputSpectrum() override { return outputSpectrum.get(); }
    AppDialogs* getBrowserDialogs() override { return &dialogs; }
    InstrumentParameters* getBrowsedInstrument() override
    {
        return audioModuleManager != nullptr
                   ? &audioModuleManager->getSamplerProcessor().getInstrumentParameters()
                   : nullptr;
    }
    KavrinoAppParameters& getAppParameters() noexcept { return appParameters; }
    SamplePreviewManager& getSamplePreview() noexcept { return samplePreview; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** Turns designed controls' values into preset and engine changes. */
    ControlValueRouter* getValueRouter() const noexcept { return valueRouter.get(); }

    /** The GUI designer page; replaced (with its canvas) by every sampler reload. */
    GUIDesigner* getGUIDesigner() const noexcept { return guiDesigner.get(); }
    /** The designer's layer side panel; replaced with the designer. */
    LayerManager* getLayerManager() const noexcept { return layerManager.get(); }
    /** The mapping, FX and synth editors and the right dock; each replaced by every sampler reload. */
    MappingEditor* getMappingEditor() const noexcept { return mappingEditor.get(); }
    FXEditor* getFXEditor() const noexcept { return fxEditor.get(); }
    SynthEditor* getSynthEditor() const noexcept { return synthEditor.get(); }
    RightDockPanel* getRightDockPanel() const noexcept { return rightDockPanel.get(); }
    /** The sample library's panel; lives as long as this component. */
    SampleBrowser* getSampleBrowser() const noexcept { return sampleBrowser.get(); }
    /** The FX Editor page's side panel; lives as long as this component. */
    FXAssetPanel* getFXAssetPanel() const noexcept { return fxAssetPanel.get(); }
    /** The left side panel, which shows the page's browser; lives as long as this component. */
    AssetBrowser* getAssetBrowser() const noexcept { return assetBrowser.get(); }
    /** The GUI Designer page's library panel; lives as long as this component. */
    GuiAssetsBrowser* getGuiAssetsBrowser() const noexcept { return guiAssetsBrowser.get(); }
    /** The Expansions page's browser; lives as long as this component. */
    ExpansionBrowser* getExpansionBrowser() const noexcept { return expansionBrowser.get(); }
    ExpansionManager& getExpansionManager() noexcept { return expansionManager; }
    /** The Settings and Marketplace pages; each lives as long as this component. */
    SettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    Marketplace* getMarketplace() const noexcept { return marketplace.get(); }

    /** The FX asset panel's test loop: remembers the file, switches the engine to Effects mode and
        plays the file repeated through the FX chain. */
    void startFXLoopPreview (const juce::File& loop);
    /** Plays the remembered loop again; nothing when there is none or its file is gone. */
    void replayFXLoopPreview();
    /** Ends the loop preview; the player keeps repeating what it plays next. */
    void stopFXLoopPreview();

    //==============================================================================
    // Page wiring (DesignerCallbackWiring) and connect mode (ConnectModeController)

    /** Binds the designer's and its canvas's callbacks; again after every rebuild of the pages. */
    void wireGUIViewCallbacks();
    /** Binds the home page's callbacks. */
    void wireHomePageCallbacks();
    /** Binds the dock's, the layer browsers' and the mapping editor's callbacks. */
    void wireRightDockPanelCallbacks();
    /** Imports a drum pad's sample file into the selected preset with the pad's root note. */
    void loadDrumPadSampleFile (const juce::File& file, int rootNote);
    /** Selects a preset of the instrument by index; nothing outside the presets. */
    void selectPresetByIndex (int index);
    /** A page request of the dock (0/1 designer, 2 sample, 3 FX, 4 synth, 5 Playground). */
    void showEditorPageFromDock (int type);
    /** The navigation bar's Test toggle. */
    void handleNavigationTestToggle (bool on);
    void connectParameterToPendingControl (const juce::String& parameterID);
    void addModuleConnectionForPendingControl (const juce::String& parameterID, const juce::String& layer,
                                               const juce::String& moduleInstanceID);
    void handleConnectModeChanged (bool armed, RightDockPanel::ConnectMode target);

    DesignerCallbackWiring& getCallbackWiring() noexcept { return *callbackWiring; }
    ConnectModeController& getConnectModeController() noexcept { return *connectModeController; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    bool isProjectJustLoaded() const noexcept { return projectJustLoaded; }
    bool isLoadProjectFlagSet() const noexcept { return loadProjectFlag.load(); }
    bool isSamplerReloadInProgress() const noexcept { return audioHost->isHeld(); }
    bool isDarkMode() const noexcept { return darkMode; }

    //==============================================================================
    // Export and Playground

    /** The export command: a picture of the designer canvas and the export's settings window. */
    void exportPlugin();

    /** Shows the Playground page and starts loading the plug-in there; false with the reason in
        error when it cannot start. */
    bool loadPluginIntoPlayground (const juce::File& plugin, juce::String& error);

    /** Receives an FX chain sent from the FX parameter panel: an empty hand-off, the Playground loads
        plug-ins, not chains. */
    void sendFXChainToPlayground (const juce::ValueTree& fxChain, const juce::String& name, bool);

    ExportManager* getExportManager() noexcept { return exportManager.get(); }
    PlaygroundEngine* getPlaygroundEngine() noexcept { return playgroundEngine.get(); }

private:
    friend class MainComponentTestAccess;

    // What the page wiring, connect mode, the commands and the small dialogs reach of this
    // component (ProgramContext.h declares what they reach).
    ProgramContext makeProgramContext();
    MissingMediaCheck::Hooks makeMissingMediaHooks();

    // The pages made at construction and remade by every reload.
    void createMappingEditor();
    void createFXAndSynthEditors();
    void createRightDockPanel();
    // Construction steps 20 and 21: the bars and their callbacks.
    void createNavigation();
    void createTopBar();
    void markProjectModified();

    // Construction and teardown steps of the device side (MainComponentAudio.cpp).
    void openAudioDevices();
    void registerMidiInputs();
    void saveAudioDeviceState();
    void closeAudioDevices();
    // Construction step 3: the audio host, with the hooks it asks the program through.
    void createAudioHost();
    // Gives the preview its own effects on the engine's instrument; every rebind of the engine calls it.
    void setUpPreviewEffects();

    // Layout helpers (MainComponentLayout.cpp).
    void applyLeftPanelVisibility();
    void applyRightPanelVisibility();
    // The dock's tab, column and preset tree for the editor page shown; it becomes activeDock.
    void driveRightDockForPage();
    // The page shown, for the audio callback: setPage writes it, the device thread only reads it.
    std::atomic<int> pageForAudio{ 0 };

    // Project helpers (MainComponentProject.cpp).
    void applyLoadedProject (const juce::File& file, juce::ValueTree loaded, bool copyIntoState);
    // Prepares, snapshots and writes the project; the file becomes the current one, or the user is told.
    bool writeProjectTo (const juce::File& file, const juce::String& snapshotReason);
    void showSaveFailed (const juce::File& file);
    void loadImportedFonts();
    // The save paths, telling the caller whether the project was written.
    void saveProjectThen (std::function<void (bool saved)> onDone);
    void saveProjectAsThen (std::function<void (bool saved)> onDone);
    // Runs an engine rebind with the device blocks kept out of the engine (unless a reload already
    // does); the preview's effects then follow the engine's instrument.
    void runWithEngineHeld (const std::function<void()>& action);
    // Hands the project's instrument to the engine and the preview's effects, each step traced;
    // the audio host must hold the engine.
    void rebindEngineToInstrument (const std::function<void (const juce::String&)>& trace);
    // The shared steps of New and Close Project.
    void replaceWithBlankProject (const juce::String& name);
    // The open chooser and what follows a chosen file.
    void chooseProjectToOpen();
    /** Opens a project of the File menu's recent list, once the save question is answered. */
    void openRecentProject (const juce::String& fullPath);

    //==============================================================================
    // First, so that it outlives every component that draws with it.
    juce::CustomLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::ValueTree state;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<AppNavigation> navigation;
    std::unique_ptr<AppTopBar> topBar;

    std::unique_ptr<LeftPanelResizeBar> leftResizeBar;
    juce::TextButton showAssetBrowserButton{ "Show" };
    int leftPanelWidth = 300;
    bool assetBrowserCollapsed = false;
    bool leftPanelAvailable = false;

    juce::Label pageTitle;
    juce::Component* activeDock = nullptr;
    juce::TextButton showPropertiesButton{ "Props" };
    bool rightPanelCollapsed = false;
    bool rightPanelAvailable = false;
    int currentPage = 0;

    juce::Component expansionsPage;
    ExpansionManager expansionManager;
    // After the manager it listens to.
    std::unique_ptr<ExpansionBrowser> expansionBrowser;
    // Brings installed expansions into the project tree.
    std::unique_ptr<ExpansionProjectImport> expansionImport;

    std::unique_ptr<AudioModuleManager> audioModuleManager;
    std::unique_ptr<EngineOutputSpectrum> outputSpectrum;
    std::atomic<bool> fxLoopPreviewActive{ false };
    juce::File fxLoopFile;
    SamplePreviewManager samplePreview;
    juce::MidiKeyboardState keyboardState;
    // The device callback; it holds the preview and the keyboard state, and the engine while one exists.
    std::unique_ptr<AudioHost> audioHost;
    // After the keyboard state, which its canvas plays into.
    std::unique_ptr<GUIDesigner> guiDesigner;
    // After the designer, whose canvas it holds.
    std::unique_ptr<LayerManager> layerManager;
    KavrinoAppParameters appParameters;
    // Reaches the engine and the pages only through its hooks, so it may go after them.
    std::unique_ptr<ControlValueRouter> valueRouter;
    // The pages that hold the designer go before it (the destructor sees to that).
    std::unique_ptr<MappingEditor> mappingEditor;
    std::unique_ptr<FXEditor> fxEditor;
    std::unique_ptr<SynthEditor> synthEditor;
    std::unique_ptr<RightDockPanel> rightDockPanel;
    // After the device manager, which the settings panel's device selector watches.
    std::unique_ptr<SettingsPanel> settingsPanel;
    std::unique_ptr<Marketplace> marketplace;
    std::unique_ptr<HomePage> homePage;
    // Its callbacks reach the mapping editor and the preview player; it goes before them.
    std::unique_ptr<SampleBrowser> sampleBrowser;
    std::unique_ptr<AlignmentToolbar> alignmentToolbar;
    std::unique_ptr<TemplateDrawer> templateDrawer;
    // Its loop callbacks reach the preview player.
    std::unique_ptr<FXAssetPanel> fxAssetPanel;
    std::unique_ptr<GuiAssetsBrowser> guiAssetsBrowser;
    // Shows one of the three browsers above without owning it; declared after them, it goes first.
    std::unique_ptr<AssetBrowser> assetBrowser;
    std::unique_ptr<DesignerCallbackWiring> callbackWiring;
    std::unique_ptr<ConnectModeController> connectModeController;
    // The command manager, the menu model and the menu bar.
    std::unique_ptr<MainCommands> commands;
    AppDialogs& dialogs;
    // The about box, the confirmations and the font and EULA import.
    std::unique_ptr<MainDialogs> mainDialogs;
    // New projects from template files and the built-in FX templates.
    std::unique_ptr<ProjectTemplateLoader> templateLoader;
    // The update check, its question and its download window (construction step 37).
    std::unique_ptr<AppUpdateController> updateController;
    // The missing samples and images of a project just opened.
    std::unique_ptr<MissingMediaCheck> missingMediaCheck;

    std::atomic<bool> loadProjectFlag{ false };

    juce::Colour backgroundColour;
    juce::AudioFormatManager audioFormatManager;
    bool projectJustLoaded = true;
    bool darkMode = true;
    bool tutorialMode = false;
    juce::String midiMonitorText;

    std::unique_ptr<PlaygroundEngine> playgroundEngine;
    // After the engine, so that it goes first: its editor goes before the engine's instance.
    std::unique_ptr<Playground> playground;
    // Last, so that it goes first: its windows are associated with this component.
    std::unique_ptr<ExportManager> exportManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
