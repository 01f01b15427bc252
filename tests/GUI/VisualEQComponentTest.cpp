/*
 * Checks an EQ display at three levels: its pixel mappings, its stored handles and curve tables,
 * and the pixels it paints. The component tests fill a ParametricEQ, let the display read it
 * through a raw pointer, then refresh the handles or take a snapshot before reading results, since
 * handles and curve are brought up to date by those calls. The drawn curve is compared with a
 * separate biquad calculation kept here, so an error in the component is not repeated in the
 * expected value. The VisualEQGeometry tests at the end need no component: they pass settings and
 * numbers straight to static functions.
 */
#include "ControlTestHelpers.h"

#include <GUI/VisualEQComponent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using Kavrino::DSP::EQBandParameters;
using Kavrino::DSP::ParametricEQ;
using Kavrino::GUI::VisualEQComponent;
using Kavrino::GUI::VisualEQDisplaySettings;

namespace
{
EQBandParameters visualEQTestBand (int type, float frequency, float gain, float q = 0.7f, bool enabled = true)
{
    EQBandParameters band;
    band.enabled = enabled;
    band.type = type;
    band.frequency = frequency;
    band.gain = gain;
    band.q = q;
    return band;
}

// Prepares the EQ and replaces its band list in one step. The rate given here must also go to
// visualEQCookbookDb when the two results are compared, because the biquads depend on it.
void visualEQTestSetBands (ParametricEQ& eq, std::initializer_list<EQBandParameters> bands,
                           double rate = 44100.0)
{
    eq.prepare (rate, 512);
    ParametricEQ::BandList list;

    for (const auto& band : bands)
        list.add (band);

    eq.setBands (list);
}

// The Audio EQ Cookbook's biquads, evaluated on the unit circle, in dB.
double visualEQCookbookDb (const EQBandParameters& p, double fs, double f)
{
    // Disabled bands and types outside 0 to 7 count as flat. This also means the default branch of
    // the switch below is reached by type 6 alone.
    if (! p.enabled || p.type < 0 || p.type > 7)
        return 0.0;

    // A is the square root of the linear gain, hence the 40 rather than 20. For 6 dB it is about
    // 1.4125, and the bell and shelves reach A squared, about 1.995, which is 6 dB again.
    const double A = std::pow (10.0, p.gain / 40.0), w0 = 2.0 * M_PI * p.frequency / fs;
    const double cs = std::cos (w0), al = std::sin (w0) / (2.0 * p.q), sq = 2.0 * std::sqrt (A) * al;
    double b0, b1, b2, a0, a1, a2;

    switch (p.type)
    {
        // Bell: at the centre frequency the response reduces to (al * A) / (al / A), which is A
        // squared, so q changes the width but not the peak.
        case 0:
            b0 = 1 + al * A;
            b1 = -2 * cs;
            b2 = 1 - al * A;
            a0 = 1 + al / A;
            a1 = -2 * cs;
            a2 = 1 - al / A;
            break;
        // Types 1 and 7 share the low-shelf formula, so they must give identical curves for equal
        // parameters.
        case 1:
        case 7:
            b0 = A * ((A + 1) - (A - 1) * cs + sq);
            b1 = 2 * A * ((A - 1) - (A + 1) * cs);
            b2 = A * ((A + 1) - (A - 1) * cs - sq);
            a0 = (A + 1) + (A - 1) * cs + sq;
            a1 = -2 * ((A - 1) + (A + 1) * cs);
            a2 = (A + 1) + (A - 1) * cs - sq;
            break;
        // High shelf: the low shelf with the sign of each cs term flipped, which mirrors the
        // response from low to high frequencies.
        case 2:
            b0 = A * ((A + 1) + (A - 1) * cs + sq);
            b1 = -2 * A * ((A - 1) + (A + 1) * cs);
            b2 = A * ((A + 1) + (A - 1) * cs - sq);
            a0 = (A + 1) - (A - 1) * cs + sq;
            a1 = 2 * ((A - 1) - (A + 1) * cs);
            a2 = (A + 1) - (A - 1) * cs - sq;
            break;
        // Low-pass: the b terms and the a terms both sum to 2 - 2 * cs, giving 0 dB at DC, and the
        // gain field has no effect.
        case 3:
            b0 = (1 - cs) / 2;
            b1 = 1 - cs;
            b2 = (1 - cs) / 2;
            a0 = 1 + al;
            a1 = -2 * cs;
            a2 = 1 - al;
            break;
        case 4:
            b0 = (1 + cs) / 2;
            b1 = -(1 + cs);
            b2 = (1 + cs) / 2;
            a0 = 1 + al;
            a1 = -2 * cs;
            a2 = 1 - al;
            break;
        // Notch: the numerator is zero exactly at the centre frequency, so the level there heads
        // for minus infinity and can't be compared with a finite expected value.
        case 5:
            b0 = 1;
            b1 = -2 * cs;
            b2 = 1;
            a0 = 1 + al;
            a1 = -2 * cs;
            a2 = 1 - al;
            break;
        // Band-pass: numerator and denominator are equal at the centre, which puts the peak at 0
        // dB whatever q is.
        default:
            b0 = al;
            b1 = 0;
            b2 = -al;
            a0 = 1 + al;
            a1 = -2 * cs;
            a2 = 1 - al;
            break;
    }

    // This is z to the power -1 at frequency f, so b1 and a1 multiply it once and b2 and a2 twice.
    // Keeping a0 in the denominator makes it unnecessary to normalise the coefficients first.
    const auto z = std::polar (1.0, -2.0 * M_PI * f / fs);
    return 20.0 * std::log10 (std::abs ((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z)));
}

// Pairs an EQ with a display that points at it. A new pair per case keeps selection, handles and
// the dirty flag from leaking from one case into the next.
struct VisualEQTestDisplay
{
    // The expected pixel positions in the tests assume this default size. Changing it moves the
    // plot and breaks them.
    explicit VisualEQTestDisplay (int width = 400, int height = 200)
    {
        display.bands = &eq;
        display.setSize (width, height);
    }

