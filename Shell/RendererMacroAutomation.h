#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ExportedPluginProcessor;

/** True while the user handles the slider (a mouse button down on it, or a thumb dragged). */
bool isSliderHeld (juce::Slider& slider);

//==============================================================================
/** The plug-in window's macro playback: maps a macro control's value onto its targets, queues
    the targets that ask for a delay, and moves the knobs and faders whose macro automation is
    on. Owns the automation list and the delayed control writes; both die with a rebuild.
    Message thread only.
*/
class RendererMacroAutomation
{
public:
    /** Milliseconds; by default JUCE's high-resolution millisecond counter. */
    using Clock = std::function<double()>;

    explicit RendererMacroAutomation (ExportedPluginProcessor& processor);

    /** Replaces the clock (tests drive time by hand); an empty one restores the default. */
    void setClock (Clock newClock);
    double now() const;

    /** Adds a macro knob or fader that moves by itself; its motion starts now. */
    void addMacroAutomation (const juce::ValueTree& macroNode, juce::Slider& control);

    /** Writes the value, through each enabled target's curve, to the target's control id, or
        queues it when the target has a delay and delays are allowed. True when at least one
        target was written or queued.
    */
    bool applyMacroTargets (const juce::ValueTree& macroNode, float value, double nowMs, bool allowDelay);

    /** One timer step: every automated control takes its motion's value, unless the user holds
        it, and its targets follow the value the control shows.
    */
    void updateAutomatedMacroControls();

    /** Sends the queued writes that are due, in queue order; the others keep their order. */
    void sendDuePendingWrites();

    /** Forgets the automation list and the queued writes. */
    void clear();

private:
    friend struct GUIRendererTestAccess;

    struct PendingWrite
    {
        juce::String id;
        float value = 0.0f;
        double due = 0.0;
    };

    struct MacroAutomation
    {
        juce::ValueTree node;
        juce::Component::SafePointer<juce::Slider> control;
        double start = 0.0;
    };

    ExportedPluginProcessor& processor;
    Clock clock;
    std::vector<PendingWrite> pendingWrites;
    std::vector<MacroAutomation> macroAutomations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererMacroAutomation)
};
