/*
 * Prepares two images once, in the constructor, and then draws whichever matches the button's
 * state, stretched to its size. Cropping comes before fading, so only the part that is kept gets
 * copied.
 */
#include "KButton.h"

#include "GUI/ControlImages.h"

#include <cmath>

namespace
{
juce::Image faded (const juce::Image& image, float opacity)
{
    // A NaN or infinite opacity leaves the image unfaded; a negative one becomes 0 below.
    if (! image.isValid() || ! image.hasAlphaChannel() || ! std::isfinite (opacity) || opacity >= 1.0f)
        return image;

    // The image may be shared through the image cache: fade a private copy.
    auto copy = image.createCopy();
    copy.multiplyAllAlphas (juce::jmax (0.0f, opacity));
    return copy;
}
} // namespace

KButton::KButton (const juce::Image& on, const juce::Image& off, bool toggle, float opacity)
    : juce::Button ({})
    , onImage (on)
    , offImage (off)
    , isToggle (toggle)
{
    const auto a = getOpaqueArea (onImage);
    const auto b = getOpaqueArea (offImage);
    // One shared area for both images keeps their artwork aligned when the state changes; an image
    // with no opaque area leaves the choice to the other.
    const auto u = b.isEmpty() ? a : (a.isEmpty() ? b : a.getUnion (b));
    const auto onCrop = u.getIntersection (onImage.getBounds());
    const auto offCrop = u.getIntersection (offImage.getBounds());

    if (! onCrop.isEmpty() && ! offCrop.isEmpty() &&
        ! (onCrop == onImage.getBounds() && offCrop == offImage.getBounds()))
    {
        onImage = onImage.getClippedImage (onCrop);
        offImage = offImage.getClippedImage (offCrop);
    }

    setClickingTogglesState (isToggle);
    setToggleable (isToggle);

    onImage = faded (onImage, opacity);
    offImage = faded (offImage, opacity);
}

KButton::~KButton() = default;

void KButton::paint (juce::Graphics& g) { paintButton (g, isOver(), isDown()); }

void KButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // A momentary button ignores its toggle state and follows the press alone.
    const auto on = isToggle ? getToggleState() : shouldDrawButtonAsDown;
    const auto& image = on ? onImage : offImage;

    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}
