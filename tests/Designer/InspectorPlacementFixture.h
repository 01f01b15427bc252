#pragma once

#include "InspectorPageTable.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** A blank project whose GUI holds a panel "Osc" (p-osc) and a tabbed container with the tab
    "Main" (t-main), for the pages that place a component in a tab or a panel. */
struct InspectorPlacementFixture
{
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);

    InspectorPlacementFixture()
    {
        juce::ValueTree panel (IDs::PanelContainer);
        panel.setProperty (IDs::title, "Osc", nullptr);
        panel.setProperty (IDs::panelId, "p-osc", nullptr);
        guiNode.appendChild (panel, nullptr);

        juce::ValueTree container (IDs::TABBEDCONTAINER);
        container.setProperty (IDs::tabbedContainerIndex, 1, nullptr);
        juce::ValueTree tabs (IDs::TABS);
        juce::ValueTree tab (IDs::TAB);
        tab.setProperty (IDs::tabName, "Main", nullptr);
        tab.setProperty (IDs::tabId, "t-main", nullptr);
        tabs.appendChild (tab, nullptr);
        container.appendChild (tabs, nullptr);
        guiNode.appendChild (container, nullptr);
    }

    /** A node of that type appended to the GUI. */
    juce::ValueTree addComponent (const juce::Identifier& type)
    {
        juce::ValueTree node (type);
        guiNode.appendChild (node, nullptr);
        return node;
    }

    /** The General rows of a placed component: position, then its tab and its panel. */
    static std::vector<InspectorPageRow> placementRows()
    {
        auto rows = inspectorPagePositionRows();
        rows.push_back ({ "Container Tab", InspectorPageRow::choice, "parentTabId", 1, "t-main" });
        rows.push_back ({ "Inside Panel", InspectorPageRow::choice, "parentPanelId", 1, "p-osc" });
        return rows;
    }
};
