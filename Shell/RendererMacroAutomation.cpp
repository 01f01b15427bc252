/*
 * Keeps macro controls and their targets moving from one clock. updateAutomatedMacroControls reads
 * the time, positions the sliders and hands the same time to applyMacroTargets, which writes
 * straight to the processor or puts the write into pendingWrites. sendDuePendingWrites later
 * compares that queue with now(), so a caller of applyMacroTargets has to pass a time from this
 * clock or its delays come out wrong.
 */
#include "RendererMacroAutomation.h"

#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "Parameters/Identifiers.h"
#include "Parameters/MacroAutomation.h"

#include <cmath>

bool isSliderHeld (juce::Slider& slider)
{
    return slider.isMouseButtonDown() || slider.getThumbBeingDragged() >= 0;
}

//==============================================================================
RendererMacroAutomation::RendererMacroAutomation (ExportedPluginProcessor& p)
    : processor (p)
{
}

void RendererMacroAutomation::setClock (Clock newClock) { clock = std::move (newClock); }

double RendererMacroAutomation::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void RendererMacroAutomation::addMacroAutomation (const juce::ValueTree& macroNode, juce::Slider& control)
{
    // The node is copied, so later edits to the caller's tree do not reach a motion that is
    // already running.
    macroAutomations.push_back ({ macroNode.createCopy(), &control, now() });
}

bool RendererMacroAutomation::applyMacroTargets (const juce::ValueTree& macroNode, float value, double nowMs,
                                                 bool allowDelay)
{
    const auto targets = macroNode.getChildWithName (IDs::MacroTargets);
    bool handled = false;

    for (const auto& target : targets)
    {
        if (! target.hasType (IDs::MacroTarget) || ! (bool) target.getProperty (IDs::enabled, true))
            continue;

        const auto parameterId = target.getProperty (IDs::parameterID).toString();
        if (parameterId.isEmpty())
            continue;

        // slewMs is stored with the target but values are applied without smoothing.
        const auto storedDelay = (double) target.getProperty (IDs::delayMs, 0.0);
        // A negative or non-finite delay counts as none, so such a target is written at once.
        const auto delay = std::isfinite (storedDelay) ? juce::jmax (0.0, storedDelay) : 0.0;
        const auto mapped = applyMacroTargetCurve (target, value);
        const auto id = resolveLinkId (parameterId);

        // A delay of 250 ms at time 1000 is due at 1250.
        if (allowDelay && delay > 0.0)
            pendingWrites.push_back ({ id, mapped, nowMs + delay });
        else
            processor.setControlValue (id, mapped);

        handled = true;
    }

    return handled;
}

void RendererMacroAutomation::updateAutomatedMacroControls()
{
    if (macroAutomations.empty())
        return;

    const auto time = now();

    // By index and by value: a target's write must not leave us holding a stale entry.
    for (size_t i = 0; i < macroAutomations.size(); ++i)
    {
        const auto entry = macroAutomations[i];
        if (! entry.node.isValid() || ! isMacroAutomationEnabled (entry.node) || entry.control == nullptr)
            continue;

        auto& slider = *entry.control;
        const auto motion = macroAutomationValue (entry.node, (time - entry.start) / 1000.0);

        // The user's hand wins: the targets follow what the control shows.
        if (! isSliderHeld (slider))
            slider.setValue (slider.getRange().clipValue (motion), juce::dontSendNotification);

        // The slider was set without notification, so its listeners stay silent and the targets
        // have to be written here. Reading the value back passes on what the slider made of it,
        // after its range and interval.
        applyMacroTargets (entry.node, (float) slider.getValue(), time, true);
    }
}

void RendererMacroAutomation::sendDuePendingWrites()
{
    if (pendingWrites.empty())
        return;

    const auto time = now();

    // Sending may queue more; take the due ones out first.
    std::vector<PendingWrite> due;
    // erase returns the next entry, so the iterator advances only when nothing was removed. Both
    // the taken and the remaining writes keep their order.
    for (auto it = pendingWrites.begin(); it != pendingWrites.end();)
    {
        if (it->due <= time)
        {
            due.push_back (*it);
            it = pendingWrites.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (const auto& write : due)
        processor.setControlValue (write.id, write.value);
}

void RendererMacroAutomation::clear()
{
    pendingWrites.clear();
    macroAutomations.clear();
}
