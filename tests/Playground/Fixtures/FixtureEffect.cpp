/*
 * Builds the fixture as an effect, with a stereo input.
 */
#include "FixturePluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new FixturePluginProcessor (false); }
