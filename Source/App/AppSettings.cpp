#include "App/AppSettings.h"

#include <Parameters/SafeReaders.h>

namespace
{
juce::File appSettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kavrino");
}

juce::PropertiesFile::Options appSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kavrino";
    options.filenameSuffix = ".settings";
    // An absolute folder name: JUCE alone would put the folder in the home folder.
    options.folderName = appSettingsFolder().getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Saved when asked only: no timer that could outlive the message loop.
    options.millisecondsBeforeSaving = -1;
    return options;
}

// Created on first use, for the whole process; gone with the other objects deleted at shutdown.
class AppSettingsStore : public juce::DeletedAtShutdown
{
public:
    ~AppSettingsStore() override { clearSingletonInstance(); }

    juce::PropertiesFile& getUserSettings()
    {
        if (! opened)
        {
            // JUCE reads only what our reader accepts: a damaged file is put aside, never parsed.
            const auto file = AppSettings::getSettingsFile();
            if (file.existsAsFile() && SafeReaders::parseXmlFile (file) == nullptr)
            {
                const auto aside = file.withFileExtension (".settings.unreadable");
                aside.deleteFile();
                if (! file.moveFileTo (aside))
                    file.deleteFile();
            }

            properties.setStorageParameters (appSettingsOptions());
            opened = true;
        }

        return *properties.getUserSettings();
    }

    void closeFiles()
    {
        properties.closeFiles();
        opened = false;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (AppSettingsStore)

private:
    juce::ApplicationProperties properties;
    bool opened = false;
};

JUCE_IMPLEMENT_SINGLETON (AppSettingsStore)
} // namespace

juce::PropertiesFile& AppSettings::getUserSettings()
{
    return AppSettingsStore::getInstance()->getUserSettings();
}

juce::File AppSettings::getSettingsFile() { return appSettingsOptions().getDefaultFile(); }

void AppSettings::closeFiles()
{
    if (auto* store = AppSettingsStore::getInstanceWithoutCreating())
        store->closeFiles();
}
