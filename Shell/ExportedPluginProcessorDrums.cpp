/*
 * Keeps a pad-by-step drum grid that control messages edit and the audio block plays as MIDI
 * note-ons. handleDrumControl stores cells, ratchets, the step count and the playing flag;
 * processDrumSequencer reads them in its block and owns the position, the elapsed samples and the
 * parked hits. Rewinds cross over as a counter, so the control side does not touch that position.
 * The fallback functions give pads without a sampler sound something to play, and have to look at
 * the sounds after a preset's samples are loaded.
 */
#include "ExportedPluginProcessor.h"
#include "FallbackDrums.h"
#include "ShellFlavour.h"
#include "SimpleSamplerSound.h"

#include <cmath>

namespace
{
constexpr juce::uint8 drumHitVelocity = 112;

// Halves go to the even neighbour, whatever the floating-point environment is set to.
double roundHalfToEven (double x) noexcept
{
    // Halving, rounding and doubling gives the even neighbour: 2.5 becomes 1.25, then 1, then 2,
    // while 3.5 becomes 1.75, then 2, then 4.
    if (std::abs (x - std::trunc (x)) == 0.5)
        return 2.0 * std::round (x * 0.5);
    return std::round (x);
}

/** Splits "name:pad:step"; false unless the id has exactly three parts. */
bool parseCellId (const juce::String& id, int& pad, int& step)
{
    const int first = id.indexOfChar (':');
    const int second = id.indexOfChar (first + 1, ':');
    if (first < 0 || second < 0 || id.indexOfChar (second + 1, ':') >= 0)
        return false;

    // Numbers outside the grid land on the nearest edge cell instead of failing, and text that is
    // no number reads as 0, so the caller can index the grid with the results directly.
    pad = juce::jlimit (0, ExportedPluginProcessor::numDrumPads - 1,
                        id.substring (first + 1, second).getIntValue());
    step =
        juce::jlimit (0, ExportedPluginProcessor::numDrumSteps - 1, id.substring (second + 1).getIntValue());
    return true;
}

// prepareToPlay alone leaves the processor's own rate unset; the voices' rate is the same one.
double drumSampleRate (ExportedPluginProcessor& processor) noexcept
{
    const double rate = processor.getSampleRate();
    return rate > 0.0 ? rate : processor.getSynthesiser().getSampleRate();
}

int toDrumPosition (double samples, int numSamples) noexcept
{
    // A hit in the last half sample would round up to one past the block: 511.7 in a block of 512
    // gives 512, which is held at 511. numSamples must be at least 1.
    return juce::jlimit (0, numSamples - 1, (int) std::round (samples));
}
} // namespace

//==============================================================================
bool ExportedPluginProcessor::handleDrumControl (const juce::String& controlId, float value)
{
    const auto id = controlId.trim();
    const bool on = value > 0.5f;

    // Play and stop ask the block to rewind; the position and the pending hits are its own.
    if (id.startsWithIgnoreCase ("drumTransportPlay"))
    {
        if (on && ! isEffectShell())    // the effect has no drum clock to play them
            ensureDrumFallbackSounds(); // before the first hit can need them
        // Raised before the flag is set: the other way round, a block could see the flag alone and
        // start from the old step. An off value also rewinds, and leaves the transport stopped.
        ++drumRewindRequests;
        drumTransportPlaying = on;
        return true;
    }

    if (id.startsWithIgnoreCase ("drumTransportStop"))
    {
        if (on)
        {
            ++drumRewindRequests;
            drumTransportPlaying = false;
        }
        return true;
    }

    if (id.startsWithIgnoreCase ("drumSteps"))
    {
        if (std::isfinite (value))
        {
            // Up to 1 the value is a control position spread over 1 to 16 steps: 0 gives 1, 0.5
            // gives 8.5 and so 8, 1 gives 16. Above 1 it is the count itself. Both are held to the
            // grid's width.
            const double n =
                value <= 1.0f ? juce::jlimit (0.0, 1.0, (double) value) * 15.0 + 1.0 : (double) value;
            drumStepCount = (int) roundHalfToEven (juce::jlimit (1.0, (double) numDrumSteps, n));
        }
        return true;
    }

    int pad = 0, step = 0;

    if (id.startsWithIgnoreCase ("drumStep:"))
    {
        if (! parseCellId (id, pad, step))
            return false;

        drumStepGrid[(size_t) pad][(size_t) step] = on;
        if (on)
            ensureDrumFallbackSounds();
        return true;
    }

    if (id.startsWithIgnoreCase ("drumRatchet:"))
    {
        if (! parseCellId (id, pad, step))
            return false;

        if (std::isfinite (value))
        {
            // The same two scales as for the step count, here over 1 to 4 hits: 0.5 gives 2.5 and
            // so 2, while 3 is taken as 3.
            const double hits =
                value <= 1.0f ? juce::jlimit (0.0, 1.0, (double) value) * 3.0 + 1.0 : (double) value;
            drumRatchets[(size_t) pad][(size_t) step] = (int) roundHalfToEven (juce::jlimit (1.0, 4.0, hits));
        }
        return true;
    }

    if (id.startsWithIgnoreCase ("drumRatchetToggle:"))
    {
        if (! parseCellId (id, pad, step))
            return false;

        drumRatchets[(size_t) pad][(size_t) step] = on ? 3 : 1;
        return true;
    }

    return false;
}

