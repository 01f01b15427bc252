#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A row that only shows its name, in the orange-on-brown of a group heading inside a section. */
class SectionHeaderPropertyComponent : public juce::PropertyComponent
{
public:
    explicit SectionHeaderPropertyComponent (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void refresh() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeaderPropertyComponent)
};

//==============================================================================
/** The FX modules whose rows the FX editor page shows, one section each. */
enum class FXModule
{
    compressor,
    limiter,
    drive,
    bitcrusher,
    ringMod,
    shimmer,
    granular,
    stereoWidth,
    filter,
    eq,
    visualEQ,
    chorus,
    phaser,
    flanger,
    tremolo,
    autoPan,
    delay,
    reverb,
    convolutionReverb,
    masterGain
};

/**
    The rows of one FX module's section, in display order, each bound to its property of the
    preset node through the shared undo manager (a property the node lacks is made by the first
    edit). Each edit is an undo step of its own, a slider drag or a gesture in the granular
    display one step. The caller's panel owns the rows. Message thread only.
*/
juce::Array<juce::PropertyComponent*> createFXModuleRows (FXModule module, juce::ValueTree preset);
