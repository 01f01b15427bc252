#pragma once

#include "TestSupport.h"

#include <Parameters/AppDataLocation.h>

/** Points the application data folder at a fresh folder below the test home while it lives. */
struct ScopedAppDataFolder
{
    explicit ScopedAppDataFolder (const juce::String& name)
        : folder (TestSupport::freshFolder (name))
    {
        setApplicationDataFolderProvider ([f = folder] { return f; });
    }

    ~ScopedAppDataFolder() { setApplicationDataFolderProvider ({}); }

    juce::File art() const { return folder.getChildFile ("Assets/ProfessionalTemplates"); }
    juce::File projects() const { return folder.getChildFile ("ProjectTemplates"); }
    juce::File images() const { return folder.getChildFile ("Assets/Images"); }

    juce::File folder;
};
