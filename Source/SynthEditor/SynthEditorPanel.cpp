/*
 * Fills a property panel with titled sections of rows bound to one preset tree, so that sliders,
 * choices and toggles edit the preset through the undo manager. Row tables say which properties a
 * section shows; addSpecSection walks a table and addRow turns an entry into a component with its
 * range, unit and value. setSynthState and setAudioModuleManager are the entry points: they lead
 * to a rebuild that drops the old rows and restores the open state of sections by title. Touches
 * on sliders and choices go out through parameterClicked, while a change of the synth enable flag
 * comes back through the tree listener and is passed on to the oscillator nodes and the engine.
 */
#include "SynthEditor/SynthEditorPanel.h"

#include "Common/PropertyRows/BlockSliderPropertyComponent.h"
#include "Common/PropertyRows/StoredNumberValues.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "SynthEditor/HybridMixPropertyComponent.h"
#include "SynthEditor/HybridModePropertyComponent.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LayerParameters.h>
#include <Parameters/ParameterTables.h>

// One table entry for a row: which property it edits and which component and range addRow picks
// for it. The tables hold these as plain aggregates, so the order of the fields is the order of
// the initialisers.
struct SynthEditorPanel::RowSpec
{
    enum Kind
    {
        slider,   // range from the parameter table
        envelope, // block slider, range from the parameter table
        creative, // range from the creative-effect table
        choice,   // choices from the parameter table, stores the index
        // Choice 0 stores 1 and choice 3 stores 4, so the property holds the count itself and not
        // the position in the list.
        voices,   // choices from the parameter table, stores index + 1
        toggle,
        // Range from the parameter table, shown in its unit; the tree holds the fraction.
        fractionPercent,
        // Like fractionPercent, but the value is wrapped with the degrees conversion.
        fractionDegrees,
        fractionSignedPercent
    };

    // Decides the component, where the range comes from and how the stored number maps to the
    // shown one.
    Kind kind;
    // Only the address is taken when the table is built; the identifier itself is read later, in
    // addRow.
    const juce::Identifier* id;
    const char* label;
    const char* ownUnit = nullptr; // nullptr: the unit of the parameter's table row
};

namespace
{
using SynthPanelRow = SynthEditorPanel::RowSpec;
} // namespace

