#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The project the exported-plug-in tests export: a saved project tree (KAVRINO_STATE with its
    INSTRUMENT and GUI) whose first preset maps two sine samples, followed by the parity presets
    (ExportParity.h), and whose GUI holds a filmstrip knob linked to the gain and a static image
    embedded in the GUI's IMAGES.
*/
namespace ExportFixture
{
// The identity of the golden side files in tests/fixtures/export.
inline constexpr const char* pluginName = "Glass Harp";
inline constexpr const char* companyName = "Quenlark";
inline constexpr const char* uniqueCode = "GlHp";

/** Both samples carry this file name, each in a folder of its own. */
inline constexpr const char* sampleFileName = "tone.wav";

inline constexpr double lowToneHz = 220.0;
inline constexpr int lowToneRoot = 57, lowToneFirstKey = 48, lowToneLastKey = 59;
inline constexpr double highToneHz = 440.0;
inline constexpr int highToneRoot = 69, highToneFirstKey = 60, highToneLastKey = 72;

inline constexpr double toneSampleRate = 44100.0;
inline constexpr int toneFrames = 88200; // two seconds
// Different levels, so the level of a note tells which of the two samples it played.
inline constexpr float lowTonePeak = 0.5f, highTonePeak = 0.25f;

inline constexpr int filmstripFrameSize = 64, filmstripFrames = 32;
inline constexpr const char* filmstripFileName = "fixture_knob.png";
inline constexpr const char* embeddedImageName = "fixture_logo";

/** The knob's link: the preset's master gain. */
inline constexpr const char* gainLinkId = "Gain";

/** The files the project names, all written below one fresh folder. */
struct Files
{
    juce::File folder;
    juce::File lowTone, highTone; // <folder>/low/tone.wav and <folder>/high/tone.wav
    juce::File filmstrip;
};

/** Writes the fixture's files into a fresh folder below the test home and returns the project
    tree that uses them; an invalid tree when a file could not be written. */
juce::ValueTree createExportFixtureProject (Files& files);

/** What a headless export of a project leaves behind. */
struct ExportResult
{
    juce::File outputFolder;    // the test build's output folder
    juce::File zipFile;         // <output>/<name>_VST3.zip
    juce::File installedBundle; // the bundle in the user's VST3 folder
    juce::String log;           // the export log
    juce::String error;         // empty on success
};

/** Runs a test build of the project through the export manager (the settings window's "Test"),
    which writes the zip and installs the bundle into the user's VST3 folder. The project tree is
    not changed. */
ExportResult exportFixtureHeadlessly (const juce::ValueTree& project);
} // namespace ExportFixture
