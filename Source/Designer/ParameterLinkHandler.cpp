/*
 * Keeps the controls in the GUI tree and the values in the preset tree in step, in both
 * directions. A changed componentValue reaches valueTreePropertyChanged, and applyComponentValue
 * sends it to macro targets, a lane, the visual EQ, a drum control, a creative row or a table
 * parameter. The timer goes the other way: it runs macro automation in live mode, then reads the
 * preset back into the controls. isUpdatingFromParameter stops values read back from being applied
 * again, and lastTouchMs holds the read-back off a control that was just moved.
 */
#include "ParameterLinkHandler.h"

#include "Common/Services/QuietProjectWrites.h"

#include "Parameters/CreativeControlRanges.h"
#include "Parameters/Identifiers.h"
#include "Parameters/LinkIDs.h"
#include "Parameters/MacroAutomation.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/PropertyNumbers.h"
#include "Parameters/VisualEQState.h"

#include <cmath>

namespace
{
// Smaller differences on the 0..1 scale count as rounding, so a value that went through a range
// and back does not rewrite the node.
constexpr float linkHandlerValueTolerance = 1.0e-5f;

// NaN and both infinities give 0, so even positive infinity does not end up at 1.
float linkHandlerClampUnit (float value)
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

// Ids ending in a colon are matched as prefixes, the other three as whole ids; case is ignored in
// both.
bool linkHandlerIsDrumID (const juce::String& id)
{
    return id.startsWithIgnoreCase ("drumStep:") || id.startsWithIgnoreCase ("drumRatchet:") ||
           id.startsWithIgnoreCase ("drumRatchetToggle:") || id.equalsIgnoreCase ("drumTransportPlay") ||
           id.equalsIgnoreCase ("drumTransportStop") || id.equalsIgnoreCase ("drumSteps");
}

/** A creative row's 0..1 value into the preset; false when the id has no row in the lookup. */
template <typename Lookup>
bool linkHandlerWriteCreative (juce::ValueTree& preset, const juce::String& id, float value, Lookup&& lookup)
{
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;

    // The lookup fills in the range, which the conversion below depends on; the default value is
    // only there because the lookup's signature asks for it.
    if (! lookup (id, range, defaultValue) || ! preset.isValid())
        return false;

    // With a linear range of 0 to 10, for example, 0.25 is stored as 2.5. The null undo manager
    // keeps the write out of the undo history.
    preset.setProperty (juce::Identifier (id), (double) range.convertFrom0to1 (linkHandlerClampUnit (value)),
                        nullptr);
    return true;
}
} // namespace

//==============================================================================
ParameterLinkHandler::Clocks ParameterLinkHandler::systemClocks()
{
    Clocks c;
    c.wallClockMs = [] { return juce::Time::currentTimeMillis(); };
    c.highResolutionSeconds = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };
    return c;
}

ParameterLinkHandler::ParameterLinkHandler (juce::ValueTree& gui, juce::ValueTree& preset, Clocks clocksToUse)
    : guiTree (gui)
    , presetTree (preset)
    , clocks (std::move (clocksToUse))
{
    const auto system = systemClocks();

    // A caller may pass only some of the clocks; an empty one is filled in here, before the first
    // call below, since calling an empty std::function throws.
    if (! clocks.wallClockMs)
        clocks.wallClockMs = system.wallClockMs;

    if (! clocks.highResolutionSeconds)
        clocks.highResolutionSeconds = system.highResolutionSeconds;

    liveStartSeconds = clocks.highResolutionSeconds();
    guiTree.addListener (this);

    if (clocks.runTimer)
        startTimerHz (timerHz);
}

ParameterLinkHandler::~ParameterLinkHandler()
{
    guiTree.removeListener (this);
    stopTimer();
}

//==============================================================================
void ParameterLinkHandler::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;

    // Going live restarts automation time at zero, even when live mode was already on. Leaving it
    // keeps the old start, which the timer does not use until then.
    if (shouldBeLive)
        liveStartSeconds = clocks.highResolutionSeconds();
}

void ParameterLinkHandler::timerCallback()
{
    // Automation runs before the read-back, so controls linked to its targets can show the new
    // values in the same tick.
    if (liveMode)
        updateAutomatedMacroControls (clocks.highResolutionSeconds() - liveStartSeconds);

    updateAllComponents();
}

