#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*
    Where the per-user GUI assets live. The search for that folder belongs to the
    program, which installs itself here as the provider at start-up; the module only
    asks getGuiAssetsFolder().
*/

/** Installs the function that gives the per-user GUI assets folder.
    An empty function removes it again. Safe from any thread.
*/
void setGuiAssetsFolderProvider (std::function<juce::File()> provider);

/** The GUI assets folder: what the installed provider returns, or, with none
    installed, "Kavrino"/"Assets" under the user application data folder. The folder
    is not created and may not exist.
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