// clang-format off
namespace
{
// These follow the rows addCoreSection builds by hand, since table rows are appended to the ones
// passed in.
const SynthEditorPanel::RowSpec synthPanelCoreRows[] = {
    { SynthPanelRow::choice, &IDs::synthMode, "Synth Mode" },
    { SynthPanelRow::voices, &IDs::numVoices, "Number of Voices" },
    { SynthPanelRow::slider, &IDs::glideTime, "Glide Time" },
    { SynthPanelRow::choice, &IDs::pitchBendRange, "Pitch Bend Range" },
};

// "Unison Voices" stores the choice's index, which the engine reads as 1, 2, 3, 4 or 8 voices.
const SynthEditorPanel::RowSpec synthPanelOscillatorRows[] = {
    { SynthPanelRow::choice, &IDs::synthWaveform, "Waveform" },
    { SynthPanelRow::fractionPercent, &IDs::synthPulseWidth, "Pulse Width" },
    { SynthPanelRow::choice, &IDs::synthUnison, "Unison Voices" },
    { SynthPanelRow::fractionPercent, &IDs::synthSpread, "Unison Spread" },
    { SynthPanelRow::slider, &IDs::synthDetune, "Detune" },
    { SynthPanelRow::fractionDegrees, &IDs::synthPhase, "Phase / Morph" },
    { SynthPanelRow::fractionSignedPercent, &IDs::synthPan, "Pan" },
};

const SynthEditorPanel::RowSpec synthPanelEnvelopeRows[] = {
    { SynthPanelRow::envelope, &IDs::attack, "Attack" },
    { SynthPanelRow::envelope, &IDs::decay, "Decay" },
    { SynthPanelRow::envelope, &IDs::sustain, "Sustain" },
    { SynthPanelRow::envelope, &IDs::release, "Release" },
};

const SynthEditorPanel::RowSpec synthPanelLFORows[] = {
    { SynthPanelRow::choice, &IDs::lfoType, "LFO Type" },
    { SynthPanelRow::slider, &IDs::lfoRate, "Rate" },
    { SynthPanelRow::slider, &IDs::lfoDepth, "Depth" },
    { SynthPanelRow::choice, &IDs::lfoRouting, "Destination" },
};

// "Enabled" can also change without a click here: switching the synth on sets the same property
// when the preset holds arpeggiator steps.
const SynthEditorPanel::RowSpec synthPanelArpRows[] = {
    { SynthPanelRow::toggle, &IDs::arpEnabled, "Enabled" },
    { SynthPanelRow::choice, &IDs::arpMode, "Mode" },
    { SynthPanelRow::slider, &IDs::arpSpeed, "Speed" },
    { SynthPanelRow::choice, &IDs::arpOctaves, "Octaves" },
    { SynthPanelRow::choice, &IDs::arpGate, "Gate" },
    { SynthPanelRow::slider, &IDs::arpSwing, "Swing" },
    { SynthPanelRow::choice, &IDs::arpSteps, "Steps" },
    { SynthPanelRow::choice, &IDs::arpPattern, "Pattern" },
};

const SynthEditorPanel::RowSpec synthPanelFilterRows[] = {
    { SynthPanelRow::choice, &IDs::filterType, "Filter Type" },
    { SynthPanelRow::choice, &IDs::filterSlope, "Slope" },
    { SynthPanelRow::slider, &IDs::filterCutoff, "Cutoff" },
};

const SynthEditorPanel::RowSpec synthPanelDriveRows[] = {
    { SynthPanelRow::toggle, &IDs::driveOnOff, "Drive Enabled" },
    { SynthPanelRow::slider, &IDs::drive, "Drive Amount" },
    { SynthPanelRow::slider, &IDs::distInputGain, "Distortion In" },
    { SynthPanelRow::slider, &IDs::distFilterFrequency, "Distortion Tone" },
    { SynthPanelRow::slider, &IDs::distOutputGain, "Distortion Out" },
};

const SynthEditorPanel::RowSpec synthPanelModulationRows[] = {
    { SynthPanelRow::slider, &IDs::chorusMix, "Chorus Mix" },
    { SynthPanelRow::slider, &IDs::chorusRate, "Chorus Rate" },
    { SynthPanelRow::slider, &IDs::chorusDepth, "Chorus Depth" },
    { SynthPanelRow::slider, &IDs::phaserMix, "Phaser Mix" },
    { SynthPanelRow::slider, &IDs::phaserRate, "Phaser Rate" },
    { SynthPanelRow::slider, &IDs::phaserDepth, "Phaser Depth" },
    { SynthPanelRow::slider, &IDs::flangerMix, "Flanger Mix" },
    { SynthPanelRow::slider, &IDs::flangerRate, "Flanger Rate" },
    { SynthPanelRow::slider, &IDs::flangerDepth, "Flanger Depth" },
    { SynthPanelRow::slider, &IDs::tremoloMix, "Tremolo Mix" },
    { SynthPanelRow::slider, &IDs::tremoloRate, "Tremolo Rate" },
    { SynthPanelRow::slider, &IDs::tremoloDepth, "Tremolo Depth" },
    { SynthPanelRow::slider, &IDs::autoPanMix, "Auto-Pan Mix" },
    { SynthPanelRow::slider, &IDs::autoPanRate, "Auto-Pan Rate" },
    { SynthPanelRow::slider, &IDs::autoPanDepth, "Auto-Pan Depth" },
};

// These ranges and units are looked up by id in the creative-effect functions, not by index in the
// parameter table.
const SynthEditorPanel::RowSpec synthPanelCreativeRows[] = {
    { SynthPanelRow::creative, &IDs::bitcrusherMix, "Bitcrusher Mix" },
    { SynthPanelRow::creative, &IDs::bitcrusherBits, "Bit Depth" },
    { SynthPanelRow::creative, &IDs::bitcrusherDownsample, "Downsample" },
    { SynthPanelRow::creative, &IDs::ringModMix, "Ring Mod Mix" },
    { SynthPanelRow::creative, &IDs::ringModFrequency, "Ring Mod Freq" },
    { SynthPanelRow::creative, &IDs::stereoWidth, "Stereo Width" },
    { SynthPanelRow::creative, &IDs::shimmerMix, "Shimmer Mix" },
    { SynthPanelRow::creative, &IDs::shimmerFeedback, "Shimmer Feedback" },
};

// This panel shows the delay time in "ms", where the table's unit is "mSecs".
const SynthEditorPanel::RowSpec synthPanelTimeRows[] = {
    { SynthPanelRow::slider, &IDs::delayMix, "Delay Mix" },
    { SynthPanelRow::slider, &IDs::delayTimeMSec, "Delay Time", "ms" },
    { SynthPanelRow::slider, &IDs::delayFeedbackPct, "Delay Feedback" },
    { SynthPanelRow::toggle, &IDs::delaySync, "Delay Sync" },
    { SynthPanelRow::choice, &IDs::delayDivision, "Delay Division" },
    { SynthPanelRow::slider, &IDs::reverbMix, "Reverb Mix" },
    { SynthPanelRow::slider, &IDs::reverbSize, "Reverb Size" },
    { SynthPanelRow::slider, &IDs::reverbDamping, "Reverb Damping" },
    { SynthPanelRow::choice, &IDs::convReverbIR, "Convolution IR" },
    { SynthPanelRow::slider, &IDs::convReverbMix, "Convolution Mix" },
};

const SynthEditorPanel::RowSpec synthPanelOutputRows[] = {
    { SynthPanelRow::slider, &IDs::gain, "Output Gain" },
    { SynthPanelRow::toggle, &IDs::limiterOnOff, "Limiter" },
};

/** Keywords looked for in a lower-cased parameter id, and the section they lead to. */
struct SynthPanelNavigation
{
    // One keyword found anywhere in the id is enough for the group to match.
    juce::StringArray keywords;
    const char* title;
    // Short titles such as "lfo" are compared whole; the effect titles carry a prefix, so "drive"
    // is searched for inside "fx - drive & tone".
    bool titleMustEqual; // else the lower-cased title must contain it
};

// The order matters, as the first group with a matching keyword wins. "synthPan" contains both
// "synth" and "pan" and goes to the oscillator section because that group comes before modulation;
// "distOutputGain" goes to drive before "gain" or "output" is tried. Titles here must stay lower
// case and in step with those given to addSpecSection.
const SynthPanelNavigation synthPanelNavigationTable[] = {
    { { "voice", "glide", "pitch", "mode" }, "core", true },
    { { "osc", "wave", "pulse", "synth" }, "oscillator", true },
    { { "attack", "decay", "sustain", "release" }, "envelope", true },
    { { "lfo" }, "lfo", true },
    { { "arp" }, "arpeggiator", true },
    { { "filter", "cutoff", "slope" }, "filter", true },
    { { "drive", "dist" }, "drive", false },
    { { "chorus", "phaser", "flanger", "tremolo", "pan" }, "modulation", false },
    { { "bit", "ring", "stereo", "shimmer" }, "creative", false },
    { { "delay", "reverb", "conv" }, "time", false },
    { { "gain", "limiter", "output" }, "output", true },
};
} // namespace
// clang-format on

