#pragma once

#include "FXEditor/CatalogueTab.h"
#include "FXEditor/DraggableComponentItem.h"

/** The Components tab of the FX editor's asset panel: a searchable catalogue of controls; the search
    looks at an entry's name, category and linked parameter. */
class ComponentsTab : public CatalogueTab
{
public:
    /** Fills itself from the built-in catalogue, or starts empty for a caller that adds its own. */
    explicit ComponentsTab (bool fillFromCatalogue = true);

    /** Appends a copy of the entry, listed under the current category when there is one. */
    void addComponentItem (const FXComponentItem& entry);

    /** Adds every category of the built-in catalogue, each followed by its entries. */
    void populateCatalog();

    juce::OwnedArray<DraggableComponentItem> items;
    /** Parallel to `items`. */
    std::vector<FXComponentItem> records;

protected:
    std::vector<CatalogueLayoutEntry> getLayoutEntries() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentsTab)
};
