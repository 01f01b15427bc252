#include "CreativeControlRanges.h"

bool getCreativeControlRange (const juce::String&, juce::NormalisableRange<float>&, float&) { return false; }

bool getMacroCreativeControlRange (const juce::String&, juce::NormalisableRange<float>&, float&)
{
    return false;
}

bool getCreativeFXRange (const juce::String&, juce::NormalisableRange<float>&, float&) { return false; }

bool getCreativeFXDisplayRange (const juce::String&, juce::NormalisableRange<float>&, float&)
{
    return false;
}

bool setCreativeFXParameterFromNormalised (juce::ValueTree, const juce::String&, float) { return false; }

bool readNormalisedParameterValue (juce::ValueTree, const juce::String&, float&) { return false; }

juce::String visualEQRowToLinkID (const juce::String&) { return {}; }
