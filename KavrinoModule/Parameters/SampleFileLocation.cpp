/*
 * Looks up a sample's audio file through one replaceable function held in a local static, falling
 * back to the stored path when that function is empty.
 */
#include "SampleFileLocation.h"

#include "SampleParameters.h"

namespace
{
SampleFileResolver& installedResolver()
{
    static SampleFileResolver resolver;
    return resolver;
}
} // namespace

void setSampleFileResolver (SampleFileResolver resolver) { installedResolver() = std::move (resolver); }

juce::File locateSampleFile (SampleParameters& sample)
{
    if (const auto& resolver = installedResolver())
        return resolver (sample);

    return sampleFileFromStoredPath (sample.getSampleFilePath());
}

juce::File sampleFileFromStoredPath (const juce::String& storedPath)
{
    // The check comes first because juce::File expects an absolute path.
    if (storedPath.isEmpty() || ! juce::File::isAbsolutePath (storedPath))
        return {};

    return juce::File (storedPath);
}
