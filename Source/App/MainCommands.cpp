/*
 * Turns key presses and menu choices into actions of the program, starting from one table of
 * commands. createCommandManager registers the table and its default keys and has to run before
 * createMenuBar, whose menu model works on that manager. A chosen command reaches
 * MainComponent::perform, which forwards it to MainCommands::perform, and the switch there calls
 * the functions held in the ProgramContext. Menus are built anew on request, with names, shortcuts
 * and ticks taken from the manager and from getCommandInfo. The theme and tutorial flags live in
 * the context, so a tick follows the flag rather than a copy of it.
 */
#include "App/MainCommands.h"

#include "App/HomePage.h"
#include "App/StartupLog.h"
#include "App/TutorialMode.h"
#include "Assets/FXTemplateLayouts.h"
#include "Mapping/PropertiesMenu.h"
#include "Mapping/ValidatedTextPropertyComponent.h"
#include "System/ExternalOpener.h"

#include <Parameters/KUndoManager.h>
#include <Parameters/LayerParameters.h>
#include <Parameters/PresetParameters.h>
#include <Parameters/SampleRemovalAction.h>

namespace
{
// One command as the manager registers it. The texts are string literals, so the rows own nothing
// and can be built at compile time.
struct MainCommandsRow
{
    juce::CommandID id;
    const char* category;
    const char* shortName;
    const char* description;
    int keyCode; // 0: no default key
    // JUCE modifier flags, read only when keyCode is neither 0 nor mainCommandsDeleteKey.
    int modifiers;
};

// JUCE maps commandModifier to Ctrl on Windows and Linux and to the Command key on macOS, so one
// row serves all of them.
constexpr int mainCommandsCtrl = juce::ModifierKeys::commandModifier;
constexpr int mainCommandsCtrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

// The delete key's code is a variable of the framework, so its row is filled in getCommandInfo.
constexpr int mainCommandsDeleteKey = -1;

// Rows are found by id, so their order is free, but an id has to appear once: with two equal ids
// the first row would win. A new command also needs its id in getAllCommands, or it is never
// registered, and a case in perform if it is to do something. Letter keys are written in lower
// case and Shift is given as a flag, as in 'z' with mainCommandsCtrlShift for Redo.
const MainCommandsRow mainCommandsTable[] = {
    { 1, "Menu", "Load Kavrino Project", "Load Existing Project", 'l', mainCommandsCtrl },
    { 2, "Menu", "Save Kavrino Project", "Save Current Project", 's', mainCommandsCtrl },
    { 3, "Menu", "Save As", "Save Project As", 's', mainCommandsCtrlShift },
    { 4, "Menu", "Save Template", "Save as Template", 0, 0 },
    { 5, "Menu", "New Blank Project", "Create New Blank Project", 'n', mainCommandsCtrlShift },
    { 6, "Menu", "New Kavrino Project", "New Project", 'n', mainCommandsCtrl },
    { 7, "Menu", "New From Template", "Create Project From Template", 0, 0 },
    { 8, "Menu", "Open Recent", "Open Recent Project", 0, 0 },
    { 9, "Menu", "Close Project", "Close Current Project", 'w', mainCommandsCtrl },
    { 10, "Menu", "Export Kavrino plug-In", "Export Plug-In", 'e', mainCommandsCtrl },
    { 14, "Menu", "Import Audio", "Import Audio File", 0, 0 },
    { 15, "Menu", "Import MIDI", "Import MIDI File", 0, 0 },
    { 16, "Menu", "Import Sample", "Import Sample", 'i', mainCommandsCtrl },
    { 17, "Menu", "Import Font", "Import Font", 0, 0 },
    { 18, "Menu", "Export Audio", "Export Audio File", 0, 0 },
    { 19, "Menu", "Export MIDI", "Export MIDI File", 0, 0 },
    { 20, "Menu", "Quit", "Quit Application", 0, 0 },
    { 21, "Menu", "Undo", "Undo last change", 'z', mainCommandsCtrl },
    { 22, "Menu", "Redo", "Redo last change", 'z', mainCommandsCtrlShift },
    { 23, "Edit", "Cut", "Cut selected components", 'x', mainCommandsCtrl },
    { 24, "Edit", "Copy", "Copy selected components", 'c', mainCommandsCtrl },
    { 25, "Edit", "Paste", "Paste components", 'v', mainCommandsCtrl },
    { 26, "Edit", "Delete", "Delete selected components", mainCommandsDeleteKey, 0 },
    { 27, "Edit", "Select All", "Select all components", 'a', mainCommandsCtrl },
    { 28, "Edit", "Duplicate", "Duplicate selected component", 'd', mainCommandsCtrl },
    { 29, "Edit", "Nudge Up", "Move component up", 0, 0 },
    { 30, "Edit", "Nudge Down", "Move component down", 0, 0 },
    { 31, "Edit", "Nudge Left", "Move component left", 0, 0 },
    { 32, "Edit", "Nudge Right", "Move component right", 0, 0 },
    { 33, "View", "Zoom In", "Zoom into the canvas", '=', mainCommandsCtrl },
    { 34, "View", "Zoom Out", "Zoom out of the canvas", '-', mainCommandsCtrl },
    { 35, "View", "Zoom to Fit", "Fit canvas to screen", '0', mainCommandsCtrl },
    { 36, "View", "Zoom to Selection", "Zoom to selected component", 0, 0 },
    { 37, "View", "Show Browser", "Toggle asset browser panel", 0, 0 },
    { 38, "View", "Show Mixer", "Toggle mixer panel", 0, 0 },
    { 39, "View", "Show Transport", "Toggle transport controls", 0, 0 },
    { 40, "View", "Show Inspector", "Toggle properties panel", 0, 0 },
    { 41, "View", "Fullscreen", "Toggle fullscreen mode", 0, 0 },
    { 42, "Track", "Add Audio Track", "", 0, 0 },
    { 43, "Track", "Add MIDI Track", "", 0, 0 },
    { 44, "Track", "Add Folder Track", "", 0, 0 },
    { 45, "Track", "Add Automation Track", "", 0, 0 },
    { 46, "Track", "Delete Track", "", 0, 0 },
    { 47, "Track", "Duplicate Track", "", 0, 0 },
    { 48, "Menu", "Open Mapping Editor", "Open Mapping Editor", '1', mainCommandsCtrl },
    { 49, "Menu", "Open FX Editor", "Open FX Editor", '2', mainCommandsCtrl },
    { 50, "Menu", "Open Audio Settings", "Open Audio Setting", '3', mainCommandsCtrl },
    { 51, "Menu", "Open Playground", "Open Playground DAW", '4', mainCommandsCtrl },
    { 52, "Menu", "About", "About", 0, 0 },
    { 53, "Menu", "Check for Updates", "Check GitHub for a newer Kavrino release", 0, 0 },
    { 56, "Menu", "Show Debug Info", "Show debug information", 'd', mainCommandsCtrlShift },
    { 57, "Menu", "Add Sample Layer", "Add Sample Layer", 'g', mainCommandsCtrl },
    { 58, "Menu", "Clear GUI", "Clear GUI", 0, 0 },
    { 59, "Menu", "Duplicate GUI Asset", "Duplicate GUI Asset", 'd', mainCommandsCtrl },
    { 60, "Menu", "Delete all samples", "Delete samples from all layers", 0, 0 },
    { 61, "Menu", "Import EULA", "Import EULA", 0, 0 },
    { 62, "Menu", "Light Theme", "Switch to light theme", 0, 0 },
    { 63, "Menu", "Dark Theme", "Switch to dark theme", 0, 0 },
    { 64, "Menu", "Open Masterclass Manual", "Open the Kavrino Masterclass in your browser", 0, 0 },
    { 65, "Menu", "Tutorial Mode", "Show teaching tips at the cursor (green badge when on)", 0, 0 },
};

// Walks the table from the top and returns a pointer into it, which stays valid for the whole run.
// Ids without a row, such as 11 to 13 or 54, give nullptr, so callers have to check.
const MainCommandsRow* findMainCommandsRow (juce::CommandID id)
{
    for (const auto& row : mainCommandsTable)
        if (row.id == id)
            return &row;

    return nullptr;
}

// Listed without a row: they carry no name and are never handled.
bool isMainCommandsPlaceholder (juce::CommandID id) { return id >= 11 && id <= 13; }

// Action numbers of the selection alignment, in menu order; 0 stands for a separator.
struct MainCommandsAlignItem
{
    // Null marks a separator; createEditMenu tests this field, not the action number.
    const char* text;
    // Cast unchecked to AlignmentToolbar::ActionType when the item is chosen, so the numbers have
    // to match that enum. They do not follow the menu order: Send to Back is last in the menu but
    // carries 10.
    int action;
};

// Moving a row only moves its menu item, because the action travels with the text and not with the
// position.
const MainCommandsAlignItem mainCommandsAlignItems[] = {
    { "Align Left", 1 },
    { "Align Center Horizontally", 2 },
    { "Align Right", 3 },
    { nullptr, 0 },
    { "Align Top", 4 },
    { "Align Center Vertically", 5 },
    { "Align Bottom", 6 },
    { nullptr, 0 },
    { "Distribute Horizontally", 7 },
    { "Distribute Vertically", 8 },
    { nullptr, 0 },
    { "Bring to Front", 9 },
    { "Bring Forward", 11 },
    { "Send Backward", 12 },
    { "Send to Back", 10 },
};
} // namespace

