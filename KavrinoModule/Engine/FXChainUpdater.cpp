/*
 * Translates one parameter record per block into settings and bypass flags for the whole effect
 * chain. prepare comes first, as it sets the glide's ramp and the starting flags; update then
 * walks the stages in processing order. Between blocks it remembers the last output gain and the
 * filter's glide and last design, so those two stages are recalculated only on a change or a
 * full-update request. Other stages that are switched on receive their limited settings again in
 * every block.
 */
#include "FXChainUpdater.h"

namespace
{
// "1/1" .. "1/32 T" in beats.
constexpr float divisionBeats[FXChainUpdater::numDelayDivisions] = {
    4.0f,  2.0f,        3.0f,  4.0f / 3.0f, 1.0f,        1.5f,   2.0f / 3.0f,  0.5f,
    0.75f, 1.0f / 3.0f, 0.25f, 0.375f,      1.0f / 6.0f, 0.125f, 1.0f / 12.0f,
};

// Takes the value first, unlike juce::jlimit, which takes it last; swapping the two calls without
// reordering the arguments would still compile.
template <typename Type> Type clamp (Type value, Type lowest, Type highest) noexcept
{
    return juce::jlimit (lowest, highest, value);
}
} // namespace

FXChainUpdater::FXChainUpdater() = default;

float FXChainUpdater::decibelsToGain (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels, -100.0f);
}

float FXChainUpdater::delayTimeMs (const PresetFXParameters::Delay& delay, double tempo) noexcept
{
    // At 120 bpm a beat lasts 500 ms, so division 8 (0.75 beats) gives 375 ms. The tempo floor of
    // 1 prevents a division by zero, and an index outside the table uses its nearest end.
    const auto time = delay.sync ? (float) (60000.0 / juce::jmax (tempo, 1.0)) *
                                       divisionBeats[clamp (delay.division, 0, numDelayDivisions - 1)]
                                 : delay.timeMs;
    // Long synchronised times meet this limit too: 4 beats at 20 bpm would be 12000 ms and become
    // 10000.
    return clamp (time, 0.1f, 10000.0f);
}

void FXChainUpdater::prepare (FXChain& chain, const juce::dsp::ProcessSpec& spec)
{
    chain.get<FXChain::driveShaperIndex>().functionToUse = FXChain::driveCurve;

    chain.reset();
    chain.prepare (spec);

    // Until the first update, the chain passes its input through the output gain alone, at unity.
    for (int i = 0; i < FXChain::numStages; ++i)
        chain.setBypassed (i, i != FXChain::outputGainIndex);

    chain.get<FXChain::outputGainIndex>().setGainLinear (1.0f);

    // The ramp is counted in samples: 0.125 s at 48 kHz is 6000 steps.
    filterGlide.cutoff.reset (spec.sampleRate, cutoffRampLength);
}

void FXChainUpdater::skipCutoffSteps (int numSteps) noexcept
{
    // update takes one glide step per call, so a ramp counted in samples needs the rest of a
    // block's steps from here; otherwise 6000 steps would last 6000 blocks.
    if (numSteps > 0)
        filterGlide.cutoff.skip (numSteps);
}

