#pragma once
// The missing-sample benchmarks' shared fixture: a folder tree of small audio files, written once
// per run and removed at exit, and an instrument whose samples are stored at given paths.
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <functional>

/** folders x filesPerFolder files named "f<folder>_<file>.wav" in folders "set <folder>". */
class MissingSampleBenchTree
{
public:
    MissingSampleBenchTree (const juce::String& rootName, const juce::String& projectFolder, int numFolders,
                            int numFilesPerFolder)
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (rootName))
        , projectFolderName (projectFolder)
        , folders (numFolders)
        , filesPerFolder (numFilesPerFolder)
    {
        root.deleteRecursively();
        for (int f = 0; f < folders; ++f)
        {
            const auto sub = folder().getChildFile (subfolderName (f));
            sub.createDirectory();
            for (int i = 0; i < filesPerFolder; ++i)
                sub.getChildFile (stem (f, i) + ".wav").replaceWithText ("bench");
        }
    }

    ~MissingSampleBenchTree() { root.deleteRecursively(); }

    /** The scanned folder: the root itself when no project folder name was given. */
    juce::File folder() const
    {
        return projectFolderName.isEmpty() ? root : root.getChildFile (projectFolderName);
    }
    int getNumFiles() const noexcept { return folders * filesPerFolder; }

    static juce::String subfolderName (int f) { return "set " + juce::String (f); }
    static juce::String stem (int f, int i) { return "f" + juce::String (f) + "_" + juce::String (i); }

    const juce::File root;
    const juce::String projectFolderName;
    const int folders, filesPerFolder;
};

/** An instrument of one preset and layer with n samples, sample s stored at storedPath (s). */
inline juce::ValueTree makeMissingSampleBenchInstrument (int numSamples,
                                                         const std::function<juce::String (int)>& storedPath)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    auto preset = createDefaultPresetState ("Bench");
    auto layer = createDefaultLayerState (0, "Layer");

    for (int s = 0; s < numSamples; ++s)
    {
        auto sample = createSampleTree (s, juce::File(), 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleID, s, nullptr);
        sample.setProperty (IDs::sampleFilePath, storedPath (s), nullptr);
        layer.appendChild (sample, nullptr);
    }

    preset.appendChild (layer, nullptr);
    instrument.appendChild (preset, nullptr);
    return instrument;
}
