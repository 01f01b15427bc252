/*
 * Checks SampleParameters against the ValueTree it wraps, in both directions: setters that write
 * into the tree, and outside writes that the object must normalise and cache. The fixture tests
 * build a tree, wrap it, act on one side and compare the other, mostly through expectStored, which
 * looks at the stored type as well as the value. Trees are prepared before they are wrapped, so no
 * change handler reacts to the preparation. The undo manager is one shared instance, so the
 * fixture empties its history around each test. The closing tests call the free functions for
 * positions, lengths and note sets directly, without the fixture.
 */
#include "Parameters/SampleParameters.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{
using Expected = std::vector<std::pair<juce::Identifier, juce::var>>;

KUndoManager& sharedUndoManager() { return *KUndoManager::getInstance(); }

// A sample of 1000 frames with legal positions, so that undo brings back exactly
// the starting tree (the change handler would rewrite an illegal one).
juce::ValueTree makeSampleTree()
{
    // The root note of 60 is relied on later: the undo test expects it back, and the listener test
    // expects it in the cache before the first change.
    auto tree = createSampleTree (0, juce::File ("/samples/kick.wav"), 60, 0, 127, 0, 127);
    // A null undo manager keeps these writes out of the history, so a test starts with nothing to
    // undo.
    tree.setProperty (IDs::sampleLength, 1000, nullptr);
    // Both ends equal the length, the highest legal end, which makes 999 the last legal start.
    tree.setProperty (IDs::sampleEnd, 1000, nullptr);
    tree.setProperty (IDs::loopEnd, 1000, nullptr);
    return tree;
}

// juce::var compares numbers across types, so an int 61 equals a double 61.0. Naming the kind lets
// a test tell the two apart.
const char* kindOf (const juce::var& value)
{
    if (value.isInt())
        return "int";
    if (value.isDouble())
        return "double";
    if (value.isBool())
        return "bool";
    if (value.isString())
        return "String";
    // A void var, which is what an absent property reads as, also ends up here.
    return "other";
}

// Looks only at the listed properties, so a stray change to another one passes unnoticed. Tests
// that care about the whole tree use isEquivalentTo on a copy as well.
void expectStored (const juce::ValueTree& tree, const Expected& expected)
{
    for (const auto& [property, value] : expected)
    {
        // Presence is checked on its own because reading an absent property gives a void var
        // rather than an error.
        EXPECT_TRUE (tree.hasProperty (property)) << property.toString();
        EXPECT_EQ (tree[property], value)
            << property.toString() << " is " << tree[property].toString().toStdString();
        // Catches a right value in the wrong type: a tune stored as -2.0 would equal the expected
        // -2 above, but fails here as "double" against "int".
        EXPECT_STREQ (kindOf (tree[property]), kindOf (value)) << property.toString();
    }
}

// Records every change callback with the cached root note seen at that moment.
struct SampleRecorder : SampleParameters::Listener
{
    explicit SampleRecorder (const SampleParameters& sampleToWatch)
        : sample (sampleToWatch)
    {
    }

    void sampleParametersChanged (int sampleIndex, int layerIndex, const juce::Identifier& property) override
    {
        // The cached note is read inside the callback, because afterwards it could no longer be
        // seen whether the cache had moved yet.
        calls.push_back ({ sampleIndex, layerIndex, property, sample.getRootNote() });
    }

    struct Call
    {
        int sampleIndex, layerIndex;
        juce::Identifier property;
        int cachedRootNote;
    };

    // Keeps the order and any repeats, so a test can compare the exact sequence of writes that
    // listeners heard.
    std::vector<juce::Identifier> properties() const
    {
        std::vector<juce::Identifier> result;

        for (const auto& call : calls)
            result.push_back (call.property);

        return result;
    }

    // Held by reference, so the watched sample must outlive the recorder. The tests declare the
    // sample first, which gives that order of destruction.
    const SampleParameters& sample;
    std::vector<Call> calls;
};

class SampleParametersTest : public ::testing::Test
{
protected:
    // Cleared before as well as after, since the history is shared with whatever ran earlier in
    // the same process.
    void SetUp() override { sharedUndoManager().clearUndoHistory(); }
    void TearDown() override { sharedUndoManager().clearUndoHistory(); }
};
} // namespace

//==============================================================================
namespace
{
// One row of the setter table: prepare edits the bare tree, apply then acts on the object wrapped
// around it.
struct SetterCase
{
    const char* label;
    std::function<void (juce::ValueTree&)> prepare;
    std::function<void (SampleParameters&)> apply;
    Expected expected;
    // For the key and velocity rows this is the name the row itself opens, because those setters
    // start no transaction of their own.
    const char* undoName;
};
} // namespace

