/*
 * Keeps the list of installed expansions in step with the folders on disk and tells listeners when
 * the list or the selection changes. A scan rebuilds the list from disk, creating makes a folder
 * and loads it back, and importing unpacks a package to a temporary place, copies it in and scans
 * again. The list owns its records, so an Expansion pointer handed out earlier must not be used
 * after a scan or after its deletion. Selection is a plain index into that list. Operations that
 * can fail return null or false and fill the optional error text.
 */
#include "ExpansionManager.h"

#include "ExpansionFolders.h"
#include "ListenerCalls.h"
#include "SafeReaders.h"
#include "SafeZipUnpacker.h"

#include <System/ZipPackageWriter.h>

#include <algorithm>

void ExpansionManager::scanExpansions()
{
    expansions.clear();

    if (! expansionsFolder.isDirectory())
        return;

    auto folders = SafeReaders::findChildFiles (expansionsFolder, juce::File::findDirectories, false);

    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   // Paths that differ only in case compare equal at first, so the exact
                   // comparison settles them and the order does not depend on how the system lists
                   // folders: "Bass" comes before "bass".
                   const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
                   return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
               });

    for (const auto& folder : folders)
    {
        if (! folder.getChildFile (Expansion::metadataFileName).existsAsFile())
            continue;

        // Held by the unique_ptr until loading succeeds, so a folder with unreadable metadata
        // leaves neither a record nor a leak.
        auto expansion = std::make_unique<Expansion>();
        if (expansion->loadFromFolder (folder))
            expansions.add (expansion.release());
    }

    callListeners (listeners, [] (Listener& l) { l.expansionsChanged(); });
}

Expansion* ExpansionManager::createExpansion (const juce::String& name, const juce::String& author,
                                              const juce::String& version, const juce::String& description,
                                              const juce::String& compatiblePluginId,
                                              const juce::String& productId,
                                              const juce::String& marketplaceUrl, juce::String* error)
{
    const auto fail = [error] (const juce::String& message) -> Expansion*
    {
        if (error != nullptr)
            *error = message;
        return nullptr;
    };

    if (const auto refusal = checkExpansionFileName (name); refusal.isNotEmpty())
        return fail (refusal);

    if (! expansionsFolder.isDirectory())
        expansionsFolder.createDirectory();

    const auto folder = createExpansionFolder (expansionsFolder, name, author, version, description,
                                               compatiblePluginId, productId, marketplaceUrl);

    auto expansion = std::make_unique<Expansion>();
    // createExpansionFolder() does not report failed writes, so reading the folder back is the
    // check that it is usable.
    if (folder == juce::File() || ! expansion->loadFromFolder (folder))
        return fail ("Could not create the expansion folder.");

    // The new record goes at the end whatever its name; the next scan puts it in sorted place. The
    // selection is not changed.
    auto* added = expansions.add (expansion.release());
    callListeners (listeners, [] (Listener& l) { l.expansionsChanged(); });
    return added;
}

void ExpansionManager::deleteExpansion (int index)
{
    if (! juce::isPositiveAndBelow (index, expansions.size()))
        return;

    // Copied before the removal, which destroys the record that holds it.
    const auto folder = expansions[index]->folder;
    expansions.remove (index);

    // With three records and the last selected, deleting one leaves two and the index drops from 2
    // to 1. An emptied list gives -1.
    if (selectedIndex >= expansions.size())
        selectedIndex = expansions.size() - 1;

    callListeners (listeners, [] (Listener& l) { l.expansionsChanged(); });

    // Only a direct child of the expansions folder: a record pointing elsewhere (or a name such
    // as "..") must never take a parent or the home folder with it.
    const auto isDirectChild = folder != juce::File() && expansionsFolder != juce::File() &&
                               isPlainPathName (folder.getFileName()) &&
                               folder.getParentDirectory() == expansionsFolder && folder != expansionsFolder;

    if (isDirectChild)
        SafeReaders::deleteRecursively (folder);
}

