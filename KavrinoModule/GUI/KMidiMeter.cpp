/*
 * Turns note events into a light that switches between two images. The note callbacks record the
 * latest state in noteFlag and mark it as news by clearing the clean flag; the timer picks the
 * news up, updates the shown state and repaints if it changed. Painting never reads the atomics,
 * just the shown state or, for a static meter, the toggle state.
 */
#include "KMidiMeter.h"

#include "KMeter.h"

KMidiMeter::KMidiMeter (juce::MidiKeyboardState& state, juce::Image on, juce::Image off, bool staticDisplay,
                        float opacity)
    : keyboardState (state)
    , onImage (std::move (on))
    , offImage (std::move (off))
    , isStatic (staticDisplay)
{
    cropToOpaqueArea (onImage, offImage);
    KMeter::applyOpacity (onImage, opacity);
    KMeter::applyOpacity (offImage, opacity);

    keyboardState.addListener (this);
    startTimer (16);
}

KMidiMeter::~KMidiMeter()
{
    // Unregistering comes first, so no further note callback arrives while the members are being
    // destroyed.
    keyboardState.removeListener (this);
    stopTimer();
}

void KMidiMeter::cropToOpaqueArea (juce::Image& first, juce::Image& second)
{
    KMeter::cropToOpaqueArea (first, second);
}

void KMidiMeter::setToggleState (bool shouldBeOn)
{
    toggleState = shouldBeOn;
    repaint();
}

bool KMidiMeter::isShowingOn() const noexcept { return isStatic ? toggleState : shown; }

void KMidiMeter::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    // The state is stored before the clean flag drops, so a tick that sees the news also reads the
    // matching state.
    noteFlag.store (true);
    clean.exchange (false);
}

void KMidiMeter::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    noteFlag.store (false);
    clean.exchange (false);
}

void KMidiMeter::timerCallback()
{
    // Only the last event since the previous tick counts.
    if (clean.exchange (true))
        return;

    // Read after the flag was reset: an event landing in between clears the flag again and is
    // handled on the next tick.
    const auto note = noteFlag.load();

    if (note != shown)
    {
        shown = note;
        repaint();
    }
}

void KMidiMeter::paint (juce::Graphics& g)
{
    const auto& image = isShowingOn() ? onImage : offImage;

    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}
