/*
 * Puts the program's questions, notices and file choosers on screen and carries out the answers on
 * the project tree. A launch method fills in a request and returns; the answer arrives later in a
 * callback, which checks that the program component still exists before it touches this object.
 * Accepted answers go to clearGUI, importFont or importEULA, which write to the tree reached
 * through the context. Clearing the design goes furthest: it also drops the undo history and has
 * the editors rebuilt.
 */
#include "App/MainDialogs.h"

#include "App/KavrnoApplication.h"
#include "Common/Services/EulaText.h"
#include "Designer/GUIDesigner.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

// dialogs is taken from the context member, since the parameter has already been moved from;
// context must therefore stay declared before dialogs in the class.
MainDialogs::MainDialogs (ProgramContext contextToUse)
    : context (std::move (contextToUse))
    , dialogs (context.dialogs())
{
}

MainDialogs::~MainDialogs() { dialogs.closeAlerts(); }

juce::String MainDialogs::getAboutText()
{
    return "Kavrino " + juce::String (KavrnoApplication::versionText);
}

//==============================================================================
void MainDialogs::launchAbout()
{
    if (aboutBoxShowing)
        return;

    // Set before the box is shown and cleared by its callback, so a second request made in between
    // returns early instead of stacking another box.
    aboutBoxShowing = true;
    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    dialogs.showAbout ("About Kavrino", getAboutText(),
                       [this, safeProgram]
                       {
                           if (safeProgram != nullptr)
                               aboutBoxShowing = false;
                       });
}

void MainDialogs::launchClearGUIMessage()
{
    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::QuestionIcon;
    request.title = "Clear current GUI design?";
    request.buttons = { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                        { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    request.associatedComponent = &context.component();

    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    dialogs.showAlert (request,
                       [this, safeProgram] (int result)
                       {
                           // Only OK carries the value 1; Cancel and the escape key give 0 and
                           // leave the design as it is.
                           if (safeProgram != nullptr && result == 1)
                               clearGUI();
                       });
}

void MainDialogs::clearGUI()
{
    beginUndoTransaction ("Clear GUI");

    auto& state = context.state();
    auto blank = createDefaultGuiStateWithImages();
    auto gui = state.getChildWithName (IDs::GUI);

    // Filling the existing GUI node in place keeps other holders of that node attached to it; a
    // new node is appended only when the project has none.
    if (gui.isValid())
        gui.copyPropertiesAndChildrenFrom (blank, nullptr);
    else
        state.appendChild (blank, nullptr);

    // An edit made without the undo manager: the older steps would replay by child position
    // onto the new design and could remove its IMAGES or LAYERS.
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();

    context.markProjectModified();

    if (auto* designer = context.guiDesigner())
        designer->resetToBlankGUI();

    // With an engine the reload runs at once; without one the flag leaves it for later. Either way
    // the tree must already hold the blank design, because the reload builds from it.
    if (context.engine() != nullptr)
        context.reloadSampler();
    else
        context.setLoadProjectFlag (true);
}

void MainDialogs::launchOldProjectWarning()
{
    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Project not Compatible:";
    request.message = "You are attempting to load a pre-v1.4.2 Kavrino project which is no longer "
                      "compatible with new versions of Kavrino";
    request.buttons = { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } };

    // A single button leaves nothing to decide, so no callback is passed.
    dialogs.showAlert (request, nullptr);
}

//==============================================================================
void MainDialogs::launchImportFontDialog()
{
    AppDialogs::FileRequest request;
    request.title = "Import a .otf or .ttf font file";
    request.patterns = "*.otf;*.ttf;";

    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    dialogs.chooseFile (request,
                        [this, safeProgram] (const juce::File& file)
                        {
                            if (safeProgram != nullptr)
                                importFont (file);
                        });
}

void MainDialogs::importFont (const juce::File& file)
{
    // Exactly ".otf" or ".ttf"; a dismissed chooser gives no extension at all.
    if (! isFontFile (file) || ! FontLibrary::getAssets().importFontFile (file))
        return;

    // Stays "null" unless an imported entry has this same file and a display name; if several
    // match, the last one wins.
    juce::String name ("null");

    for (const auto& entry : FontLibrary::getAssets().getImportedFonts())
        if (entry.file == file && entry.displayName.isNotEmpty())
            name = entry.displayName;

    auto gui = context.state().getChildWithName (IDs::GUI);

    if (! gui.isValid())
        return;

    juce::ValueTree font (IDs::IMPORTEDFONT);
    // The node gets its name and path before it joins the GUI tree, so listeners there never see a
    // half-filled font.
    font.setProperty (IDs::importedFontName, name, nullptr);
    font.setProperty (IDs::importedFontPath, file.getFullPathName(), nullptr);
    gui.appendChild (font, nullptr);
}

void MainDialogs::launchImportEULADialog()
{
    AppDialogs::FileRequest request;
    request.title = "Import EULA as text file";
    request.patterns = "*.txt; *.rtf; *.md";

    juce::Component::SafePointer<juce::Component> safeProgram (&context.component());

    dialogs.chooseFile (request,
                        [this, safeProgram] (const juce::File& file)
                        {
                            if (safeProgram != nullptr)
                                importEULA (file);
                        });
}

// The text is stored encoded, as a property of the project's root node rather than of its GUI, so
// clearing the design leaves it in place. A dismissed chooser passes an empty File and changes
// nothing.
void MainDialogs::importEULA (const juce::File& file)
{
    if (file == juce::File())
        return;

    // An empty or unreadable file keeps the EULA the project had.
    if (const auto encoded = EulaText::encodeFile (file))
        context.state().setProperty (IDs::eula, *encoded, nullptr);
}
