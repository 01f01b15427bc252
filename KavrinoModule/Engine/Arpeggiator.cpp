#include "Arpeggiator.h"

#include <cmath>
#include <limits>

namespace
{
// Length of each sync division in beats, in the division menus' order. The triplets are exact
// so that synced steps stay on the host's grid over long runs.
constexpr double syncDivisionBeats[Arpeggiator::numSyncDivisions] = { 0.0625,    0.125, 1.0 / 6.0, 0.25,
                                                                      1.0 / 3.0, 0.5,   2.0 / 3.0, 1.0,
                                                                      2.0,       4.0 };

constexpr float gateFractions[] = { 0.25f, 0.5f, 0.75f, 0.9f, 1.0f };

// Room for one message of up to three bytes with its header (time and size).
constexpr size_t bytesPerShortEvent = sizeof (juce::int32) + sizeof (juce::uint16) + 3;
constexpr size_t reservedMidiBytes = 4096;

// The most notes one step can start: the step note and its ratchet repeats.
constexpr size_t maxNotesPerStep = 4;

constexpr int noPosition = std::numeric_limits<int>::max();

int toSample (double time) noexcept { return (int) std::floor (time + 0.5); }
} // namespace

float arpGateFraction (int gateIndex) noexcept { return gateFractions[juce::jlimit (0, 4, gateIndex)]; }

ArpSettings convertPresetArpSettings (const ArpSettings& fromPreset) noexcept
{
    auto s = fromPreset;
    s.octaves = juce::jlimit (1, 4, fromPreset.octaves + 1);
    s.swing = juce::jlimit (0.0f, 1.0f, fromPreset.swing / 100.0f);
    return s;
}

//==============================================================================
Arpeggiator::Arpeggiator()
{
    stepVelocities.fill (0.8f);
    stepGates.fill (1.0f);
    stepProbabilities.fill (1.0f);
    stepRatchets.fill (1);
    scratch.ensureSize (reservedMidiBytes);
}

void Arpeggiator::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    updateStepLength();
    scratch.ensureSize (
        juce::jmax (reservedMidiBytes, (size_t) juce::jmax (0, blockSize) * bytesPerShortEvent +
                                           maxOutputEvents (blockSize, 0) * bytesPerShortEvent));
}

void Arpeggiator::reset()
{
    stepPosition = 0;
    noteIndex = 0;
    octaveIndex = 0;
    lastStepTime = 0.0;
    clockPosition = 0;
    ratchetsLeft = 0;
    stepDirection = 1;
    noteDirection = 1;
    ratchetNote = -1;
    numHeldKeys = 0;
    numPendingNoteOffs = 0;
    stepOrderSize = 0;
}

//==============================================================================
void Arpeggiator::applySettings (const ArpSettings& s)
{
    setMode (s.mode);
    setRate (s.rate);
    setOctaves (s.octaves);
    setGate (arpGateFraction (s.gate));
    setSwing (s.swing);
    setNumSteps (s.numSteps);
    setPattern (s.pattern);
    setRateSyncMode (s.rateSyncMode);
    setRateSyncDivision (s.syncDivision);
    setBpm (s.tempo);
    setStepPitches (s.stepPitches);
    setStepVelocities (s.stepVelocities);
    setStepGates (s.stepGates);
    setStepProbabilities (s.stepProbabilities);
    setStepRatchets (s.stepRatchets);
}

void Arpeggiator::setMode (int newMode) noexcept { mode = newMode; }

void Arpeggiator::setRate (float stepsPerSecond) noexcept
{
    rate = juce::jmax (stepsPerSecond, 0.001f);
    updateStepLength();
}

void Arpeggiator::setOctaves (int newOctaves) noexcept { octaves = juce::jlimit (1, 4, newOctaves); }

void Arpeggiator::setGate (float newGate) noexcept { gate = juce::jlimit (0.05f, 1.0f, newGate); }

void Arpeggiator::setSwing (float newSwing) noexcept { swing = juce::jlimit (0.0f, 1.0f, newSwing); }

void Arpeggiator::setNumSteps (int newNumSteps) noexcept
{
    const auto clamped = juce::jlimit (1, numLaneSteps, newNumSteps);

    if (clamped != numSteps)
    {
        numSteps = clamped;
        stepOrderSize = 0;
    }
}

