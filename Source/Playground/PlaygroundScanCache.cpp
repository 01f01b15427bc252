/*
 * Stores a known-plugin list as XML and restores it. Both readers, from bytes and from a file,
 * parse through SafeReaders and end in playgroundCacheRecreate, which decides whether the list is
 * replaced.
 */
#include "Playground/PlaygroundScanCache.h"

#include <Parameters/SafeReaders.h>

namespace
{
bool playgroundCacheRecreate (juce::KnownPluginList& list, const std::unique_ptr<juce::XmlElement>& xml)
{
    // Tested before the list is touched, because recreateFromXml clears it first. A failed parse
    // arrives here as null.
    if (xml == nullptr || ! xml->hasTagName ("KNOWNPLUGINS"))
        return false;

    list.recreateFromXml (*xml);
    return true;
}
} // namespace

juce::File PlaygroundScanCache::cacheFile()
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kavrino");
    if (! folder.isDirectory())
        folder.createDirectory();

    return folder.getChildFile ("playground_vst3_scan.xml");
}

bool PlaygroundScanCache::readFromBytes (juce::KnownPluginList& list, const void* data, size_t numBytes)
{
    return playgroundCacheRecreate (list, SafeReaders::parseXml (data, numBytes));
}

bool PlaygroundScanCache::read (juce::KnownPluginList& list, const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    return playgroundCacheRecreate (list, SafeReaders::parseXmlFile (file));
}

bool PlaygroundScanCache::write (const juce::KnownPluginList& list, const juce::File& file)
{
    const auto xml = list.createXml();
    if (xml == nullptr)
        return false;

    // Needed for files other than cacheFile(), which makes its own folder.
    if (! file.getParentDirectory().isDirectory())
        file.getParentDirectory().createDirectory();

    return xml->writeTo (file);
}
