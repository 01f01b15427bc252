#pragma once

#include <vector>

/**
    Which sample of each layer is selected and which samples of the current layer form a
    multi-selection: sample indices only, checked against the layer by the page that owns it.
    An entry of a layer is -1 for none.
*/
class MappingSelection
{
public:
    /** Appends -1 entries up to the layer count; never shrinks. */
    void growTo (int layerCount);

    /** Inserts or drops the entry of a layer that was added or removed. */
    void appendLayer() { selectedSamplePerLayer.push_back (-1); }
    void eraseLayer (int layerIndex);

    bool hasEntry (int layerIndex) const noexcept;
    int getNumEntries() const noexcept { return (int) selectedSamplePerLayer.size(); }

    /** The selected sample of a layer; -1 for none or without an entry. */
    int getSelected (int layerIndex) const noexcept;

    /** Sets a layer's selected sample when the layer has an entry. */
    void setSelected (int layerIndex, int sampleIndex) noexcept;

    /** The multi-selection, in the order its entries were added. */
    const std::vector<int>& getMulti() const noexcept { return multiSelection; }
    void clearMulti() noexcept { multiSelection.clear(); }
    bool isInMulti (int sampleIndex) const;

    /** Removes the index when it is in the multi-selection, appends it otherwise; true when it is
        in it now. */
    bool toggle (int sampleIndex);

    /** The multi-selection becomes every index between the two, ascending. */
    void selectRange (int first, int second);

    /** Adds the indices below rowCount not yet present (after emptying the multi-selection
        unless adding), then sorts it without duplicates; a non-empty result makes its first
        index the layer's selected sample. */
    void addToMulti (int layerIndex, const std::vector<int>& indices, int rowCount, bool addToSelection);

    /** The multi-selection sorted without duplicates, else the layer's selected sample alone,
        else nothing. */
    std::vector<int> getEffective (int layerIndex) const;

    /** What an edit of the selection works on: the multi-selection as it stands, else the layer's
        selected sample, else nothing. */
    std::vector<int> getTargets (int layerIndex) const;

private:
    std::vector<int> selectedSamplePerLayer;
    std::vector<int> multiSelection;
};
