/*
 * Turns value tree nodes into lists of property rows, one builder for each section of the settings
 * column. Helpers in the unnamed namespace wrap a node's property as a juce::Value that writes
 * through the shared undo manager and pair it with a text, slider, choice or range editor. The
 * builders then list those rows in display order with their limits and steps. Rows are returned as
 * raw pointers for the receiver to delete or hand to a panel. The sample builder also tags each
 * row with the ID by which the menu later finds its property.
 */
#include "Mapping/PropertiesMenuRows.h"

#include "Common/PropertyRows/BlockSliderPropertyComponent.h"
#include "Common/PropertyRows/StoredNumberValues.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"
#include "Mapping/CollapsibleSectionHeaderPropertyComponent.h"
#include "Mapping/ValidatedTextPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <utility>
#include <vector>

// Walks the UTF-8 bytes rather than the characters. Each byte of a non-ASCII character is 128 or
// more and fails every test, so such a character vanishes whole and leaves no stray bytes. Spaces
// go as well: "My Bass 2,b" becomes "MyBass2,b". The length limit is not applied here but passed
// to the row.
juce::String PluginNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String kept;

    for (const auto* byte = newInput.toRawUTF8(); *byte != 0; ++byte)
    {
        const auto c = (unsigned char) *byte;

        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ',')
            kept += (juce::juce_wchar) c;
    }

    return kept;
}

namespace
{
// The reference is non-const because getPropertyAsValue is not a const method. Copies of a
// ValueTree refer to the same node, so the builders can take their tree by value and the rows
// still edit the original.
juce::Value propertiesMenuValue (juce::ValueTree& tree, const juce::Identifier& property)
{
    return tree.getPropertyAsValue (property, KUndoManager::getInstance());
}

// The last two arguments make the editor single-line and editable.
juce::PropertyComponent* propertiesMenuText (juce::ValueTree& tree, const juce::Identifier& property,
                                             const juce::String& label, int maxChars)
{
    return new juce::TextPropertyComponent (propertiesMenuValue (tree, property), label, maxChars, false,
                                            true);
}

// The skew shapes the slider's travel, where 1.0 is linear. With juce::Slider's skew, a factor
// below 1 gives small values more room: 0 to 8 at 0.25 has 0.5 at the middle, since 0.5 to the
// power 4 is 0.0625 of the span.
juce::PropertyComponent* propertiesMenuThumb (juce::ValueTree& tree, const juce::Identifier& property,
                                              const juce::String& label, double start, double end,
                                              double interval, double skew, const juce::String& unit)
{
    return new ThumbSliderPropertyComponent (propertiesMenuValue (tree, property), label, start, end,
                                             interval, skew, false, unit);
}

juce::PropertyComponent* propertiesMenuBlock (juce::ValueTree& tree, const juce::Identifier& property,
                                              const juce::String& label, double start, double end,
                                              double interval, double skew)
{
    return new BlockSliderPropertyComponent (propertiesMenuValue (tree, property), label, start, end,
                                             interval, skew, false);
}

// The two arrays run in parallel: choices[i] is the text shown for stored[i], so both must have
// the same size and order.
juce::PropertyComponent* propertiesMenuChoice (juce::ValueTree& tree, const juce::Identifier& property,
                                               const juce::String& label, const juce::StringArray& choices,
                                               const juce::Array<juce::var>& stored)
{
    return new juce::ChoicePropertyComponent (
        choiceValueByNumber (propertiesMenuValue (tree, property), stored), label, choices, stored);
}

// Stores the position in the list, so "Poly" in the synth mode list is saved as 1. Inserting or
// reordering labels therefore changes what values already stored in a tree mean; new labels belong
// at the end.
juce::PropertyComponent* propertiesMenuIndexedChoice (juce::ValueTree& tree, const juce::Identifier& property,
                                                      const juce::String& label,
                                                      const juce::StringArray& choices)
{
    juce::Array<juce::var> stored;
    for (int i = 0; i < choices.size(); ++i)
        stored.add (i);
    return propertiesMenuChoice (tree, property, label, choices, stored);
}

// One slider edits two properties, both whole numbers from 0 to 127, which is the MIDI range of
// keys and velocities.
juce::PropertyComponent* propertiesMenuRange (juce::ValueTree& tree, const juce::Identifier& low,
                                              const juce::Identifier& high, const juce::String& label)
{
    return new juce::TwoValueSliderPropertyComponent (propertiesMenuValue (tree, low),
                                                      propertiesMenuValue (tree, high), label, 0.0, 127.0,
                                                      1.0, 1.0, false);
}
} // namespace