TEST_F (SampleParametersTest, SettersClampNormaliseAndFormOneNamedUndoStep)
{
    const auto nothing = [] (juce::ValueTree&) {};
    // Gives a row an old range that lies wholly above or below the new one, where the order of the
    // two writes matters. If the change handler met a start of 100 beside an old end of 30, it
    // would swap them to 30..100, and a later end of 110 would leave 30..110 instead of 100..110.
    const auto keys = [] (int start, int end)
    {
        return [=] (juce::ValueTree& t)
        {
            t.setProperty (IDs::keyStart, start, nullptr);
            t.setProperty (IDs::keyEnd, end, nullptr);
        };
    };
    const auto positions =
        [] (const juce::Identifier& startId, const juce::Identifier& endId, int start, int end)
    {
        // Capturing by copy is needed: the returned function runs after this call has ended, and
        // copying also turns the two Identifier references into own objects.
        return [=] (juce::ValueTree& t)
        {
            t.setProperty (startId, start, nullptr);
            t.setProperty (endId, end, nullptr);
        };
    };
    // The key range setter joins the caller's step; the range overlay names it.
    const auto keyRange = [] (int start, int end)
    {
        return [=] (SampleParameters& s)
        {
            beginUndoTransaction ("Set Key Range");
            // Range::between sorts its arguments, unlike the two-argument constructor, which lifts
            // a lower end up to the start.
            s.setKeyRange (juce::Range<int>::between (start, end));
        };
    };

    // Positions are worked out against a length of 1000: -5..0 becomes 0..1000, as an end of 0
    // stands for the sample's end, and 2000..3000 becomes 999..1000, which keeps one frame. The
    // float arguments that are stored as doubles, such as 0.5f and -6.5f, are exact in binary. A
    // value like 0.1f would widen to a slightly different double and miss its expected value.
    const std::vector<SetterCase> cases{
        { "root note clamped high",
          nothing,
          [] (auto& s) { s.setRootNote (200); },
          { { IDs::rootNote, 127 } },
          "Set Root Note" },
        { "root note clamped low",
          nothing,
          [] (auto& s) { s.setRootNote (-4); },
          { { IDs::rootNote, 0 } },
          "Set Root Note" },
        { "reversed key range collapses to its start",
          nothing,
          [] (auto& s)
          {
              beginUndoTransaction ("Set Key Range");
              // The Range constructor raises an end below the start, so the setter receives 90..90
              // and the 40 is already gone.
              s.setKeyRange ({ 90, 40 });
          },
          { { IDs::keyStart, 90 }, { IDs::keyEnd, 90 } },
          "Set Key Range" },
        { "key range clamped",
          keys (10, 20),
          keyRange (-10, 300),
          { { IDs::keyStart, 0 }, { IDs::keyEnd, 127 } },
          "Set Key Range" },
        { "key range moved below its old start",
          keys (100, 110),
          keyRange (20, 30),
          { { IDs::keyStart, 20 }, { IDs::keyEnd, 30 } },
          "Set Key Range" },
        { "key range moved above its old end",
          keys (20, 30),
          keyRange (100, 110),
          { { IDs::keyStart, 100 }, { IDs::keyEnd, 110 } },
          "Set Key Range" },
        { "velocity range unclamped",
          nothing,
          [] (auto& s)
          {
              beginUndoTransaction ("Set Velocity Range");
              // Both values go into the tree as given. Limiting happens on the cached side, as the
              // velStart row of the change handler test shows.
              s.setVelocityRange (juce::Range<int> (-5, 300));
          },
          { { IDs::velStart, -5 }, { IDs::velEnd, 300 } },
          "Set Velocity Range" },
        { "playback end 0 means the sample's end",
          positions (IDs::sampleStart, IDs::sampleEnd, 200, 500),
          [] (auto& s) { s.setPlaybackRange (juce::Range<int> (-5, 0)); },
          { { IDs::sampleStart, 0 }, { IDs::sampleEnd, 1000 } },
          "Set Playback Range" },
        { "playback end pushed past the start",
          nothing,
          [] (auto& s) { s.setPlaybackRange (juce::Range<int> (999, 500)); },
          { { IDs::sampleStart, 999 }, { IDs::sampleEnd, 1000 } },
          "Set Playback Range" },
        { "playback beyond the sample",
          nothing,
          [] (auto& s) { s.setPlaybackRange (juce::Range<int> (2000, 3000)); },
          { { IDs::sampleStart, 999 }, { IDs::sampleEnd, 1000 } },
          "Set Playback Range" },
        { "playback moved below its old start",
          positions (IDs::sampleStart, IDs::sampleEnd, 500, 1000),
          [] (auto& s) { s.setPlaybackRange (juce::Range<int> (100, 200)); },
          { { IDs::sampleStart, 100 }, { IDs::sampleEnd, 200 } },
          "Set Playback Range" },
        { "loop moved below its old start",
          positions (IDs::loopStart, IDs::loopEnd, 500, 900),
          [] (auto& s) { s.setLoopRange (juce::Range<int> (100, 200)); },
          { { IDs::loopStart, 100 }, { IDs::loopEnd, 200 } },
          "Set Loop Range" },
        { "tune truncated toward zero (negative)",
          nothing,
          [] (auto& s) { s.setTune (-2.7f); },
          { { IDs::sampleTune, -2 } },
          "Set Sample Tune" },
        { "tune truncated toward zero (positive)",
          nothing,
          [] (auto& s) { s.setTune (2.7f); },
          { { IDs::sampleTune, 2 } },
          "Set Sample Tune" },
        { "loop fade",
          nothing,
          [] (auto& s) { s.setLoopFade (0.5f); },
          { { IDs::loopFade, 0.5 } },
          "Set Loop Fade" },
        { "one shot",
          nothing,
          [] (auto& s) { s.setOneShot (true); },
          { { IDs::oneShot, true } },
          "Set One Shot On/Off" },
        { "gain",
          nothing,
          [] (auto& s) { s.setGain (-6.5f); },
          { { IDs::sampleGain, -6.5 } },
          "Set Sample Gain" },
        { "pan",
          nothing,
          [] (auto& s) { s.setPan (0.25f); },
          { { IDs::samplePan, 0.25 } },
          "Set Sample Pan" },
        { "fade in",
          nothing,
          [] (auto& s) { s.setFadeIn (12.0f); },
          { { IDs::sampleFadein, 12.0 } },
          "Set sample fade in" },
        { "fade out",
          nothing,
          [] (auto& s) { s.setFadeOut (34.0f); },
          { { IDs::sampleFadeout, 34.0 } },
          "Set sample fade out" },
        { "decay percentage",
          nothing,
          [] (auto& s) { s.setDecayPercentage (40.0f); },
          { { IDs::decayPct, 40.0 } },
          "Set Decay Percentage" },
        { "sustain percentage",
          nothing,
          [] (auto& s) { s.setSustainPercentage (30.0f); },
          { { IDs::sustainPct, 30.0 } },
          "Set Sustain percentage" },
        { "round robin group",
          nothing,
          [] (auto& s) { s.setRoundRobinGroup (3); },
          { { IDs::rrGroup, 3 } },
          "Set Round Robin Group" },
        { "sample length",
          nothing,
          [] (auto& s) { s.setSampleLength (4096); },
          { { IDs::sampleLength, 4096 } },
          "Set Sample Length" },
        { "sample file keeps the extension in the name",
          nothing,
          [] (auto& s) { s.setSampleFile (juce::File ("/drums/snare.aiff")); },
          { { IDs::sampleName, "snare.aiff" },
            { IDs::sampleFilePath, "/drums/snare.aiff" },
            { IDs::sampleFileExtension, ".aiff" } },
          "Set Sample File" },
        { "sample file without extension",
          nothing,
          [] (auto& s) { s.setSampleFile (juce::File ("/kit.v2/snare")); },
          { { IDs::sampleName, "snare" },
            { IDs::sampleFilePath, "/kit.v2/snare" },
            { IDs::sampleFileExtension, "" } },
          "Set Sample File" },
    };

    for (const auto& c : cases)
    {
        // Adds the row's label to failures, including those raised inside expectStored, which
        // could not otherwise be tied to a row.
        SCOPED_TRACE (c.label);
        // The previous row leaves its undone step behind for redo, so each row starts from an
        // empty history.
        sharedUndoManager().clearUndoHistory();

        auto tree = makeSampleTree();
        c.prepare (tree);
        // A deep copy, since plain assignment would share the node and change along with it. It is
        // taken before the object is constructed, so a lasting change made by the constructor
        // would also fail the comparison after the undo.
        const auto before = tree.createCopy();
        SampleParameters sample (tree, 0, 0);

        c.apply (sample);

        expectStored (tree, c.expected);
        EXPECT_EQ (sharedUndoManager().getUndoDescription(), juce::String (c.undoName));

        undoLastTransaction();
        EXPECT_TRUE (tree.isEquivalentTo (before)) << tree.toXmlString().toStdString();
        // A setter that spread its writes over two transactions would still have one left to undo
        // here.
        EXPECT_FALSE (sharedUndoManager().canUndo());
    }
}

