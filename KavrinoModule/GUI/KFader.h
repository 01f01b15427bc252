#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime fader of a designed interface: a vertical slider whose look is one cap image that
    slides from the bottom (value 0) to the top (value 1). Without a usable image it draws a plain
    vector fader.

    The designer's wrapper and the plug-in editor both build their faders from this class.

    Message thread only.
*/
class KFader : public juce::Slider
{
public:
    /** A fader showing the cap image. An opacity below 1 multiplies the image's alpha once, in a
        private copy, when the image has an alpha channel. */
    KFader (const juce::Image& capImage, float opacity);
    ~KFader() override;

    /** Draws the cap at the value's height, or the vector fader. */
    void paint (juce::Graphics&) override;

    /** Where the cap is drawn for the current value (the whole width, a fifth of the height). */
    juce::Rectangle<int> getCapBounds();

    const juce::Image& getFaderImage() const noexcept { return faderImage; }

private:
    void paintVectorFader (juce::Graphics&, float proportion);

    juce::Image faderImage;
    int imageWidth = 0;
    int imageHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KFader)
};
