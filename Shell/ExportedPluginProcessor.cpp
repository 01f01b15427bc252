#include "ExportedPluginProcessor.h"

#include "ShellFlavour.h"

ExportedPluginProcessor::ExportedPluginProcessor() : AudioProcessor (makeBuses()) {}

juce::AudioProcessor::BusesProperties ExportedPluginProcessor::makeBuses()
{
    if (isEffectShell())
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

void ExportedPluginProcessor::prepareToPlay (double, int) {}

bool ExportedPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    if (isEffectShell())
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();

    return layouts.getMainInputChannelSet().isDisabled();
}

void ExportedPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Until the engine is wired in, both builds are silent.
    buffer.clear();
}

const juce::String ExportedPluginProcessor::getName() const { return isEffectShell() ? "KavrinoFX" : "Kavrino"; }

bool ExportedPluginProcessor::acceptsMidi() const { return ! isEffectShell(); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ExportedPluginProcessor(); }
