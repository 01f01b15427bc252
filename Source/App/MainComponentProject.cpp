#include "App/MainComponent.h"

#include "App/ApplicationDataFolder.h"
#include "App/ProjectVersionSnapshots.h"
#include "App/RuntimeExpansionBuilder.h"
#include "App/StartupLog.h"
#include "Assets/ProfessionalProjectTemplates.h"
#include "Common/Services/ProjectFiles.h"
#include "Common/Services/SavePreparation.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/SampleParameters.h>
#include <Parameters/TreeValues.h>

#include <stdexcept>

namespace
{
const juce::Identifier baseInstrumentType{ "BASE_INSTRUMENT" };
const juce::Identifier baseGuiType{ "BASE_GUI" };

const juce::String oldProjectRootType{ "STATE" };

// A path text from the recent lists; a relative one would resolve against the working folder.
juce::File fileFromFullPath (const juce::String& fullPath)
{
    return juce::File::isAbsolutePath (fullPath) ? juce::File (fullPath) : juce::File();
}

juce::File getProgramFolder (const juce::String& name)
{
    auto folder = getApplicationDataFolder().getChildFile (name);
    folder.createDirectory();
    return folder;
}

// The steps recorded before a project was replaced would replay onto nodes that are gone.
void forgetUndoHistory()
{
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();
}

AppDialogs::FileRequest saveChooserRequest (const juce::String& title, const juce::File& startFile)
{
    return { title, startFile, "*.kvrno", true };
}

const char* boolText (bool value) { return value ? "true" : "false"; }

// The desktop's choosers do not add the pattern's extension: a name typed without one gets it,
// or Open would never list the file.
juce::File withProjectExtension (const juce::File& chosen)
{
    return chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (".kvrno") : chosen;
}

// A failed open keeps the project that is open; the user is told which file failed and why.
void showOpenFailed (AppDialogs& dialogs, const juce::String& path, const juce::String& problem)
{
    dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Open Failed",
                         "Could not open project: " + path + "\n" + problem);
}
} // namespace

//==============================================================================
void MainComponent::loadProject()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    // Opening replaces the project as New does: unsaved work is asked about first.
    runAfterSaveQuestion (
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->chooseProjectToOpen();
        });
}

void MainComponent::chooseProjectToOpen()
{
    AppDialogs::FileRequest request;
    request.title = "Choose an existing Kavrino Project";
    request.patterns = "*.kvrno";

    juce::Component::SafePointer<MainComponent> safeThis (this);

    dialogs.chooseFile (request,
                        [safeThis] (const juce::File& file)
                        {
                            if (safeThis == nullptr || file == juce::File())
                                return;

                            const auto contents = readProjectFile (file);
                            const auto& loaded = contents.project;

                            if (contents.rootType == oldProjectRootType)
                            {
                                safeThis->launchOldProjectWarning();
                                return;
                            }

                            if (! loaded.isValid())
                            {
                                showOpenFailed (safeThis->dialogs, file.getFullPathName(), contents.problem);
                                return;
                            }

                            safeThis->applyLoadedProject (file, loaded, false);
                            safeThis->projectJustLoaded = true;
                            safeThis->loadProjectFlag = true;
                            safeThis->loadImportedFonts();
                        });
}

void MainComponent::loadProjectFromFile (const juce::String& fullPath)
{
    try
    {
        writeProjectOpenTrace ("loadProjectFromFile begin: " + fullPath);

        const auto file = fileFromFullPath (fullPath);

        if (! file.existsAsFile())
        {
            writeProjectOpenTrace ("loadProjectFromFile file missing");
            showOpenFailed (dialogs, fullPath, "The file does not exist.");
            return;
        }

        const auto contents = readProjectFile (file);
        const auto& [rootType, loaded, problem] = contents;
        writeProjectOpenTrace ("loadProjectFromFile loaded tree: " + rootType);

        if (rootType == oldProjectRootType)
        {
            writeProjectOpenTrace ("loadProjectFromFile old project warning");
            launchOldProjectWarning();
            return;
        }

        if (! loaded.isValid())
        {
            writeProjectOpenTrace ("loadProjectFromFile invalid format");
            showOpenFailed (dialogs, fullPath, problem);
            return;
        }

        writeProjectOpenTrace ("loadProjectFromFile loading instrument from disk");
        applyLoadedProject (file, loaded, true);
        writeProjectOpenTrace ("loadProjectFromFile instrument loaded");

        // After the file is recorded, so that a restored snapshot leaves the project modified.
        applyExpansionRuntimeBase();
        writeProjectOpenTrace ("loadProjectFromFile expansion runtime applied");

        projectJustLoaded = true;
        loadProjectFlag = true;
        writeProjectOpenTrace ("loadProjectFromFile loadProjectFlag set");

        loadImportedFonts();
        writeProjectOpenTrace ("loadProjectFromFile imported fonts loaded");
    }
    catch (const std::exception& e)
    {
        writeProjectOpenTrace ("loadProjectFromFile exception: " + juce::String (e.what()));
    }
    catch (...)
    {
        writeProjectOpenTrace ("loadProjectFromFile unknown exception");
    }
}

