#pragma once

#include <juce_core/juce_core.h>

#include <map>

/**
    The remembered open state of a parameter panel's sections, one "TITLE=1" or "TITLE=0" line per
    title in a small per-user text file. Reading never fails loudly: a missing or unreadable file
    remembers nothing, and lines it cannot use are skipped.
*/
class SectionStateFile
{
public:
    /** Title to open state. Sorted, so that the file is written the same way every time. */
    using States = std::map<juce::String, bool>;

    /** Which values of a line open its section. The synth panel opens only on "1"; the FX panel
        opens on anything but "0" (so "FILTER=" opens). */
    enum class OpenWhen
    {
        valueIsOne,
        valueIsNotZero
    };

    /** "section_state.txt" in "Kavrino"/folderName of the user application data folder. */
    static juce::File getFileInFolder (const juce::String& folderName);

    /** The synth panel's file, in the folder "SynthEditor". */
    static juce::File getDefaultFile();

    /** The FX panel's file, in the folder "FXEditor". */
    static juce::File getFXSectionStateFile();

    /** Adds or overwrites an entry for every usable line of the text. */
    static void parseInto (const juce::String& text, States& states, OpenWhen rule = OpenWhen::valueIsOne);

    /** One line per entry, each ended by CR LF. */
    static juce::String format (const States& states);

    /** parseInto() with the file's text; nothing when it is missing or unreadable. */
    static void load (const juce::File& file, States& states, OpenWhen rule = OpenWhen::valueIsOne);

    /** Writes format() as UTF-8 without a byte-order mark, creating the folder when missing.
        False when the file could not be written. */
    static bool save (const juce::File& file, const States& states);
};
