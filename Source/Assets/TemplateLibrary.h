#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The per-user "Templates" folder inside the application data folder, which holds the GUI
    templates and their previews; created when it is not a directory (a failed creation
    leaves it missing, which the callers check). */
juce::File getTemplatesFolder();

/**
    The library of GUI templates as the rest of the program reaches it.

    For now only the process-wide slot; the browser's list, previews, dragging and deleting
    come with the template library's browser (a later issue).
*/
struct TemplateBrowser
{
    /** Called after a template was saved, so that the browser in the main window reloads its
        list; empty until the main component sets it. Message thread only. */
    static std::function<void()> onTemplatesChanged;
};
