#pragma once

#include "ChorusStage.h"
#include "CompressorStage.h"
#include "ConvolutionStage.h"
#include "FilterStage.h"
#include "LimiterStage.h"
#include "PresetFXParameters.h"
#include "StereoDelayStage.h"
#include "ThreeBandEQStage.h"
#include "TubeDriveStage.h"

#include <juce_dsp/juce_dsp.h>

#include <utility>

/**
    The engine's fixed effect chain of fourteen stages, run in index order over a block in
    place. Every stage has a bypass flag; a bypassed stage is not called at all, so it costs
    nothing and leaves the block exactly as it is.

    The chain holds no settings logic of its own: its owner prepares it and sets each stage
    and bypass flag at the start of every block (see FXChainUpdater).
*/
class FXChain
{
public:
    /** The stage indexes, in processing order. */
    enum StageIndex
    {
        driveInputIndex = 0,
        driveShaperIndex = 1,
        driveOutputIndex = 2,
        filterIndex = 3,
        chorusIndex = 4,
        phaserIndex = 5,
        delayIndex = 6,
        reverbIndex = 7,
        convolutionIndex = 8,
        eqIndex = 9,
        tubeIndex = 10,
        outputGainIndex = 11,
        limiterIndex = 12,
        compressorIndex = 13,
        numStages = 14
    };

    /** The drive curve's type: a plain function pointer. */
    using Curve = float (*) (float);

    /** The processors, in index order. */
    using Chain =
        juce::dsp::ProcessorChain<juce::dsp::Gain<float>, juce::dsp::WaveShaper<float, Curve>,
                                  juce::dsp::Gain<float>, FilterStage, ChorusStage, juce::dsp::Phaser<float>,
                                  StereoDelayStage, juce::dsp::Reverb, ConvolutionStage, ThreeBandEQStage,
                                  TubeDriveStage, juce::dsp::Gain<float>, LimiterStage, CompressorStage>;

    /** Every stage at its defaults, no stage bypassed. */
    FXChain();

    /** The stage at an index. */
    template <int Index> auto& get() noexcept { return chain.template get<Index>(); }

    /** The stage at an index. */
    template <int Index> const auto& get() const noexcept { return chain.template get<Index>(); }

    /** Sets or clears a stage's bypass flag. */
    template <int Index> void setBypassed (bool shouldBeBypassed) noexcept
    {
        chain.template setBypassed<Index> (shouldBeBypassed);
    }

    /** Whether a stage is bypassed. */
    template <int Index> bool isBypassed() const noexcept { return chain.template isBypassed<Index>(); }

    /** Sets or clears the bypass flag of a stage given by a run-time index. */
    void setBypassed (int index, bool shouldBeBypassed) noexcept;

    /** Whether the stage of a run-time index is bypassed. */
    bool isBypassed (int index) const noexcept;

    /** Resets every stage, in index order. */
    void reset();

    /** Prepares every stage, in index order. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Runs the stages that are not bypassed, in index order; a bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The glide of the filter cutoff and the settings the filter was last designed for;
        each owner of a chain keeps its own.
    */
    struct FilterGlide
    {
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cutoff;
        float lastCutoff = 0.0f;
        int lastSlope = 0;
        int lastType = 0;
    };

    /** Drive: the three stages follow the switch; their gains change only while it is on. */
    void applyDrive (const PresetFXParameters::Drive& drive);

    /** Filter: bypassed for type "None"; the glide takes one step every call, whatever the
        bypass, and the sections are redesigned when the glided cutoff, the slope or the type
        changed, or when forced. Returns true when it redesigned.
    */
    bool applyFilter (FilterGlide& glide, const PresetFXParameters::Filter& filter, double sampleRate,
                      bool force);

    /** The drive curve: the fast rational tanh approximation. */
    static float driveCurve (float x) noexcept;

private:
    template <std::size_t... Ix>
    void processStages (const juce::dsp::ProcessContextReplacing<float>& context,
                        std::index_sequence<Ix...>) noexcept
    {
        ((chain.template isBypassed<(int) Ix>() ? void() : chain.template get<(int) Ix>().process (context)),
         ...);
    }

    template <std::size_t... Ix>
    void setBypassedAt (int index, bool shouldBeBypassed, std::index_sequence<Ix...>) noexcept
    {
        ((index == (int) Ix ? chain.template setBypassed<(int) Ix> (shouldBeBypassed) : void()), ...);
    }

    template <std::size_t... Ix> bool isBypassedAt (int index, std::index_sequence<Ix...>) const noexcept
    {
        bool result = false;
        ((index == (int) Ix ? (void) (result = chain.template isBypassed<(int) Ix>()) : void()), ...);
        return result;
    }

    Chain chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXChain)
};
