/*
 * Builds the property rows that edit OSC, LFO and ARP nodes. The public builders fill an Options
 * and pass it to the add functions, which ask it for toggle, choice and slider rows, each bound to
 * one property of the node. Options also carries what differs between a real module and the
 * components list: the undo manager, the arp switch row and the depth unit. Nothing is copied back
 * by hand, since the rows write straight to the node they are bound to.
 */
#include "SynthEditor/ModulePropertySections.h"

#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>

namespace
{
// Goes from the property name to its table index and then to that entry's texts, so the row menus
// hold no lists of their own.
const juce::StringArray& modulePropertyChoicesOf (const juce::Identifier& parameter)
{
    return getParameterChoices (getParameterIndex (parameter.toString()));
}
} // namespace

namespace ModuleChoiceLists
{
const juce::StringArray& waveform() { return modulePropertyChoicesOf (IDs::synthWaveform); }
const juce::StringArray& unison() { return modulePropertyChoicesOf (IDs::synthUnison); }
const juce::StringArray& lfoType() { return modulePropertyChoicesOf (IDs::lfoType); }
const juce::StringArray& lfoRouting() { return modulePropertyChoicesOf (IDs::lfoRouting); }
const juce::StringArray& arpMode() { return modulePropertyChoicesOf (IDs::arpMode); }
const juce::StringArray& arpOctaves() { return modulePropertyChoicesOf (IDs::arpOctaves); }
const juce::StringArray& arpGate() { return modulePropertyChoicesOf (IDs::arpGate); }
const juce::StringArray& arpSteps() { return modulePropertyChoicesOf (IDs::arpSteps); }
const juce::StringArray& arpPattern() { return modulePropertyChoicesOf (IDs::arpPattern); }
} // namespace ModuleChoiceLists

//==============================================================================
struct ModulePropertySections::Options
{
    // Null leaves edits out of the undo history and makes bindRow return the plain binding.
    juce::UndoManager* undoManager = nullptr;
    bool withArpEnabled = true;
    bool lfoDepthUnit = true;

    // The final false asks for asynchronous updates: a row hears of a change from the message
    // loop, not inside the setProperty call that made it.
    juce::Value bind (juce::ValueTree& node, const juce::Identifier& property) const
    {
        return node.getPropertyAsValue (property, undoManager, false);
    }

    // Without an undo manager an edit must not open an (empty) step of its own either.
    juce::Value bindRow (juce::ValueTree& node, const juce::Identifier& property,
                         const juce::String& label) const
    {
        auto value = bind (node, property);
        return undoManager != nullptr ? PropertyRowUndoStep (label).wrap (value) : value;
    }

    juce::PropertyComponent* toggle (juce::ValueTree& node, const juce::Identifier& property,
                                     const juce::String& label) const
    {
        return new juce::BooleanPropertyComponent (bindRow (node, property, label), label, "On");
    }

    // The stored value is the position in the list, so picking the third text writes 2. Reordering
    // the texts would therefore change the meaning of values already stored.
    juce::PropertyComponent* choice (juce::ValueTree& node, const juce::Identifier& property,
                                     const juce::String& label, const juce::StringArray& texts) const
    {
        // Positions are stored as ints; a value outside them shows no selection.
        juce::Array<juce::var> positions;

        for (int i = 0; i < texts.size(); ++i)
            positions.add (i);

        return new juce::ChoicePropertyComponent (bindRow (node, property, label), label, texts, positions);
    }

    // Uses bind rather than bindRow, so no labelled undo step is added here for slider edits; the
    // undo manager still receives the writes when there is one.
    juce::PropertyComponent* slider (juce::ValueTree& node, const juce::Identifier& property,
                                     const juce::String& label, const ModuleSliderRange& range,
                                     const juce::String& unit) const
    {
        return new ThumbSliderPropertyComponent (bind (node, property), label, range.minimum, range.maximum,
                                                 range.interval, range.skew, false, unit);
    }
};

// The node comes in by value because binding needs a non-const ValueTree; the copy is only another
// handle to the same node. Rows appear in the panel in the order they are added.
void ModulePropertySections::addOscillatorRows (Rows& rows, juce::ValueTree module, const Options& o)
{
    rows.add (o.toggle (module, IDs::synthEnabled, "Synth Enabled"));
    rows.add (o.choice (module, IDs::synthWaveform, "Waveform", ModuleChoiceLists::waveform()));
    rows.add (o.slider (module, IDs::synthPulseWidth, "Pulse Width", ModuleSliderRanges::percent, "%"));
    rows.add (o.slider (module, IDs::synthDetune, "Detune", ModuleSliderRanges::detune, " cents"));
    rows.add (o.choice (module, IDs::synthUnison, "Unison", ModuleChoiceLists::unison()));
    rows.add (o.slider (module, IDs::synthSpread, "Spread", ModuleSliderRanges::percent, "%"));
    // The row labelled "Morph" edits synthPhase, from 0 to 360 in whole steps and with no unit
    // shown.
    rows.add (o.slider (module, IDs::synthPhase, "Morph", ModuleSliderRanges::phase, {}));
    rows.add (o.slider (module, IDs::synthPan, "Pan", ModuleSliderRanges::pan, {}));
}

