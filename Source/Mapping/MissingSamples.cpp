/*
 * One function judges a stored path by its text and the disk; the other runs it over the
 * processor's samples and returns bare pointers, usable only while those samples exist.
 */
#include "Mapping/MissingSamples.h"

#include <Engine/SamplerProcessor.h>

bool isMissingSamplePath (const juce::String& sampleFilePath)
{
    const auto path = sampleFilePath.trim();

    // juce::File would resolve a relative path against the working folder.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return true;

    const juce::File file (path);
    // An empty or one-byte file counts as missing too.
    return ! file.existsAsFile() || file.getSize() < 2;
}

std::vector<SampleParameters*> findMissingSamples (SamplerProcessor* processor)
{
    std::vector<SampleParameters*> missing;

    if (processor == nullptr)
        return missing;

    for (auto* sample : processor->getAllSamples())
        if (sample != nullptr && isMissingSamplePath (sample->getSampleFilePath()))
            missing.push_back (sample);

    return missing;
}