    // Declared before the display so that it is destroyed after it; the display's bands pointer
    // then stays valid for the display's whole life.
    ParametricEQ eq;
    VisualEQComponent display;
};
} // namespace

// Pins the pixel mapping at its ends, in the middle and through round trips, so that a matching
// error in both directions can't hide.
TEST (VisualEQComponent, MapsFrequencyAndGainToThePlot)
{
    VisualEQTestDisplay t;
    visualEQTestSetBands (t.eq, { visualEQTestBand (0, 1000.0f, 0.0f) });
    t.display.updateBandHandlePositions();

    const auto plot = t.display.getPlotArea();
    // The margins are 40 left, 10 top, 10 right and 25 bottom: 400 - 50 = 350 wide and 200 - 35 =
    // 165 high.
    EXPECT_EQ (plot, juce::Rectangle<float> (40.0f, 10.0f, 350.0f, 165.0f));
    EXPECT_FLOAT_EQ (t.display.getFrequencyTable().front(), 20.0f);
    EXPECT_FLOAT_EQ (t.display.getFrequencyTable().back(), 20000.0f);

    ASSERT_EQ (t.display.getHandles().size(), 1u);
    const auto& handle = t.display.getHandles()[0];
    // The axis is logarithmic: log10(1000 / 20) / log10(20000 / 20) = 1.699 / 3, or about 0.5663
    // of the width.
    EXPECT_NEAR ((handle.x - plot.getX()) / plot.getWidth(), 0.566, 0.0005);
    EXPECT_FLOAT_EQ (handle.y, plot.getCentreY());
    EXPECT_FLOAT_EQ (handle.radius, 8.0f);

    struct Case
    {
        float frequency, x;
    };
    // The last two frequencies lie outside 20 Hz to 20 kHz and must land on the nearest edge.
    for (const auto& c :
         { Case{ 20.0f, 40.0f }, Case{ 20000.0f, 390.0f }, Case{ 5.0f, 40.0f }, Case{ 96000.0f, 390.0f } })
        EXPECT_NEAR (t.display.frequencyToX (c.frequency), c.x, 1e-3) << c.frequency;

    // The error is taken relative to f, because a fixed tolerance in Hz would be loose at 20 Hz
    // and too strict at 12 kHz.
    for (auto f : { 20.0f, 63.0f, 1000.0f, 12345.0f })
        EXPECT_NEAR (t.display.xToFrequency (t.display.frequencyToX (f)) / f, 1.0, 1e-4) << f;

    // Gains are not clamped by the mapping.
    for (auto gain : { -24.0f, 0.0f, 7.5f, 24.0f, 40.0f })
        EXPECT_NEAR (t.display.yToGain (t.display.gainToY (gain)), gain, 1e-3) << gain;
    EXPECT_FLOAT_EQ (t.display.gainToY (24.0f), 10.0f);
    EXPECT_FLOAT_EQ (t.display.gainToY (-24.0f), 175.0f);
}