//==============================================================================
SynthEditorPanel::SynthEditorPanel()
{
    // An opaque component must cover its whole area, which paint does by filling it with a solid
    // colour.
    setOpaque (true);
    // Loaded before a preset is set, so the first rebuild already finds the stored states and can
    // apply them over the defaults.
    loadSectionStates();

    expandButton.onClick = [this] { setAllSectionsOpen (true); };
    collapseButton.onClick = [this] { setAllSectionsOpen (false); };

    addAndMakeVisible (expandButton);
    addAndMakeVisible (collapseButton);
    addAndMakeVisible (propertyPanel);
}

SynthEditorPanel::~SynthEditorPanel()
{
    // The tree data can outlive the panel, so the listener has to be gone before the panel is.
    if (synthState.isValid())
        synthState.removeListener (this);

    // The rows hold values of the tree: let them go while the tree is still known.
    propertyPanel.clear();
}

// Moves the panel to another preset. An invalid tree is accepted: it leaves the panel without rows
// and without a listener until a valid one arrives.
void SynthEditorPanel::setSynthState (const juce::ValueTree& presetTree)
{
    // ValueTree equality means the same underlying node, not equal contents, so a copy with
    // identical properties still causes a rebuild.
    if (presetTree == synthState)
        return;

    // JUCE registers listeners on the ValueTree object, not on the node it refers to. The panel
    // therefore unregisters before synthState is pointed elsewhere and registers again afterwards.
    if (synthState.isValid())
        synthState.removeListener (this);

    synthState = presetTree;

    if (synthState.isValid())
        synthState.addListener (this);

    // The existing rows are still bound to the previous tree, so they must be replaced even when
    // both presets hold the same values.
    rebuildPropertyPanel();
}

