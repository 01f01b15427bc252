#include "ExpansionManager.h"

#include "ListenerCalls.h"
#include "SafeReaders.h"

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