TEST_F (SampleParametersTest, CachedValuesFollowTheSetters)
{
    auto tree = makeSampleTree();
    SampleParameters sample (tree, 0, 0);

    sample.setRootNote (200);
    sample.setKeyRange ({ 36, 48 });
    sample.setVelocityRange ({ 10, 90 });
    // Both ends lie beyond the 1000 frames, so the getter must report 999..1000, the same
    // correction that goes into the tree.
    sample.setPlaybackRange ({ 2000, 3000 });
    sample.setLoopRange ({ 100, 400 });
    // Called after setLoopRange on purpose: a nonzero mode makes the object look at the loop range
    // again, and the legal 100..400 must come through unchanged.
    sample.setLoopMode (2);
    sample.setTune (-2.7f);
    sample.setSustainPercentage (30.0f);

    EXPECT_EQ (sample.getRootNote(), 127);
    EXPECT_EQ (sample.getKeyRange(), juce::Range<int> (36, 48));
    EXPECT_EQ (sample.getVelocityRange(), juce::Range<int> (10, 90));
    EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (999, 1000));
    EXPECT_EQ (sample.getLoopRange(), juce::Range<int> (100, 400));
    EXPECT_EQ (sample.getLoopMode(), 2);
    // The cache holds the truncated value that was stored, not the -2.7 that was passed in.
    EXPECT_FLOAT_EQ (sample.getTune(), -2.0f);
    EXPECT_FLOAT_EQ (sample.getSustainPercentage(), 30.0f);
}

