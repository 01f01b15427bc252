/*
 * Applies settings to five modules and runs those that the mode and flags allow over a buffer in
 * place, between two spectrum taps. The mode and flags are worked out in applySettings, and
 * process only reads them. Both hold the same spin lock, so a whole block runs with one complete
 * set of settings.
 */
#include "VisualEQProcessor.h"

namespace Kavrino::DSP
{
void VisualEQProcessor::prepare (double newSampleRate, int newMaximumBlockSize)
{
    // Held until the last tap is prepared, so no block can run with some modules at the new rate
    // and others still at the old one.
    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    parametricEQ.prepare (sampleRate, maximumBlockSize);
    graphicEQ.prepare (sampleRate, maximumBlockSize);
    dynamicEQ.prepare (sampleRate, maximumBlockSize);
    multibandDynamics.prepare (sampleRate, maximumBlockSize);
    transientShaper.prepare (sampleRate, maximumBlockSize);
    preTap.prepare (sampleRate);
    postTap.prepare (sampleRate);
}

void VisualEQProcessor::readSettings (const juce::ValueTree& visualEQState)
{
    // Parsed outside the lock: only applying the record has to exclude a running block.
    applySettings (readVisualEQSettings (visualEQState));
}

void VisualEQProcessor::applySettings (const VisualEQSettings& settings) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    enabled = settings.enabled;
    flags.spectrumOn = settings.spectrumOn;

    parametricEQ.setBands (settings.parametricBands);

    // Layout 0 stands for 10 bands, 1 for 15 and any other value for 31. A graphic EQ that already
    // has 15 bands is not laid out again for layout 1. The gains are set after this, because they
    // belong to the bands of the new layout.
    const auto layout = settings.graphic.layout;
    const auto expectedGraphicBands = layout == 0 ? 10 : (layout == 1 ? 15 : 31);

    if (graphicEQ.getNumBands() != expectedGraphicBands)
        graphicEQ.setLayout (layout);

    graphicEQ.setGains (settings.graphic.gains);
    dynamicEQ.setBands (settings.dynamicBands);
    multibandDynamics.applySettings (settings.multiband);
    transientShaper.applySettings (settings.transient);

    flags.parametricOn = parametricEQ.getNumBands() > 0;
    // A layout can supply bands even when the state holds no gains, so the gain list has to be
    // checked as well: an empty one keeps the graphic EQ off.
    flags.graphicOn = graphicEQ.getNumBands() > 0 && ! settings.graphic.gains.isEmpty();
    flags.dynamicOn = dynamicEQ.getNumBands() > 0;
    flags.multibandOn = settings.multiband.isActive();
    flags.transientOn = settings.transient.isActive();

    // One active dynamics module is enough to force allModules, since the two single modes run
    // nothing but their own EQ. With display mode 0 and graphic gains present, the graphic EQ is
    // skipped while no dynamics are on, and runs once the transient shaper, for example, becomes
    // active.
    const auto anyDynamics = flags.dynamicOn || flags.multibandOn || flags.transientOn;

    switch (settings.displayMode)
    {
        case 0:
            mode = anyDynamics ? allModules : parametricOnly;
            break;
        case 1:
            mode = anyDynamics ? allModules : graphicOnly;
            break;
        default:
            mode = allModules;
            break;
    }
}

void VisualEQProcessor::process (juce::AudioBuffer<float>& buffer, bool analyseSpectra) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const juce::SpinLock::ScopedLockType sl (lock);

    // Returns before the taps, so a disabled section leaves the audio unchanged and sends nothing
    // to the spectra either.
    if (! enabled)
        return;

    // The flag cannot change before the second tap is reached, because the lock is held; both taps
    // therefore receive the same blocks, one before and one after processing.
    if (flags.spectrumOn)
        preTap.push (buffer, analyseSpectra);

    switch (mode)
    {
        case parametricOnly:
            if (flags.parametricOn)
                parametricEQ.process (buffer);
            break;

        case graphicOnly:
            if (flags.graphicOn)
                graphicEQ.process (buffer);
            break;

        case allModules:
            if (flags.parametricOn)
                parametricEQ.process (buffer);
            if (flags.graphicOn)
                graphicEQ.process (buffer);
            if (flags.dynamicOn)
                dynamicEQ.process (buffer);
            if (flags.multibandOn)
                multibandDynamics.process (buffer);
            if (flags.transientOn)
                transientShaper.process (buffer);
            break;

        default:
            break;
    }

    if (flags.spectrumOn)
        postTap.push (buffer, analyseSpectra);
}

// Lasts only until the next applySettings, which overwrites it with the enabled value of its
// record.
void VisualEQProcessor::setEnabled (bool shouldBeEnabled) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    enabled = shouldBeEnabled;
}

bool VisualEQProcessor::isEnabled() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return enabled;
}

int VisualEQProcessor::getMode() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return mode;
}

VisualEQProcessor::ModuleFlags VisualEQProcessor::getModuleFlags() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return flags;
}

// The returned list is built before the lock is released, so the caller gets the bands of a single
// update and can use its copy without locking.
ParametricEQ::BandList VisualEQProcessor::getParametricBandsSnapshot() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return parametricEQ.getBandParameters();
}

GraphicEQ::BandValueList VisualEQProcessor::getGraphicBandsSnapshot() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return graphicEQ.getBandValues();
}

DynamicEQ::BandList VisualEQProcessor::getDynamicBandsSnapshot() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return dynamicEQ.getBandSettings();
}

double VisualEQProcessor::getSampleRate() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return sampleRate;
}
} // namespace Kavrino::DSP
