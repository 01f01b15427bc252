#pragma once

#include "Expansion.h"

/**
    The installed expansions of one expansions folder: each direct sub-folder holding
    "expansion.xml", read at the last scan, and which of them is selected.

    Message thread only. A pointer to a record stays valid until the next scan.
*/
class ExpansionManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The list was rebuilt. */
        virtual void expansionsChanged() {}
        /** A different expansion became the selected one. */
        virtual void expansionSelected (int index) { juce::ignoreUnused (index); }
    };

    ExpansionManager() = default;

    /** Plain assignment; no scan. */
    void setExpansionsFolder (const juce::File& folder) { expansionsFolder = folder; }
    const juce::File& getExpansionsFolder() const noexcept { return expansionsFolder; }

    /** Rebuilds the list from the folder's sub-folders, sorted by full path without regard to
        case, and tells the listeners; a missing folder gives an empty list and no call. The
        selection keeps its number. */
    void scanExpansions();

    /** Creates a new expansion folder (the expansions folder made when missing) and appends its
        record, telling the listeners; the new one is not selected. nullptr, with the message in
        error, when the name is refused or the folder cannot be read back. */
    Expansion* createExpansion (const juce::String& name, const juce::String& author,
                                const juce::String& version, const juce::String& description,
                                const juce::String& compatiblePluginId, const juce::String& productId,
                                const juce::String& marketplaceUrl, juce::String* error = nullptr);

    /** Removes the expansion at the index from the list and then its folder from disk, links
        never followed. Only a direct child of the expansions folder is ever deleted. */
    void deleteExpansion (int index);

    /** Writes the expansion at the index as a package (".kvexp" unless the target ends in
        ".zip"), beside the target first so that a failed write keeps an existing package, then
        its marketplace manifest. On failure the message goes to error. */
    bool exportExpansionPackage (int index, const juce::File& target, juce::String* error = nullptr);

    /** Makes the index the selected one. A different index is stored even when it names no
        expansion; when it does, the listeners hear expansionSelected. Returns the record at the
        index, or nullptr. */
    Expansion* selectExpansion (int index);

    /** Installs a ".kvexp" or ".zip" package: unpacks it into a fresh temporary folder, finds
        the expansion in it, copies it into a new folder of the expansions folder (never over
        an installed one), rescans and selects it. A package holding a link, an absolute entry
        or one that leads out of the folder, or an expansion whose name cannot be a folder name,
        fails as a whole and leaves the expansions folder as it was. On failure the message goes
        to error (when given) and the result is nullptr; the temporary folder never stays. */
    Expansion* importExpansionPackage (const juce::File& package, juce::String* error = nullptr);

    int getNumExpansions() const noexcept { return expansions.size(); }
    /** nullptr outside the list. */
    Expansion* getExpansion (int index) const noexcept { return expansions[index]; }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** The selected record, or nullptr. */
    Expansion* getSelectedExpansion() const noexcept { return expansions[selectedIndex]; }

    /** A listener already added is not added twice. */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    juce::File expansionsFolder;
    juce::OwnedArray<Expansion> expansions;
    juce::ListenerList<Listener> listeners;
    int selectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionManager)
};