namespace PropertiesMenuRows
{
// The name row has to stay first: PropertiesMenu::rebuild casts the first element to
// ValidatedTextPropertyComponent to set pluginNameRow, which would be null with another type
// there.
juce::Array<juce::PropertyComponent*> buildPluginSettings (juce::ValueTree instrument)
{
    return { new ValidatedTextPropertyComponent (propertiesMenuValue (instrument, IDs::instrumentName),
                                                 "Plug-In Name", 30, false, new PluginNameFilter(), true),
             propertiesMenuText (instrument, IDs::companyName, "Company Name", 30),
             propertiesMenuText (instrument, IDs::uniqueCode, "Unique Code", 4) };
}

// Position decides what a header hides: a row placed before "SAMPLER & GLOBAL" stays visible when
// that group is collapsed, and one placed after it disappears with the group.
juce::Array<juce::PropertyComponent*> buildPresetSettings (juce::ValueTree preset)
{
    juce::StringArray voices, bendChoices;
    juce::Array<juce::var> voiceValues, bendValues;

    // These choices store the number shown, not its index: "8" is the eighth entry, at index 7,
    // and saves 8.
    for (int i = 1; i <= 32; ++i)
    {
        voices.add (juce::String (i));
        voiceValues.add (i);
    }

    // Starts at 0, so label, index and value agree here, but the value is stored as a double,
    // unlike the voice count's int.
    for (int i = 0; i <= 12; ++i)
    {
        bendChoices.add (juce::String (i));
        bendValues.add ((double) i);
    }

    return {
        propertiesMenuText (preset, IDs::presetName, "Preset Name", 30),
        new CollapsibleSectionHeaderPropertyComponent ("SAMPLER & GLOBAL"),
        propertiesMenuIndexedChoice (preset, IDs::synthMode, "Synth Mode", { "Mono", "Poly", "Mono Legato" }),
        propertiesMenuChoice (preset, IDs::numVoices, "Number of Voices", voices, voiceValues),
        propertiesMenuThumb (preset, IDs::glideTime, "Glide Time", 0.0, 8.0, 0.0001, 0.25, "secs"),
        propertiesMenuChoice (preset, IDs::pitchBendRange, "Pitch Bend Range", bendChoices, bendValues),
        propertiesMenuBlock (preset, IDs::attack, "Attack (secs)", 0.0, 10.0, 0.0001, 0.4),
        propertiesMenuBlock (preset, IDs::decay, "Decay (secs)", 0.0, 10.0, 0.0001, 0.4),
        propertiesMenuBlock (preset, IDs::sustain, "Sustain (level)", 0.0, 1.0, 0.01, 1.0),
        propertiesMenuBlock (preset, IDs::release, "Release (secs)", 0.0, 10.0, 0.0001, 0.4),
        propertiesMenuIndexedChoice (
            preset, IDs::lfoType, "LFO Type",
            { "Sine", "Saw", "Square", "Triangle", "Random", "Noise", "Sample & Hold", "Sine & Saw" }),
        propertiesMenuThumb (preset, IDs::lfoRate, "LFO Rate", 0.001, 20.0, 0.001, 0.4, "Hz"),
        propertiesMenuThumb (preset, IDs::lfoDepth, "LFO Depth", 0.0, 100.0, 0.1, 1.0, "%"),
        propertiesMenuIndexedChoice (
            preset, IDs::lfoRouting, "LFO Routing",
            { "None", "Pitch", "Pan", "Filter", "Volume", "PWM", "Osc Mix", "Ring Mod" }),
    };
}

// Some property names here also occur on samples, with other limits: decayPct runs from 0 to 200
// in steps of 0.1 for a layer, but from 0 to 100 in steps of 1 for a sample. No component IDs are
// set here, so a shared name such as keyStart is not tagged twice.
juce::Array<juce::PropertyComponent*> buildLayerSettings (juce::ValueTree layer)
{
    return {
        propertiesMenuText (layer, IDs::layerName, "Layer Name", 30),
        propertiesMenuRange (layer, IDs::keyStart, IDs::keyEnd, "Key Range"),
        propertiesMenuThumb (layer, IDs::layerGain, "Layer Gain", -60.0, 0.0, 0.1, 1.2, "dB"),
        propertiesMenuThumb (layer, IDs::layerPan, "Layer Pan", -100.0, 100.0, 1.0, 1.0, {}),
        propertiesMenuThumb (layer, IDs::attackPct, "Attack (%)", 0.0, 200.0, 0.1, 1.0, "%"),
        propertiesMenuThumb (layer, IDs::decayPct, "Decay (%)", 0.0, 200.0, 0.1, 1.0, "%"),
        propertiesMenuThumb (layer, IDs::sustainPct, "Sustain (%)", 0.0, 200.0, 0.1, 1.0, "%"),
        propertiesMenuThumb (layer, IDs::releasePct, "Release (%)", 0.0, 200.0, 0.1, 1.0, "%"),
        // The layer's shift in semitones, two octaves either way.
        propertiesMenuThumb (layer, IDs::pitchShift, "Pitch Shift", -24.0, 24.0, 0.01, 1.0, " semitones"),
    };
}

// A length of 48000 with a stored 50000 gives 50000, and a stored 100 gives 48000. With no sample
// both inputs are 0 and the result is 1.
double samplePositionRangeEnd (double sampleLength, double storedValue)
{
    return juce::jmax (1.0, sampleLength, storedValue);
}

// Must name the same properties as the rows made by the position lambda in buildSampleSettings:
// the menu widens only the sliders listed here when a new length arrives. The array is built on
// the first call, and the reference stays valid from then on.
const juce::Array<juce::Identifier>& samplePositionProperties()
{
    static const juce::Array<juce::Identifier> properties{ IDs::sampleStart, IDs::sampleEnd, IDs::loopStart,
                                                           IDs::loopEnd };
    return properties;
}

// An invalid tree is accepted: the length and positions fall back to 0, which gives position
// sliders from 0 to 1.
juce::Array<juce::PropertyComponent*> buildSampleSettings (juce::ValueTree sample)
{
    const auto length = (double) sample.getProperty (IDs::sampleLength, 0.0);
    // Each slider gets an end of its own, so a stored loop end beyond the length widens that row
    // and leaves the other three at the length.
    const auto position = [&] (const juce::Identifier& property, const juce::String& label)
    {
        const auto end = samplePositionRangeEnd (length, (double) sample.getProperty (property, 0.0));
        return propertiesMenuThumb (sample, property, label, 0.0, end, 1.0, 1.0, "smpls");
    };

    // Pairs each row with the property its ID will name. A range row edits two properties but can
    // carry one ID, so it is listed under the lower one: a press anywhere on "Key Range" reports
    // keyStart, even when the upper thumb is moved. The pairs hold plain pointers, and ownership
    // passes on with the result.
    const std::vector<std::pair<juce::PropertyComponent*, juce::Identifier>> rows{
        { propertiesMenuThumb (sample, IDs::rootNote, "Root Note", 0.0, 127.0, 1.0, 1.0, {}), IDs::rootNote },
        { propertiesMenuRange (sample, IDs::keyStart, IDs::keyEnd, "Key Range"), IDs::keyStart },
        { propertiesMenuRange (sample, IDs::velStart, IDs::velEnd, "Velocity Range"), IDs::velStart },
        { position (IDs::sampleStart, "Sample Start"), IDs::sampleStart },
        { position (IDs::sampleEnd, "Sample End"), IDs::sampleEnd },
        { propertiesMenuIndexedChoice (sample, IDs::loopMode, "Loop Mode", { "No loop", "Forward" }),
          IDs::loopMode },
        { position (IDs::loopStart, "Loop Start"), IDs::loopStart },
        { position (IDs::loopEnd, "Loop End"), IDs::loopEnd },
        { propertiesMenuThumb (sample, IDs::loopFade, "Loop Fade", 0.0, 100.0, 0.1, 1.0, "%"),
          IDs::loopFade },
        { new juce::BooleanPropertyComponent (propertiesMenuValue (sample, IDs::oneShot), "One Shot", "On"),
          IDs::oneShot },
        { propertiesMenuThumb (sample, IDs::sampleGain, "Sample Gain", -60.0, 12.0, 0.1, 0.75, "dB"),
          IDs::sampleGain },
        { propertiesMenuThumb (sample, IDs::samplePan, "Sample Pan", -100.0, 100.0, 1.0, 1.0, {}),
          IDs::samplePan },
        { propertiesMenuThumb (sample, IDs::sampleTune, "Sample Tune", -48.0, 48.0, 1.0, 1.0, "st."),
          IDs::sampleTune },
        { propertiesMenuThumb (sample, IDs::sampleFadein, "Fade-in Seconds", 0.0, 1.0, 0.0001, 0.35, "secs"),
          IDs::sampleFadein },
        { propertiesMenuThumb (sample, IDs::sampleFadeout, "Fade-out Seconds", 0.0, 1.0, 0.0001, 0.35,
                               "secs"),
          IDs::sampleFadeout },
        { propertiesMenuBlock (sample, IDs::decayPct, "Decay (%)", 0.0, 100.0, 1.0, 1.0), IDs::decayPct },
        { propertiesMenuBlock (sample, IDs::sustainPct, "Sustain (%)", 0.0, 100.0, 1.0, 1.0),
          IDs::sustainPct },
    };

    juce::Array<juce::PropertyComponent*> result;
    for (const auto& [row, property] : rows)
    {
        // The "param:" prefix is shared with PropertiesMenu, which strips it in mouseDown and
        // compares whole IDs in rebuild, so it has to change in all of these places together. The
        // loop fade row, for example, is tagged with the prefix followed by the text of
        // IDs::loopFade.
        row->setComponentID ("param:" + property.toString());
        result.add (row);
    }
    return result;
}
} // namespace PropertiesMenuRows
