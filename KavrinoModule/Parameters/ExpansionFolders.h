#pragma once

#include <juce_core/juce_core.h>

/*
    Where expansions live: beside the installed program, or in the user's documents
    folder. The program, the plug-in shell and the sample search share these.
*/

/** True when the name can stand as one file or folder name below another folder:
    not empty, no slash or backslash, not "." or "..", and not a path JUCE would read
    as absolute (such as one starting with "~"). Names from projects and packages are
    checked with this before they become part of a path.
*/
bool isPlainPathName (const juce::String& name);

/** The stem of the files and folders made for a plug-in or company name: the name with every
    backslash as "_", since a backslash separates folders on Windows and in zip entries. The
    name itself stays the plug-in's (its metadata, what a host shows); making the stem of a
    stem changes nothing.
*/
juce::String makeNameFileStem (const juce::String& name);

/** True when makeNameFileStem() of the name is a plain path name (a slash, "." or "..", an
    empty or an absolute name is still refused). */
bool canNameFiles (const juce::String& name);

/** Where a file really is, every link on the way resolved. For a path that does not exist
    (yet), its existing part is resolved and the rest kept; an empty File for a link that leads
    nowhere, since where it points cannot be known to be safe. */
juce::File findRealLocation (const juce::File& file);

/** True when the file, links resolved, lies below a folder already given by findRealLocation(). */
bool isInsideRealFolder (const juce::File& file, const juce::File& realFolder);

/** The per-user expansions folder in the documents folder.

    The candidate is <documents>/<firstName>/<secondName>/"Expansions" (without the
    second level when secondName is empty). It is returned when it exists; otherwise
    <documents>/"Kavrino"/"Expansions" when that exists; otherwise the candidate, created
    with its missing parents (a failure is not reported).

    A name that is not a plain path name (see isPlainPathName(); an empty one is fine)
    could point outside the documents folder: then nothing is created and the result is
    an empty File.
*/
juce::File getUserExpansionsFolder (const juce::String& firstName, const juce::String& secondName);

/** getUserExpansionsFolder() for another folder: <documents>/<firstName>/<secondName>/<relativePath>
    when it exists, else <documents>/"Kavrino"/<relativePath> when that exists, else the first,
    created. An empty File for names that are not plain path names. */
juce::File getUserDocumentsFolderFor (const juce::String& firstName, const juce::String& secondName,
                                      const juce::String& relativePath);

/** Where the program's expansions live: the first "Expansions" or "Assets/Expansions"
    folder found in the running executable's folder or up to six of its parents (never
    the file-system root); otherwise getUserExpansionsFolder (applicationFolderName,
    subfolderName).
*/
juce::File getExpansionsFolder (const juce::String& applicationFolderName, const juce::String& subfolderName);

/** getExpansionsFolder(), with the search starting in the given folder instead of the
    executable's.
*/
juce::File getExpansionsFolderFrom (const juce::File& startFolder, const juce::String& applicationFolderName,
                                    const juce::String& subfolderName);

/** Where user presets live: the first "Presets" or "Assets/Presets" folder found in the start
    folder or up to six of its parents (findFolderInOrAbove); otherwise
    getUserDocumentsFolderFor (company, pluginName, "Presets"). The designer's preset drop-down
    and the plug-in shell share this rule. */
juce::File getPresetsFolderFrom (const juce::File& startFolder, const juce::String& company,
                                 const juce::String& pluginName);

/** The walk near an installed program: for the start folder and then up to six of its
    parents, returns the first of startFolder/<relativePath> (in the order given) that is
    a folder. The walk stops before it would reach the file-system root, which is not
    tried. An empty File when nothing is found or the start folder is empty.
*/
juce::File findFolderInOrAbove (const juce::File& startFolder, const juce::StringArray& relativePaths);
