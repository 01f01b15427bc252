/*
 * Reads the lanes and cells of a grid node into plain structs, writes edits back as node
 * properties and exchanges lanes with the selected preset. rebuild() fills the cached lanes;
 * setStepValue() and writeRatchet() change cache and node together, while copyLane() and
 * importLaneFromTarget() write only the node and need a later rebuild() to show in the cache. Node
 * writes notify listeners synchronously, so a listener that calls rebuild() replaces the cached
 * lanes during an edit. Import and push find the preset through the GUI node, which is looked up
 * once, at construction.
 */
#include "PatternGridModel.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LinkIDs.h"
#include "Parameters/PresetNodes.h"

namespace
{
constexpr int patternGridRatchetMin = 1;
constexpr int patternGridRatchetMax = 4;

/** Every lane and cell name of the largest grid, made once: the grid reads them on every rebuild. */
struct PatternGridKeyTable
{
    static constexpr int lanes = PatternGridModel::maxLanes;
    static constexpr int steps = PatternGridModel::maxSteps;

    // The order of insertion has to match the index arithmetic in patternGridCellKey() and
    // patternGridLaneKey(). With 64 steps per lane, the ratchet name of lane 1, step 2 sits at (64
    // + 2) * 4 + 1 = 265.
    PatternGridKeyTable()
    {
        for (int lane = 0; lane < lanes; ++lane)
        {
            for (const char* suffix : laneSuffixes)
                laneProperties.emplace_back ("lane" + juce::String (lane) + suffix);

            for (int step = 0; step < steps; ++step)
            {
                const auto key = makeLaneStepKey (lane, step);
                cellProperties.emplace_back (key);
                cellProperties.emplace_back (key + "_ratchet");
                cellProperties.emplace_back (key + "_octave");
                cellProperties.emplace_back (key + "_pitch");
            }
        }
    }

    // A suffix's position is the kind number that the PatternGridKeys functions pass, so
    // reordering the list means renumbering those calls.
    static constexpr const char* laneSuffixes[] = { "_label", "_linkID", "_color",      "_opacity",
                                                    "_style", "_mode",   "_samplePath", "_sampleName" };
    // This is the stride between lanes in laneProperties. It must equal the number of suffixes, or
    // lanes after the first would get the wrong names.
    static constexpr int numLaneSuffixes = 8;

    std::vector<juce::Identifier> laneProperties; // lane-major, one per suffix
    std::vector<juce::Identifier> cellProperties; // value, ratchet, octave, pitch per cell
};

const PatternGridKeyTable& patternGridKeyTable()
{
    // The table is built on the first call, and the language guarantees that this happens once
    // even when several threads arrive together.
    static const PatternGridKeyTable table;
    return table;
}

bool patternGridKeyInTable (int lane, int step)
{
    return lane >= 0 && lane < PatternGridKeyTable::lanes && step >= 0 && step < PatternGridKeyTable::steps;
}

juce::Identifier patternGridCellKey (int lane, int step, int kind)
{
    static const char* const suffixes[] = { "", "_ratchet", "_octave", "_pitch" };

    // Indices beyond the table get a name composed on the spot, which costs string work on each
    // call but keeps the lookup below within the vector.
    if (! patternGridKeyInTable (lane, step))
        return makeLaneStepKey (lane, step) + suffixes[kind];

    return patternGridKeyTable()
        .cellProperties[(size_t) ((lane * PatternGridKeyTable::steps + step) * 4 + kind)];
}

juce::Identifier patternGridLaneKey (int lane, int kind)
{
    if (lane < 0 || lane >= PatternGridKeyTable::lanes)
        return "lane" + juce::String (lane) + PatternGridKeyTable::laneSuffixes[kind];

    // For example, the colour name (kind 2) of lane 2 is at 2 * 8 + 2 = 18.
    return patternGridKeyTable()
        .laneProperties[(size_t) (lane * PatternGridKeyTable::numLaneSuffixes + kind)];
}

/** The tokens of a lane list: split at "," with '"' quoting, the quotes taken off. */
juce::StringArray patternGridListTokens (const juce::String& list)
{
    juce::StringArray tokens;
    // Empty entries are kept, so that a token's position still equals its step: "1,,0.5" gives
    // three tokens, and the middle one later reads as 0.
    tokens.addTokens (list, ",", "\"");

    // Trimming comes first because unquoted() only looks at the outermost characters; a blank
    // outside the quotes would leave them in place.
    for (auto& token : tokens)
        token = token.trim().unquoted();

    return tokens;
}
} // namespace

