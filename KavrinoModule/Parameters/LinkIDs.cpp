/*
 * Translates between link ID text and sequencer, grid, lane and step numbers, and moves step
 * values between the GUI tree and a target tree. A routed value is parsed, its node is looked up
 * by compIndex and checked for type, the clamped value is stored in one step or in all, and then
 * the lane goes to the target as one comma-separated list. The readers share the parsing and the
 * lookup but write nothing. Node and target writes here pass no undo manager, so they can't be
 * undone.
 */
#include "LinkIDs.h"

#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"

#include <cmath>
#include <limits>

bool isArpStepLinkID (const juce::String& name)
{
    static constexpr int prefixLength = 7; // "arpStep"

    // What follows the prefix must be digits only: arpStep3 passes, while arpStepGate and a bare
    // arpStep do not.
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
constexpr int linkIDsDefaultLaneCount = 8;

void linkIDsWriteList (juce::ValueTree& target, const juce::String& propertyName, const juce::String& list,
                       const char* what = "Pattern lane")
{
    // The name is built from a link ID held in the tree, so it can be any text. It is checked
    // before it becomes a property; a refused one is logged and the target keeps what it had.
    if (! isWritablePropertyName (propertyName))
    {
        KLog::log (juce::String (what) + " not pushed: \"" + propertyName + "\" is not a valid property name",
                   KLog::warningLevel, false);
        return;
    }

    target.setProperty (propertyName, list, nullptr);
}
} // namespace

int readLaneStepCount (const juce::ValueTree& node)
{
    // A missing count stands for 16 and then passes through the same limits as a stored one; a
    // negative count becomes 0, so loops over it do nothing.
    return juce::jlimit (0, maxLaneSteps, (int) node.getProperty (IDs::numSteps, linkIDsDefaultStepCount));
}

int readSequencerStepCount (const juce::ValueTree& node)
{
    return juce::jlimit (0, maxSequencerSteps,
                         (int) node.getProperty (IDs::numSteps, linkIDsDefaultStepCount));
}

int readGridLaneCount (const juce::ValueTree& node)
{
    return juce::jlimit (0, maxGridLanes, (int) node.getProperty (IDs::numLanes, linkIDsDefaultLaneCount));
}

juce::String makeLaneStepKey (int lane, int step)
{
    // Lane 2, step 5 gives lane2_step5, both counted from 0. linkIDsCellNumber relies on this
    // plain digit form when it finds cells by name.
    return "lane" + juce::String (lane) + "_step" + juce::String (step);
}

juce::String makeLanePropertyKey (int lane, const juce::String& suffix)
{
    return "lane" + juce::String (lane) + suffix;
}

const juce::StringArray& getArpLaneLinkIDs()
{
    // friendlyArpLaneName tests for these same five names; an ID added only here would be shown as
    // its raw text.
    static const juce::StringArray ids{ "arpPitch", "arpVel", "arpStepGate", "arpProb", "arpRatch" };
    return ids;
}

juce::String makePatternLaneLinkID (int gridCompIndex, int lane, int step)
{
    // Grid 3, lane 1 gives patternLane:3:1, and step 4 adds :step:4. A negative step leaves the
    // tail off, which stands for the whole lane.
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

    const auto numSteps = readLaneStepCount (gridNode);
    juce::StringArray values, ratchets;

    for (int step = 0; step < numSteps; ++step)
    {
        const auto key = makeLaneStepKey (lane, step);
        // An absent cell is sent as 0 with a ratchet of 1, so each list has one entry per step and
        // the places match the steps.
        values.add (gridNode.getProperty (key, 0).toString());
        ratchets.add (juce::String (static_cast<int> (gridNode.getProperty (key + "_ratchet", 1))));
    }

    if (linkID.startsWithIgnoreCase ("drum:"))
    {
        // drum:36 writes drumPad36_steps and drumPad36_ratchets; the 5 is the length of the drum:
        // prefix. Other IDs, such as arpVel, get the _steps list alone, without ratchets.
        const auto pad = "drumPad" + juce::String (linkID.substring (5).getIntValue());
        linkIDsWriteList (targetTree, pad + "_steps", values.joinIntoString (","));
        linkIDsWriteList (targetTree, pad + "_ratchets", ratchets.joinIntoString (","));
        return;
    }

    linkIDsWriteList (targetTree, linkID + "_steps", values.joinIntoString (","));
}

