/*
 * Implements a plug-in whose faults and layout are chosen by words read from a file inside its own
 * bundle. The words are read during construction, because they already decide the output channel
 * set handed to the base class; later callbacks only look them up. prepareToPlay stores the sample
 * rate and resets the sine's phase, and processBlock then either halves the input or follows the
 * MIDI and renders the tone from that state.
 */
#include "FixturePluginProcessor.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace
{
// Looks up the module that holds this very function, so a plug-in loaded into a host finds its own
// bundle and not the host's executable.
juce::File fixtureBundleResources()
{
    Dl_info info{};
    if (dladdr (reinterpret_cast<void*> (&fixtureBundleResources), &info) == 0 || info.dli_fname == nullptr)
        return {};

    // <Name>.vst3/Contents/x86_64-linux/<Name>.so
    return juce::File (juce::String::fromUTF8 (info.dli_fname))
        .getParentDirectory()
        .getSiblingFile ("Resources");
}

class FixtureEditor : public juce::AudioProcessorEditor
{
public:
    explicit FixtureEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
        setSize (320, 200);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
};
} // namespace

juce::AudioProcessor::BusesProperties
FixturePluginProcessor::fixtureBuses (bool instrument, const juce::StringArray& behaviour)
{
    const auto outputs = behaviour.contains ("six-outputs") ? juce::AudioChannelSet::create5point1()
                                                            : juce::AudioChannelSet::stereo();
    BusesProperties buses;
    if (! instrument)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", outputs, true);
}

juce::StringArray FixturePluginProcessor::readBehaviour()
{
    juce::StringArray words;
    words.addTokens (fixtureBundleResources().getChildFile ("fixture-behaviour.txt").loadFileAsString(),
                     " \t\r\n", "");
    words.removeEmptyStrings();
    return words;
}

FixturePluginProcessor::FixturePluginProcessor (bool instrument)
    : FixturePluginProcessor (instrument, readBehaviour())
{
}

// The base initialiser uses the parameter, since the behaviour member is not yet built when the
// base class is.
FixturePluginProcessor::FixturePluginProcessor (bool instrument, const juce::StringArray& words)
    : juce::AudioProcessor (fixtureBuses (instrument, words))
    , isInstrument (instrument)
    , behaviour (words)
{
    if (behaviour.contains ("crash-on-load"))
        std::abort();

    if (behaviour.contains ("hang"))
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));

    if (behaviour.contains ("log-blocks"))
        blockLog = fixtureBundleResources().getChildFile ("blocks.log");
}

FixturePluginProcessor::~FixturePluginProcessor() = default;

const juce::String FixturePluginProcessor::getName() const
{
    return isInstrument ? "PlaygroundFixtureSynth" : "PlaygroundFixtureEffect";
}

void FixturePluginProcessor::prepareToPlay (double sampleRate, int)
{
    if (behaviour.contains ("throw-prepare"))
        throw std::runtime_error ("fixture prepare failed");

    // processBlock divides by the rate, so zero or a negative value falls back to 44100.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    phase = 0.0;
}

void FixturePluginProcessor::releaseResources() {}

bool FixturePluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the main output set is compared, so a layout may differ in its input.
    return layouts.getMainOutputChannelSet() == getBusesLayout().getMainOutputChannelSet();
}

void FixturePluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (blockLog != juce::File())
        blockLog.appendText (juce::String (buffer.getNumSamples()) + "\n");

    if (! isInstrument)
    {
        buffer.applyGain (0.5f);
        return;
    }

    // One note sounds at a time and the newest note-on wins: after 60 on, 64 on, 60 off, note 64
    // goes on, while 64 off gives silence even with 60 still down. Event positions are ignored, so
    // the state after the last event fills the whole block.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn())
            heldNote = message.getNoteNumber();
        else if (message.isNoteOff() && message.getNoteNumber() == heldNote)
            heldNote = -1;
    }

    buffer.clear();
    if (heldNote < 0)
        return;

    const auto step =
        juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz (heldNote) / rate;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = static_cast<float> (0.25 * std::sin (phase));
        // The phase outlives the block, so the sine continues without a jump, and wrapping keeps
        // it below two pi. Note 69 at 44100 Hz advances 440 / 44100 of a turn per sample.
        phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, value);
    }
}

bool FixturePluginProcessor::hasEditor() const { return isInstrument && ! behaviour.contains ("no-editor"); }

juce::AudioProcessorEditor* FixturePluginProcessor::createEditor()
{
    // Checked ahead of hasEditor, so the effect throws here too.
    if (behaviour.contains ("throw-editor"))
        throw std::runtime_error ("fixture editor failed");

    return hasEditor() ? new FixtureEditor (*this) : nullptr;
}