// Sets the engine the hybrid rows work on; the panel does not own it. Null is allowed and leaves
// those rows out.
void SynthEditorPanel::setAudioModuleManager (AudioModuleManager* engine)
{
    audioModuleManager = engine;

    // The CORE section depends on whether there is an engine. Without a preset there are no rows
    // to renew, and setSynthState will build them later.
    if (synthState.isValid())
        rebuildPropertyPanel();
}

//==============================================================================
void SynthEditorPanel::rebuildPropertyPanel()
{
    // Records what the user opened or closed by hand before clear() discards the sections. This
    // happens ahead of the validity check, so the states also survive a spell without a preset.
    // They go to memory only; the file is written by setAllSectionsOpen.
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
        sectionOpenStates[titles[i]] = propertyPanel.isSectionOpen (i);

    propertyPanel.clear();

    if (! synthState.isValid())
        return;

    // The call order is the order of the sections on screen.
    addCoreSection();
    addOscillatorSection();
    addEnvelopeSection();
    addLFOSection();
    addArpeggiatorSection();
    addFilterSection();
    addEffectsSection();
    addOutputSection();

    const auto rebuilt = propertyPanel.getSectionNames();

    // A title with no recorded state keeps the default given to addSpecSection. Matching by title
    // rather than index keeps the states right if sections are added or moved, but a renamed
    // section starts from its default again.
    for (int i = 0; i < rebuilt.size(); ++i)
        if (const auto entry = sectionOpenStates.find (rebuilt[i]); entry != sectionOpenStates.end())
            propertyPanel.setSectionOpen (i, entry->second);
}

void SynthEditorPanel::addCoreSection()
{
    Rows rows;
    // Writing this flag triggers valueTreePropertyChanged, which updates the oscillator nodes and
    // the engine.
    rows.add (new juce::BooleanPropertyComponent (valueFor (IDs::synthEnabled), "Synth Enabled", "On"));

    // Both rows are constructed with a reference to the engine, so they can exist only when there
    // is one.
    if (audioModuleManager != nullptr)
    {
        rows.add (new HybridModePropertyComponent (*audioModuleManager, [this] { hybridModeClicked(); }));
        rows.add (
            new HybridMixPropertyComponent (*audioModuleManager, [this] (float v) { hybridMixChanged (v); }));
    }

    addSpecSection ("CORE", true, synthPanelCoreRows, std::size (synthPanelCoreRows), rows);
}

void SynthEditorPanel::addOscillatorSection()
{
    addSpecSection ("OSCILLATOR", true, synthPanelOscillatorRows, std::size (synthPanelOscillatorRows));
}

void SynthEditorPanel::addEnvelopeSection()
{
    addSpecSection ("ENVELOPE", false, synthPanelEnvelopeRows, std::size (synthPanelEnvelopeRows));
}

void SynthEditorPanel::addLFOSection()
{
    addSpecSection ("LFO", false, synthPanelLFORows, std::size (synthPanelLFORows));
}

void SynthEditorPanel::addArpeggiatorSection()
{
    addSpecSection ("ARPEGGIATOR", false, synthPanelArpRows, std::size (synthPanelArpRows));
}

void SynthEditorPanel::addFilterSection()
{
    addSpecSection ("FILTER", false, synthPanelFilterRows, std::size (synthPanelFilterRows));
}

