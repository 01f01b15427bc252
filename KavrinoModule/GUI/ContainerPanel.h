#pragma once

#include "GUI/DesignCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The "Containers" tab of the designer's layer panel: one row per panel container on the
    top level of the GUI tree, to select it, show or hide it, mark it as its toggle group's
    default, show it temporarily, rename it, group it and type its bounds.

    Rows write their container's node directly, without the undo manager. Any change of a
    container rebuilds all rows; the rebuild is posted, so that a row control is never
    deleted inside its own callback.
*/
class ContainerPanel : public juce::Component, public juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    /** The controls of one listed container and what they showed at the rebuild. */
    struct ContainerRow
    {
        juce::String panelId, title, toggleGroup;
        bool visible = true;

        juce::TextButton selectButton{ ">" };
        juce::ToggleButton visibilityToggle, defaultToggle{ "D" };
        juce::TextButton showTemporarilyButton{ "T" };
        juce::Label titleField{ "title" };
        juce::ComboBox groupBox;
        juce::Label xField{ "x" }, yField{ "y" }, wField{ "w" }, hField{ "h" };
    };

    static constexpr int headerHeight = 30;
    static constexpr int rowHeight = 56;

    /** Listens to a valid GUI tree and builds the rows; the canvas may be null. */
    ContainerPanel (const juce::ValueTree& guiTree, DesignCanvas* canvas);
    ~ContainerPanel() override;

    /** Replaces every row by one per top-level container, as the tree is now. */
    void rebuildUI();

    int getNumRows() const noexcept { return (int) rows.size(); }
    ContainerRow* getRow (int index) const;

    /** Whether a rebuild has been posted and has not run yet. */
    bool isRebuildPending() const { return isUpdatePending(); }

    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::Label& getHeaderLabel() noexcept { return headerLabel; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    /** The integer of an X, Y, W or H field's text: what follows the first ":" when there is
        one, else the whole text; leading blanks, an optional minus, digits up to the first
        other character; 0 when there are none. */
    static int parseBoundText (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

private:
    void handleAsyncUpdate() override;
    void createRow (const juce::ValueTree& container, int rowIndex, const juce::StringArray& groups);
    void layoutRows();
    juce::ValueTree findContainer (int rowIndex) const;

    void selectContainer (int rowIndex);
    void toggleVisibility (int rowIndex);
    void toggleDefaultVisible (int rowIndex);
    void showTemporarily (int rowIndex);
    void renameContainer (int rowIndex);
    void setToggleGroup (int rowIndex);
    void setContainerBound (int rowIndex, const juce::Identifier& property, const juce::Label& field);

    juce::ValueTree gui;
    DesignCanvas* canvas;
    std::vector<std::unique_ptr<ContainerRow>> rows;
    juce::Label headerLabel{ "header", "Containers" };
    juce::TextButton addButton{ "+" };
    juce::Viewport viewport;
    juce::Component content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerPanel)
};

/** The LAYERGROUP with that layerGroupID among the tree's children, searching into layer
    groups depth first; invalid for an invalid tree, an empty id or no match. */
juce::ValueTree findLayerGroupById (const juce::ValueTree& tree, const juce::String& id);