//==============================================================================
bool isMacroLinkID (const juce::String& id) { return id.startsWithIgnoreCase ("macro:"); }

bool isSeqLaneLinkID (const juce::String& id) { return id.startsWith ("seqLane:"); }

bool isPatternLaneLinkID (const juce::String& id) { return id.startsWith ("patternLane:"); }

bool isBrowserToggleControl (const juce::ValueTree& node)
{
    static const char* const browserIds[] = { "togglePresetBrowser", "toggleExpansionBrowser",
                                              "presetBrowserToggle", "expansionBrowserToggle",
                                              "Preset Select",       "presetSelect",
                                              "expansionSelect" };

    const auto linkID = node.getProperty (IDs::linkID, juce::String()).toString();

    for (auto* browserId : browserIds)
        if (linkID.equalsIgnoreCase (browserId))
            return true;

    // The name stands in for the caption only when there is no caption at all.
    const auto caption = node.hasProperty (IDs::text) ? node.getProperty (IDs::text).toString()
                                                      : node.getProperty (IDs::name).toString();
    return caption.equalsIgnoreCase ("PRESETS") || caption.equalsIgnoreCase ("EXPANSIONS");
}

bool isContainerNode (const juce::ValueTree& node)
{
    return node.hasType (IDs::Panel) || node.hasType (IDs::PanelContainer) ||
           node.hasType (IDs::TABBEDCONTAINER);
}

//==============================================================================
int readLinkIDNumber (const juce::String& text)
{
    // Not String::getIntValue: that one also takes a "+", which ids never carry.
    auto p = text.getCharPointer().findEndOfWhitespace();
    // Digits are read up to the first other character: 12abc gives 12, -1 gives -1, and text
    // without digits gives 0.
    const bool negative = *p == '-';

    if (negative)
        ++p;

    juce::int64 number = 0;

    // Capped after each digit, so a long run of digits stops at the largest int and the 64-bit
    // product can't overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        number = juce::jmin (number * 10 + (int) (*p - '0'), (juce::int64) std::numeric_limits<int>::max());

    return (int) (negative ? -number : number);
}

namespace
{
juce::StringArray linkIDsSplit (const juce::String& id)
{
    // Empty tokens stay, so that every number keeps its place.
    juce::StringArray tokens;
    tokens.addTokens (id, ":", "");
    return tokens;
}
} // namespace

SeqLaneLink parseSeqLaneLinkID (const juce::String& id)
{
    SeqLaneLink link;

    if (! isSeqLaneLinkID (id))
        return link;

    const auto tokens = linkIDsSplit (id);

    if (tokens.size() >= 2)
        link.sequencer = readLinkIDNumber (tokens[1]);

    // seqLane:2:step:5 splits into four tokens and gives sequencer 2, step 5. With seqLane:2 the
    // step keeps its initial value, and the functions below treat a negative step as the whole
    // lane.
    if (tokens.size() >= 4 && tokens[2] == "step")
        link.step = readLinkIDNumber (tokens[3]);

    return link;
}

PatternLaneLink parsePatternLaneLinkID (const juce::String& id)
{
    PatternLaneLink link;

    if (! isPatternLaneLinkID (id))
        return link;

    const auto tokens = linkIDsSplit (id);

    if (tokens.size() >= 2)
        link.grid = readLinkIDNumber (tokens[1]);

    if (tokens.size() >= 3)
        link.lane = readLinkIDNumber (tokens[2]);

    // The grid ID has one number more, so the word step sits at token 3 and its number at token 4:
    // patternLane:3:1:step:4 is grid 3, lane 1, step 4.
    if (tokens.size() >= 5 && tokens[3] == "step")
        link.step = readLinkIDNumber (tokens[4]);

    return link;
}

//==============================================================================
juce::ValueTree findComponentStateByIndex (const juce::ValueTree& guiTree, int index)
{
    // Needed because a node without compIndex reads as -1 below and would match a search for -1.
    if (index < 0)
        return {};

    // Sequencers and grids share one set of numbers and the first match wins, so the callers still
    // check the type of the node they get.
    for (const auto& child : guiTree)
        if ((child.hasType (IDs::StepSequencer) || child.hasType (IDs::PatternGrid)) &&
            (int) child.getProperty (IDs::compIndex, -1) == index)
            return child;

    return {};
}

