/*
 * Remembers one folder between runs as a path in a text file; read answers with an empty File for
 * whatever is not an existing folder, so callers test a single result.
 */
#include "Mapping/LastSampleFolder.h"

#include <Parameters/SafeReaders.h>

juce::File LastSampleFolder::getDefaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("last_sample_folder.txt");
}

juce::File LastSampleFolder::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto text = SafeReaders::readTextFile (file);
    if (! text.has_value())
        return {};

    const auto path = text->trim();

    // juce::File would resolve a relative path against the working folder.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    const juce::File folder (path);
    return folder.isDirectory() ? folder : juce::File();
}

bool LastSampleFolder::write (const juce::File& file, const juce::File& folder)
{
    const auto parent = file.getParentDirectory();

    // A missing parent folder is created first, since replaceWithData needs an existing folder to
    // write into; failing that, nothing is written.
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;

    const auto path = folder.getFullPathName();
    return file.replaceWithData (path.toRawUTF8(), path.getNumBytesAsUTF8());
}
