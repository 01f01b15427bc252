#pragma once

#include "Common/PropertyRows/InspectorRows.h"

#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

// Helpers of the inspector page tests: rows found by label, edits made through their widgets.
namespace InspectorPageTest
{
inline juce::StringArray rowNames (const juce::OwnedArray<juce::PropertyComponent>& rows)
{
    juce::StringArray names;

    for (auto* row : rows)
        names.add (row->getName());

    return names;
}

inline juce::PropertyComponent* findRow (const InspectorSections& sections, const juce::String& name)
{
    for (auto* list : { &sections.general, &sections.style, &sections.control })
        for (auto* row : *list)
            if (row->getName() == name)
                return row;

    return nullptr;
}

template <typename ChildType> ChildType* findChild (juce::Component* parent)
{
    if (parent == nullptr)
        return nullptr;

    for (auto* child : parent->getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

        if (auto* deeper = findChild<ChildType> (child))
            return deeper;
    }

    return nullptr;
}

/** The combo box of a choice row; refreshed first, as the panel does when it shows the row. */
inline juce::ComboBox* comboOf (juce::PropertyComponent* row)
{
    if (row == nullptr)
        return nullptr;

    row->refresh();
    return findChild<juce::ComboBox> (row);
}

inline juce::StringArray comboItems (juce::ComboBox& combo)
{
    juce::StringArray items;

    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (combo.getItemText (i));

    return items;
}

/** Checks that the newest undo step is named after the row and that undoing it restores the
    property's earlier value. */
inline void expectOneUndoStep (juce::ValueTree node, const juce::Identifier& property,
                               const juce::var& before, const juce::String& rowName)
{
    auto* undo = KUndoManager::getInstance();
    EXPECT_EQ (undo->getUndoDescription(), rowName);
    undoLastTransaction();
    EXPECT_EQ (node[property].toString(), before.toString()) << rowName;
}

/** A preset with that many LAYER children, named the prefix and their index. */
inline juce::ValueTree presetWithLayers (int count, const juce::String& namePrefix)
{
    juce::ValueTree preset (IDs::PRESET);

    for (int i = 0; i < count; ++i)
    {
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerName, namePrefix + juce::String (i), nullptr);
        preset.appendChild (layer, nullptr);
    }

    return preset;
}

/** Gives the GUI node a tabbed container with the tab "Main" (id "7") and the panel "Osc"
    (id "p-osc"), so the "Container Tab", "Inside Panel" and "Opens Panel" rows of its children
    offer "None" and one item each. */
inline void addTabAndPanel (juce::ValueTree gui)
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    juce::ValueTree tabs (IDs::TABS);
    juce::ValueTree tab ("TAB");
    tab.setProperty (IDs::tabName, "Main", nullptr);
    tab.setProperty (IDs::tabId, "7", nullptr);
    tabs.appendChild (tab, nullptr);
    container.appendChild (tabs, nullptr);
    gui.appendChild (container, nullptr);

    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::title, "Osc", nullptr);
    panel.setProperty (IDs::panelId, "p-osc", nullptr);
    gui.appendChild (panel, nullptr);
}

/** A clear PNG of that size; the image cache lets go of an earlier file of the same name. */
inline juce::File writePng (const juce::String& relativePath, int w, int h)
{
    auto file = TestSupport::testHome().getChildFile ("inspector-page-images").getChildFile (relativePath);
    juce::ImageCache::releaseUnusedImages();
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    EXPECT_TRUE (png.writeImageToStream (image, out));
    return file;
}
} // namespace InspectorPageTest
