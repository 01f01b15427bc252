/*
 * Draws an animated granular picture from a single State. The setters limit incoming values into
 * the state, the timer moves its level and phase, and both request a repaint, after which paint
 * hands the state to drawDisplay. The drawing and geometry helpers are static and work only from
 * their arguments, so a picture can be drawn from a State that never went through the setters;
 * that is why they limit values again. The state has no lock, so setters belong on the message
 * thread, where the timer also runs.
 */
#include "CloudLatticeGranularDisplay.h"

#include <cmath>

namespace Kavrino::GUI
{
namespace
{
constexpr int granularFrameRateHz = 30;
constexpr float granularFullTurn = juce::MathConstants<float>::twoPi;

/** Below the lower limit the value takes it, otherwise the smaller of value and upper limit. */
template <typename T> T limitGranularValue (T value, T lower, T upper) noexcept
{
    return value < lower ? lower : juce::jmin (value, upper);
}

float granularSizeSpan (const CloudLatticeGranularDisplay::State& s) noexcept
{
    // Milliseconds above the 8 ms minimum, 0..632, which is why callers divide by 632 to scale it.
    // The default 120 ms gives 112.
    return juce::jlimit (8.0f, 640.0f, s.grainSizeMs) - 8.0f;
}

juce::Rectangle<float> granularNonNegative (float x, float y, float w, float h) noexcept
{
    // The insets subtract fixed amounts, so a tiny area would give a negative size; it becomes 0
    // here and the position is kept.
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

/** The rectangle inside the one-pixel frame. */
juce::Rectangle<float> granularInner (juce::Rectangle<float> area) noexcept
{
    return granularNonNegative (area.getX() + 1.0f, area.getY() + 1.0f, area.getWidth() - 2.0f,
                                area.getHeight() - 2.0f);
}

/** Where the badge and the value line sit, even when the content falls back to a narrower inset. */
juce::Rectangle<float> granularPadded (juce::Rectangle<float> area) noexcept
{
    // 19 is the one-pixel frame plus 18 of padding, and 36 is that padding on both sides. An area
    // 200 wide gives 198 inside the frame and 162 here.
    const auto inner = granularInner (area);
    return granularNonNegative (area.getX() + 19.0f, area.getY() + 19.0f, inner.getWidth() - 36.0f,
                                inner.getHeight() - 36.0f);
}
} // namespace

CloudLatticeGranularDisplay::CloudLatticeGranularDisplay() { startTimerHz (granularFrameRateHz); }

// Stopped while state and levelSource still exist, since the Timer base is destroyed only after
// them.
CloudLatticeGranularDisplay::~CloudLatticeGranularDisplay() { stopTimer(); }

void CloudLatticeGranularDisplay::setGranularState (float mix, float grainSizeMs, float texture, float freeze,
                                                    float density, float spray, int direction, float pitch,
                                                    float spread, float feedback, float motionRate,
                                                    float motionDepth)
{
    // Limiting does not rescale: a mix of 0.54 stays 0.54, and readPercent later gives it the same
    // weight as 54.
    state.mix = limitGranularValue (mix, 0.0f, 100.0f);
    state.grainSizeMs = limitGranularValue (grainSizeMs, 8.0f, 640.0f);
    state.texture = limitGranularValue (texture, 0.0f, 100.0f);
    state.freeze = limitGranularValue (freeze, 0.0f, 100.0f);
    state.density = limitGranularValue (density, 0.0f, 100.0f);
    state.spray = limitGranularValue (spray, 0.0f, 100.0f);
    state.direction = limitGranularValue (direction, 0, 3);
    state.pitch = limitGranularValue (pitch, -24.0f, 24.0f);
    state.spread = limitGranularValue (spread, 0.0f, 100.0f);
    state.feedback = limitGranularValue (feedback, 0.0f, 100.0f);
    state.motionRate = limitGranularValue (motionRate, 0.0f, 12.0f);
    state.motionDepth = limitGranularValue (motionDepth, 0.0f, 100.0f);
    repaint();
}

void CloudLatticeGranularDisplay::setPrimaryColour (juce::Colour colour)
{
    state.primaryColour = colour;
    repaint();
}

void CloudLatticeGranularDisplay::setSecondaryColour (juce::Colour colour)
{
    state.secondaryColour = colour;
    repaint();
}

//==============================================================================
float CloudLatticeGranularDisplay::readPercent (float value) noexcept
{
    // 54 becomes 0.54 and 0.54 stays as it is. Exactly 1 counts as full, not as one percent;
    // negative values give 0 and anything over 100 gives 1.
    return juce::jlimit (0.0f, 1.0f, value > 1.0f ? value / 100.0f : value);
}

float CloudLatticeGranularDisplay::getEnergy (const State& s) noexcept
{
    // The three weights add up to 0.94 and the level can add another 1, so the sum needs the
    // limit. The default state at silence gives 0.1 x 0.54 = 0.054.
    return juce::jlimit (0.0f, 1.0f,
                         0.72f * readPercent (s.motionDepth) + s.smoothedLevel +
                             0.12f * readPercent (s.feedback) + 0.1f * readPercent (s.mix));
}

int CloudLatticeGranularDisplay::getNumGrains (const State& s) noexcept
{
    // The default state at silence gives 16.12 + 16.8 + 1.51, rounded to 34, and 18 more makes 52
    // grains. With everything at full the sum is 120, which the limit cuts to 110.
    const auto count = juce::roundToInt (26.0f * readPercent (s.texture) + 48.0f * readPercent (s.density) +
                                         28.0f * getEnergy (s));
    return juce::jlimit (16, 110, count + 18);
}

float CloudLatticeGranularDisplay::getGrainPosition (const State& s, int grain, int numGrains) noexcept
{
    // Spreads the grains evenly from 0 to 1; the jmax avoids a division by zero for a single
    // grain.
    const auto t = static_cast<float> (grain) / static_cast<float> (juce::jmax (numGrains - 1, 1));
    auto p = t + (0.0025f * s.motionRate + 0.015f) * s.phase;

    // Reverse mirrors the forward position, so grains move left as the phase grows. Morph adds a
    // sway of 0.1 to 0.26 depending on spray. Ping drops the drift and swings each grain back and
    // forth on a sine.
    if (s.direction == 1)
        p = 1.0f - p;
    else if (s.direction == 2)
        p += std::sin (7.0f * t + 0.31f * s.phase) * (0.1f + 0.16f * readPercent (s.spray));
    else if (s.direction == 3)
        p = 0.5f + 0.5f * std::sin (granularFullTurn * t + s.phase);

    // Wraps into one width: 1.2 becomes 0.2 and -0.3 becomes 0.7. The floor matters because
    // reverse and morph can go below 0, where a plain truncation would leave a negative position.
    return p - std::floor (p);
}

juce::Rectangle<float> CloudLatticeGranularDisplay::getContentArea (juce::Rectangle<float> area) noexcept
{
    const auto padded = granularPadded (area);

    // A 50 by 50 area has only 12 by 12 left after the padding, so it takes the narrower inset
    // below and gets 36 by 36.
    if (padded.getWidth() >= 20.0f && padded.getHeight() >= 20.0f)
        return padded;

    const auto inner = granularInner (area);
    return granularNonNegative (area.getX() + 7.0f, area.getY() + 7.0f, inner.getWidth() - 12.0f,
                                inner.getHeight() - 12.0f);
}

juce::Rectangle<float> CloudLatticeGranularDisplay::getBadgeArea (juce::Rectangle<float> area) noexcept
{
    const auto padded = granularPadded (area);
    const auto bw = juce::jmin (padded.getWidth(), 118.0f);
    const auto bh = juce::jmin (padded.getHeight(), 24.0f);

    // Leaves out the badge unless the padded area is over 8 wide and 6 high; drawDisplay reads the
    // empty rectangle as nothing to draw.
    if (bw - 8.0f <= 0.0f || bh - 6.0f <= 0.0f)
        return {};

    // Sits at the top right, 4 in from the padded right edge and 3 down, at most 110 by 18.
    return { padded.getRight() - bw + 4.0f, padded.getY() + 3.0f, bw - 8.0f, bh - 6.0f };
}

juce::String CloudLatticeGranularDisplay::getModeText (const State& s)
{
    // Freeze wins over the direction, at the same halfway threshold that slows the phase in
    // timerCallback.
    if (readPercent (s.freeze) > 0.5f)
        return "FREEZE";

    static const char* const names[] = { "FORWARD", "REVERSE", "MORPH", "PING" };
    // The index is limited again because a State passed in directly may hold any direction.
    return names[juce::jlimit (0, 3, s.direction)];
}

juce::StringArray CloudLatticeGranularDisplay::getValueTexts (const State& s)
{
    // The order is relied on by drawDisplay, which places the texts by index in columns of fixed
    // maximum width.
    return { "MIX " + juce::String (s.mix) + "%", "SIZE " + juce::String (s.grainSizeMs) + "ms",
             "TEXTURE " + juce::String (s.texture) + "%" };
}

//==============================================================================
void CloudLatticeGranularDisplay::timerCallback()
{
    // Maps -60..0 dB onto 0..1, so -15 dB gives 0.75; anything quieter gives 0 and anything louder
    // 1.
    if (levelSource)
        state.level = juce::jlimit (0.0f, 1.0f, (levelSource() + 60.0f) / 60.0f);

    // Quick to rise, slow to fall, as a meter.
    const auto rate = state.level > state.smoothedLevel ? 0.42f : 0.1f;
    // Covers a fixed share of the remaining distance per tick. Rising from 0 to a level of 1 gives
    // 0.42, then about 0.66; falling from 1 to 0 gives 0.9, then 0.81.
    state.smoothedLevel += (state.level - state.smoothedLevel) * rate;

    // Freezing slows the animation to 18% but does not stop it.
    const auto speed = readPercent (state.freeze) > 0.5f ? 0.18f : 1.0f;
    // The constant 0.018 keeps the picture moving when rate and texture are both 0. The default
    // state advances about 0.0275 radians per tick.
    state.phase += (0.006f * state.motionRate + 0.018f + 0.012f * readPercent (state.texture)) * speed;

    // Kept small so the sines stay precise over hours of animation.
    if (state.phase > 8.0f * granularFullTurn)
        state.phase = std::fmod (state.phase, granularFullTurn);

    repaint();
}

void CloudLatticeGranularDisplay::paint (juce::Graphics& g)
{
    drawDisplay (g, getLocalBounds().toFloat(), state);
}

//==============================================================================
void CloudLatticeGranularDisplay::drawDisplay (juce::Graphics& g, juce::Rectangle<float> area, const State& s)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto W = juce::jmax (0.0f, area.getWidth() - 2.0f);
    const auto H = juce::jmax (0.0f, area.getHeight() - 2.0f);