void SynthEditorPanel::addEffectsSection()
{
    addSpecSection ("FX - DRIVE & TONE", false, synthPanelDriveRows, std::size (synthPanelDriveRows));
    addSpecSection ("FX - MODULATION", false, synthPanelModulationRows, std::size (synthPanelModulationRows));
    addSpecSection ("FX - CREATIVE", false, synthPanelCreativeRows, std::size (synthPanelCreativeRows));
    addSpecSection ("FX - TIME & SPACE", false, synthPanelTimeRows, std::size (synthPanelTimeRows));
}

void SynthEditorPanel::addOutputSection()
{
    addSpecSection ("OUTPUT", false, synthPanelOutputRows, std::size (synthPanelOutputRows));
}

// Appends a section made of the given rows followed by one row per table entry. The rows come in
// by value, so the caller's array stays as it was, and the property panel takes ownership of the
// components.
void SynthEditorPanel::addSpecSection (const juce::String& title, bool openByDefault, const RowSpec* specs,
                                       size_t count, Rows rows)
{
    for (size_t i = 0; i < count; ++i)
        addRow (rows, specs[i]);

    // An insert position of -1 appends the section at the end, and 0 adds no extra gap between
    // rows.
    propertyPanel.addSection (title, rows, openByDefault, -1, 0);
}

// Builds the component for one table entry and appends it. The kind chooses both the range source
// and the value binding.
void SynthEditorPanel::addRow (Rows& rows, const RowSpec& spec)
{
    const auto& id = *spec.id;
    const auto index = getParameterIndex (id.toString());
    // The entry's own unit comes first, then the creative lookup for creative rows, then the
    // parameter table. The delay time row thus shows "ms", although its range is still the
    // table's.
    const juce::String unit = spec.ownUnit != nullptr          ? juce::String (spec.ownUnit)
                              : spec.kind == RowSpec::creative ? getCreativeControlUnit (id.toString())
                                                               : getParameterUnit (index);

    switch (spec.kind)
    {
        case RowSpec::slider:
        {
            const auto& tableRange = getParameterRange (index);
            addSliderForRange (rows, id, valueFor (id), spec.label, tableRange, unit, false);
            break;
        }
        case RowSpec::fractionPercent:
        case RowSpec::fractionDegrees:
        case RowSpec::fractionSignedPercent:
        {
            const auto fraction = spec.kind == RowSpec::fractionPercent   ? FractionUnit::percent
                                  : spec.kind == RowSpec::fractionDegrees ? FractionUnit::degrees
                                                                          : FractionUnit::signedPercent;
            // The slider works on a converted value while the property keeps the fraction; binding
            // it to valueFor directly would put the shown number into the tree.
            addSliderForRange (rows, id, fractionInUnit (valueFor (id), fraction), spec.label,
                               getParameterRange (index), unit, false);
            break;
        }
        case RowSpec::creative:
        {
            juce::NormalisableRange<float> range;
            float defaultValue = 0.0f;
            // Fills both the range and the default, but the row needs only the range.
            getCreativeFXRange (id.toString(), range, defaultValue);
            addSliderForRange (rows, id, valueFor (id), spec.label, range, unit, false);
            break;
        }
        case RowSpec::envelope:
        {
            const auto& range = getParameterRange (index);
            auto* row = new BlockSliderPropertyComponent (valueFor (id), spec.label, range.start, range.end,
                                                          range.interval, range.skew, false);
            wireSlider (row->getSlider(), id);
            rows.add (row);
            break;
        }
        case RowSpec::choice:
            addChoiceRow (rows, id, valueFor (id), spec.label, index);
            break;
        case RowSpec::voices:
            // The mapper shifts the stored number by one, so the first choice writes 1 instead of
            // 0.
            addChoiceRow (rows, id, valueFor (id), spec.label, index, [] (int i) { return i + 1; });
            break;
        case RowSpec::toggle:
            rows.add (new juce::BooleanPropertyComponent (valueFor (id), spec.label, "On"));
            break;
    }
}

// Binds a row to a preset property. Edits through the value become undoable, and the false
// argument lets change messages arrive asynchronously rather than inside the write.
juce::Value SynthEditorPanel::valueFor (const juce::Identifier& propertyID)
{
    return synthState.getPropertyAsValue (propertyID, KUndoManager::getInstance(), false);
}

