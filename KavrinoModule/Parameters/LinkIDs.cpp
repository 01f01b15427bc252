#include "LinkIDs.h"

bool isArpStepLinkID (const juce::String& name)
{
    static constexpr int prefixLength = 7; // "arpStep"

    if (! name.startsWith ("arpStep") || name == "arpSteps")
        return false;

    const auto number = name.substring (prefixLength);
    return number.isNotEmpty() && number.containsOnly ("0123456789");
}
