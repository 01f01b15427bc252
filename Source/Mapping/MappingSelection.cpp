/*
 * Keeps two selections that work together: one selected sample for each layer, and a
 * multi-selection of sample indices. Queries prefer the multi-selection and fall back on the
 * layer's single sample when it is empty. The multi-selection stores no layer index, so clearing
 * it when the current layer changes is up to the owner.
 */
#include "Mapping/MappingSelection.h"

#include <algorithm>

namespace
{
void mappingSelectionSortUnique (std::vector<int>& indices)
{
    // std::unique drops only neighbouring duplicates, so the sort has to come first: 5, 2, 5
    // becomes 2, 5.
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
}
} // namespace

void MappingSelection::growTo (int layerCount)
{
    if ((int) selectedSamplePerLayer.size() < layerCount)
        selectedSamplePerLayer.resize ((size_t) layerCount, -1);
}

void MappingSelection::eraseLayer (int layerIndex)
{
    // Entries behind the erased one move down by one, which keeps them in step with the layers.
    if (hasEntry (layerIndex))
        selectedSamplePerLayer.erase (selectedSamplePerLayer.begin() + layerIndex);
}

bool MappingSelection::hasEntry (int layerIndex) const noexcept
{
    return layerIndex >= 0 && layerIndex < (int) selectedSamplePerLayer.size();
}

int MappingSelection::getSelected (int layerIndex) const noexcept
{
    return hasEntry (layerIndex) ? selectedSamplePerLayer[(size_t) layerIndex] : -1;
}

void MappingSelection::setSelected (int layerIndex, int sampleIndex) noexcept
{
    if (hasEntry (layerIndex))
        selectedSamplePerLayer[(size_t) layerIndex] = sampleIndex;
}

bool MappingSelection::isInMulti (int sampleIndex) const
{
    return std::find (multiSelection.begin(), multiSelection.end(), sampleIndex) != multiSelection.end();
}

bool MappingSelection::toggle (int sampleIndex)
{
    const auto found = std::find (multiSelection.begin(), multiSelection.end(), sampleIndex);
    if (found != multiSelection.end())
    {
        multiSelection.erase (found);
        return false;
    }

    multiSelection.push_back (sampleIndex);
    return true;
}

void MappingSelection::selectRange (int first, int second)
{
    multiSelection.clear();
    // Both ends are included and may come in either order: 5 and 2 give 2, 3, 4, 5.
    for (int i = std::min (first, second); i <= std::max (first, second); ++i)
        multiSelection.push_back (i);
}

void MappingSelection::addToMulti (int layerIndex, const std::vector<int>& indices, int rowCount,
                                   bool addToSelection)
{
    if (! addToSelection)
        multiSelection.clear();

    // With {4} selected, rowCount 6 and adding on, the indices 7, 1, 4, -1 leave {1, 4}, and 1
    // becomes the layer's selected sample.
    for (int index : indices)
        if (index >= 0 && index < rowCount && ! isInMulti (index))
            multiSelection.push_back (index);

    mappingSelectionSortUnique (multiSelection);

    // An empty result leaves the layer's selected sample as it was.
    if (! multiSelection.empty())
        setSelected (layerIndex, multiSelection.front());
}

std::vector<int> MappingSelection::getEffective (int layerIndex) const
{
    if (! multiSelection.empty())
    {
        // Sorts a copy, so the stored order, which getMulti and getTargets return, is kept.
        auto sorted = multiSelection;
        mappingSelectionSortUnique (sorted);
        return sorted;
    }

    const int selected = getSelected (layerIndex);
    return selected != -1 ? std::vector<int>{ selected } : std::vector<int>{};
}

std::vector<int> MappingSelection::getTargets (int layerIndex) const
{
    if (! multiSelection.empty())
        return multiSelection;

    const int selected = getSelected (layerIndex);
    return selected != -1 ? std::vector<int>{ selected } : std::vector<int>{};
}
