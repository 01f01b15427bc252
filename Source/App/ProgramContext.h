#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AppDialogs;
class AudioModuleManager;
class ConnectModeController;
class ControlValueRouter;
class ExportManager;
class FXEditor;
class GUIDesigner;
class HomePage;
class KavrinoAppParameters;
class MappingEditor;
class RightDockPanel;
class SynthEditor;

//==============================================================================
/**
    What the main component's collaborators (the page wiring, connect mode, the commands and the
    small dialogs) reach of the program: its objects, the flags they read or set and the steps
    they call. The main component fills every member; they hold no copy of its state.

    The pages are replaced by every sampler reload, so they are getters that may return null.
    Everything runs on the message thread.
*/
struct ProgramContext
{
    //==============================================================================
    /** The main component as a component: parent and association of dialogs, key listener host. */
    std::function<juce::Component&()> component;
    /** The first target of the command manager. */
    std::function<juce::ApplicationCommandTarget&()> commandTarget;
    /** The menu bar's model, which builds its menus with the main component. */
    std::function<std::unique_ptr<juce::MenuBarModel> (juce::ApplicationCommandManager& commands)>
        createMenuModel;

    //==============================================================================
    /** The pages; each null when there is none. */
    std::function<GUIDesigner*()> guiDesigner;
    std::function<MappingEditor*()> mappingEditor;
    std::function<FXEditor*()> fxEditor;
    std::function<SynthEditor*()> synthEditor;
    std::function<RightDockPanel*()> rightDockPanel;
    std::function<HomePage*()> homePage;

    /** The value routes of the designed controls; null before they exist. */
    std::function<ControlValueRouter*()> valueRouter;
    /** Connect mode; null before it exists. */
    std::function<ConnectModeController*()> connectModeController;
    /** The export services; null before they exist. */
    std::function<ExportManager*()> exportManager;

    //==============================================================================
    /** The engine, null when there is none. */
    std::function<AudioModuleManager*()> engine;
    /** The project tree. */
    std::function<juce::ValueTree&()> state;
    std::function<KavrinoAppParameters&()> appParameters;
    std::function<AppDialogs&()> dialogs;

    //==============================================================================
    /** The page shown, and showing one. */
    std::function<int()> currentPage;
    std::function<void (int page)> setPage;

    /** Whether the project was just opened; its reload then resolves missing samples. */
    std::function<bool()> isProjectJustLoaded;
    /** True while a reload keeps the device blocks out of the engine. */
    std::function<bool()> isSamplerReloadInProgress;
    /** The flag the timer consumes with a reload of the sampler. */
    std::function<void (bool)> setLoadProjectFlag;

    std::function<bool()> isDarkMode;
    /** Only the flag; the theme itself is switched by the caller. */
    std::function<void (bool)> setDarkModeFlag;
    std::function<bool()> isTutorialMode;
    std::function<void (bool)> setTutorialModeFlag;

    std::function<bool()> isRightPanelCollapsed;
    std::function<void (bool)> setRightPanelCollapsed;
    /** Shows or hides the dock and its "Props" button by the collapsed flag; no layout. */
    std::function<void()> applyRightPanelVisibility;
    /** Collapses or re-opens the left asset panel and lays out again; nothing without the panel. */
    std::function<void()> toggleLeftPanel;

    //==============================================================================
    /** Runs an engine rebind while no device block is inside the engine. */
    std::function<void (const std::function<void()>& rebind)> runWithEngineHeld;
    /** Gives the preview its own effects on the engine's instrument again. */
    std::function<void()> setUpPreviewEffects;
    /** 0 Sampler, 1 Synth, 2 Hybrid, 3 Effects. */
    std::function<void (int mode)> setEngineMode;
    /** The text report of the "Debug Information" command. */
    std::function<juce::String()> audioDebugInfo;

    //==============================================================================
    /** Raises the project's modified flag and refreshes the window title. */
    std::function<void()> markProjectModified;
    /** Brings the engine and every page in line with the project tree. */
    std::function<void()> reloadSampler;

    std::function<void()> loadProject;
    /** Opens a project file by its full path (the home page's recent list). */
    std::function<void (const juce::String& fullPath)> loadProjectFromFile;
    std::function<void()> saveProject;
    std::function<void()> saveProjectAs;
    std::function<void()> saveProjectAsTemplate;
    /** Each asks about unsaved changes itself. */
    std::function<void()> createNewProject;
    std::function<void()> resetToUntitledProject;
    /** Runs the action once unsaved changes are saved or dropped; not when cancelled. */
    std::function<void (std::function<void()> action)> runAfterSaveQuestion;
    std::function<void()> newProjectFromTemplate;
    /** The action of a File menu "Open Recent..." item. */
    std::function<std::function<void()> (const juce::String& fullPath)> createOpenFileFunction;
    std::function<void (const juce::String& templateName)> loadFXTemplate;
    std::function<void (bool silent)> checkForUpdates;
    /** The FX parameter panel's "Send to Playground": a copy of an FX chain and its name. */
    std::function<void (const juce::ValueTree& fxChain, const juce::String& name, bool)>
        sendFXChainToPlayground;

    //==============================================================================
    /** The small dialogs. */
    std::function<void()> launchAbout;
    std::function<void()> launchClearGUIMessage;
    std::function<void()> launchImportFontDialog;
    std::function<void()> launchImportEULADialog;
};