// The last argument picks the kind and must follow the order in which the table adds a cell's
// names, which is also the order of suffixes in patternGridCellKey().
juce::Identifier PatternGridKeys::step (int lane, int step) { return patternGridCellKey (lane, step, 0); }
juce::Identifier PatternGridKeys::ratchet (int lane, int step) { return patternGridCellKey (lane, step, 1); }
juce::Identifier PatternGridKeys::octave (int lane, int step) { return patternGridCellKey (lane, step, 2); }
juce::Identifier PatternGridKeys::pitch (int lane, int step) { return patternGridCellKey (lane, step, 3); }
juce::Identifier PatternGridKeys::label (int lane) { return patternGridLaneKey (lane, 0); }
juce::Identifier PatternGridKeys::linkID (int lane) { return patternGridLaneKey (lane, 1); }
juce::Identifier PatternGridKeys::colour (int lane) { return patternGridLaneKey (lane, 2); }
juce::Identifier PatternGridKeys::opacity (int lane) { return patternGridLaneKey (lane, 3); }
juce::Identifier PatternGridKeys::style (int lane) { return patternGridLaneKey (lane, 4); }
juce::Identifier PatternGridKeys::mode (int lane) { return patternGridLaneKey (lane, 5); }
juce::Identifier PatternGridKeys::samplePath (int lane) { return patternGridLaneKey (lane, 6); }
juce::Identifier PatternGridKeys::sampleName (int lane) { return patternGridLaneKey (lane, 7); }

//==============================================================================
bool PatternGridModel::Lane::isDrumLike() const
{
    return mode != LaneMode::step || linkID.startsWith ("drum:");
}

PatternGridModel::PatternGridModel (const juce::ValueTree& gridNode)
    : node (gridNode)
{
    // The search runs only here. A grid node that is placed under a GUI node later keeps guiNode
    // invalid, and import and push then do nothing.
    for (auto parent = node.getParent(); parent.isValid(); parent = parent.getParent())
    {
        if (parent.hasType (IDs::GUI))
        {
            guiNode = parent;
            break;
        }
    }

    rebuild();
}

int PatternGridModel::readNumSteps (const juce::ValueTree& gridNode)
{
    // The clamp also covers text that is not a number: it converts to 0 and gives one step.
    return juce::jlimit (1, maxSteps, static_cast<int> (gridNode.getProperty (IDs::numSteps, defaultSteps)));
}

int PatternGridModel::readNumLanes (const juce::ValueTree& gridNode)
{
    return juce::jlimit (1, maxLanes, static_cast<int> (gridNode.getProperty (IDs::numLanes, defaultLanes)));
}

juce::Colour PatternGridModel::colourForName (const juce::String& colourName, int laneIndex)
{
    static const std::pair<const char*, juce::uint32> named[] = {
        { "Pink", 0xffff66cc }, { "Purple", 0xffcc66ff }, { "Yellow", 0xffffff66 }, { "Green", 0xff66ff66 },
        { "Cyan", 0xff66ffff }, { "Blue", 0xff3399ff },   { "Red", 0xffff5555 },
    };
    static const juce::uint32 palette[] = { 0xffff9933, 0xff66ccff, 0xffff66aa, 0xff99ff66,
                                            0xffcc99ff, 0xffffcc66, 0xff66ffcc, 0xffff6666 };

    for (const auto& [name, argb] : named)
        if (colourName == name)
            return juce::Colour (argb);

    // The double modulo keeps negative indices inside the palette: -1 becomes (-1 + 8) % 8 = 7,
    // and 9 wraps to 1.
    return juce::Colour (palette[(size_t) (((laneIndex % 8) + 8) % 8)]);
}

PatternGridModel::LaneMode PatternGridModel::modeFromText (const juce::String& modeText,
                                                           const juce::String& linkID)
{
    const auto mode = modeText.trim().toLowerCase();

    if (mode == "sample")
        return LaneMode::sample;

    if (mode == "drum")
        return LaneMode::drum;

    // An explicit "step" wins over the link, so only an empty or unknown text turns a "drum:" lane
    // into a drum lane here. Lane::isDrumLike() still returns true for such a step lane because it
    // checks the link as well.
    if (mode != "step" && linkID.startsWith ("drum:"))
        return LaneMode::drum;

    return LaneMode::step;
}

juce::ValueTree PatternGridModel::findSelectedPresetNode (const juce::ValueTree& gui)
{
    if (! gui.isValid())
        return {};

    const auto start = gui.getParent();
    auto root = start;

    while (root.isValid() && ! root.hasType (IDs::KAVRINO_STATE))
        root = root.getParent();

    // When no ancestor has the state type, the GUI node's parent serves as root, so an INSTRUMENT
    // node beside the GUI node is still found.
    if (! root.isValid())
        root = start;

    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which would call itself.
    return ::findSelectedPresetNode (root.getChildWithName (IDs::INSTRUMENT));
}

