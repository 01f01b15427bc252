#pragma once

#include <GUI/DesignWrapper.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The designer wrapper of a PluginToolbar node: a static mock-up of the exported plug-in's
    settings toolbar (a title and its four scale buttons).

    It has no menu and no lock and keeps its behaviour in every mode. A press selects it; a drag
    moves or resizes it inside its parent, writing the node through the undo manager as one undo
    step per drag; the design takes its bounds back from the node.
*/
class KPluginToolbarDesign : public DesignWrapper
{
public:
    static constexpr int defaultWidth = 280;
    static constexpr int defaultHeight = 32;
    static constexpr int minimumWidth = 40;
    static constexpr int minimumHeight = 20;

    /** The undo step of one press and drag. */
    static constexpr const char* moveTransactionName = "Move Plugin Toolbar";

    explicit KPluginToolbarDesign (const juce::ValueTree& toolbarNode);
    ~KPluginToolbarDesign() override;

    /** The toolbar keeps its behaviour in every mode. */
    void setLiveMode (bool) override {}

    /** Takes the bounds from the node (w at least 40, h at least 20) and repaints. */
    void updateFromNode();

    /** The share of each scale button ("75%", "100%", "125%", "150%") in a toolbar of that size;
        a button without room has zero width. */
    static std::array<juce::Rectangle<int>, 4> getScaleButtonShares (int width, int height);

    DragZone getHoverZone() const noexcept { return dragZone; }
    bool isHovered() const noexcept { return hovering; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    /** Sizes below the minimum are raised, whoever sets them. */
    void resized() override;

protected:
    juce::PopupMenu createContextMenu() override { return {}; }
    void requestDuplicate() override {}
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    void updateHoverEdges (juce::Point<int> localPosition);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPluginToolbarDesign)
};