std::function<void()> MainComponent::createOpenFileFunction (const juce::String& fullPath)
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    // Like every other open, a recent one asks before it replaces unsaved work.
    return [safeThis, fullPath]
    {
        if (safeThis != nullptr)
            safeThis->runAfterSaveQuestion (
                [safeThis, fullPath]
                {
                    if (safeThis != nullptr)
                        safeThis->openRecentProject (fullPath);
                });
    };
}

void MainComponent::openRecentProject (const juce::String& fullPath)
{
    writeProjectOpenTrace ("createOpenFileFunction begin: " + fullPath);

    const auto file = fileFromFullPath (fullPath);
    const auto contents = readProjectFile (file);
    const auto& [rootType, loaded, problem] = contents;
    writeProjectOpenTrace ("createOpenFileFunction loaded tree: " + rootType);

    if (rootType == oldProjectRootType)
    {
        launchOldProjectWarning();
        return;
    }

    if (! loaded.isValid())
    {
        showOpenFailed (dialogs, fullPath, problem);
        return;
    }

    writeProjectOpenTrace ("createOpenFileFunction loading instrument from disk");

    applyLoadedProject (file, loaded, false);
    projectJustLoaded = true;
    writeProjectOpenTrace ("createOpenFileFunction loaded instrument state");

    writeProjectOpenTrace ("createOpenFileFunction loading imported fonts");
    loadImportedFonts();

    loadProjectFlag = true;
    writeProjectOpenTrace ("createOpenFileFunction queued reload");
}

void MainComponent::autoLoadMostRecentProject()
{
    if (! appParameters.hasLastProject())
        return;

    const auto file = appParameters.getLastEditedFile();

    const auto contents = readProjectFile (file);
    const auto& loaded = contents.project;

    // A project of a version before 1.4.2 is left alone at start-up; a damaged one is reported.
    if (! loaded.isValid())
    {
        if (contents.rootType != oldProjectRootType)
            showOpenFailed (dialogs, file.getFullPathName(), contents.problem);
        return;
    }

    applyLoadedProject (file, loaded, true);
    applyExpansionRuntimeBase();
    projectJustLoaded = false;
    loadImportedFonts();

    // No reload is queued here because the editors are built on the new tree right after this,
    // but the engine still holds the instrument it was built on, which the copy has just
    // replaced: hand it the loaded one, or it would play and edit a tree that is never saved.
    if (audioModuleManager != nullptr)
    {
        const bool held = audioHost->tryBeginHold();
        rebindEngineToInstrument ([] (const juce::String&) {});

        if (held)
            audioHost->endHold();
    }

    // Start-up neither asks nor searches (both would hold it): once the window is up, the
    // missing-sample dialog lists what is gone, without waiting for it.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    juce::MessageManager::callAsync (
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->missingMediaCheck->showMissingSampleDialogIfAny();
        });
}

//==============================================================================
void MainComponent::saveProject() { saveProjectThen (nullptr); }

void MainComponent::saveProjectAs() { saveProjectAsThen (nullptr); }

void MainComponent::saveProjectThen (std::function<void (bool)> onDone)
{
    const auto file = appParameters.getCurrentLoadedFile();

    if (! appParameters.existingProjectIsLoaded() || file == juce::File() ||
        ! (file.existsAsFile() || file.getParentDirectory().isDirectory()))
    {
        saveProjectAsThen (std::move (onDone));
        return;
    }

    const bool written = writeProjectTo (file, "autosave");

    if (onDone != nullptr)
        onDone (written);
}