void SynthEditorPanel::addSliderForRange (Rows& rows, const juce::Identifier& propertyID,
                                          const juce::Value& value, const juce::String& label,
                                          const juce::NormalisableRange<float>& range,
                                          const juce::String& unit, bool symmetricSkew)
{
    // Only the four numbers are taken: a range with mapping functions becomes linear here.
    auto* row = new ThumbSliderPropertyComponent (value, label, range.start, range.end, range.interval,
                                                  range.skew, symmetricSkew, unit);
    // Wired after construction, so that an action the row set on its slider is already there to be
    // kept.
    wireSlider (row->getSlider(), propertyID);
    rows.add (row);
}

// Makes a slider report its property when the user presses or drags it. The captured slider
// pointer is sound because the slider itself holds the callbacks.
void SynthEditorPanel::wireSlider (juce::Slider& slider, const juce::Identifier& propertyID)
{
    // A wheel turn starts a drag too, while the user only scrolls the panel: only a press picks.
    slider.onDragStart = [this, propertyID, s = &slider]
    {
        // Reports the press even if the value does not move, which onValueChange alone would miss.
        if (s->isMouseButtonDown())
            parameterClicked (propertyID);
    };

    // The row's own action is saved and called first; simply assigning a new callback would drop
    // it.
    auto ownAction = slider.onValueChange;
    slider.onValueChange = [this, propertyID, ownAction, s = &slider]
    {
        if (ownAction != nullptr)
            ownAction();

        // Typed values arrive through the same action; only the mouse reports a touch.
        if (s->isMouseButtonDown())
            parameterClicked (propertyID);
    };
}

// Adds a drop-down whose entries store numbers. Without a mapper, three choices store 0, 1 and 2;
// with the mapper of the voices rows they store 1, 2 and 3.
void SynthEditorPanel::addChoiceRow (Rows& rows, const juce::Identifier& propertyID, const juce::Value& value,
                                     const juce::String& label, int parameterIndex,
                                     std::function<int (int)> valueMapper)
{
    const auto& choices = getParameterChoices (parameterIndex);
    juce::Array<juce::var> values;

    // ChoicePropertyComponent needs exactly one value per choice, so both arrays come from the
    // same list.
    for (int i = 0; i < choices.size(); ++i)
        values.add (valueMapper != nullptr ? valueMapper (i) : i);

    auto* row =
        new juce::ChoicePropertyComponent (choiceValueByNumber (value, values), label, choices, values);
    attachChoiceCallback (*row, propertyID);
    rows.add (row);
}

// Hooks the combo box inside a finished row, which ChoicePropertyComponent keeps as a private
// member and which is reachable only as a child component. A row without a combo box is left as it
// is.
void SynthEditorPanel::attachChoiceCallback (juce::PropertyComponent& row, const juce::Identifier& propertyID)
{
    for (auto* child : row.getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
        {
            // An earlier callback is kept and runs after the report, so listeners learn which
            // parameter is meant first.
            auto previous = combo->onChange;
            combo->onChange = [this, propertyID, previous]
            {
                parameterClicked (propertyID);

                if (previous != nullptr)
                    previous();
            };
            return;
        }
    }
}

void SynthEditorPanel::parameterClicked (const juce::Identifier& propertyID)
{
    // The callback is optional; with none set, touches are simply not reported.
    if (onParameterClicked != nullptr)
        onParameterClicked (propertyID.toString());
}

//==============================================================================
void SynthEditorPanel::hybridModeClicked()
{
    // The hybrid rows have no property of their own here, so both report the synth enable flag as
    // the touched parameter.
    parameterClicked (IDs::synthEnabled);

    if (audioModuleManager == nullptr)
        return;

    // Written directly: the main component's own mode changes also reset the voices.
    if (audioModuleManager->getEngineMode() == EngineMode::hybrid)
    {
        audioModuleManager->engineMode.store (toInt (EngineMode::synth));
    }
    else
    {
        audioModuleManager->engineMode.store (toInt (EngineMode::hybrid));
        // Entering hybrid mode starts from an even mix of 0.5 and 0.5, whatever the mix was
        // before.
        audioModuleManager->setEngineMode (true, 0.5f, 0.5f);
    }
}

