#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*
    Where the per-user GUI assets live. The search for that folder belongs to the
    program, which installs itself here as the provider at start-up; the module only
    asks getGuiAssetsFolder().
*/

/** Installs the function that gives the per-user GUI assets folder.
    An empty function removes it again. Safe from any thread.
*/
void setGuiAssetsFolderProvider (std::function<juce::File()> provider);

/** The GUI assets folder: what the installed provider returns, or, with none
    installed, "Kavrino"/"Assets" under the user application data folder. The folder
    is not created and may not exist.
*/
juce::File getGuiAssetsFolder();
