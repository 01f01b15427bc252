#pragma once

#include <Parameters/SampleParameters.h>

#include <vector>

class SamplerProcessor;

/** True when the stored path, trimmed, is empty, names no existing file or names a file of fewer
    than 2 bytes. A path that is not absolute names nothing. */
bool isMissingSamplePath (const juce::String& sampleFilePath);

/** Every sample of every preset and layer whose file is missing, in the processor's order of
    samples; empty for a null processor. Message thread. */
std::vector<SampleParameters*> findMissingSamples (SamplerProcessor* processor);