bool ExpansionManager::exportExpansionPackage (int index, const juce::File& target, juce::String* error)
{
    const auto fail = [error] (const juce::String& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    // The index is not range-checked beforehand; the lookup gives null for one outside the list,
    // which the next test catches.
    const auto* expansion = expansions[index];
    if (expansion == nullptr)
        return fail ("No expansion is selected.");

    if (! expansion->folder.isDirectory())
        return fail ("The selected expansion folder is missing.");

    if (! expansion->folder.getChildFile (Expansion::metadataFileName).existsAsFile())
        return fail ("The selected expansion is missing expansion.xml.");

    // This becomes the single top folder of the package, the direct sub-folder in which
    // findExpansionRoot() looks for the metadata on import.
    const auto rootName = sanitiseExpansionFileName (*expansion);
    if (! ZipPackageWriter::isSafeEntryName (rootName))
        return fail ("The expansion name cannot be used as a file name: " + expansion->name);

    // "a.kvexp" and "a.zip" are kept as given, while "a" and "a.txt" both become "a.kvexp".
    const auto package = target.hasFileExtension ("kvexp;zip") ? target : target.withFileExtension (".kvexp");
    package.getParentDirectory().createDirectory();

    if (package.isDirectory())
        return fail ("Could not overwrite the existing expansion package.");

    ZipPackageWriter zip;
    addFolderToZip (zip, expansion->folder, expansion->folder, rootName);

    // Written beside the target and moved over it only when complete: a failed export keeps the
    // package that was there.
    juce::TemporaryFile temporary (package, juce::TemporaryFile::useHiddenFile);
    {
        // The inner block closes the stream before the move below, since Windows may refuse to
        // move a file that is still open. On an early return the TemporaryFile removes the
        // unfinished file.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return fail ("Could not create the expansion package file.");

        if (! zip.writeToStream (out))
            return fail ("Could not write the expansion package.");

        // Output is buffered, so a full disk may show only once the last bytes are flushed; the
        // status is therefore read after that.
        out.flush();
        if (out.getStatus().failed())
            return fail ("Could not write the expansion package.");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("Could not overwrite the existing expansion package.");

    // Written only once the package is in place. A failure here is not reported and the export
    // still counts as done.
    expansion->writeExpansionMarketplaceManifest (package);
    return true;
}

Expansion* ExpansionManager::selectExpansion (int index)
{
    // Selecting the current index again does not notify listeners, which also stops a listener
    // that answers by selecting the same index from looping.
    if (index == selectedIndex)
        return expansions[index];

    // An index outside the list is stored as well, but then the result is null and no listener is
    // called.
    selectedIndex = index;

    auto* expansion = expansions[index];
    if (expansion != nullptr)
        callListeners (listeners, [index] (Listener& l) { l.expansionSelected (index); });

    return expansion;
}

Expansion* ExpansionManager::importExpansionPackage (const juce::File& package, juce::String* error)
{
    const auto fail = [error] (const juce::String& message) -> Expansion*
    {
        if (error != nullptr)
            *error = message;
        return nullptr;
    };

    if (! package.existsAsFile())
        return fail ("The selected expansion package does not exist.");

    if (! expansionsFolder.isDirectory() &&
        (expansionsFolder.createDirectory().failed() || ! expansionsFolder.isDirectory()))
        return fail ("Could not create the expansions folder.");

    // The random part gives each import its own folder, so two running at once do not mix their
    // files.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("KavrinoExpansionImport_" + juce::Uuid().toString());

    if (temp.createDirectory().failed() || ! temp.isDirectory())
        return fail ("Could not create a temporary import folder.");

    juce::String importedUuid;
    juce::File importedFolder;

    // The steps run in a lambda called on the spot, so that each early return still reaches the
    // removal of the temporary folder below. An empty message means success.
    const auto message = [&]() -> juce::String
    {
        if (const auto unpacked = SafeZipUnpacker::unpack (package, temp); unpacked.failed())
            return unpacked.getErrorMessage().isNotEmpty() ? unpacked.getErrorMessage()
                                                           : "Could not unpack the expansion package.";

        const auto root = findExpansionRoot (temp);
        if (! root.isDirectory())
            return "The package does not contain a Kavrino expansion.";

        Expansion record;
        if (! record.loadFromFolder (root))
            return "The expansion metadata could not be read.";

        // ".." survives the reserved characters and would land beside the expansions folder.
        if (! isPlainPathName (sanitiseExpansionFileName (record)))
            return "The expansion name cannot be used as a folder name: " + record.name;

        const auto destination = makeUniqueExpansionFolder (expansionsFolder, record);
        if (! SafeReaders::copyFolder (root, destination))
        {
            // The destination did not exist before the copy, so this removes only the partial copy
            // and no installed expansion.
            SafeReaders::deleteRecursively (destination);
            return "Could not copy the expansion into the expansions folder.";
        }

        importedUuid = record.uuid;
        importedFolder = destination;
        return {};
    }();

    SafeReaders::deleteRecursively (temp);

    if (message.isNotEmpty())
        return fail (message);

    // Rebuilds the whole list, so the imported record has to be looked up again. Listeners hear of
    // the changed list before the selection.
    scanExpansions();

    for (int i = 0; i < expansions.size(); ++i)
    {
        const auto* candidate = expansions[i];

        // The folder comparison finds a package whose metadata has no uuid; the empty test keeps
        // such a package from matching another record without one.
        if ((importedUuid.isNotEmpty() && candidate->uuid == importedUuid) ||
            candidate->folder.getFullPathName().equalsIgnoreCase (importedFolder.getFullPathName()))
        {
            // Told even when the number stays: another expansion now has it.
            selectedIndex = i;
            callListeners (listeners, [i] (Listener& l) { l.expansionSelected (i); });
            return expansions[i];
        }
    }

    return nullptr;
}
