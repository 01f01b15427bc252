#include "RuntimeFXChain.h"

#include "ShellVisualEQ.h"

#include "Parameters/Identifiers.h"

void RuntimeFXChain::syncVisualEQ()
{
    if (! fxState.isValid())
        fxState = juce::ValueTree ("PRESET");

    // Read before the defaults are filled in, so a state switched on only through its own
    // `enabled` (no `visualEQEnabled` yet) stays on.
    const auto existing = fxState.getChildWithName (IDs::visualEQState);
    const auto on =
        (bool) fxState.getProperty (IDs::visualEQEnabled, existing.getProperty (IDs::enabled, false));

    auto state = getVisualEQState (fxState);
    fxState.setProperty (IDs::visualEQEnabled, on, nullptr);
    state.setProperty (IDs::enabled, on, nullptr);

    advancedEQ.setProcessingEnabled (on);
    advancedEQ.applyState (state);
}
