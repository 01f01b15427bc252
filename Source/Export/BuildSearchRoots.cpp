/*
 * Collects the start folders from the running process and lists the ancestors of the application
 * folder for searches that climb the tree.
 */
#include "Export/BuildSearchRoots.h"

#include <Parameters/AppDataLocation.h>
#include <Parameters/SafeReaders.h>

BuildSearchRoots BuildSearchRoots::forThisProcess()
{
    BuildSearchRoots roots;
    auto executable = SafeReaders::executableFile();

#if JUCE_MAC
    // The executable lies in <bundle>.app/Contents/MacOS.
    if (const auto bundle = executable.getParentDirectory().getParentDirectory().getParentDirectory();
        bundle.hasFileExtension ("app"))
        executable = bundle;
#endif

    // On macOS a program at /Applications/X.app/Contents/MacOS/X gives /Applications/X.app here
    // and /Applications as its folder, so upward walks start beside the bundle and not inside it.
    roots.applicationFile = executable;
    roots.applicationFolder = executable.getParentDirectory();
    roots.userSupport = resolveApplicationDataFolder();

    const auto commonData = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
#if JUCE_MAC
    roots.commonSupport = commonData.getChildFile ("Application Support/Kavrino");
#else
    roots.commonSupport = commonData.getChildFile ("Kavrino");
#endif
    // Outside macOS this equals commonSupport, so searches over both test the same folder twice,
    // with the same result.
    roots.legacyCommonSupport = commonData.getChildFile ("Kavrino");
    roots.home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    roots.pathVariable = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    roots.platform = getCurrentBundlePlatform();
    return roots;
}

juce::Array<juce::File> BuildSearchRoots::walkUp (int maxLevels) const
{
    juce::Array<juce::File> levels;
    auto level = applicationFolder;

    for (int i = 0; i < maxLevels && level != juce::File() && level.isDirectory(); ++i)
    {
        levels.add (level);
        const auto parent = level.getParentDirectory();

        // The top folder is its own parent; without this stop it would be added again until
        // maxLevels ran out. From /opt/x, a walk of 12 gives /opt/x, /opt and /.
        if (parent == level)
            break;

        level = parent;
    }

    return levels;
}
