#pragma once

#include "DSP/GraphicEQ.h"
#include "DSP/ParametricEQ.h"
#include "GUI/VisualEQComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ExportedPluginProcessor;

/**
    The plug-in window's visual EQ: the shared display over EQ models of its own, filled from
    the visual-EQ state of the processor's active preset and configured from its layout node.
    Band edits made on the display go to the processor as "veq:band:<index>:<field>" control
    values; the processor's raised visual-EQ revision then brings them back through
    syncFromProcessor. Message thread; the processor outlives the component.
*/
class ExportVisualEQComponent : public Kavrino::GUI::VisualEQComponent
{
public:
    ExportVisualEQComponent (ExportedPluginProcessor& processor, const juce::ValueTree& node);
    ~ExportVisualEQComponent() override;

    /** Rebuilds the models and the display options from the processor's active preset. */
    void syncFromProcessor();

    /** The processor's visual-EQ revision at the last synchronisation. */
    juce::int64 getSeenRevision() const noexcept { return seenRevision; }

    const Kavrino::DSP::ParametricEQ& getParametricModel() const noexcept { return parametric; }
    const Kavrino::DSP::GraphicEQ& getGraphicModel() const noexcept { return graphic; }

    /** The control id of one band field: "veq:band:" + index + ":" + field. */
    static juce::String bandControlId (int bandIndex, const juce::String& field);
    /** A band field ("enabled", "type", "q", "frequency", "gain") as a 0..1 control value. */
    static float normaliseBandField (const juce::String& field, const Kavrino::DSP::EQBandParameters& band);

private:
    void applyDisplayOptions (const juce::ValueTree& state);
    void sendBandFields (int bandIndex, const Kavrino::DSP::EQBandParameters& band,
                         std::initializer_list<const char*> fields);
    void handleBandChanged (int bandIndex, Kavrino::DSP::EQBandParameters band);
    void handleAddBandRequested (juce::Point<float> frequencyAndGain);

    ExportedPluginProcessor& processor;
    juce::ValueTree node;
    Kavrino::DSP::ParametricEQ parametric;
    Kavrino::DSP::GraphicEQ graphic;
    juce::int64 seenRevision = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportVisualEQComponent)
};
