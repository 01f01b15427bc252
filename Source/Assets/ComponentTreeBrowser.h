#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/**
    A tree of the designable component types under five group headings. Dragging a leaf starts a
    drag described as { source "ComponentBrowser", componentId } for the designer canvas.
    Message thread only.
*/
class ComponentTreeBrowser : public juce::Component,
                             public juce::DragAndDropContainer,
                             public ThemeChangeListener
{
public:
    /** One row: a group heading (and the hidden root) with componentId 0, or a leaf. */
    class Item : public juce::TreeViewItem
    {
    public:
        Item (const juce::String& name, int componentId);

        bool mightContainSubItems() override { return componentId == 0; }
        int getItemHeight() const override { return 20; }
        int getItemWidth() const override { return -1; }
        void paintItem (juce::Graphics& g, int width, int height) override;

        /** For a leaf, an object with source "ComponentBrowser" and the leaf's componentId; void
            for the root and the groups. */
        juce::var getDragSourceDescription() override;

        /** The short text drawn on a leaf's badge; "?" for an unknown ID. */
        static juce::String badgeText (int componentId);

        const juce::String name;
        const int componentId;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
    };

    /** The tree, which starts the drag of its selected leaf through the browser. */
    class DragTreeView : public juce::TreeView
    {
    public:
        explicit DragTreeView (ComponentTreeBrowser& owner);
        ~DragTreeView() override;

        void mouseDrag (const juce::MouseEvent& e) override;

        ComponentTreeBrowser& owner;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragTreeView)
    };

    ComponentTreeBrowser();
    ~ComponentTreeBrowser() override;

    /** Appends a group heading holding one leaf per (name, ID) pair, in order. */
    void buildItems (const juce::String& groupName, const std::vector<std::pair<juce::String, int>>& leaves);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void themeChanged() override;

    Item rootItem{ "root", 0 };
    DragTreeView tree{ *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTreeBrowser)
};
