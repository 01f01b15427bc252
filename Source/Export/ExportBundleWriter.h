#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <Parameters/BundlePlatform.h>

#include <map>
#include <vector>

class KMemoryLog;

/** Where a bundle named N keeps its module: "Contents/x86_64-linux/N.so",
    "Contents/x86_64-win/N.vst3" or "Contents/MacOS/N". */
juce::String getModulePathInBundle (BundlePlatform platform, const juce::String& name);

/** The text of ExportMetadata.json with the given line ends. */
juce::String writeExportMetadataJson (const juce::String& name, const juce::String& company, int type,
                                      const juce::String& newLine);

/**
    Writes an exported plug-in's VST3 bundle as a folder: the shell's files with the bundle and
    its module under the file stem of the plug-in's name (makeNameFileStem()), and in
    Contents/Resources the identity, module info, metadata, the three
    state files and the Assets and Samples folders.

    Assets and samples are stored under their file names. When two different files share a name,
    the later one gets a numbered name and the state files written name it, so both survive.
*/
class ExportBundleWriter
{
public:
    struct Identity
    {
        juce::String name;
        juce::String company;
        juce::String code; ///< the normalised four-character code
        int type = 0;
    };

    /** The state is copied; the project's tree is never changed. */
    ExportBundleWriter (const Identity& identity, const juce::ValueTree& state, KMemoryLog* log = nullptr);

    /** The layout to write (by default the running platform's). */
    void setPlatform (BundlePlatform newPlatform) { platform = newPlatform; }

    /** The prebuilt shell bundle to copy; without one no module is placed. */
    void setShellBundle (const juce::File& shellBundleFolder) { shellBundle = shellBundleFolder; }

    /** One asset or sample file the bundle takes, with its path inside the bundle. */
    struct PlannedCopy
    {
        juce::File source;
        juce::String pathInBundle; ///< "Contents/Resources/Assets/..." or ".../Samples/..."
    };

    /** When off, asset and sample files are not copied into the bundle folder but listed in
        getPlannedCopies(), for a writer that packs them straight from their sources. */
    void setCopyAssetsAndSamples (bool shouldCopy) { copyAssetsAndSamples = shouldCopy; }

    /** The files left out of the folder while copying is off, in the order they were planned. */
    const std::vector<PlannedCopy>& getPlannedCopies() const noexcept { return plannedCopies; }

    /** Writes outputFolder/N.vst3 whole. A name that cannot stand in a path refuses the export
        before anything is written. Returns false with the error text filled on failure. */
    bool writeBundle (const juce::File& outputFolder, juce::String& error);

    /** Writes the side files every writer shares into the bundle's Contents/Resources:
        ExportMetadata.json (CR LF), the state files, Assets and Samples. */
    bool prepareResources (const juce::File& bundleFolder, juce::String& error);

    /** Copies the asset files the GUI tree refers to into the folder, under the names the
        asset plan gives them (the written state names the renamed ones); samples stay as they
        are. For a writer that lays out the resources itself. */
    void copyReferencedAssets (const juce::File& assetsFolder);

    /** Copies the sample files the state refers to into the folder, under the names the plan
        gives them (the written state names the renamed ones). */
    void copyReferencedSamples (const juce::File& samplesFolder);

    /** The bundle folder writeBundle() writes below the output folder. */
    juce::File getBundleFolder (const juce::File& outputFolder) const;

    /** The state as the files carry it, with the paths of renamed assets and samples changed. */
    const juce::ValueTree& getWrittenState() const { return state; }

private:
    using NameMap = std::map<juce::String, juce::String>; // source path -> stored file name

    bool checkNames (juce::String& error) const;
    void planCopies();
    void planAssetCopies();
    void planAssets (juce::ValueTree node);
    void planSamples (juce::ValueTree node);
    void collectEmbeddedImageNames (const juce::ValueTree& node, juce::StringArray& names) const;
    juce::String assignName (NameMap& map, juce::StringArray& taken, const juce::File& source);
    bool copyShell (const juce::File& bundleFolder, juce::String& error);
    void writeEmbeddedImages (const juce::ValueTree& node, const juce::File& assets);
    void copyPlanned (const NameMap& map, const juce::File& folder);
    void writeXml (const juce::ValueTree& tree, const juce::File& file);
    void logStep (const juce::String& message);

    Identity identity;
    juce::ValueTree state;
    KMemoryLog* log = nullptr;
    BundlePlatform platform = getCurrentBundlePlatform();
    juce::File shellBundle;

    bool planned = false;
    bool assetsPlanned = false;
    bool copyAssetsAndSamples = true;
    std::vector<PlannedCopy> plannedCopies;
    NameMap assetNames, sampleNames;
    juce::StringArray takenAssetNames, takenSampleNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportBundleWriter)
};