void MainComponent::saveProjectAsThen (std::function<void (bool)> onDone)
{
    const auto request = saveChooserRequest ("Choose a location to save your Kavrino Project As...",
                                             getProgramFolder ("Instruments"));

    juce::Component::SafePointer<MainComponent> safeThis (this);

    dialogs.chooseFile (request,
                        [safeThis, onDone] (const juce::File& file)
                        {
                            if (safeThis == nullptr)
                                return;

                            if (file == juce::File())
                            {
                                if (onDone != nullptr)
                                    onDone (false);
                                return;
                            }

                            const bool written =
                                safeThis->writeProjectTo (withProjectExtension (file), "save-as");

                            if (onDone != nullptr)
                                onDone (written);
                        });
}

void MainComponent::saveProjectAsTemplate()
{
    const auto request = saveChooserRequest ("Choose a location to save your Kavrino Project Template...",
                                             getProgramFolder ("ProjectTemplates"));

    juce::Component::SafePointer<MainComponent> safeThis (this);

    dialogs.chooseFile (request,
                        [safeThis] (const juce::File& chosen)
                        {
                            if (safeThis == nullptr || chosen == juce::File())
                                return;

                            auto file = chosen;

                            if (file.getFileExtension() != ".kvrno")
                                file = file.withFileExtension (".kvrno");

                            prepareStateForSave (safeThis->state);

                            if (! writeValueTreeToFile (safeThis->state.createCopy(), file))
                                safeThis->showSaveFailed (file);
                        });
}

void MainComponent::saveForQuit (std::function<void (bool)> onDone)
{
    const auto folder = getProgramFolder ("Instruments");
    auto proposed = folder.getChildFile ("Instrument.kvrno");

    for (int number = 2; proposed.exists(); ++number)
        proposed = folder.getChildFile ("Instrument (" + juce::String (number) + ").kvrno");

    const auto request =
        saveChooserRequest ("Choose a location to save your Kavrino instrument...", proposed);

    juce::Component::SafePointer<MainComponent> safeThis (this);

    dialogs.chooseFile (request,
                        [safeThis, onDone] (const juce::File& file)
                        {
                            if (safeThis == nullptr || file == juce::File())
                            {
                                onDone (false);
                                return;
                            }

                            // Written as a save-as: the tree open now (opening through the chooser re-points
                            // the state at a new tree), and an existing file chosen here keeps a snapshot of
                            // what it held.
                            onDone (safeThis->writeProjectTo (withProjectExtension (file), "save-as"));
                        });
}

//==============================================================================
void MainComponent::createNewProject()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    runAfterSaveQuestion (
        [safeThis]
        {
            if (safeThis == nullptr)
                return;

            ensureProfessionalTemplates ([] (const juce::String& line) { writeStartupLog (line); });
            safeThis->replaceWithBlankProject ({});

            if (safeThis->audioModuleManager != nullptr)
                safeThis->reloadSampler();
            else
                safeThis->loadProjectFlag = true;
        });
}

void MainComponent::resetToUntitledProject()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    runAfterSaveQuestion (
        [safeThis]
        {
            if (safeThis == nullptr)
                return;

            safeThis->replaceWithBlankProject ("Untitled");
            safeThis->loadProjectFlag = true;
        });
}

// An empty name: the new instrument's own name. Close Project also drops runtime-expansion
// snapshots, which a blank tree never has, so only it runs that restore.
void MainComponent::replaceWithBlankProject (const juce::String& name)
{
    const auto blank = createBlankProjectRoot();
    // As on open: what the engine would add is there before it reads the tree, not an edit.
    addMissingInstrumentProperties (blank.getChildWithName (IDs::INSTRUMENT));
    state.copyPropertiesAndChildrenFrom (blank, nullptr);
    forgetUndoHistory();

    if (name.isNotEmpty())
        applyExpansionRuntimeBase();

    appParameters.resetForNewProject (
        name.isNotEmpty() ? name : blank.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString());
    projectJustLoaded = true;
}

