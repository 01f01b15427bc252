#pragma once

#include <Parameters/BundlePlatform.h>

#include <juce_core/juce_core.h>

/** The bundle checks and macOS tools that the native build and the prebuilt macOS export share. */
namespace MacBundleTools
{
/** True when the bundle's "Contents/MacOS" holds at least one regular, visible file larger than
    0 bytes (not searched recursively). */
bool bundleHasExecutable (const juce::File& bundle);

/** Signs the bundle ad hoc with /usr/bin/codesign (2 minutes at most) on macOS; elsewhere true
    and nothing runs. The message is the tool's output, or why it did not finish. */
bool adHocCodeSign (const juce::File& bundle, juce::String& message,
                    BundlePlatform platform = getCurrentBundlePlatform());

/** Clears the bundle's extended attributes with /usr/bin/xattr (1 minute at most) on macOS;
    elsewhere true and nothing runs. */
bool clearExtendedAttributes (const juce::File& bundle, juce::String& message,
                              BundlePlatform platform = getCurrentBundlePlatform());
} // namespace MacBundleTools