void Arpeggiator::setPattern (int newPattern) noexcept
{
    if (newPattern != pattern)
    {
        pattern = newPattern;
        stepOrderSize = 0;
    }
}

void Arpeggiator::setRateSyncMode (int newMode) noexcept
{
    rateSyncMode = newMode;
    updateStepLength();
}

void Arpeggiator::setRateSyncDivision (int newDivision) noexcept
{
    syncDivision = juce::jlimit (0, numSyncDivisions - 1, newDivision);
    updateStepLength();
}

void Arpeggiator::setBpm (double newBpm) noexcept
{
    if (newBpm <= 0.0 || std::abs (newBpm - tempo) <= 0.01)
        return;

    tempo = newBpm;

    if (rateSyncMode == 1)
        updateStepLength();
}

void Arpeggiator::setStepPitches (const std::array<float, numLaneSteps>& pitches) noexcept
{
    stepPitches = pitches;
}

void Arpeggiator::setStepVelocities (const std::array<float, numLaneSteps>& velocities) noexcept
{
    for (int i = 0; i < numLaneSteps; ++i)
        stepVelocities[(size_t) i] = juce::jlimit (0.0f, 1.0f, velocities[(size_t) i]);
}

void Arpeggiator::setStepGates (const std::array<float, numLaneSteps>& gates) noexcept
{
    for (int i = 0; i < numLaneSteps; ++i)
        stepGates[(size_t) i] = gates[(size_t) i] > 0.5f ? 1.0f : 0.0f;
}

void Arpeggiator::setStepProbabilities (const std::array<float, numLaneSteps>& probabilities) noexcept
{
    for (int i = 0; i < numLaneSteps; ++i)
        stepProbabilities[(size_t) i] = juce::jlimit (0.0f, 1.0f, probabilities[(size_t) i]);
}

void Arpeggiator::setStepRatchets (const std::array<int, numLaneSteps>& ratchets) noexcept
{
    for (int i = 0; i < numLaneSteps; ++i)
    {
        const auto r = ratchets[(size_t) i];
        stepRatchets[(size_t) i] = (r == 2 || r == 4) ? r : 1;
    }
}

//==============================================================================
void Arpeggiator::updateStepLength() noexcept
{
    if (sampleRate <= 0.0)
        return;

    // Kept fractional: rounding each step would move the steps off the tempo over a long run.
    if (rateSyncMode == 1 && tempo > 0.0)
        stepLength = 60.0 / tempo * syncDivisionBeats[syncDivision] * sampleRate;
    else
        stepLength = sampleRate / juce::jmax (rate, 0.001f);

    // At least a sample, so that a block holds a bounded number of steps.
    stepLength = juce::jmax (1.0, stepLength);
}

size_t Arpeggiator::maxOutputEvents (int numSamples, int numInputEvents) const noexcept
{
    // Each key pressed into an empty hold can start a step of its own.
    const auto steps = (size_t) ((double) juce::jmax (0, numSamples) / stepLength) + 2 +
                       (size_t) juce::jmax (0, numInputEvents);

    // A note-on and the note-off that ends it, plus the note-offs carried in from earlier blocks.
    return 2 * maxNotesPerStep * steps + (size_t) maxPendingNoteOffs + 8;
}

void Arpeggiator::rebuildStepOrder() noexcept
{
    stepOrderSize = numSteps;

    for (int i = 0; i < numSteps; ++i)
        stepOrder[(size_t) i] = (pattern == 1) ? numSteps - 1 - i : i;

    if (pattern == 3)
        for (int i = numSteps - 1; i >= 1; --i)
            std::swap (stepOrder[(size_t) i], stepOrder[(size_t) random.nextInt (i + 1)]);
}

void Arpeggiator::addHeldKey (int key) noexcept
{
    for (int i = 0; i < numHeldKeys; ++i)
        if (heldKeys[(size_t) i] == key)
            return;

    heldKeys[(size_t) numHeldKeys++] = key;

    const auto first = heldKeys.begin(), last = heldKeys.begin() + numHeldKeys;
    std::sort (first, last);

    if (mode == 1)
        std::reverse (first, last);
}

void Arpeggiator::removeHeldKey (int key) noexcept
{
    const auto last = heldKeys.begin() + numHeldKeys;
    numHeldKeys = (int) (std::remove (heldKeys.begin(), last, key) - heldKeys.begin());
}

