/*
 * Turns a grid of pads and steps into note-on messages placed at sample positions inside an audio
 * block. Edits, whether parsed from a preset tree or set cell by cell, change one working pattern
 * that is then copied whole to the audio side by swapping slot indices. Transport calls leave
 * their requests as bits in one atomic word. Once per block, process() collects both, plays hits
 * left over from earlier blocks, then walks through the steps that fall due. Hits beyond the
 * block's end wait in a fixed list.
 */
#include "DrumSequencer.h"

#include <cmath>

namespace
{
static_assert (std::atomic<double>::is_always_lock_free, "the audio thread reads the tempo without a lock");
static_assert (std::atomic<std::uint32_t>::is_always_lock_free,
               "the audio thread reads the transport without a lock");

// A step's value must exceed this to play; tiny values left by a drawn lane stay silent.
constexpr double stepOnThreshold = 0.02;

juce::Identifier stepsProperty (int pad) { return "drumPad" + juce::String (pad) + "_steps"; }
juce::Identifier ratchetsProperty (int pad) { return "drumPad" + juce::String (pad) + "_ratchets"; }

juce::StringArray splitValues (const juce::String& text)
{
    juce::StringArray values;
    // Empty tokens are kept, so "1,,1" gives three values and later steps stay in their columns.
    values.addTokens (text, ",", "\"");
    return values;
}

bool isCell (int pad, int step) noexcept
{
    return juce::isPositiveAndBelow (pad, DrumSequencer::numPads) &&
           juce::isPositiveAndBelow (step, DrumSequencer::numSteps);
}

// Zero and negative values mean one hit, so the result can be used as a divisor.
int hitsOfRatchet (int ratchet) noexcept
{
    return ratchet > 0 ? juce::jmin (ratchet, DrumSequencer::maxRatchet) : 1;
}

juce::MidiMessage padHit (int pad)
{
    return juce::MidiMessage::noteOn (1, DrumSequencer::firstNote + pad, DrumSequencer::hitVelocity);
}
} // namespace

//==============================================================================
DrumSequencer::DrumSequencer() = default;

//==============================================================================
void DrumSequencer::readDrumPadPatterns (const juce::ValueTree& preset)
{
    const auto signature = makePatternSignatureText (preset).hashCode();

    // Edits made through setStep() or setPattern() leave the signature alone, so reading the same
    // preset again does not overwrite them.
    if (signature == patternSignature)
        return;

    patternSignature = signature;
    editPattern = parseDrumPadPatterns (preset);
    publishPattern();
}

// Missing or short lists leave their remaining steps silent with one hit each.
DrumSequencer::Pattern DrumSequencer::parseDrumPadPatterns (const juce::ValueTree& preset)
{
    Pattern pattern;

    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto steps = splitValues (preset.getProperty (stepsProperty (pad)).toString());
        const auto ratchets = splitValues (preset.getProperty (ratchetsProperty (pad)).toString());

        for (int step = 0; step < numSteps; ++step)
        {
            pattern.steps[(size_t) pad][(size_t) step] =
                step < steps.size() && steps[step].getDoubleValue() > stepOnThreshold;
            pattern.ratchets[(size_t) pad][(size_t) step] =
                step < ratchets.size() ? hitsOfRatchet (ratchets[step].getIntValue()) : 1;
        }
    }

    return pattern;
}

juce::String DrumSequencer::makePatternSignatureText (const juce::ValueTree& preset)
{
    juce::String text;

    // The separators keep the two properties apart: steps "1" without ratchets gives "1||", the
    // reverse gives "|1|".
    for (int pad = 0; pad < numPads; ++pad)
        text << preset.getProperty (stepsProperty (pad)).toString() << "|"
             << preset.getProperty (ratchetsProperty (pad)).toString() << "|";

    return text;
}

//==============================================================================
void DrumSequencer::setPattern (const Pattern& newPattern)
{
    editPattern = newPattern;
    publishPattern();
}

