/*
 * Takes a control's link id and its 0..1 value and picks the destination by the form of the id: a
 * preset step, the engine mode, the targets of a macro, a sequencer lane, a Visual EQ or creative
 * effects setting, a layer module parameter or a plain preset property. Knobs, faders and ordinary
 * toggles meet in routeContinuous, which tries the destinations in a fixed order and stops at the
 * first that accepts the id. Macro targets pass through a similar chain in applyMacroTargetValue.
 * The engine, designer and preset are asked for again on each call and no pointer to them is kept,
 * so a route works on the preset selected at that moment.
 */
#include "App/ControlValueRouter.h"

#include "Canvas/GUIView.h"
#include "Common/Services/MacroTargetNodes.h"
#include "Common/Services/ParameterConnectionManager.h"
#include "Designer/GUIDesigner.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KLog.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/MacroAutomation.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/PresetParameters.h>
#include <Parameters/VisualEQState.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace
{
// The diagnostics print values as the standard stream does by default.
juce::String controlValueRouterNumber (float value)
{
    // A new stream per call has the default format of six significant digits, so a third prints as
    // 0.333333.
    std::ostringstream stream;
    stream << value;
    return juce::String (stream.str());
}

// std::endl flushes, so a line is visible at once even when the program stops right after it.
void controlValueRouterPrint (const juce::String& line) { std::cout << line << std::endl; }

// Makes spellings comparable: "Preset Next", "preset-next" and "presetNext" all become
// "presetnext".
juce::String controlValueRouterLettersAndDigits (const juce::String& text)
{
    juce::String result;
    // Lowered before the filter, which accepts small letters only and would otherwise drop the
    // capitals.
    const auto lower = text.toLowerCase();

    for (auto p = lower.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            result += juce::String::charToString (c);
    }

    return result;
}
} // namespace

//==============================================================================
ControlValueRouter::ControlValueRouter (Context contextToUse)
    : context (std::move (contextToUse))
{
}

ControlValueRouter::~ControlValueRouter() = default;

AudioModuleManager* ControlValueRouter::getEngine() const
{
    // Calling an empty std::function throws, so an unset hook is turned into a null result here
    // and callers need just one null test.
    return context.engine != nullptr ? context.engine() : nullptr;
}

GUIDesigner* ControlValueRouter::getDesigner() const
{
    return context.designer != nullptr ? context.designer() : nullptr;
}

PresetParameters* ControlValueRouter::selectedPreset() const
{
    auto* engine = getEngine();
    return engine != nullptr ? engine->getSamplerProcessor().getSelectedPreset() : nullptr;
}

// Gives an invalid tree when the designer or its canvas is missing. Callers rely on that: a valid
// tree means that a canvas exists.
juce::ValueTree ControlValueRouter::getGuiTree() const
{
    if (auto* designer = getDesigner())
        if (auto* canvas = designer->getGUIView())
            return canvas->getGuiNode();

    return {};
}

void ControlValueRouter::markModified()
{
    if (context.markModified != nullptr)
        context.markModified();
}

//==============================================================================
void ControlValueRouter::routeKnob (const juce::String& linkID, float value)
{
    routeContinuous (RouteKind::knob, linkID, value);
}

void ControlValueRouter::routeFader (const juce::String& linkID, float value)
{
    routeContinuous (RouteKind::fader, linkID, value);
}

