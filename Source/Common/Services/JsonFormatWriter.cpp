/*
 * Writes a var as indented JSON by recursion: writeValue picks the form by the value's type and
 * calls itself for array elements and object properties, two spaces deeper each time. Doubles go
 * through formatDouble, which bounds their decimals. Both toString and write start the recursion
 * at level 0.
 */
#include "Common/Services/JsonFormatWriter.h"

#include <cmath>

namespace
{
constexpr int indentSize = 2;

void writeSpaces (juce::OutputStream& out, int count) { out.writeRepeatedByte (' ', (size_t) count); }

void writeString (juce::OutputStream& out, const juce::String& text)
{
    // juce::JSON's escaping is reached through a one-string document.
    const auto quoted = juce::JSON::toString (juce::var (text), true);
    // Property names pass through here as well as values, so quotes and control characters in
    // either are escaped.
    out << quoted;
}

void writeValue (juce::OutputStream& out, const juce::var& value, int indentLevel, int decimals)
{
    if (value.isString())
    {
        writeString (out, value.toString());
    }
    else if (value.isVoid())
    {
        out << "null";
    }
    else if (value.isUndefined())
    {
        out << "undefined";
    }
    else if (value.isBool())
    {
        out << (static_cast<bool> (value) ? "true" : "false");
    }
    else if (value.isDouble())
    {
        out << JsonFormatWriter::formatDouble (static_cast<double> (value), decimals);
    }
    else if (auto* array = value.getArray())
    {
        out << '[';
        // An empty array stays on one line as "[]", while an empty object still gets a line break
        // between its braces.
        if (! array->isEmpty())
        {
            out << juce::newLine;
            for (int i = 0; i < array->size(); ++i)
            {
                writeSpaces (out, indentLevel + indentSize);
                writeValue (out, array->getReference (i), indentLevel + indentSize, decimals);
                if (i < array->size() - 1)
                    out << ',';
                out << juce::newLine;
            }
            writeSpaces (out, indentLevel);
        }
        out << ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out << '{' << juce::newLine;
        for (int i = 0; i < properties.size(); ++i)
        {
            writeSpaces (out, indentLevel + indentSize);
            writeString (out, properties.getName (i).toString());
            out << ": ";
            writeValue (out, properties.getValueAt (i), indentLevel + indentSize, decimals);
            if (i < properties.size() - 1)
                out << ',';
            out << juce::newLine;
        }
        writeSpaces (out, indentLevel);
        out << '}';
    }
    else
    {
        // Integers end up here and carry no decimal: the int 3 is written "3", the double 3.0 is
        // written "3.0".
        out << value.toString();
    }
}
} // namespace

namespace JsonFormatWriter
{
juce::String formatDouble (double value, int maximumDecimalPlaces)
{
    // JSON has no form for infinity or NaN.
    if (! std::isfinite (value))
        return "null";

    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String (value, 1);

    // The limit is held within 1 to 15, so a request for 0 decimals acts as 1.
    auto text = juce::String (value, juce::jlimit (1, 15, maximumDecimalPlaces));
    if (text.containsChar ('.'))
    {
        // With three decimals 0.25 is first "0.250", then "0.25". With one decimal 0.04 is "0.0",
        // is cut to "0." and gets its zero back below. The test for a point keeps the zeros of a
        // whole number from being trimmed.
        text = text.trimCharactersAtEnd ("0");
        if (text.endsWithChar ('.'))
            text << '0';
    }
    return text;
}

void write (juce::OutputStream& out, const juce::var& value, int maximumDecimalPlaces)
{
    writeValue (out, value, 0, maximumDecimalPlaces);
}

juce::String toString (const juce::var& value, int maximumDecimalPlaces)
{
    juce::MemoryOutputStream out;
    // Set because a JUCE stream otherwise ends its lines with "\r\n".
    out.setNewLineString ("\n");
    write (out, value, maximumDecimalPlaces);
    return out.toString();
}
} // namespace JsonFormatWriter
