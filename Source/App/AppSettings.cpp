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

/** JUCE turns a nested value back into one line of text when it reads the file, and its writer
    dereferences a null line ending for an element that follows text when it holds elements of its
    own or wraps its attributes. No file the program writes holds such mixed content. */
bool holdsMixedContentJuceCannotWrite (const juce::XmlElement& element)
{
    bool afterText = false;

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }

        const bool breaksALine = child->getFirstChildElement() != nullptr || child->getNumAttributes() > 1;

        if ((afterText && breaksALine) || holdsMixedContentJuceCannotWrite (*child))
            return true;

        afterText = false;
    }

    return false;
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
            const auto readable = [] (const std::unique_ptr<juce::XmlElement>& xml)
            { return xml != nullptr && ! holdsMixedContentJuceCannotWrite (*xml); };

            if (file.existsAsFile() && ! readable (SafeReaders::parseXmlFile (file)))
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