// Called for changes anywhere below the GUI tree. The sequencer and grid branches return early, so
// their pattern data is pushed without being taken for a control value.
void ParameterLinkHandler::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    const auto name = property.toString();

    if (node.hasType (IDs::StepSequencer) && name.startsWith ("step"))
    {
        pushStepSequencerToTarget (node, presetTree);
        return;
    }

    // Any lane change, or a new step count, pushes every lane of the grid and not just the one
    // that changed.
    if (node.hasType (IDs::PatternGrid) && (name.startsWith ("lane") || property == IDs::numSteps))
    {
        const auto numLanes = readGridLaneCount (node);

        for (int lane = 0; lane < numLanes; ++lane)
            pushPatternLaneToTarget (node, lane, presetTree);

        return;
    }

    // A newly linked control takes on its parameter's value instead of writing its own, unless it
    // was touched within the touch window.
    if (property == IDs::linkID)
    {
        refreshComponentFromParameter (node, false);
        return;
    }

    // Only changes from outside the read-back get through; without the flag each value shown would
    // be written to the preset again.
    if (property == IDs::componentValue && ! isUpdatingFromParameter)
    {
        const auto compIndex = (int) node.getProperty (IDs::compIndex, -1);

        // The time is noted before the value is applied, so the next read-back already leaves this
        // control alone. A node without a compIndex gets no such protection.
        if (compIndex >= 0)
            lastTouchMs[compIndex] = clocks.wallClockMs();

        applyComponentValue (node);
    }
}

//==============================================================================
void ParameterLinkHandler::setComponentValue (juce::ValueTree node, float value, bool suppress)
{
    // A control showing its parameter's value (or its automation) is no edit of the design.
    const QuietProjectWrites mirroring;
    const auto v = linkHandlerClampUnit (value);
    // A missing value reads as -1, at least 1 away from any clamped value, so the first call
    // always writes.
    const auto current = (float) node.getProperty (IDs::componentValue, -1.0f);

    if (std::abs (current - v) > linkHandlerValueTolerance)
    {
        // Tree listeners run inside setProperty, so the flag has to be on the node before the
        // value changes and is cleared straight after.
        node.setProperty (IDs::suppressComponentValueCallback, suppress, nullptr);
        node.setProperty (IDs::componentValue, (double) v, nullptr);
        node.setProperty (IDs::suppressComponentValueCallback, false, nullptr);
    }

    // Runs even when the difference was too small to write.
    if (componentValueCallback)
        componentValueCallback (node, v);
}

// Sends the control's value to the first destination that accepts its link. The order matters: the
// parameter table comes last and sees only ids that nothing before it has taken.
void ParameterLinkHandler::applyComponentValue (juce::ValueTree node)
{
    const auto id = node.getProperty (IDs::linkID).toString();
    const auto value = (float) node.getProperty (IDs::componentValue, 0.5f);

    // A macro control drives its targets whatever its own link says.
    if (getMacroTargetCount (node) > 0)
    {
        applyMacroTargets (node, value);
        return;
    }

    // A macro link without targets has nowhere to write.
    if (id.isEmpty() || isMacroLinkID (id))
        return;

    if (isSeqLaneLinkID (id) || isPatternLaneLinkID (id))
    {
        if (isSeqLaneLinkID (id))
            routeValueToStepSequencer (id, value, guiTree, presetTree);
        else
            routeValueToPatternGrid (id, value, guiTree, presetTree);

        // The callback gets the lane's id whether or not the routing above found a place for the
        // value.
        if (laneValueCallback)
            laneValueCallback (id);

        return;
    }

    if (applyVisualEQLinkValue (presetTree, id, value, VisualEQLinkWriter::authoring))
        return;

    if (id == IDs::toggleHybridMode.toString())
    {
        // Exactly 0.5 counts as off.
        if (presetTree.isValid())
            presetTree.setProperty (IDs::toggleHybridMode, value > 0.5f, nullptr);
        return;
    }

    // Without a callback, drum ids go on to the lookups below like any other id.
    if (drumControlCallback && linkHandlerIsDrumID (id))
    {
        drumControlCallback (id, value);
        return;
    }

    if (linkHandlerWriteCreative (presetTree, id, value, getCreativeControlRange))
        return;

    writeParameterByIndex (presetTree, findParameterIndexForLinkID (id), value);
}

