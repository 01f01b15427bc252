#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lets through only ASCII letters, digits and the comma; every other byte of the text goes. */
class PluginNameFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
};

/** The rows of the properties menu's sections, each bound to its node's property through the
    shared undo manager. The caller owns the rows. On an invalid tree the rows store nothing
    anyone reads. */
namespace PropertiesMenuRows
{
juce::Array<juce::PropertyComponent*> buildPluginSettings (juce::ValueTree instrument);
/** Starts with "Preset Name"; a collapsible header "SAMPLER & GLOBAL" heads the rest. */
juce::Array<juce::PropertyComponent*> buildPresetSettings (juce::ValueTree preset);
juce::Array<juce::PropertyComponent*> buildLayerSettings (juce::ValueTree layer);
/** Each row's component ID is "param:" followed by its property. */
juce::Array<juce::PropertyComponent*> buildSampleSettings (juce::ValueTree sample);

/** The upper end of the start, end and loop sliders: the sample's length, widened to the stored
    value so that showing a sample never clips it, and never below 1 (a slider needs a span). */
double samplePositionRangeEnd (double sampleLength, double storedValue);

/** The properties whose slider spans the sample's length. */
const juce::Array<juce::Identifier>& samplePositionProperties();
} // namespace PropertiesMenuRows