//==============================================================================
MainCommands::MainCommands (ProgramContext contextToUse)
    : context (std::move (contextToUse))
{
}

// Takes things down in the reverse order of their creation. The key mappings belong to the manager
// while the component holds only a plain pointer to them, so the listener has to go before the
// manager does.
MainCommands::~MainCommands()
{
    if (commandManager != nullptr)
        context.component().removeKeyListener (commandManager->getKeyMappings());

    // The bar refers to the model and the model watches the manager, so each is released before
    // the object it depends on.
    menuBar = nullptr;
    menuModel = nullptr;
    commandManager = nullptr;
}

// Has to run before createMenuBar and before menus are filled, since both dereference the manager.
// The table is registered first and the designer's commands after it, which decides whose default
// keys are used for shared ids.
void MainCommands::createCommandManager()
{
    writeStartupLog ("CommandManager ctor begin");
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    writeStartupLog ("CommandManager ctor done");

    writeStartupLog ("CommandManager registerAllCommandsForTarget(this) begin");
    // As the manager's own registerAllCommandsForTarget, but the nameless placeholders 11 to 13
    // stay unregistered: the manager refuses commands without a name.
    juce::Array<juce::CommandID> ids;
    getAllCommands (ids);

    for (const auto id : ids)
    {
        // A fresh info has an empty name, and getCommandInfo leaves it that way for an id without
        // a row. That is what the name test below relies on.
        juce::ApplicationCommandInfo info (id);
        getCommandInfo (id, info);

        if (info.shortName.isNotEmpty())
            commandManager->registerCommand (info);
    }
    writeStartupLog ("CommandManager registerAllCommandsForTarget(this) done");

    writeStartupLog ("CommandManager registerAllCommandsForTarget(guiDesigner) begin");
    // The ids it shares with this table keep this table's key mappings: a registered id is not
    // mapped again.
    commandManager->registerAllCommandsForTarget (context.guiDesigner());
    writeStartupLog ("CommandManager registerAllCommandsForTarget(guiDesigner) done");

    // The manager starts its search for a handler at this target and follows getNextCommandTarget
    // from there. The key mappings are attached afterwards, so a key press already finds the
    // registered commands and the target.
    commandManager->setFirstCommandTarget (&context.commandTarget());
    context.component().addKeyListener (commandManager->getKeyMappings());
    writeStartupLog ("CommandManager key mappings done");
}

