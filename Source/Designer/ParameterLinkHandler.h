#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>

//==============================================================================
/**
    Keeps the designed controls and the selected preset in step, both ways. A control's new
    `componentValue` is resolved through its `linkID` and written, scaled, into the preset
    (no undo); fifteen times a second every linked control is read back from the preset,
    except controls the user moved in the last 300 ms; while live, automated macro controls
    move by themselves.

    Message thread only; it takes no locks. Drum ids leave through drumControlCallback, whose
    owner hands them to the engine's drum sequencer.

    The two tree handles are held by reference: the designer owns the GUI node's handle and the
    preset's parameter object the PRESET node's, and both outlive the handler.
*/
class ParameterLinkHandler : private juce::ValueTree::Listener, private juce::Timer
{
public:
    /** Where the handler reads the time. Tests hand in their own clocks and tick the handler
        themselves through timerCallback(). */
    struct Clocks
    {
        /** Wall-clock milliseconds: the touch stamps and the 300 ms window. */
        std::function<juce::int64()> wallClockMs;
        /** Seconds of the high-resolution counter: the macro-motion clock. */
        std::function<double()> highResolutionSeconds;
        /** False: no timer runs, the owner calls timerCallback() itself. */
        bool runTimer = true;
    };

    /** The system clocks and a real 15 Hz timer. */
    static Clocks systemClocks();

    /** Listens to the GUI node and starts the read-back timer. */
    ParameterLinkHandler (juce::ValueTree& guiTree, juce::ValueTree& presetTree,
                          Clocks clocks = systemClocks());
    ~ParameterLinkHandler() override;

    //==============================================================================
    /** Writes a control's value (clamped to 0..1) when it differs by more than 1e-5, with
        `suppressComponentValueCallback` raised around the write when suppress is true; then
        always calls componentValueCallback. No undo. */
    void setComponentValue (juce::ValueTree node, float value, bool suppress);

    /** Control to preset: the node's componentValue resolved through its link. */
    void applyComponentValue (juce::ValueTree node);

    /** Preset to control. Without force a control touched in the last 300 ms stays as it is. */
    void refreshComponentFromParameter (juce::ValueTree node, bool force);

    /** Reads every linked control of the GUI tree back from the preset. */
    void updateAllComponents();

    /** One step of macro motion at a time on the live clock (seconds). */
    void updateAutomatedMacroControls (double elapsedSeconds);

    /** Applies every enabled macro target of a macro control; true when it has one. */
    bool applyMacroTargets (juce::ValueTree node, float value);

    /** One macro target's 0..1 value into a preset; false when the id reaches nothing. */
    bool applyParameterValueById (juce::ValueTree preset, const juce::String& id, float value,
                                  juce::ValueTree gui);

    /** The parameter table index a link id names: the id among 0..178, else the display name
        among all entries; -1 when none. */
    static int findParameterIndexForLinkID (const juce::String& id);

    //==============================================================================
    /** Live mode (preview, test or forced): macro motion runs. Turning it on, even again,
        restarts the motion clock. */
    void setLiveMode (bool shouldBeLive);
    bool isLiveMode() const noexcept { return liveMode; }

    /** True while the handler itself writes a componentValue. */
    bool isUpdatingFromParameterNow() const noexcept { return isUpdatingFromParameter; }

    /** The read-back tick: macro motion while live, then updateAllComponents. */
    void timerCallback() override;

    /** Property changes anywhere in the GUI tree. */
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    //==============================================================================
    /** After every setComponentValue: the designer pushes the value into the design. */
    std::function<void (const juce::ValueTree& node, float value)> componentValueCallback;
    /** Receives the drum ids; the designer copies in the application shell's function. */
    std::function<void (const juce::String& linkID, float value)> drumControlCallback;
    /** After a lane link wrote a value: the application shell repaints the lane's design. */
    std::function<void (const juce::String& linkID)> laneValueCallback;

    /** The read-back rate. */
    static constexpr int timerHz = 15;
    /** How long a control the user moved is left alone by the read-back. */
    static constexpr juce::int64 touchWindowMs = 300;

private:
    void setValueFromParameter (juce::ValueTree& node, float value);
    bool readBackValue (const juce::ValueTree& node, const juce::String& id, float& value);
    bool writeParameterByIndex (juce::ValueTree& preset, int index, float value);

    template <typename Function>
    static void forEachLinkedNode (const juce::ValueTree& node, Function&& function);

    juce::ValueTree& guiTree;
    juce::ValueTree& presetTree;
    bool isUpdatingFromParameter = false;
    bool liveMode = false;
    double liveStartSeconds = 0.0;
    std::map<int, juce::int64> lastTouchMs;
    Clocks clocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLinkHandler)
};