//==============================================================================
namespace
{
// One row is a single write to the tree from outside. The tree and the cache are checked
// separately because they may differ: a root note of 61.3 stays in the tree while the getter
// returns 61.
struct HandlerCase
{
    const char* label;
    std::function<void (juce::ValueTree&)> prepare;
    juce::Identifier property;
    juce::var written;
    Expected expected;
    std::function<void (const SampleParameters&)> checkCache;
};
} // namespace

TEST_F (SampleParametersTest, ChangesFromElsewhereAreNormalised)
{
    const auto nothing = [] (juce::ValueTree&) {};

    // Root notes are rewritten only if rounding changes the whole part: 60.6 becomes 61, but 61.3
    // stays. Crossed ranges are settled in two ways. Keys are swapped, so start 100 against end 50
    // gives 50..100, while a loop start of 700 against end 300 keeps the start and pushes the end
    // to 701. A velocity start of 200 stays in the tree but is cached as 127..127.
    const std::vector<HandlerCase> cases{
        { "root note rounded",
          nothing,
          IDs::rootNote,
          60.6,
          { { IDs::rootNote, 61 } },
          [] (const auto& s) { EXPECT_EQ (s.getRootNote(), 61); } },
        { "root note rounds halves away from zero",
          nothing,
          IDs::rootNote,
          62.5,
          { { IDs::rootNote, 63 } },
          [] (const auto& s) { EXPECT_EQ (s.getRootNote(), 63); } },
        { "root note with the same whole part is not rewritten",
          nothing,
          IDs::rootNote,
          61.3,
          { { IDs::rootNote, 61.3 } },
          [] (const auto& s) { EXPECT_EQ (s.getRootNote(), 61); } },
        { "root note clamped",
          nothing,
          IDs::rootNote,
          200.0,
          { { IDs::rootNote, 127 } },
          [] (const auto& s) { EXPECT_EQ (s.getRootNote(), 127); } },
        { "key start above key end swaps them",
          [] (juce::ValueTree& t) { t.setProperty (IDs::keyEnd, 50, nullptr); },
          IDs::keyStart,
          100,
          { { IDs::keyStart, 50 }, { IDs::keyEnd, 100 } },
          [] (const auto& s) { EXPECT_EQ (s.getKeyRange(), juce::Range<int> (50, 100)); } },
        { "negative key end clamped and ordered",
          nothing,
          IDs::keyEnd,
          -20,
          { { IDs::keyStart, 0 }, { IDs::keyEnd, 0 } },
          [] (const auto& s) { EXPECT_EQ (s.getKeyRange(), juce::Range<int> (0, 0)); } },
        { "velocities stored as they are",
          nothing,
          IDs::velStart,
          200,
          { { IDs::velStart, 200 } },
          [] (const auto& s) { EXPECT_EQ (s.getVelocityRange(), juce::Range<int> (127, 127)); } },
        { "negative playback start",
          nothing,
          IDs::sampleStart,
          -5.0,
          { { IDs::sampleStart, 0 }, { IDs::sampleEnd, 1000 } },
          [] (const auto& s) { EXPECT_EQ (s.getPlaybackRange(), juce::Range<int> (0, 1000)); } },
        { "playback end 0 means the sample's end",
          nothing,
          IDs::sampleEnd,
          0,
          { { IDs::sampleEnd, 1000 } },
          [] (const auto& s) { EXPECT_EQ (s.getPlaybackRange(), juce::Range<int> (0, 1000)); } },
        { "playback start beyond the sample",
          nothing,
          IDs::sampleStart,
          1200,
          { { IDs::sampleStart, 999 }, { IDs::sampleEnd, 1000 } },
          [] (const auto& s) { EXPECT_EQ (s.getPlaybackRange(), juce::Range<int> (999, 1000)); } },
        { "legal fractional start kept, cached whole",
          nothing,
          IDs::sampleStart,
          500.4,
          { { IDs::sampleStart, 500.4 }, { IDs::sampleEnd, 1000 } },
          [] (const auto& s) { EXPECT_EQ (s.getPlaybackRange(), juce::Range<int> (500, 1000)); } },
        { "unknown length counts as one frame",
          [] (juce::ValueTree& t) { t.setProperty (IDs::sampleLength, 0, nullptr); },
          IDs::sampleEnd,
          500,
          { { IDs::sampleStart, 0 }, { IDs::sampleEnd, 1 } },
          [] (const auto& s) { EXPECT_EQ (s.getPlaybackRange(), juce::Range<int> (0, 1)); } },
        { "loop start past loop end pushes the end",
          [] (juce::ValueTree& t) { t.setProperty (IDs::loopEnd, 300, nullptr); },
          IDs::loopStart,
          700,
          { { IDs::loopStart, 700 }, { IDs::loopEnd, 701 } },
          [] (const auto& s) { EXPECT_EQ (s.getLoopRange(), juce::Range<int> (700, 701)); } },
        { "loop mode change normalises the loop and rounds the mode",
          [] (juce::ValueTree& t) { t.setProperty (IDs::loopEnd, 0, nullptr); },
          IDs::loopMode,
          1.6,
          { { IDs::loopMode, 1.6 }, { IDs::loopStart, 0 }, { IDs::loopEnd, 1000 } },
          [] (const auto& s)
          {
              // The tree keeps 1.6, and only the cached mode is rounded.
              EXPECT_EQ (s.getLoopMode(), 2);
              // The loop end of 0 was set before the object existed and is resolved to the
              // sample's end only when the mode changes.
              EXPECT_EQ (s.getLoopRange(), juce::Range<int> (0, 1000));
          } },
        { "sample ID",
          nothing,
          IDs::sampleID,
          42,
          { { IDs::sampleID, 42 } },
          [] (const auto& s) { EXPECT_EQ (s.getSampleID(), 42); } },
        { "sample index",
          nothing,
          IDs::sampleIndex,
          3,
          { { IDs::sampleIndex, 3 } },
          [] (const auto& s) { EXPECT_EQ (s.getSampleIndex(), 3); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        auto tree = makeSampleTree();
        c.prepare (tree);
        // Constructed after prepare, so that illegal values such as a loop end of 0 are still in
        // place when the tested write arrives.
        SampleParameters sample (tree, 0, 0);

        // ValueTree listeners run inside setProperty, so the normalised values can be checked
        // straight away.
        tree.setProperty (c.property, c.written, nullptr);

        expectStored (tree, c.expected);
        c.checkCache (sample);
    }
}

TEST_F (SampleParametersTest, UndoOfANormalisedChangeRestoresTheEarlierValue)
{
    auto tree = makeSampleTree();
    // Differs from the 1000 that the write below is corrected to, so a restored 800 can only come
    // from the undo.
    tree.setProperty (IDs::sampleEnd, 800, nullptr);
    SampleParameters sample (tree, 0, 0);

    beginUndoTransaction ("Edit");
    // The correction made by the handler has to join the same transaction. The tree goes from 60
    // to 60.6 to 61, and one undo must lead back to 60 rather than stop halfway.
    tree.setProperty (IDs::rootNote, 60.6, &sharedUndoManager());
    tree.setProperty (IDs::sampleEnd, 5000, &sharedUndoManager());
    // Asserted, because the undo checks would prove nothing if the values had not been corrected
    // first.
    ASSERT_EQ (tree[IDs::rootNote], juce::var (61));
    ASSERT_EQ (tree[IDs::sampleEnd], juce::var (1000));

    undoLastTransaction();
    EXPECT_EQ (tree[IDs::rootNote], juce::var (60));
    EXPECT_EQ (tree[IDs::sampleEnd], juce::var (800));
    // Undo writes through the tree like any other change, so the cache has to follow it without a
    // setter being called.
    EXPECT_EQ (sample.getRootNote(), 60);
    EXPECT_EQ (sample.getPlaybackRange(), juce::Range<int> (0, 800));

    redoLastTransaction();
    // Redo must end on the corrected 61 and 1000, not on the raw 60.6 and 5000.
    EXPECT_EQ (tree[IDs::rootNote], juce::var (61));
    EXPECT_EQ (tree[IDs::sampleEnd], juce::var (1000));
}

TEST_F (SampleParametersTest, SetLoopModeWritesTheLoopRangeThenTheModeInOneStep)
{
    auto tree = makeSampleTree();
    // An end of 0 is not a usable loop end, which gives setLoopMode something to correct.
    tree.setProperty (IDs::loopEnd, 0, nullptr);
    SampleParameters sample (tree, 0, 0);
    SampleRecorder listener (sample);
    sample.addListener (&listener);

    sample.setLoopMode (1);

    // Writing 0.0 rather than 0 makes expectStored ask for a double, so the start must not have
    // been rewritten as an int, while the corrected end must be one.
    expectStored (tree, { { IDs::loopStart, 0.0 }, { IDs::loopEnd, 1000 }, { IDs::loopMode, 1 } });
    // The range comes first, so whoever hears about the new mode already finds a legal loop in the
    // tree.
    EXPECT_EQ (listener.properties(), (std::vector<juce::Identifier>{ IDs::loopEnd, IDs::loopMode }));
    EXPECT_EQ (sharedUndoManager().getUndoDescription(), "Set Loop Mode");

    undoLastTransaction();
    EXPECT_EQ (tree[IDs::loopMode], juce::var (0));
    // The corrected end and the mode were undone together, so no second step remains.
    EXPECT_FALSE (sharedUndoManager().canUndo());

    // The recorder is destroyed before the sample, so it is unregistered first and the sample is
    // not left with a pointer to it.
    sample.removeListener (&listener);
}

TEST_F (SampleParametersTest, SetLoopModeZeroLeavesTheLoopRangeAlone)
{
    auto tree = makeSampleTree();
    tree.setProperty (IDs::loopMode, 1, nullptr);
    tree.setProperty (IDs::loopStart, 100, nullptr);
    tree.setProperty (IDs::loopEnd, 200, nullptr);
    SampleParameters sample (tree, 0, 0);
    SampleRecorder listener (sample);
    sample.addListener (&listener);

    sample.setLoopMode (0);

    expectStored (tree, { { IDs::loopMode, 0 }, { IDs::loopStart, 100 }, { IDs::loopEnd, 200 } });
    // A single callback shows that the loop range was not even written again with the same values.
    EXPECT_EQ (listener.properties(), (std::vector<juce::Identifier>{ IDs::loopMode }));
    EXPECT_EQ (sample.getLoopMode(), 0);

    sample.removeListener (&listener);
}

TEST_F (SampleParametersTest, RangeSettersJoinTheCallersTransaction)
{
    auto tree = makeSampleTree();
    const auto before = tree.createCopy();
    SampleParameters sample (tree, 0, 0);

    // This setter opens its own transaction, and the two range setters below add to it because
    // they open none.
    sample.setGain (3.0f);
    sample.setKeyRange ({ 10, 20 });
    sample.setVelocityRange ({ 5, 100 });

    EXPECT_EQ (sharedUndoManager().getUndoDescription(), "Set Sample Gain");

    undoLastTransaction();
    // One undo has to take back the gain and both ranges together.
    EXPECT_TRUE (tree.isEquivalentTo (before)) << tree.toXmlString().toStdString();
    EXPECT_FALSE (sharedUndoManager().canUndo());
}

//==============================================================================
TEST_F (SampleParametersTest, ListenersHearAChangeBeforeTheCacheMoves)
{
    auto tree = makeSampleTree();
    // The two indexes differ from each other and from zero, so swapped or forgotten ones would
    // show in the callback.
    SampleParameters sample (tree, 4, 2);
    SampleRecorder listener (sample);
    sample.addListener (&listener);
    sample.addListener (&listener); // a second registration is ignored
    sample.addListener (nullptr);

    sample.setRootNote (72);

    // One call in spite of two registrations, and the null registration does not get in the way.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].property, IDs::rootNote);
    EXPECT_EQ (listener.calls[0].sampleIndex, 4);
    EXPECT_EQ (listener.calls[0].layerIndex, 2);
    // Still the old note: listeners are told before the cache is updated, so a listener that needs
    // the new value must read it from the tree.
    EXPECT_EQ (listener.calls[0].cachedRootNote, 60);
    EXPECT_EQ (sample.getRootNote(), 72);

    // The rewrite of a fractional note is reported as well.
    listener.calls.clear();
    // Gives two callbacks, one for the outside write of 50.6 and one for the handler's rewrite to
    // 51. The first still sees 72 in the cache.
    tree.setProperty (IDs::rootNote, 50.6, nullptr);
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[0].cachedRootNote, 72);
    EXPECT_EQ (listener.calls[1].property, IDs::rootNote);

    sample.setLayerIndex (5);
    // Cleared after setLayerIndex, so that only the gain change is counted.
    listener.calls.clear();
    sample.setGain (1.0f);
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].layerIndex, 5);

    sample.removeListener (&listener);
    sample.setGain (2.0f);
    // The one call left is from the gain of 1.0; the change to 2.0 came after the removal.
    EXPECT_EQ (listener.calls.size(), 1u);
}

