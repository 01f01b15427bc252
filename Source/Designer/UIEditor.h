#pragma once

#include "Common/PropertyRows/InspectorRows.h"
#include "Common/PropertyRows/SectionHeaderClicks.h"
#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

/**
    The designer's property inspector: collapsible sections of rows that edit the GUI node and
    the selected component. It never refreshes rows in place: a change of `selectedComp` marks
    it for a rebuild, and its 50 ms timer rebuilds the whole panel once however many changes
    came, keeping each section's open state by its title.
*/
class UIEditor : public juce::Component,
                 private juce::ValueTree::Listener,
                 private juce::Timer,
                 private ThemeChangeListener
{
public:
    /** Over the project state tree (KAVRINO_STATE); listens to its GUI node. */
    explicit UIEditor (juce::ValueTree projectTree);
    ~UIEditor() override;

    /** Opens or closes every section shown and remembers it under each title. */
    void setAllSectionsOpen (bool open);

    /** Rebuilds the panel from the GUI node and the selected component. */
    void rebuildProperties();

    /** The node's rows from the page of its type; empty lists for a type without a page. */
    InspectorSections createSectionsForComponent (const juce::ValueTree& componentNode);

    /** The title a component type's sections begin with. */
    static juce::String getSectionTitleForComponent (const juce::ValueTree& componentNode);

    /** The remembered open states, by section title. */
    const std::map<juce::String, bool>& getSectionOpenStates() const noexcept { return sectionOpenStates; }

    /** A property panel whose mouse-down does nothing. */
    class CustomPropertyPanel : public juce::PropertyPanel
    {
    public:
        void mouseDown (const juce::MouseEvent&) override {}
    };

    //==============================================================================
    // The application shell's dock navigation shows one of two panels in the viewport.
    /** Shows the first (1) or the second (2) property panel in the viewport. */
    void showPropertyPanel (int panelNumber);
    /** 1 or 2: the panel the viewport shows. */
    int getShownPropertyPanel() const noexcept { return shownPanel; }

    CustomPropertyPanel& getFirstPropertyPanel() noexcept { return propertyPanel; }
    juce::PropertyPanel& getSecondPropertyPanel() noexcept { return secondPanel; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getShowAllButton() noexcept { return showAllButton; }
    juce::TextButton& getCollapseAllButton() noexcept { return collapseAllButton; }

    /** Set by selection changes (any thread), taken by the timer. */
    std::atomic<bool> needsRebuild{ true };
    /** The name the shell's navigation uses for needsRebuild. */
    std::atomic<bool>& rebuildRequested = needsRebuild;

    /** How many times the panel was rebuilt. */
    int getRebuildCount() const noexcept { return rebuildCount; }

    /** The timer's tick: rebuilds once when a rebuild was asked for. */
    void timerCallback() override;

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void themeChanged() override { repaint(); }

    void saveSectionStates();
    void restoreSectionStates();
    void addSection (const juce::String& title, juce::OwnedArray<juce::PropertyComponent>& rows);

    juce::ValueTree getSelectedPreset() const;
    int getSelectedPresetIndex() const;

    // The fixed sections and the pages of each component type.
    juce::Array<juce::PropertyComponent*> createEditorSettingsProperties (juce::ValueTree gui);
    juce::Array<juce::PropertyComponent*> createGUISettingsProperties (juce::ValueTree gui);

    juce::ValueTree stateTree;
    juce::ValueTree guiTree;
    CustomPropertyPanel propertyPanel;
    juce::PropertyPanel secondPanel;
    SectionHeaderClicks firstHeaderClicks{ propertyPanel }, secondHeaderClicks{ secondPanel };
    juce::Viewport viewport;
    juce::TextButton showAllButton{ "Show All" }, collapseAllButton{ "Collapse All" };
    std::map<juce::String, bool> sectionOpenStates;
    int shownPanel = 1;
    int rebuildCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIEditor)
};
