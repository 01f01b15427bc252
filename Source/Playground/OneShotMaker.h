#pragma once

#include "Playground/Playground.h"
#include "Playground/PlaygroundEngine.h"

#include <functional>
#include <vector>

/** The file-name form of an expansion, preset or plug-in name: letters, digits, "-" and "_";
    white space, "." and "+" become single "_"; "Untitled" when nothing is left; at most 80
    characters. */
juce::String sanitiseCaptureName (const juce::String& name);

/** A note's name with sharps, middle C (60) being "C3". */
juce::String oneShotNoteName (int note);

/**
    What the One Shot Maker does behind its controls: renders a key range of the hosted
    instrument into captures, previews them, hands them to the Sample Editor or to an expansion.
    Every action returns the status line's text. Message thread only.
*/
class OneShotMaker
{
public:
    explicit OneShotMaker (PlaygroundEngine& engine);

    static constexpr const char* defaultExpansionName = "Runtime Expansion";

    /** Renders every note from the lower to the higher of the two list ids (note + 1; 0 = none
        selected) at the length, into the capture folder of the expansion and preset. */
    juce::String captureRange (const juce::String& expansionText, const juce::String& presetText, int lowId,
                               int highId, double lengthSeconds);

    /** Plays the capture at the index (the last one when out of range) once, straight out. */
    juce::String previewCapture (int index);
    juce::String sendCapturesToSampleEditor();
    juce::String addCapturesToExpansion (const juce::String& expansionText);
    juce::String openExpansionFolder();
    juce::String clearCaptures();

    const std::vector<Playground::OneShotCapture>& getCaptures() const noexcept { return captures; }

    /** "Preset " and the capture count plus one after a complete range; empty otherwise. */
    const juce::String& getNextPresetName() const noexcept { return nextPresetName; }

    /** The capture list's item texts, in order, and the summary line. */
    juce::StringArray getCaptureListItems() const;
    juce::String getSummaryText() const;

    juce::File getLastExpansionFolder() const { return lastExpansionFolder; }
    bool canOpenExpansionFolder() const { return lastExpansionFolder.isDirectory(); }

    /** documents / "Kavrino One Shot Captures" / expansion / preset. */
    static juce::File getCaptureFolder (const juce::String& expansionName, const juce::String& presetName);
    /** documents / "Kavrino One Shot Expansions" / expansion. */
    static juce::File getFallbackExpansionFolder (const juce::String& expansionName);

    /** Told "Rendering <n> one-shots..." before a range starts rendering. */
    std::function<void (const juce::String&)> onRenderingStarted;

    /** Receives the capture files that exist; the owner imports them into the Sample Editor. */
    std::function<void (const juce::Array<juce::File>&)> onSendToSampleEditor;
    /** Writes the captures into the named expansion; the folder it wrote, or the error. */
    std::function<bool (const juce::String&, const std::vector<Playground::OneShotCapture>&, juce::File&,
                        juce::String&)>
        onAddCapturesToExpansion;

private:
    static juce::String expansionNameFrom (const juce::String& text);
    juce::StringArray distinctPresetNames() const;
    juce::String writeFallbackExpansion (const juce::String& expansionName);

    PlaygroundEngine& engine;
    std::vector<Playground::OneShotCapture> captures;
    juce::File lastExpansionFolder;
    juce::String nextPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotMaker)
};