void DrumSequencer::setStep (int pad, int step, bool shouldPlay)
{
    if (! isCell (pad, step))
        return;

    editPattern.steps[(size_t) pad][(size_t) step] = shouldPlay;
    publishPattern();
}

void DrumSequencer::setRatchet (int pad, int step, int hits)
{
    if (! isCell (pad, step))
        return;

    // Stored unlimited, and getRatchet() returns it as stored; the range is applied when the step
    // fires.
    editPattern.ratchets[(size_t) pad][(size_t) step] = hits;
    publishPattern();
}

bool DrumSequencer::getStep (int pad, int step) const noexcept
{
    return isCell (pad, step) && editPattern.steps[(size_t) pad][(size_t) step];
}

int DrumSequencer::getRatchet (int pad, int step) const noexcept
{
    return isCell (pad, step) ? editPattern.ratchets[(size_t) pad][(size_t) step] : 0;
}

void DrumSequencer::publishPattern() noexcept
{
    // The slot received from the last swap may hold an older pattern, so the whole pattern is
    // copied, not just the changed cell.
    patternSlots[(size_t) writeIndex] = editPattern;
    // Offers the filled slot and takes back the middle one. If the reader has not fetched the
    // previous pattern, that slot returns here for reuse, so the newest pattern wins.
    writeIndex = middleIndex.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & ~freshBit;
}

// Without the fresh test, a block with no new edit would swap the current pattern for an older
// one.
void DrumSequencer::takeNewPattern() noexcept
{
    // Only the writer changes the middle slot between these two calls, and it always marks it fresh.
    if ((middleIndex.load (std::memory_order_relaxed) & freshBit) != 0)
        readIndex = middleIndex.exchange (readIndex, std::memory_order_acq_rel) & ~freshBit;
}

//==============================================================================
void DrumSequencer::setRunning (bool shouldRun) noexcept
{
    // Position and waiting hits are kept, so running again resumes where it left off.
    updateControl (shouldRun ? 0 : runningBit, shouldRun ? runningBit : 0);
}

void DrumSequencer::play() noexcept { updateControl (0, runningBit | resetPositionBit | clearPendingBit); }

// Keeps the position but drops waiting ratchet hits, which would otherwise sound on resuming.
void DrumSequencer::pause() noexcept { updateControl (runningBit, clearPendingBit); }

void DrumSequencer::stop() noexcept { updateControl (runningBit, resetPositionBit | clearPendingBit); }

void DrumSequencer::setStepCount (int newStepCount) noexcept { stepCount.store (newStepCount); }

void DrumSequencer::setTempo (double newTempo) noexcept { tempo.store (newTempo); }

void DrumSequencer::setSampleRate (double newSampleRate) noexcept { sampleRate.store (newSampleRate); }

bool DrumSequencer::isRunning() const noexcept { return (control.load() & runningBit) != 0; }

void DrumSequencer::updateControl (std::uint32_t clearBits, std::uint32_t setBits) noexcept
{
    // One word, so the audio thread sees the running flag and its resets together.
    auto old = control.load (std::memory_order_relaxed);

    // A failed exchange reloads old, so the new word is rebuilt from the latest bits and cannot
    // bring back requests that process() has just consumed.
    while (! control.compare_exchange_weak (old, (old & ~clearBits) | setBits, std::memory_order_acq_rel,
                                            std::memory_order_relaxed))
    {
    }
}

//==============================================================================
int DrumSequencer::getNumPendingHits() const noexcept
{
    int count = 0;

    for (const auto& slot : pending)
        if (slot.pad >= 0)
            ++count;

    return count;
}

// A negative pad marks a free slot, and a default-made slot must have one.
void DrumSequencer::clearPending() noexcept { pending.fill ({}); }

// The delay counts from the start of the next block and keeps its fraction, so rounding happens
// only when the hit plays.
void DrumSequencer::addPending (int pad, double delay) noexcept
{
    for (auto& slot : pending)
    {
        if (slot.pad < 0)
        {
            slot = { pad, delay };
            return;
        }
    }
    // All slots taken: the hit is dropped.
}

