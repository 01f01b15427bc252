#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The program's settings file, "Kavrino/Kavrino.settings" in the user application data folder,
    kept by one juce::ApplicationProperties for the whole process and opened on first use.

    The file is outside bytes: it is checked by the safe XML reader before JUCE reads it. A file
    that fails the check is moved aside (to "Kavrino.settings.unreadable") and the settings start
    empty. Message thread only.
*/
class AppSettings
{
public:
    /** The user settings, opening the file on first use. */
    static juce::PropertiesFile& getUserSettings();

    /** Where the settings live (the folder follows the user application data folder). */
    static juce::File getSettingsFile();

    /** Saves what changed and closes the file; the next use reads it again. */
    static void closeFiles();

private:
    AppSettings() = delete;
};
