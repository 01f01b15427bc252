/*
 * Moves note-on records from a pushing thread to a background thread through a lock-free FIFO.
 * push fills a slot, run wakes about every 20 ms, and writePending turns each slot into a trace
 * line; comparing the pushed and written counts tells waitUntilDrained when the queue is empty.
 */
#include "NoteOnTraceWriter.h"

#include "Parameters/KLog.h"

namespace
{
// The audio thread never signals the writer (that would take a lock); the writer polls instead.
constexpr int pollIntervalMilliseconds = 20;
} // namespace

NoteOnTraceWriter::NoteOnTraceWriter()
    : juce::Thread ("Note-on trace writer")
{
    startThread();
}

NoteOnTraceWriter::~NoteOnTraceWriter()
{
    signalThreadShouldExit();
    notify();
    stopThread (2000);
    // With the thread stopped, this is the sole reader and writes what its last pass left behind.
    writePending();
}

bool NoteOnTraceWriter::push (int midiNoteNumber, juce::Time when) noexcept
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        numDropped.fetch_add (1);
        return false;
    }

    auto& record = records[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    record.note = midiNoteNumber;
    record.time = when;
    // Counted before the scope's destructor publishes the slot, so numWritten can't run ahead of
    // numPushed.
    numPushed.fetch_add (1);
    return true;
}

bool NoteOnTraceWriter::waitUntilDrained (int timeoutMilliseconds)
{
    const auto deadline =
        juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    for (;;)
    {
        if (numWritten.load() == numPushed.load())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        notify();
        juce::Thread::sleep (2);
    }
}

void NoteOnTraceWriter::run()
{
    while (! threadShouldExit())
    {
        writePending();
        wait (pollIntervalMilliseconds);
    }
}

void NoteOnTraceWriter::writePending()
{
    for (;;)
    {
        Record record;

        {
            // The record is copied out and the scope closed first, so the slot is free again
            // during the append.
            const auto scope = fifo.read (1);

            if (scope.blockSize1 + scope.blockSize2 < 1)
                return;

            record = records[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        appendNoteOnTrace (record.note, record.time);
        numWritten.fetch_add (1);
    }
}