TEST_F (SampleParametersTest, ConstructionNumbersTheSampleAndReadsTheCache)
{
    auto tree = makeSampleTree();
    // These values are fractional or crossed on purpose, to show what the constructor makes of a
    // tree that no handler has corrected.
    tree.setProperty (IDs::rootNote, 60.5, nullptr);
    tree.setProperty (IDs::keyStart, 100, nullptr);
    tree.setProperty (IDs::keyEnd, 20, nullptr);
    tree.setProperty (IDs::sampleStart, 500, nullptr);
    tree.setProperty (IDs::sampleEnd, 100, nullptr);
    tree.setProperty (IDs::sampleID, 9, nullptr);

    SampleParameters sample (tree, 3, 1);

    // The index passed in is written into the tree, and the last check shows that this write
    // bypasses the undo history.
    EXPECT_EQ (tree[IDs::sampleIndex], juce::var (3));
    EXPECT_EQ (sample.getSampleIndex(), 3);
    EXPECT_EQ (sample.getLayerIndex(), 1);
    EXPECT_EQ (sample.getSampleID(), 9);
    EXPECT_EQ (sample.getRootNote(), 61);
    // Ordered for the cache only; the tree still holds 100 and 20.
    EXPECT_EQ (sample.getKeyRange(), juce::Range<int> (20, 100));
    // Unlike the change handler, which keeps the end above the start, construction may leave an
    // empty range.
    EXPECT_EQ (sample.getPlaybackRange(),
               juce::Range<int> (100, 100)); // a reversed pair pulls the start down
    EXPECT_EQ (sample.getSampleName(), "kick.wav");
    EXPECT_EQ (sample.getSampleFilePath(), "/samples/kick.wav");
    EXPECT_EQ (sample.getSampleLength(), 1000);

    // The constructor only reads: nothing was rewritten or recorded.
    EXPECT_EQ (tree[IDs::keyStart], juce::var (100));
    EXPECT_FALSE (sharedUndoManager().canUndo());
}

