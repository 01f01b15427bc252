/*
 * Records which artwork files a folder should hold and checks loaded bytes against that record.
 * The entries map is the shared state: writeTo turns it into XML, readFrom rebuilds it from the
 * same tags and attributes, and vouchesFor looks a place up in it and compares size and hash. Both
 * directions use fileIn for the path, and hashText fixes the hash layout that readFrom insists on.
 */
#include "Assets/FirstStartArtworkManifest.h"

#include <Parameters/SafeReaders.h>

namespace
{
const juce::Identifier manifestTag{ "FIRST_START_ARTWORK" };
const juce::Identifier fileTag{ "FILE" };
const juce::Identifier placeAttribute{ "place" };
const juce::Identifier sizeAttribute{ "size" };
const juce::Identifier hashAttribute{ "hash" };

// Zero-padding matters because readFrom drops a hash that is not exactly 16 digits long: 0x1f must
// be stored as "000000000000001f", not "1f".
juce::String hashText (juce::uint64 hash)
{
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}
} // namespace

juce::File FirstStartArtworkManifest::fileIn (const juce::File& folder)
{
    return folder.getChildFile ("manifest.xml");
}

FirstStartArtworkManifest FirstStartArtworkManifest::readFrom (const juce::File& folder)
{
    FirstStartArtworkManifest manifest;
    const auto xml = SafeReaders::parseXmlFile (fileIn (folder));

    if (xml == nullptr || ! xml->hasTagName (manifestTag.toString()))
        return manifest;

    for (const auto* file : xml->getChildWithTagNameIterator (fileTag.toString()))
    {
        const auto place = file->getStringAttribute (placeAttribute);
        // Read as text and converted to 64 bits, matching how writeTo stores it. A missing size
        // becomes 0, so such an entry can match only empty data.
        const auto size = file->getStringAttribute (sizeAttribute).getLargeIntValue();
        const auto hash = file->getStringAttribute (hashAttribute);

        if (place.isEmpty() || size < 0 || hash.length() != 16 ||
            ! hash.containsOnly ("0123456789abcdefABCDEF"))
            continue;

        // When a place occurs twice, the later element replaces the earlier one.
        manifest.entries[place] = { size, (juce::uint64) hash.getHexValue64() };
    }

    return manifest;
}

bool FirstStartArtworkManifest::writeTo (const juce::File& folder) const
{
    juce::XmlElement xml (manifestTag);

    for (const auto& [place, entry] : entries)
    {
        auto* file = xml.createNewChildElement (fileTag);
        file->setAttribute (placeAttribute, place);
        file->setAttribute (sizeAttribute, juce::String (entry.size));
        file->setAttribute (hashAttribute, hashText (entry.hash));
    }

    return xml.writeTo (fileIn (folder));
}

// The xor comes before the multiplication, and the product wraps modulo 2^64. With numBytes 0 the
// data pointer is not read and the starting value is returned.
juce::uint64 FirstStartArtworkManifest::hashOf (const void* data, size_t numBytes)
{
    auto hash = (juce::uint64) 0xcbf29ce484222325ull;
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes; ++i)
        hash = (hash ^ bytes[i]) * (juce::uint64) 0x100000001b3ull;

    return hash;
}

// The cheap size comparison comes first, so bytes of the wrong length are rejected without being
// hashed. A place that is not listed gives false, as does any place in an empty manifest.
bool FirstStartArtworkManifest::vouchesFor (const juce::String& place, const juce::MemoryBlock& bytes) const
{
    const auto found = entries.find (place);
    return found != entries.end() && (juce::int64) bytes.getSize() == found->second.size &&
           hashOf (bytes.getData(), bytes.getSize()) == found->second.hash;
}