// Needs the manager from createCommandManager, which is dereferenced here without a check.
void MainCommands::createMenuBar()
{
    writeStartupLog ("MenuBar ctor begin");
    menuModel = context.createMenuModel (*commandManager);
    writeStartupLog ("MenuBar ctor done");

    writeStartupLog ("setMenuBar begin");
    // The bar keeps a plain pointer to the model, so the model is created first and has to outlive
    // it.
    menuBar = std::make_unique<juce::MenuBarComponent> (menuModel.get());
    context.component().addAndMakeVisible (*menuBar);
    // Adding a child does not give it bounds; the component's own layout has to run again to place
    // the bar.
    context.component().resized();
    writeStartupLog ("setMenuBar done");
}

//==============================================================================
void MainCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Includes the nameless 11 to 13, which createCommandManager later leaves out. Together the
    // four groups give 13 + 7 + 31 + 12 = 63 ids: the 60 table rows and the three placeholders.
    // Ids 54 and 55 are in neither list.
    for (juce::CommandID id = 1; id <= 13; ++id)
        commands.add (id);

    commands.addArray ({ 18, 19, 14, 15, 16, 17, 20 });

    for (juce::CommandID id = 21; id <= 51; ++id)
        commands.add (id);

    commands.addArray ({ 64, 65, 52, 53, 56, 57, 58, 59, 60, 61, 62, 63 });
}

// Fills in name, category, default key and tick for one id. It is used both for registration and
// whenever the framework asks for the current state, so it has to stay cheap and free of side
// effects. An unknown id leaves info untouched.
void MainCommands::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) const
{
    const auto* row = findMainCommandsRow (commandID);

    if (row == nullptr)
        return;

    // Passing 0 resets the flags, so this has to come before setTicked or the tick would be lost.
    info.setInfo (row->shortName, row->description, row->category, 0);

    if (row->keyCode == mainCommandsDeleteKey)
        info.addDefaultKeypress (juce::KeyPress::deleteKey, juce::ModifierKeys::noModifiers);
    else if (row->keyCode != 0)
        info.addDefaultKeypress (row->keyCode, juce::ModifierKeys (row->modifiers));

    // Exactly one of the two theme commands is ticked at a time, as both tests read the same flag.
    // With isDarkMode() true, darkTheme is ticked and lightTheme is not.
    const bool ticked = (commandID == lightTheme && ! context.isDarkMode()) ||
                        (commandID == darkTheme && context.isDarkMode()) ||
                        (commandID == tutorialMode && context.isTutorialMode());
    info.setTicked (ticked);
}

