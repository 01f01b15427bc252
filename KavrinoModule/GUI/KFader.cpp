/*
 * Draws a vertical slider as one cap image placed by the value, and falls back to a drawn track
 * and thumb when the image is unusable. The constructor fixes the slider's behaviour and fades the
 * image once, so painting only has to place it. The range is left to the code that creates the
 * fader, since drawing works from the value's proportion of that range.
 */
#include "KFader.h"

#include <cmath>

KFader::KFader (const juce::Image& capImage, float opacity)
    : faderImage (capImage)
    , imageWidth (capImage.isValid() ? capImage.getWidth() : 0)
    , imageHeight (capImage.isValid() ? capImage.getHeight() : 0)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setPopupDisplayEnabled (true, true, nullptr, 2000);
    setSliderStyle (juce::Slider::LinearVertical);
    setSliderSnapsToMousePosition (false);

    // A non-finite opacity fails this test and leaves the image as it is; a negative one is raised
    // to 0 below.
    if (std::isfinite (opacity) && opacity < 1.0f && faderImage.isValid() && faderImage.hasAlphaChannel())
    {
        // The image may be shared through the image cache: fade a private copy.
        faderImage = faderImage.createCopy();
        faderImage.multiplyAllAlphas (juce::jmax (0.0f, opacity));
    }
}

KFader::~KFader() = default;

juce::Rectangle<int> KFader::getCapBounds()
{
    const auto h = (double) getHeight();
    const auto p = valueToProportionOfLength (getValue());
    // Reduces to 0.8 * h * (1 - p). At a height of 200 the cap is 40 high, with its top at 160 for
    // p = 0 and at 0 for p = 1, so it stays inside the component.
    const auto y = (h / 10.0 - 9.0 * h / 10.0) * p + 9.0 * h / 10.0 - h / 10.0;
    return { 0, (int) y, getWidth(), (int) (h / 5.0) };
}

void KFader::paint (juce::Graphics& g)
{
    if (faderImage.isValid() && imageWidth > 0 && imageHeight > 0)
    {
        const auto cap = getCapBounds();
        g.drawImage (faderImage, cap.getX(), cap.getY(), cap.getWidth(), cap.getHeight(), 0, 0, imageWidth,
                     imageHeight);
        return;
    }

    paintVectorFader (g, (float) valueToProportionOfLength (getValue()));
}

void KFader::paintVectorFader (juce::Graphics& g, float proportion)
{
    const auto inner = getLocalBounds().toFloat().reduced (4.0f);
    const auto innerBounds =
        juce::Rectangle<float> (inner.getX(), inner.getY(), juce::jmax (0.0f, inner.getWidth()),
                                juce::jmax (0.0f, inner.getHeight()));

    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (innerBounds, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (innerBounds, 4.0f, 2.0f);

    // The 16 covers the 8-pixel thumb and a 4-pixel gap at each end.
    const auto travel = juce::jmax (0.0f, innerBounds.getHeight() - 16.0f);
    const auto thumb = juce::Rectangle<float> (innerBounds.getX() + 0.3f * innerBounds.getWidth(),
                                               innerBounds.getY() + 4.0f + travel * (1.0f - proportion),
                                               0.4f * innerBounds.getWidth(), 8.0f);
    g.setColour (juce::Colour (0xff00ffff));
    g.fillRoundedRectangle (thumb, 2.0f);
}
