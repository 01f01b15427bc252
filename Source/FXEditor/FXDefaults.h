#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The FX parameter panel's defaults: the reset that turns every effect of a preset off, and the
    visual EQ trees its rows bind to. Message thread only.
*/
namespace FXDefaults
{
/** The undo step of resetFXOff(). */
inline constexpr const char* resetTransactionName = "Reset FX Defaults Off";

/**
    Turns every effect of the FX state off and sets every FX parameter to its reset value, with
    its type (bool, int or double), as one undo step "Reset FX Defaults Off" of the shared undo
    manager. The visual EQ state is first completed with its own defaults (outside the undo
    history), then switched off too. Nothing for an invalid tree.
*/
void resetFXOff (juce::ValueTree fxState);

/**
    Gives the FX state `visualEQEnabled` and a complete visualEQState child with the panel's
    defaults, filling in only what is missing, outside the undo history. Returns the child.
*/
juce::ValueTree ensureVisualEQState (juce::ValueTree fxState);

/** Every child of the tree that has them gets `enabled` and `bandEnabled` false, `gain` and
    `makeupGain` 0, through the shared undo manager. */
void disableBandChildren (juce::ValueTree parent);
} // namespace FXDefaults
