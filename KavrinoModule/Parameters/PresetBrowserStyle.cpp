/*
 * Fills the style from a tree node and answers what a single key defaults to. Both directions walk
 * the same visit table and choose the conversion by field type at compile time, so a key added
 * there is covered by both.
 */
#include "Parameters/PresetBrowserStyle.h"

#include <type_traits>

juce::uint32 presetBrowserStyleColourFrom (const juce::var& value)
{
    // Going through int64 keeps the bit pattern of a colour stored as a negative int: -1 becomes
    // 0xffffffff.
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (juce::uint32) (juce::int64) value;

    juce::uint32 argb = 0;

    for (auto c : value.toString())
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);

        if (digit >= 0)
            argb = (argb << 4) | (juce::uint32) digit; // the high digits fall off past eight
    }

    return argb;
}

void PresetBrowserStyle::readFrom (const juce::ValueTree& node, const juce::String& prefix)
{
    if (! node.isValid())
        return;

    visit (
        [&] (const char* key, auto& field)
        {
            const juce::Identifier name (prefix + key);
            using Field = std::decay_t<decltype (field)>;

            if constexpr (std::is_same_v<Field, juce::uint32>)
            {
                // Without this check an absent colour would convert from a void value to 0 and
                // lose its default.
                if (node.hasProperty (name))
                    field = presetBrowserStyleColourFrom (node.getProperty (name));
            }
            else
            {
                // The current field doubles as the fallback.
                field = (Field) node.getProperty (name, field);
            }
        });
}

juce::var PresetBrowserStyle::defaultValueOf (const juce::Identifier& key)
{
    PresetBrowserStyle defaults;
    juce::var result;

    defaults.visit (
        [&] (const char* name, auto& field)
        {
            // A non-void result marks the key as found, since visit cannot stop early.
            if (! result.isVoid() || key.toString() != juce::String ("presetBrowser") + name)
                return;

            using Field = std::decay_t<decltype (field)>;

            // Widening to int64 keeps the value positive, so 0xff202020 gives "ff202020".
            if constexpr (std::is_same_v<Field, juce::uint32>)
                result = juce::String::toHexString ((juce::int64) field);
            else if constexpr (std::is_same_v<Field, float>)
                result = juce::String (field).getDoubleValue(); // 0.7, not the float's 0.69999...
            else
                result = field;
        });

    return result;
}
