#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/**
    Carries the synthesiser's note-on trace lines off the audio thread.

    The audio thread pushes (note, time) records into a lock-free queue; a background thread
    drains it and appends one crash-trace line per record. When the queue is full a line is
    dropped rather than blocking the audio thread.
*/
class NoteOnTraceWriter : private juce::Thread
{
public:
    /** Starts the writer thread. */
    NoteOnTraceWriter();

    /** Writes what is queued, then stops the thread. */
    ~NoteOnTraceWriter() override;

    /** Queues one line; never blocks or allocates. Returns false when the line was dropped.
        Calls must not overlap (one producer at a time).
    */
    bool push (int midiNoteNumber, juce::Time when) noexcept;

    /** Waits until every queued line has been written; false on timeout. */
    bool waitUntilDrained (int timeoutMilliseconds);

    /** Number of lines dropped because the queue was full. */
    int getNumDropped() const noexcept { return numDropped.load(); }

    /** Number of records the queue holds. */
    static constexpr int capacity = 1024;

private:
    struct Record
    {
        int note = 0;
        juce::Time time;
    };

    void run() override;
    void writePending();

    juce::AbstractFifo fifo{ capacity };
    std::array<Record, (size_t) capacity> records;
    std::atomic<int> numPushed{ 0 };
    std::atomic<int> numWritten{ 0 };
    std::atomic<int> numDropped{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteOnTraceWriter)
};
