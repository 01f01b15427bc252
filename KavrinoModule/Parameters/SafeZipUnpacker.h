#pragma once

#include <juce_core/juce_core.h>

/*
    Unpacking zip archives that come from outside (plug-in packages, expansion packages).

    JUCE 7.0.5's ZipFile creates the symbolic links an archive holds and writes wherever an
    entry's name leads, so every entry is checked before anything is written.
*/
namespace SafeZipUnpacker
{
/** True when a zip entry name is valid UTF-8 and stays inside the folder it is unpacked into:
    not empty, not absolute, no drive letter, and every part of the path a plain name. */
bool isSafeEntryName (const juce::String& entryName);

/** Unpacks every entry of the archive into the folder, overwriting. When an entry is a
    symbolic link, absolute, or would land outside the folder, nothing at all is written and
    the result names the entry. A failure while writing is the unpacker's own error text. */
juce::Result unpack (const juce::File& zip, const juce::File& folder);
} // namespace SafeZipUnpacker
