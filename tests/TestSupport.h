#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace TestSupport
{
/** The fresh folder that HOME, XDG_CONFIG_HOME and TMPDIR point at for this test process. */
juce::File testHome();

/** Runs the message loop for up to the given time, so that async updates and timers fire. */
void pumpMessages (int milliseconds);

/** The file's bytes as they are on disk; empty when it cannot be read. */
std::string fileBytes (const juce::File& file);

/** An empty folder at the path below testHome(), emptied first when it exists. */
juce::File freshFolder (const juce::String& relativePath);
} // namespace TestSupport