bool ExportedPluginProcessor::getDrumStep (int pad, int step) const noexcept
{
    if (! juce::isPositiveAndBelow (pad, numDrumPads) || ! juce::isPositiveAndBelow (step, numDrumSteps))
        return false;
    return drumStepGrid[(size_t) pad][(size_t) step].load();
}

int ExportedPluginProcessor::getDrumRatchet (int pad, int step) const noexcept
{
    if (! juce::isPositiveAndBelow (pad, numDrumPads) || ! juce::isPositiveAndBelow (step, numDrumSteps))
        return 0;
    return drumRatchets[(size_t) pad][(size_t) step].load();
}

//==============================================================================
void ExportedPluginProcessor::processDrumSequencer (juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Playing is read before the rewind count: a play seen here has its rewind seen too.
    const bool playing = drumTransportPlaying.load();
    const int rewinds = drumRewindRequests.load();

    // Any difference counts, so several requests between two blocks make one rewind. This runs
    // before the early return below, so a stop clears the position and the parked hits even though
    // nothing plays.
    if (rewinds != drumRewindsSeen)
    {
        drumRewindsSeen = rewinds;
        drumCurrentStep = 0;
        drumSamplesSinceStep = 0.0;
        for (auto& hit : pendingDrumHits)
            hit.pad = -1;
    }

    const double sampleRate = drumSampleRate (*this);
    if (! playing || numSamples <= 0 || ! (sampleRate > 0.0))
        return;

    const auto addHit = [&midi] (int pad, int position)
    { midi.addEvent (juce::MidiMessage::noteOn (1, firstDrumPadNote + pad, drumHitVelocity), position); };

    // Parked hits go first, which frees their slots for the steps of this block. With blocks of
    // 512, a hit due in 700 samples is kept with 188 left and sounds at sample 188 of the next
    // block.
    for (auto& hit : pendingDrumHits)
    {
        if (hit.pad < 0)
            continue;

        if (hit.samplesUntilDue < numSamples)
        {
            addHit (hit.pad, toDrumPosition (hit.samplesUntilDue, numSamples));
            hit.pad = -1;
        }
        else
        {
            hit.samplesUntilDue -= numSamples;
        }
    }

    double bpm = hostBpm.load();
    if (! std::isfinite (bpm))
        bpm = 120.0;
    // A step is a quarter of a beat: at 48000 Hz and 120 bpm, 48000 * 60 / 120 * 0.25 = 6000
    // samples.
    const double stepLength = sampleRate * 60.0 / juce::jlimit (20.0, 260.0, bpm) * 0.25;
    const int numSteps = juce::jlimit (1, numDrumSteps, drumStepCount.load());

    const auto playStep = [&] (int pos)
    {
        // The step count may have shrunk since the last step, so the stored position is wrapped
        // before it indexes the grid.
        const int k = drumCurrentStep % numSteps;
        for (int pad = 0; pad < numDrumPads; ++pad)
        {
            if (! drumStepGrid[(size_t) pad][(size_t) k].load (std::memory_order_relaxed))
                continue;

            const int hits =
                juce::jlimit (1, 4, drumRatchets[(size_t) pad][(size_t) k].load (std::memory_order_relaxed));
            for (int j = 0; j < hits; ++j)
            {
                // Ratchet hits split the step evenly: three hits in 6000 samples fall 0, 2000 and
                // 4000 after pos. Those past this block are parked with their distance from the
                // next block's start; with every slot taken, a hit is left out.
                const double t = juce::jmax (0.0, pos + j * stepLength / hits);
                if (t < numSamples)
                {
                    addHit (pad, toDrumPosition (t, numSamples));
                    continue;
                }

                for (auto& slot : pendingDrumHits)
                    if (slot.pad < 0)
                    {
                        slot = { pad, t - numSamples };
                        break;
                    }
            }
        }

        drumCurrentStep = (drumCurrentStep % numSteps + 1) % numSteps;
        drumSamplesSinceStep = 0.0;
    };

    // drumSamplesSinceStep counts from the last step's own sample; 0 means a step is due now.
    int pos = 0;
    bool stepDue = drumSamplesSinceStep <= 0.0;

    for (;;)
    {
        if (stepDue)
            playStep (pos);

        // With 6000-sample steps and blocks of 512, eleven blocks from a step at sample 0 have
        // stored 5632, so the gap is 368 and the next step plays at sample 368 of the twelfth.
        const double elapsed = drumSamplesSinceStep;
        // Right after a step the next one is at least a sample later; a carried step that is
        // already due plays at the block's first sample.
        const int gap = juce::jmax (stepDue ? 1 : 0, (int) std::round (stepLength - elapsed));

        // A step that lands on the next block's first sample belongs to that block.
        if (pos + gap >= numSamples)
        {
            // pos is below numSamples here, so at least one sample is added and the stored count
            // cannot be the 0 that means a step is due. A step at 368 of 512 leaves 144.
            drumSamplesSinceStep = elapsed + (numSamples - pos);
            return;
        }

        pos += gap;
        stepDue = true;
    }
}

