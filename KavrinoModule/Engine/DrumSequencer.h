#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

//==============================================================================
/**
    The step sequencer of the 16 drum pads: a 16 x 16 grid of on/off steps with a ratchet count
    per step, played by a sixteenth-note clock into the engine's MIDI buffer.

    Each fired step writes a note-on (channel 1, note 36 + pad, velocity 112; no note-off) for
    every pad whose cell is on, split into 1 to 4 evenly spaced hits by the cell's ratchet. Hits
    beyond the block wait in a fixed queue of 256 slots; when it is full a hit is dropped.

    Threads: the grid, the transport and the settings are written on the message thread; the
    clock runs on the audio thread in process(). The grid reaches the audio thread through a
    lock-free triple buffer, the transport and settings through atomics, and position or queue
    resets as request bits that process() consumes at its start. The audio thread never waits,
    never allocates and never touches a ValueTree.

    Timing: a step's hits fall on the rounded sample of their time and land in the block that
    holds that sample, so the output does not depend on how the stream is cut into blocks. The
    clock measures each wait from the sample after the fired step, so steps lie one step length
    (rounded) plus one sample apart.
*/
class DrumSequencer
{
public:
    /** The number of pads (rows of the grid). */
    static constexpr int numPads = 16;

    /** The number of steps of each pad (columns of the grid). */
    static constexpr int numSteps = 16;

    /** The number of hits that can wait for a later block. */
    static constexpr int numPendingSlots = 256;

    /** The most hits one step plays on a pad. */
    static constexpr int maxRatchet = 4;

    /** The note of pad 0; pad n plays firstNote + n. */
    static constexpr int firstNote = 36;

    /** The MIDI velocity of every hit. */
    static constexpr juce::uint8 hitVelocity = 112;

    /** The tempo range the clock uses, in beats per minute. */
    static constexpr double minTempo = 20.0, maxTempo = 260.0;

    /** The whole grid, pad-major. */
    struct Pattern
    {
        /** steps[pad][step]: the cell plays. */
        std::array<std::array<bool, numSteps>, numPads> steps{};

        /** ratchets[pad][step]: hits per step; 0 or less counts as 1, more than 4 as 4. */
        std::array<std::array<int, numSteps>, numPads> ratchets{};
    };

    DrumSequencer();
    ~DrumSequencer() = default;

    //==============================================================================
    /** Reads the pads' pattern properties ("drumPad" + pad + "_steps" and "_ratchets") of a
        PRESET tree. The whole grid is parsed and handed to the audio thread only when the
        properties differ from those last parsed (compared by the hash of their joined texts);
        otherwise live grid edits stay. Message thread only.
    */
    void readDrumPadPatterns (const juce::ValueTree& preset);

    /** Parses the pattern properties of a PRESET tree into a grid. Steps are on when their value
        is above 0.02; a ratchet is its value when above 0 (at most 4), else 1; missing values give
        off and 1. Values are separated by commas, and double quotes group text holding commas.
    */
    static Pattern parseDrumPadPatterns (const juce::ValueTree& preset);

    /** The text whose hash identifies the pattern properties of a PRESET tree. */
    static juce::String makePatternSignatureText (const juce::ValueTree& preset);

    /** The hash of the pattern properties last parsed; 0 before the first parse. */
    int getPatternSignature() const noexcept { return patternSignature; }

    //==============================================================================
    /** Replaces the whole grid. Message thread. */
    void setPattern (const Pattern& newPattern);

    /** Switches one cell on or off; pads and steps out of 0..15 are ignored. Message thread. */
    void setStep (int pad, int step, bool shouldPlay);

    /** Sets one cell's hit count, stored as given; pads and steps out of 0..15 are ignored.
        Message thread.
    */
    void setRatchet (int pad, int step, int hits);

    /** The grid as the message thread last wrote it. */
    const Pattern& getPattern() const noexcept { return editPattern; }

    /** One cell of the grid as the message thread last wrote it; false out of range. */
    bool getStep (int pad, int step) const noexcept;

    /** One ratchet of the grid as the message thread last wrote it; 0 out of range. */
    int getRatchet (int pad, int step) const noexcept;

    //==============================================================================
    /** Sets or clears the running flag alone: position and waiting hits are kept. */
    void setRunning (bool shouldRun) noexcept;

    /** Starts from step 0 on the first sample of the next block, with the queue cleared. */
    void play() noexcept;

    /** Stops and clears the queue; the position is kept. */
    void pause() noexcept;

    /** Stops, clears the queue and rewinds to step 0. */
    void stop() noexcept;

    /** The pattern length, used as 1..16 (0 or less plays step 0 only); the current step is
        kept modulo the new length.
    */
    void setStepCount (int newStepCount) noexcept;

    /** The clock tempo in beats per minute, used clamped to 20..260. */
    void setTempo (double newTempo) noexcept;

    /** The device's sample rate; the clock stands still while it is 0 or less. */
    void setSampleRate (double newSampleRate) noexcept;

    /** True while the transport plays. */
    bool isRunning() const noexcept;

    /** The stored step count (not clamped). */
    int getStepCount() const noexcept { return stepCount.load(); }

    /** The stored tempo (not clamped). */
    double getTempo() const noexcept { return tempo.load(); }

    /** The stored sample rate. */
    double getSampleRate() const noexcept { return sampleRate.load(); }

    //==============================================================================
    /** Advances the clock by one block and adds the block's pad hits to the buffer. The caller
        reserves the buffer's space; this code itself never allocates. Audio thread.
    */
    void process (juce::MidiBuffer& midi, int numSamples) noexcept;

    /** The step the clock fires next, as of the last process() call. */
    int getCurrentStep() const noexcept { return currentStep; }

    /** Samples counted towards the next step, as of the last process() call. */
    double getSamplesSinceStep() const noexcept { return samplesSinceStep; }

    /** The number of hits waiting for a later block, as of the last process() call. */
    int getNumPendingHits() const noexcept;

private:
    //==============================================================================
    struct PendingHit
    {
        int pad = -1;       // -1: free slot
        double delay = 0.0; // in samples from the start of the next block
    };

    // Bits of the control word: running, and the requests process() consumes.
    static constexpr std::uint32_t runningBit = 1, resetPositionBit = 2, clearPendingBit = 4;
    static constexpr int freshBit = 4; // in middleIndex: the slot holds a grid not yet taken

    void publishPattern() noexcept;
    void takeNewPattern() noexcept;
    void updateControl (std::uint32_t clearBits, std::uint32_t setBits) noexcept;
    void clearPending() noexcept;
    void fireStep (juce::MidiBuffer& midi, int numSamples, int position, int steps,
                   double stepLength) noexcept;
    void addPending (int pad, double delay) noexcept;

    // Message thread
    Pattern editPattern;
    int patternSignature = 0;
    int writeIndex = 0;

    // Handed over: three grid slots; the writer, the reader and the middle each own one.
    std::array<Pattern, 3> patternSlots;
    std::atomic<int> middleIndex{ 1 };

    std::atomic<std::uint32_t> control{ 0 };
    std::atomic<int> stepCount{ 16 };
    std::atomic<double> tempo{ 120.0 };
    std::atomic<double> sampleRate{ 44100.0 };

    // Audio thread
    int readIndex = 2;
    std::array<PendingHit, (size_t) numPendingSlots> pending;
    double samplesSinceStep = 0.0;
    int currentStep = 0;
    bool stepDue = true; // the next step fires on the first sample of the next block

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumSequencer)
};
