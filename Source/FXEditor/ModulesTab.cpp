#include "FXEditor/ModulesTab.h"

namespace
{
std::vector<CatalogueTab::Row> rowsOfModulesTab (const juce::Array<ModulesTab::Entry>& entries)
{
    std::vector<CatalogueTab::Row> rows;

    for (const auto& entry : entries)
        rows.push_back ({ entry.name, entry.category, entry.description });

    return rows;
}
} // namespace

ModulesTab::ModulesTab (const juce::Array<Entry>& entriesToShow)
    : CatalogueTab (rowsOfModulesTab (entriesToShow), { 56, 60, 0 })
    , entries (entriesToShow)
{
}
