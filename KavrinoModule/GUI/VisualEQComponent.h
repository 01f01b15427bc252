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

    /** Samples a tap's current frame (copied under its lock) at the 512 table frequencies, in dB. */
    void sampleSpectrum (const Kavrino::DSP::EffectsSpectrumTap& tap, std::array<float, numTablePoints>& out);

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
