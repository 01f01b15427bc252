#pragma once

#include "GUI/CloudLatticeGranularDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ExportedPluginProcessor;

/**
    The plug-in window's granular view: the shared granular display, coloured from its layout
    node, breathing with the plug-in's output level and showing the granular effect's settings
    as the processor reports them. It never takes the mouse. Message thread; the processor
    outlives the component.
*/
class ExportGranularVisualComponent : public Kavrino::GUI::CloudLatticeGranularDisplay
{
public:
    ExportGranularVisualComponent (ExportedPluginProcessor& processor, const juce::ValueTree& node);
    ~ExportGranularVisualComponent() override;

    /** Copies the granular settings from the processor into the display and repaints. */
    void syncFromProcessor();

    /** Asks for a control value: (control id, default) -> the answer. */
    using ControlReader = std::function<float (const juce::String&, float)>;

    /** A percent setting: the node's value (a fraction, or above 1 a percentage) asks the
        processor, whose answer (a fraction, or above 1 a percentage) becomes 0..100. */
    static float readPercentSetting (const ControlReader& ask, const juce::ValueTree& node,
                                     const juce::Identifier& property, float nodeDefault);
    /** A setting in min..max: the node's value in that unit (or already 0..1 when the default
        lies outside 0..1) asks the processor, whose 0..1 answer is mapped back onto min..max. */
    static float readRangeSetting (const ControlReader& ask, const juce::ValueTree& node,
                                   const juce::Identifier& property, float minimum, float maximum,
                                   float nodeDefault);
    /** The direction 0..3: the node's value (0..1, or above 1 a direction) asks the processor. */
    static int readDirectionSetting (const ControlReader& ask, const juce::ValueTree& node);

private:
    ExportedPluginProcessor& processor;
    juce::ValueTree node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportGranularVisualComponent)
};