TEST_F (SampleParametersTest, MissingFileExtensionIsDerivedFromThePath)
{
    // The letter case is kept, a dot in a folder name does not count, and only the last dot of the
    // file name starts the extension, so take.1.flac gives .flac.
    const std::vector<std::pair<const char*, const char*>> cases{
        { "/samples/kick.WAV", ".WAV" },
        { "/samples/kit.v2/snare", "" },
        { "/samples/take.1.flac", ".flac" },
        { "", "" },
    };

    for (const auto& [path, extension] : cases)
    {
        SCOPED_TRACE (path);
        // A bare node, since a tree from createSampleTree already carries an extension and nothing
        // would be derived.
        juce::ValueTree tree (IDs::SAMPLE);
        tree.setProperty (IDs::sampleFilePath, path, nullptr);

        SampleParameters sample (tree, 0, 0);

        EXPECT_EQ (tree[IDs::sampleFileExtension], juce::var (extension));
    }

    // An existing extension is left as it is.
    auto tree = makeSampleTree();
    // Disagrees with the .wav in the path, so deriving it again would be noticed.
    tree.setProperty (IDs::sampleFileExtension, ".aif", nullptr);
    SampleParameters sample (tree, 0, 0);
    EXPECT_EQ (tree[IDs::sampleFileExtension], juce::var (".aif"));
}