void Arpeggiator::keyPressed (int key, int position) noexcept
{
    // The first key starts the grid at its own sample; the first step follows one step length
    // later, wherever the block boundaries fall.
    if (numHeldKeys == 0)
        lastStepTime = (double) position;

    addHeldKey (key);
}

void Arpeggiator::keyReleased (int key, int position)
{
    removeHeldKey (key);

    if (numHeldKeys == 0)
    {
        sendAllPendingNoteOffs (position);
        ratchetsLeft = 0;
        ratchetNote = -1;
    }
}

void Arpeggiator::addNoteOn (int note, int velocity, int position)
{
    const juce::uint8 bytes[] = { 0x90, (juce::uint8) note, (juce::uint8) velocity };
    scratch.addEvent (bytes, 3, position);
}

void Arpeggiator::addNoteOff (int note, int position)
{
    const juce::uint8 bytes[] = { 0x80, (juce::uint8) note, 0 };
    scratch.addEvent (bytes, 3, position);
}

void Arpeggiator::addPendingNoteOff (int note, int position)
{
    // Cannot fill in practice; if it ever does, end the oldest note now rather than lose one.
    if (numPendingNoteOffs == maxPendingNoteOffs)
    {
        addNoteOff (pendingNoteOffs[0].note, clockPosition);
        std::move (pendingNoteOffs.begin() + 1, pendingNoteOffs.end(), pendingNoteOffs.begin());
        --numPendingNoteOffs;
    }

    pendingNoteOffs[(size_t) numPendingNoteOffs++] = { note, position };
}

void Arpeggiator::startNote (int note, int velocity, double time, double length)
{
    const auto position = clockPosition;

    // A repeat of a note still sounding ends it first; otherwise the earlier note's late
    // note-off would cut the new one short (a step note outlasts its ratchet interval).
    int kept = 0;

    for (int i = 0; i < numPendingNoteOffs; ++i)
    {
        if (pendingNoteOffs[(size_t) i].note == note)
            addNoteOff (note, position);
        else
            pendingNoteOffs[(size_t) kept++] = pendingNoteOffs[(size_t) i];
    }

    numPendingNoteOffs = kept;
    addNoteOn (note, velocity, position);
    addPendingNoteOff (note, juce::jmax (position + 1, toSample (time + length * (double) gate)));
}

void Arpeggiator::settlePendingNoteOffs (int upToPosition)
{
    int kept = 0;

    for (int i = 0; i < numPendingNoteOffs; ++i)
    {
        const auto entry = pendingNoteOffs[(size_t) i];

        if (entry.position <= upToPosition)
            addNoteOff (entry.note, juce::jmax (0, entry.position));
        else
            pendingNoteOffs[(size_t) kept++] = entry;
    }

    numPendingNoteOffs = kept;
}

void Arpeggiator::sendAllPendingNoteOffs (int position)
{
    for (int i = 0; i < numPendingNoteOffs; ++i)
        addNoteOff (pendingNoteOffs[(size_t) i].note, position);

    numPendingNoteOffs = 0;
}

//==============================================================================
double Arpeggiator::nextStepTime() noexcept
{
    if (stepOrderSize == 0 || stepOrderSize != numSteps)
        rebuildStepOrder();

    // A shorter step count can leave the position past the end.
    if (stepPosition < 0 || stepPosition >= numSteps)
    {
        stepPosition = 0;
        stepDirection = 1;
    }

    const auto swingDelay = (stepPosition % 2 != 0) ? stepLength * (double) swing * 0.33 : 0.0;
    return lastStepTime + stepLength + swingDelay;
}

void Arpeggiator::runClockUntil (int end)
{
    for (;;)
    {
        const auto stepAt =
            numHeldKeys > 0 ? juce::jmax (clockPosition, toSample (nextStepTime())) : noPosition;
        const auto ratchetAt =
            ratchetsLeft > 0 ? juce::jmax (clockPosition, toSample (ratchetTime)) : noPosition;
        const auto next = juce::jmin (stepAt, ratchetAt);

        if (next >= end)
            break;

        clockPosition = next;

        // Due note-offs go first, so a note that ends where it starts again is ended before.
        settlePendingNoteOffs (next);

        // A repeat that would reach the next step is dropped: repeats stay inside their step.
        if (ratchetAt < stepAt)
            playRatchet();
        else
            playStep();
    }

    settlePendingNoteOffs (end - 1);
    clockPosition = juce::jmax (clockPosition, end);
}

