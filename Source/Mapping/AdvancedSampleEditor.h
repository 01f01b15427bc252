#pragma once

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The waveform editor of the mapping page's selected sample. So far it knows which sample it
    shows; the waveform and its editing come with the editor's own work. Message thread only.
*/
class AdvancedSampleEditor : public juce::Component
{
public:
    explicit AdvancedSampleEditor (InstrumentParameters& instrument);
    ~AdvancedSampleEditor() override;

    /** Shows sample sampleIndex of layer layerIndex of the selected preset. */
    void setSample (int layerIndex, int sampleIndex);

    int getLayerIndex() const noexcept { return shownLayer; }
    int getSampleIndex() const noexcept { return shownSample; }

private:
    InstrumentParameters& instrument;
    int shownLayer = -1;
    int shownSample = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedSampleEditor)
};
