#include "EmbeddedImageNames.h"

namespace
{
bool isAsciiOnly (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x80)
            return false;

    return true;
}

juce::ValueTree childOfType (const juce::ValueTree& images, const juce::String& type)
{
    // Compared as text, so that no identifier is made for a name that is never stored.
    for (const auto& child : images)
        if (child.getType().toString() == type)
            return child;

    return {};
}
} // namespace

juce::String getEmbeddedImageKey (const juce::String& imageName)
{
    // JUCE's XML reader takes only letters and digits as it classifies them beyond ASCII,
    // which depends on the locale; ASCII names read back the same everywhere.
    if (isAsciiOnly (imageName) && juce::XmlElement::isValidXmlName (imageName))
        return imageName;

    juce::String key;

    for (auto p = imageName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        key << (kept ? juce::String::charToString (c) : juce::String ("_"));
    }

    if (key.isEmpty() || juce::CharacterFunctions::isDigit (key[0]))
        key = "_" + key;

    return key;
}

juce::ValueTree findEmbeddedImage (const juce::ValueTree& images, const juce::String& imageName)
{
    if (imageName.isEmpty() || ! images.isValid())
        return {};

    if (auto byName = childOfType (images, imageName); byName.isValid())
        return byName;

    return childOfType (images, getEmbeddedImageKey (imageName));
}
