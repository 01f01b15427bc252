#pragma once

#include "Designer/LayerDeleteConfirmation.h"
#include "Designer/LayerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AppDialogs;
class ContainerPanel;
class GUIView;

/**
    The designer's layer side panel: the tabs "Layers" (the layer list) and "Containers". It
    mirrors the LAYERS subtree into the list's rows, keeps the list's selection and the canvas's
    component selection in step both ways, and turns each request of the list into one of the
    canvas's layer operations. Writes go without the undo manager, except the orphan removal
    (one step) and the label texts of a rename (one step).
*/
class LayerManager : public juce::Component, public juce::ValueTree::Listener, public LayerPanel::Listener
{
public:
    /** The project root; the canvas may be null (every request then only refreshes). Neither the
        canvas nor the dialogs are owned; both must outlive the manager. */
    LayerManager (juce::ValueTree state, GUIView* canvas, AppDialogs& dialogs);
    ~LayerManager() override;

    /** Rebuilds the list's rows and selection from the tree and the canvas. */
    void refresh();

    /** Removes the layers no component uses, and the groups left empty, as one undo step. */
    void removeOrphanedLayers();

    /** The layer positions of the canvas's selected components, sorted, without repeats. */
    juce::Array<int> getSelectedLayerIndices() const;

    const juce::Array<int>& getSelection() const noexcept { return selection; }
    LayerPanel& getLayerPanel() noexcept { return *layerPanel; }
    ContainerPanel& getContainerPanel() noexcept { return *containerPanel; }
    juce::TabbedComponent& getTabs() noexcept { return *tabs; }

    void resized() override;

    // juce::ValueTree::Listener
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    // LayerPanel::Listener
    void layerRenamed (int position, const juce::String& name) override;
    void layerMoved (int from, int to) override;
    void layerMovedToGroup (int position, const juce::String& groupId) override;
    void layerClicked (int position) override;
    void layerVisibilityChanged (int position, bool visible) override;
    void layerLockChanged (int position, bool locked) override;
    void layerOpacityChanged (int position, float opacity) override;
    void layerDuplicateRequested (int position) override;
    void layerContentsSelectRequested (int position) override;
    void groupSelectionRequested() override;
    void layerSelectionChanged (const juce::Array<int>& positions) override;
    void rowDropped (const LayerRow& source, const LayerRow& target) override;
    void addLayerRequested() override;
    void layerDeleteRequested (int position) override;
    void addGroupRequested() override;
    void ungroupRequested (const juce::String& groupId) override;
    void groupRenamed (const juce::String& groupId, const juce::String& name) override;
    void groupExpandedChanged (const juce::String& groupId, bool expanded) override;
    void groupVisibilityChanged (const juce::String& groupId, bool visible) override;
    void groupLockChanged (const juce::String& groupId, bool locked) override;
    void groupOpacityChanged (const juce::String& groupId, float opacity) override;
    void removeOrphanedLayersRequested() override;

private:
    juce::ValueTree state, gui, layers;
    GUIView* canvas = nullptr;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<LayerPanel> layerPanel;
    std::unique_ptr<ContainerPanel> containerPanel;
    std::unique_ptr<LayerDeleteConfirmation> deletion;
    juce::Array<int> selection;
    bool syncing = false;

    juce::ValueTree getLayersNode() const;
    int findLayerPosition (const juce::String& key) const;
    void selectFirstComponentOnLayer (int position);
    void repaintCanvas();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerManager)
};
