#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime static image of a designed interface: one picture, stretched over the
    whole component. It never takes the mouse.

    The static helpers read a STATICIMAGE node the same way for the designer and the
    plug-in editor: where its picture file is, its bounds, how they are kept inside the
    parent, and its opacity.

    Message thread only.
*/
class KStaticImage : public juce::Component
{
public:
    /** Shows the given picture; an invalid one draws nothing. */
    explicit KStaticImage (const juce::Image& picture);

    /** The picture shown. */
    const juce::Image& getImage() const noexcept { return image; }

    /** The asset name that selects the built-in default picture. */
    static constexpr const char* defaultImageName = "default_static";

    /** The file the node's picture is read from: for "default_static" the built-in file
        in the images folder; otherwise, for the stored path, the resolved asset file, the
        path itself, its file name in the images folder (the path is then rewritten to it
        in the node, without undo) or in the GUI assets folder. An empty File when none
        exists.
    */
    static juce::File findPictureFile (juce::ValueTree& node);

    /** The node's bounds from x, y and w (else width) and h (else height), missing as 0. */
    static juce::Rectangle<int> readBounds (const juce::ValueTree& node);

    /** The bounds kept inside a parent of the given size: the origin inside it, the size
        at least 1 and not beyond its far edge. Unchanged while the parent has no size.
    */
    static juce::Rectangle<int> keepInsideParent (juce::Rectangle<int> bounds, int parentWidth,
                                                  int parentHeight);

    /** The node's opacity clamped to 0..1; missing reads as 1. */
    static float readOpacity (const juce::ValueTree& node);

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KStaticImage)
};
