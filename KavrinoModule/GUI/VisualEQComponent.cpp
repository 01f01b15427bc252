/*
 * Draws an equaliser's response, graphic bars and live spectra, and turns mouse drags into band
 * edits. The geometry functions map between hertz, decibels and pixels from the settings and plot
 * rectangle passed in, so painting and mouse handling share one mapping. resized() computes
 * plotArea before the handles are placed from it. A drag writes frequency and gain to the EQ and
 * sets curveDirty, and the next paint that shows the parametric curve recalculates curvePath from
 * biquad formulas. Analyser levels are pulled during painting, which a timer requests while a
 * spectrum or spectrogram is shown. frequencyTable is common to the curve, spectra and
 * spectrogram, so it has to be refilled when the frequency range changes.
 */
#include "VisualEQComponent.h"

#include <cmath>
#include <complex>

namespace Kavrino::GUI
{
namespace
{
using Coefficients = std::array<double, 6>; // b0, b1, b2, a0, a1, a2

// The cookbook biquads; the display computes its own curve rather than reading the engine's stages.
Coefficients visualEQCoefficients (const Kavrino::DSP::EQBandParameters& band, double sampleRate) noexcept
{
    // A is the square root of the linear gain, because the peak and shelf formulas apply it twice.
    // At +12 dB, A is about 1.995, and the peak's centre reaches A * A = 3.98, which is 12 dB
    // again.
    const auto A = std::pow (10.0, band.gain / 40.0);
    const auto w0 = juce::MathConstants<double>::twoPi * band.frequency / sampleRate;
    const auto cosW = std::cos (w0);
    // The lower limit of 0.1 on q keeps a zero or negative q from dividing by zero or turning the
    // bandwidth negative.
    const auto alpha = std::sin (w0) / (2.0 * std::max ((double) band.q, 0.1));
    const auto sqrtA2Alpha = 2.0 * std::sqrt (A) * alpha;

    // Start from a pass-through filter, so a type without a case below draws as a flat 0 dB line.
    Coefficients c{ 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };

    switch (band.type)
    {
        // Peak: at the centre frequency the response reduces to (alpha * A) / (alpha / A) = A * A,
        // the full band gain, and it returns to 0 dB at both ends of the spectrum.
        case 0:
            c = {
                1.0 + alpha * A, -2.0 * cosW, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cosW, 1.0 - alpha / A
            };
            break;
        // Types 1 and 7 share the low shelf, which reaches A * A at 0 Hz and falls back to 0 dB
        // towards half the sample rate.
        case 1:
        case 7:
            c = { A * ((A + 1.0) - (A - 1.0) * cosW + sqrtA2Alpha),
                  2.0 * A * ((A - 1.0) - (A + 1.0) * cosW),
                  A * ((A + 1.0) - (A - 1.0) * cosW - sqrtA2Alpha),
                  (A + 1.0) + (A - 1.0) * cosW + sqrtA2Alpha,
                  -2.0 * ((A - 1.0) + (A + 1.0) * cosW),
                  (A + 1.0) + (A - 1.0) * cosW - sqrtA2Alpha };
            break;
        // High shelf: the low shelf mirrored, with the signs of the cosine terms swapped, so the
        // full gain is reached at the top end and 0 Hz stays at 0 dB.
        case 2:
            c = { A * ((A + 1.0) + (A - 1.0) * cosW + sqrtA2Alpha),
                  -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW),
                  A * ((A + 1.0) + (A - 1.0) * cosW - sqrtA2Alpha),
                  (A + 1.0) - (A - 1.0) * cosW + sqrtA2Alpha,
                  2.0 * ((A - 1.0) - (A + 1.0) * cosW),
                  (A + 1.0) - (A - 1.0) * cosW - sqrtA2Alpha };
            break;
        // Low-pass. From here to type 6 the formulas leave A out, so a band's gain moves its
        // handle but not its curve.
        case 3:
            c = { (1.0 - cosW) / 2.0, 1.0 - cosW, (1.0 - cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha };
            break;
        // High-pass: the numerator sums to zero at 0 Hz, which blocks it completely.
        case 4:
            c = {
                (1.0 + cosW) / 2.0, -(1.0 + cosW), (1.0 + cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha
            };
            break;
        // Notch: the numerator is zero exactly at the centre frequency, which is one reason the
        // decibel conversion needs a floor.
        case 5:
            c = { 1.0, -2.0 * cosW, 1.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha };
            break;
        // Band-pass whose peak stays at 0 dB whatever q is, since numerator and denominator both
        // reduce to alpha at the centre.
        case 6:
            c = { alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha };
            break;
        default:
            break;
    }

    if (c[3] != 0.0)
    {
        // Copied out first because the loop also overwrites c[3]; dividing by c[3] itself would
        // leave the last two values unscaled.
        const auto a0 = c[3];

        for (auto& value : c)
            value /= a0;
    }

    return c;
}

std::complex<double> visualEQBandResponse (const Kavrino::DSP::EQBandParameters& band, double sampleRate,
                                           double frequency) noexcept
{
    // A disabled band must be neutral in the product over all bands, so its response is 1, or 0
    // dB.
    if (! band.enabled)
        return { 1.0, 0.0 };

    const auto c = visualEQCoefficients (band, sampleRate);
    // Evaluates the transfer function on the unit circle: z1 is a delay of one sample at this
    // frequency, z2 a delay of two. The sample rate must not be zero. The result stays complex so
    // that responses of several bands can be multiplied before the magnitude is taken.
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto z1 = 1.0 / std::complex<double> (std::cos (w), std::sin (w));
    const auto z2 = z1 * z1;
    return (c[0] + c[1] * z1 + c[2] * z2) / (c[3] + c[4] * z1 + c[5] * z2);
}

double visualEQToDecibels (std::complex<double> h) noexcept
{
    // The floor of 1e-10 limits the result to -200 dB, so a complete null never becomes minus
    // infinity and breaks the path coordinates.
    return 20.0 * std::log10 (std::max (std::abs (h), 1e-10));
}

const Kavrino::DSP::EQBandParameters& visualEQItemOrEmpty (const Kavrino::DSP::ParametricEQ& eq,
                                                           int index) noexcept
{
    // Static, so the returned reference stays valid after the call. A negative or too large index
    // yields these default parameters instead of an out-of-range access.
    static const Kavrino::DSP::EQBandParameters empty;
    return juce::isPositiveAndBelow (index, eq.getNumBands()) ? eq.getBand (index).parameters : empty;
}

juce::Colour spectrogramColour (float value, float minGain, float maxGain, float alpha) noexcept
{
    // Maps the level to a position t in the display's gain range, which therefore must not be
    // empty. With a range of -24 to +24 dB, a level of 0 dB gives t = 0.5 and hue 0.33, a green.
    // Levels under the range are black, the lowest quarter fades up from black to blue, and the
    // hue then runs down to red, which is held from t = 0.75 upwards.
    const auto t = (value - minGain) / (maxGain - minGain);

    if (t < 0.0f)
        return juce::Colour::fromHSV (0.66f, 1.0f, 0.0f, alpha);
    if (t < 0.25f)
        return juce::Colour::fromHSV (0.66f, 1.0f, 4.0f * t, alpha);
    if (t < 0.5f)
        return juce::Colour::fromHSV (0.5f - (t - 0.25f) * 0.66f, 1.0f, 1.0f, alpha);
    if (t < 0.75f)
        return juce::Colour::fromHSV (0.33f - (t - 0.5f) * 1.32f, 1.0f, 1.0f, alpha);
    return juce::Colour::fromHSV (0.0f, 1.0f, 1.0f, alpha);
}
} // namespace

//==============================================================================
juce::Rectangle<float> VisualEQGeometry::getPlotArea (juce::Rectangle<float> bounds,
                                                      const VisualEQDisplaySettings& settings) noexcept
{
    // Leaves margins for the labels that are switched on. A 400 x 300 component with both kinds of
    // label gets left 40, top 10, width 350 and height 265. The nested limits keep width and
    // height at zero or more when the component is smaller than its margins.
    const auto left = bounds.getX() + (settings.showGainLabels ? 40.0f : 10.0f);
    const auto top = bounds.getY() + 10.0f;
    const auto width = std::max (0.0f, std::max (0.0f, bounds.getRight() - left) - 10.0f);
    const auto height = std::max (0.0f, std::max (0.0f, bounds.getBottom() - top) -
                                            (settings.showFrequencyLabels ? 25.0f : 10.0f));
    return { left, top, width, height };
}

float VisualEQGeometry::frequencyToX (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                                      float frequency) noexcept
{
    // Logarithmic axis, so each octave takes the same width: with a range of 20 to 20000 Hz, 200
    // Hz lands a third of the way across. The minimum must be above zero and below the maximum.
    // Frequencies outside the range are held at the nearest edge.
    const auto lo = std::log10 (settings.minFrequency);
    const auto hi = std::log10 (settings.maxFrequency);
    const auto f = juce::jlimit (settings.minFrequency, settings.maxFrequency, frequency);
    return plot.getX() + plot.getWidth() * (std::log10 (f) - lo) / (hi - lo);
}

float VisualEQGeometry::gainToY (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                                 float gain) noexcept
{
    // Linear in decibels and measured up from the bottom, because y grows downwards. Unlike the
    // frequency, the gain isn't limited, so a value outside the range gives a y outside the plot.
    return plot.getBottom() -
           (gain - settings.minGain) / (settings.maxGain - settings.minGain) * plot.getHeight();
}

float VisualEQGeometry::xToFrequency (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                                      float x) noexcept
{
    // Inverse of frequencyToX() within the range, but without its limit: an x outside the plot
    // gives a frequency outside the range. In a range of 20 to 20000 Hz the middle of the plot is
    // about 632 Hz. A plot without width returns the minimum frequency rather than dividing by
    // zero.
    const auto lo = std::log10 (settings.minFrequency);
    const auto hi = std::log10 (settings.maxFrequency);
    const auto proportion = plot.getWidth() > 0.0f ? (x - plot.getX()) / plot.getWidth() : 0.0f;
    return std::pow (10.0f, lo + (hi - lo) * proportion);
}

float VisualEQGeometry::yToGain (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                                 float y) noexcept
{
    // Inverse of gainToY(), also unlimited. A plot without height returns minGain.
    const auto proportion = plot.getHeight() > 0.0f ? (plot.getBottom() - y) / plot.getHeight() : 0.0f;
    return settings.minGain + proportion * (settings.maxGain - settings.minGain);
}

float VisualEQGeometry::toNormalisedX (float x, float componentWidth) noexcept
{
    // Maps 0 to the component's width onto -1 to +1; a component without width counts as the left
    // edge.
    return componentWidth > 0.0f ? x / componentWidth * 2.0f - 1.0f : -1.0f;
}

float VisualEQGeometry::toNormalisedY (float y, float componentHeight) noexcept
{
    // Maps the top edge to +1 and the bottom edge to -1, so the vertical direction flips; a
    // component without height counts as the top edge.
    return componentHeight > 0.0f ? 1.0f - y / componentHeight * 2.0f : 1.0f;
}

int VisualEQGeometry::getGridFrequencies (const VisualEQDisplaySettings& settings,
                                          std::array<float, gridFrequencies.size()>& out) noexcept
{
    int count = 0;

    // Packs the frequencies within the range, both limits included, at the front of out in their
    // original order. The array is as long as the source list, so it can't overflow, and only the
    // first count entries are written.
    for (auto f : gridFrequencies)
        if (f >= settings.minFrequency && f <= settings.maxFrequency)
            out[(size_t) count++] = f;

    return count;
}

int VisualEQGeometry::getNumGainLines (const VisualEQDisplaySettings& settings) noexcept
{
    // Subtracted in double to keep the rounding error well under the tolerance added below.
    const auto span = (double) settings.maxGain - (double) settings.minGain;

    if (! (span >= 0.0)) // also a NaN range
        return 0;

    // Counted rather than summed, so a line on maxGain is not lost to rounding.
    const auto lines = std::floor (span / (double) gainLineStep + 1e-6) + 1.0;
    // A span of exactly four steps gives five lines, as both ends count. The cap is applied before
    // the cast, so even an infinite span converts to a valid int.
    return (int) std::min (lines, (double) maxGainLines);
}

float VisualEQGeometry::getGainLine (const VisualEQDisplaySettings& settings, int index) noexcept
{
    return settings.minGain + gainLineStep * (float) index;
}

float VisualEQGeometry::getSweepFrequency (int index) noexcept
{
    // Spaces the points evenly on a logarithmic scale from 20 Hz at index 0 to 20000 Hz at the
    // last index, independent of the displayed range.
    return 20.0f * std::pow (1000.0f, (float) index / (float) (numSweepPoints - 1));
}

float VisualEQGeometry::interpolateSpectrum (const float* levels, int fftSize, double sampleRate,
                                             float floorDb, float frequency) noexcept
{
    // Only the lower half of the transform is held in levels, so valid bins run from 0 to half -
    // 1. Without levels, bins or a positive sample rate the floor is returned; the negated
    // comparison also catches a NaN rate.
    const auto half = fftSize / 2;

    if (levels == nullptr || half < 1 || ! (sampleRate > 0.0))
        return floorDb;

    // The fractional bin of the frequency. With fftSize 2048 at 48000 Hz, 1000 Hz falls on 42.67,
    // so the result lies two thirds of the way from bin 42 to bin 43.
    const auto position = (double) fftSize * (double) frequency / sampleRate;

    if (! (position >= 0.0)) // below bin 0, or not a number
        return floorDb;

    // Tested before the cast, so a huge position never overflows the bin index.
    if (position + 1.0 >= (double) half)
        return levels[half - 1];

    const auto bin = (int) position;
    const auto fraction = (float) (position - (double) bin);
    return levels[bin] + fraction * (levels[bin + 1] - levels[bin]);
}

juce::Point<int> VisualEQGeometry::getRenderSize (int componentWidth, int componentHeight,
                                                  double scale) noexcept
{
    return { (int) ((double) componentWidth * scale), (int) ((double) componentHeight * scale) };
}

//==============================================================================
VisualEQComponent::VisualEQComponent()
{
    // An opaque component has to cover its whole area itself, which paintDisplay() does by filling
    // the background first.
    setOpaque (true);
    // The table must be ready before the first paint, which reads it for the curve and the
    // spectra.
    fillFrequencyTable();
    // An interval of 33 ms gives about 30 callbacks a second.
    startTimer (33);
}

VisualEQComponent::~VisualEQComponent() { stopTimer(); }

void VisualEQComponent::setSettings (const VisualEQDisplaySettings& newSettings)
{
    settings = newSettings;
    // The table spans the frequency range in the settings, and the cached curve is built from that
    // table, so both are renewed together.
    fillFrequencyTable();
    curveDirty = true;
    repaint();
}

void VisualEQComponent::fillFrequencyTable()
{
    // Equal steps in log10 become equal steps in pixels under frequencyToX(), so the curve is
    // equally fine across the whole plot.
    const auto lo = std::log10 (settings.minFrequency);
    const auto hi = std::log10 (settings.maxFrequency);

    for (int i = 0; i < numTablePoints; ++i)
        frequencyTable[(size_t) i] =
            std::pow (10.0f, lo + (float) i * (hi - lo) / (float) (numTablePoints - 1));

    // Exact ends, whatever the rounding of pow.
    frequencyTable.front() = settings.minFrequency;
    frequencyTable.back() = settings.maxFrequency;
}

void VisualEQComponent::updateBandHandlePositions()
{
    // Rebuilds the list from the EQ, one handle per band in band order, so a handle's position in
    // the list equals its bandIndex. The new handles start with fresh hover and drag flags.
    // plotArea must already be current.
    handles.clear();

    if (bands == nullptr)
        return;

    for (int i = 0; i < bands->getNumBands(); ++i)
    {
        const auto& p = bands->getBand (i).parameters;
        BandHandle handle;
        handle.bandIndex = i;
        handle.x = frequencyToX (p.frequency);
        handle.y = gainToY (p.gain);
        handles.push_back (handle);
    }

    // An index past the end of the new list, as after a band was removed, is dropped so it can't
    // address a missing handle.
    if (! juce::isPositiveAndBelow (selectedHandle, (int) handles.size()))
        selectedHandle = -1;
    if (! juce::isPositiveAndBelow (hoveredHandle, (int) handles.size()))
        hoveredHandle = -1;
}

//==============================================================================
float VisualEQComponent::frequencyToX (float frequency) const noexcept
{
    return VisualEQGeometry::frequencyToX (settings, plotArea, frequency);
}

float VisualEQComponent::gainToY (float gain) const noexcept
{
    return VisualEQGeometry::gainToY (settings, plotArea, gain);
}

float VisualEQComponent::xToFrequency (float x) const noexcept
{
    return VisualEQGeometry::xToFrequency (settings, plotArea, x);
}

float VisualEQComponent::yToGain (float y) const noexcept
{
    return VisualEQGeometry::yToGain (settings, plotArea, y);
}

double VisualEQComponent::getBandMagnitudeAt (const Kavrino::DSP::EQBandParameters& band, double sampleRate,
                                              double frequency) noexcept
{
    // The response of one band alone; a disabled band gives 0 dB.
    return visualEQToDecibels (visualEQBandResponse (band, sampleRate, frequency));
}

double VisualEQComponent::getMagnitudeAt (const Kavrino::DSP::ParametricEQ& eq, double frequency) noexcept
{
    // The bands act in series, so their complex responses multiply, which equals adding their
    // decibels: +6 dB and -2 dB at one frequency give +4 dB. Each band brings its own sample rate.
    // An EQ without bands stays at 1, a flat 0 dB.
    std::complex<double> h{ 1.0, 0.0 };

    for (int i = 0; i < eq.getNumBands(); ++i)
        h *= visualEQBandResponse (eq.getBand (i).parameters, eq.getBand (i).sampleRate, frequency);

    return visualEQToDecibels (h);
}

//==============================================================================
int VisualEQComponent::findHandleAt (juce::Point<float> position) const
{
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const auto& h = handles[i];

        // The extra 4 pixels make small handles easier to hit. Where handles overlap, the first in
        // the list wins, so it is the lower band that gets picked.
        if (position.getDistanceFrom ({ h.x, h.y }) <= h.radius + 4.0f)
            return (int) i;
    }

