#pragma once

#include "DSP/EffectsSpectrumTap.h"
#include "DSP/GraphicEQ.h"
#include "DSP/ParametricEQ.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace Kavrino::GUI
{
/** Everything the owner of a visual EQ display configures, copied as a whole. */
struct VisualEQDisplaySettings
{
    int displayMode = 0; ///< 0 parametric curve, 1 graphic bars, 2 both
    bool showSpectrum = true;
    bool showPreEQ = false;
    bool showPostEQ = true;
    float spectrumOpacity = 0.5f;
    bool showSpectrogram = false;
    float spectrogramOpacity = 0.3f;
    bool enableGlow = true;
    float glowIntensity = 0.6f;
    bool enableGradient = true;
    float gradientOpacity = 0.3f;
    bool enableAnimations = true;
    float animationSpeed = 1.0f;

    juce::Colour backgroundColour{ 0xff1a1a2e };
    juce::Colour gridColour{ 0xff2a2a4e };
    juce::Colour curveColour{ 0xff00d4ff };
    juce::Colour glowColour{ 0x8000d4ff };
    juce::Colour spectrumColour{ 0xff4ecdc4 };
    juce::Colour spectrumFillColour{ 0x404ecdc4 };
    juce::Colour handleColour{ 0xffffffff };
    juce::Colour activeHandleColour{ 0xff00d4ff };
    juce::Colour textColour{ 0xffaaaaaa };
    juce::Colour gradientTopColour{ 0x6000d4ff };
    juce::Colour gradientBottomColour{ 0x0000d4ff };

    float minFrequency = 20.0f;
    float maxFrequency = 20000.0f;
    float minGain = -24.0f;
    float maxGain = 24.0f;

    bool showGrid = true;
    bool showFrequencyLabels = true;
    bool showGainLabels = true;
};

/**
    The plot geometry of a visual EQ display, shared by its software paint and its OpenGL
    passes so that both put every line and point in the same place. Pure functions of the
    settings and the component's size.
*/
struct VisualEQGeometry
{
    /** The frequencies that get a vertical grid line when they lie within the range. */
    static constexpr std::array<float, 9> gridFrequencies{ 50.0f,   100.0f,  200.0f,   500.0f,  1000.0f,
                                                           2000.0f, 5000.0f, 10000.0f, 20000.0f };
    /** The spacing of the horizontal grid lines, from the bottom of the range. */
    static constexpr float gainLineStep = 6.0f;
    /** More horizontal lines than this are not drawn (a range of thousands of dB). */
    static constexpr int maxGainLines = 256;
    /** The number of points the OpenGL sweeps draw. */
    static constexpr int numSweepPoints = 512;

    /** The plot area inside these bounds: room for the level labels on the left and the
        frequency labels below, 10 px elsewhere; never negative. */
    static juce::Rectangle<float> getPlotArea (juce::Rectangle<float> bounds,
                                               const VisualEQDisplaySettings& settings) noexcept;

    /** Frequency (clamped to the range) to x on a log scale across the plot. */
    static float frequencyToX (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                               float frequency) noexcept;
    /** Level in dB to y, maxGain at the plot's top, minGain at its bottom; not clamped. */
    static float gainToY (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                          float gain) noexcept;
    /** x to frequency, not clamped; the bottom of the range for an empty plot. */
    static float xToFrequency (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                               float x) noexcept;
    /** y to level in dB, not clamped; the bottom of the range for an empty plot. */
    static float yToGain (const VisualEQDisplaySettings& settings, juce::Rectangle<float> plot,
                          float y) noexcept;

    /** Component pixels to normalised device coordinates (-1 left, +1 right). */
    static float toNormalisedX (float x, float componentWidth) noexcept;
    /** Component pixels to normalised device coordinates (+1 top, -1 bottom). */
    static float toNormalisedY (float y, float componentHeight) noexcept;

    /** Fills the grid frequencies within the range, ascending, and returns their number. */
    static int getGridFrequencies (const VisualEQDisplaySettings& settings,
                                   std::array<float, gridFrequencies.size()>& out) noexcept;
    /** The number of horizontal grid lines: minGain, minGain + 6, ... not above maxGain. */
    static int getNumGainLines (const VisualEQDisplaySettings& settings) noexcept;
    /** The level of horizontal grid line index. */
    static float getGainLine (const VisualEQDisplaySettings& settings, int index) noexcept;

    /** The OpenGL sweep frequency index: 20 * 1000^(index / 511) Hz, whatever the range. */
    static float getSweepFrequency (int index) noexcept;

    /** A spectrum's level at a frequency, linear between the two bins around it. levels holds
        fftSize / 2 values in dB; below bin 0 (or with no bins or no rate) it is floorDb, from
        the last bin up the last bin's level. */
    static float interpolateSpectrum (const float* levels, int fftSize, double sampleRate, float floorDb,
                                      float frequency) noexcept;

    /** The size in device pixels of a frame for this component size and scale (truncated);
        nothing is drawn when either is below 1. */
    static juce::Point<int> getRenderSize (int componentWidth, int componentHeight, double scale) noexcept;
};

/**
    The interactive equaliser display: the summed response of a parametric EQ with one
    draggable handle per band, the bars of a graphic EQ, the spectrum before and after the EQ
    and a scrolling spectrogram, over a logarithmic frequency grid.

    The display owns no audio object. Its owner points it at a parametric EQ model, a graphic EQ
    and two spectrum taps, then sets curveDirty, calls updateBandHandlePositions and repaints.
    The parametric EQ is edited here on the message thread, so it must be a message-thread model
    (the owner hands changes to the audio side through onBandChanged); the taps are only read,
    each frame copied under the tap's own lock.
*/
class VisualEQComponent : public juce::Component, public juce::Timer
{
public:
    /** The number of frequencies at which curve and spectrum are sampled. */
    static constexpr int numTablePoints = 512;

    /** One handle per band, in band order. */
    struct BandHandle
    {
        int bandIndex = -1;
        float x = 0.0f;
        float y = 0.0f;
        bool hovered = false;
        bool dragging = false;
        float radius = 8.0f;
    };

    /** Opaque, default settings, the frequency table filled, the 30 Hz timer running. */
    VisualEQComponent();
    ~VisualEQComponent() override;

    //==============================================================================
    /** Called on every drag step with the band's index and new parameters. */
    std::function<void (int, Kavrino::DSP::EQBandParameters)> onBandChanged;

    /** Called when a press hits a handle, with its band index. */
    std::function<void (int)> onBandSelected;

    /** Called on a double click with (frequency in Hz, gain in dB) of the pointer, unclamped. */
    std::function<void (juce::Point<float>)> onAddBandRequested;

    //==============================================================================
    /** Copies the whole record, refills the frequency table, marks the curve dirty and repaints. */
    void setSettings (const VisualEQDisplaySettings& newSettings);

    /** The current settings. */
    const VisualEQDisplaySettings& getSettings() const noexcept { return settings; }

    /** The bands shown and edited (not owned; a message-thread model). */
    Kavrino::DSP::ParametricEQ* bands = nullptr;

    /** The graphic EQ whose bands are drawn as bars (not owned). */
    const Kavrino::DSP::GraphicEQ* graphicBands = nullptr;

    /** The spectrum taps after and before the EQ (not owned). */
    const Kavrino::DSP::EffectsSpectrumTap* postEQAnalyser = nullptr;
    const Kavrino::DSP::EffectsSpectrumTap* preEQAnalyser = nullptr;

    /** Set when the cached curve must be rebuilt before the next paint. */
    bool curveDirty = true;

    /** Rebuilds the handle list from the band list (disabled bands included). */
    void updateBandHandlePositions();

    //==============================================================================
    /** Frequency (clamped to the range) to x in component pixels. */
    float frequencyToX (float frequency) const noexcept;
    /** Gain to y in component pixels, not clamped. */
    float gainToY (float gain) const noexcept;
    /** x in component pixels to frequency, not clamped. */
    float xToFrequency (float x) const noexcept;
    /** y in component pixels to gain, not clamped. */
    float yToGain (float y) const noexcept;

    /** The plot area set by resized. */
    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }
    /** The handles as of the last updateBandHandlePositions. */
    const std::vector<BandHandle>& getHandles() const noexcept { return handles; }
    /** The selected handle, -1 for none. */
    int getSelectedHandle() const noexcept { return selectedHandle; }
    /** The hovered handle, -1 for none. */
    int getHoveredHandle() const noexcept { return hoveredHandle; }
    /** The glow pulse's phase, radians in 0..2 pi. */
    float getAnimationPhase() const noexcept { return animationPhase; }
    /** The frequencies at which curve and spectrum are sampled. */
    const std::array<float, numTablePoints>& getFrequencyTable() const noexcept { return frequencyTable; }
    /** The response in dB at each table frequency, as of the last curve rebuild. */
    const std::array<float, numTablePoints>& getMagnitudeTable() const noexcept { return magnitudeTable; }

    /** The summed response in dB of these bands at a frequency (disabled bands contribute 1). */
    static double getMagnitudeAt (const Kavrino::DSP::ParametricEQ& eq, double frequency) noexcept;
    /** The same, for one band's parameters at a sample rate. */
    static double getBandMagnitudeAt (const Kavrino::DSP::EQBandParameters& band, double sampleRate,
                                      double frequency) noexcept;

    //==============================================================================
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void timerCallback() override;

protected:
    /** Paints the whole display in software. */
    void paintDisplay (juce::Graphics& g);

    /** Samples a tap's current frame (copied under its lock) at 512 frequencies, in dB. */
    void sampleSpectrum (const Kavrino::DSP::EffectsSpectrumTap& tap,
                         const std::array<float, numTablePoints>& frequencies,
                         std::array<float, numTablePoints>& out);

    VisualEQDisplaySettings settings;

private:
    void fillFrequencyTable();
    int findHandleAt (juce::Point<float> position) const;
    void paintSpectrum (juce::Graphics& g, const Kavrino::DSP::EffectsSpectrumTap& tap, juce::Colour line,
                        juce::Colour fill, float opacity);

    std::vector<BandHandle> handles;
    int selectedHandle = -1;
    int hoveredHandle = -1;
    std::array<float, numTablePoints> frequencyTable{};
    std::array<float, numTablePoints> magnitudeTable{};
    juce::Path curvePath;
    juce::Rectangle<float> plotArea;
    float animationPhase = 0.0f;
    std::vector<float> magnitudeCopy; // one tap frame, copied under the tap's lock
    std::vector<float> historyCopy;   // the tap's history ring, likewise
    std::array<float, numTablePoints> spectrumTable{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQComponent)
};
} // namespace Kavrino::GUI
