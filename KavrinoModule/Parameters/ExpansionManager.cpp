#include "ExpansionManager.h"

#include "ExpansionFolders.h"
#include "ListenerCalls.h"
#include "SafeReaders.h"
#include "SafeZipUnpacker.h"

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
                   const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
                   return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
               });

    for (const auto& folder : folders)
    {
        if (! folder.getChildFile (Expansion::metadataFileName).existsAsFile())
            continue;

        auto expansion = std::make_unique<Expansion>();
        if (expansion->loadFromFolder (folder))
            expansions.add (expansion.release());
    }

    callListeners (listeners, [] (Listener& l) { l.expansionsChanged(); });
}

Expansion* ExpansionManager::selectExpansion (int index)
{
    if (index == selectedIndex)
        return expansions[index];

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

    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("KavrinoExpansionImport_" + juce::Uuid().toString());

    if (temp.createDirectory().failed() || ! temp.isDirectory())
        return fail ("Could not create a temporary import folder.");

    juce::String importedUuid;
    juce::File importedFolder;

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

    scanExpansions();

    for (int i = 0; i < expansions.size(); ++i)
    {
        const auto* candidate = expansions[i];

        if ((importedUuid.isNotEmpty() && candidate->uuid == importedUuid) ||
            candidate->folder.getFullPathName().equalsIgnoreCase (importedFolder.getFullPathName()))
            return selectExpansion (i);
    }

    return nullptr;
}
