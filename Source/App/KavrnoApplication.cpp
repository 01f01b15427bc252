/*
 * Starts and ends the program: initialise builds a blank project tree and hands it, with the
 * dialogs, to a new main window, and shutdown takes the window down before it lets the fonts go. A
 * quit request enters at systemRequestedQuit, which quits at once when the project is unchanged
 * and otherwise goes on to askForSave and, if the user wants it, saveOnQuit. Each quit made here
 * goes through quitProgram, so replacing that one function redirects them.
 */
#include "App/KavrnoApplication.h"

#include "App/ApplicationDataFolder.h"
#include "App/MainComponent.h"
#include "App/StartupLog.h"
#include "Export/SamplePathResolution.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>

KavrnoApplication::KavrnoApplication (std::unique_ptr<AppDialogs> dialogsToUse)
    : dialogs (dialogsToUse != nullptr ? std::move (dialogsToUse) : AppDialogs::createNative())
{
    quitProgram = [] { juce::JUCEApplicationBase::quit(); };
}

// The window goes before the dialogs it was given.
KavrnoApplication::~KavrnoApplication() { mainWindow = nullptr; }

juce::ValueTree KavrnoApplication::createBlankAppState()
{
    juce::ValueTree root (IDs::KAVRINO_STATE);
    root.setProperty (IDs::kavrinoVersion, "2.5.8", nullptr);
    root.appendChild (createDefaultInstrumentState(), nullptr);

    // A ValueTree is a handle to shared data; the null undo managers keep these changes out of an
    // undo history.
    auto gui = createDefaultGuiState();
    gui.setProperty (IDs::bgImageName, juce::String(), nullptr);
    gui.setProperty (IDs::bgImagePath, juce::String(), nullptr);
    gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    root.appendChild (gui, nullptr);
    return root;
}

void KavrnoApplication::initialise (const juce::String&)
{
    installApplicationDataFolderHook();
    installSampleFileResolver();

    writeStartupLog ("Main::initialise begin");
    FontLibrary::addRef();
    writeStartupLog ("FontLibrary::addRef done");

    appState = createBlankAppState();
    writeStartupLog ("createBlankAppState done");

    writeStartupLog ("MainWindow ctor begin");
    // Destroys an old window before the new one is built; the assignment below alone would build
    // the new one first.
    mainWindow = nullptr;
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), appState, *dialogs);
    writeStartupLog ("MainWindow ctor done");
}

void KavrnoApplication::shutdown()
{
    // The window's components go while the font library is still held; the release pairs with the
    // addRef in initialise.
    mainWindow = nullptr;
    FontLibrary::release();
}

void KavrnoApplication::systemRequestedQuit()
{
    // Without a window or main component the user is still asked, and answering save then quits
    // through the null check in saveOnQuit.
    if (mainWindow != nullptr)
        if (auto* mc = mainWindow->getMainComponent();
            mc != nullptr && ! mc->getAppParameters().projectDirty.load())
        {
            quitProgram();
            return;
        }

    askForSave();
}

void KavrnoApplication::askForSave()
{
    dialogs->askToSaveChanges (
        [this] (int answer)
        {
            // Another answer, such as cancel, does nothing, so the program stays open.
            if (answer == AppDialogs::save)
                saveOnQuit();
            else if (answer == AppDialogs::dontSave)
                quitProgram();
        });
}

void KavrnoApplication::saveOnQuit()
{
    auto* mc = mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr;

    // Without a main component no project was ever built, so there is nothing to keep.
    if (mc == nullptr)
    {
        quitProgram();
        return;
    }

    // A project that could not be written keeps the program open, so nothing is lost.
    mc->saveForQuit (
        [this] (bool written)
        {
            if (written)
                quitProgram();
        });
}
