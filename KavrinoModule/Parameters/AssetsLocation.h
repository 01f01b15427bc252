#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*
    Where the installed GUI assets live (default control images, image libraries, asset
    fonts). One rule for the program and the plug-in shells alike: upwards from the module
    that holds this code, upwards from the running executable, then the per-user and shared
    data folders. Nothing is cached: every call re-tests the disk.
*/

/** Makes getGuiAssetsFolder return what the function returns (for tests that stand in a
    folder of their own). An empty function removes it again. Safe from any thread.
*/
void setGuiAssetsFolderProvider (std::function<juce::File()> provider);

/** Stands in for the running module's file and the executable file the rule starts from
    (for tests: a staged plug-in module, a program in a temporary tree). An empty File gives
    the real one back. Safe from any thread.
*/
void setGuiAssetsStartFiles (const juce::File& moduleFile, const juce::File& executableFile);

/** True when the folder holds a marker image (directly or in "Images"), or a file directly in
    "Backgrounds" or in "Images/Backgrounds". */
bool isUsableAssetsFolder (const juce::File& folder);

/** The first usable Assets, Resources/Assets, KavrinoPCFinal/Resources/Assets or
    Contents/Resources/Assets folder at the start (or the folder holding it) or up to seven
    folders above; an empty File when there is none. */
juce::File findAssetsFolderNear (const juce::File& start);

/** The GUI assets folder: the first usable candidate near the module, near the executable,
    then in the user and common application data folders. Never empty, but it may not exist
    when nothing qualifies (<user application data>/Kavrino/GuiAssets when that is a folder,
    else <user application data>/Kavrino/Assets).
*/
juce::File getGuiAssetsFolder();

/** How findFileByNameInFolder compares file names. */
enum class FileNameMatch
{
    exact,
    ignoringCase
};

/** The first file by full path below the folder whose name equals the given name.
    Symbolic links are followed, never round a cycle; names that are not UTF-8 are
    skipped. Names are compared, not used as wildcards. An empty File when the name is
    empty, the folder is not a folder or nothing matches.
*/
juce::File findFileByNameInFolder (const juce::File& folder, const juce::String& fileName,
                                   FileNameMatch match);

/** Where an asset file named by a stored path (possibly written on another system) is
    on this machine: inside the GUI assets folder (the relative path, then the file
    name, then a search), then by a search of the "Assets" folder of the application
    data folder, then the stored absolute path itself. An empty File when none exists.
    The searches compare names as the match says.
*/
juce::File resolveAssetFile (const juce::String& storedPath, FileNameMatch match = FileNameMatch::exact);

/** The file name of a stored path: what follows its last "/" or "\" (paths may come from Windows). */
juce::String getStoredFileName (const juce::String& storedPath);

/** Where the controls look for their image files: the "Images" folder of the GUI assets folder when
    it exists, else the assets folder itself when it exists or is named "Images", else "Images". */
juce::File getGuiImagesFolder();

/** The file of that name directly in the folder, when the name is a plain path name and the file
    exists; an empty File otherwise. */
juce::File findPlainNamedFile (const juce::File& folder, const juce::String& fileName);
