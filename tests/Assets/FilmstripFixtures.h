#pragma once

#include <juce_graphics/juce_graphics.h>

// Flat control pictures on a white matte, as a user would drop them into the builder.
namespace FilmstripFixtures
{
/** A 72 x 72 dial: dark disc, red marker pointing up, a blue dot on its right. */
inline juce::Image makeDial (int side = 72)
{
    juce::Image image (juce::Image::RGB, side, side, true);
    juce::Graphics g (image);
    const float s = (float) side;
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xff303438));
    g.fillEllipse (s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f);
    g.setColour (juce::Colour (0xff5a6068));
    g.drawEllipse (s * 0.14f, s * 0.14f, s * 0.72f, s * 0.72f, s * 0.03f);
    g.setColour (juce::Colour (0xffe02020));
    g.drawLine (s * 0.5f, s * 0.5f, s * 0.5f, s * 0.16f, s * 0.07f);
    g.setColour (juce::Colour (0xff2060e0));
    g.fillEllipse (s * 0.70f, s * 0.46f, s * 0.08f, s * 0.08f);
    return image;
}

/** A meter face: dark panel, a scale, and a green to red bar. */
inline juce::Image makeMeterFace (int width = 96, int height = 64)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    const auto w = (float) width, h = (float) height;
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xff24282c));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff30d040), 0.0f, h * 0.9f,
                                             juce::Colour (0xffe03020), 0.0f, h * 0.1f, false));
    g.fillRect (w * 0.35f, h * 0.1f, w * 0.3f, h * 0.8f);
    g.setColour (juce::Colour (0xffd0d4d8));
    for (int i = 0; i < 6; ++i)
        g.fillRect (w * 0.12f, h * (0.15f + 0.14f * (float) i), w * 0.12f, 2.0f);
    return image;
}

/** A 60 x 20 fader cap with a grip line. */
inline juce::Image makeFaderCap()
{
    juce::Image image (juce::Image::RGB, 60, 20, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xff6a7078));
    g.fillRoundedRectangle (2.0f, 2.0f, 56.0f, 16.0f, 3.0f);
    g.setColour (juce::Colour (0xff101010));
    g.fillRect (6.0f, 9.0f, 48.0f, 2.0f);
    return image;
}
} // namespace FilmstripFixtures