void Arpeggiator::playStep()
{
    auto time = nextStepTime();
    lastStepTime += stepLength;

    // A step length shortened mid-step leaves the step overdue: play it now and go on from here.
    if (toSample (time) < clockPosition)
        time = lastStepTime = (double) clockPosition;

    ratchetsLeft = 0;
    ratchetNote = -1;

    const auto lane = (size_t) stepOrder[(size_t) stepPosition];
    const auto probability = stepProbabilities[lane];
    const auto plays = stepGates[lane] > 0.5f && (probability >= 1.0f || random.nextFloat() < probability);

    if (plays)
    {
        noteIndex = (mode == 4) ? random.nextInt (numHeldKeys) : juce::jlimit (0, numHeldKeys - 1, noteIndex);

        const auto note = juce::jlimit (
            0, 127, heldKeys[(size_t) noteIndex] + 12 * octaveIndex + (int) std::lround (stepPitches[lane]));
        const auto velocity =
            juce::jmax (1, (int) std::lround (juce::jlimit (0.0f, 1.0f, stepVelocities[lane]) * 127.0f));

        startNote (note, velocity, time, stepLength);

        const auto ratchets = stepRatchets[lane];

        if (ratchets > 1)
        {
            ratchetsLeft = ratchets - 1;
            ratchetInterval = stepLength / ratchets;
            ratchetTime = time + ratchetInterval;
            ratchetNote = note;
            ratchetVelocity = (juce::uint8) velocity;
        }
    }

    if (mode != 4)
    {
        noteIndex += noteDirection;

        if (noteIndex > numHeldKeys - 1)
        {
            noteIndex = (mode == 2) ? numHeldKeys - 1 : 0;
            noteDirection = (mode == 2) ? -1 : 1;
        }
        else if (noteIndex < 0)
        {
            noteIndex = (mode == 3) ? 0 : numHeldKeys - 1;
            noteDirection = (mode == 3) ? 1 : -1;
        }
    }

    octaveIndex = (octaveIndex + 1) % juce::jmax (1, octaves);

    if (pattern == 2)
    {
        stepPosition += stepDirection;

        if (stepPosition >= numSteps)
        {
            stepPosition = juce::jmax (0, numSteps - 2);
            stepDirection = -1;
        }
        else if (stepPosition < 0)
        {
            stepPosition = juce::jmin (1, numSteps - 1);
            stepDirection = 1;
        }
    }
    else
    {
        stepPosition = (stepPosition + 1) % numSteps;

        if (pattern == 3 && stepPosition == 0)
            rebuildStepOrder();
    }
}

void Arpeggiator::playRatchet()
{
    startNote (ratchetNote, ratchetVelocity, ratchetTime, ratchetInterval);
    ratchetTime += ratchetInterval;

    if (--ratchetsLeft == 0)
        ratchetNote = -1;
}

//==============================================================================
void Arpeggiator::processBlock (juce::MidiBuffer& midi, int numSamples)
{
    scratch.clear();
    // Passed-through events plus every note this block can add; allocates only while warming up.
    scratch.ensureSize (juce::jmax (
        reservedMidiBytes,
        (size_t) midi.data.size() + maxOutputEvents (numSamples, midi.getNumEvents()) * bytesPerShortEvent));

    clockPosition = 0;
    const auto lastSample = juce::jmax (0, numSamples - 1);

    // Incoming notes only change the held keys, each at its own sample; everything else passes.
    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        const auto status = metadata.numBytes >= 3 ? (bytes[0] & 0xf0) : 0;
        const auto position = juce::jlimit (clockPosition, lastSample, metadata.samplePosition);

        runClockUntil (position);

        if (status == 0x90 && bytes[2] > 0)
            keyPressed (bytes[1], position);
        else if (status == 0x80 || status == 0x90)
            keyReleased (bytes[1], position);
        else
            scratch.addEvent (bytes, metadata.numBytes, metadata.samplePosition);
    }

    runClockUntil (numSamples);

    // Carry the clock into the next block.
    lastStepTime -= numSamples;
    ratchetTime -= numSamples;

    for (int i = 0; i < numPendingNoteOffs; ++i)
        pendingNoteOffs[(size_t) i].position -= numSamples;

    midi.swapWith (scratch);
}