void ControlValueRouter::routeToggle (const juce::String& linkID, float value)
{
    // The preset steps and the hybrid switch are handled first because they act on the engine or
    // the selection and have no 0..1 parameter to store. Other toggles go on to routeContinuous.
    const auto words = controlValueRouterLettersAndDigits (linkID);

    if (words == "presetprevious" || words == "previouspreset" || words == "presetnext" ||
        words == "nextpreset")
    {
        // One step per click: the value is not looked at, so momentary buttons step too.
        auto* engine = getEngine();

        if (engine == nullptr || context.selectPresetByIndex == nullptr)
            return;

        const auto& instrument = engine->getSamplerProcessor().getInstrumentParameters();
        const auto count = instrument.getNumPresets();

        // With no presets the upper limit below would be -1 and the modulo would divide by zero.
        if (count < 1)
            return;

        // An index outside the list, such as -1, is pulled to the nearest preset before the step
        // is taken.
        const auto current = juce::jlimit (0, count - 1, instrument.getSelectedPresetIndex());
        const auto step = words.contains ("previous") ? -1 : 1;
        // The remainder keeps the sign of its left side in C++, so count is added to stay at 0 or
        // above. With 4 presets, previous from 0 gives (0 - 1 + 4) % 4 = 3 and next from 3 gives
        // (3 + 1 + 4) % 4 = 0.
        context.selectPresetByIndex ((current + step + count) % count);
        return;
    }

    // Compared with the raw id, not with the reduced words: case is ignored, but the space in
    // "Hybrid Mode" has to be there.
    if (linkID.equalsIgnoreCase ("toggleHybridMode") || linkID.equalsIgnoreCase ("Hybrid Mode"))
    {
        auto* engine = getEngine();

        if (engine == nullptr)
            return;

        if (value > 0.5f)
        {
            engine->engineMode.exchange (toInt (EngineMode::hybrid));
            engine->setEngineMode (true, 0.5f, 0.5f);
        }
        else if (selectedPreset() != nullptr)
        {
            // Switching hybrid off does not force a mode while a preset is selected; the engine
            // works it out again. Sampler mode is set directly only when there is no preset.
            engine->updateEngineMode();
        }
        else
        {
            // The exchange sets the new mode and returns the one just left, so the test below
            // decides by the mode in which the notes were started.
            const auto previous = engine->engineMode.exchange (toInt (EngineMode::sampler));

            if (playsSynthNotes (previous))
                engine->allNotesOff();
        }

        return;
    }

    routeContinuous (RouteKind::toggle, linkID, value);
}

// True for any "macro:" id, also when no node or preset is found, so the caller stops and the id
// never reaches the parameter steps.
bool ControlValueRouter::routeMacro (const juce::String& linkID, float value)
{
    if (! linkID.startsWithIgnoreCase ("macro:"))
        return false;

    // The prefix test ignores case but this search does not: the node's linkID has to be spelled
    // exactly like the id.
    const auto node = findNodeByLinkID (getGuiTree(), linkID);

    if (node.isValid() && selectedPreset() != nullptr)
    {
        applyMacroTargetsViaEngine (node, value);
        markModified();
    }

    return true;
}

void ControlValueRouter::routeContinuous (RouteKind kind, const juce::String& linkID, float value)
{
    // The order matters: macros, then lanes, the Visual EQ, the creative effects and last the
    // general parameter. The steps before the last one get the raw 0..1 value; only the last maps
    // it to the parameter's range.
    if (routeMacro (linkID, value))
        return;

    // A toggle skips the lane step, so a lane id on a toggle goes on to the parameter steps.
    if (kind != RouteKind::toggle && routeLaneLinkValue (linkID, value))
        return;

    // A "layer_" id may stand for a connection that names another parameter. From here on the
    // record's parameterID counts, not the link id.
    const auto record = makeConnectionRecord (linkID, context.readConnection);
    const auto& p = record.parameterID;
    auto* preset = selectedPreset();

    if (preset != nullptr)
    {
        if (applyVisualEQLinkValue (preset->getState(), p, value, VisualEQLinkWriter::authoring))
        {
            markModified();
            // The value so far stands only in the preset's tree; this call makes the effects
            // processor parse it and take it over.
            applyInstrumentStateToEffects();

            const char* what = kind == RouteKind::knob    ? "Visual EQ knob processed -> "
                               : kind == RouteKind::fader ? "Visual EQ fader processed -> "
                                                          : "Visual EQ parameter toggled -> ";
            controlValueRouterPrint (what + p + " = " + controlValueRouterNumber (value));
            return;
        }

        if (setCreativeFXParameterFromNormalised (preset->getState(), p, value))
        {
            markModified();
            return;
        }
    }

    // The range is looked up with the id as given, while the value is stored under the canonical
    // name found on the next line.
    const auto mapped = denormaliseParameterValue (p, value);
    const auto canonical = canonicalParameterId (p);

    const char* route = kind == RouteKind::knob    ? "MainComponent: onKnobValueChanged for "
                        : kind == RouteKind::fader ? "MainComponent: onFaderValueChanged for "
                                                   : "MainComponent: onParameterToggled for ";
    // Printed before the preset test, so a move shows up in the output even when no preset is
    // there to store it.
    controlValueRouterPrint (route + p + " (" + canonical + ") val: " + controlValueRouterNumber (value) +
                             " -> mapped: " + controlValueRouterNumber (mapped));

    if (preset != nullptr)
    {
        const bool viaModule = record.moduleInstanceID.isNotEmpty();
        writeParameter (record, canonical, mapped);

        // Done after the write, so that a mode derived from the preset can see the new value. A
        // synthEnabled whose record names a module leaves the engine mode alone.
        if (canonical == IDs::synthEnabled.toString() && ! viaModule)
            if (auto* engine = getEngine())
                engine->updateEngineMode();
    }

    // Faders print nothing more; knobs and toggles add a second line, whether or not a preset took
    // the value.
    if (kind == RouteKind::knob)
        controlValueRouterPrint ("Knob value processed -> parameter " + canonical + " = " +
                                 controlValueRouterNumber (mapped));
    else if (kind == RouteKind::toggle)
        controlValueRouterPrint ("Parameter toggled -> parameter " + canonical + " = " +
                                 controlValueRouterNumber (mapped));
}