void ModulePropertySections::addLFORows (Rows& rows, juce::ValueTree module, const Options& o)
{
    rows.add (o.choice (module, IDs::lfoType, "LFO Type", ModuleChoiceLists::lfoType()));
    // A skew of 0.4 gives low rates more of the track: by JUCE's skew formula the middle lies near
    // 0.001 + 20 * 0.5^2.5, about 3.5 Hz instead of 10.
    rows.add (o.slider (module, IDs::lfoRate, "LFO Rate", ModuleSliderRanges::lfoRate, "Hz"));
    // Only the suffix depends on the option; the range stays 0 to 100 either way.
    rows.add (o.slider (module, IDs::lfoDepth, "LFO Depth", ModuleSliderRanges::percent,
                        o.lfoDepthUnit ? "%" : juce::String()));
    rows.add (o.choice (module, IDs::lfoRouting, "LFO Routing", ModuleChoiceLists::lfoRouting()));
}

void ModulePropertySections::addArpRows (Rows& rows, juce::ValueTree module, const Options& o)
{
    // Without this row the section has seven rows instead of eight.
    if (o.withArpEnabled)
        rows.add (o.toggle (module, IDs::arpEnabled, "Arp Enabled"));

    rows.add (o.choice (module, IDs::arpMode, "Arp Mode", ModuleChoiceLists::arpMode()));
    rows.add (o.slider (module, IDs::arpSpeed, "Arp Speed", ModuleSliderRanges::arpSpeed, "Hz"));
    rows.add (o.choice (module, IDs::arpOctaves, "Arp Octaves", ModuleChoiceLists::arpOctaves()));
    rows.add (o.choice (module, IDs::arpGate, "Arp Gate", ModuleChoiceLists::arpGate()));
    rows.add (o.slider (module, IDs::arpSwing, "Arp Swing", ModuleSliderRanges::percent, "%"));
    rows.add (o.choice (module, IDs::arpSteps, "Arp Steps", ModuleChoiceLists::arpSteps()));
    rows.add (o.choice (module, IDs::arpPattern, "Arp Pattern", ModuleChoiceLists::arpPattern()));
}

//==============================================================================
ModulePropertySections::Rows ModulePropertySections::createOscillatorRows (const juce::ValueTree& module)
{
    Rows rows;
    Options options;
    // This is what makes the edits undoable; the other options keep their defaults, which suit a
    // real module node.
    options.undoManager = KUndoManager::getInstance();
    addOscillatorRows (rows, module, options);
    return rows;
}

ModulePropertySections::Rows ModulePropertySections::createLFORows (const juce::ValueTree& module)
{
    Rows rows;
    Options options;
    options.undoManager = KUndoManager::getInstance();
    addLFORows (rows, module, options);
    return rows;
}

ModulePropertySections::Rows ModulePropertySections::createArpRows (const juce::ValueTree& module)
{
    Rows rows;
    Options options;
    options.undoManager = KUndoManager::getInstance();
    addArpRows (rows, module, options);
    return rows;
}

ModulePropertySections::Rows ModulePropertySections::createSynthComponentsRows()
{
    // The rows' values hold the node, so it lives exactly as long as they do. Its edits reach no
    // project, so they are kept out of the undo history, where they would be steps that undo nothing.
    juce::ValueTree scratch ("components");
    // The rows come out as 4 LFO, 7 ARP and 8 OSC rows, 19 in all. The undo manager in Options
    // stays null for all of them.
    Rows rows;
    Options options;
    options.withArpEnabled = false;
    options.lfoDepthUnit = false;
    addLFORows (rows, scratch, options);
    addArpRows (rows, scratch, options);
    addOscillatorRows (rows, scratch, options);
    return rows;
}

void ModulePropertySections::fillLayerModulePanel (juce::PropertyPanel& panel, const juce::ValueTree& layer)
{
    // Deletes the rows of the layer shown before, so the panel can be filled again and again. An
    // invalid layer has no children and leaves the panel empty.
    panel.clear();

    for (int i = 0; i < layer.getNumChildren(); ++i)
    {
        const auto child = layer.getChild (i);
        // Children of other types get no section but still use up a number: OSC, something else,
        // LFO gives "OSC 1" and "LFO 3".
        const auto title = child.getType().toString() + " " + juce::String (i + 1);

        if (child.hasType (IDs::OSC))
            panel.addSection (title, createOscillatorRows (child), true);
        else if (child.hasType (IDs::LFO))
            panel.addSection (title, createLFORows (child), true);
        else if (child.hasType (IDs::ARP))
            panel.addSection (title, createArpRows (child), true);
    }
}