    return -1;
}

void VisualEQComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = findHandleAt (e.position);

    // Repaints only when the pointer enters or leaves a handle, not on every movement.
    if (hit == hoveredHandle)
        return;

    hoveredHandle = hit;

    for (size_t i = 0; i < handles.size(); ++i)
        handles[i].hovered = (int) i == hoveredHandle;

    repaint();
}

void VisualEQComponent::mouseExit (const juce::MouseEvent&)
{
    hoveredHandle = -1;

    for (auto& h : handles)
        h.hovered = false;

    repaint();
}

void VisualEQComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = findHandleAt (e.position);

    if (hit < 0)
    {
        selectedHandle = -1;
        return;
    }

    // The selection outlasts the mouse button, while the dragging flag is cleared by mouseUp().
    selectedHandle = hit;
    handles[(size_t) hit].dragging = true;

    if (onBandSelected)
        onBandSelected (handles[(size_t) hit].bandIndex);

    repaint();
}

void VisualEQComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began on empty space has no selection, because mouseDown() cleared it, and so
    // changes nothing.
    if (! juce::isPositiveAndBelow (selectedHandle, (int) handles.size()))
        return;

    // Limits the values before they reach the handle and the EQ, so pulling the pointer outside
    // the plot leaves the band at the edge of the range.
    const auto frequency =
        juce::jlimit (settings.minFrequency, settings.maxFrequency, xToFrequency (e.position.x));
    const auto gain = juce::jlimit (settings.minGain, settings.maxGain, yToGain (e.position.y));

    auto& handle = handles[(size_t) selectedHandle];
    // Placed from the limited values rather than the pointer position, so the handle shows exactly
    // what is stored.
    handle.x = frequencyToX (frequency);
    handle.y = gainToY (gain);

    if (bands != nullptr && handle.bandIndex >= 0)
    {
        // Works on a copy of the current parameters, so the band's type, q and enabled state
        // survive a change of frequency and gain.
        auto parameters = visualEQItemOrEmpty (*bands, handle.bandIndex);
        parameters.frequency = frequency;
        parameters.gain = gain;

        if (handle.bandIndex < bands->getNumBands())
        {
            auto list = bands->getBandParameters();
            list[handle.bandIndex] = parameters;
            bands->setBands (list); // redesigns only the band that changed
        }

        if (onBandChanged)
            onBandChanged (handle.bandIndex, parameters);
    }

    // The cached path no longer matches the EQ; the next paint of the parametric curve rebuilds
    // it.
    curveDirty = true;
    repaint();
}

