#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** The fresh folder that HOME, XDG_CONFIG_HOME and TMPDIR point at for this test process. */
juce::File testHome();

/** Runs the message loop for up to the given time, so that async updates and timers fire. */
void pumpMessages (int milliseconds);
} // namespace TestSupport
