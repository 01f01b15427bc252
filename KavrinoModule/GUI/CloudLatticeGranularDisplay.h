#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Kavrino::GUI
{
/**
    An animated picture of a granular texture: a glowing wave, a cloud of grains drifting in
    the playback direction, a pulsing core, a mode badge and a line of values.

    Purely visual: it shows the state it is given and never changes a parameter. It animates at
    30 Hz from construction to destruction; an optional level source makes it breathe with the
    signal.
*/
class CloudLatticeGranularDisplay : public juce::Component, public juce::Timer
{
public:
    /** What the picture shows. Percent-like fields accept both 0..1 and 0..100 (see readPercent). */
    struct State
    {
        float mix = 54.0f;
        float grainSizeMs = 120.0f;
        float texture = 62.0f;
        float freeze = 0.0f;
        float density = 35.0f;
        float spray = 0.0f;
        int direction = 0; ///< 0 forward, 1 reverse, 2 morph, 3 ping
        float pitch = 0.0f;
        float spread = 50.0f;
        float feedback = 0.0f;
        float motionRate = 0.35f;
        float motionDepth = 0.0f;
        float phase = 0.0f;         ///< animation phase, radians
        float smoothedLevel = 0.0f; ///< 0..1
        juce::Colour primaryColour{ 0xff24d9ff };
        juce::Colour secondaryColour{ 0xffff4dff };
        float level = 0.0f; ///< 0..1, what the smoothed level moves toward
    };

    /** Answers the current signal level in decibels. */
    using LevelSource = std::function<float()>;

    CloudLatticeGranularDisplay();
    ~CloudLatticeGranularDisplay() override;

    /** Stores each value limited to its range and repaints; phase, levels and colours stay. */
    void setGranularState (float mix, float grainSizeMs, float texture, float freeze, float density,
                           float spray, int direction, float pitch, float spread, float feedback,
                           float motionRate, float motionDepth);

    void setPrimaryColour (juce::Colour colour);
    void setSecondaryColour (juce::Colour colour);
    juce::Colour getPrimaryColour() const noexcept { return state.primaryColour; }
    juce::Colour getSecondaryColour() const noexcept { return state.secondaryColour; }

    /** The level the animation follows; an empty source leaves the level where it is. */
    void setLevelSource (LevelSource source) { levelSource = std::move (source); }
    const LevelSource& getLevelSource() const noexcept { return levelSource; }

    const State& getState() const noexcept { return state; }

    /** A percent-like value on 0..1: above 1 it is taken as 0..100. */
    static float readPercent (float value) noexcept;

    /** How much the picture glows, 0..1. */
    static float getEnergy (const State& s) noexcept;

    /** The number of grains drawn for the state, 16..110. */
    static int getNumGrains (const State& s) noexcept;

    /** Where grain j of n sits across the content area, 0..1 from its left edge. */
    static float getGrainPosition (const State& s, int grain, int numGrains) noexcept;

    /** The area of the wave and the grains for a picture drawn into the area: the padded area,
        or a narrower inset when that has less than 20 pixels either way. */
    static juce::Rectangle<float> getContentArea (juce::Rectangle<float> area) noexcept;

    /** The mode badge's rectangle for a picture drawn into the area; empty when it has no room. */
    static juce::Rectangle<float> getBadgeArea (juce::Rectangle<float> area) noexcept;

    /** The badge's text: "FREEZE" while frozen, else the direction's name. */
    static juce::String getModeText (const State& s);

    /** The value line: the mix, grain size and texture texts, left to right. */
    static juce::StringArray getValueTexts (const State& s);

    /** Draws the whole picture into the area. */
    static void drawDisplay (juce::Graphics& g, juce::Rectangle<float> area, const State& s);

    void paint (juce::Graphics& g) override;

    /** One animation step: follows the level, advances the phase and repaints. */
    void timerCallback() override;

private:
    State state;
    LevelSource levelSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudLatticeGranularDisplay)
};
} // namespace Kavrino::GUI