// Runs one command and returns whether it was handled here. Cases whose designer, canvas or panel
// is absent do nothing but still return true, so the command counts as handled.
bool MainCommands::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    writeStartupLog ("perform() called");

    // Either pointer can be null, for instance the canvas when there is no designer, so the edit
    // and zoom cases test before use.
    auto* designer = context.guiDesigner();
    auto* canvas = designer != nullptr ? designer->getGUIView() : nullptr;
    // Becomes null when the component is deleted, which lets a callback that runs later notice
    // that the program has gone.
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    switch (info.commandID)
    {
        case loadProject:
            context.loadProject();
            break;
        case saveProject:
            context.saveProject();
            break;
        case saveProjectAs:
            context.saveProjectAs();
            break;
        case saveTemplate:
            context.saveProjectAsTemplate();
            break;
        case newBlankProject:
        case newProject:
            context.createNewProject(); // asks about unsaved changes itself
            break;
        case newFromTemplate:
            // The function is copied out of the context, so the callback does not reach through
            // this object when the question is answered. The component is tested first because it
            // may have been closed by then.
            context.runAfterSaveQuestion (
                [safeProgram, newProjectFromTemplate = context.newProjectFromTemplate]
                {
                    if (safeProgram != nullptr)
                        newProjectFromTemplate();
                });
            break;
        case closeProject:
            context.resetToUntitledProject(); // asks about unsaved changes itself
            break;
        case exportPlugin:
            runExport();
            break;
        case importSample:
            importSampleFile();
            break;
        case importFont:
            context.launchImportFontDialog();
            break;
        case quit:
            quitFromMainWindow();
            break;
        case undo:
            undoLastTransaction();
            break;
        case redo:
            redoLastTransaction();
            break;
        case cut:
            if (canvas != nullptr)
            {
                // Copying comes first, because deleting removes the very components that the
                // clipboard needs.
                canvas->copySelectionToClipboard();
                canvas->deleteSelectedComponents();
            }
            break;
        case copy:
            if (canvas != nullptr)
                canvas->copySelectionToClipboard();
            break;
        case paste:
            if (canvas != nullptr)
                canvas->pasteComponents (20, 20);
            break;
        case deleteSelection:
            if (canvas != nullptr)
                canvas->deleteSelectedComponents();
            break;
        case selectAll:
            if (canvas != nullptr)
                canvas->selectAllComponents();
            break;
        // Both commands have Ctrl+D as default key and share one action, so it makes no difference
        // which of them the key reaches.
        case duplicate:
        case duplicateGUIAsset:
            if (designer != nullptr)
                designer->duplicateSelection();
            break;
        case zoomIn:
            if (designer != nullptr)
                designer->zoomBy (1.1f);
            break;
        case zoomOut:
            if (designer != nullptr)
                designer->zoomBy (0.9090909f);
            break;
        case zoomToFit:
            if (designer != nullptr)
                designer->zoomToFit();
            break;
        case showBrowser:
            // This callable may be empty, and calling an empty std::function would throw.
            if (context.toggleLeftPanel != nullptr)
                context.toggleLeftPanel();
            break;
        case showInspector:
            toggleRightDock();
            break;
        case fullscreen:
            toggleFullscreen();
            break;
        case openMappingEditor:
            context.setPage (MainComponent::sampleEditorPage);
            break;
        case openFXEditor:
            // The GUI designer page, where the effect's interface is laid out.
            context.setPage (MainComponent::guiDesignerPage);
            break;
        case openAudioSettings:
            context.setPage (MainComponent::settingsPage);
            break;
        case openPlayground:
            context.setPage (MainComponent::playgroundPage);
            break;
        case about:
            launchAboutLater();
            break;
        case checkForUpdates:
            context.checkForUpdates (false);
            break;
        case showDebugInfo:
            showDebugInformation();
            break;
        case addSampleLayer:
            addSampleLayerToSelectedPreset();
            break;
        case clearGUI:
            context.launchClearGUIMessage();
            break;
        case deleteAllSamples:
            deleteAllSamplesOfSelectedPreset();
            break;
        case importEULA:
            context.launchImportEULADialog();
            break;
        case lightTheme:
            setDarkMode (false);
            break;
        case darkTheme:
            setDarkMode (true);
            break;
        case openManual:
            openManualPage();
            break;
        case tutorialMode:
            toggleTutorialMode();
            break;
        // False tells the framework that the command was not handled here, which is the answer for
        // an id without a row.
        default:
            // Listed commands without an action of their own are still handled.
            return findMainCommandsRow (info.commandID) != nullptr &&
                   ! isMainCommandsPlaceholder (info.commandID);
    }

    return true;
}

