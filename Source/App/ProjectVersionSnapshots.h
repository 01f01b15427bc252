#pragma once

#include <juce_core/juce_core.h>

/*
    Before a save overwrites a project file, its previous content is copied into
    <project folder>/"Kavrino Versions"/<project file name without extension>/, one
    file per save, named "<yyyymmdd-hhmmss>-<reason>.kvrno" by local time. Nothing
    reads these copies back automatically; the user opens them as ordinary projects.
    Snapshots are never pruned.
*/

/** Copies the project file into its versions folder before it is overwritten.
    Reasons are "autosave" (save to the current file) and "save-as" (save as onto an
    existing file). Does nothing when the file does not exist yet; a snapshot that
    cannot be made is skipped silently, and the project file and earlier snapshots are
    never changed.
*/
void createVersionSnapshot (const juce::File& projectFile, const juce::String& reason);

/** createVersionSnapshot() with the given local time; returns the snapshot written, or
    an empty File when none was made.
*/
juce::File createVersionSnapshotAt (const juce::File& projectFile, const juce::String& reason,
                                    juce::Time time);

/** <project folder>/"Kavrino Versions"/<file name without extension>. An empty File when
    that name is not a plain folder name (such as "." or ".." from "..kvrno"), since the
    folder would then not lie inside "Kavrino Versions".
*/
juce::File getProjectVersionsFolder (const juce::File& projectFile);

/** Keeps only the letters A-Z and a-z, the digits, "-" and "_" of the reason, in order;
    "save" when none remain.
*/
juce::String filterSnapshotReason (const juce::String& reason);
