/*
 * Renders single notes of the loaded plugin to WAV files and keeps a list of them, which later
 * calls preview, send to a sample editor or gather into an expansion. captureRange fills that
 * list, so it has to succeed for at least one note before the others have anything to work on. The
 * list holds paths rather than audio, so files are looked up again when used. Most operations
 * report success and failure alike as a line of text for the user. A successful expansion export
 * also records its folder, which openExpansionFolder needs.
 */
#include "Playground/OneShotMaker.h"

#include <System/ExternalOpener.h>

#include <locale>

namespace
{
constexpr int oneShotMaxNameLength = 80;
constexpr double oneShotMaxHoldSeconds = 0.45;

// Letters and digits of every script, whatever locale the program runs in.
bool oneShotIsLetterOrDigit (juce::juce_wchar c)
{
    if (c < 128)
        return juce::CharacterFunctions::isLetterOrDigit ((char) c);

    // Built once, on the first character outside ASCII. The constructor throws on systems that
    // lack this locale, hence the catch.
    static const std::locale unicode = []
    {
        try
        {
            return std::locale ("C.UTF-8");
        }
        catch (const std::exception&)
        {
            // The classic locale is always available but may not recognise letters outside ASCII,
            // in which case names lose them.
            return std::locale::classic();
        }
    }();

    return std::isalnum ((wchar_t) c, unicode);
}

juce::String oneShotPlural (int count, const juce::String& singular, const juce::String& plural)
{
    return count == 1 ? singular : plural;
}
} // namespace

// Makes a single file or folder name: separators such as slashes are dropped, while spaces, dots
// and plus signs become underscores. "Warm Pad (v1.2)" becomes "Warm_Pad_v1_2". Different inputs
// can meet in one result, as "A/B" and "AB" do.
juce::String sanitiseCaptureName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return "Untitled";

    juce::String result;

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (oneShotIsLetterOrDigit (c) || c == '-' || c == '_')
            result += c;
        else if (juce::CharacterFunctions::isWhitespace (c) || c == '.' || c == '+')
            result += '_';
    }

    // One pass only halves a run, so it repeats: four underscores become two, then one.
    while (result.contains ("__"))
        result = result.replace ("__", "_");

    result = result.trimCharactersAtStart ("_").trimCharactersAtEnd ("_");

    // A name made only of dropped characters or underscores, such as "...", is empty by now
    // although the trimmed input was not.
    if (result.isEmpty())
        return "Untitled";

    return result.substring (0, oneShotMaxNameLength);
}

// Uses sharps and puts middle C in octave 3, so note 60 is "C3", 24 is "C0" and 96 is "C6".
juce::String oneShotNoteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); }

//==============================================================================
OneShotMaker::OneShotMaker (PlaygroundEngine& engineToUse)
    : engine (engineToUse)
{
}

juce::String OneShotMaker::expansionNameFrom (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.isNotEmpty() ? trimmed : juce::String (defaultExpansionName);
}

juce::File OneShotMaker::getCaptureFolder (const juce::String& expansionName, const juce::String& presetName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kavrino One Shot Captures")
        .getChildFile (sanitiseCaptureName (expansionName))
        .getChildFile (sanitiseCaptureName (presetName));
}

juce::File OneShotMaker::getFallbackExpansionFolder (const juce::String& expansionName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kavrino One Shot Expansions")
        .getChildFile (sanitiseCaptureName (expansionName));
}

