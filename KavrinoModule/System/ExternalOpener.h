#pragma once

#include <juce_core/juce_core.h>

/**
    The one way the program and the shells open a web address or a folder in the desktop's
    own programs: "xdg-open" with the target as its only argument, started by ProcessRunner.

    JUCE's own openers hand the text to /bin/sh and run executable files, so nothing that
    comes from a project, a package, a server or the user goes through them.
*/
class ExternalOpener
{
public:
    /** True for an http or https address (the scheme in any case) with something after
        "://" and no control characters. */
    static bool isOpenableURL (const juce::String& url);

    /** Opens the address when it is openable; false when it is refused or xdg-open could not
        be started. */
    static bool openURL (const juce::String& url);

    /** Opens an existing folder; false for anything else or when xdg-open could not be
        started. */
    static bool openFolder (const juce::File& folder);

private:
    ExternalOpener() = delete;
};
