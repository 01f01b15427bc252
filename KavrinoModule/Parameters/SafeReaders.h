#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

/**
    The readers every byte from outside passes through before JUCE sees it: host chunks, project,
    preset, FX-chain, template and expansion files, a bundle's side files, PluginInfo.dat, the data
    file's state entry and file names handed over by the system.

    JUCE 7.0.5 mishandles some inputs: String over malformed UTF-8 copies past its buffer,
    XmlDocument overreads on NUL bytes and malformed UTF-8 and loops forever on a processing
    instruction inside the root element, ValueTree::readFromStream trusts every count and length,
    JSON::parse overflows on long numbers, and the directory iterator overreads on a file name that
    is not UTF-8. These readers refuse such input; what they accept is handed to JUCE unchanged.
    A refusal is never a partial result: the caller gets nothing and keeps what it had.
*/
namespace SafeReaders
{
/** Largest file any of these readers loads: larger files are refused. */
inline constexpr juce::int64 maxFileBytes = 256 * 1024 * 1024;

/** Deepest nesting of elements or value trees accepted (deeper input would exhaust the stack). */
inline constexpr int maxNestingDepth = 256;

//==============================================================================
/** The text of exactly these bytes, or nothing when they are not valid UTF-8 or hold a NUL. */
std::optional<juce::String> textFromUTF8 (const void* data, size_t numBytes);

/** A file's whole text, or nothing when it is unreadable, larger than maxFileBytes or not valid
    UTF-8. A leading UTF-8 byte-order mark is dropped. */
std::optional<juce::String> readTextFile (const juce::File& file);

//==============================================================================
/** Parses an XML document, or gives nothing (and, when asked, the reason) when the bytes hold a
    NUL, are not valid UTF-8, hold "<?" after the root element has opened, nest deeper than
    maxNestingDepth, or do not parse, or when an attribute value or text begins with a number
    whose exponent has more than nine digits (JUCE's number reader overflows on it). A leading
    "<?xml ...?>" prolog is accepted. */
std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes, juce::String* error = nullptr);

/** As above, for text already in memory. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::String* error = nullptr);

/** As above, for a file (readTextFile's limits apply too). */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::String* error = nullptr);

/** The XML of a host state chunk in the form AudioProcessor::copyXmlToBinary writes (magic number,
    text length, UTF-8 text), or nothing when the chunk is damaged or the XML is refused. */
std::unique_ptr<juce::XmlElement> xmlFromHostChunk (const void* data, int numBytes);

//==============================================================================
/** A value tree in the binary form ValueTree::writeToStream writes, or an invalid tree when any
    count or length exceeds the bytes left, the nesting is deeper than maxNestingDepth, a name or
    string is not valid UTF-8, a string is a number with an exponent of more than nine digits
    (as for XML), or bytes are left over. */
juce::ValueTree readValueTree (const void* data, size_t numBytes);

/** As above, reading the stream to its end first (at most maxFileBytes). */
juce::ValueTree readValueTree (juce::InputStream& stream);

//==============================================================================
/** Parses JSON, or gives nothing (and, when asked, the reason) when a number has more digits than
    JUCE's parser can hold, the nesting is deeper than maxNestingDepth, or it does not parse. */
std::optional<juce::var> parseJson (const juce::String& text, juce::String* error = nullptr);

/** As above, for a file (readTextFile's limits apply too). */
std::optional<juce::var> parseJsonFile (const juce::File& file, juce::String* error = nullptr);

//==============================================================================
/** A file for a path the system handed over (realpath, readlink, dladdr, readdir), or nothing when
    the path is not valid UTF-8. */
std::optional<juce::File> fileFromSystemPath (const char* path);

/** The files and folders in a folder, as File::findChildFiles finds them (whatToLookFor takes
    File::findFiles, findDirectories, findFilesAndDirectories and ignoreHiddenFiles; the wildcard
    may list several patterns separated by ';'), except that an entry whose name is not valid
    UTF-8 is skipped, in this folder and in every folder below. When searching recursively,
    symbolic links to folders are followed as JUCE follows them, each real folder at most once.
    The result is sorted by full path. */
juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, bool searchRecursively,
                                        const juce::String& wildcard = "*");

/** True when findChildFiles (folder, File::findFiles, false) would list anything; stops at the
    first such entry instead of listing and sorting the whole folder. */
bool holdsAnyChildFile (const juce::File& folder);

/** The running program's (or plug-in module's) file, as File::currentExecutableFile names it, or
    File() when the system's path for it is not valid UTF-8. */
juce::File executableFile();

/** Copies a folder's contents into target (created when missing), as File::copyDirectoryTo does:
    links are followed, at most maxNestingDepth folders deep. An entry whose name is not valid
    UTF-8 is not copied and makes the result false, as does any copy that fails. */
bool copyFolder (const juce::File& source, const juce::File& target);

/** Deletes a file, or a folder with everything in it, whatever the names inside; links are
    deleted, never followed. True when nothing is left at the path. */
bool deleteRecursively (const juce::File& path);
} // namespace SafeReaders
