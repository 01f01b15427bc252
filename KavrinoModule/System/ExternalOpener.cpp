/*
 * Vets a web address or folder first, then passes it to ProcessRunner::startDetached as its own
 * argument to xdg-open; a refused target starts no process.
 */
#include "ExternalOpener.h"

#include "System/ProcessRunner.h"

bool ExternalOpener::isOpenableURL (const juce::String& url)
{
    const auto schemeEnd = url.indexOf ("://");

    if (schemeEnd < 0 || url.length() <= schemeEnd + 3)
        return false;

    const auto scheme = url.substring (0, schemeEnd);

    if (! scheme.equalsIgnoreCase ("http") && ! scheme.equalsIgnoreCase ("https"))
        return false;

    // No address holds raw control characters; some handlers split at line breaks.
    for (auto c : url)
        if (c < 0x20 || c == 0x7f)
            return false;

    return true;
}

bool ExternalOpener::openURL (const juce::String& url)
{
    if (! isOpenableURL (url))
        return false;

    return ProcessRunner::startDetached ({ "xdg-open", url });
}

bool ExternalOpener::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    return ProcessRunner::startDetached ({ "xdg-open", folder.getFullPathName() });
}