void SynthEditorPanel::hybridMixChanged (float synthLevel)
{
    parameterClicked (IDs::synthEnabled);

    if (audioModuleManager != nullptr)
        audioModuleManager->setEngineMode (true, synthLevel, 1.0f - synthLevel);
}

//==============================================================================
void SynthEditorPanel::setAllSectionsOpen (bool open)
{
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
    {
        // The map is updated along with the panel, so the saved file matches what is shown.
        // Entries for titles not in the panel now keep their state.
        sectionOpenStates[titles[i]] = open;
        propertyPanel.setSectionOpen (i, open);
    }

    saveSectionStates();
}

void SynthEditorPanel::saveSectionStates()
{
    // A file that cannot be written leaves the states in memory only.
    SectionStateFile::save (getSectionStateFile(), sectionOpenStates);
}

void SynthEditorPanel::loadSectionStates()
{
    SectionStateFile::load (getSectionStateFile(), sectionOpenStates);
}

void SynthEditorPanel::navigateToParameter (const juce::String& parameterID)
{
    // Stored with its original spelling, even when no section is found; only the lookup uses lower
    // case.
    navigationTarget = parameterID;
    const auto id = parameterID.toLowerCase();

    // Opens the section for the first matching group and stops. An id with no known keyword, an
    // empty one included, opens nothing.
    for (const auto& group : synthPanelNavigationTable)
    {
        bool matches = false;

        for (const auto& keyword : group.keywords)
            matches = matches || id.contains (keyword);

        if (! matches)
            continue;

        const auto titles = propertyPanel.getSectionNames();

        for (int i = 0; i < titles.size(); ++i)
        {
            const auto title = titles[i].toLowerCase();

            if (group.titleMustEqual ? title == group.title : title.contains (group.title))
            {
                propertyPanel.setSectionOpen (i, true);
                return;
            }
        }

        // Later groups are not tried once a keyword has matched, even if the panel has no such
        // section, for instance before a preset is set.
        return;
    }
}

//==============================================================================
void SynthEditorPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener hears about changes to other properties too; only the enable flag needs work
    // here.
    if (property != IDs::synthEnabled || ! synthState.isValid())
        return;

    // The flag may be stored as a bool or a number, so it is read as a double and compared with
    // 0.5. A missing property counts as off.
    const auto enabled = (double) tree.getProperty (IDs::synthEnabled, 0.0) > 0.5;

    // The oscillator writes come back here with the same value and change nothing.
    if (enabled)
    {
        // A redo brings the arpeggiator back with the step it belongs to.
        auto* undo = KUndoManager::getInstance();
        // Steps in the preset mean the arpeggiator was in use, so enabling the synth switches it
        // on as well. During an undo or redo the write is left out, since the history itself
        // restores the flag.
        if (synthState.getProperty (IDs::arpPitch_steps).toString().isNotEmpty() &&
            ! undo->isPerformingUndoRedo())
            synthState.setProperty (IDs::arpEnabled, 1, undo);

        setOscillatorNodesEnabled (synthState, true);
    }
    else
    {
        setOscillatorNodesEnabled (synthState, false);
    }

    // Comes after the tree writes, so the engine is told once the flags and oscillator nodes are
    // in their new state.
    if (audioModuleManager != nullptr)
        audioModuleManager->updateEngineMode();
}

//==============================================================================
void SynthEditorPanel::resized()
{
    // At 300 by 400 the two buttons sit at x 4 and 110, each 100 wide and 28 high, and the panel
    // gets the rest from y 36 with a height of 360. The minimums keep sizes from going negative:
    // at a width of 80 the first button takes all 72 remaining pixels and the second gets none.
    auto area = getLocalBounds().reduced (4);
    auto buttons = area.removeFromTop (juce::jmin (28, area.getHeight()));

    expandButton.setBounds (buttons.removeFromLeft (juce::jmin (100, buttons.getWidth())));
    buttons.removeFromLeft (juce::jmin (6, buttons.getWidth()));
    collapseButton.setBounds (buttons.removeFromLeft (juce::jmin (100, buttons.getWidth())));

    area.removeFromTop (juce::jmin (4, area.getHeight()));
    propertyPanel.setBounds (area);
}

void SynthEditorPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
