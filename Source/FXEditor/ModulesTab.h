#pragma once

#include "FXEditor/CatalogueTab.h"
#include "FXEditor/ModuleListItem.h"

/** The Modules tab of the FX editor's asset panel: a searchable catalogue of module strips; the search
    looks at an entry's name, category and description. */
class ModulesTab : public CatalogueTab
{
public:
    /** Fills itself from the built-in catalogue, or starts empty for a caller that adds its own. */
    explicit ModulesTab (bool fillFromCatalogue = true);

    /** Appends a copy of the entry, first adding a header when its category differs from the current one. */
    void addModule (const FXModuleItem& entry);

    /** Adds every module of the built-in catalogue in order. */
    void populateCatalog();

    juce::OwnedArray<ModuleListItem> items;
    /** Parallel to `items`. */
    std::vector<FXModuleItem> records;

protected:
    std::vector<CatalogueLayoutEntry> getLayoutEntries() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulesTab)
};