void FXChainUpdater::update (FXChain& chain, double sampleRate, const PresetFXParameters& p) noexcept
{
    auto expected = true;
    // Reads and clears the request in one atomic step, so a request raised by another thread after
    // this point stays set for the next block instead of being lost.
    const auto forced = needsFullUpdate.compare_exchange_strong (expected, false);

    // 0-2: drive. Off keeps the gains as they were.
    chain.applyDrive (p.drive);

    // 3: filter. The glide moves every block, whatever the bypass.
    if (chain.applyFilter (filterGlide, p.filter, sampleRate, forced))
        ++numFilterDesigns;

    // 4: chorus.
    if (p.chorus.mix <= 0.0f)
    {
        // Only the flag changes here; the stage keeps its previous settings until the mix rises
        // above 0 again.
        chain.setBypassed<FXChain::chorusIndex> (true);
    }
    else
    {
        chain.setBypassed<FXChain::chorusIndex> (false);
        // The mix is already above 0 in this branch, so its clamp can only act at the upper end.
        chain.get<FXChain::chorusIndex>().setParameters (clamp (p.chorus.mix, 0.0f, 1.0f),
                                                         clamp (p.chorus.rateHz, 0.1f, 10.0f),
                                                         clamp (p.chorus.depth, 0.0f, 1.0f));
    }

    // 5: phaser.
    if (p.phaser.mix <= 0.0f)
    {
        chain.setBypassed<FXChain::phaserIndex> (true);
    }
    else
    {
        chain.setBypassed<FXChain::phaserIndex> (false);
        auto& phaser = chain.get<FXChain::phaserIndex>();
        phaser.setMix (clamp (p.phaser.mix, 0.0f, 1.0f));
        phaser.setRate (clamp (p.phaser.rateHz, 0.1f, 10.0f));
        phaser.setDepth (clamp (p.phaser.depth, 0.0f, 1.0f));
        // Feedback may be negative, unlike the mix and depth.
        phaser.setFeedback (clamp (p.phaser.feedback, -1.0f, 1.0f));
        phaser.setCentreFrequency (clamp (p.phaser.centreHz, 20.0f, 20000.0f));
    }

    // 6: delay. The stage keeps the time within its buffers.
    if (p.delay.mix <= 0.0f)
    {
        chain.setBypassed<FXChain::delayIndex> (true);
    }
    else
    {
        chain.setBypassed<FXChain::delayIndex> (false);
        // The time is worked out afresh in every block, so a changed division or free time arrives
        // without any change tracking. Feedback stops at 99 percent, below a full-level repeat.
        chain.get<FXChain::delayIndex>().setParameters (delayTimeMs (p.delay, tempoBpm),
                                                        clamp (p.delay.mix, 0.0f, 1.0f),
                                                        clamp (p.delay.feedbackPercent, 0.0f, 99.0f));
    }

    // 7: reverb. juce::Reverb scales wet by 3 and dry by 2: the gains become m and 1 - m.
    if (p.reverb.mix <= 0.0f)
    {
        chain.setBypassed<FXChain::reverbIndex> (true);
    }
    else
    {
        chain.setBypassed<FXChain::reverbIndex> (false);
        const auto m = clamp (p.reverb.mix, 0.0f, 1.0f);
        juce::Reverb::Parameters reverb;
        reverb.roomSize = clamp (p.reverb.size, 0.0f, 1.0f);
        reverb.damping = clamp (p.reverb.damping, 0.0f, 1.0f);
        // A mix of 0.25 stores a wet level of 0.083 and a dry level of 0.375, which the scaling
        // turns into 0.25 and 0.75.
        reverb.wetLevel = m * 0.33333331f;
        reverb.dryLevel = (1.0f - m) * 0.5f;
        reverb.width = 0.75f;
        reverb.freezeMode = 0.0f;
        chain.get<FXChain::reverbIndex>().setParameters (reverb);
    }

    // 8: convolution reverb.
    if (p.convolution.mixPercent <= 0.0f)
    {
        chain.setBypassed<FXChain::convolutionIndex> (true);
    }
    else
    {
        chain.setBypassed<FXChain::convolutionIndex> (false);
        auto& convolution = chain.get<FXChain::convolutionIndex>();
        // Handed over only while the stage is on, so a response chosen at zero mix reaches the
        // stage in the first block with a mix above 0.
        convolution.setImpulseResponse (p.convolution.impulseResponse);
        convolution.setMixPercent (clamp (p.convolution.mixPercent, 0.0f, 100.0f));
    }

    // 9: 3-band EQ.
    {
        const auto& eq = p.eq;

        // Only the three gains decide: moving a frequency or Q with all gains at 0 dB leaves the
        // EQ bypassed, while a single non-zero gain sends all nine values.
        if (eq.lowDb == 0.0f && eq.midDb == 0.0f && eq.highDb == 0.0f)
        {
            chain.setBypassed<FXChain::eqIndex> (true);
        }
        else
        {
            chain.setBypassed<FXChain::eqIndex> (false);
            chain.get<FXChain::eqIndex>().setParameters (
                clamp (eq.lowHz, 20.0f, 20000.0f), clamp (eq.lowDb, -24.0f, 24.0f),
                clamp (eq.lowQ, 0.1f, 10.0f), clamp (eq.midHz, 20.0f, 20000.0f),
                clamp (eq.midDb, -24.0f, 24.0f), clamp (eq.midQ, 0.1f, 10.0f),
                clamp (eq.highHz, 20.0f, 20000.0f), clamp (eq.highDb, -24.0f, 24.0f),
                clamp (eq.highQ, 0.1f, 10.0f));
        }
    }

    // 10: tube drive. The shelf frequency alone does not switch it on.
    {
        const auto& tube = p.tube;

        if (tube.inputDb == 0.0f && tube.outputDb == 0.0f && tube.shelfDb == 0.0f)
        {
            chain.setBypassed<FXChain::tubeIndex> (true);
        }
        else
        {
            chain.setBypassed<FXChain::tubeIndex> (false);
            KDSP::TubePreampSettings settings;
            settings.inputLevelDb = clamp (tube.inputDb, -48.0f, 48.0f);
            // Saturation, asymmetry and the low shelf are fixed here; the record controls only the
            // two levels and the high shelf.
            settings.saturation = 1.0;
            settings.asymmetry = 0.0;
            settings.outputLevelDb = clamp (tube.outputDb, -48.0f, 48.0f);
            settings.lowShelfFrequency = 0.0;
            settings.lowShelfGainDb = 0.0;
            settings.highShelfFrequency = clamp (tube.shelfHz, 20.0f, 20000.0f);
            settings.highShelfGainDb = clamp (tube.shelfDb, -48.0f, 48.0f);
            chain.get<FXChain::tubeIndex>().setParameters (settings);
        }
    }

    // 11: output gain.
    if (gainOverride)
    {
        chain.setBypassed<FXChain::outputGainIndex> (true);
        // Remembering the gain without applying it means that, after the override ends, the stage
        // is re-targeted only by a different gain or a full update.
        lastGainDb = p.output.gainDb;
    }
    else
    {
        chain.setBypassed<FXChain::outputGainIndex> (false);

        // The remembered gain starts at 0 dB, which matches the unity gain set by prepare, so a
        // first preset at 0 dB needs no call. A change to -6 dB sets about 0.50.
        if (p.output.gainDb != lastGainDb || forced)
        {
            chain.get<FXChain::outputGainIndex>().setGainLinear (decibelsToGain (p.output.gainDb));
            lastGainDb = p.output.gainDb;
        }
    }

    // 12: limiter.
    chain.setBypassed<FXChain::limiterIndex> (! p.output.limiterOn);

    // 13: compressor.
    {
        const auto& c = p.compressor;

        if (c.mixPercent <= 0.0f)
        {
            chain.setBypassed<FXChain::compressorIndex> (true);
        }
        else
        {
            chain.setBypassed<FXChain::compressorIndex> (false);
            // The mix is in percent, not 0 to 1 as for the chorus, phaser, delay and reverb.
            chain.get<FXChain::compressorIndex>().setParameters (
                clamp (c.thresholdDb, -60.0f, 0.0f), clamp (c.ratio, 1.0f, 20.0f),
                clamp (c.kneeDb, 0.0f, 10.0f), clamp (c.attackMs, 0.1f, 1000.0f),
                clamp (c.releaseMs, 10.0f, 10000.0f), clamp (c.makeupDb, -24.0f, 24.0f),
                clamp (c.mixPercent, 0.0f, 100.0f));
        }
    }
}
