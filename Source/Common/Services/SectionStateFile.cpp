/*
 * Keeps the open state of panel sections as text lines in a per-user file. load() merges the
 * file's lines into the caller's map, leaving titles the file does not mention unchanged, and
 * save() writes the whole map back.
 */
#include "SectionStateFile.h"

#include <Parameters/SafeReaders.h>

juce::File SectionStateFile::getFileInFolder (const juce::String& folderName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile (folderName)
        .getChildFile ("section_state.txt");
}

juce::File SectionStateFile::getDefaultFile() { return getFileInFolder ("SynthEditor"); }

juce::File SectionStateFile::getFXSectionStateFile() { return getFileInFolder ("FXEditor"); }

void SectionStateFile::parseInto (const juce::String& text, States& states, OpenWhen rule)
{
    juce::StringArray lines;
    lines.addLines (text);

    for (auto line : lines)
    {
        line = line.trim();
        // The first "=" splits the line, so "A=B=1" gives title "A" and value "B=1". A title
        // itself therefore cannot contain one.
        const auto equals = line.indexOfChar ('=');

        // A line without a title, or without "=", names nothing.
        if (equals <= 0)
            continue;

        const auto key = line.substring (0, equals).trim();
        const auto value = line.substring (equals + 1).trim();
        // When a title occurs twice, the later line wins.
        states[key] = rule == OpenWhen::valueIsOne ? value == "1" : value != "0";
    }
}

juce::String SectionStateFile::format (const States& states)
{
    juce::String text;

    for (const auto& [title, open] : states)
        text << title << "=" << (open ? "1" : "0") << "\r\n";

    return text;
}

void SectionStateFile::load (const juce::File& file, States& states, OpenWhen rule)
{
    if (! file.existsAsFile())
        return;

    if (const auto text = SafeReaders::readTextFile (file))
        parseInto (*text, states, rule);
}

bool SectionStateFile::save (const juce::File& file, const States& states)
{
    const auto folder = file.getParentDirectory();

    // The folder must exist before the write, which does not create it.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    const auto text = format (states);
    // The byte count leaves out the terminating null. `text` has to outlive the call, since the
    // raw pointer refers to its storage.
    return file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
