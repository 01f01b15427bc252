#include "TemplateLibrary.h"

#include <Parameters/AppDataLocation.h>

std::function<void()> TemplateBrowser::onTemplatesChanged;

juce::File getTemplatesFolder()
{
    auto folder = resolveApplicationDataFolder().getChildFile ("Templates");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}