void ControlValueRouter::writeParameter (const ParameterConnection& record, const juce::String& canonicalID,
                                         float mapped)
{
    auto* preset = selectedPreset();

    // Without a selected preset a layer module parameter is not set either.
    if (preset == nullptr)
        return;

    // The setter is called last in the condition, after the tests it depends on. When it returns
    // false, the value falls through to the preset property below.
    if (record.moduleInstanceID.isNotEmpty() && context.setLayerModuleParameter != nullptr &&
        context.setLayerModuleParameter (parseLayerTargetIndex (record.layerID), canonicalID, mapped,
                                         record.moduleInstanceID))
        return;

    // An id that no parameter has (a label, a stale connection id) would make the saved project unreadable.
    if (! isWritablePropertyName (canonicalID))
    {
        KLog::log ("Control value not stored: \"" + canonicalID + "\" is not a valid property name",
                   KLog::warningLevel, false);
        return;
    }

    // The null undo manager keeps control moves out of any undo history.
    preset->getState().setProperty (canonicalID, static_cast<double> (mapped), nullptr);
}

//==============================================================================
bool ControlValueRouter::applyMacroTargetsViaEngine (const juce::ValueTree& macroNode, float value)
{
    // Despite its name, mapped has only been shaped by the macro's curve. The step into the
    // parameter's own range follows in applyMacroTargetValue.
    return applyMacroTargets (macroNode, value,
                              [this] (const juce::String& targetID, float mapped)
                              { applyMacroTargetValue (targetID, mapped); });
}

void ControlValueRouter::applyMacroTargetValue (const juce::String& targetParameterID, float value)
{
    // The macro step of routeContinuous is left out here, so a target with a "macro:" id does not
    // set off another macro.
    if (routeLaneLinkValue (targetParameterID, value))
        return;

    const auto record = makeConnectionRecord (targetParameterID, context.readConnection);
    const auto& p = record.parameterID;

    if (auto* preset = selectedPreset())
    {
        if (applyVisualEQLinkValue (preset->getState(), p, value, VisualEQLinkWriter::authoring))
        {
            applyInstrumentStateToEffects();
            return;
        }

        if (setCreativeFXParameterFromNormalised (preset->getState(), p, value))
            return;
    }

    writeParameter (record, canonicalParameterId (p), denormaliseParameterValue (p, value));
}