//==============================================================================
void MainCommands::importSampleFile()
{
    // An import needs a selected preset, so without an engine or a preset the page is left as it
    // is and no file chooser opens.
    auto* engine = context.engine();

    if (engine == nullptr ||
        engine->getSamplerProcessor().getInstrumentParameters().getSelectedPreset() == nullptr)
        return;

    // The page is changed only when the sample editor is not already showing or its editor does
    // not exist yet.
    if (context.currentPage() != MainComponent::sampleEditorPage || context.mappingEditor() == nullptr)
        context.setPage (MainComponent::sampleEditorPage);

    // Asked for again after setPage, since the editor may have been missing before the change of
    // page and may still be missing now.
    if (auto* mapping = context.mappingEditor())
        mapping->launchSampleFileChooser();
}

void MainCommands::quitFromMainWindow()
{
    // Quitting goes through the window's close button handler, so the menu item and the button
    // take the same path. Without an enclosing document window nothing happens.
    if (auto* window = context.component().findParentComponentOfClass<juce::DocumentWindow>())
        window->closeButtonPressed();
}

void MainCommands::toggleFullscreen()
{
    // The cast gives null when the top-level component is not a resizable window, for example when
    // the component stands alone, and the command then does nothing.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (context.component().getTopLevelComponent()))
        window->setFullScreen (! window->isFullScreen());
}

void MainCommands::toggleRightDock()
{
    // Leaves before the flag is touched, so the collapsed state cannot change while there is no
    // panel to show it.
    if (context.rightDockPanel() == nullptr)
        return;

    // The new state is stored first, then applied to the panel, and the layout runs last so that
    // it works with the updated visibility.
    context.setRightPanelCollapsed (! context.isRightPanelCollapsed());
    context.applyRightPanelVisibility();
    context.component().resized();
}

