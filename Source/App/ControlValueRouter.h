#pragma once

#include "Common/Services/ParameterConnectionManager.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class AudioModuleManager;
class GUIDesigner;
class PresetParameters;

//==============================================================================
/**
    Turns the value of a designed control (knob, fader or toggled button) into changes of the
    selected preset's tree, a layer module parameter or the engine, by the control's link id.

    It owns no page: it reaches the engine, the designer and the synth editor through the hooks
    of its Context, which the main component fills (and a test may fill with its own objects).
    A hook that is not set counts as a missing object. Everything runs on the message thread.
*/
class ControlValueRouter
{
public:
    /** What the routes reach; every hook may be empty. */
    struct Context
    {
        /** The engine, null when there is none. */
        std::function<AudioModuleManager*()> engine;
        /** The designer, null when there is none; its canvas is getGUIView(). */
        std::function<GUIDesigner*()> designer;
        /** The synth editor's connection for a link id; an empty record without a synth editor. */
        std::function<ParameterConnection (const juce::String& linkID)> readConnection;
        /** Sets a layer module parameter; false when there is no synth editor. */
        std::function<bool (int layer, const juce::String& parameterID, float value,
                            const juce::String& moduleInstanceID)>
            setLayerModuleParameter;
        /** Selects a preset of the engine's instrument. */
        std::function<void (int index)> selectPresetByIndex;
        /** Raises the project's modified flag and refreshes the window title. */
        std::function<void()> markModified;
        /** Runs an engine rebind while no device block is inside the engine (the reload
            handshake); when empty the rebind runs directly, as no device then plays the engine.
        */
        std::function<void (const std::function<void()>& rebind)> runWithEngineHeld;
    };

    explicit ControlValueRouter (Context contextToUse);
    ~ControlValueRouter();

    //==============================================================================
    /** A knob's value (0..1) for its link id. */
    void routeKnob (const juce::String& linkID, float value);
    /** A fader's value (0..1) for its link id. */
    void routeFader (const juce::String& linkID, float value);
    /** A button toggled in preview or test mode: 1 on, 0 off. */
    void routeToggle (const juce::String& linkID, float value);

    /** Applies a macro value to the enabled targets of the macro node, in child order; true when
        at least one target was applied. Marks nothing modified (the caller does, once).
    */
    bool applyMacroTargetsViaEngine (const juce::ValueTree& macroNode, float value);

    /** Routes "seqLane:" and "patternLane:" ids to the designer's sequencer nodes; true when routed. */
    bool routeLaneLinkValue (const juce::String& linkID, float value);

    /** Writes a "seqLane:" value into its step sequencer node and pushes it to its target. */
    static bool routeValueToStepSequencer (const juce::String& linkID, float value, juce::ValueTree guiTree,
                                           juce::ValueTree presetTree);
    /** Writes a "patternLane:" value into its pattern grid node and pushes the lane to its target. */
    static bool routeValueToPatternGrid (const juce::String& linkID, float value, juce::ValueTree guiTree,
                                         juce::ValueTree presetTree);

    /** One macro target's value (already shaped by its curve). */
    void applyMacroTargetValue (const juce::String& targetParameterID, float value);

    /** The canvas's value of a link id: sequencer ids read the designer's sequencer nodes, other ids
        the selected preset's stored property, with the fallback where there is none.
    */
    float readSequencerLinkValue (const juce::String& linkID, float fallback);

    /** Hands a Visual EQ value to the effects processor and attaches the canvas's Visual EQ
        displays to it again. The device blocks keep playing; only effects bound to another
        instrument are rebound to the whole instrument, with the engine held.
    */
    void applyInstrumentStateToEffects();

    //==============================================================================
    /** Depth first, the tree itself first: the first node whose linkID equals the id exactly. */
    static juce::ValueTree findNodeByLinkID (const juce::ValueTree& tree, const juce::String& linkID);
    /** The first direct StepSequencer or PatternGrid child with that compIndex; invalid otherwise. */
    static juce::ValueTree findComponentStateByIndex (const juce::ValueTree& guiTree, int compIndex);
    /** "Lane 3 (All Steps)" or "Lane 3 Step 5"; the id itself when it does not parse. */
    static juce::String describeStepSequencerTarget (const juce::String& linkID);
    /** "Grid 7 Lane 3 (All Steps)" or "Grid 7 Lane 3 Step 5"; the id itself when it does not parse. */
    static juce::String describePatternGridTarget (const juce::String& linkID);
    /** The "veq:" id of an older "veq_" id; other ids unchanged. */
    static juce::String translateLegacyVisualEQLinkID (const juce::String& linkID);
    /** NaN and infinities give 0, else the value clamped to 0..1. */
    static float clamp01 (float value) noexcept;
    /** The connection record of a link id; parameterID is the link id unless a layer connection
        supplies one.
    */
    static ParameterConnection
    makeConnectionRecord (const juce::String& linkID,
                          const std::function<ParameterConnection (const juce::String&)>& readConnection);
    /** The layer number of a record's layerID: the number after "layer_", else its integer value. */
    static int parseLayerTargetIndex (const juce::String& layerID);

private:
    enum class RouteKind
    {
        knob,
        fader,
        toggle
    };

    void routeContinuous (RouteKind kind, const juce::String& linkID, float value);
    bool routeMacro (const juce::String& linkID, float value);
    // A layer module parameter when the record names a module and the synth editor takes it, else
    // the selected preset's property (under a writable name only).
    void writeParameter (const ParameterConnection& record, const juce::String& canonicalID, float mapped);
    PresetParameters* selectedPreset() const;
    AudioModuleManager* getEngine() const;
    GUIDesigner* getDesigner() const;
    juce::ValueTree getGuiTree() const;
    void markModified();

    Context context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlValueRouter)
};