//==============================================================================
bool ControlValueRouter::routeLaneLinkValue (const juce::String& linkID, float value)
{
    auto* designer = getDesigner();
    auto* preset = selectedPreset();
    auto guiTree = getGuiTree();

    // False tells the caller to go on and try the id as an ordinary parameter.
    if (designer == nullptr || preset == nullptr || ! guiTree.isValid())
        return false;

    // Not tested for null: the valid tree above can only have come from an existing canvas.
    auto* canvas = designer->getGUIView();

    if (linkID.startsWith ("seqLane:"))
    {
        if (! routeValueToStepSequencer (linkID, value, guiTree, preset->getState()))
            return false;

        markModified();
        // The refresh follows the write, so the design is redrawn from the new value.
        canvas->refreshStepSequencerDesign (parseSeqLaneLinkID (linkID).sequencer);
        return true;
    }

    if (linkID.startsWith ("patternLane:"))
    {
        if (! routeValueToPatternGrid (linkID, value, guiTree, preset->getState()))
            return false;

        markModified();
        canvas->refreshPatternGridDesign (parsePatternLaneLinkID (linkID).grid);
        return true;
    }

    return false;
}

bool ControlValueRouter::routeValueToStepSequencer (const juce::String& linkID, float value,
                                                    juce::ValueTree guiTree, juce::ValueTree presetTree)
{
    // The leading :: picks the free function. Without it the name would find this member again and
    // the call would never end. The other forwarding methods here need it for the same reason.
    return ::routeValueToStepSequencer (linkID, value, guiTree, presetTree);
}

bool ControlValueRouter::routeValueToPatternGrid (const juce::String& linkID, float value,
                                                  juce::ValueTree guiTree, juce::ValueTree presetTree)
{
    return ::routeValueToPatternGrid (linkID, value, guiTree, presetTree);
}

//==============================================================================
float ControlValueRouter::readSequencerLinkValue (const juce::String& linkID, float fallback)
{
    // Lane ids are read from the canvas's nodes, so they need a designer. Without one they are
    // looked up as preset properties like any other id.
    if (getDesigner() != nullptr)
    {
        if (linkID.startsWith ("seqLane:"))
            return readSeqLaneValue (linkID, getGuiTree(), fallback);

        if (linkID.startsWith ("patternLane:"))
            return readPatternLaneValue (linkID, getGuiTree(), fallback);
    }

    auto* preset = selectedPreset();

    // An empty id is turned away because juce::Identifier, which the lookup builds from it, does
    // not allow an empty name.
    if (preset == nullptr || linkID.isEmpty())
        return fallback;

    return static_cast<float> (preset->getState().getProperty (linkID, fallback));
}

void ControlValueRouter::applyInstrumentStateToEffects()
{
    auto* engine = getEngine();

    if (engine == nullptr)
        return;

    auto& effects = engine->getEffectsProcessor();
    const auto instrument = engine->getSamplerProcessor().getInstrumentParameters().getState();

    // Comparing ValueTrees asks whether both refer to the same shared data, not whether the
    // contents match. An equal copy therefore counts as another instrument and leads to a rebind.
    if (effects.getParameters().getState() == instrument)
    {
        // Bound already: the settings are parsed here and handed over lock-free, and the audio
        // thread takes them at the top of its next block while the engine keeps playing.
        effects.updateFromState();
    }
    else
    {
        // Rebinding replaces the preset objects a running block reads.
        const auto rebind = [&effects, instrument]
        {
            // Bound first, so that the update on the next line reads the new tree.
            effects.setInstrumentState (instrument);
            effects.updateFromState();
        };

        if (context.runWithEngineHeld != nullptr)
            context.runWithEngineHeld (rebind);
        else
            rebind();
    }

    // Runs after both branches, so a display added since the last call gets its source even when
    // nothing was rebound.
    if (auto* designer = getDesigner())
        if (auto* canvas = designer->getGUIView())
            for (auto* display : canvas->getDesigns().visualEQs)
                if (display != nullptr)
                    display->attachProcessorSource (&effects);
}

//==============================================================================
juce::ValueTree ControlValueRouter::findNodeByLinkID (const juce::ValueTree& tree, const juce::String& linkID)
{
    // A node without a linkID reads as an empty string, so an empty id would match the first such
    // node; it is refused instead.
    if (linkID.isEmpty() || ! tree.isValid())
        return {};

    if (tree.getProperty (IDs::linkID).toString() == linkID)
        return tree;

    for (const auto& child : tree)
    {
        // A whole branch is searched before the next sibling, so when two nodes share an id, the
        // one in the earlier branch wins.
        auto found = findNodeByLinkID (child, linkID);

        if (found.isValid())
            return found;
    }

    return {};
}

