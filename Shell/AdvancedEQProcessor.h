#pragma once

#include "DSP/VisualEQProcessor.h"
#include "DSP/VisualEQSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/**
    The processing side of the shell's visual EQ: parametric, graphic and dynamic EQ,
    multiband dynamics, a transient shaper and a spectrum analyser before and after them,
    run once per block at the end of the runtime FX chain.

    The modules are the engine's own (Kavrino::DSP::VisualEQProcessor). Configuration is
    split so the audio thread never waits on the message thread: applyState parses the
    visualEQState tree on the message thread into a fixed-size settings record and hands it
    over under a short lock that only guards a copy; the audio thread try-locks at the start
    of a block and, when a new record is waiting, pushes it into the modules (allocation-free)
    before processing. A block that finds the lock busy keeps the previous settings and picks
    the new ones up on the next block.

    The spectrum analysers only feed displays, so their frames are analysed only while one
    reads them: each read through the spectrum accessors below keeps the analysis going for
    the next two seconds of audio. The samples are always collected, so the first frame after
    a display opens is the same frame it would have been, and its magnitudes start from it.
*/
class AdvancedEQProcessor
{
public:
    /** The module flags the last applied settings produced. */
    using ModuleFlags = Kavrino::DSP::VisualEQProcessor::ModuleFlags;

    /** Enabled, parametric EQ on (default bands), spectrum on, 44.1 kHz, 512-sample blocks. */
    AdvancedEQProcessor();

    /** Message thread: reads a visualEQState node and queues its settings for the modules.
        They reach the modules at the start of the next block, or at the next prepare. */
    void applyState (const juce::ValueTree& visualEQState);

    /** Message thread: queues settings already read from a state node. */
    void applySettings (const Kavrino::DSP::VisualEQSettings& settings);

    /** Message thread: the master switch. A disabled processor leaves the audio untouched. */
    void setProcessingEnabled (bool shouldBeEnabled);

    /** The master switch as last set (by setProcessingEnabled or applyState). */
    bool isProcessingEnabled() const noexcept { return enabled.load(); }

    /** Stores rate and block size, designs every module for them and applies any queued
        settings. Called while no block runs (the host's prepareToPlay). */
    void prepare (double newSampleRate, int newBlockSize);

    /** Clears every filter, envelope and analyser at the stored rate. Allocation-free, so the
        chain may call it on the audio thread after a non-finite block. */
    void reset() noexcept;

    /** Audio thread: takes up queued settings when it can without waiting, then runs the
        analysers and the modules the mode and flags allow, in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True while settings given to applyState have not reached the modules yet. */
    bool hasPendingState() const noexcept { return pendingFlag.load(); }

    /** The mode of the applied settings: 0 parametric, 1 graphic, 5 every module. */
    int getMode() const noexcept { return modules.getMode(); }

    /** The module flags of the applied settings. */
    ModuleFlags getModuleFlags() const noexcept { return modules.getModuleFlags(); }

    /** The rate given to prepare. */
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** The block size given to prepare. */
    int getBlockSize() const noexcept { return blockSize.load(); }

    /** The analyser fed before the modules: 1024 dB values, bin k at k * rate / 2048 Hz.
        Its magnitudes may be read from any thread (getMagnitudes copies one whole frame).
        A display calls this each time it draws: that keeps the analysis going. */
    const Kavrino::DSP::EffectsSpectrumTap& getPreSpectrum() const noexcept;

    /** The analyser fed after the modules (it also feeds the spectrogram); keeps the analysis
        going like getPreSpectrum. */
    const Kavrino::DSP::EffectsSpectrumTap& getPostSpectrum() const noexcept;

    /** True once the pre-EQ analyser has analysed a frame since the last prepare or reset.
        Keeps the analysis going like getPreSpectrum. */
    bool isPreSpectrumReady() const noexcept;

    /** True once the post-EQ analyser has analysed a frame since the last prepare or reset.
        Keeps the analysis going like getPreSpectrum. */
    bool isPostSpectrumReady() const noexcept;

    /** True while a display has read the spectra within the last two seconds of audio. */
    bool isSpectrumWatched() const noexcept;

    /** The modules, for displays that draw the applied curve (their snapshot accessors lock). */
    const Kavrino::DSP::VisualEQProcessor& getModules() const noexcept { return modules; }

private:
    void takePendingSettings() noexcept;
    void markSpectraReset() noexcept;
    void keepSpectraAnalysed() const noexcept;

    Kavrino::DSP::VisualEQProcessor modules;

    // Guards only pending and pendingFlag; never held while coefficients are computed
    // on the message thread.
    juce::SpinLock pendingLock;
    Kavrino::DSP::VisualEQSettings pending;
    std::atomic<bool> pendingFlag{ false };

    std::atomic<bool> enabled{ true };
    std::atomic<double> sampleRate{ 44100.0 };
    std::atomic<int> blockSize{ 512 };
    std::atomic<juce::uint64> preFramesAtReset{ 0 };
    std::atomic<juce::uint64> postFramesAtReset{ 0 };

    // Samples processed so far, and the count up to which a display's last read keeps the
    // spectra analysed.
    std::atomic<juce::uint64> samplesProcessed{ 0 };
    mutable std::atomic<juce::uint64> spectraWatchedUntil{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedEQProcessor)
};