void MainCommands::toggleTutorialMode()
{
    // The flag is flipped before it is read back for the manager, so both end up with the same
    // value.
    context.setTutorialModeFlag (! context.isTutorialMode());
    TutorialModeManager::getInstance().setEnabled (context.isTutorialMode());

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

void MainCommands::openManualPage()
{
    // The opener refuses anything but http and https, whatever the setting holds.
    const auto address = context.appParameters().getSiteAddress().trimCharactersAtEnd ("/") + manualPagePath;

    // Without a program to open it the address is shown, so that it can still be reached.
    if (! ExternalOpener::openURL (address))
        context.dialogs().showMessage (juce::MessageBoxIconType::InfoIcon, "Masterclass Manual",
                                       "The manual could not be opened in a browser. Its address is:\n" +
                                           address);
}

// Does nothing without an engine or a selected preset.
void MainCommands::addSampleLayerToSelectedPreset()
{
    auto* engine = context.engine();
    if (engine == nullptr)
        return;

    if (auto* preset = engine->getSamplerProcessor().getInstrumentParameters().getSelectedPreset())
        preset->addLayer();
}

namespace
{
// Collects the state trees of the selected preset's layers. A missing engine or preset gives an
// empty array and a null layer is skipped, so callers need no checks of their own.
juce::Array<juce::ValueTree> layerTreesOfSelectedPreset (AudioModuleManager* engine)
{
    juce::Array<juce::ValueTree> layers;
    auto* preset = engine != nullptr
                       ? engine->getSamplerProcessor().getInstrumentParameters().getSelectedPreset()
                       : nullptr;

    for (int i = 0; preset != nullptr && i < preset->getNumLayers(); ++i)
        if (auto* layer = preset->getLayer (i))
            layers.add (layer->getState());

    return layers;
}
} // namespace

// The samples go only when the user confirms, and come back whole with one undo step.
void MainCommands::deleteAllSamplesOfSelectedPreset()
{
    // Counted before asking, so an empty preset brings up no question and the message can name the
    // number.
    const int count = SampleRemovalAction::countSamples (layerTreesOfSelectedPreset (context.engine()));

    if (count == 0)
        return;

    AppDialogs::AlertRequest question;
    question.icon = juce::MessageBoxIconType::WarningIcon;
    question.title = "Delete all samples";
    // One sample gives "Delete 1 sample from all layers?", three give "Delete 3 samples from all
    // layers?".
    question.message = "Delete " + juce::String (count) + (count == 1 ? " sample" : " samples") +
                       " from all layers? Undo brings them back.";
    // The numbers are the answers handed to the callback. Only 1 deletes, so Cancel, Escape or
    // another result leaves the samples alone.
    question.buttons = { { "Delete", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                         { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };

    // Guards the captured this as well: the callback touches this object only after the component
    // has proved to be still there.
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());
    context.dialogs().showAlert (question,
                                 [this, safeProgram] (int answer)
                                 {
                                     // The preset may have changed while the question was open.
                                     if (safeProgram != nullptr && answer == 1)
                                         removeAllSamplesAsOneStep (
                                             layerTreesOfSelectedPreset (context.engine()),
                                             "Delete All Samples");
                                 });
}

void MainCommands::showDebugInformation()
{
    context.dialogs().showMessage (juce::MessageBoxIconType::InfoIcon, "Debug Information",
                                   context.audioDebugInfo());
}

// Posts the call to the message queue, so the about window opens after the current command has
// returned. Component and function are captured separately because the program may close before
// the message is delivered.
void MainCommands::launchAboutLater()
{
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    juce::MessageManager::callAsync (
        [safeProgram, launchAbout = context.launchAbout]
        {
            if (safeProgram != nullptr)
                launchAbout();
        });
}

//==============================================================================
void MainCommands::setDarkMode (bool dark)
{
    // Choosing the active theme again ends here, without repainting anything.
    if (dark == context.isDarkMode())
        return;

    // Set before the theme changes and the repaints, so code that asks the context meanwhile gets
    // the new mode.
    context.setDarkModeFlag (dark);

    auto& themes = ThemeManager::getInstance();
    // The theme manager numbers the themes: 1 for dark, 0 for light. It is compared separately
    // from the flag, because the manager may already be on the wanted theme.
    const int wanted = dark ? 1 : 0;

    if (themes.currentTheme != wanted)
        themes.setTheme (wanted);

    // The colour is looked up after setTheme, so that it comes from the look and feel as the new
    // theme left it. The home page stores this colour, so a repaint alone would not update it.
    if (auto* home = context.homePage())
        home->setBackgroundColour (
            context.component().getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (auto* designer = context.guiDesigner())
        designer->repaint();

    if (auto* mapping = context.mappingEditor())
        mapping->repaint();

    context.component().repaint();
}

void MainCommands::runExport()
{
    // A plug-in name still being typed is dropped, not exported half-finished.
    if (auto* mapping = context.mappingEditor())
        if (auto* nameRow = mapping->getPropertiesMenu().pluginNameRow)
            nameRow->cancelEditing();

    // Cleared first, so an earlier export's picture is not passed on when there is no designer or
    // the canvas has no size. The settings window then gets a null image.
    exportScreenshot = {};

    if (auto* designer = context.guiDesigner())
    {
        if (auto* canvas = designer->getGUIView())
        {
            // JUCE images need a width and height above zero, which a canvas that has not been
            // laid out yet may lack.
            if (canvas->getWidth() > 0 && canvas->getHeight() > 0)
            {
                // One image pixel for each unit of the canvas, so 800 by 600 gives an 800 by 600
                // picture. The last argument clears it to transparent before painting.
                exportScreenshot =
                    juce::Image (juce::Image::ARGB, canvas->getWidth(), canvas->getHeight(), true);
                canvas->paintIntoImage (exportScreenshot);
            }
        }
    }

    if (auto* exports = context.exportManager())
        exports->showSettingsWindow (&context.component(), context.state(), exportScreenshot);
}

//==============================================================================
void MainCommands::addCommandItems (juce::PopupMenu& menu, std::initializer_list<juce::CommandID> ids)
{
    for (const auto id : ids)
    {
        menu.addCommandItem (commandManager.get(), id);

        const auto keys = commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (id);
        // Without a key the item stays as the framework made it, with no shortcut text.
        if (keys.isEmpty())
            continue;

        // The framework would show its own spelling ("ctrl + L"); the item shows the key as written.
        juce::PopupMenu::Item* added = nullptr;
        // The iterator only moves forward, so the whole menu is walked to reach the item just
        // added.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            added = &it.getItem();

        // addCommandItem adds nothing for an unregistered id. The last item is then an older one,
        // and comparing ids keeps this shortcut from being written onto it.
        if (added != nullptr && added->itemID == id)
            added->shortcutKeyDescription = describeKey (keys.getFirst());
    }
}

// Builds the shortcut text with modifiers in the fixed order Ctrl, Alt, Shift. 'z' with Ctrl and
// Shift becomes "Ctrl+Shift+Z", and the delete key alone becomes "Delete".
juce::String MainCommands::describeKey (const juce::KeyPress& key)
{
    juce::String text;
    const auto modifiers = key.getModifiers();

    if (modifiers.isCommandDown())
        text << "Ctrl+";
    if (modifiers.isAltDown())
        text << "Alt+";
    if (modifiers.isShiftDown())
        text << "Shift+";

    const auto code = key.getKeyCode();

    // Printable ASCII without the space, 0x21 to 0x7e. Upper-casing leaves signs alone, so Zoom In
    // reads "Ctrl+=".
    if (code > ' ' && code < 0x7f)
        return text +
               juce::String::charToString (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code));

    // Named keys ("delete", "F1") as the framework names them, with a capital first letter.
    const auto name = juce::KeyPress (code).getTextDescription();
    return text + name.substring (0, 1).toUpperCase() + name.substring (1);
}

// The names have to match those in getMenuBarNames letter for letter; an unknown name yields an
// empty menu.
juce::PopupMenu MainCommands::getMenuForMenuName (const juce::String& name)
{
    if (name == "File")
        return createFileMenu();

    if (name == "Edit")
        return createEditMenu();

    if (name == "View")
        return createViewMenu();

    juce::PopupMenu menu;

    if (name == "Track")
    {
        addCommandItems (menu, { addSampleLayer, deleteAllSamples });
    }
    else if (name == "Window")
    {
        addCommandItems (menu, { openFXEditor, openAudioSettings });
        menu.addSeparator();
        juce::PopupMenu theme;
        addCommandItems (theme, { lightTheme, darkTheme });
        // addSubMenu takes a copy of the menu, so the submenu has to be filled before this call.
        // The other submenus follow the same order.
        menu.addSubMenu ("Theme", theme);
    }
    else if (name == "Help")
    {
        addCommandItems (menu, { openManual, tutorialMode });
        menu.addSeparator();
        addCommandItems (menu, { about, checkForUpdates });
        menu.addSeparator();
        addCommandItems (menu, { showDebugInfo });
    }

    return menu;
}

// Built on each request, so the list of recent projects is as current as the settings.
juce::PopupMenu MainCommands::createFileMenu()
{
    juce::PopupMenu menu;
    addCommandItems (menu, { newProject, newBlankProject, newFromTemplate, loadProject, closeProject });
    menu.addSeparator();
    addCommandItems (menu, { saveProject, saveProjectAs, saveTemplate });
    menu.addSeparator();

    juce::PopupMenu importMenu;
    addCommandItems (importMenu, { importSample, importFont });
    menu.addSubMenu ("Import", importMenu);

    juce::PopupMenu exportMenu;
    addCommandItems (exportMenu, { exportPlugin });
    menu.addSubMenu ("Export", exportMenu);

    const auto recent = context.appParameters().getRecentProjects();

    // With no recent projects both the submenu and its separator are left out, which avoids two
    // separators in a row.
    if (! recent.isEmpty())
    {
        menu.addSeparator();
        juce::PopupMenu recentMenu;

        for (const auto& entry : recent)
            recentMenu.addItem (
                KavrinoAppParameters::getRecentProjectName (entry),
                context.createOpenFileFunction (KavrinoAppParameters::getRecentProjectPath (entry)));

        menu.addSubMenu ("Open Recent...", recentMenu);
    }

    menu.addSeparator();
    menu.addSubMenu ("FX Templates", createFXTemplatesMenu());
    menu.addSeparator();
    addCommandItems (menu, { quit });
    return menu;
}

juce::PopupMenu MainCommands::createEditMenu()
{
    juce::PopupMenu menu;
    addCommandItems (menu, { undo, redo });
    menu.addSeparator();
    addCommandItems (menu, { clearGUI, duplicateGUIAsset });
    menu.addSeparator();

    juce::PopupMenu nudge;
    addCommandItems (nudge, { nudgeUp, nudgeDown, nudgeLeft, nudgeRight });
    menu.addSubMenu ("Nudge", nudge);
    menu.addSeparator();

    // Decided while the menu is built: alignment is offered only on the designer page with a
    // designer present. The value disables the items as well as the submenu.
    const bool alignable =
        context.currentPage() == MainComponent::guiDesignerPage && context.guiDesigner() != nullptr;
    juce::PopupMenu align;

    for (const auto& item : mainCommandsAlignItems)
    {
        if (item.text == nullptr)
        {
            align.addSeparator();
            continue;
        }

        // The action number is captured by value, because the item runs long after the loop has
        // ended.
        align.addItem (item.text, alignable, false,
                       [safeProgram = juce::Component::SafePointer<juce::Component> (&context.component()),
                        action = item.action]
                       {
                           // The context hands out a plain component, so the cast is needed to
                           // reach alignSelectedComponents. It also gives null when the component
                           // has been deleted.
                           if (auto* program = dynamic_cast<MainComponent*> (safeProgram.getComponent()))
                               program->alignSelectedComponents (
                                   static_cast<AlignmentToolbar::ActionType> (action));
                       });
    }

    menu.addSubMenu ("Align / Order", align, alignable);
    return menu;
}

juce::PopupMenu MainCommands::createViewMenu()
{
    // Static because the table never changes between calls; what varies, the tick, is worked out
    // in the loop below.
    static const std::pair<const char*, int> pages[] = {
        { "Open GUI Designer", MainComponent::guiDesignerPage },
        { "Open Sample Editor", MainComponent::sampleEditorPage },
        { "Open FX Editor", MainComponent::fxEditorPage },
        { "Open Synth Editor", MainComponent::synthEditorPage },
        { "Open Expansions", MainComponent::expansionsPageNumber },
        { "Open Settings", MainComponent::settingsPage },
    };

    juce::PopupMenu menu;
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    for (const auto& [text, page] : pages)
        menu.addItem (text, true, context.currentPage() == page,
                      [safeProgram, setPage = context.setPage, page = page]
                      {
                          if (safeProgram != nullptr)
                              setPage (page);
                      });

    return menu;
}

// Keeps the order of getFXTemplates, and so the menu lists the templates in that order.
juce::StringArray MainCommands::getFXTemplateNames()
{
    juce::StringArray names;

    for (const auto& fxTemplate : getFXTemplates())
        names.add (fxTemplate.name);

    return names;
}

juce::PopupMenu MainCommands::createFXTemplatesMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    for (const auto& name : getFXTemplateNames())
        menu.addItem (name,
                      [safeProgram, loadFXTemplate = context.loadFXTemplate, name]
                      {
                          if (safeProgram != nullptr)
                              loadFXTemplate (name);
                      });

    return menu;
}

//==============================================================================
MainComponent::MainMenuModel::MainMenuModel (MainComponent& ownerToUse,
                                             juce::ApplicationCommandManager& managerToWatch)
    : owner (&ownerToUse)
    , commandManager (&managerToWatch)
{
    // Watching the manager lets the model react when commands are invoked or their status changes,
    // as toggleTutorialMode announces.
    setApplicationCommandManagerToWatch (commandManager);
}

// Stops watching, which still uses the manager, so the manager has to outlive the model. The
// destructor of MainCommands keeps to this order.
MainComponent::MainMenuModel::~MainMenuModel() { setApplicationCommandManagerToWatch (nullptr); }

juce::StringArray MainComponent::MainMenuModel::getMenuBarNames()
{
    return { "File", "Edit", "View", "Track", "Window", "Help" };
}

// The index is ignored and the name decides, so the menus can be reordered in getMenuBarNames
// without a change here.
juce::PopupMenu MainComponent::MainMenuModel::getMenuForIndex (int, const juce::String& menuName)
{
    return owner->getMenuForMenuName (menuName);
}

// The framework's menus invoke a chosen command item themselves, and items of their own run
// their action: invoking the id here again would run a command twice.
void MainComponent::MainMenuModel::menuItemSelected (int, int) {}

//==============================================================================
// The main component's face of the table and the menus.
juce::ApplicationCommandTarget* MainComponent::getNextCommandTarget()
{
    // Commands this table does not list reach the designer.
    return guiDesigner.get();
}

// Works without a MainCommands object, since the list of ids is static, unlike the calls below
// that test commands first.
void MainComponent::getAllCommands (juce::Array<juce::CommandID>& ids) { MainCommands::getAllCommands (ids); }

void MainComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Without the commands object info stays as the caller prepared it.
    if (commands != nullptr)
        commands->getCommandInfo (id, info);
}

