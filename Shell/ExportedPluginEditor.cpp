#include "ExportedPluginEditor.h"

#include "ExportedPluginProcessor.h"

ExportedPluginEditor::ExportedPluginEditor (ExportedPluginProcessor& owner) : AudioProcessorEditor (owner)
{
    setSize (800, 500);
}

void ExportedPluginEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
