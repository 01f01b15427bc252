#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIView;

/**
    Which designs the canvas shows, how faint, whether they take the mouse and how they stack:
    derived in one pass from each node's own visible and opacity, its layer and the groups
    around it, the tab and the panel that hold it, and the canvas modes. Nothing is kept
    between passes. Also switches panels and browser panels on and off, then re-runs the pass.
*/
class CanvasVisibility
{
public:
    explicit CanvasVisibility (GUIView& canvas);

    /** The pass: shows, fades, locks and stacks every design from its node. A hidden panel
        stays on the design canvas at 35 % of its opacity. Step sequencers, pattern grids and
        toolbars are left as they are. */
    void updateComponentVisibility();

    /** The stacking alone: the first layer of the flat order in front (a later child above an
        earlier one within a layer, components on no listed layer behind), then every panel and
        tabbed container above the rest, each right below its own contents. */
    void applyStacking();

    /** The panelId of the first panel whose panelId equals the key, else of the first whose
        title equals it; empty when none does or the key is empty. */
    juce::String resolvePanelId (const juce::String& key) const;

    /** Resolves the key to a panel and shows or hides it; nothing for a key that names none. */
    void showPanel (const juce::String& key, bool show);

    /** Shows or hides the first panel of that panelId ("PRESET_BROWSER": the preset browsers).
        Showing a panel of a toggle group hides the group's other panels and switches off the
        buttons, labels and images that open them. One undo step; nothing for an empty id. */
    void setPanelShown (const juce::String& panelId, bool shown);

    /** Shows or hides the browsers of the mode ("preset", else "expansion"); showing one mode
        hides the other, hiding leaves the other alone. One undo step. */
    void setBrowserVisible (const juce::String& mode, bool visible);

    /** A live static image with a panelId was clicked: its panel follows the new state. Acts
        only in preview or test mode. */
    void staticImageToggled (int compIndex, bool newState);

private:
    /** The design the pass drives for a node, or nullptr (no design, or a kind the pass leaves
        alone). */
    juce::Component* findDesign (const juce::ValueTree& node) const;

    GUIView& canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasVisibility)
};