namespace
{
/** The stored count as it is, for the readers that take one pass over the properties. */
int linkIDsStepCount (const juce::ValueTree& node)
{
    return (int) node.getProperty (IDs::numSteps, linkIDsDefaultStepCount);
}

juce::Identifier linkIDsSequencerStepKey (int step) { return "step" + juce::String (step); }

/** The cell number a property name gives after its prefix: plain digits as makeLaneStepKey
    writes them (no sign, no leading zero); -1 for any other name. */
int linkIDsCellNumber (const juce::String& name, const juce::String& prefix)
{
    // With the prefix lane1_step, lane1_step12 gives 12, while lane1_step12_ratchet gives -1 at
    // the underscore. That keeps ratchet counts out of the mean.
    if (! name.startsWith (prefix))
        return -1;

    auto p = name.getCharPointer() + prefix.length();

    // A zero counts only when it stands alone: step0 is cell 0, step07 is no cell.
    if (*p == '0')
        return *(p + 1) == 0 ? 0 : -1;

    juce::int64 number = 0;

    for (; ! p.isEmpty(); ++p)
    {
        if (*p < '0' || *p > '9' || number > std::numeric_limits<int>::max())
            return -1;

        number = number * 10 + (int) (*p - '0');
    }

    return number > 0 && number <= std::numeric_limits<int>::max() ? (int) number : -1;
}

/** One cell, or the mean of the cells 0..count-1 (absent ones as the fallback) when the step is
    outside them. The mean takes one pass over the node's properties: building every cell's key
    costs far more on large grids, and a huge stored count costs nothing. */
float linkIDsReadCells (const juce::ValueTree& node, int step, float fallback, const juce::String& prefix)
{
    const auto count = linkIDsStepCount (node);

    if (count <= 0)
        return fallback;

    if (step >= 0 && step < count)
        return (float) node.getProperty (prefix + juce::String (step), fallback);

    double sum = 0.0;
    int found = 0;

    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName (i);
        const auto cell = linkIDsCellNumber (name.toString(), prefix);

        if (cell >= 0 && cell < count)
        {
            sum += (double) (float) node.getProperty (name);
            ++found;
        }
    }

    // Cells without a property count as the fallback: with 4 cells, of which 1.0 and 0.5 are
    // stored, and a fallback of 0.5, the mean is (1.5 + 1.0) / 4 = 0.625.
    sum += (double) (count - found) * (double) fallback;
    return (float) (sum / count);
}

float linkIDsClampUnit (float value)
{
    // Infinity and NaN become 0, not the nearest limit; 1.7 becomes 1.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}
} // namespace

float readSeqLaneValue (const juce::String& id, const juce::ValueTree& guiTree, float fallback)
{
    const auto link = parseSeqLaneLinkID (id);

    if (link.sequencer < 0)
        return fallback;

    const auto node = findComponentStateByIndex (guiTree, link.sequencer);

    // An invalid tree has no type, so this also covers an index that was not found.
    if (! node.hasType (IDs::StepSequencer))
        return fallback;

    return linkIDsReadCells (node, link.step, fallback, "step");
}

float readPatternLaneValue (const juce::String& id, const juce::ValueTree& guiTree, float fallback)
{
    const auto link = parsePatternLaneLinkID (id);

    if (link.grid < 0 || link.lane < 0)
        return fallback;

    const auto node = findComponentStateByIndex (guiTree, link.grid);

    if (! node.hasType (IDs::PatternGrid))
        return fallback;

    // A step past the stored count yields the mean of the lane, whereas routeValueToPatternGrid
    // refuses such a step.
    return linkIDsReadCells (node, link.step, fallback, "lane" + juce::String (link.lane) + "_step");
}

void pushStepSequencerToTarget (const juce::ValueTree& sequencerNode, juce::ValueTree targetTree)
{
    if (! sequencerNode.isValid() || ! targetTree.isValid())
        return;

    const auto linkID = sequencerNode.getProperty (IDs::linkID, juce::String()).toString();

    if (linkID.isEmpty())
        return;

    juce::StringArray values;
    const auto count = readSequencerStepCount (sequencerNode);

    // Steps without a value are sent as 0.5, not 0 as in pattern lanes: a count of 3 with nothing
    // stored gives 0.5,0.5,0.5.
    for (int step = 0; step < count; ++step)
        values.add (sequencerNode.getProperty (linkIDsSequencerStepKey (step), 0.5).toString());

    linkIDsWriteList (targetTree, linkID + "_steps", values.joinIntoString (","), "Step sequencer");
}

