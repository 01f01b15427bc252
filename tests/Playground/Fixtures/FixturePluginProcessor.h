#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The test plug-ins' processor. The instrument plays a sine for each held note and has an
    editor; the effect passes its input through at half gain. Words in the bundle's
    Contents/Resources/fixture-behaviour.txt change that:

    - "no-editor": reports no editor
    - "throw-editor": its editor's creation throws
    - "throw-prepare": prepareToPlay throws a std::runtime_error ("fixture prepare failed")
    - "crash-on-load": the process aborts while the processor is made
    - "hang": the processor's construction never ends
    - "six-outputs": six output channels (5.1) instead of two
    - "log-blocks": every block's sample count is appended to Contents/Resources/blocks.log
*/
class FixturePluginProcessor : public juce::AudioProcessor
{
public:
    explicit FixturePluginProcessor (bool instrument);
    ~FixturePluginProcessor() override;

    /** The words of the behaviour file beside this module's bundle; empty when there is none. */
    static juce::StringArray readBehaviour();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return isInstrument; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    FixturePluginProcessor (bool instrument, const juce::StringArray& behaviour);
    static BusesProperties fixtureBuses (bool instrument, const juce::StringArray& behaviour);

    const bool isInstrument;
    const juce::StringArray behaviour;
    juce::File blockLog;
    double rate = 44100.0;
    double phase = 0.0;
    int heldNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixturePluginProcessor)
};
