#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/**
    One installed or unpacked expansion: a folder holding "expansion.xml", an optional
    "banner.png", the preset files below "Presets", an optional skin "GUI/skin.xml" with its
    images in "GUI/Images", and the presets' samples.

    The program and the plug-in shells read expansion folders through this one class. Every
    file it reads or hands out lies inside its own folder, links resolved: a preset file or link
    below "Presets", a skin image, or a metadata, banner or skin file that leads elsewhere is
    left out.
*/
class Expansion
{
public:
    Expansion() = default;

    /** Fills the record from a folder: false when it is not a folder or its "expansion.xml"
        is missing or does not parse into a valid tree. */
    bool loadFromFolder (const juce::File& expansionFolder);

    /** True when "GUI/skin.xml" exists as a file inside the folder. */
    bool hasSkin() const;

    /** Every "*.xml" file in "Presets" and all folders below it, sorted by full path without
        regard to case; empty when there is no "Presets" folder. */
    juce::Array<juce::File> getPresetFiles() const;

    /** The parsed preset files, in getPresetFiles() order, leaving out those that do not parse. */
    std::vector<juce::ValueTree> loadPresetTrees() const;
    /** The same for a list of preset files already at hand. */
    static std::vector<juce::ValueTree> loadPresetTrees (const juce::Array<juce::File>& presetFiles);
    /** The same list; the name the shell uses. */
    std::vector<juce::ValueTree> getPresetTrees() const { return loadPresetTrees(); }

    /** The tree parsed from a file; invalid when it does not exist or does not parse. */
    static juce::ValueTree readPresetFile (const juce::File& file);

    /** The parsed "GUI/skin.xml" with its image paths re-anchored by file name to the files of
        "GUI/Images" that exist; a path whose file is not there keeps its old value. Invalid when
        there is no readable skin. */
    juce::ValueTree readSkin() const;

    /** True when the file lies inside this expansion's folder, links resolved. */
    bool containsFile (const juce::File& file) const;

    /** The first file below the folder whose name equals the given name, exactly or ignoring
        case (files of a folder before its sub-folders, each sorted like getPresetFiles()); links
        that lead out of the folder are not followed. An empty File when there is none. */
    juce::File findFileByName (const juce::String& fileName, bool ignoreCase = false) const;

    /** Where a stored sample path of this expansion's data is found inside its folder: the path
        itself when it is absolute and inside, the folder's child at a relative path, the file of
        that name in "Samples", else the first file of that name below the folder (compared as
        findFileByName() does). Nothing outside the folder; an empty File when there is none. */
    juce::File findSampleFile (const juce::String& storedPath, bool ignoreCaseInSearch = false) const;

    juce::String name;
    juce::String author;
    juce::String version;
    juce::String description;
    juce::String uuid;
    juce::String compatiblePluginId;
    juce::String productId;
    juce::String marketplaceUrl;
    juce::File folder;
    juce::Image banner;
    juce::ValueTree metadata;
    bool loaded = false;

    static constexpr const char* metadataFileName = "expansion.xml";
    static constexpr const char* bannerFileName = "banner.png";
    static constexpr const char* presetsFolderName = "Presets";
    static constexpr const char* samplesFolderName = "Samples";
    static constexpr const char* skinFilePath = "GUI/skin.xml";
    static constexpr const char* skinImagesFolderPath = "GUI/Images";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Expansion)
};

/** An expansion name as a folder name: trimmed, each of the ten reserved characters (space and
    / \ : * ? " < > |) replaced by "_", "Expansion" when nothing is left. */
juce::String sanitiseExpansionFileName (const juce::String& name);
/** The same for the record's name. */
juce::String sanitiseExpansionFileName (const Expansion& expansion);

/** Where an unpacked package keeps its expansion: the folder itself when "expansion.xml" is a
    file in it, else the first direct sub-folder holding one; an empty File otherwise. */
juce::File findExpansionRoot (const juce::File& unpackedFolder);

/** A folder below the expansions folder that does not exist yet: the expansion's sanitised
    name, else that name followed by " 2", " 3", ... */
juce::File makeUniqueExpansionFolder (const juce::File& expansionsFolder, const Expansion& expansion);