//==============================================================================
void PatternGridModel::readLaneCount() { numLanes = readNumLanes (node); }

void PatternGridModel::rebuild()
{
    // Both counts must be read before the lanes, since readLane() sizes its vectors by numSteps.
    numSteps = readNumSteps (node);
    numLanes = readNumLanes (node);
    lanes.resize ((size_t) numLanes);

    for (int i = 0; i < numLanes; ++i)
        lanes[(size_t) i] = readLane (i);
}

// Builds a lane from the node alone, filling in defaults for absent properties without writing
// them back. Ratchets are clamped, but step values are taken as stored.
PatternGridModel::Lane PatternGridModel::readLane (int i) const
{
    Lane lane;
    lane.label = node.getProperty (PatternGridKeys::label (i), "Lane " + juce::String (i + 1)).toString();
    lane.linkID = node.getProperty (PatternGridKeys::linkID (i), "arpPitch").toString();
    lane.colour = colourForName (node.getProperty (PatternGridKeys::colour (i)).toString(), i);
    // Opacity is stored as a percentage: 95 becomes 0.95, and 150 is limited to 1.
    lane.opacity = juce::jlimit (
        0.0f, 1.0f, static_cast<float> (node.getProperty (PatternGridKeys::opacity (i), 95)) / 100.0f);
    lane.style = node.getProperty (PatternGridKeys::style (i), "Bar").toString();
    // The link has to be read before this, because it decides the mode when the mode text is empty
    // or unknown.
    lane.mode = modeFromText (node.getProperty (PatternGridKeys::mode (i)).toString(), lane.linkID);
    lane.samplePath = node.getProperty (PatternGridKeys::samplePath (i)).toString();
    lane.sampleName = node.getProperty (PatternGridKeys::sampleName (i)).toString();
    lane.steps.resize ((size_t) numSteps);
    lane.ratchets.resize ((size_t) numSteps);

    for (int j = 0; j < numSteps; ++j)
    {
        lane.steps[(size_t) j] = static_cast<float> (node.getProperty (PatternGridKeys::step (i, j), 0.0f));
        lane.ratchets[(size_t) j] =
            juce::jlimit (patternGridRatchetMin, patternGridRatchetMax,
                          static_cast<int> (node.getProperty (PatternGridKeys::ratchet (i, j), 1)));
    }

    return lane;
}

//==============================================================================
void PatternGridModel::setStepValue (int lane, int step, float value)
{
    if (! isValidCell (lane, step))
        return;

    // The cache is updated before the node, so a listener called by the write already sees the new
    // value. The value is stored as given, without a clamp.
    lanes[(size_t) lane].steps[(size_t) step] = value;
    node.setProperty (PatternGridKeys::step (lane, step), value, nullptr);
}

int PatternGridModel::getRatchet (int lane, int step) const
{
    if (! isValidCell (lane, step))
        return 1;

    // Reads the node rather than the cached count, so the result is current even if no rebuild()
    // has followed a change.
    return juce::jlimit (patternGridRatchetMin, patternGridRatchetMax,
                         static_cast<int> (node.getProperty (PatternGridKeys::ratchet (lane, step), 1)));
}

void PatternGridModel::writeRatchet (int lane, int step, int count)
{
    if (! isValidCell (lane, step))
        return;

    // Clamping once up front gives cache and node the same number; a count of 7 is stored as 4 in
    // both.
    const auto clamped = juce::jlimit (patternGridRatchetMin, patternGridRatchetMax, count);
    lanes[(size_t) lane].ratchets[(size_t) step] = clamped;
    node.setProperty (PatternGridKeys::ratchet (lane, step), clamped, nullptr);
}

void PatternGridModel::clearLane (int lane)
{
    if (! isValidLane (lane))
        return;

    auto& model = lanes[(size_t) lane];
    std::fill (model.steps.begin(), model.steps.end(), 0.0f);

    for (int j = 0; j < numSteps; ++j)
        node.setProperty (PatternGridKeys::ratchet (lane, j), 1, nullptr);

    writeLaneToNode (lane);
}

void PatternGridModel::randomiseLane (int lane)
{
    if (! isValidLane (lane))
        return;

    juce::Random random;
    random.setSeedRandomly();

    // The first draw decides whether the step sounds and a second one gives its value: 0.4 leaves
    // the step at 0, while 0.7 leads to another draw. Ratchets are left as they are.
    for (auto& value : lanes[(size_t) lane].steps)
        value = random.nextFloat() > 0.55f ? random.nextFloat() : 0.0f;

    writeLaneToNode (lane);
}