bool routeValueToStepSequencer (const juce::String& id, float value, juce::ValueTree guiTree,
                                juce::ValueTree targetTree)
{
    const auto link = parseSeqLaneLinkID (id);

    if (link.sequencer < 0)
        return false;

    auto node = findComponentStateByIndex (guiTree, link.sequencer);

    if (! node.hasType (IDs::StepSequencer))
        return false;

    const auto count = readSequencerStepCount (node);

    // The last test before writing, so a false result leaves both trees untouched. A negative step
    // passes and sets every step.
    if (link.step >= count)
        return false;

    const auto v = linkIDsClampUnit (value);

    if (link.step >= 0)
        node.setProperty (linkIDsSequencerStepKey (link.step), v, nullptr);
    else
        for (int step = 0; step < count; ++step)
            node.setProperty (linkIDsSequencerStepKey (step), v, nullptr);

    // The target holds the steps as one string, so changing one step resends them all. The result
    // is true even if the node has no link ID and nothing is sent.
    pushStepSequencerToTarget (node, targetTree);
    return true;
}

bool routeValueToPatternGrid (const juce::String& id, float value, juce::ValueTree guiTree,
                              juce::ValueTree targetTree)
{
    const auto link = parsePatternLaneLinkID (id);

    if (link.grid < 0 || link.lane < 0)
        return false;

    auto node = findComponentStateByIndex (guiTree, link.grid);

    if (! node.hasType (IDs::PatternGrid))
        return false;

    const auto count = readLaneStepCount (node);

    if (link.step >= count)
        return false;

    const auto v = linkIDsClampUnit (value);

    if (link.step >= 0)
        node.setProperty (makeLaneStepKey (link.lane, link.step), v, nullptr);
    else
        for (int step = 0; step < count; ++step)
            node.setProperty (makeLaneStepKey (link.lane, step), v, nullptr);

    // Only the lane that changed is sent; the cells have to be written first, because the list is
    // built from the node.
    pushPatternLaneToTarget (node, link.lane, targetTree);
    return true;
}

//==============================================================================
juce::String friendlyArpLaneName (const juce::String& id)
{
    if (id == "arpPitch")
        return "Pitch";
    if (id == "arpVel")
        return "Velocity";
    if (id == "arpStepGate")
        return "Step Gate";
    if (id == "arpProb")
        return "Probability";
    if (id == "arpRatch")
        return "Ratchet";

    return id;
}

juce::String describeSequencerLane (const juce::ValueTree& sequencerNode)
{
    // A sequencer without a type is described as Bar, and one without compIndex as lane -1. The
    // separator passes through fromUTF8 because it holds non-ASCII bytes.
    return "Lane " + juce::String ((int) sequencerNode.getProperty (IDs::compIndex, -1)) +
           juce::String::fromUTF8 (" \xe2\x80\x94 ") +
           friendlyArpLaneName (sequencerNode.getProperty (IDs::linkID, juce::String()).toString()) + " (" +
           sequencerNode.getProperty (IDs::sequencerType, "Bar").toString() + ")";
}

juce::String describeStepSequencerTarget (const juce::String& linkID)
{
    const auto parts = parseSeqLaneLinkID (linkID);

    if (parts.sequencer < 0)
        return linkID;

    const auto lane = "Lane " + juce::String (parts.sequencer);
    // Steps are shown from 1 but sequencers by their stored number: seqLane:2:step:5 reads Lane 2
    // Step 6.
    return parts.step < 0 ? lane + " (All Steps)" : lane + " Step " + juce::String (parts.step + 1);
}

juce::String describePatternGridTarget (const juce::String& linkID)
{
    const auto parts = parsePatternLaneLinkID (linkID);

    if (parts.grid < 0 || parts.lane < 0)
        return linkID;

    // Here the lane is raised by one as well, the grid is not: patternLane:3:1 reads Grid 3 Lane 2
    // (All Steps).
    const auto lane = "Grid " + juce::String (parts.grid) + " Lane " + juce::String (parts.lane + 1);
    return parts.step < 0 ? lane + " (All Steps)" : lane + " Step " + juce::String (parts.step + 1);
}
