/*
 * Gives engine tests a plug-in whose output and record can be worked out by hand. processBlock
 * cuts a block at its MIDI events, adds the level to the stretches where a note is held, and
 * counts samples so that note positions run on across blocks. A prepare moves the finished record
 * to previous and starts an empty one. Apart from the level the fields are not atomic, so read
 * them only while no other thread is running a block.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

/**
    A tiny in-process plug-in for the Playground's engine: while a note is held it writes a
    constant level onto every output channel (on top of what came in, so an effect passes its
    input through), and it records what it was handed.
*/
class PlaygroundTestProcessor : public juce::AudioPluginInstance
{
public:
    PlaygroundTestProcessor (int inputs, int outputs)
        : juce::AudioPluginInstance (makeBuses (inputs, outputs))
    {
        // Room for 65536 entries up front keeps push_back from allocating during a block. This
        // covers blocks that arrive before any prepare.
        current.blockSizes.reserve (1 << 16);
    }

    /** What it saw between two prepares. */
    struct Session
    {
        double rate = 0.0;
        int block = -1;
        std::vector<int> blockSizes;
        // Positions count from the first sample after the prepare. -1 means no such event came,
        // and a later event overwrites an earlier one.
        juce::int64 samplesSeen = 0, noteOnAt = -1, noteOffAt = -1;
    };

    static BusesProperties makeBuses (int inputs, int outputs)
    {
        BusesProperties buses;

        // With no inputs there is no input bus at all, as for a synth.
        if (inputs > 0)
            buses = buses.withInput ("Input", juce::AudioChannelSet::discreteChannels (inputs), true);

        return buses.withOutput ("Output", juce::AudioChannelSet::discreteChannels (outputs), true);
    }

    const juce::String getName() const override { return "Playground Test Synth"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }

    void prepareToPlay (double rate, int block) override
    {
        ++prepareCount;
        // Only one older record is kept. The new one starts without capacity, so it is reserved
        // again below.
        previous = std::move (current);
        current = {};
        current.rate = rate;
        current.block = block;
        current.blockSizes.reserve (1 << 16);
    }

    void releaseResources() override { ++releaseCount; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (recording)
            current.blockSizes.push_back (buffer.getNumSamples());
        channelsSeen = buffer.getNumChannels();

        // Measured before the level is added, so this is the input alone, for at most the eight
        // channels the array holds.
        for (int c = 0; c < juce::jmin (buffer.getNumChannels(), 8); ++c)
            inputMagnitude[(size_t) c] = buffer.getMagnitude (c, 0, buffer.getNumSamples());

        int from = 0;

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // Writes the stretch before the event with the state that held until then. With a
            // note-on at 100 and a note-off at 300 in a block of 512, samples 100 to 299 get the
            // level and the rest do not.
            writeLevel (buffer, from, metadata.samplePosition);
            from = metadata.samplePosition;

            if (message.isNoteOn())
            {
                held = true;
                // samplesSeen still excludes this block: 512 seen and an event at 10 give 522.
                current.noteOnAt = current.samplesSeen + metadata.samplePosition;
                lastNote = message.getNoteNumber();
                lastVelocity = message.getVelocity();
            }
            else if (message.isNoteOff())
            {
                held = false;
                current.noteOffAt = current.samplesSeen + metadata.samplePosition;
            }
        }

        writeLevel (buffer, from, buffer.getNumSamples());
        current.samplesSeen += buffer.getNumSamples();
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    std::atomic<float> level{ 0.25f };
    // Off for runs too long to keep a record of.
    bool recording = true;
    // One flag for all notes, which a prepare does not clear; it follows the last note event.
    bool held = false;
    Session current, previous;
    int prepareCount = 0, releaseCount = 0, channelsSeen = 0;
    int lastNote = -1, lastVelocity = -1;
    std::array<float, 8> inputMagnitude{};

private:
    void writeLevel (juce::AudioBuffer<float>& buffer, int from, int to)
    {
        // Two events at the same position leave an empty stretch, which is skipped here.
        if (! held || to <= from)
            return;

        for (int c = 0; c < getTotalNumOutputChannels() && c < buffer.getNumChannels(); ++c)
            for (int i = from; i < to; ++i)
                buffer.addSample (c, i, level.load());
    }
};