void VisualEQComponent::mouseUp (const juce::MouseEvent&)
{
    for (auto& h : handles)
        h.dragging = false;
}

void VisualEQComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only asks for a band at the clicked frequency and gain; adding it is left to the callback.
    if (onAddBandRequested)
        onAddBandRequested ({ xToFrequency (e.position.x), yToGain (e.position.y) });
}

//==============================================================================
void VisualEQComponent::resized()
{
    // plotArea comes first, since both the cached curve and the handle positions are in pixels
    // derived from it.
    plotArea = VisualEQGeometry::getPlotArea (getLocalBounds().toFloat(), settings);
    curveDirty = true;
    updateBandHandlePositions();
}

void VisualEQComponent::timerCallback()
{
    if (settings.enableAnimations)
    {
        animationPhase += settings.animationSpeed * 0.05f;

        // Wrapping by a full turn leaves the sine in the glow unchanged and keeps the phase small,
        // so a float doesn't lose precision over a long run.
        if (animationPhase > juce::MathConstants<float>::twoPi)
            animationPhase -= juce::MathConstants<float>::twoPi;
    }

    // The analysers deliver new levels without notifying this component, so it repaints on every
    // tick while either display is on.
    if (settings.showSpectrum || settings.showSpectrogram)
        repaint();
}