// Turns a 0..1 value into the parameter's own kind and stores it. True means that the index and
// the preset were valid, not that the stored value changed.
bool ParameterLinkHandler::writeParameterByIndex (juce::ValueTree& preset, int index, float value)
{
    if (index < 0 || index >= kPresetParameterCount || ! preset.isValid())
        return false;

    const auto c = linkHandlerClampUnit (value);
    const auto& property = getParameterIdentifier (index);

    switch (getParameterKind (index))
    {
        case kParameterKindChoice:
        {
            // Spreads 0..1 over the n entries: with four choices, 0.4 gives 1.2 and so entry 1.
            // Lists of one or no entries give 0, which also avoids a negative upper limit for an
            // empty list.
            const auto n = getParameterChoices (index).size();
            // std::round takes halves away from zero: 1.5 of four choices is 2.
            const auto choice = n > 1 ? juce::jlimit (0, n - 1, (int) std::round ((float) (n - 1) * c)) : 0;
            preset.setProperty (property, choice, nullptr);
            break;
        }
        case kParameterKindSwitch:
            preset.setProperty (property, c > 0.5f, nullptr);
            break;
        default:
            preset.setProperty (property, (double) getParameterRange (index).convertFrom0to1 (c), nullptr);
            break;
    }

    return true;
}

int ParameterLinkHandler::findParameterIndexForLinkID (const juce::String& id)
{
    return getParameterIndex (id);
}

//==============================================================================
void ParameterLinkHandler::refreshComponentFromParameter (juce::ValueTree node, bool force)
{
    const QuietProjectWrites mirroring;

    if (node.hasType (IDs::StepSequencer))
    {
        if (! presetTree.isValid())
            return;

        // arpSteps is an index into this table: 3 means 8 steps, and 4, the default, means 16.
        // Values outside 0 to 7 also give 16.
        static constexpr int stepCounts[] = { 1, 2, 4, 8, 16, 32, 64, 128 };
        const auto arpSteps = (int) presetTree.getProperty (IDs::arpSteps, 4);
        const auto steps = juce::isPositiveAndBelow (arpSteps, 8) ? stepCounts[arpSteps] : 16;

        // The name numSteps does not begin with "step", so this write does not make the listener
        // push the sequencer back into the preset.
        if ((int) node.getProperty (IDs::numSteps, 16) != steps)
            node.setProperty (IDs::numSteps, steps, nullptr);

        return;
    }

    const auto id = node.getProperty (IDs::linkID).toString();

    if (id.isEmpty() || isMacroLinkID (id))
        return;

    // Lanes read back at once: their own writes already put the lane where the control is.
    if (isSeqLaneLinkID (id))
    {
        setValueFromParameter (node, readSeqLaneValue (id, guiTree, 0.5f));
        return;
    }

    if (isPatternLaneLinkID (id))
    {
        setValueFromParameter (node, readPatternLaneValue (id, guiTree, 0.5f));
        return;
    }

    // While a control is being moved, the timer would otherwise pull it back to the stored value.
    // Nodes without a compIndex or a recorded touch are refreshed at once.
    if (! force)
    {
        const auto compIndex = (int) node.getProperty (IDs::compIndex, -1);

        if (compIndex >= 0)
            if (const auto touched = lastTouchMs.find (compIndex); touched != lastTouchMs.end())
                if (clocks.wallClockMs() - touched->second < touchWindowMs)
                    return;
    }

    float value = 0.0f;

    // When no reader knows the id, the control keeps its value.
    if (readBackValue (node, id, value))
        setValueFromParameter (node, value);
}

bool ParameterLinkHandler::readBackValue (const juce::ValueTree&, const juce::String& id, float& value)
{
    // Visual EQ ids, the hybrid switch, the creative rows and the parameters.
    if (readNormalisedParameterValue (presetTree, id, value))
        return true;

    // The per-step arpeggiator pitches, which that reader leaves to the direct links.
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;

    if (! presetTree.isValid() || ! isArpStepLinkID (id) ||
        ! getCreativeControlRange (id, range, defaultValue))
        return false;

    double stored = defaultValue;

    // A missing or non-numeric property shows the default; stored is set again because a failed
    // read need not leave it untouched.
    if (! readPropertyNumber (presetTree.getProperty (juce::Identifier (id)), stored))
        stored = defaultValue;

    // The reverse of the conversion used for writing: on a linear 0 to 10 range, a stored 2.5
    // gives 0.25.
    value = linkHandlerClampUnit (range.convertTo0to1 ((float) stored));
    return true;
}

// The setter puts the flag back when the scope ends, so every read-back path that goes through
// here is kept from writing to the preset.
void ParameterLinkHandler::setValueFromParameter (juce::ValueTree& node, float value)
{
    const juce::ScopedValueSetter<bool> updating (isUpdatingFromParameter, true);
    setComponentValue (node, value, true);
}

