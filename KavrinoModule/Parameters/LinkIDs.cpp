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

// JUCE's XML reader classifies characters beyond ASCII by the locale, so only ASCII names
// are sure to read back.
bool isWritablePropertyName (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x80)
            return false;

    return juce::XmlElement::isValidXmlName (name);
}

//==============================================================================
namespace
{
constexpr int linkIDsDefaultStepCount = 16;

void linkIDsWriteList (juce::ValueTree& target, const juce::String& propertyName, const juce::String& list,
                       const juce::String& what = "Pattern lane")
{
    if (! isWritablePropertyName (propertyName))
    {
        KLog::log (what + " not pushed: \"" + propertyName + "\" is not a valid property name",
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

//==============================================================================
namespace
{
// Lane ids split at every ":", empty tokens included; nothing is trimmed.
juce::StringArray linkIDsSplitLaneID (const juce::String& linkID)
{
    juce::StringArray tokens;
    int start = 0;

    for (;;)
    {
        const auto colon = linkID.indexOfChar (start, ':');

        if (colon < 0)
        {
            tokens.add (linkID.substring (start));
            return tokens;
        }

        tokens.add (linkID.substring (start, colon));
        start = colon + 1;
    }
}

int linkIDsStepCount (const juce::ValueTree& node)
{
    return static_cast<int> (node.getProperty (IDs::numSteps, linkIDsDefaultStepCount));
}

// The addressed value, or the mean over the count when the step is out of range.
template <typename KeyForStep>
float linkIDsReadStepOrMean (const juce::ValueTree& node, int step, float fallback, KeyForStep keyForStep)
{
    const auto count = linkIDsStepCount (node);

    if (count <= 0)
        return fallback;

    if (step >= 0 && step < count)
        return static_cast<float> (node.getProperty (keyForStep (step), fallback));

    double sum = 0.0;

    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (node.getProperty (keyForStep (i), fallback));

    return static_cast<float> (sum / count);
}
} // namespace

SeqLaneLinkID parseSeqLaneLinkID (const juce::String& linkID)
{
    SeqLaneLinkID parts;

    if (! linkID.startsWith ("seqLane:"))
        return parts;

    const auto tokens = linkIDsSplitLaneID (linkID);

    if (tokens.size() >= 2)
        parts.sequencer = tokens[1].getIntValue();

    if (tokens.size() >= 4 && tokens[2] == "step")
        parts.step = tokens[3].getIntValue();

    return parts;
}

PatternLaneLinkID parsePatternLaneLinkID (const juce::String& linkID)
{
    PatternLaneLinkID parts;

    if (! linkID.startsWith ("patternLane:"))
        return parts;

    const auto tokens = linkIDsSplitLaneID (linkID);

    if (tokens.size() >= 2)
        parts.grid = tokens[1].getIntValue();

    if (tokens.size() >= 3)
        parts.lane = tokens[2].getIntValue();

    if (tokens.size() >= 5 && tokens[3] == "step")
        parts.step = tokens[4].getIntValue();

    return parts;
}

juce::ValueTree findSequencerNodeByIndex (const juce::ValueTree& guiTree, int compIndex)
{
    if (compIndex < 0)
        return {};

    for (const auto& child : guiTree)
        if ((child.hasType (IDs::StepSequencer) || child.hasType (IDs::PatternGrid)) &&
            static_cast<int> (child.getProperty (IDs::compIndex, -1)) == compIndex)
            return child;

    return {};
}

float readSeqLaneValue (const juce::String& linkID, const juce::ValueTree& guiTree, float fallback)
{
    const auto parts = parseSeqLaneLinkID (linkID);
    const auto node = findSequencerNodeByIndex (guiTree, parts.sequencer);

    if (! node.hasType (IDs::StepSequencer))
        return fallback;

    return linkIDsReadStepOrMean (node, parts.step, fallback,
                                  [] (int step) { return juce::Identifier ("step" + juce::String (step)); });
}

float readPatternLaneValue (const juce::String& linkID, const juce::ValueTree& guiTree, float fallback)
{
    const auto parts = parsePatternLaneLinkID (linkID);

    if (parts.grid < 0 || parts.lane < 0)
        return fallback;

    const auto node = findSequencerNodeByIndex (guiTree, parts.grid);

    if (! node.hasType (IDs::PatternGrid))
        return fallback;

    return linkIDsReadStepOrMean (node, parts.step, fallback,
                                  [lane = parts.lane] (int step)
                                  { return juce::Identifier (makeLaneStepKey (lane, step)); });
}

void pushStepSequencerToTarget (const juce::ValueTree& sequencerNode, juce::ValueTree targetTree)
{
    if (! sequencerNode.isValid() || ! targetTree.isValid())
        return;

    const auto linkID = sequencerNode.getProperty (IDs::linkID, juce::String()).toString();

    if (linkID.isEmpty())
        return;

    const auto count = linkIDsStepCount (sequencerNode);
    juce::StringArray values;

    for (int i = 0; i < count; ++i)
        values.add (sequencerNode.getProperty ("step" + juce::String (i), 0.5).toString());

    linkIDsWriteList (targetTree, linkID + "_steps", values.joinIntoString (","), "Step sequencer");
}
