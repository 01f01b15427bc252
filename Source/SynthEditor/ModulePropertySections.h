#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A module row's slider range. */
struct ModuleSliderRange
{
    double minimum, maximum, interval, skew;
};

/** The slider ranges the module rows share with the other synth property pages. */
namespace ModuleSliderRanges
{
inline constexpr ModuleSliderRange percent{ 0.0, 100.0, 0.1, 1.0 };
inline constexpr ModuleSliderRange detune{ -100.0, 100.0, 0.1, 1.0 };
inline constexpr ModuleSliderRange phase{ 0.0, 360.0, 1.0, 1.0 };
inline constexpr ModuleSliderRange pan{ -100.0, 100.0, 0.1, 1.0 };
inline constexpr ModuleSliderRange lfoRate{ 0.001, 20.0, 0.001, 0.4 };
inline constexpr ModuleSliderRange arpSpeed{ 0.0, 20.0, 0.001, 0.4 };
} // namespace ModuleSliderRanges

/** The choice lists of the module rows, as the parameter tables hold them. */
namespace ModuleChoiceLists
{
const juce::StringArray& waveform();
const juce::StringArray& unison();
const juce::StringArray& lfoType();
const juce::StringArray& lfoRouting();
const juce::StringArray& arpMode();
const juce::StringArray& arpOctaves();
const juce::StringArray& arpGate();
const juce::StringArray& arpSteps();
const juce::StringArray& arpPattern();
} // namespace ModuleChoiceLists

//==============================================================================
/**
    The property rows of the synth modules (OSC, LFO, ARP): one row per module parameter, bound
    to the module node's property through the shared undo manager, so each edit is an undo step
    and the rows follow changes made elsewhere. The builders return new rows that the caller
    hands to a property panel, which then owns them. Message thread only.
*/
class ModulePropertySections
{
public:
    using Rows = juce::Array<juce::PropertyComponent*>;

    /** "Synth Enabled", "Waveform", "Pulse Width", "Detune", "Unison", "Spread", "Morph", "Pan". */
    static Rows createOscillatorRows (const juce::ValueTree& module);
    /** "LFO Type", "LFO Rate", "LFO Depth", "LFO Routing". */
    static Rows createLFORows (const juce::ValueTree& module);
    /** "Arp Enabled", "Arp Mode", "Arp Speed", "Arp Octaves", "Arp Gate", "Arp Swing", "Arp Steps",
        "Arp Pattern". */
    static Rows createArpRows (const juce::ValueTree& module);

    /** The 19 rows of the COMPONENTS list (LFO, ARP without "Arp Enabled", OSC) on a node of its
        own that belongs to no tree; edits stay there and make no undo step. */
    static Rows createSynthComponentsRows();

    /** Clears the panel, then adds an open section per module child of the layer, titled with the
        module type and the child's position counted from 1 over all children. */
    static void fillLayerModulePanel (juce::PropertyPanel& panel, const juce::ValueTree& layer);

private:
    struct Options;
    static void addOscillatorRows (Rows& rows, juce::ValueTree module, const Options& options);
    static void addLFORows (Rows& rows, juce::ValueTree module, const Options& options);
    static void addArpRows (Rows& rows, juce::ValueTree module, const Options& options);
};
