#pragma once

#include <juce_core/juce_core.h>

/** One release of the program as the release feed describes it; empty texts mean "unknown". */
struct AppUpdateRelease
{
    juce::String version;     // the tag, normalised
    juce::String notes;       // the release notes, trimmed
    juce::String downloadUrl; // the chosen installer's address
    juce::String assetName;   // the chosen installer's file name
    juce::String sha256;      // the digest line of the notes
    bool isPatch = false;     // the chosen installer updates in place

    /** True when there is something to download: a version and an address. */
    bool isAvailable() const noexcept { return version.isNotEmpty() && downloadUrl.isNotEmpty(); }
};
