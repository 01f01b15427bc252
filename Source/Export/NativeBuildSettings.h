#pragma once

#include "Export/ExportJob.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

/** What one native build of a plug-in is given by its caller. */
struct NativeBuildSettings
{
    /** Must not be empty. */
    juce::String pluginName;

    /** Must not be empty. */
    juce::String companyName = "Quenlark";

    /** Four ASCII letters or digits each. */
    juce::String manufacturerCode = "Qlrk";
    juce::String pluginCode = "Kvno";

    /** Instrument (true) or effect (false). */
    bool isSynth = true;

    /** The VST3 category words, separated by '|'. */
    juce::String vst3Category = "Instrument Synth";

    /** Receives the finished bundles; the project folder is made beside them. */
    juce::File outputFolder;

    /** The project tree (KAVRINO_STATE root) the bundle carries. */
    juce::ValueTree projectState;

    /** Sample files under the name they get in the project's resources. */
    std::map<juce::String, juce::File> namedSampleFiles;

    /** Sample files that keep their own file name. */
    juce::Array<juce::File> sampleFiles;
};

/** The settings an export job builds with: its trimmed names ("Quenlark" for an empty company),
    "Qlrk", the code of its unique id, its type's category and synth flag, and its state. */
NativeBuildSettings makeNativeBuildSettings (const ExportJob& job, const juce::File& outputFolder);
