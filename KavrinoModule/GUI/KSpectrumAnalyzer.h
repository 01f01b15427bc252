#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    A passive spectrum display: paints its levels as a polyline across the width, or a
    flat line through the middle while idle. Whoever owns it writes the levels.

    A level of 0 sits on the bottom edge and 1 on the top edge; larger levels lie above
    the top and are clipped.
*/
class KSpectrumAnalyzer : public juce::Component
{
public:
    /** The number of levels drawn across the width. */
    static constexpr int numLevels = 512;

    /** Every level 0, not idle, both colours transparent black, not opaque. */
    KSpectrumAnalyzer();
    ~KSpectrumAnalyzer() override;

    /** Sets one level; an index outside 0..numLevels - 1 is ignored. Does not repaint. */
    void setLevel (int index, float level) noexcept;

    /** One level; 0 for an index outside 0..numLevels - 1. */
    float getLevel (int index) const noexcept;

    /** While idle the flat centre line is painted instead of the curve. */
    void setIdle (bool shouldBeIdle) noexcept { idle = shouldBeIdle; }
    bool isIdle() const noexcept { return idle; }

    /** The fill behind the curve. */
    void setBackgroundColour (juce::Colour colour) noexcept { backgroundColour = colour; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    /** The colour of the curve and of the idle line. */
    void setLineColour (juce::Colour colour) noexcept { lineColour = colour; }
    juce::Colour getLineColour() const noexcept { return lineColour; }

    void paint (juce::Graphics& g) override;

private:
    std::array<float, numLevels> levels{};
    bool idle = false;
    juce::Colour backgroundColour, lineColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSpectrumAnalyzer)
};
