#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ExportedPluginProcessor;
class GUIRenderer;
class KStepSequencer;
class ExportVisualEQComponent;
class ExportGranularVisualComponent;

/**
    The renderer's loaders and refresh of the views that show the sound rather than one control
    value: visual EQs, granular views and step sequencers. It owns what it makes; the renderer
    registers and places it like any control.

    Step sequencers show the active preset's "<linkID>_steps" lane (else their node's values),
    again whenever the active preset changes, follow its arpeggiator step count and write
    every edit back into that lane, which the processor then plays.
*/
class RuntimeViews
{
public:
    RuntimeViews (GUIRenderer& renderer, ExportedPluginProcessor& processor);
    ~RuntimeViews();

    void loadVisualEQ (const juce::ValueTree& node);
    void loadGranularVisual (const juce::ValueTree& node);
    void loadStepSequencer (const juce::ValueTree& node);

    /** The refresh cycle's share: step counts and lanes, the visual EQs whose revision is
        behind the processor's, every granular view. */
    void refreshFromProcessor();
    /** After a change broadcast of the processor: every visual EQ and granular view. */
    void syncAllFromProcessor();

    /** Removes and deletes everything made here. */
    void clear();

    /** The step count of an arpSteps choice: 1, 2, 4 ... 128; 16 outside 0..7. */
    static int stepCountForArpSteps (int choice) noexcept;

private:
    struct StepSequencerLink
    {
        KStepSequencer* sequencer = nullptr;
        juce::ValueTree node;
        juce::String link; // the node's linkID, legacy ids translated
    };

    template <typename ComponentType> ComponentType* own (ComponentType* component)
    {
        owned.add (component);
        return component;
    }

    void showStoredSteps (const StepSequencerLink& entry, const juce::ValueTree& preset);
    void storeSteps (const StepSequencerLink& entry);

    GUIRenderer& renderer;
    ExportedPluginProcessor& processor;
    juce::OwnedArray<juce::Component> owned;
    std::vector<ExportVisualEQComponent*> visualEQs;
    std::vector<ExportGranularVisualComponent*> granularViews;
    std::vector<StepSequencerLink> stepSequencers;
    juce::ValueTree shownPreset; // the active preset the step values were last read from

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuntimeViews)
};
