#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

class ZipPackageWriter;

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

    /** Sets the seven fields and their attributes in the metadata tree (made anew when it is
        not valid; every other attribute and child is kept), gives it a uuid when it has none,
        then writes "expansion.xml". */
    bool saveMetadata (const juce::String& newName, const juce::String& newAuthor,
                       const juce::String& newVersion, const juce::String& newDescription,
                       const juce::String& newCompatiblePluginId, const juce::String& newProductId,
                       const juce::String& newMarketplaceUrl);

    /** Writes the metadata tree as "expansion.xml", replacing the old file only once the new one
        is complete; false when the folder or the tree is missing or the write fails. */
    bool writeMetadataFile();

    /** Writes the image as "banner.png", replacing an earlier banner; false for a null image or
        a failed write. */
    bool writeBanner (const juce::Image& image);

    /** Writes a preset tree as Presets/<sanitised name>/preset.xml. The name loses a trailing
        ".xml"; a blank one takes the preset's presetName, else "Preset". A folder already holding
        a preset of another presetName is kept: the next free name "_2", "_3", ... is taken. */
    bool addPresetFile (const juce::ValueTree& preset, const juce::String& presetFileName,
                        juce::String* error = nullptr);

    /** The folder addPresetFile() would write this preset into, so that its samples can be
        copied there first. An empty File when the name cannot be a folder name. */
    juce::File findPresetFolderFor (const juce::ValueTree& preset, const juce::String& presetFileName) const;

    /** Writes the marketplace manifest beside a package just written: the package's name with
        ".kellsmarket.json" in place of its extension, one JSON line ending in CR LF. Failures are
        ignored. */
    void writeExpansionMarketplaceManifest (const juce::File& package) const;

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

/** A fresh expansion uuid: 32 lower-case hexadecimal digits of a random version-4 UUID, never
    one that the safe XML reader would take for an overlong number and refuse. */
juce::String makeExpansionUuid();

/** An expansion name as a folder name: trimmed, each of the ten reserved characters (space and
    / \ : * ? " < > |) replaced by "_", "Expansion" when nothing is left. */
juce::String sanitiseExpansionFileName (const juce::String& name);
/** The same for the record's name. */
juce::String sanitiseExpansionFileName (const Expansion& expansion);

/** A preset name as a folder name: trimmed ("Preset" when blank), reserved characters replaced
    by "_", runs of "_" collapsed, "_" trimmed at both ends ("Preset" when nothing is left), cut
    to 80 characters. */
juce::String sanitisePresetFileName (const juce::String& name);

/** Empty when a typed expansion or preset name may become a file name; otherwise the message to
    show. A name whose file-name form is "." or ".." or starts with "~" would be read as a path. */
juce::String checkExpansionFileName (const juce::String& typedName);

/** Makes a new expansion folder below parent: the sanitised name (" 2", " 3", ... when that is
    taken, so an installed expansion is never overwritten), its Presets, Samples, GUI and
    GUI/Images folders and a fresh "expansion.xml". Failures are not reported here: loading the
    folder tells whether it is usable. An empty File when the name cannot be a folder name. */
juce::File createExpansionFolder (const juce::File& parent, const juce::String& name,
                                  const juce::String& author, const juce::String& version,
                                  const juce::String& description, const juce::String& compatiblePluginId,
                                  const juce::String& productId, const juce::String& marketplaceUrl);

/** Copies a file into a folder under its own name; when a different file already has that name,
    an identical one named <stem>_2, <stem>_3, ... is reused, else the first free such name is
    taken. Returns the file used, or an empty File when the copy failed. */
juce::File copyIntoFolderReusingIdentical (const juce::File& source, const juce::File& folder);

/** Adds the regular files below current (links and other special files left out), each folder's
    files before its sub-folders, both sorted by path without regard to case, as
    rootName/<path relative to root> at compression level 9. */
void addFolderToZip (ZipPackageWriter& zip, const juce::File& root, const juce::File& current,
                     const juce::String& rootName);

/** Where an unpacked package keeps its expansion: the folder itself when "expansion.xml" is a
    file in it, else the first direct sub-folder holding one; an empty File otherwise. */
juce::File findExpansionRoot (const juce::File& unpackedFolder);

/** A folder below the expansions folder that does not exist yet: the expansion's sanitised
    name, else that name followed by " 2", " 3", ... */
juce::File makeUniqueExpansionFolder (const juce::File& expansionsFolder, const Expansion& expansion);
