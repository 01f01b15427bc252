#pragma once

#include "App/MainComponent.h"
#include "App/ProgramContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

/**
    The main component's commands and menus: it owns the command manager with its key mappings,
    the menu bar and its model, runs each command of the table and builds the menus the bar shows.
    The main component forwards its command-target calls here.
*/
class MainCommands
{
public:
    /** The ids of the command table. */
    enum CommandIDs : juce::CommandID
    {
        loadProject = 1,
        saveProject = 2,
        saveProjectAs = 3,
        saveTemplate = 4,
        newBlankProject = 5,
        newProject = 6,
        newFromTemplate = 7,
        openRecent = 8,
        closeProject = 9,
        exportPlugin = 10,
        importAudio = 14,
        importMidi = 15,
        importSample = 16,
        importFont = 17,
        exportAudio = 18,
        exportMidi = 19,
        quit = 20,
        undo = 21,
        redo = 22,
        cut = 23,
        copy = 24,
        paste = 25,
        deleteSelection = 26,
        selectAll = 27,
        duplicate = 28,
        nudgeUp = 29,
        nudgeDown = 30,
        nudgeLeft = 31,
        nudgeRight = 32,
        zoomIn = 33,
        zoomOut = 34,
        zoomToFit = 35,
        zoomToSelection = 36,
        showBrowser = 37,
        showMixer = 38,
        showTransport = 39,
        showInspector = 40,
        fullscreen = 41,
        addAudioTrack = 42,
        addMidiTrack = 43,
        addFolderTrack = 44,
        addAutomationTrack = 45,
        deleteTrack = 46,
        duplicateTrack = 47,
        openMappingEditor = 48,
        openFXEditor = 49,
        openAudioSettings = 50,
        openPlayground = 51,
        about = 52,
        checkForUpdates = 53,
        showDebugInfo = 56,
        addSampleLayer = 57,
        clearGUI = 58,
        duplicateGUIAsset = 59,
        deleteAllSamples = 60,
        importEULA = 61,
        lightTheme = 62,
        darkTheme = 63,
        openManual = 64,
        tutorialMode = 65
    };

    /** The path of the manual page below the site's address. */
    static constexpr const char* manualPagePath = "/masterclass/Kavrino_Masterclass_Manual.html";

    /** Reaches the program through the context; its key mappings listen on the context's component. */
    explicit MainCommands (ProgramContext context);
    /** Takes down the menu bar, its model and the command manager, in that order. */
    ~MainCommands();

    /** Creates the command manager, registers the commands and attaches the key mappings. */
    void createCommandManager();
    /** Creates the menu model and the bar on it and adds the bar to the main component. */
    void createMenuBar();

    juce::ApplicationCommandManager* getCommandManager() const noexcept { return commandManager.get(); }
    juce::MenuBarComponent* getMenuBar() const noexcept { return menuBar.get(); }
    juce::MenuBarModel* getMenuModel() const noexcept { return menuModel.get(); }

    //==============================================================================
    static void getAllCommands (juce::Array<juce::CommandID>& commands);
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) const;
    /** True for every listed id but 11, 12 and 13, also when the command has nothing to act on. */
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info);

    //==============================================================================
    /** Any other name gives an empty menu; names are compared case-sensitively. */
    juce::PopupMenu getMenuForMenuName (const juce::String& name);
    juce::PopupMenu createFileMenu();
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createViewMenu();
    juce::PopupMenu createFXTemplatesMenu();

    /** The built-in FX templates, in menu order. */
    static juce::StringArray getFXTemplateNames();

    /** A key as the menus show it beside an item: "Ctrl+L", "Ctrl+Shift+S", "Delete". */
    static juce::String describeKey (const juce::KeyPress& key);

    //==============================================================================
    void setDarkMode (bool dark);
    /** A picture of the designer canvas, then the export's settings window. */
    void runExport();
    /** The picture the last export was given; invalid when there was no canvas. */
    const juce::Image& getExportScreenshot() const noexcept { return exportScreenshot; }

private:
    void addCommandItems (juce::PopupMenu& menu, std::initializer_list<juce::CommandID> ids);
    void importSampleFile();
    void quitFromMainWindow();
    void toggleFullscreen();
    void toggleRightDock();
    void toggleTutorialMode();
    void openManualPage();
    void addSampleLayerToSelectedPreset();
    void deleteAllSamplesOfSelectedPreset();
    void showDebugInformation();
    void launchAboutLater();

    ProgramContext context;
    // Declared in the order of creation, so that they go in the reverse one.
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<juce::MenuBarModel> menuModel;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    juce::Image exportScreenshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainCommands)
};

//==============================================================================
/**
    The menu bar's model: the six menu names, each menu built afresh by the main component when it
    opens. It watches the command manager, so the bar follows changes of command states.
*/
class MainComponent::MainMenuModel : public juce::MenuBarModel
{
public:
    MainMenuModel (MainComponent& owner, juce::ApplicationCommandManager& commandManager);
    ~MainMenuModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    MainComponent* owner;
    juce::ApplicationCommandManager* commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuModel)
};