void MainComponent::runAfterSaveQuestion (std::function<void()> action)
{
    if (! appParameters.projectDirty.load())
    {
        action();
        return;
    }

    juce::Component::SafePointer<MainComponent> safeThis (this);

    dialogs.askToSaveChanges (
        [safeThis, action] (int answer)
        {
            if (safeThis == nullptr)
                return;

            if (answer == AppDialogs::save)
            {
                safeThis->saveProjectThen (
                    [action] (bool saved)
                    {
                        if (saved)
                            action();
                    });
            }
            else if (answer == AppDialogs::dontSave)
            {
                action();
            }
        });
}

//==============================================================================
void MainComponent::runWithEngineHeld (const std::function<void()>& action)
{
    audioHost->runWithEngineHeld (action);
}

void MainComponent::rebindEngineToInstrument (const std::function<void (const juce::String&)>& trace)
{
    jassert (audioHost->isHeld());

    auto& sampler = audioModuleManager->getSamplerProcessor();
    const auto instrument = state.getChildWithName (IDs::INSTRUMENT);
    trace ("reloadSampler got instrument state valid=" + juce::String (boolText (instrument.isValid())));

    sampler.loadPreset (instrument);
    audioModuleManager->getEffectsProcessor().setInstrumentState (instrument);
    audioHost->setUpPreviewEffects();
    trace ("reloadSampler loadPreset done");

    sampler.setResolveMissingSamples (projectJustLoaded);
    // It may ask the user, and clears projectJustLoaded when they decline the search.
    checkForMissingSamples();
    sampler.setResolveMissingSamples (projectJustLoaded);
    sampler.reloadSamples();
    trace ("reloadSampler reloadSamples done");

    const auto* preset = sampler.getInstrumentParameters().getSelectedPreset();
    trace ("reloadSampler current preset valid=" + juce::String (boolText (preset != nullptr)));

    if (preset != nullptr)
        audioModuleManager->updateEngineMode();
    trace ("reloadSampler checkForMissingSamples done");
}

bool MainComponent::checkForMissingSamples() { return missingMediaCheck->checkForMissingSamples(); }

bool MainComponent::checkForMissingAssets() { return missingMediaCheck->checkForMissingAssets(); }

MissingMediaCheck::Hooks MainComponent::makeMissingMediaHooks()
{
    MissingMediaCheck::Hooks hooks;
    hooks.sampler = [this]
    { return audioModuleManager != nullptr ? &audioModuleManager->getSamplerProcessor() : nullptr; };
    hooks.guiTree = [this] { return state.getChildWithName (IDs::GUI); };
    hooks.projectFolder = [this]
    {
        const auto project = appParameters.getLastEditedFile();
        return project == juce::File() ? juce::File() : project.getParentDirectory();
    };
    hooks.isProjectJustLoaded = [this] { return projectJustLoaded; };
    hooks.clearProjectJustLoaded = [this] { projectJustLoaded = false; };
    return hooks;
}