void DrumSequencer::process (juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Takes the running flag and the requests in one go; the requests are consumed.
    const auto state = control.fetch_and (runningBit, std::memory_order_acq_rel);

    takeNewPattern();

    if ((state & clearPendingBit) != 0)
        clearPending();

    if ((state & resetPositionBit) != 0)
    {
        samplesSinceStep = 0.0;
        currentStep = 0;
        // Makes step 0 fire on the first sample of the next running block instead of after a full
        // wait.
        stepDue = true;
    }

    const auto steps = juce::jlimit (1, numSteps, stepCount.load (std::memory_order_relaxed));
    // Folds the position when the count shrinks: step 12 with 8 steps becomes 4.
    currentStep %= steps;

    const auto rate = sampleRate.load (std::memory_order_relaxed);

    // Requests are already applied here, so a stop rewinds even though nothing plays. The negated
    // comparison also rejects a NaN rate.
    if ((state & runningBit) == 0 || numSamples <= 0 || ! (rate > 0.0))
        return;

    // Waiting hits must go before new steps: fireStep() adds delays already counted from the next
    // block, and this loop would shorten them a second time.
    const auto n = numSamples;

    // A hit plays in the block that holds its rounded sample, so block boundaries never move it.
    for (auto& slot : pending)
    {
        if (slot.pad < 0)
            continue;

        const auto at = std::round (slot.delay);

        if (at < (double) n)
        {
            // With n at 512, a delay of 511.5 rounds to 512 and waits. It becomes -0.5, which
            // rounds to -1, and the limit puts it on sample 0.
            midi.addEvent (padHit (slot.pad), juce::jlimit (0, n - 1, (int) at));
            slot = {};
        }
        else
        {
            slot.delay -= n;
        }
    }

    // A step is a quarter of a beat: 48000 * 60 / 120 * 0.25 = 6000 samples.
    const auto stepLength =
        rate * 60.0 / juce::jlimit (minTempo, maxTempo, tempo.load (std::memory_order_relaxed)) * 0.25;
    auto position = 0;
    auto elapsed = samplesSinceStep;
    auto fireNow = stepDue;

    for (;;)
    {
        if (fireNow)
        {
            fireStep (midi, n, position, steps, stepLength);
            currentStep = (currentStep + 1) % steps;
            samplesSinceStep = 0.0;
            elapsed = 0.0;

            // The wait is measured from the sample after the step, also when that sample opens the
            // next block: a step on a block's last sample does not make the next one due at once.
            if (++position >= n)
            {
                stepDue = false;
                return;
            }
        }

        const auto advance = std::round (stepLength - elapsed);

        // Equality means the step belongs to the next block's first sample; the stored count then
        // makes the next advance round to 0.
        if (advance >= (double) (n - position))
        {
            samplesSinceStep = n - position + elapsed;
            stepDue = false;
            return;
        }

        // A faster tempo can make the advance negative; the step then fires at the current
        // position.
        if (advance > 0.0)
            position += (int) advance;

        position = juce::jlimit (0, n - 1, position);
        fireNow = true;
    }
}

void DrumSequencer::fireStep (juce::MidiBuffer& midi, int numSamples, int position, int steps,
                              double stepLength) noexcept
{
    const auto& pattern = patternSlots[(size_t) readIndex];
    const auto index = (size_t) (currentStep % steps);

    for (int pad = 0; pad < numPads; ++pad)
    {
        if (! pattern.steps[(size_t) pad][index])
            continue;

        const auto hits = hitsOfRatchet (pattern.ratchets[(size_t) pad][index]);

        for (int k = 0; k < hits; ++k)
        {
            // Ratchet hits divide the step evenly. Three hits over 6000 samples from position 100
            // fall at 100, 2100 and 4100; in a 512-sample block the second waits with delay 1588.
            const auto time = juce::jmax (k * stepLength / hits + position, 0.0);
            const auto at = std::round (time);

            if (at < (double) numSamples)
                midi.addEvent (padHit (pad), juce::jlimit (0, numSamples - 1, (int) at));
            else
                addPending (pad, time - numSamples);
        }
    }
}
