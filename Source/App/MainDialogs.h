#pragma once

#include "App/ProgramContext.h"
#include "Common/Services/AppDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The main component's small dialogs: the about box, the "Clear GUI" confirmation, the warning
    for projects too old to open, and the font and EULA import choosers. The windows and the
    chooser belong to the dialogs (one alert, one about box and one chooser at a time, each new one
    replacing the last, the chooser shared with the project operations); this class keeps what
    they are for and carries out their answers. Everything runs on the message thread.
*/
class MainDialogs
{
public:
    /** The windows and the chooser are the context's dialogs. */
    explicit MainDialogs (ProgramContext context);

    /** Closes the alert and the about box still open, without answers. */
    ~MainDialogs();

    /** The about box; nothing while one is open. */
    void launchAbout();
    /** "Clear current GUI design?": "OK" replaces the design by a blank one. */
    void launchClearGUIMessage();
    /** "Project not Compatible:", replacing an alert still open. */
    void launchOldProjectWarning();
    /** Imports a ".otf" or ".ttf" file into the font registry and records it in the GUI. */
    void launchImportFontDialog();
    /** Stores a text file as the project's EULA. */
    void launchImportEULADialog();

    bool isAboutBoxShowing() const noexcept { return aboutBoxShowing; }

    /** The about box's text: the program's name and version. */
    static juce::String getAboutText();

private:
    void clearGUI();
    void importFont (const juce::File& file);
    void importEULA (const juce::File& file);

    ProgramContext context;
    AppDialogs& dialogs;
    bool aboutBoxShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainDialogs)
};
