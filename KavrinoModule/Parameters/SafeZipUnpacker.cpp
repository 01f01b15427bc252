/*
 * Unpacks an archive in two passes: the first checks each entry and fails at the first one that is
 * a link, an absolute path or leads outside the folder, and the second writes. Keeping the passes
 * apart means a bad last entry is found before the first file is created. Names are judged with
 * backslashes turned into slashes, so both separators count alike.
 */
#include "SafeZipUnpacker.h"

#include "ExpansionFolders.h"
#include "SafeReaders.h"

#include <cstring>

namespace SafeZipUnpacker
{
namespace
{
/** The entry's name for a message; a name that is not UTF-8 is not shown. */
juce::String shownEntryName (const juce::String& entryName)
{
    const auto* raw = entryName.toRawUTF8();
    if (! SafeReaders::textFromUTF8 (raw, std::strlen (raw)).has_value())
        return "(a name that is not valid text)";
    return "\"" + entryName + "\"";
}

// Decides which refusal message is given: "/x", "\x", "~x" and "C:x" match, while "ab:c" does not
// match here and is refused by isSafeEntryName for its colon.
bool looksAbsolute (const juce::String& entryName)
{
    const auto name = entryName.replaceCharacter ('\\', '/');
    return name.startsWithChar ('/') || name.startsWithChar ('~') ||
           (name.length() >= 2 && juce::CharacterFunctions::isLetter (name[0]) && name[1] == ':');
}
} // namespace

bool isSafeEntryName (const juce::String& entryName)
{
    // JUCE keeps a name that is not UTF-8 as raw bytes, which its String later reads past.
    const auto* raw = entryName.toRawUTF8();
    if (! SafeReaders::textFromUTF8 (raw, std::strlen (raw)).has_value())
        return false;

    const auto name = entryName.replaceCharacter ('\\', '/');

    if (name.isEmpty() || name.startsWithChar ('/'))
        return false;

    auto parts = juce::StringArray::fromTokens (name, "/", "");
    // Doubled and trailing slashes leave empty parts, so "a//b/" is judged as "a" and "b" and a
    // folder entry is not refused for its ending.
    parts.removeEmptyStrings();

    if (parts.isEmpty() || parts[0].containsChar (':'))
        return false;

    for (const auto& part : parts)
        if (! isPlainPathName (part))
            return false;

    return true;
}

juce::Result unpack (const juce::File& zip, const juce::File& folder)
{
    juce::ZipFile zipFile (zip);

    for (int i = 0; i < zipFile.getNumEntries(); ++i)
    {
        const auto* entry = zipFile.getEntry (i);

        if (entry == nullptr)
            return juce::Result::fail ("The package could not be read.");

        if (entry->isSymbolicLink)
            return juce::Result::fail ("The package holds a symbolic link: " +
                                       shownEntryName (entry->filename));

        if (looksAbsolute (entry->filename))
            return juce::Result::fail ("The package holds an absolute path: " +
                                       shownEntryName (entry->filename));

        // The second test resolves the real target path, so it does not depend on the name rules.
        if (! isSafeEntryName (entry->filename) ||
            ! folder.getChildFile (entry->filename.replaceCharacter ('\\', '/')).isAChildOf (folder))
            return juce::Result::fail ("The package holds an entry outside its folder: " +
                                       shownEntryName (entry->filename));
    }

    // A failure here stops at once and leaves the entries already written in place.
    for (int i = 0; i < zipFile.getNumEntries(); ++i)
        if (const auto result = zipFile.uncompressEntry (i, folder, juce::ZipFile::OverwriteFiles::yes,
                                                         juce::ZipFile::FollowSymlinks::no);
            result.failed())
            return result;

    return juce::Result::ok();
}
} // namespace SafeZipUnpacker