TEST_F (SampleParametersTest, MissingPropertiesReadAsZero)
{
    juce::ValueTree tree (IDs::SAMPLE);
    SampleParameters sample (tree, 0, 0);

    EXPECT_EQ (sample.getSampleID(), 0);
    EXPECT_EQ (sample.getRootNote(), 0);
    EXPECT_EQ (sample.getKeyRange(), juce::Range<int>());
    EXPECT_EQ (sample.getSampleLength(), 0);
    EXPECT_EQ (sample.getRoundRobinGroup(), 0);
    // The getter reports the missing length as 0, while the helper raises it to 1 so that the
    // position rule has a frame to work with.
    EXPECT_EQ (getSampleLengthFromTree (tree), 1);
}

//==============================================================================
TEST (SamplePositionRule, KeepsStartBelowEndInsideTheSample)
{
    struct Case
    {
        // Plain ints, because a juce::Range would already have lifted an end below its start, and
        // pairs like 999 and 500 would not arrive as written.
        int start, end, length;
        juce::Range<int> expected;
    };

    // An end of 0 or below means the sample's end, so 100..-1 becomes 100..1000. The start is held
    // to length - 1 and the end to at least start + 1: 10..10 gives 10..11, and 300..600 in a
    // single frame gives 0..1.
    const Case cases[]{
        { -5, 0, 1000, { 0, 1000 } },        { 999, 500, 1000, { 999, 1000 } },
        { 2000, 3000, 1000, { 999, 1000 } }, { 100, 200, 1000, { 100, 200 } },
        { 100, -1, 1000, { 100, 1000 } },    { 300, 600, 1, { 0, 1 } },
        { 10, 10, 1000, { 10, 11 } },        { 0, 5000, 1000, { 0, 1000 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (normaliseSamplePositions (c.start, c.end, c.length), c.expected)
            << c.start << ".." << c.end << " of " << c.length;
}

TEST (SamplePositionRule, LengthBelowTwoCountsAsOne)
{
    // Fractions are cut off, so 1500.7 counts as 1500. Text without a number reads as 0 and is
    // then raised to 1, like the negative length.
    const std::pair<juce::var, int> cases[]{ { juce::var(), 1 }, { 0, 1 },    { 1, 1 },
                                             { 2, 2 },           { -50, 1 },  { 44100, 44100 },
                                             { 1500.7, 1500 },   { "abc", 1 } };

    for (const auto& [value, expected] : cases)
    {
        juce::ValueTree tree (IDs::SAMPLE);

        // The void row leaves the property unset, which covers a tree without a length.
        if (! value.isVoid())
            tree.setProperty (IDs::sampleLength, value, nullptr);

        EXPECT_EQ (getSampleLengthFromTree (tree), expected) << value.toString();
    }
}

TEST (MakeNoteRangeSet, ClampsBothEndsThenOrdersThem)
{
    // Between sorts the pair to -3..130 and clamping gives 0..127. Both ends are included, hence
    // 128 bits.
    const auto all = makeNoteRangeSet (juce::Range<int>::between (130, -3));
    EXPECT_EQ (all.countNumberOfSetBits(), 128);
    EXPECT_EQ (all.findNextSetBit (0), 0);
    EXPECT_EQ (all.getHighestBit(), 127);

    const auto third = makeNoteRangeSet ({ 60, 64 });
    // The end note belongs to the set, so 60..64 is five notes, although juce::Range itself treats
    // its end as exclusive.
    EXPECT_EQ (third.countNumberOfSetBits(), 5);
    EXPECT_EQ (third.findNextSetBit (0), 60);
    EXPECT_EQ (third.getHighestBit(), 64);

    const auto below = makeNoteRangeSet ({ -10, -5 });
    // Both ends clamp to 0, so a range wholly below the notes still yields note 0 rather than an
    // empty set.
    EXPECT_EQ (below.countNumberOfSetBits(), 1);
    EXPECT_TRUE (below[0]);
}