// Visits the node itself first and then its children, at any depth. Having the property is enough,
// so nodes with an empty linkID are passed on too and the function must cope with them.
template <typename Function>
void ParameterLinkHandler::forEachLinkedNode (const juce::ValueTree& node, Function&& function)
{
    if (! node.isValid())
        return;

    if (node.hasProperty (IDs::linkID))
        function (node);

    for (const auto& child : node)
        forEachLinkedNode (child, function);
}

void ParameterLinkHandler::updateAllComponents()
{
    forEachLinkedNode (guiTree,
                       [this] (const juce::ValueTree& node) { refreshComponentFromParameter (node, false); });
}

//==============================================================================
void ParameterLinkHandler::updateAutomatedMacroControls (double elapsedSeconds)
{
    // A macro control is automated only if it has a linkID property, though its value may be
    // empty.
    forEachLinkedNode (guiTree,
                       [this, elapsedSeconds] (const juce::ValueTree& node)
                       {
                           if (! isMacroAutomationEnabled (node))
                               return;

                           const auto v = macroAutomationValue (node, elapsedSeconds);

                           {
                               // Without the flag the listener would run applyMacroTargets with
                               // this value, writing all targets at once and ignoring their
                               // delays.
                               const juce::ScopedValueSetter<bool> updating (isUpdatingFromParameter, true);
                               setComponentValue (node, v, false);
                           }

                           for (const auto& target : node.getChildWithName (IDs::MacroTargets))
                           {
                               const auto parameterID = target.getProperty (IDs::parameterID).toString();

                               if (! target.hasType (IDs::MacroTarget) ||
                                   ! (bool) target.getProperty (IDs::enabled, true) || parameterID.isEmpty())
                                   continue;

                               // A negative delay counts as none.
                               const auto delaySeconds =
                                   juce::jmax (0.0, (double) target.getProperty (IDs::delayMs, 0.0)) / 1000.0;
                               // A delayed target gets the value the automation had earlier: with
                               // a delay of 250 ms, at 1.0 s it gets the value for 0.75 s. Until
                               // the delay has passed it holds the value for time 0.
                               const auto tv =
                                   delaySeconds > 0.0
                                       ? macroAutomationValue (
                                             node, juce::jmax (elapsedSeconds - delaySeconds, 0.0))
                                       : v;

                               applyParameterValueById (presetTree, parameterID,
                                                        applyMacroTargetCurve (target, tv), guiTree);
                           }
                       });
}

// Passes one value through each enabled target's own curve. The result says whether such a target
// with a parameter id exists, not whether its write succeeded; delays play no part here.
bool ParameterLinkHandler::applyMacroTargets (juce::ValueTree node, float value)
{
    bool found = false;

    for (const auto& target : node.getChildWithName (IDs::MacroTargets))
    {
        const auto parameterID = target.getProperty (IDs::parameterID).toString();

        if (! target.hasType (IDs::MacroTarget) || ! (bool) target.getProperty (IDs::enabled, true) ||
            parameterID.isEmpty())
            continue;

        found = true;
        applyParameterValueById (presetTree, parameterID, applyMacroTargetCurve (target, value), guiTree);
    }

    return found;
}

// Writes one value by id, trying the same kinds of destination as a direct link but without
// touching a control. The result is false when nothing accepts the id.
bool ParameterLinkHandler::applyParameterValueById (juce::ValueTree preset, const juce::String& id,
                                                    float value, juce::ValueTree gui)
{
    if (! preset.isValid() || id.isEmpty())
        return false;

    const auto v = linkHandlerClampUnit (value);

    // Lanes are routed through the GUI tree, so without a valid one the id falls through to the
    // lookups below.
    if (isSeqLaneLinkID (id) && gui.isValid())
        return routeValueToStepSequencer (id, v, gui, preset);

    if (isPatternLaneLinkID (id) && gui.isValid())
        return routeValueToPatternGrid (id, v, gui, preset);

    if (applyVisualEQLinkValue (preset, id, v, VisualEQLinkWriter::authoring))
        return true;

    // Uses the macro lookup, not the one for direct links, so the two paths may accept different
    // ids.
    if (linkHandlerWriteCreative (preset, id, v, getMacroCreativeControlRange))
        return true;

    return writeParameterByIndex (preset, findParameterIndexForLinkID (id), v);
}
