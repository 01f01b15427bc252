#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*
    Where the program keeps its per-user files. The module does not know the
    program, so the program installs a provider for its application data folder
    at start-up; code here that needs the folder asks resolveApplicationDataFolder().
*/

/** Installs the function that gives the program's application data folder.
    An empty function removes it again. Safe from any thread.
*/
void setApplicationDataFolderProvider (std::function<juce::File()> provider);

/** The application data folder: what the installed provider returns, or, with none
    installed, "Halvorquinte"/"Kavrino" under the user application data folder,
    created if it is missing.
*/
juce::File resolveApplicationDataFolder();

/** The application state file "KavrinoAppData.xml" in the application data folder.

    When that file is missing and an older one exists directly in the
    "Halvorquinte" folder under the user application data folder, the older one is
    copied into place first (it stays where it is). This runs on every call.
*/
juce::File locateAppDataFile();