bool MainComponent::perform (const InvocationInfo& info)
{
    // False when there is no commands object, so the framework sees the command as not handled
    // here.
    return commands != nullptr && commands->perform (info);
}

// This and the four menu functions below return an empty menu while there is no commands object,
// so callers always get a usable value.
juce::PopupMenu MainComponent::getMenuForMenuName (const juce::String& name)
{
    return commands != nullptr ? commands->getMenuForMenuName (name) : juce::PopupMenu();
}

juce::PopupMenu MainComponent::createFileMenu()
{
    return commands != nullptr ? commands->createFileMenu() : juce::PopupMenu();
}

juce::PopupMenu MainComponent::createEditMenu()
{
    return commands != nullptr ? commands->createEditMenu() : juce::PopupMenu();
}

juce::PopupMenu MainComponent::createViewMenu()
{
    return commands != nullptr ? commands->createViewMenu() : juce::PopupMenu();
}

juce::PopupMenu MainComponent::createFXTemplatesMenu()
{
    return commands != nullptr ? commands->createFXTemplatesMenu() : juce::PopupMenu();
}

void MainComponent::setDarkMode (bool dark)
{
    // Without the commands object the request is dropped, not remembered for later.
    if (commands != nullptr)
        commands->setDarkMode (dark);
}

void MainComponent::exportPlugin()
{
    if (commands != nullptr)
        commands->runExport();
}

// The result is null without a commands object, and also before createCommandManager has run. The
// pointer is only lent, as the manager stays with MainCommands.
juce::ApplicationCommandManager* MainComponent::getCommandManager() const noexcept
{
    return commands != nullptr ? commands->getCommandManager() : nullptr;
}

// Lent in the same way, and null until createMenuBar has built the bar.
juce::MenuBarComponent* MainComponent::getMenuBar() const noexcept
{
    return commands != nullptr ? commands->getMenuBar() : nullptr;
}