// Renders the notes one after another on the calling thread and returns at the first failure.
// Notes rendered before it stay on disk and in the list.
juce::String OneShotMaker::captureRange (const juce::String& expansionText, const juce::String& presetText,
                                         int lowId, int highId, double lengthSeconds)
{
    // Cleared first so that an early return leaves no suggested name; one is set only after the
    // whole range succeeds.
    nextPresetName = {};

    if (! engine.hasPlugin())
        return "Load an instrument plugin before rendering a one-shot.";

    const auto expansionName = expansionNameFrom (expansionText);
    const auto presetName = sanitiseCaptureName (presetText);

    // Ids are one above their note numbers, so id 61 means note 60, and 0 or less means no choice.
    // With neither end chosen the range is 24 to 96, which is 73 notes.
    const int low = lowId > 0 ? juce::jlimit (0, 127, lowId - 1) : 24;
    const int high = highId > 0 ? juce::jlimit (0, 127, highId - 1) : 96;
    // The ends may be given in either order; sorting them keeps the loop and the announced count
    // correct.
    const int first = juce::jmin (low, high);
    const int last = juce::jmax (low, high);

    const double length = juce::jlimit (0.25, 12.0, lengthSeconds);
    // The key is held for at most 0.45 seconds: a length of 2 gives a hold of 0.45, a length of
    // 0.25 a hold of 0.25.
    const double hold = juce::jmin (length, oneShotMaxHoldSeconds);

    const auto folder = getCaptureFolder (expansionName, presetName);
    folder.createDirectory();

    if (onRenderingStarted != nullptr)
        onRenderingStarted ("Rendering " + juce::String (last - first + 1) + " one-shots...");

    const auto pluginName = engine.getLoadedPluginName();
    int rendered = 0;

    for (int note = first; note <= last; ++note)
    {
        const auto noteName = oneShotNoteName (note);
        auto file = folder.getChildFile (presetName + "_" + noteName + ".wav");

        // Existing files are never overwritten, since earlier captures may still refer to them. A
        // second "Pad_C3.wav" becomes "Pad_C3_2.wav".
        for (int k = 2; file.existsAsFile(); ++k)
            file = folder.getChildFile (presetName + "_" + noteName + "_" + juce::String (k) + ".wav");

        juce::String error;

        if (! engine.renderOneShot (file, note, length, hold, error))
            return "One-shot render failed at " + noteName + ": " + error;

        Playground::OneShotCapture capture;
        capture.presetName = presetName;
        capture.pluginName = pluginName;
        capture.filePath = file.getFullPathName();
        capture.note = note;
        capture.lengthSeconds = length;
        // Added only after the render succeeded, so a failed note never enters the list.
        captures.push_back (capture);
        ++rendered;
    }

    // The number follows the count of captures, not presets: 73 notes in a previously empty list
    // suggest "Preset 74".
    nextPresetName = "Preset " + juce::String ((int) captures.size() + 1);
    return "Rendered " + juce::String (rendered) + " one-shot" + oneShotPlural (rendered, ".", "s.") +
           " Use Preview, Send to Sample Editor, or Add Preset to Expansion.";
}

juce::String OneShotMaker::previewCapture (int index)
{
    if (captures.empty())
        return "Select a captured one-shot to preview.";

    // An index outside the list, such as -1 for no selection, falls back to the newest capture.
    if (index < 0 || index >= (int) captures.size())
        index = (int) captures.size() - 1;

    const juce::File file (captures[(size_t) index].filePath);

    if (! file.existsAsFile())
        return "Select a captured one-shot to preview.";

    juce::String error;

    if (! engine.previewFile (file, error))
        return "Preview failed: " + error;

    return "Previewing " + file.getFileName();
}

juce::String OneShotMaker::sendCapturesToSampleEditor()
{
    if (captures.empty())
        return "Capture one or more one-shots before sending to Sample Editor.";

    juce::Array<juce::File> files;

    // Captures whose file has gone are skipped, and the reported count covers only the files sent.
    for (const auto& capture : captures)
        if (const juce::File file (capture.filePath); file.existsAsFile())
            files.add (file);

    if (files.isEmpty())
        return "Captured files are missing. Render the range again.";

    if (onSendToSampleEditor == nullptr)
        return "Sample Editor import is not wired in this build.";

    onSendToSampleEditor (files);
    return "Sent " + juce::String (files.size()) + " one-shot" + oneShotPlural (files.size(), "", "s") +
           " to the active Sample Editor preset.";
}

juce::StringArray OneShotMaker::distinctPresetNames() const
{
    juce::StringArray names;

    // Ignores case and keeps the first spelling, so "Pad" and "pad" are one preset.
    // writeFallbackExpansion compares names the same way, which places each capture in exactly one
    // preset.
    for (const auto& capture : captures)
        names.addIfNotAlreadyThere (capture.presetName, true);

    return names;
}

juce::String OneShotMaker::addCapturesToExpansion (const juce::String& expansionText)
{
    if (captures.empty())
        return "Render at least one one-shot before adding to an expansion.";

    const auto expansionName = expansionNameFrom (expansionText);

    if (onAddCapturesToExpansion == nullptr)
        return writeFallbackExpansion (expansionName);

    juce::File folder;
    juce::String error;

    if (! onAddCapturesToExpansion (expansionName, captures, folder, error))
        return "Expansion update failed: " + (error.isNotEmpty() ? error : juce::String ("Unknown error"));

    // Set only on success, so a failed update keeps the folder of the last good one.
    lastExpansionFolder = folder;
    const int presets = distinctPresetNames().size();
    return "Added " + juce::String (presets) + " preset" + oneShotPlural (presets, "", "s") +
           " to expansion: " + expansionName;
}