void VisualEQComponent::paint (juce::Graphics& g) { paintDisplay (g); }

void VisualEQComponent::paintDisplay (juce::Graphics& g)
{
    g.fillAll (settings.backgroundColour);

    // Grid.
    if (settings.showGrid)
    {
        g.setColour (settings.gridColour);

        std::array<float, VisualEQGeometry::gridFrequencies.size()> frequencies{};
        const auto numFrequencies = VisualEQGeometry::getGridFrequencies (settings, frequencies);

        for (int i = 0; i < numFrequencies; ++i)
            g.drawVerticalLine ((int) frequencyToX (frequencies[(size_t) i]), plotArea.getY(),
                                plotArea.getBottom());

        for (int i = 0, n = VisualEQGeometry::getNumGainLines (settings); i < n; ++i)
            g.drawHorizontalLine ((int) gainToY (VisualEQGeometry::getGainLine (settings, i)),
                                  plotArea.getX(), plotArea.getRight());

        // The 0 dB line is drawn over the grid in a brighter shade, as the reference for boost and
        // cut.
        g.setColour (settings.gridColour.brighter (0.3f));
        g.drawHorizontalLine ((int) gainToY (0.0f), plotArea.getX(), plotArea.getRight());
    }

    // Spectrogram, newest row at the top.
    if (settings.showSpectrogram && postEQAnalyser != nullptr && postEQAnalyser->isHistoryEnabled())
    {
        const auto rows = postEQAnalyser->getNumHistoryRows();
        const auto bins = postEQAnalyser->getNumBins();
        // copyHistory() fills rows * bins values, so the buffer needs that size beforehand. It is
        // a member so that its memory is reused from paint to paint.
        historyCopy.resize ((size_t) rows * (size_t) bins);
        const auto writeIndex = postEQAnalyser->copyHistory (historyCopy.data());
        const auto fftSize = (float) postEQAnalyser->getFFTSize();
        const auto rate = (float) postEQAnalyser->getSampleRate();
        const auto rowHeight = plotArea.getHeight() / (float) rows;

        for (int i = 0; i < rows; ++i)
        {
            // The history is a ring, and writeIndex - 1 is the newest row. C++ keeps the sign in a
            // remainder, hence the second addition: with 64 rows, writeIndex 0 and i = 0, -1
            // becomes 63.
            const auto entry = ((writeIndex - 1 - i) % rows + rows) % rows;
            const auto* row = historyCopy.data() + (size_t) entry * (size_t) bins;
            const auto top = plotArea.getY() + (float) i * rowHeight;

            // Each cell spans two neighbouring table points, so there is one cell fewer than
            // points.
            for (int k = 0; k < numTablePoints - 1; ++k)
            {
                const auto bin = (int) (fftSize * frequencyTable[(size_t) k] / rate);

                // Table frequencies beyond the analyser's last bin have no data and are left
                // unpainted.
                if (bin < 0 || bin >= bins)
                    continue;

                const auto x0 = frequencyToX (frequencyTable[(size_t) k]);
                const auto x1 = frequencyToX (frequencyTable[(size_t) k + 1]);
                g.setColour (spectrogramColour (row[bin], settings.minGain, settings.maxGain,
                                                settings.spectrogramOpacity));
                g.fillRect (x0, top, x1 - x0, rowHeight);
            }
        }
    }

    // Spectra, before then after the EQ.
    if (settings.showSpectrum)
    {
        // The signal before the EQ goes underneath, darker and at 70 % opacity, so the signal
        // after the EQ stands out.
        if (settings.showPreEQ && preEQAnalyser != nullptr)
            paintSpectrum (g, *preEQAnalyser, settings.spectrumColour.darker (0.3f),
                           settings.spectrumFillColour.darker (0.3f), settings.spectrumOpacity * 0.7f);

        if (settings.showPostEQ && postEQAnalyser != nullptr)
            paintSpectrum (g, *postEQAnalyser, settings.spectrumColour, settings.spectrumFillColour,
                           settings.spectrumOpacity);
    }

    // Graphic bars.
    if ((settings.displayMode == 1 || settings.displayMode == 2) && graphicBands != nullptr &&
        graphicBands->getNumBands() > 0)
    {
        const auto n = graphicBands->getNumBands();
        // Each band gets an equal share of the width, two thirds of it for the bar: ten bands on
        // 350 pixels give bars of about 23 pixels.
        const auto width = plotArea.getWidth() / ((float) n * 1.5f);
        const auto zero = gainToY (0.0f);
        const auto list = graphicBands->getBandValues();

        for (int i = 0; i < n && i < list.size(); ++i)
        {
            const auto& values = list[i];
            const auto x = frequencyToX (values.frequency) - width / 2.0f;
            auto top = gainToY (values.gain);
            const auto height = std::abs (top - zero);

            // A rectangle needs its upper edge. A boost starts at the gain's y and reaches down to
            // the 0 dB line; a cut starts at the 0 dB line and hangs below it.
            if (values.gain < 0.0f)
                top = zero;

            const juce::Rectangle<float> bar (x, top, width, height);
            g.setGradientFill (juce::ColourGradient (settings.curveColour, x, bar.getY(),
                                                     settings.curveColour.darker (0.5f), x, bar.getBottom(),
                                                     false));
            g.fillRect (bar);
            g.setColour (settings.curveColour.brighter (0.3f));
            g.drawRect (bar, 1.0f);
        }
    }

    // Parametric curve and handles.
    if (settings.displayMode == 0 || settings.displayMode == 2)
    {
        // Evaluating each band at each table point is costly, so the path is kept until something
        // sets curveDirty. Without an EQ the flag stays set, and the curve is built once bands are
        // present.
        if (curveDirty && bands != nullptr)
        {
            curvePath.clear();

            for (int i = 0; i < numTablePoints; ++i)
            {
                const auto f = frequencyTable[(size_t) i];
                magnitudeTable[(size_t) i] = (float) getMagnitudeAt (*bands, f);
                const juce::Point<float> point (frequencyToX (f), gainToY (magnitudeTable[(size_t) i]));

                if (i == 0)
                    curvePath.startNewSubPath (point);
                else
                    curvePath.lineTo (point);
            }

            curveDirty = false;
        }

        if (! curvePath.isEmpty())
        {
            const auto zero = gainToY (0.0f);

            if (settings.enableGradient)
            {
                // Closes a copy of the curve along the 0 dB line, so boosts fill downwards to it
                // and cuts fill upwards. curvePath itself must stay open, as it is stroked below
                // and reused by later paints.
                auto fill = curvePath;
                fill.lineTo (plotArea.getRight(), zero);
                fill.lineTo (plotArea.getX(), zero);
                fill.closeSubPath();
                const auto top = settings.gradientTopColour;
                const auto bottom = settings.gradientBottomColour;
                g.setGradientFill (juce::ColourGradient (
                    top.withMultipliedAlpha (settings.gradientOpacity), plotArea.getX(), plotArea.getY(),
                    bottom.withMultipliedAlpha (settings.gradientOpacity), plotArea.getX(), zero, false));
                g.fillPath (fill);
            }

            if (settings.enableGlow)
            {
                // Draws the widest and faintest stroke first, so the stronger ones build up
                // towards the curve: n = 4 is 14.5 pixels wide at 0.2 of the intensity, n = 1 is
                // 5.5 wide at 0.8.
                for (int n = 4; n >= 1; --n)
                {
                    auto alpha = (1.0f - (float) n / 5.0f) * settings.glowIntensity;

                    // Pulses each layer between 60 % and 100 % of its strength; the offset by n
                    // makes the pulse travel through the layers.
                    if (settings.enableAnimations)
                        alpha *= 0.8f + 0.2f * std::sin (0.5f * (float) n + animationPhase);

                    g.setColour (settings.glowColour.withMultipliedAlpha (alpha));
                    g.strokePath (curvePath,
                                  juce::PathStrokeType (3.0f * (float) n + 2.5f, juce::PathStrokeType::curved,
                                                        juce::PathStrokeType::butt));
                }
            }

            g.setColour (settings.curveColour);
            g.strokePath (curvePath, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::butt));
        }

        for (size_t i = 0; i < handles.size(); ++i)
        {
            const auto& h = handles[i];
            // Hovering or dragging enlarges a handle, while selection alone only changes its
            // colour.
            const auto active = h.hovered || h.dragging;
            const auto r = h.radius * (active ? 1.3f : 1.0f);
            const auto colour = ((int) i == selectedHandle || h.dragging) ? settings.activeHandleColour
                                                                          : settings.handleColour;

            if (settings.enableGlow && active)
            {
                g.setColour (colour.withAlpha (0.3f));
                g.fillEllipse (h.x - 2.0f * r, h.y - 2.0f * r, 4.0f * r, 4.0f * r);
            }

            g.setColour (colour);
            g.fillEllipse (h.x - r, h.y - r, 2.0f * r, 2.0f * r);
            g.setColour (settings.backgroundColour);
            g.drawEllipse (h.x - r, h.y - r, 2.0f * r, 2.0f * r, 2.0f);
        }
    }

    // Labels.
    g.setColour (settings.textColour);
    g.setFont (10.0f);

    if (settings.showFrequencyLabels)
    {
        static const std::pair<float, const char*> labels[] = { { 100.0f, "100" },  { 200.0f, "200" },
                                                                { 500.0f, "500" },  { 1000.0f, "1k" },
                                                                { 2000.0f, "2k" },  { 5000.0f, "5k" },
                                                                { 10000.0f, "10k" } };

        for (const auto& [f, text] : labels)
            if (f >= settings.minFrequency && f <= settings.maxFrequency)
                g.drawText (text, (int) (frequencyToX (f) - 15.0f), (int) (plotArea.getBottom() + 5.0f), 30,
                            15, juce::Justification::centred, true);
    }

    if (settings.showGainLabels)
    {
        // Labels start at minGain and step by 12 dB: a range of -24 to +24 gives -24, -12, 0, +12
        // and +24. Only values above zero need an explicit sign.
        for (auto gain = settings.minGain; gain <= settings.maxGain; gain += 12.0f)
        {
            const auto whole = juce::roundToInt (gain);
            const auto text = (whole > 0 ? "+" : "") + juce::String (whole);
            g.drawText (text, 5, (int) (gainToY (gain) - 7.0f), 30, 14, juce::Justification::centredRight,
                        true);
        }
    }
}

