// Any bytes as an XML document: the form of project, preset, FX-chain, template, expansion and
// bundle side files.
#include "FuzzSupport.h"

#include <Parameters/SafeReaders.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String error;
    if (auto xml = SafeReaders::parseXml (data, size, &error))
    {
        // What the readers accept goes on to the value tree and back to text.
        const auto tree = juce::ValueTree::fromXml (*xml);
        (void) tree.toXmlString();
        (void) SafeReaders::parseXml (xml->toString());
    }
    return 0;
}
