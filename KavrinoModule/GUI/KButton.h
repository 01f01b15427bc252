#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime image button of a designed interface: an "on" and an "off" image stretched over
    the button, either a toggle (a click flips it) or momentary (on while held).

    The designer's wrapper and the plug-in editor both build their buttons from this class.

    Message thread only.
*/
class KButton : public juce::Button
{
public:
    /** Crops both images to their common opaque area; an opacity below 1 multiplies the alpha
        of each image that has an alpha channel, in a private copy. */
    KButton (const juce::Image& onImage, const juce::Image& offImage, bool isToggle, float opacity);
    ~KButton() override;

    void paint (juce::Graphics&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    const juce::Image& getOnImage() const noexcept { return onImage; }
    const juce::Image& getOffImage() const noexcept { return offImage; }
    bool getIsToggle() const noexcept { return isToggle; }

private:
    juce::Image onImage;
    juce::Image offImage;
    bool isToggle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KButton)
};