void VisualEQComponent::sampleSpectrum (const Kavrino::DSP::EffectsSpectrumTap& tap,
                                        const std::array<float, numTablePoints>& frequencies,
                                        std::array<float, numTablePoints>& out)
{
    const auto bins = tap.getNumBins();
    magnitudeCopy.resize ((size_t) bins);
    // Twice the number of levels delivered, so interpolateSpectrum() stays within the part of
    // magnitudeCopy that was filled. If none were delivered, the size is 0 and every point falls
    // back to the floor.
    const auto fftSize = 2 * tap.getMagnitudes (magnitudeCopy.data(), bins);
    const auto rate = tap.getSampleRate();

    for (int i = 0; i < numTablePoints; ++i)
        out[(size_t) i] = VisualEQGeometry::interpolateSpectrum (magnitudeCopy.data(), fftSize, rate,
                                                                 tap.getFloorDb(), frequencies[(size_t) i]);
}

void VisualEQComponent::paintSpectrum (juce::Graphics& g, const Kavrino::DSP::EffectsSpectrumTap& tap,
                                       juce::Colour line, juce::Colour fill, float opacity)
{
    // spectrumTable is shared by both spectra and overwritten on each call, so its values are
    // valid only until the next one.
    sampleSpectrum (tap, frequencyTable, spectrumTable);
    juce::Path path;

    for (int i = 0; i < numTablePoints; ++i)
    {
        // Levels outside the gain range are held at the plot's edges, so a silent signal runs
        // along the bottom instead of into the labels.
        const juce::Point<float> point (
            frequencyToX (frequencyTable[(size_t) i]),
            juce::jlimit (plotArea.getY(), plotArea.getBottom(), gainToY (spectrumTable[(size_t) i])));

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    if (fill.getAlpha() > 0)
    {
        // The fill closes along the bottom of the plot, on a copy, so the line stroked afterwards
        // doesn't include the closing edges.
        auto area = path;
        area.lineTo (plotArea.getRight(), plotArea.getBottom());
        area.lineTo (plotArea.getX(), plotArea.getBottom());
        area.closeSubPath();
        g.setColour (fill.withMultipliedAlpha (opacity));
        g.fillPath (area);
    }

    g.setColour (line.withMultipliedAlpha (opacity));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}
} // namespace Kavrino::GUI
