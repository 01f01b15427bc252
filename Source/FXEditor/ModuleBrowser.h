#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One row of the module browser's tree: a category (empty id) or a module. */
class ModuleTreeItem : public juce::TreeViewItem
{
public:
    using SelectionCallback = std::function<void (const juce::String& id)>;

    ModuleTreeItem (const juce::String& name, const juce::String& id, SelectionCallback onSelected);

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    int getItemHeight() const override { return 20; }
    int getItemWidth() const override { return -1; }
    bool canBeSelected() const override { return true; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

    /** An object with the string properties type (the row's text) and id. */
    juce::var getDragSourceDescription() override;

    juce::String name;
    juce::String id;
    SelectionCallback onSelected;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleTreeItem)
};

//==============================================================================
/**
    A titled tree of selectable modules grouped by category. The owner fills it with addModule
    and hears of a selected row through onModuleSelected (an empty id for a category row).
    Message thread only.
*/
class ModuleBrowser : public juce::Component, public ThemeChangeListener
{
public:
    ModuleBrowser();
    ~ModuleBrowser() override;

    /** Told when a row becomes selected. */
    std::function<void (const juce::String& id)> onModuleSelected;

    /** Appends a module row under its category row (exact text), adding the category at the end
        when it is new. Duplicates are not checked. */
    void addModule (const juce::String& category, const juce::String& name, const juce::String& id);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void themeChanged() override;

    juce::Label titleLabel{ {}, "Components" };
    juce::TreeView tree;
    ModuleTreeItem rootItem;
    /** Laid out under the tree but never shown. */
    std::unique_ptr<juce::PropertyPanel> controlsPanel;

private:
    void applyColours();
    void notifySelected (const juce::String& id);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleBrowser)
};
