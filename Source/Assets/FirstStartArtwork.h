#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*
    The artwork a first start writes into a new user's folders (the professional templates'
    pictures and the built-in library images) is the same on every machine, so the build makes it
    once: the maker paints it exactly as a start without it would and keeps it, with a manifest
    of each file's size and content hash, in a folder beside the program. A start then copies a
    file from there instead of painting it, as long as the manifest lists the file's place and
    the bytes still match; otherwise it paints as before.

    A file's place is its name in one of the artwork folders: the professional templates folder,
    "ProjectTemplates" and "Assets"/"Images" of the application data folder, and "Backgrounds"
    and "Images"/"UI" of the per-user GUI assets folder.
*/

/** The folder of the pre-made artwork: the installed provider's, else "FirstStartArtwork" beside
    the running program, else the one the build made; an empty File when none holds a manifest. */
juce::File getFirstStartArtworkFolder();

/** Replaces the search above (the maker and tests); an empty function restores it. */
void setFirstStartArtworkFolderProvider (std::function<juce::File()> provider);

/** Makes one artwork file: copies the pre-made file of the target's place when there is one whose
    bytes match the manifest, else runs make on the target. True when the file was copied or make
    returned true. */
bool makeFirstStartArtwork (const juce::File& target, const std::function<bool (const juce::File&)>& make);

/** True when the file holds exactly the pre-made artwork of its place. */
bool isFirstStartArtwork (const juce::File& file);

/** What the build runs: paints every artwork file into scratch folders, as a first start without
    pre-made artwork does (in the program's look, with its embedded typeface), and writes the files
    and their manifest into folder, replacing what it held. False when a file could not be written. */
bool writeFirstStartArtwork (const juce::File& folder);
