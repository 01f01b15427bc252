#pragma once

#include <juce_core/juce_core.h>

/**
    The per-user sample library on disk: its root folder, the category folders below it, and the
    file operations the sample browser makes inside it. The disk is the only store.

    Names typed by the user (new folders, renames) must be one plain name: anything that could
    reach another folder is refused before the disk is touched. Deletes never follow links: a
    link is removed as a link and its target stays.
*/
class SampleLibrary
{
public:
    /** "Samples" in "GuiAssets" in "Kavrino" in the user application data folder. */
    static juce::File getDefaultRoot();

    explicit SampleLibrary (const juce::File& rootToUse = getDefaultRoot());

    const juce::File& getRoot() const noexcept { return root; }

    /** Creates the root and its category folders where they are missing (failures ignored). */
    void createFolders() const;

    /** The category folder names, in the order they are created. */
    static const juce::StringArray& getCategoryFolderNames();

    /** 1 "Drums", 2 "Instruments", 3 "Loops", 4 "One Shots", 5 "Foley", 6 "Effects"; any other
        number gives the root. */
    juce::File getCategoryFolder (int category) const;

    /** The category a folder selected in the tree stands for: 4, 3, 5 or 6 for the root's "One
        Shots", "Loops", "Foley" and "Effects"; 0 for any other folder. */
    int getCategoryOfFolder (const juce::File& folder) const;

    /** True for the root and for everything below it. */
    bool contains (const juce::File& item) const;

    /** ".wav", ".wave", ".mp3", ".flac", ".ogg", ".aiff" or ".aif", in any case. */
    static bool isAudioSampleFile (const juce::File& file);

    /** An audio sample file, or ".sfz", ".sf2" or ".sf3", in any case. */
    static bool isSupportedSampleFile (const juce::File& file);

    /** The existing supported files directly in the folder (no folders), sorted by full path
        without regard to case; empty when it is not a folder. */
    static juce::Array<juce::File> findSupportedFiles (const juce::File& folder);

    /** Copies each existing supported file into the destination under the first free name
        ("kick.wav" beside a "kick.wav" becomes "kick2.wav"); others and failed copies are
        skipped. The destination is created when missing. Returns the copies in order.

        An SFZ goes with the samples it names by relative paths: into a new folder named after it,
        keeping their layout, so that the copy's paths still lead to them. An SFZ none of whose
        samples is there is not copied, and itself is returned in its place, for the import to
        say why. */
    static juce::Array<juce::File> copyInto (const juce::Array<juce::File>& files,
                                             const juce::File& destination);

    /** Copies the SFZ and the existing audio files it names by relative paths into a new folder
        of the destination, keeping their layout; the copy of the SFZ, or an empty File when it
        names no such file or a copy failed (then nothing is left behind). */
    static juce::File copySfzWithSamples (const juce::File& sfz, const juce::File& destination);

    /** True when the name can stand for one item inside its folder. */
    static bool isAcceptableName (const juce::String& name);

    /** The message shown when a typed name is refused. */
    static juce::String getRefusedNameMessage();

    /** True when something, even a link leading nowhere, has that path. */
    static bool isTaken (const juce::File& path);

    /** Deletes a file, a link (never what it points at) or a folder with all it holds, following
        no link inside it. True when nothing is left at the path. */
    static bool deleteWithoutFollowingLinks (const juce::File& item);

private:
    juce::File root;

    JUCE_LEAK_DETECTOR (SampleLibrary)
};