void MainComponent::reloadSampler()
{
    if (audioModuleManager == nullptr || ! audioHost->tryBeginHold())
        return;

    writeProjectOpenTrace ("reloadSampler begin");

    rebindEngineToInstrument (writeProjectOpenTrace);

    // The page switch below attaches the content again, the new editors' where they have one.
    if (assetBrowser != nullptr)
        assetBrowser->detachContent();

    // The pages that hold the old designer go before it.
    rightDockPanel = nullptr;
    synthEditor = nullptr;
    fxEditor = nullptr;
    mappingEditor = nullptr;

    auto& instrument = audioModuleManager->getSamplerProcessor().getInstrumentParameters();
    createMappingEditor();
    writeProjectOpenTrace ("reloadSampler mappingEditor rebuilt");

    // A new designer, and with it a new canvas that builds every design from the tree and
    // shows the images the project stored (their files may not be on this machine).
    // The layer manager holds the old canvas: it goes first.
    layerManager = nullptr;
    // The preview, test and outline modes are the user's, shown by the toggles: the new designer
    // keeps them.
    const auto wasPreview = guiDesigner != nullptr && guiDesigner->getPreviewButton().getToggleState();
    const auto wasTest = guiDesigner != nullptr && guiDesigner->getTestModeButton().getToggleState();
    const auto* oldCanvas = guiDesigner != nullptr ? guiDesigner->getGUIView() : nullptr;
    const auto hadCanvas = oldCanvas != nullptr;
    const auto hadOutlines = hadCanvas && oldCanvas->showConnectedOutlines();
    if (guiDesigner != nullptr)
        removeChildComponent (guiDesigner.get());
    guiDesigner = std::make_unique<GUIDesigner> (state, instrument, true, keyboardState);
    layerManager = std::make_unique<LayerManager> (state, guiDesigner->getGUIView(), dialogs);
    writeProjectOpenTrace ("reloadSampler guiDesigner rebuilt");
    guiDesigner->setPresetParameters (instrument.getSelectedPreset());
    writeProjectOpenTrace ("reloadSampler guiDesigner preset applied");

    // The FX and synth editors hold the designer.
    createFXAndSynthEditors();
    writeProjectOpenTrace ("reloadSampler fxEditor rebuilt");
    writeProjectOpenTrace ("reloadSampler synthEditor rebuilt");

    wireGUIViewCallbacks();
    if (wasPreview || wasTest)
    {
        guiDesigner->setPreviewToggle (wasPreview);
        guiDesigner->setTestModeToggle (wasTest);
    }
    if (hadCanvas && guiDesigner->getGUIView() != nullptr)
        guiDesigner->getGUIView()->setShowConnectedOutlines (hadOutlines);
    writeProjectOpenTrace ("reloadSampler gui callbacks wired");

    // A design opens in the designer; the images, layers and fonts of a blank GUI are no design.
    bool hasComponents = false;
    for (const auto& child : state.getChildWithName (IDs::GUI))
        hasComponents = hasComponents || ! isGuiBookkeepingNode (child);

    const int pageToShow = hasComponents ? (int) guiDesignerPage : currentPage;

    homePage = std::make_unique<HomePage>();
    wireHomePageCallbacks();
    writeProjectOpenTrace ("reloadSampler homepage rebuilt");

    createRightDockPanel();
    addAndMakeVisible (*rightDockPanel);
    writeProjectOpenTrace ("reloadSampler rightDockPanel rebuilt");
    // The new layer manager (made with the designer above) went to the dock with the engine and
    // the layer browser.
    writeProjectOpenTrace ("reloadSampler rightDockPanel rebuilt");

    addChildComponent (*mappingEditor);
    addChildComponent (*fxEditor);
    addChildComponent (*synthEditor);
    addChildComponent (*guiDesigner);
    addChildComponent (*homePage);
    addChildComponent (*settingsPanel);
    writeProjectOpenTrace ("reloadSampler child components reattached");

    setPage (pageToShow);
    writeProjectOpenTrace ("reloadSampler setPage done");
    resized();
    writeProjectOpenTrace ("reloadSampler resized done");

    audioHost->endHold();
    writeProjectOpenTrace ("reloadSampler end");
}

void MainComponent::applyExpansionRuntimeBase()
{
    auto node = state.getChildWithName (IDs::EXPANSION_RUNTIME);

    if (! node.isValid())
    {
        const auto older = state.getChildWithName (IDs::EXPANSIONS);

        if (older.isValid() &&
            (older.hasProperty (IDs::expansionUuid) || older.hasProperty (IDs::selectedExpansionIndex) ||
             older.getChildWithName (baseInstrumentType).isValid() ||
             older.getChildWithName (baseGuiType).isValid()))
            node = getOrMigrateExpansionRuntimeNode();
    }

    if (node.isValid())
        leaveExpansionRuntime();
}

void MainComponent::leaveExpansionRuntime()
{
    const auto node = state.getChildWithName (IDs::EXPANSION_RUNTIME);

    if (! node.isValid())
        return;

    const bool restored = restoreBaseSnapshots();
    state.removeChild (node, nullptr);

    if (restored)
    {
        markProjectModified();
        loadProjectFlag = true;
    }
}

bool MainComponent::importExpansionIntoCurrentProject (Expansion& expansion, bool includeSkin)
{
    return expansionImport->importIntoProject (expansion, includeSkin);
}

void MainComponent::importExpansionAndReport (Expansion* expansion, bool includeSkin)
{
    if (expansion == nullptr)
        return;

    const auto name = expansion->name;

    if (importExpansionIntoCurrentProject (*expansion, includeSkin))
        dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Expansion Imported",
                             "\"" + name + "\" was imported into the current project.");
    else
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Expansion Import Failed",
                             "Kavrino could not import presets from this expansion.");
}

bool MainComponent::replaceGUIFromExpansion (Expansion& expansion)
{
    return expansionImport->replaceGUI (expansion);
}

