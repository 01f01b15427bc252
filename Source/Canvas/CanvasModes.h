#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIView;

/**
    The canvas's layout, its preview and test modes, its background picture and the small
    upkeep of the tree: Tab traversal and the replacement of image references. The mode flags
    stay on the canvas, which stores them before it calls the mode setters here.
*/
class CanvasModes
{
public:
    explicit CanvasModes (GUIView& canvas);
    ~CanvasModes();

    /** Where the layout puts a component node's design: x, y, w, h with default 0, a missing
        w (not a w of 0) falling back to width and a missing h to height. */
    static juce::Rectangle<int> getLayoutBounds (const juce::ValueTree& node);

    /** The layout pass: every design of a GUI child placed from its node, but the asset
        browsers, step sequencers and pattern grids; marks the adjusted background stale. */
    void layoutDesigns();

    /** Places the design of one GUI child from its node, whatever its kind (the tree
        mirror's geometry edits). */
    void applyDesignBounds (const juce::ValueTree& node);

    /** Puts every design in (or out of) its preview behaviour. */
    void applyPreviewMode (bool on);

    /** Puts the designs test mode touches in (or out of) it; leaving it returns them to the
        preview state. Entering it makes the engine follow the selected preset. */
    void applyTestMode (bool on);

    /** Gives a design made while a mode is on what the mode setters would have given it. */
    void applyCurrentModesTo (juce::Component& design);

    /** Loads the background from the selected image asset, "default_bg" or bgImagePath (which
        follows a moved file into the background folder). */
    void loadBackgroundImage();

    /** The IMAGES entry's picture named by bgImageName, chosen when the canvas is refreshed;
        an invalid image when there is none. */
    void setSelectedImageAsset (const juce::Image& image) { selectedImageAsset = image; }
    const juce::Image& getSelectedImageAsset() const noexcept { return selectedImageAsset; }

    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }

    /** Selects the component after (or before) the current one in compIndex order, wrapping;
        false when there is none. */
    bool selectNextComponent (bool forward);

    /** Points every image reference to the old asset name, in the node and below it, at the
        new file (through the undo manager). */
    static void replaceAssetReferences (juce::ValueTree node, const juce::String& oldName,
                                        const juce::String& newPath);

private:
    void applyPreviewTo (juce::Component& design, bool on);
    void applyTestTo (juce::Component& design, bool on, bool preview);
    void followSelectedPreset();

    GUIView& canvas;
    juce::Image backgroundImage, selectedImageAsset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasModes)
};
