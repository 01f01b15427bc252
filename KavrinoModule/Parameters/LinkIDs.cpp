#include "LinkIDs.h"

#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"

bool isArpStepLinkID (const juce::String& name)
{
    static constexpr int prefixLength = 7; // "arpStep"

    if (! name.startsWith ("arpStep") || name == "arpSteps")
        return false;

    const auto number = name.substring (prefixLength);
    return number.isNotEmpty() && number.containsOnly ("0123456789");
}

//==============================================================================
namespace
{
constexpr int linkIDsDefaultStepCount = 16;

// JUCE's XML reader classifies characters beyond ASCII by the locale, so only ASCII names
// are sure to read back.
bool linkIDsIsWritableName (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x80)
            return false;

    return juce::XmlElement::isValidXmlName (name);
}

void linkIDsWriteList (juce::ValueTree& target, const juce::String& propertyName, const juce::String& list)
{
    if (! linkIDsIsWritableName (propertyName))
    {
        KLog::log ("Pattern lane not pushed: \"" + propertyName + "\" is not a valid property name",
                   KLog::warningLevel, false);
        return;
    }

    target.setProperty (propertyName, list, nullptr);
}
} // namespace

juce::String makeLaneStepKey (int lane, int step)
{
    return "lane" + juce::String (lane) + "_step" + juce::String (step);
}

juce::String makePatternLaneLinkID (int gridCompIndex, int lane, int step)
{
    auto id = "patternLane:" + juce::String (gridCompIndex) + ":" + juce::String (lane);

    if (step >= 0)
        id << ":step:" << step;

    return id;
}

juce::String makeSeqLaneLinkID (int sequencerCompIndex, int step)
{
    auto id = "seqLane:" + juce::String (sequencerCompIndex);

    if (step >= 0)
        id << ":step:" << step;

    return id;
}

void pushPatternLaneToTarget (const juce::ValueTree& gridNode, int lane, juce::ValueTree targetTree)
{
    if (! gridNode.isValid() || ! targetTree.isValid() || lane < 0)
        return;

    const auto laneKey = "lane" + juce::String (lane);
    const auto linkID = gridNode.getProperty (laneKey + "_linkID", juce::String()).toString();

    if (linkID.isEmpty())
        return;

    const auto numSteps = static_cast<int> (gridNode.getProperty (IDs::numSteps, linkIDsDefaultStepCount));
    juce::StringArray values, ratchets;

    for (int step = 0; step < numSteps; ++step)
    {
        const auto key = makeLaneStepKey (lane, step);
        values.add (gridNode.getProperty (key, 0).toString());
        ratchets.add (juce::String (static_cast<int> (gridNode.getProperty (key + "_ratchet", 1))));
    }

    if (linkID.startsWithIgnoreCase ("drum:"))
    {
        const auto pad = "drumPad" + juce::String (linkID.substring (5).getIntValue());
        linkIDsWriteList (targetTree, pad + "_steps", values.joinIntoString (","));
        linkIDsWriteList (targetTree, pad + "_ratchets", ratchets.joinIntoString (","));
        return;
    }

    linkIDsWriteList (targetTree, linkID + "_steps", values.joinIntoString (","));
}
