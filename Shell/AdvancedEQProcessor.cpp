#include "AdvancedEQProcessor.h"

AdvancedEQProcessor::AdvancedEQProcessor()
{
    // Designs every filter once, so nothing starts out silent before the host prepares.
    modules.prepare (sampleRate.load(), blockSize.load());
    markSpectraReset();
}

void AdvancedEQProcessor::applyState (const juce::ValueTree& visualEQState)
{
    // Parsing walks the tree and may allocate, so it stays here on the message thread.
    applySettings (Kavrino::DSP::readVisualEQSettings (visualEQState));
}

void AdvancedEQProcessor::applySettings (const Kavrino::DSP::VisualEQSettings& settings)
{
    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        pending = settings;
        pendingFlag.store (true);
    }

    enabled.store (settings.enabled);
}

void AdvancedEQProcessor::setProcessingEnabled (bool shouldBeEnabled)
{
    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);

        // A record still waiting must not switch the processor back.
        if (pendingFlag.load())
            pending.enabled = shouldBeEnabled;
    }

    enabled.store (shouldBeEnabled);
    modules.setEnabled (shouldBeEnabled);
}

void AdvancedEQProcessor::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate.store (newSampleRate);
    blockSize.store (newBlockSize);
    modules.prepare (newSampleRate, newBlockSize);

    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);

        if (pendingFlag.exchange (false))
            modules.applySettings (pending);
    }

    markSpectraReset();
}

void AdvancedEQProcessor::reset() noexcept
{
    // Preparing again at the same rate and size clears every filter and envelope and
    // allocates nothing, as the band buffers keep their size.
    modules.prepare (sampleRate.load(), blockSize.load());
    markSpectraReset();
}

void AdvancedEQProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    takePendingSettings();

    const auto processed = samplesProcessed.load (std::memory_order_relaxed);
    modules.process (buffer, processed < spectraWatchedUntil.load (std::memory_order_relaxed));
    samplesProcessed.store (processed + (juce::uint64) buffer.getNumSamples(), std::memory_order_relaxed);
}

void AdvancedEQProcessor::keepSpectraAnalysed() const noexcept
{
    // Two seconds of audio: a display drawing a few times a second keeps it going, a closed
    // one lets it stop soon after.
    const auto lease = (juce::uint64) (2.0 * sampleRate.load (std::memory_order_relaxed));
    spectraWatchedUntil.store (samplesProcessed.load (std::memory_order_relaxed) + lease,
                               std::memory_order_relaxed);
}

bool AdvancedEQProcessor::isSpectrumWatched() const noexcept
{
    return samplesProcessed.load (std::memory_order_relaxed) <
           spectraWatchedUntil.load (std::memory_order_relaxed);
}

const Kavrino::DSP::EffectsSpectrumTap& AdvancedEQProcessor::getPreSpectrum() const noexcept
{
    keepSpectraAnalysed();
    return modules.getPreTap();
}

const Kavrino::DSP::EffectsSpectrumTap& AdvancedEQProcessor::getPostSpectrum() const noexcept
{
    keepSpectraAnalysed();
    return modules.getPostTap();
}

void AdvancedEQProcessor::takePendingSettings() noexcept
{
    if (! pendingFlag.load())
        return;

    const juce::SpinLock::ScopedTryLockType sl (pendingLock);

    // Busy: the message thread is copying a new record in; take it next block.
    if (! sl.isLocked())
        return;

    if (pendingFlag.exchange (false))
        modules.applySettings (pending);
}

void AdvancedEQProcessor::markSpectraReset() noexcept
{
    preFramesAtReset.store (modules.getPreTap().getNumFramesAnalysed());
    postFramesAtReset.store (modules.getPostTap().getNumFramesAnalysed());
}

bool AdvancedEQProcessor::isPreSpectrumReady() const noexcept
{
    keepSpectraAnalysed();
    return modules.getPreTap().getNumFramesAnalysed() > preFramesAtReset.load();
}

bool AdvancedEQProcessor::isPostSpectrumReady() const noexcept
{
    keepSpectraAnalysed();
    return modules.getPostTap().getNumFramesAnalysed() > postFramesAtReset.load();
}