bool MainComponent::createRuntimeExpansionFromCaptures (
    const juce::String& expansionName, const std::vector<Playground::OneShotCapture>& captures,
    juce::File& folder, juce::String& error)
{
    return ::createRuntimeExpansionFromCaptures (expansionManager, expansionName, captures, folder, error,
                                                 [this]
                                                 {
                                                     markProjectModified();
                                                     expansionsPage.repaint();
                                                 });
}

juce::ValueTree MainComponent::getOrMigrateExpansionRuntimeNode()
{
    auto node = state.getChildWithName (IDs::EXPANSION_RUNTIME);

    if (node.isValid())
        return node;

    auto older = state.getChildWithName (IDs::EXPANSIONS);

    // Without an older node there is nothing to migrate; an empty node would mean nothing.
    if (! older.isValid())
        return {};

    node = juce::ValueTree (IDs::EXPANSION_RUNTIME);
    node.copyPropertiesAndChildrenFrom (older, nullptr);
    state.appendChild (node, nullptr);
    state.removeChild (older, nullptr);
    return node;
}

bool MainComponent::restoreBaseSnapshots()
{
    const auto node = state.getChildWithName (IDs::EXPANSION_RUNTIME);

    if (! node.isValid())
        return false;

    const auto baseInstrument = node.getChildWithName (baseInstrumentType);
    const auto baseGui = node.getChildWithName (baseGuiType);

    if (! baseInstrument.isValid() && ! baseGui.isValid())
        return false;

    auto instrument = state.getChildWithName (IDs::INSTRUMENT);

    // Rewriting the instrument the engine plays rebuilds its presets: keep the blocks out.
    const bool engineUsesInstrument =
        audioModuleManager != nullptr && instrument.isValid() &&
        audioModuleManager->getSamplerProcessor().getInstrumentParameters().getState() == instrument;
    const bool holdEngine = engineUsesInstrument && audioHost->tryBeginHold();

    auto restoreInto = [this] (juce::ValueTree target, const juce::ValueTree& snapshot)
    {
        if (! snapshot.isValid())
            return;

        if (target.isValid())
            target.copyPropertiesAndChildrenFrom (snapshot, nullptr);
        else
            state.appendChild (snapshot.createCopy(), nullptr);
    };

    restoreInto (instrument, baseInstrument);
    restoreInto (state.getChildWithName (IDs::GUI), baseGui);

    if (holdEngine)
        audioHost->endHold();

    forgetUndoHistory();
    return true;
}

//==============================================================================
void MainComponent::applyLoadedProject (const juce::File& file, juce::ValueTree loaded, bool copyIntoState)
{
    // Copying keeps every holder of the state tree on it; re-pointing tells the state's
    // listeners that it was redirected. Either way the engine keeps its instrument until the
    // next reload rebinds it, and the audio thread never reads the tree itself.
    // What the engine would add to an older file is added before anyone listens to the tree.
    addMissingInstrumentProperties (loaded.getChildWithName (IDs::INSTRUMENT));

    if (copyIntoState)
        state.copyPropertiesAndChildrenFrom (loaded, nullptr);
    else
        state = loaded;

    forgetUndoHistory();
    appParameters.setCurrentProjectFile (file);
}

bool MainComponent::writeProjectTo (const juce::File& file, const juce::String& snapshotReason)
{
    // Every saved file has unique layer ids and a layer for each component.
    if (guiDesigner != nullptr)
        if (auto* canvas = guiDesigner->getGUIView())
            canvas->repairLayerSystem();

    prepareStateForSave (state);

    if (audioModuleManager != nullptr)
        for (auto* sample : audioModuleManager->getSamplerProcessor().getAllSamples())
            if (sample != nullptr)
                sample->setHasBeenCopied (false);

    createVersionSnapshot (file, snapshotReason);

    if (! writeValueTreeToFile (state, file))
    {
        showSaveFailed (file);
        return false;
    }

    appParameters.setLoadedProjectFile (file);
    return true;
}

void MainComponent::showSaveFailed (const juce::File& file)
{
    dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Save Failed",
                         "Could not save project to:\n" + file.getFullPathName());
}

void MainComponent::loadImportedFonts() { FontLibrary::loadImportedFont (state.getChildWithName (IDs::GUI)); }
