#pragma once

#include "Common/PropertyRows/SectionHeaderClicks.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>

class ValidatedTextPropertyComponent;
class NumericSliderRow;

/**
    The settings column of the mapping page: plug-in, preset, layer and sample settings in
    collapsible sections of one scrolling panel, every row bound to the tree through the shared
    undo manager. The rows are never updated in place: a change of the shown layer or sample, a
    new sampleLength, a header toggle and both collapse buttons rebuild them all on the next
    timer tick. Section and group states survive rebuilds. Message thread only, apart from the
    rebuild flag.
*/
class PropertiesMenu : public juce::Component, private juce::ValueTree::Listener, private juce::Timer
{
public:
    explicit PropertiesMenu (InstrumentParameters& instrument);
    ~PropertiesMenu() override;

    /** Replaces every row from the tree. */
    void rebuild();

    /** "Collapse All" (true) or "Expand All" (false): every section and every group header. */
    void setAllCollapsed (bool collapse);

    /** The layer and sample the rows show; the owner sets them, then needsRebuild. */
    int previousLayerIndex = 0;
    int layerIndex = 0;
    int selectedSampleIndex = -1;

    /** A rebuild of the rows is due at the next timer tick. */
    std::atomic<bool> needsRebuild{ false };

    /** Told the property of the sample row that was pressed. */
    std::function<void (const juce::Identifier&)> onParameterClicked;

    /** Replaces the built-in "Reset FX / Dry" when set. */
    std::function<void()> onResetFX;

    /** The "Plug-In Name" row of the current rows; valid only until the next rebuild. */
    ValidatedTextPropertyComponent* pluginNameRow = nullptr;

    InstrumentParameters& getInstrument() const noexcept { return instrument; }
    juce::PropertyPanel& getPanel() noexcept { return panel; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void addFilteredPresetSection (juce::Array<juce::PropertyComponent*> rows);
    void widenSamplePositionRows (double sampleLength);
    void resetFX();

    InstrumentParameters& instrument;
    juce::ValueTree instrumentTree;

    juce::Viewport viewport;
    juce::PropertyPanel panel;
    SectionHeaderClicks headerClicks{ panel };
    juce::TextButton expandAllButton{ "Expand All" }, collapseAllButton{ "Collapse All" },
        resetButton{ "Reset FX / Dry" };

    std::map<juce::String, bool> subsectionCollapsed;
    std::map<juce::String, bool> sectionOpen;
    juce::Array<juce::Component::SafePointer<NumericSliderRow>> samplePositionRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesMenu)
};