// Copies the samples into one folder per preset and writes the manifest last. A failed copy
// therefore returns before the manifest is touched, though files already copied remain.
juce::String OneShotMaker::writeFallbackExpansion (const juce::String& expansionName)
{
    const auto folder = getFallbackExpansionFolder (expansionName);
    folder.createDirectory();

    auto* manifest = new juce::DynamicObject();
    // The var holds a counted reference to the object, so the early returns below release it.
    const juce::var manifestVar (manifest);
    manifest->setProperty ("format", "KavrinoOneShotExpansion");
    manifest->setProperty ("name", sanitiseCaptureName (expansionName));
    manifest->setProperty ("version", "1.0");
    manifest->setProperty ("createdBy", "Kavrino Playground One Shot Maker");
    manifest->setProperty ("createdAt", juce::Time::getCurrentTime().toISO8601 (true));

    juce::Array<juce::var> presets;
    int counter = 0;

    for (const auto& presetName : distinctPresetNames())
    {
        // Serves both as the folder to create and as the path in the manifest; being relative, it
        // stays valid when the expansion is moved.
        const auto presetFolder = juce::String ("Presets/") + sanitiseCaptureName (presetName) + "/Samples";
        const auto samplesFolder = folder.getChildFile (presetFolder);
        samplesFolder.createDirectory();

        juce::Array<juce::var> samples;

        for (const auto& capture : captures)
        {
            if (! capture.presetName.equalsIgnoreCase (presetName))
                continue;

            // Counts across all presets, so numbers do not restart in each folder. A third capture
            // of note 60 from "Soft Synth" is named "003_Soft_Synth_C3.wav".
            ++counter;
            const auto fileName = juce::String (counter).paddedLeft ('0', 3) + "_" +
                                  sanitiseCaptureName (capture.pluginName) + "_" +
                                  oneShotNoteName (capture.note) + ".wav";
            const juce::File source (capture.filePath);

            if (! source.copyFileTo (samplesFolder.getChildFile (fileName)))
                return "Expansion export failed copying " + source.getFileName();

            auto* sample = new juce::DynamicObject();
            const juce::var sampleVar (sample);
            sample->setProperty ("rootNote", capture.note);
            // Start and end are both the captured note, so each sample covers a single key.
            sample->setProperty ("keyStart", capture.note);
            sample->setProperty ("keyEnd", capture.note);
            sample->setProperty ("sample", presetFolder + "/" + fileName);
            sample->setProperty ("sourcePlugin", capture.pluginName);
            sample->setProperty ("lengthSeconds", capture.lengthSeconds);
            samples.add (sampleVar);
        }

        auto* preset = new juce::DynamicObject();
        const juce::var presetVar (preset);
        preset->setProperty ("name", presetName);
        // Storing the array in a var copies it, so this has to come after the loop that fills it.
        preset->setProperty ("samples", samples);
        presets.add (presetVar);
    }

    manifest->setProperty ("presets", presets);

    const auto text = juce::JSON::toString (manifestVar, true, 15);

    // The two false flags give UTF-8 without a byte order mark, and the null line ending leaves
    // the text's own line breaks alone.
    if (! folder.getChildFile ("manifest.json").replaceWithText (text, false, false, nullptr))
        return "Expansion export failed writing manifest.json.";

    lastExpansionFolder = folder;
    return "Exported organized one-shot expansion: " + folder.getFullPathName();
}

juce::String OneShotMaker::openExpansionFolder()
{
    // Also catches a folder deleted since the export. On success the returned text is empty, as
    // there is nothing to report.
    if (! lastExpansionFolder.isDirectory())
        return "No expansion folder is available yet.";

    ExternalOpener::openFolder (lastExpansionFolder);
    return {};
}

// Forgets the captures but leaves their WAV files on disk and the last expansion folder available.
juce::String OneShotMaker::clearCaptures()
{
    captures.clear();
    return "One-shot capture list cleared.";
}

// Items keep the order of the captures, so a row's index can be passed to previewCapture.
juce::StringArray OneShotMaker::getCaptureListItems() const
{
    juce::StringArray items;

    for (const auto& capture : captures)
        items.add (capture.presetName + "  " + oneShotNoteName (capture.note));

    return items;
}

juce::String OneShotMaker::getSummaryText() const
{
    if (captures.empty())
        return "No one-shots rendered yet.";

    const int count = (int) captures.size();
    juce::StringArray last;

    // Lists at most the five newest, oldest of them first: with 7 captures it starts at index 2,
    // with 3 at index 0.
    for (int i = juce::jmax (0, count - 5); i < count; ++i)
    {
        const auto& capture = captures[(size_t) i];
        last.add (capture.presetName + "  " + oneShotNoteName (capture.note) + "  " +
                  juce::File (capture.filePath).getFileName());
    }

    return juce::String (count) + " capture" + oneShotPlural (count, ": ", "s: ") +
           last.joinIntoString ("  |  ");
}