    // W and H are already 2 less than the area, so nothing is drawn when either side is 4 pixels
    // or less.
    if (W <= 2.0f || H <= 2.0f)
        return;

    const auto mix = readPercent (s.mix);
    const auto texture = readPercent (s.texture);
    const auto spray = readPercent (s.spray);
    const auto spread = readPercent (s.spread);
    const auto e = getEnergy (s);
    // 8% of the height, so a height of 100 gives a radius of 8; very low or tall pictures stop at
    // 6 and 18.
    const auto corner = juce::jlimit (6.0f, 18.0f, 0.08f * H);
    const auto inner = juce::Rectangle<float> (x + 1.0f, y + 1.0f, W, H);

    // Background and frame.
    juce::ColourGradient background (juce::Colour (0xff071018), inner.getX(), inner.getY(),
                                     juce::Colour (0xff160a20), inner.getRight(), inner.getBottom(), false);
    background.addColour (0.48, juce::Colour (0xff0a1d2b));
    g.setGradientFill (background);
    g.fillRoundedRectangle (inner, corner);

    g.setColour (s.primaryColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.24f + 0.22f * e)));
    // Half a pixel inside the filled rectangle, because a stroke is centred on its outline.
    g.drawRoundedRectangle (granularNonNegative (x + 1.5f, y + 1.5f, W - 1.0f, H - 1.0f), corner, 1.2f);
    g.setColour (s.secondaryColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.22f + 0.24f * mix)));
    g.drawRoundedRectangle (granularNonNegative (x + 5.0f, y + 5.0f, W - 8.0f, H - 8.0f), 0.75f * corner,
                            1.0f);

    // The grid, wave, grains and core are all placed by this rectangle, while the badge and value
    // line use the padded area further down.
    const auto content = getContentArea (area);
    const auto ax = content.getX();
    const auto ay = content.getY();
    const auto aw = content.getWidth();
    const auto ah = content.getHeight();
    const auto cx = ax + aw / 2.0f;
    const auto cy = ay + ah / 2.0f;

    // Grid.
    g.setColour (juce::Colours::white.withAlpha (0.045f));

    for (auto gx = ax; gx <= ax + aw; gx += 24.0f)
        g.drawVerticalLine (static_cast<int> (gx), ay, ay + ah);

    for (auto gy = ay; gy <= ay + ah; gy += 20.0f)
        g.drawHorizontalLine (static_cast<int> (gy), ax, ax + aw);

    // Wave.
    const auto numPoints = juce::jmax (static_cast<int> (aw), 16);
    // The bracket runs from 0.14 to 0.72. As the two sines below sum to at most 1.42, the wave
    // strays no more than about 0.37 of the height from the centre and stays inside the content.
    const auto amplitude = (0.24f * texture + 0.14f + 0.34f * e) * juce::jmax (0.36f * ah, 0.0f);
    // Runs from 1.2 at 8 ms to 7.4 at 640 ms, so longer grains pack more cycles of the main sine
    // into the wave.
    const auto stretch = granularSizeSpan (s) * 6.2f / 632.0f + 1.2f;
    juce::Path wave;

    for (int i = 0; i < numPoints; ++i)
    {
        const auto fi = static_cast<float> (i);
        const auto px = ax + aw * fi / static_cast<float> (juce::jmax (numPoints - 1, 1));
        // The sines run on the point index, with about one point per pixel, so a wider picture
        // shows more cycles instead of stretching the same ones.
        const auto py = cy + amplitude * (0.42f * std::sin (0.17f * fi + 1.7f * s.phase + 0.03f * s.pitch) +
                                          std::sin (0.055f * fi * stretch + s.phase));

        if (i == 0)
            wave.startNewSubPath (px, py);
        else
            wave.lineTo (px, py);
    }

    const auto strokeWave = [&] (float width)
    {
        g.strokePath (
            wave, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // The same path is stroked twice: a wide faint pass for the glow, then a thin bright one on
    // top. The order matters, as the glow would otherwise veil the line.
    g.setColour (s.primaryColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.16f + 0.22f * mix + 0.22f * e)));
    strokeWave (8.0f + 7.0f * e);
    g.setColour (s.primaryColour.withAlpha (0.84f));
    strokeWave (1.4f + 1.6f * e);

    // Grains.
    const auto numGrains = getNumGrains (s);
    const auto grainAlpha = juce::jlimit (0.0f, 1.0f, 0.2f + 0.35f * mix + 0.24f * e);
    // From 2 at 8 ms to 12 at 640 ms; the default 120 ms gives about 3.8.
    const auto grainScale = granularSizeSpan (s) * 10.0f / 632.0f + 2.0f;

    for (int j = 0; j < numGrains; ++j)
    {
        // The same fraction as in getGrainPosition. It fixes a grain's colour and its offset in
        // the pulse and swing, while the phase moves it.
        const auto t = static_cast<float> (j) / static_cast<float> (juce::jmax (numGrains - 1, 1));
        const auto gx = ax + aw * getGrainPosition (s, j, numGrains);
        // Spray and spread widen the band from 0.16 to 0.52 of the height on either side of the
        // centre. The factor t + 0.6 makes later grains swing faster, so they do not move as one
        // sheet.
        const auto gy =
            cy + ah * (0.16f + 0.28f * spray + 0.08f * spread) * std::sin ((t + 0.6f) * s.phase + 14.0f * t);
        // The absolute value keeps the pulse positive, and 0.35 keeps a grain from vanishing when
        // the sine crosses 0.
        const auto r = (0.65f * std::abs (std::sin (9.0f * t + s.phase)) + 0.35f + 0.7f * e) * grainScale;
        const auto colour = s.primaryColour.interpolatedWith (s.secondaryColour, t).withAlpha (grainAlpha);

        // A faint disc first, then a stronger one of 38% of its radius on top, which gives a soft
        // edge without a gradient per grain.
        g.setColour (colour.withMultipliedAlpha (0.45f));
        g.fillEllipse (gx - r, gy - r, 2.0f * r, 2.0f * r);
        g.setColour (colour);
        g.fillEllipse (gx - 0.38f * r, gy - 0.38f * r, 0.76f * r, 0.76f * r);
    }

    // Core.
    const auto R = 0.15f * juce::jmin (aw, ah);
    // Painted from the outside in: a halo of radius 2R, a ring at 1.55R, then a nearly opaque disc
    // that covers the wave and grains at the centre. The halo reaches 30% of the shorter side.
    g.setColour (s.primaryColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.1f + 0.14f * e)));
    g.fillEllipse (cx - 2.0f * R, cy - 2.0f * R, 4.0f * R, 4.0f * R);
    g.setColour (s.secondaryColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.18f + 0.22f * e)));
    g.drawEllipse (cx - 1.55f * R, cy - 1.55f * R, 3.1f * R, 3.1f * R, 2.0f + 2.0f * e);
    g.setColour (juce::Colour (0xee02050a));
    g.fillEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R);

    // Mode badge and value line, on the padded area even when the content fell back.
    const auto padded = granularPadded (area);
    const auto px = padded.getX();
    const auto py = padded.getY();
    const auto pw = padded.getWidth();
    const auto ph = padded.getHeight();
    const auto bh = juce::jmin (ph, 24.0f);

    if (const auto badge = getBadgeArea (area); ! badge.isEmpty())
    {
        g.setColour (juce::Colour (0xaa061018));
        g.fillRoundedRectangle (badge, 5.0f);
        g.setColour (s.secondaryColour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.44f + 0.28f * e)));
        g.drawRoundedRectangle (badge, 5.0f, 1.0f);
        g.setFont (juce::Font (9.5f, juce::Font::bold));
        g.setColour (juce::Colours::white.withAlpha (0.76f));
        g.drawText (getModeText (s), badge, juce::Justification::centred, true);
    }

    // The line takes the bottom 24 pixels, or the whole padded height when that is less.
    const auto rowTop = py + ph - bh;
    // Each column takes its maximum or whatever is left. A padded width of 162 gives 86, 76 and 0,
    // so the texture text is the first to go.
    const auto w1 = juce::jmin (pw, 86.0f);
    const auto w2 = juce::jmin (pw - w1, 112.0f);
    const auto w3 = juce::jmin (pw - w1 - w2, 116.0f);

    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.setColour (juce::Colours::white.withAlpha (0.78f));
    const auto left = juce::Justification::centredLeft;
    const auto texts = getValueTexts (s);
    g.drawText (texts[0], granularNonNegative (px, rowTop, w1, bh), left, true);
    g.drawText (texts[1], granularNonNegative (px + w1, rowTop, w2, bh), left, true);
    g.drawText (texts[2], granularNonNegative (px + w1 + w2, rowTop, w3, bh), left, true);
}
} // namespace Kavrino::GUI
