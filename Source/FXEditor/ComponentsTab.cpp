#include "FXEditor/ComponentsTab.h"

namespace
{
std::vector<CatalogueTab::Row> rowsOfComponentsTab (const juce::Array<ComponentsTab::Entry>& entries)
{
    std::vector<CatalogueTab::Row> rows;

    for (const auto& entry : entries)
        rows.push_back ({ entry.name, entry.category, entry.parameterId });

    return rows;
}
} // namespace

ComponentsTab::ComponentsTab (const juce::Array<Entry>& entriesToShow)
    : CatalogueTab (rowsOfComponentsTab (entriesToShow), { 44, 46, 8 })
    , entries (entriesToShow)
{
}
