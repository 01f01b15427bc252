#pragma once

#include <juce_core/juce_core.h>

/** The program's application data folder, "Halvorquinte"/"Kavrino" under the user
    application data folder, created when missing.

    On the first start after an install that kept its data in "Halvorquinte"/"Kavrino"
    under the program files folder, that folder is copied into place first (it stays
    where it is). Failures are ignored: the folder is returned either way.
*/
juce::File getApplicationDataFolder();

/** Makes getApplicationDataFolder() the folder that KavrinoModule uses. */
void installApplicationDataFolderHook();

/** Points the program files folder at another place (for tests); an empty File
    restores the system's folder.
*/
void setProgramFilesFolderForTesting (const juce::File& folder);