void PatternGridModel::writeLaneToNode (int lane)
{
    if (! isValidLane (lane))
        return;

    // Each write makes the listener re-read the model from the node: write from a copy.
    const auto source = lanes[(size_t) lane];
    node.setProperty (PatternGridKeys::label (lane), source.label, nullptr);
    node.setProperty (PatternGridKeys::linkID (lane), source.linkID, nullptr);

    // Only label, link and step values are written; ratchets, octaves and pitches in the node stay
    // untouched. The bound comes from the copy, so it holds even if a listener changes the cached
    // lanes.
    for (int j = 0; j < (int) source.steps.size(); ++j)
        node.setProperty (PatternGridKeys::step (lane, j), source.steps[(size_t) j], nullptr);
}

void PatternGridModel::copyLane (int fromLane, int toLane)
{
    const auto copy = [this] (const juce::Identifier& from, const juce::Identifier& to)
    {
        const auto* value = node.getPropertyPointer (from);
        // The conditional yields a copy of the value, so nothing depends on the pointer into the
        // node's properties once the write begins.
        node.setProperty (to, value != nullptr ? *value : juce::var (juce::String()), nullptr);
    };

    copy (PatternGridKeys::label (fromLane), PatternGridKeys::label (toLane));
    copy (PatternGridKeys::colour (fromLane), PatternGridKeys::colour (toLane));
    copy (PatternGridKeys::opacity (fromLane), PatternGridKeys::opacity (toLane));
    copy (PatternGridKeys::style (fromLane), PatternGridKeys::style (toLane));
    copy (PatternGridKeys::linkID (fromLane), PatternGridKeys::linkID (toLane));

    // Cells past the current step count are not copied, so the target lane keeps what it had
    // stored there.
    for (int j = 0; j < numSteps; ++j)
    {
        copy (PatternGridKeys::step (fromLane, j), PatternGridKeys::step (toLane, j));
        copy (PatternGridKeys::ratchet (fromLane, j), PatternGridKeys::ratchet (toLane, j));
        copy (PatternGridKeys::octave (fromLane, j), PatternGridKeys::octave (toLane, j));
        copy (PatternGridKeys::pitch (fromLane, j), PatternGridKeys::pitch (toLane, j));
    }

    copy (PatternGridKeys::mode (fromLane), PatternGridKeys::mode (toLane));
    copy (PatternGridKeys::samplePath (fromLane), PatternGridKeys::samplePath (toLane));
    copy (PatternGridKeys::sampleName (fromLane), PatternGridKeys::sampleName (toLane));
}

void PatternGridModel::importLaneFromTarget (int lane)
{
    if (! isValidLane (lane))
        return;

    const auto preset = findSelectedPresetNode (guiNode);

    if (! preset.isValid())
        return;

    // Linking reads the property itself: an absent link imports nothing.
    const auto linkID = node.getProperty (PatternGridKeys::linkID (lane), juce::String()).toString();

    if (linkID.isEmpty())
        return;

    const auto isDrum = linkID.startsWithIgnoreCase ("drum:");
    // The 5 skips "drum:", so "drum:3" reads drumPad3_steps and drumPad3_ratchets, while a link
    // such as "arpPitch" reads arpPitch_steps.
    const auto pad = "drumPad" + juce::String (linkID.substring (5).getIntValue());
    const auto stepsText = preset.getProperty (isDrum ? pad + "_steps" : linkID + "_steps").toString();

    // A missing or empty list leaves the lane as it is instead of clearing it.
    if (stepsText.isEmpty())
        return;

    const auto values = patternGridListTokens (stepsText);

    // A short list is padded with 0 and surplus entries are ignored: 8 values imported into 16
    // steps set steps 8 to 15 to 0.
    for (int j = 0; j < numSteps; ++j)
        node.setProperty (PatternGridKeys::step (lane, j),
                          j < values.size() ? values[j].getFloatValue() : 0.0f, nullptr);

    // Lanes with other links have no ratchet list to read here and keep their ratchets.
    if (! isDrum)
        return;

    const auto ratchets = patternGridListTokens (preset.getProperty (pad + "_ratchets").toString());

    // Without a ratchet list there are no tokens, so every step of the lane falls back to 1.
    for (int j = 0; j < numSteps; ++j)
        node.setProperty (PatternGridKeys::ratchet (lane, j),
                          j < ratchets.size() ? juce::jlimit (patternGridRatchetMin, patternGridRatchetMax,
                                                              ratchets[j].getIntValue())
                                              : 1,
                          nullptr);
}

void PatternGridModel::pushLane (int lane) const
{
    if (! guiNode.isValid())
        return;

    // The preset is looked up afresh for each push, so a changed selection takes effect at once.
    // The method can be const because a ValueTree is a handle to shared data: the preset changes,
    // not this model.
    if (const auto preset = findSelectedPresetNode (guiNode); preset.isValid())
        pushPatternLaneToTarget (node, lane, preset);
}
