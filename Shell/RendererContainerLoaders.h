#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIRenderer;

/**
    The renderer's loaders for the nodes that hold or place other things: tabbed containers and
    panel containers (which load their child nodes and enter themselves in the renderer's
    container maps), the plug-in toolbar, and the asset-browser nodes that place the renderer's
    browsers. The renderer owns everything made here; this class only decides.

    Message thread only.
*/
class RendererContainerLoaders
{
public:
    explicit RendererContainerLoaders (GUIRenderer& renderer);
    ~RendererContainerLoaders();

    /** Loads a node of one of this class's types (compared exactly) and returns true; false for
        every other type. */
    bool load (const juce::ValueTree& node);

    void loadTabbedContainer (const juce::ValueTree& node);
    void loadPanelContainer (const juce::ValueTree& node);
    void loadPluginToolbar (const juce::ValueTree& node);
    void loadAssetBrowser (const juce::ValueTree& node);

    /** The id a panel node goes by: its panel id, else "panel_" and its compIndex when that is
        0 or more; empty when it has neither. */
    static juce::String resolvePanelId (const juce::ValueTree& node);

private:
    GUIRenderer& renderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererContainerLoaders)
};