// Each label switch frees one margin: without gain labels the left margin drops from 40 to 10, and
// without frequency labels the bottom one drops from 25 to 10.
TEST (VisualEQComponent, PlotAreaFollowsTheLabelsAndSettings)
{
    struct Case
    {
        bool gainLabels, frequencyLabels;
        int w, h;
        juce::Rectangle<float> plot;
    };
    // In the last case the margins exceed the 30 by 20 component. The size must stop at zero
    // instead of going negative, while the origin stays at 40, 10.
    const Case cases[] = {
        { true, true, 400, 200, { 40, 10, 350, 165 } },  { false, true, 400, 200, { 10, 10, 380, 165 } },
        { true, false, 400, 200, { 40, 10, 350, 180 } }, { false, false, 300, 100, { 10, 10, 280, 80 } },
        { true, true, 30, 20, { 40, 10, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        VisualEQComponent display;
        auto s = display.getSettings();
        s.showGainLabels = c.gainLabels;
        s.showFrequencyLabels = c.frequencyLabels;
        display.setSettings (s);
        display.setSize (c.w, c.h);
        EXPECT_EQ (display.getPlotArea(), c.plot) << c.gainLabels << c.frequencyLabels << c.w;
    }

    // A new range refills the table and asks for a new curve.
    VisualEQTestDisplay t;
    visualEQTestSetBands (t.eq, { visualEQTestBand (0, 1000.0f, 6.0f) });
    // Painting rebuilds the curve and clears the dirty flag. Without this step the later check
    // could pass on a flag that was set from the start.
    t.display.createComponentSnapshot (t.display.getLocalBounds());
    EXPECT_FALSE (t.display.curveDirty);
    auto s = t.display.getSettings();
    s.minFrequency = 100.0f;
    s.maxFrequency = 10000.0f;
    t.display.setSettings (s);
    EXPECT_TRUE (t.display.curveDirty);
    EXPECT_FLOAT_EQ (t.display.getFrequencyTable().front(), 100.0f);
    EXPECT_FLOAT_EQ (t.display.getFrequencyTable().back(), 10000.0f);
    // The table is spaced logarithmically over 511 steps. Index 255 is half a step below the
    // geometric middle of 1000 Hz, so about 995.5 Hz is expected.
    EXPECT_NEAR (t.display.getFrequencyTable()[255], 1000.0f * std::pow (100.0f, -0.5f / 511.0f), 0.05f);
}

// Tests in two stages: single bands against levels known without the biquad formulas, then a full
// band list against the reference function.
TEST (VisualEQComponent, CurveOfEveryBandTypeIsTheCookbookResponse)
{
    // Known points of the cookbook shapes, independent of the formulas.
    struct Anchor
    {
        int type;
        double frequency, expectedDb, tolerance;
    };
    // Each row uses a band at 1000 Hz with 6 dB and q 0.7. At its corner a low-pass or high-pass
    // has a magnitude equal to q, here about -3.1 dB. The last two rows have zero tolerance: an
    // unknown type must add exactly nothing.
    const Anchor anchors[] = {
        { 0, 1000.0, 6.0, 1e-6 }, // bell: full gain at the centre
        { 1, 10.0, 6.0, 0.05 },
        { 7, 10.0, 6.0, 0.05 },                       // low shelf: full gain far below
        { 2, 21000.0, 6.0, 0.1 },                     // high shelf: full gain far above
        { 3, 1000.0, 20.0 * std::log10 (0.7), 1e-3 }, // low-pass: Q at the corner
        { 4, 1000.0, 20.0 * std::log10 (0.7), 1e-3 }, // high-pass: likewise
        { 6, 1000.0, 0.0, 1e-6 },                     // band-pass: 0 dB peak
        { 8, 1000.0, 0.0, 0.0 },
        { -1, 1000.0, 0.0, 0.0 }, // unknown types are flat
    };

    for (const auto& a : anchors)
    {
        ParametricEQ eq;
        visualEQTestSetBands (eq, { visualEQTestBand (a.type, 1000.0f, 6.0f) });
        EXPECT_NEAR (VisualEQComponent::getMagnitudeAt (eq, a.frequency), a.expectedDb, a.tolerance)
            << a.type;
    }

    ParametricEQ notch;
    visualEQTestSetBands (notch, { visualEQTestBand (5, 1000.0f, 0.0f) });
    // The depth at the exact centre depends on rounding, so only an upper bound is checked.
    EXPECT_LT (VisualEQComponent::getMagnitudeAt (notch, 1000.0), -100.0);

    // The drawn curve is the sum of every band's cookbook response, at each band's own rate.
    for (auto rate : { 44100.0, 48000.0 })
    {
        // Covers types 0 to 7, plus a disabled 12 dB bell that would visibly raise the sum around
        // 600 Hz if it were counted.
        const std::initializer_list<EQBandParameters> bands = {
            visualEQTestBand (0, 250.0f, 5.0f, 2.0f),
            visualEQTestBand (1, 80.0f, -4.0f),
            visualEQTestBand (2, 8000.0f, 3.0f),
            visualEQTestBand (3, 15000.0f, 0.0f, 0.9f),
            visualEQTestBand (4, 30.0f, 0.0f),
            visualEQTestBand (5, 3000.0f, 0.0f, 4.0f),
            visualEQTestBand (6, 1200.0f, 0.0f, 0.3f),
            visualEQTestBand (7, 500.0f, 2.0f),
            visualEQTestBand (0, 600.0f, 12.0f, 1.0f, false),
        };

        VisualEQTestDisplay t;
        visualEQTestSetBands (t.eq, bands, rate);
        // The snapshot makes the component paint, which fills the magnitude table read below.
        t.display.createComponentSnapshot (t.display.getLocalBounds());

        // A step of 7 keeps the loop short and still reaches both ends, since 511 is 73 times 7.
        for (int i = 0; i < VisualEQComponent::numTablePoints; i += 7)
        {
            const double f = t.display.getFrequencyTable()[(size_t) i];
            auto expected = 0.0;

            // The bands act in series, so their linear responses multiply and their decibel values
            // add.
            for (const auto& band : bands)
                expected += visualEQCookbookDb (band, rate, f);

            ASSERT_NEAR (t.display.getMagnitudeTable()[(size_t) i], expected, 1e-3) << rate << " Hz at " << f;
        }

        // The disabled band still has its handle.
        t.display.updateBandHandlePositions();
        EXPECT_EQ (t.display.getHandles().size(), bands.size());
    }
}

// Follows one whole gesture of press, drag and release, checking the callback's copy of the band,
// the EQ itself and the handles.
TEST (VisualEQComponent, DragsStopAtTheRangesAndKeepTheOtherFields)
{
    struct Case
    {
        juce::Point<float> to;
        float frequency, gain;
    };
    // The first two targets lie far outside the component and must stop at opposite corners of the
    // ranges. The third is the plot's own point for 1000 Hz and 0 dB.
    const Case cases[] = {
        { { -500.0f, -500.0f }, 20.0f, 24.0f },
        { { 5000.0f, 5000.0f }, 20000.0f, -24.0f },
        { { 40.0f + 350.0f * 0.5663f, 92.5f }, 1000.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        VisualEQTestDisplay t;
        visualEQTestSetBands (
            t.eq, { visualEQTestBand (6, 200.0f, 3.0f, 2.5f), visualEQTestBand (0, 5000.0f, -6.0f) });
        t.display.updateBandHandlePositions();
        // A copy taken before the drag, so it still holds the old position when the second handle
        // is compared with it.
        const auto other = t.display.getHandles()[1];

        int changedIndex = -1, selected = -1;
        EQBandParameters changed;
        // The callback only records what it receives. The changed values found in the EQ further
        // down must therefore have been written by the component.
        t.display.onBandChanged = [&] (int index, EQBandParameters p)
        {
            changedIndex = index;
            changed = p;
        };
        t.display.onBandSelected = [&] (int index) { selected = index; };

        // The press lands 3 pixels beside the handle's centre. The band must still go to the
        // pointer itself: keeping that offset would shift the frequency by about 6 percent, well
        // over the 0.1 percent allowed.
        const juce::Point<float> start (t.display.getHandles()[0].x + 3.0f, t.display.getHandles()[0].y);
        t.display.mouseDown (pressAt (t.display, start));
        EXPECT_EQ (selected, 0);
        t.display.mouseDrag (mouseEvent (t.display, c.to, start));

        EXPECT_EQ (changedIndex, 0);
        EXPECT_NEAR (changed.frequency, c.frequency, c.frequency * 1e-3);
        EXPECT_NEAR (changed.gain, c.gain, 1e-3);
        EXPECT_EQ (changed.type, 6);
        EXPECT_FLOAT_EQ (changed.q, 2.5f);
        EXPECT_TRUE (changed.enabled);
        EXPECT_NEAR (t.eq.getBand (0).parameters.frequency, c.frequency, c.frequency * 1e-3);
        EXPECT_NEAR (t.eq.getBand (0).parameters.gain, c.gain, 1e-3);

        const auto& moved = t.display.getHandles()[0];
        // A stopped handle can lie exactly on the right or bottom edge, which Rectangle::contains
        // excludes, so the area is widened slightly.
        EXPECT_TRUE (t.display.getPlotArea().expanded (0.01f).contains (moved.x, moved.y));
        EXPECT_TRUE (moved.dragging);
        EXPECT_EQ (t.display.getHandles()[1].x, other.x);
        EXPECT_TRUE (t.display.curveDirty);

        // Releasing ends the drag but keeps the selection.
        t.display.mouseUp (mouseEvent (t.display, c.to, start));
        EXPECT_FALSE (t.display.getHandles()[0].dragging);
        EXPECT_EQ (t.display.getSelectedHandle(), 0);
    }
}

// Runs its steps on one display, so each part starts from the hover and selection state left by
// the one before.
TEST (VisualEQComponent, PressHoverAndDoubleClickRules)
{
    VisualEQTestDisplay t;
    visualEQTestSetBands (t.eq, { visualEQTestBand (0, 1000.0f, 0.0f) });
    t.display.updateBandHandlePositions();
    const juce::Point<float> centre (t.display.getHandles()[0].x, t.display.getHandles()[0].y);

    struct Case
    {
        float offset;
        int hovered;
    };
    // The hit distance lies between 11.9 and 12.5 pixels, wider than the handle's radius of 8, so
    // a near miss still catches it.
    for (const auto& c : { Case{ 0.0f, 0 }, Case{ 11.9f, 0 }, Case{ 12.5f, -1 } })
    {
        t.display.mouseMove (pressAt (t.display, centre + juce::Point<float> (c.offset, 0.0f)));
        EXPECT_EQ (t.display.getHoveredHandle(), c.hovered) << c.offset;
        EXPECT_EQ (t.display.getHandles()[0].hovered, c.hovered == 0);
    }

    // Hovers first, so that the exit has a state to clear.
    t.display.mouseMove (pressAt (t.display, centre));
    t.display.mouseExit (pressAt (t.display, centre));
    EXPECT_EQ (t.display.getHoveredHandle(), -1);
    EXPECT_FALSE (t.display.getHandles()[0].hovered);

    // A miss deselects; a drag without a selection changes nothing.
    t.display.mouseDown (pressAt (t.display, centre));
    // The point is inside the plot but far from the handle near 238, 92.5. The press before it
    // selected the handle, so -1 here proves a real deselection.
    t.display.mouseDown (pressAt (t.display, { 60.0f, 20.0f }));
    EXPECT_EQ (t.display.getSelectedHandle(), -1);
    bool changed = false;
    t.display.onBandChanged = [&] (int, EQBandParameters) { changed = true; };
    t.display.mouseDrag (mouseEvent (t.display, juce::Point<float> (100.0f, 100.0f), { 60.0f, 20.0f }));
    EXPECT_FALSE (changed);

    // A double click outside the plot is passed on unclamped.
    juce::Point<float> requested;
    t.display.onAddBandRequested = [&] (juce::Point<float> p) { requested = p; };
    // The point is left of the plot and below it. On the plot's scales it stands for roughly 9.4
    // Hz and -30.7 dB; x carries the frequency and y the gain.
    t.display.mouseDoubleClick (pressAt (t.display, { 2.0f, 198.0f }));
    EXPECT_LT (requested.x, 20.0f);
    EXPECT_LT (requested.y, -24.0f);
}

// Calls the timer callback by hand to check the step size, the animation switch and the wrap at a
// full turn.
TEST (VisualEQComponent, TimerAdvancesTheGlowPhase)
{
    struct Case
    {
        bool animations;
        float speed;
        int ticks;
        float phase;
    };
    // Each tick adds 0.05 times the speed: ten ticks at speed 1 give 0.5. At speed 20 a tick adds
    // 1, so seven ticks pass two pi and must wrap to about 0.717.
    for (const auto& c : { Case{ true, 1.0f, 10, 0.5f }, Case{ false, 1.0f, 10, 0.0f },
                           Case{ true, 20.0f, 7, 7.0f - juce::MathConstants<float>::twoPi } })
    {
        VisualEQComponent display;
        // Stops the real timer so that the ticks made in the loop are the only ones counted.
        display.stopTimer();
        auto s = display.getSettings();
        s.enableAnimations = c.animations;
        s.animationSpeed = c.speed;
        display.setSettings (s);

        for (int i = 0; i < c.ticks; ++i)
            display.timerCallback();

        EXPECT_NEAR (display.getAnimationPhase(), c.phase, 1e-4) << c.animations << c.speed;
    }
}

// Reads one pixel that belongs to the parametric handle and one that belongs to a graphic EQ bar,
// then checks which of them each mode paints.
TEST (VisualEQComponent, DisplayModesDrawCurveBarsOrBoth)
{
    Kavrino::DSP::GraphicEQ graphic;
    graphic.prepare (44100.0, 512);
    graphic.setLayout (0);
    Kavrino::DSP::GraphicEQ::GainList gains;
    // Raises just the band at 1000 Hz to 12 dB. The exact float comparison relies on the layout
    // listing that frequency as precisely 1000.
    for (int i = 0; i < 10; ++i)
        gains.add (graphic.getBandValues()[i].frequency == 1000.0f ? 12.0f : 0.0f);
    graphic.setGains (gains);

    const auto background = VisualEQDisplaySettings().backgroundColour;
    struct Case
    {
        int mode;
        bool handleDrawn, barDrawn;
    };

    for (const auto& c : { Case{ 0, true, false }, Case{ 1, false, true }, Case{ 2, true, true } })
    {
        VisualEQTestDisplay t;
        t.display.graphicBands = &graphic;
        auto s = t.display.getSettings();
        s.displayMode = c.mode;
        // A spectrum could colour the tested pixels too, so it is turned off.
        s.showSpectrum = false;
        t.display.setSettings (s);
        // A narrow bell at 100 Hz has almost no gain left at 1000 Hz, so its curve stays away from
        // the bar's pixel at 9 dB.
        visualEQTestSetBands (t.eq, { visualEQTestBand (0, 100.0f, 12.0f, 4.0f) });
        t.display.updateBandHandlePositions();

        const auto image = snapshot (t.display);
        const auto handle =
            image.getPixelAt ((int) t.display.frequencyToX (100.0f), (int) t.display.gainToY (12.0f));
        // 9 dB is below the top of the 12 dB bar, and 3 pixels sideways avoids the vertical grid
        // line at 1000 Hz.
        const auto bar = image.getPixelAt ((int) t.display.frequencyToX (1000.0f) + 3,
                                           (int) t.display.gainToY (9.0f)); // off the 6 dB grid

        EXPECT_EQ (handle == juce::Colours::white, c.handleDrawn) << c.mode;
        EXPECT_EQ (bar != background, c.barDrawn) << c.mode;
        EXPECT_EQ (t.display.getHandles().size(), 1u); // the handle list stays in mode 1 too
    }
}

// Feeds a steady 1200 Hz tone into a tap with history, then compares a pixel at the tone's
// frequency with one at a silent frequency.
TEST (VisualEQComponent, SpectrogramShowsAFedTap)
{
    Kavrino::DSP::EffectsSpectrumTap tap;
    tap.prepare (44100.0);
    tap.setHistoryEnabled (true, 16);
    juce::AudioBuffer<float> block (2, 512);

    // 160 blocks of 512 samples make about 1.9 seconds of audio. The sample index runs on across
    // blocks, so no phase jump spreads energy into the bin that must stay black.
    for (int n = 0; n < 40 * 4; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                block.setSample (ch, i,
                                 std::sin (2.0f * juce::MathConstants<float>::pi * 1200.0f *
                                           (float) (n * 512 + i) / 44100.0f));
        tap.push (block);
    }

    ASSERT_TRUE (tap.isHistoryEnabled());
    const auto background = VisualEQDisplaySettings().backgroundColour;

    for (auto on : { false, true })
    {
        VisualEQComponent display;
        display.postEQAnalyser = &tap;
        auto s = display.getSettings();
        s.showSpectrum = false;
        s.showSpectrogram = on;
        // Full opacity keeps the background from mixing into the brightness limits checked below.
        s.spectrogramOpacity = 1.0f;
        // Bar mode leaves out the curve and handles, and no graphic EQ is attached, so nothing but
        // the spectrogram should change these pixels.
        s.displayMode = 1;
        display.setSettings (s);
        display.setSize (400, 200);

        const auto image = snapshot (display);
        // Three pixels below the centre avoids the 0 dB grid line.
        const auto y = (int) display.getPlotArea().getCentreY() + 3;
        const auto tone = image.getPixelAt ((int) display.frequencyToX (1200.0f), y);
        const auto quiet = image.getPixelAt ((int) display.frequencyToX (8000.0f) + 2, y);

        if (on)
        {
            EXPECT_GT (tone.getBrightness(), 0.5f);   // a loud bin is bright
            EXPECT_LT (quiet.getBrightness(), 0.05f); // a silent one is black
        }
        else
        {
            EXPECT_EQ (tone, background);
        }
    }
}

// A spectrum is drawn when the main switch is on, its own pre or post switch is on, and an
// analyser is attached on that same side.
TEST (VisualEQComponent, SpectraFollowTheirSwitchesAndAnalysers)
{
    Kavrino::DSP::EffectsSpectrumTap tap;
    tap.prepare (44100.0);
    juce::AudioBuffer<float> block (1, 2048);

    // Each block repeats the same samples, so the phase jumps between blocks. That is acceptable
    // here because just the strong level under the tone is read.
    for (int n = 0; n < 20; ++n)
    {
        for (int i = 0; i < 2048; ++i)
            block.setSample (
                0, i, std::sin (2.0f * juce::MathConstants<float>::pi * 1200.0f * (float) i / 44100.0f));
        tap.push (block);
    }

    struct Case
    {
        bool spectrum, pre, post;
        bool tapIsPost;
        bool drawn;
    };
    // The third and fifth rows are the telling ones: an analyser without its switch, and a switch
    // without its analyser, both draw nothing.
    const Case cases[] = {
        { true, false, true, true, true },   { false, false, true, true, false },
        { true, false, false, true, false }, { true, true, false, false, true },
        { true, false, true, false, false }, // no post analyser
    };

    const auto background = VisualEQDisplaySettings().backgroundColour;

    for (const auto& c : cases)
    {
        VisualEQComponent display;
        (c.tapIsPost ? display.postEQAnalyser : display.preEQAnalyser) = &tap;
        auto s = display.getSettings();
        s.displayMode = 1;
        s.showSpectrum = c.spectrum;
        s.showPreEQ = c.pre;
        s.showPostEQ = c.post;
        display.setSettings (s);
        display.setSize (400, 200);

        // Under the tone's peak, off the grid lines: the spectrum's fill.
        const auto pixel = snapshot (display).getPixelAt ((int) display.frequencyToX (1200.0f), 170);
        EXPECT_EQ (pixel != background, c.drawn) << c.spectrum << c.pre << c.post << c.tapIsPost;
    }
}

//==============================================================================
using Kavrino::GUI::VisualEQGeometry;

// Gain lines start at the minimum and rise in steps of 6 dB, while frequency lines come from a
// fixed list cut to the range.
TEST (VisualEQGeometry, GridLinesFollowTheRanges)
{
    struct GainCase
    {
        float minGain, maxGain;
        std::vector<float> lines;
    };
    // For -10 to 10 the lines are -10, -4, 2 and 8, as 14 would pass the top. The range from -0.3
    // to 5.7 is one full step that float rounding may make slightly short, so the count needs a
    // small tolerance. NaN must give no lines.
    const GainCase gainCases[] = {
        { -24.0f, 24.0f, { -24.0f, -18.0f, -12.0f, -6.0f, 0.0f, 6.0f, 12.0f, 18.0f, 24.0f } },
        { -10.0f, 10.0f, { -10.0f, -4.0f, 2.0f, 8.0f } }, // never above the top
        { -0.3f, 5.7f, { -0.3f, 5.7f } },                 // a line on the top despite rounding
        { 3.0f, 3.0f, { 3.0f } },
        { 5.0f, -5.0f, {} }, // an inverted range draws none
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, {} },
    };

    for (const auto& c : gainCases)
    {
        VisualEQDisplaySettings s;
        s.minGain = c.minGain;
        s.maxGain = c.maxGain;
        std::vector<float> lines;

        for (int i = 0; i < VisualEQGeometry::getNumGainLines (s); ++i)
            lines.push_back (VisualEQGeometry::getGainLine (s, i));

        ASSERT_EQ (lines.size(), c.lines.size()) << c.minGain << " .. " << c.maxGain;

        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NEAR (lines[i], c.lines[i], 1e-4f) << c.minGain << " .. " << c.maxGain;
    }

    // A range of thousands of dB does not run away.
    VisualEQDisplaySettings wide;
    // The maximum keeps its default, so steps of 6 dB would ask for well over a hundred million
    // lines without the cap.
    wide.minGain = -1.0e9f;
    EXPECT_EQ (VisualEQGeometry::getNumGainLines (wide), VisualEQGeometry::maxGainLines);

    struct FrequencyCase
    {
        float minFrequency, maxFrequency;
        std::vector<float> lines;
    };
    // A listed frequency equal to either end is included, as 100 and 10000 show. The first range
    // still starts at 50, because 20 Hz is not in the list.
    const FrequencyCase frequencyCases[] = {
        { 20.0f, 20000.0f, { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 } },
        { 20.0f, 19999.0f, { 50, 100, 200, 500, 1000, 2000, 5000, 10000 } }, // 20 kHz needs the top
        { 100.0f, 10000.0f, { 100, 200, 500, 1000, 2000, 5000, 10000 } },    // the ends included
        { 600.0f, 900.0f, {} },
    };

    for (const auto& c : frequencyCases)
    {
        VisualEQDisplaySettings s;
        s.minFrequency = c.minFrequency;
        s.maxFrequency = c.maxFrequency;
        // Sized for the whole list, so any range fits. Only the first n entries are filled, and
        // the comparison stops there.
        std::array<float, VisualEQGeometry::gridFrequencies.size()> out{};
        const auto n = VisualEQGeometry::getGridFrequencies (s, out);
        EXPECT_EQ (std::vector<float> (out.begin(), out.begin() + n), c.lines) << c.maxFrequency;
    }
}

// Checks the mappings without a component, including the conversions to normalised and device
// coordinates.
TEST (VisualEQGeometry, PlotMappingsAndDeviceCoordinates)
{
    const VisualEQDisplaySettings s;

    // The plot inside bounds that do not start at the origin.
    const auto plot = VisualEQGeometry::getPlotArea ({ 5.0f, 7.0f, 400.0f, 200.0f }, s);
    EXPECT_EQ (plot, juce::Rectangle<float> (45.0f, 17.0f, 350.0f, 165.0f));

    // Bands outside the range sit on the plot's edges; levels outside it leave the plot.
    EXPECT_FLOAT_EQ (VisualEQGeometry::frequencyToX (s, plot, 1.0f), plot.getX());
    EXPECT_FLOAT_EQ (VisualEQGeometry::frequencyToX (s, plot, 1.0e6f), plot.getRight());
    // 48 dB is 24 dB above the top of a 48 dB range, which puts it half a plot height above the
    // plot.
    EXPECT_FLOAT_EQ (VisualEQGeometry::gainToY (s, plot, 48.0f), plot.getY() - plot.getHeight() / 2.0f);
    EXPECT_FLOAT_EQ (VisualEQGeometry::gainToY (s, plot, -48.0f), plot.getBottom() + plot.getHeight() / 2.0f);

    struct Case
    {
        float pixels, size, normalisedX, normalisedY;
    };
    // x maps 0 to size onto -1 to 1 and y runs the opposite way: 100 of 400 gives -0.5 and 0.5.
    // Pixels outside the size are not clamped, so -40 gives -1.2.
    for (const auto& c : { Case{ 0.0f, 400.0f, -1.0f, 1.0f }, Case{ 400.0f, 400.0f, 1.0f, -1.0f },
                           Case{ 100.0f, 400.0f, -0.5f, 0.5f }, Case{ -40.0f, 400.0f, -1.2f, 1.2f } })
    {
        EXPECT_FLOAT_EQ (VisualEQGeometry::toNormalisedX (c.pixels, c.size), c.normalisedX) << c.pixels;
        EXPECT_FLOAT_EQ (VisualEQGeometry::toNormalisedY (c.pixels, c.size), c.normalisedY) << c.pixels;
    }

    // The sweep spans 20 Hz to 20 kHz whatever the range.
    EXPECT_FLOAT_EQ (VisualEQGeometry::getSweepFrequency (0), 20.0f);
    EXPECT_NEAR (VisualEQGeometry::getSweepFrequency (511), 20000.0f, 0.01f);
    // Equal ratios between neighbours mean logarithmic spacing: 511 steps cover a factor of 1000,
    // about 1.0136 each.
    EXPECT_NEAR (VisualEQGeometry::getSweepFrequency (511) / VisualEQGeometry::getSweepFrequency (510),
                 std::pow (1000.0, 1.0 / 511.0), 1e-5);

    // Frames below a device pixel draw nothing.
    struct SizeCase
    {
        int w, h;
        double scale;
        juce::Point<int> size;
    };
    // Sizes are cut down, not rounded: 401 * 1.5 = 601.5 becomes 601, and a width of 0.5 becomes
    // 0.
    for (const auto& c : { SizeCase{ 400, 200, 1.0, { 400, 200 } }, SizeCase{ 401, 201, 1.5, { 601, 301 } },
                           SizeCase{ 1, 50, 0.5, { 0, 25 } }, SizeCase{ 0, 50, 2.0, { 0, 100 } } })
        EXPECT_EQ (VisualEQGeometry::getRenderSize (c.w, c.h, c.scale), c.size) << c.w << " at " << c.scale;
}

// Covers interpolation between two bins, the hold at the last bin and the inputs that must fall
// back to the floor level.
TEST (VisualEQGeometry, SpectrumInterpolatesBetweenBins)
{
    // FFT size 8 at a rate of 8 Hz: bin position = frequency; four bins.
    const float levels[] = { -10.0f, -20.0f, -30.0f, -40.0f };
    constexpr auto floorDb = -100.0f;

    struct Case
    {
        int fftSize;
        double rate;
        float frequency, expected;
    };
    // The bin position is frequency * fftSize / rate, with fftSize / 2 bins. At 1.5 the result is
    // halfway from -20 to -30. The 1.0e30 row needs its range check before any conversion to an
    // integer, which would overflow. The size 16 row implies eight bins while levels holds four,
    // so its frequency must stay low enough to read the first ones.
    const Case cases[] = {
        { 8, 8.0, 0.0f, -10.0f },
        { 8, 8.0, 1.5f, -25.0f }, // half way between bins 1 and 2
        { 8, 8.0, 0.25f, -12.5f },
        { 8, 8.0, 2.75f, -37.5f },   // the last pair that interpolates
        { 8, 8.0, 3.0f, -40.0f },    // from the last bin up: its level
        { 8, 8.0, 1.0e30f, -40.0f }, // far past the bins
        { 8, 8.0, -2.0f, floorDb },  // below bin 0
        { 8, 8.0, std::numeric_limits<float>::quiet_NaN(), floorDb },
        { 1, 8.0, 1.0f, floorDb },  // no bins
        { 8, 0.0, 1.0f, floorDb },  // no rate
        { 4, 8.0, 2.0f, -20.0f },   // two bins: from bin 1 up
        { 16, 8.0, 0.25f, -15.0f }, // bin position twice the frequency
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (
            VisualEQGeometry::interpolateSpectrum (levels, c.fftSize, c.rate, floorDb, c.frequency),
            c.expected)
            << c.fftSize << " at " << c.rate << ": " << c.frequency;

    // A missing level array gives the floor, even with a valid size, rate and frequency.
    EXPECT_FLOAT_EQ (VisualEQGeometry::interpolateSpectrum (nullptr, 8, 8.0, floorDb, 1.0f), floorDb);
}