//==============================================================================
void ExportedPluginProcessor::ensureDrumFallbackSounds()
{
    const double knownRate = drumSampleRate (*this);
    const double rate = knownRate > 0.0 ? knownRate : 44100.0;
    const int length = juce::jmax (256, juce::roundToInt (rate * 0.75));

    std::array<bool, numDrumPads> missing{};
    {
        const juce::ScopedLock lock (synthesiser.getLock());
        for (int pad = 0; pad < numDrumPads; ++pad)
        {
            // A pad counts as covered by any sampler sound on its note, including a fallback from
            // an earlier call, so repeated calls add no duplicates.
            missing[(size_t) pad] = true;
            for (int i = 0; i < synthesiser.getNumSounds(); ++i)
                if (auto* sound = dynamic_cast<SimpleSamplerSound*> (synthesiser.getSound (i).get()))
                    if (sound->appliesToNote (firstDrumPadNote + pad))
                    {
                        missing[(size_t) pad] = false;
                        break;
                    }
        }
    }

    // Synthesised outside the lock: the block may be waiting for it.
    for (int pad = 0; pad < numDrumPads; ++pad)
    {
        if (! missing[(size_t) pad])
            continue;

        const int note = firstDrumPadNote + pad;
        juce::BigInteger notes;
        notes.setBit (note);

        auto* sound = new SimpleSamplerSound ("__RuntimeDrumFallback_" + juce::String (pad),
                                              synthesiseFallbackDrum (length, rate, pad), rate, notes, note);
        // These marks are set before addSound, because from then on the synthesiser owns the sound
        // and the block can reach it.
        sound->isDrumFallback = true;
        sound->layerIndex = -100;
        sound->sampleIndex = note;
        synthesiser.addSound (sound);
    }
}

void ExportedPluginProcessor::refreshDrumFallbackSounds()
{
    bool anyCellSet = false;
    for (const auto& row : drumStepGrid)
        for (const auto& cell : row)
            anyCellSet = anyCellSet || cell.load();

    // With the transport stopped and the grid empty the synthesis is put off; handleDrumControl
    // does it when play or a cell is switched on.
    if (drumTransportPlaying.load() || anyCellSet)
        ensureDrumFallbackSounds();
}
