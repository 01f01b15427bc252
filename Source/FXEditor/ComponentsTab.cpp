/*
 * Keeps two lists in step, the row components and the records they show, and hands them out paired
 * for layout. Entries from the built-in catalogue and from callers alike arrive through
 * addComponentItem.
 */
#include "FXEditor/ComponentsTab.h"

#include "FXEditor/FXAssetCatalogues.h"

ComponentsTab::ComponentsTab (bool fillFromCatalogue)
    : CatalogueTab ("Search components...", { 44, 46, 8 })
{
    if (fillFromCatalogue)
        populateCatalog();
}

void ComponentsTab::addComponentItem (const FXComponentItem& entry)
{
    // The entry may belong to the shared catalogue, so its category is replaced on a copy.
    auto copy = entry;
    if (currentCategory.isNotEmpty())
        copy.category = currentCategory;

    records.push_back (copy);
    content.addAndMakeVisible (items.add (new DraggableComponentItem (copy)));
}

void ComponentsTab::populateCatalog()
{
    for (const auto& category : FXAssetCatalogues::components())
    {
        addCategory (category.name, category.colour);

        for (const auto& entry : category.items)
            addComponentItem (entry);
    }
}

std::vector<CatalogueLayoutEntry> ComponentsTab::getLayoutEntries() const
{
    std::vector<CatalogueLayoutEntry> entries;
    entries.reserve (records.size());

    // Index i means the same entry in both lists; removing or reordering in one alone would pair
    // rows with the wrong text.
    for (size_t i = 0; i < records.size(); ++i)
        entries.push_back (
            { records[i].name, records[i].category, records[i].linkedParameter, items[(int) i] });

    return entries;
}
