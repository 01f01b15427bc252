/*
 * Checks that a bundle holds an executable and runs two macOS command line tools on it. Both tool
 * functions go through one runner, which folds a failed start, a timeout and the exit code into a
 * bool and a message. On other platforms they report success at once with an empty message.
 */
#include "Export/MacBundleTools.h"

#include <Parameters/SafeReaders.h>
#include <System/ProcessRunner.h>

namespace
{
bool runMacTool (const juce::StringArray& arguments, int timeLimitMs, const juce::String& toolName,
                 juce::String& message)
{
    ProcessRunner::RunOptions options;
    options.timeLimitMs = timeLimitMs;
    const auto result = ProcessRunner::run (arguments, options);

    if (! result.started)
    {
        message = "Failed to start " + toolName;
        return false;
    }

    // A tool stopped at the limit counts as failed, and whatever it printed is not passed on.
    if (result.timedOut)
    {
        message = toolName + " timed out";
        return false;
    }

    message = result.output;
    return result.exitCode == 0;
}
} // namespace

namespace MacBundleTools
{
bool bundleHasExecutable (const juce::File& bundle)
{
    const auto folder = bundle.getChildFile ("Contents").getChildFile ("MacOS");

    if (! folder.isDirectory())
        return false;

    // Hidden entries such as .DS_Store and zero-length files do not count as an executable.
    for (const auto& file : SafeReaders::findChildFiles (folder, juce::File::findFiles, false))
        if (! file.isHidden() && file.getSize() > 0)
            return true;

    return false;
}

bool adHocCodeSign (const juce::File& bundle, juce::String& message, BundlePlatform platform)
{
    message.clear();

    if (platform != BundlePlatform::MacOS)
        return true;

    // The identity "-" is codesign's ad hoc one, and --force replaces a signature the bundle
    // already has.
    return runMacTool ({ "/usr/bin/codesign", "--force", "--deep", "--sign", "-", bundle.getFullPathName() },
                       120000, "codesign", message);
}

bool clearExtendedAttributes (const juce::File& bundle, juce::String& message, BundlePlatform platform)
{
    message.clear();

    if (platform != BundlePlatform::MacOS)
        return true;

    return runMacTool ({ "/usr/bin/xattr", "-cr", bundle.getFullPathName() }, 60000, "xattr", message);
}
} // namespace MacBundleTools
