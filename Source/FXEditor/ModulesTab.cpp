/*
 * Feeds module entries into the base class's list under category headers: addModule keeps a record
 * and a row for each entry, and getLayoutEntries pairs them up again for the base class.
 */
#include "FXEditor/ModulesTab.h"

#include "FXEditor/FXAssetCatalogues.h"

ModulesTab::ModulesTab (bool fillFromCatalogue)
    : CatalogueTab ("Search modules...", { 56, 60, 0 })
{
    if (fillFromCatalogue)
        populateCatalog();
}

void ModulesTab::addModule (const FXModuleItem& entry)
{
    // A category that comes back later gets a header of its own again.
    if (entry.category != currentCategory)
        addCategory (entry.category, FXAssetCatalogues::moduleHeaderColour (entry.category));

    // Record and row are appended together, because getLayoutEntries matches them by index alone.
    records.push_back (entry);
    content.addAndMakeVisible (items.add (new ModuleListItem (entry)));
}

void ModulesTab::populateCatalog()
{
    for (const auto& entry : FXAssetCatalogues::modules())
        addModule (entry);
}

std::vector<CatalogueLayoutEntry> ModulesTab::getLayoutEntries() const
{
    std::vector<CatalogueLayoutEntry> entries;
    entries.reserve (records.size());

    for (size_t i = 0; i < records.size(); ++i)
        entries.push_back ({ records[i].name, records[i].category, records[i].description, items[(int) i] });

    return entries;
}
