#pragma once

#include <Parameters/BundlePlatform.h>

#include <juce_core/juce_core.h>

/**
    The folders every search of the export's outside tools and shipped resources starts from:
    the build tools, JUCE, the module and template folders, the macOS prebuilt shells and the
    installer script. Tests fill one with folders of their own and a platform to try.
*/
struct BuildSearchRoots
{
    /** The running program; on macOS its application bundle. */
    juce::File applicationFile;

    /** The application file's parent folder. */
    juce::File applicationFolder;

    /** The per-user application folder. */
    juce::File userSupport;

    /** The system-wide application data folder + "Kavrino" (+ "Application Support/Kavrino"
        on macOS). */
    juce::File commonSupport;

    /** The system-wide application data folder + "Kavrino". */
    juce::File legacyCommonSupport;

    /** The user's home folder. */
    juce::File home;

    /** The PATH variable's text, split at the platform's list separator by the lookups. */
    juce::String pathVariable;

    BundlePlatform platform = getCurrentBundlePlatform();

    /** The roots of the running program, with the platform it was built for. */
    static BuildSearchRoots forThisProcess();

    /** The application folder and its ancestors: at most maxLevels folders, stopping before the
        first one that does not exist. */
    juce::Array<juce::File> walkUp (int maxLevels) const;
};
