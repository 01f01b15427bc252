/*
 * Keeps the levels its owner writes one by one and paints them as joined line segments. Writing a
 * level changes only the array, so the owner asks for a repaint once a batch is in.
 */
#include "KSpectrumAnalyzer.h"

KSpectrumAnalyzer::KSpectrumAnalyzer() { setOpaque (false); }

KSpectrumAnalyzer::~KSpectrumAnalyzer() = default;

void KSpectrumAnalyzer::setLevel (int index, float level) noexcept
{
    if (juce::isPositiveAndBelow (index, numLevels))
        levels[(size_t) index] = level;
}

float KSpectrumAnalyzer::getLevel (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numLevels) ? levels[(size_t) index] : 0.0f;
}

void KSpectrumAnalyzer::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.fillAll (backgroundColour);
    g.setColour (lineColour);

    if (idle)
    {
        const auto centre = (float) (height / 2);
        g.drawLine (0.0f, centre, (float) width, centre, 1.0f);
        return;
    }

    const auto h = (float) height;
    constexpr auto segments = numLevels - 1;

    // Multiplying before the integer division spreads the points over the full width: at width
    // 1000, point 256 lands on 256000 / 511 = 500 and point 511 on 1000.
    for (int i = 1; i < numLevels; ++i)
        g.drawLine ((float) ((width * (i - 1)) / segments), h - levels[(size_t) (i - 1)] * h,
                    (float) ((width * i) / segments), h - levels[(size_t) i] * h, 1.0f);
}
