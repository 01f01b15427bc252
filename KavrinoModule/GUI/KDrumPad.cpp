/*
 * Plays a note into a shared keyboard state and draws the pad lit or unlit. Mouse presses send the
 * note, and the keyboard state reports note events back to the pad. Those callbacks clear an
 * atomic flag, and the timer then queries the state and repaints on the message thread if the note
 * has changed. Drawing uses an image prepared in advance from the source, the tint and the
 * opacity, so changes to these must pass through rebuildTintedImages().
 */
#include "KDrumPad.h"

KDrumPad::KDrumPad (juce::MidiKeyboardState& state, juce::Image image, juce::Colour off, juce::Colour on,
                    float initialOpacity, bool shouldColorize, int note)
    : keyboardState (&state)
    , sourceImage (std::move (image))
    , offColour (off)
    , onColour (on)
    , opacity (initialOpacity)
    , colorize (shouldColorize)
    , midiNote (note)
{
    rebuildTintedImages();
    keyboardState->addListener (this);
    startTimer (30);
}

KDrumPad::~KDrumPad()
{
    stopTimer();
    // The keyboard state outlives the pad and would otherwise go on calling a destroyed listener.
    keyboardState->removeListener (this);
}

void KDrumPad::setOpacity (float newOpacity)
{
    newOpacity = juce::jlimit (0.0f, 1.0f, newOpacity);

    if (newOpacity != opacity)
    {
        opacity = newOpacity;
        rebuildTintedImages();
        repaint();
    }
}

void KDrumPad::setColours (juce::Colour newOffColour, juce::Colour newOnColour, bool shouldColorize)
{
    offColour = newOffColour;
    onColour = newOnColour;
    colorize = shouldColorize;
}

void KDrumPad::setShowPressState (bool shouldShowPressState)
{
    showPressState = shouldShowPressState;
    repaint();
}

void KDrumPad::setPressed (bool isPressed)
{
    pressed = isPressed;
    repaint();
}

juce::Colour KDrumPad::tintPixel (juce::Colour pixel, juce::Colour tint)
{
    // A pixel of brightness 0.8 gives k = 1.2. A tint of hue 0.9, saturation 0.5 and brightness 1
    // then becomes hue 1.08, wrapped to 0.08, saturation 0.6 and brightness 1. At a pixel
    // brightness of 2/3, k is 1 and the tint comes through unchanged.
    const auto k = 1.5f * pixel.getBrightness();
    // The hue wraps round; saturation and brightness are limited by the constructor.
    auto hue = k * tint.getHue();
    hue -= std::floor (hue);
    return juce::Colour (hue, juce::jmin (1.0f, k * tint.getSaturation()),
                         juce::jmin (1.0f, k * tint.getBrightness()), pixel.getAlpha());
}

void KDrumPad::rebuildTintedImages()
{
    if (! sourceImage.isValid())
        return;

    // Each rebuild starts from an untouched source, so tints and opacities don't build up. The
    // deep copy matters because juce::Image objects otherwise share their pixels.
    tintedImage = sourceImage.createCopy();
    imageWidth = tintedImage.getWidth();
    imageHeight = tintedImage.getHeight();
    // An odd width rounds down: 101 columns give frames of 50, and the last column is not drawn.
    frameWidth = imageWidth / 2;

    // Scaling the alpha values below needs an alpha channel.
    if (! tintedImage.hasAlphaChannel())
        tintedImage = tintedImage.convertedToFormat (juce::Image::ARGB);

    if (colorize)
    {
        // The braces end the pixel access before the alpha step works on the same image.
        const juce::Image::BitmapData pixels (tintedImage, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x)
                pixels.setPixelColour (
                    x, y, tintPixel (pixels.getPixelColour (x, y), x < frameWidth ? offColour : onColour));
    }

    if (opacity < 1.0f)
        tintedImage.multiplyAllAlphas (juce::jmax (0.0f, opacity));
}

void KDrumPad::paint (juce::Graphics& g)
{
    if (opacity <= 0.0f)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    const auto drawOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    const auto lit = showPressState ? pressed : noteLit;

    if (tintedImage.isValid())
    {
        // The image already carries the opacity: an image pad shows it twice.
        g.setOpacity (drawOpacity);
        g.drawImage (tintedImage, 0, 0, getWidth(), getHeight(), lit ? frameWidth : 0, 0, frameWidth,
                     imageHeight);
        return;
    }

    // Setting a colour replaces the context's opacity, so the fills carry it themselves.
    const auto bounds = getLocalBounds().toFloat();
    g.setColour ((lit ? onColour : offColour).withMultipliedAlpha (drawOpacity));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.2f * drawOpacity));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    // Image pads have returned above, so this highlight belongs to the plain pad.
    if (hovering && ! lit)
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f * drawOpacity));
        g.fillRoundedRectangle (bounds, 4.0f);
    }
}

void KDrumPad::mouseDown (const juce::MouseEvent&)
{
    // The keyboard state calls handleNoteOn() in turn, which makes the next timer tick look at the
    // note.
    keyboardState->noteOn (midiChannel, midiNote, velocity);
    repaint();

    if (onPress)
        onPress();
}

void KDrumPad::mouseUp (const juce::MouseEvent&)
{
    keyboardState->noteOff (midiChannel, midiNote, velocity);
    repaint();

    if (onRelease)
        onRelease();
}

void KDrumPad::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    repaint();
}

void KDrumPad::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

// Any note on any channel clears the flag; the timer does the exact query.
void KDrumPad::handleNoteOn (juce::MidiKeyboardState*, int, int, float) { noteStateChecked = false; }

void KDrumPad::handleNoteOff (juce::MidiKeyboardState*, int, int, float) { noteStateChecked = false; }

void KDrumPad::timerCallback()
{
    // The flag is set before the state is read. An event arriving during the query clears it again
    // and is seen on the next tick; setting it afterwards could lose that event.
    if (noteStateChecked.exchange (true))
        return;

    // The mask 0xffff covers all 16 MIDI channels, so the pad also lights for its note played on a
    // channel other than its own.
    const auto lit = keyboardState->isNoteOnForChannels (channelMask, midiNote);

    if (lit != noteLit)
    {
        noteLit = lit;
        repaint();
    }
}
