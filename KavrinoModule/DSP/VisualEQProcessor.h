#pragma once

#include "DynamicEQ.h"
#include "EffectsSpectrumTap.h"
#include "GraphicEQ.h"
#include "MultibandDynamics.h"
#include "ParametricEQ.h"
#include "TransientShaper.h"
#include "VisualEQSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace Kavrino::DSP
{
/**
    The visual EQ section at the end of the effects processor: a parametric, a graphic and a
    dynamic EQ, multiband dynamics and a transient shaper, with a spectrum tap before and one
    after them.

    Settings come in as a VisualEQSettings record parsed from the state tree on the message
    thread; applySettings pushes them into the modules, redesigning a filter only where a value
    differs, and allocates nothing, so the audio thread may call it at the start of a block.
    prepare, applySettings and process all hold the section's spin lock for their whole work;
    the snapshot accessors take it too, so a display never reads a band while a block runs.
*/
class VisualEQProcessor
{
public:
    /** Display modes the section runs in. */
    enum Mode : int
    {
        parametricOnly = 0,
        graphicOnly = 1,
        allModules = 5
    };

    /** No bands, parametric EQ and spectrum on, both taps cleared. */
    VisualEQProcessor() = default;

    /** Stores the rate and block size and designs every filter of every module for the rate. */
    void prepare (double newSampleRate, int newMaximumBlockSize);

    /** Parses a visualEQState tree and applies it; for the message thread. */
    void readSettings (const juce::ValueTree& visualEQState);

    /** Applies parsed settings to the modules and recomputes the module flags and the mode.
        Allocates nothing; safe on the audio thread. */
    void applySettings (const VisualEQSettings& settings) noexcept;

    /** Runs the taps and the modules the mode and flags allow, in place. Does nothing while disabled.
        With analyseSpectra false the taps collect the block but analyse no frame (no display
        reads them); the audio is the same either way. */
    void process (juce::AudioBuffer<float>& buffer, bool analyseSpectra = true) noexcept;

    /** Switches the whole section on or off. */
    void setEnabled (bool shouldBeEnabled) noexcept;

    /** True while the section runs. */
    bool isEnabled() const noexcept;

    /** The current mode: 0, 1 or 5. */
    int getMode() const noexcept;

    /** The module flags, read together under the lock. */
    struct ModuleFlags
    {
        bool parametricOn = true;
        bool graphicOn = false;
        bool dynamicOn = false;
        bool multibandOn = false;
        bool transientOn = false;
        bool spectrumOn = true;
    };

    /** The module flags. */
    ModuleFlags getModuleFlags() const noexcept;

    /** The parametric bands' parameters, copied under the lock. */
    ParametricEQ::BandList getParametricBandsSnapshot() const noexcept;

    /** The graphic bands' frequencies, gains and q, copied under the lock. */
    GraphicEQ::BandValueList getGraphicBandsSnapshot() const noexcept;

    /** The dynamic bands' settings, copied under the lock. */
    DynamicEQ::BandList getDynamicBandsSnapshot() const noexcept;

    /** The rate the section is prepared for. */
    double getSampleRate() const noexcept;

    /** The tap fed before the modules; its magnitudes may be read from any thread. */
    const EffectsSpectrumTap& getPreTap() const noexcept { return preTap; }

    /** The tap fed after the modules; its magnitudes may be read from any thread. */
    const EffectsSpectrumTap& getPostTap() const noexcept { return postTap; }

    /** The modules themselves, for the thread that prepares and processes (not locked). */
    const ParametricEQ& getParametricEQ() const noexcept { return parametricEQ; }
    const GraphicEQ& getGraphicEQ() const noexcept { return graphicEQ; }
    const DynamicEQ& getDynamicEQ() const noexcept { return dynamicEQ; }
    const MultibandDynamics& getMultibandDynamics() const noexcept { return multibandDynamics; }
    const TransientShaper& getTransientShaper() const noexcept { return transientShaper; }

private:
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    mutable juce::SpinLock lock;
    bool enabled = true;
    int mode = parametricOnly;
    ModuleFlags flags;
    ParametricEQ parametricEQ;
    GraphicEQ graphicEQ;
    DynamicEQ dynamicEQ;
    MultibandDynamics multibandDynamics;
    TransientShaper transientShaper;
    EffectsSpectrumTap preTap;
    EffectsSpectrumTap postTap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQProcessor)
};
} // namespace Kavrino::DSP