juce::ValueTree ControlValueRouter::findComponentStateByIndex (const juce::ValueTree& guiTree, int compIndex)
{
    return ::findComponentStateByIndex (guiTree, compIndex);
}

juce::String ControlValueRouter::describeStepSequencerTarget (const juce::String& linkID)
{
    return ::describeStepSequencerTarget (linkID);
}

juce::String ControlValueRouter::describePatternGridTarget (const juce::String& linkID)
{
    return ::describePatternGridTarget (linkID);
}

juce::String ControlValueRouter::translateLegacyVisualEQLinkID (const juce::String& linkID)
{
    if (! linkID.startsWithIgnoreCase ("veq_"))
        return linkID;

    juce::StringArray tokens;
    // Skips the four characters of "veq_" and splits the rest: "veq_band_3_freq" gives band, 3 and
    // freq, and ends as "veq:band:3:freq".
    tokens.addTokens (linkID.substring (4), "_", {});
    tokens.trim();
    // Doubled underscores leave no empty part, so "veq__pre" reads like "veq_pre".
    tokens.removeEmptyStrings();

    if (tokens.isEmpty())
        return {};

    // Only the first part is lowered. Later parts are copied as spelled, so "veq_Band_3_Freq"
    // becomes "veq:band:3:Freq".
    const auto first = tokens[0].toLowerCase();
    const auto count = tokens.size();
    // Empty when there is no second part, which makes the comparisons below fail without a further
    // count test.
    const auto second = count > 1 ? tokens[1] : juce::String();

    if (first == "on" || first == "enabled")
        return "veq:on";
    if (first == "display" || first == "mode")
        return "veq:display";
    if (first == "spectrum")
        return second.equalsIgnoreCase ("opacity") ? "veq:spectrumOpacity" : "veq:spectrum";
    if (first == "pre")
        return "veq:pre";
    if (first == "post")
        return "veq:post";
    if (first == "spectrogram")
        return "veq:spectrogram";
    if (first == "glow")
        return second.equalsIgnoreCase ("intensity") ? "veq:glowIntensity" : "veq:glow";
    // The count tests here and below keep ids from ending in an empty part: "veq_dynamic" alone
    // reaches the end and is returned unchanged.
    if (first == "dynamic" && count >= 2)
        return "veq:dynamic:" + second;
    if (first == "mb" && second.equalsIgnoreCase ("bands"))
        return "veq:mb:bands";
    if (first == "mb" && second.equalsIgnoreCase ("xover") && count >= 3)
        return "veq:mb:xover:" + tokens[2];
    if (first == "transient" && count >= 2)
        return "veq:transient:" + second;
    if (first == "graphic" && count >= 2)
        return "veq:graphic:" + second;
    // Parts after the third are dropped.
    if (first == "band" && count >= 3)
        return "veq:band:" + second + ":" + tokens[2];

    return linkID;
}

float ControlValueRouter::clamp01 (float value) noexcept { return ::clamp01 (value); }

ParameterConnection ControlValueRouter::makeConnectionRecord (
    const juce::String& linkID,
    const std::function<ParameterConnection (const juce::String&)>& readConnection)
{
    ParameterConnection record;

    // Only ids that start with "layer_", in this case, are asked about; others stand for
    // themselves.
    if (linkID.startsWith ("layer_") && readConnection != nullptr)
    {
        auto found = readConnection (linkID);

        // An inactive connection is ignored as a whole, including its layer and module.
        if (found.active)
            record = found;
    }

    if (record.parameterID.isEmpty())
        record.parameterID = linkID;

    return record;
}

// "layer_2" and "2" both give 2. Text without a leading number gives 0, the first layer index.
int ControlValueRouter::parseLayerTargetIndex (const juce::String& layerID)
{
    if (layerID.startsWith ("layer_"))
        return layerID.substring (6).getIntValue();

    return layerID.getIntValue();
}
