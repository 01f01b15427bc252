#pragma once

#include "MidiProcessor.h"
#include "Parameters/PresetParameters.h"

#include <array>

/** The gate fraction of a gate index (25%, 50%, 75%, 90%, 100%); indexes out of 0..4 take the
    nearest end.
*/
float arpGateFraction (int gateIndex) noexcept;

/** Turns a record filled from the preset's stored values into the arpeggiator's units: the
    octave choice index 0..3 becomes a count 1..4 and the swing percentage a fraction 0..1.
    Everything else passes unchanged.
*/
ArpSettings convertPresetArpSettings (const ArpSettings& fromPreset) noexcept;

//==============================================================================
/**
    Turns the held keys into a stepped note pattern.

    Incoming note-ons and note-offs only update the held keys and are not passed on; every other
    message passes through. The arpeggiator adds its own notes on MIDI channel 1. A step clock,
    free-running or synced to the tempo, advances through up to 64 steps with five per-step lanes
    (pitch offset, velocity, on/off, probability and ratchet count).

    Every step, note-off and ratchet repeat falls on its own sample inside the block, so the
    timing does not depend on how the stream is cut into blocks. The step grid starts at the
    sample of the key that is pressed while no other key is held; step k (from 0) then falls
    k + 1 step lengths later (the length kept fractional, so synced steps stay on the tempo), the odd
    steps delayed by the swing. processBlock never allocates once the buffers have grown to the
    block's size, and never locks: setters must be called on the audio thread or serialised
    with processBlock by the owner.
*/
class Arpeggiator : public MidiProcessor
{
public:
    /** The number of entries of each step lane. */
    static constexpr int numLaneSteps = ArpSettings::numLaneSteps;

    /** The number of tempo-sync divisions ("1/64" up to "1/1"). */
    static constexpr int numSyncDivisions = 10;

    Arpeggiator();
    ~Arpeggiator() override = default;

    //==============================================================================
    /** Consumes the block's notes and writes the arpeggiated notes into the same buffer. */
    void processBlock (juce::MidiBuffer& midi, int numSamples) override;

    /** Stores the sample rate and block size and recomputes the step length. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Forgets the held keys, the pending note-offs and the ratchets and restarts every position. */
    void reset() override;

    //==============================================================================
    /** Calls every setter, the tempo included, from a record in the arpeggiator's units (see
        convertPresetArpSettings); the record's gate is an index into the gate fractions.
    */
    void applySettings (const ArpSettings& settings);

    /** Note order: 0 "Up", 1 "Down", 2 "Up/Down", 3 "Down/Up", 4 "Random"; stored unchanged. */
    void setMode (int newMode) noexcept;

    /** Free-running rate in steps per second, at least 0.001. */
    void setRate (float stepsPerSecond) noexcept;

    /** Octave range, clamped to 1..4. */
    void setOctaves (int newOctaves) noexcept;

    /** Note length as a fraction of the step, clamped to 0.05..1. */
    void setGate (float newGate) noexcept;

    /** Delay of the odd steps, 0..1 of a third of a step. */
    void setSwing (float newSwing) noexcept;

    /** Number of steps, clamped to 1..64; a change restarts the step order. */
    void setNumSteps (int newNumSteps) noexcept;

    /** Step order: 0 "Forward", 1 "Reverse", 2 "Alternate", 3 "Random"; a change restarts it. */
    void setPattern (int newPattern) noexcept;

    /** 1 syncs the step length to the tempo, anything else runs free. */
    void setRateSyncMode (int newMode) noexcept;

    /** Tempo-sync division index, clamped to 0..9 ("1/64" .. "1/1"). */
    void setRateSyncDivision (int newDivision) noexcept;

    /** Tempo in beats per minute; 0 or less is ignored. */
    void setBpm (double newBpm) noexcept;

    /** Per-step pitch offsets in semitones, rounded when the step plays. */
    void setStepPitches (const std::array<float, numLaneSteps>& pitches) noexcept;

    /** Per-step velocities, each clamped to 0..1. */
    void setStepVelocities (const std::array<float, numLaneSteps>& velocities) noexcept;

    /** Per-step on/off: a step is on when its value is above 0.5. */
    void setStepGates (const std::array<float, numLaneSteps>& gates) noexcept;

    /** Per-step chance of playing, each clamped to 0..1. */
    void setStepProbabilities (const std::array<float, numLaneSteps>& probabilities) noexcept;

    /** Per-step repeat count: 2 and 4 are kept, anything else plays once. */
    void setStepRatchets (const std::array<int, numLaneSteps>& ratchets) noexcept;

private:
    //==============================================================================
    struct PendingNoteOff
    {
        int note = 0;
        int position = 0; // from the current block's start; may lie in a later block
    };

    // A new note ends a sounding one of the same pitch, so at most 128 entries are ever in use.
    static constexpr int maxPendingNoteOffs = 256;

    void updateStepLength() noexcept;
    void rebuildStepOrder() noexcept;
    void addHeldKey (int key) noexcept;
    void removeHeldKey (int key) noexcept;
    size_t maxOutputEvents (int numSamples, int numInputEvents) const noexcept;
    void keyPressed (int key, int position) noexcept;
    void keyReleased (int key, int position);
    void runClockUntil (int end);
    double nextStepTime() noexcept;
    void playStep();
    void playRatchet();
    void startNote (int note, int velocity, double time, double length);
    void addPendingNoteOff (int note, int position);
    void settlePendingNoteOffs (int upToPosition);
    void sendAllPendingNoteOffs (int position);
    void addNoteOn (int note, int velocity, int position);
    void addNoteOff (int note, int position);

    //==============================================================================
    double sampleRate = 0.0;
    int blockSize = 0;

    int stepPosition = 0, stepDirection = 1;
    int noteIndex = 0, octaveIndex = 0, noteDirection = 1;

    std::array<int, 128> heldKeys{};
    int numHeldKeys = 0;

    std::array<int, numLaneSteps> stepOrder{};
    int stepOrderSize = 0; // 0: rebuilt before the next step

    // Times are in samples from the current block's start and are moved back at each block end.
    double stepLength = 22050.0;
    double lastStepTime = 0.0; // on the grid, without swing; the next step is one length later
    int clockPosition = 0;     // the clock has handled everything before this sample

    int ratchetsLeft = 0, ratchetNote = -1;
    double ratchetTime = 0.0, ratchetInterval = 0.0;
    juce::uint8 ratchetVelocity = 0;

    float rate = 4.0f;
    int mode = 0;
    int octaves = 1;
    float gate = 0.5f;
    float swing = 0.0f;
    int numSteps = 16;
    int pattern = 0;
    int rateSyncMode = 0;
    int syncDivision = 3;
    double tempo = 120.0;

    std::array<float, numLaneSteps> stepPitches{};
    std::array<float, numLaneSteps> stepVelocities{};
    std::array<float, numLaneSteps> stepGates{};
    std::array<float, numLaneSteps> stepProbabilities{};
    std::array<int, numLaneSteps> stepRatchets{};

    std::array<PendingNoteOff, maxPendingNoteOffs> pendingNoteOffs{};
    int numPendingNoteOffs = 0;

    // The block is rebuilt here and swapped in, so neither buffer shrinks or grows once warm.
    juce::MidiBuffer scratch;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
