/*
 * Drives KPatternGridDesign with direct calls, made-up mouse events, file drops and menu results,
 * and checks where each effect ends up. An edit can surface in four places: the design's own lane
 * model, the properties of the grid's node, the comma-separated step text of the selected preset,
 * and the calls noted by the fake canvas or the listener recorder. The fixture hangs a preset
 * branch and a GUI branch under one project tree; a test puts a grid node into the GUI branch,
 * builds a design on it and then acts. Cells are addressed by pixel, so the helpers and the
 * literal coordinates all depend on one fixed grid size.
 */
#include "GUI/KPatternGridDesign.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/PatternGridModel.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KLog.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/LinkIDs.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
/*  The grids of these tests are 392 x 182 with 4 lanes of 4 steps: the steps start at x = 72
    and are 80 wide, the lanes start at y = 22 and are 40 high, so cell (i, j) spans
    x 74 + 80j .. 150 + 80j and y 24 + 40i .. 60 + 40i. */
constexpr int gridCompIndex = 7;

// Takes the lane first and the step second, while x comes from the step. Cell (1, 3) gives x = 112
// + 240 = 352 and y = 42 + 40 = 82, the middle of 314..390 by 64..100.
juce::Point<float> gridCellCentre (int lane, int step)
{
    return { 112.0f + 80.0f * (float) step, 42.0f + 40.0f * (float) lane };
}

// x = 50 is left of the first step at 72, so the point lies in the lane's row but on no cell.
// Tests use it to reach the behaviour of a press beside the cells.
juce::Point<float> gridLaneHeader (int lane) { return { 50.0f, 42.0f + 40.0f * (float) lane }; }

/** The height a quarter of the way down a lane's cells. */
float gridQuarterDown (int lane) { return 24.0f + 40.0f * (float) lane + 9.0f; }

// Spells out the whole event because the tests need to choose the click count, which is how a
// double click is told from a single one. The position doubles as the press position, so the event
// describes a pointer that has not moved.
juce::MouseEvent gridClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                            int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, clicks, false);
}

// The left button is part of each combination, since the modifiers of an event also say which
// buttons are down; the key alone would describe a press without a button.
const juce::ModifierKeys gridCtrl{ juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys gridAlt{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
const juce::ModifierKeys gridShift{ juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier };

/** A press, drags through the points and a release, all on the design. */
void gridGesture (juce::Component& c, juce::Point<float> from, std::vector<juce::Point<float>> through,
                  juce::ModifierKeys mods = leftButton)
{
    // The points are in the component's own coordinates, and `from` goes along with each event as
    // the place where the press began.
    c.mouseDown (mouseEvent (c, from, from, mods));

    for (const auto& p : through)
    {
        // A move drags the component: the positions are relative to where it is now.
        c.mouseDrag (mouseEvent (c, p, from, mods));
    }

    // Releases where the last drag ended, or at the press if there was none, so the release itself
    // adds no movement that the drags did not already make.
    const auto last = through.empty() ? from : through.back();
    c.mouseUp (mouseEvent (c, last, from, mods));
}

struct GridListenerRecorder : KPatternGridDesign::Listener
{
    void duplicateRequested (int compIndex) override { duplicates.push_back (compIndex); }
    void transportRequested (int compIndex, bool play) override { transport.emplace_back (compIndex, play); }
    void drumSampleRequested (int compIndex, int pad) override { drumSamples.emplace_back (compIndex, pad); }
    void laneSampleAssigned (int compIndex, int lane, const juce::File& file) override
    {
        // The grid index is checked on arrival and then dropped, which leaves (lane, file name)
        // pairs. Just the name is kept, so expectations do not depend on the folder the test files
        // were written to.
        EXPECT_EQ (compIndex, gridCompIndex);
        samples.emplace_back (lane, file.getFileName());
    }

    // Calls are kept in order of arrival, so a test can check their sequence as well as their
    // content. The pairs for transport and drum samples start with the grid's index, those for
    // lane samples with the lane.
    std::vector<int> duplicates;
    std::vector<std::pair<int, bool>> transport;
    std::vector<std::pair<int, int>> drumSamples;
    std::vector<std::pair<int, juce::String>> samples;
};

struct GridLogRecorder : KLog::KLogListener
{
    void logMessage (const juce::String& message, int) override { received.add (message); }
    juce::StringArray received;
};

juce::File gridWriteWav (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream continues at the end of a file that already exists, so a WAV left
    // by an earlier run has to go first, or the new header would land behind the old data.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream once it has been created. It completes the WAV header when it is
    // destroyed at the end of this function, so the file is whole by the time the caller uses it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> silence (1, 32);
    silence.clear();
    writer->writeFromAudioSampleBuffer (silence, 0, 32);
    return file;
}

std::vector<float> gridListValues (const juce::var& list)
{
    // Compares lists by number rather than by text, so "1.0" equals "1" and an empty entry counts
    // as 0: ",1.0,," gives 0, 1, 0, 0. An empty text gives no values at all, which differs from a
    // list of zeros.
    std::vector<float> values;

    for (const auto& token : juce::StringArray::fromTokens (list.toString(), ",", ""))
        values.push_back (token.getFloatValue());

    return values;
}

bool gridRegionHasColourOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
{
    // The match is exact to the bit, so the expected colour has to be drawn fully opaque in the
    // area and without smoothing. The right and bottom edges are exclusive, as in juce::Rectangle.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != argb)
                return true;

    return false;
}

std::vector<float> gridNodeSteps (const juce::ValueTree& node, int lane, int numSteps = 4)
{
    // Reads the node and not the design's model, to prove that an edit was written to the project.
    // A property that is absent reads as 0 here, so zeros alone do not show that the cells were
    // written.
    std::vector<float> values;

    for (int j = 0; j < numSteps; ++j)
        values.push_back ((float) node[PatternGridKeys::step (lane, j)]);

    return values;
}
} // namespace

//==============================================================================
/** A project with two presets and a 392 x 182 grid of 4 lanes by 4 steps on a 1000 x 600 canvas. */
class KPatternGridDesignTest : public ControlDesignFixture
{
protected:
    KPatternGridDesignTest()
        : ControlDesignFixture ("PatternGridAssets")
    {
    }

    void SetUp() override
    {
        // The base set-up comes first; its gui tree is then placed beside the instrument. Grid and
        // presets end up under one root, although a design is handed the grid node alone.
        ControlDesignFixture::SetUp();
        project = juce::ValueTree (IDs::KAVRINO_STATE);
        instrument = juce::ValueTree (IDs::INSTRUMENT);
        // Index 0 is the first of the two presets added below; pushes and imports go to it until a
        // test changes the index. The writes pass no undo manager, so the set-up leaves nothing to
        // undo.
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        instrument.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        instrument.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        project.appendChild (instrument, nullptr);
        project.appendChild (gui, nullptr);
        canvas.setSize (1000, 600);
    }

    juce::ValueTree addGrid (std::initializer_list<std::pair<juce::String, juce::var>> properties = {})
    {
        juce::ValueTree grid (IDs::PatternGrid);
        // Grids made here share the same index, even when a test makes several. Tests that need a
        // node without any properties build their own instead of calling this.
        grid.setProperty (IDs::compIndex, gridCompIndex, nullptr);
        grid.setProperty (IDs::x, 10, nullptr);
        grid.setProperty (IDs::y, 20, nullptr);
        grid.setProperty (IDs::w, 392, nullptr);
        grid.setProperty (IDs::h, 182, nullptr);
        grid.setProperty (IDs::numSteps, 4, nullptr);
        grid.setProperty (IDs::numLanes, 4, nullptr);

        // Applied after the defaults, so a test can replace numSteps or numLanes as well as add
        // lane properties. All of it happens before the node joins the tree, so nothing listening
        // to gui sees a half-built grid.
        for (const auto& [name, value] : properties)
            grid.setProperty (name, value, nullptr);

        gui.appendChild (grid, nullptr);
        return grid;
    }

    std::unique_ptr<KPatternGridDesign> makeDesign (const juce::ValueTree& grid, bool onCanvas = true)
    {
        auto design = std::make_unique<KPatternGridDesign> (grid);
        // The recorder belongs to the fixture and the design to the test body, so the design is
        // gone before its listener is.
        design->addListener (&recorder);

        // The canvas does not take ownership: the design stays with the returned pointer and
        // leaves its parent when it is destroyed. Passing false gives a design with no canvas to
        // ask for anything.
        if (onCanvas)
            canvas.addAndMakeVisible (*design);

        return design;
    }

    juce::ValueTree preset (int index = 0) { return instrument.getChild (index); }

    void press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = leftButton,
                int clicks = 1)
    {
        // Both halves of the click carry the same position and click count, with no drag between
        // them, so a press can be tested without any move or painting.
        c.mouseDown (gridClick (c, p, mods, clicks));
        c.mouseUp (gridClick (c, p, mods, clicks));
    }

    // Value trees are handles to shared data: a change made through `instrument` is a change in
    // `project`, and is seen by a design that already exists.
    juce::ValueTree project, instrument;
    FakeDesignCanvas canvas;
    GridListenerRecorder recorder;
};

//==============================================================================
TEST_F (KPatternGridDesignTest, ANodeWithoutLanePropertiesShowsEightDefaultLanesAndImportsNothing)
{
    // Stored steps are placed under the very target that an unlinked lane reports as its link. If
    // that default counted as a real link, the lanes below would show 1, 1, 1 instead of zeros.
    preset().setProperty (IDs::arpPitch_steps, "1,1,1", nullptr);
    // Built by hand because addGrid would set size, counts and index, and this test is about what
    // a bare node yields.
    juce::ValueTree grid (IDs::PatternGrid);
    gui.appendChild (grid, nullptr);
    const auto design = makeDesign (grid);

    ASSERT_EQ (design->getNumLanes(), 8);
    EXPECT_EQ (design->getNumSteps(), 16);
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (0, 0, 720, 280));
    EXPECT_EQ (design->getProperties()[IDs::tutorialKey].toString(), "gui.patterngrid");

    const juce::uint32 palette[] = { 0xffff9933, 0xff66ccff, 0xffff66aa, 0xff99ff66,
                                     0xffcc99ff, 0xffffcc66, 0xff66ffcc, 0xffff6666 };

    for (int i = 0; i < 8; ++i)
    {
        const auto& lane = design->getLane (i);
        EXPECT_EQ (lane.label, "Lane " + juce::String (i + 1));
        EXPECT_EQ (lane.style, "Bar");
        EXPECT_EQ (lane.linkID, "arpPitch");
        EXPECT_EQ (lane.mode, KPatternGridDesign::LaneMode::step);
        EXPECT_EQ (lane.colour.getARGB(), palette[i]);
        EXPECT_FLOAT_EQ (lane.opacity, 0.95f);
        EXPECT_EQ (lane.steps, std::vector<float> (16, 0.0f));
    }

    // The implicit "arpPitch" link neither imports nor pushes.
    EXPECT_EQ (grid.getNumProperties(), 0);
    // The node has no lane0_linkID, so the edit stays in the grid and the preset keeps its text.
    // Clearing or randomising a lane behaves differently, as it writes the link into the node
    // first.
    design->setCell (0, 0, 1.0f);
    EXPECT_EQ (preset()[IDs::arpPitch_steps].toString(), "1,1,1");
}

TEST_F (KPatternGridDesignTest, CountsRatchetsAndValuesAreClamped)
{
    struct Case
    {
        juce::var numSteps, numLanes;
        int steps, lanes;
    };

    // Steps are held to 1..64 and lanes to 1..16: 0 and -3 rise to 1, 100 drops to 64 and 20 to
    // 16. The last row shows that counts stored as text are read as numbers.
    for (const auto& c :
         { Case{ 0, 0, 1, 1 }, Case{ -3, 20, 1, 16 }, Case{ 100, 16, 64, 16 }, Case{ "32", "12", 32, 12 } })
    {
        auto grid = addGrid ({ { "numSteps", c.numSteps }, { "numLanes", c.numLanes } });
        const auto design = makeDesign (grid);
        EXPECT_EQ (design->getNumSteps(), c.steps) << c.numSteps.toString();
        EXPECT_EQ (design->getNumLanes(), c.lanes) << c.numLanes.toString();
    }

    auto grid = addGrid (
        { { "lane0_step0_ratchet", 0 }, { "lane0_step1_ratchet", 9 }, { "lane0_step2_ratchet", 3 } });
    const auto design = makeDesign (grid);
    // Ratchets are held to 1..4 on reading: 0 becomes 1 and 9 becomes 4. An absent ratchet and a
    // lane outside the grid both read as 1.
    EXPECT_EQ (design->getRatchet (0, 0), 1);
    EXPECT_EQ (design->getRatchet (0, 1), 4);
    EXPECT_EQ (design->getRatchet (0, 2), 3);
    EXPECT_EQ (design->getRatchet (0, 3), 1);
    EXPECT_EQ (design->getRatchet (4, 0), 1); // out of range

    design->setCell (0, 0, 1.5f);
    design->setCell (0, 1, -1.0f);
    design->setRatchet (0, 2, 7);
    design->setCell (9, 0, 1.0f); // ignored
    // Clamping also happens on writing, so the node itself holds the limited values: 1.5 is stored
    // as 1, -1 as 0 and a ratchet of 7 as 4.
    EXPECT_EQ ((float) grid["lane0_step0"], 1.0f);
    EXPECT_EQ ((float) grid["lane0_step1"], 0.0f);
    EXPECT_EQ ((int) grid["lane0_step2_ratchet"], 4);
    EXPECT_FALSE (grid.hasProperty ("lane9_step0"));

    // The cell stands at 4 after the write above, so the first cycle wraps round to 1 and the
    // second goes on to 2.
    design->cycleRatchet (0, 2);
    EXPECT_EQ (design->getRatchet (0, 2), 1);
    design->cycleRatchet (0, 2);
    EXPECT_EQ (design->getRatchet (0, 2), 2);
}

TEST_F (KPatternGridDesignTest, LaneColoursAndModesFollowTheirTables)
{
    struct Case
    {
        const char* colour;
        const char* mode;
        const char* linkID; // nullptr: absent
        juce::uint32 argb;
        KPatternGridDesign::LaneMode expectedMode;
    };

    using Mode = KPatternGridDesign::LaneMode;
    // Colour names are matched with their case: "pink" and the unlisted "Orange" fall back to the
    // palette colour of their lane. Modes ignore case and outer spaces, as " Drum " and "SAMPLE"
    // show. An explicit mode beats the link; an empty one becomes drum for a "drum:" link, where
    // the lower case matters, and an unknown word becomes step.
    const Case cases[] = {
        // Lanes 0, 1, 2, 3, 0, 1, 2: the palette colours of lanes 1 and 2 are ff66ccff and ffff66aa.
        { "Pink", "", nullptr, 0xffff66cc, Mode::step },
        { "pink", " Drum ", nullptr, 0xff66ccff, Mode::drum },
        { "Orange", "step", "drum:3", 0xffff66aa, Mode::step },
        { "Cyan", "", "drum:3", 0xff66ffff, Mode::drum },
        { "Red", "SAMPLE", "arpVel", 0xffff5555, Mode::sample },
        { "", "whatever", "arpVel", 0xff66ccff, Mode::step },
        { "Blue", "", "Drum:3", 0xff3399ff, Mode::step },
    };

    for (const auto& c : cases)
    {
        // `c` refers into the array itself, so the pointer difference is its position. Taken
        // modulo 4 it picks the lane, which decides the palette colour a row falls back to;
        // reordering the rows changes the expected fallbacks.
        const auto index = (int) (&c - cases);
        const auto lane = index % 4;
        auto grid = addGrid ({ { "lane" + juce::String (lane) + "_color", c.colour },
                               { "lane" + juce::String (lane) + "_mode", c.mode } });

        // The property is left out altogether when there is no link, because an absent link and an
        // empty one are different things to a node.
        if (c.linkID != nullptr)
            grid.setProperty ("lane" + juce::String (lane) + "_linkID", c.linkID, nullptr);

        const auto design = makeDesign (grid);
        EXPECT_EQ (design->getLane (lane).colour.getARGB(), c.argb) << c.colour;
        EXPECT_EQ (design->getLane (lane).mode, c.expectedMode)
            << c.mode << " " << (c.linkID ? c.linkID : "");
    }
}

TEST_F (KPatternGridDesignTest, CellEditsPushLinkedLanesToTheSelectedPreset)
{
    auto grid = addGrid (
        { { "lane0_linkID", "drum:3" }, { "lane1_linkID", "arpVel" }, { "lane0_step2_ratchet", 3 } });
    const auto design = makeDesign (grid);
    std::vector<std::pair<int, int>> edits;
    canvas.onPatternGridEdited = [&edits] (int compIndex, int lane) { edits.emplace_back (compIndex, lane); };

    design->setCell (0, 1, 1.0f);
    // The edited cell is stored as a floating-point value and prints as "1.0", while cells without
    // a property print as "0". A drum link also pushes the ratchets of the whole lane, not just
    // the edited step.
    EXPECT_EQ (preset()["drumPad3_steps"].toString(), "0,1.0,0,0");
    EXPECT_EQ (preset()["drumPad3_ratchets"].toString(), "1,1,3,1");

    design->setCell (1, 3, 0.5f);
    EXPECT_EQ (preset()[IDs::arpVel_steps].toString(), "0,0,0,0.5");

    design->setCell (2, 0, 1.0f); // no explicit link
    // The three properties are the steps and ratchets of pad 3 and the steps of arpVel: a link
    // that is not a drum pad gets no ratchet list, and lane 2 adds nothing. Its edit is still
    // reported to the canvas, as the next check shows.
    EXPECT_EQ (preset().getNumProperties(), 3);
    EXPECT_EQ (edits, (std::vector<std::pair<int, int>>{ { 7, 0 }, { 7, 1 }, { 7, 2 } }));

    // Another preset selected receives the next push.
    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    design->setRatchet (0, 1, 2);
    EXPECT_EQ (preset (1)["drumPad3_ratchets"].toString(), "1,2,3,1");
    EXPECT_EQ (preset (0)["drumPad3_ratchets"].toString(), "1,1,3,1");

    // An index past the last preset selects the first one, which then receives the push.
    instrument.setProperty (IDs::selectedPresetIndex, 5, nullptr);
    design->setCell (1, 0, 1.0f);
    EXPECT_EQ ((float) grid["lane1_step0"], 1.0f);
    // Preset 1 was selected for the ratchet edit of lane 0 alone, so it has never received arpVel
    // steps. Preset 0 gets the whole lane again, including the 0.5 from the earlier edit.
    EXPECT_EQ (preset (1)[IDs::arpVel_steps].toString(), "");
    EXPECT_EQ (preset (0)[IDs::arpVel_steps].toString(), "1.0,0,0,0.5");

    // Without any preset nothing is pushed, and the edit still lands.
    instrument.removeAllChildren (nullptr);
    design->setCell (1, 1, 1.0f);
    EXPECT_EQ ((float) grid["lane1_step1"], 1.0f);
}

TEST_F (KPatternGridDesignTest, ImportsLinkedLanesWithQuotedTokensAndClampedRatchets)
{
    preset().setProperty (IDs::arpVel_steps, "0.5,1,\"0.25\"", nullptr);
    preset().setProperty ("drumPad2_steps", "1,0,1,1,1,1", nullptr);
    preset().setProperty ("drumPad2_ratchets", "0,7,3", nullptr);
    auto grid = addGrid ({ { "lane0_linkID", "arpVel" },
                           { "lane1_linkID", "drum:2" },
                           { "lane2_linkID", "arpProb" },
                           { "lane2_step0", 0.75 } });
    const auto design = makeDesign (grid);

    // Three entries for four steps leave the last cell at 0, and the quotes around 0.25 are
    // stripped. In lane 1 the six stored entries are cut to four.
    EXPECT_EQ (design->getLane (0).steps, (std::vector<float>{ 0.5f, 1.0f, 0.25f, 0.0f }));
    EXPECT_EQ (design->getLane (1).steps, (std::vector<float>{ 1.0f, 0.0f, 1.0f, 1.0f }));
    // The imported ratchets 0, 7 and 3 become 1, 4 and 3. The fourth has no entry and becomes 1,
    // which the import also writes to the node, as checked next.
    EXPECT_EQ (design->getLane (1).ratchets, (std::vector<int>{ 1, 4, 3, 1 }));
    EXPECT_EQ ((int) grid["lane1_step3_ratchet"], 1);

    // An empty stored text leaves the lane as it is.
    EXPECT_EQ (design->getLane (2).steps, (std::vector<float>{ 0.75f, 0.0f, 0.0f, 0.0f }));

    // A new link imports from its target at once and is announced to the canvas.
    preset().setProperty (IDs::arpProb_steps, "0,1", nullptr);
    // The preset text has to be in place before this line, because the import happens while the
    // link property is being set.
    grid.setProperty ("lane3_linkID", "arpProb", nullptr);
    EXPECT_EQ (design->getLane (3).steps, (std::vector<float>{ 0.0f, 1.0f, 0.0f, 0.0f }));
    EXPECT_TRUE (canvas.announcedLinks.contains ("arpProb"));

    // refreshLabel re-reads the targets.
    preset().setProperty (IDs::arpVel_steps, "1,1,1,1", nullptr);
    // The change to the preset made just above is picked up by this call; it is the way to bring
    // lanes up to date after their targets have changed elsewhere.
    design->refreshLabel();
    EXPECT_EQ (design->getLane (0).steps, std::vector<float> (4, 1.0f));
}

TEST_F (KPatternGridDesignTest, ClearingOrRandomisingAnUnlinkedLaneWritesItsDefaultsAndPushesToArpPitch)
{
    preset().setProperty (IDs::arpPitch_steps, "0.9,0.9,0.9,0.9", nullptr);
    auto grid = addGrid ({ { "lane0_step0", 1.0 }, { "lane0_step1", 0.5 }, { "lane0_step2_ratchet", 3 } });
    const auto design = makeDesign (grid);

    design->handleGridMenuResult (KPatternGridDesign::clearLaneItem, 0, {});

    // The defaults that the lane was merely showing are now stored in the node. The link to
    // arpPitch thereby becomes explicit, which is why the clear reaches the preset and replaces
    // the four 0.9 values.
    EXPECT_EQ (grid["lane0_label"].toString(), "Lane 1");
    EXPECT_EQ (grid["lane0_linkID"].toString(), "arpPitch");
    EXPECT_EQ (gridNodeSteps (grid, 0), std::vector<float> (4, 0.0f));
    EXPECT_EQ ((int) grid["lane0_step2_ratchet"], 1);
    EXPECT_EQ (design->getLane (0).steps, std::vector<float> (4, 0.0f));
    EXPECT_EQ (gridListValues (preset()[IDs::arpPitch_steps]), std::vector<float> (4, 0.0f));

    // Randomising lane 1, unlinked too, writes its defaults and pushes the new values.
    auto big = addGrid ({ { "numSteps", 64 }, { "numLanes", 1 } });
    const auto bigDesign = makeDesign (big);
    // Randomising all lanes takes -1 as the lane, since the choice does not concern a particular
    // one. With 64 cells it is next to impossible that all of them come out as 0, which the check
    // for a positive value relies on.
    bigDesign->handleGridMenuResult (KPatternGridDesign::randomizeAllLanesItem, -1, {});
    EXPECT_EQ (big["lane0_linkID"].toString(), "arpPitch");
    const auto pushed = gridListValues (preset()[IDs::arpPitch_steps]);
    ASSERT_EQ (pushed.size(), 64u);
    // The pushed text has to read back to exactly the same floats, so the list must be printed
    // with enough digits.
    EXPECT_EQ (pushed, bigDesign->getLane (0).steps);
    EXPECT_TRUE (std::any_of (pushed.begin(), pushed.end(), [] (float v) { return v > 0.0f; }));
    EXPECT_TRUE (std::all_of (pushed.begin(), pushed.end(), [] (float v) { return v >= 0.0f && v < 1.0f; }));
}

TEST_F (KPatternGridDesignTest, ALinkWithASpaceWritesNothingToThePreset)
{
    // Declared before the design, so messages logged while the design is being built are recorded
    // too. The test asks for some message, not for a particular wording.
    GridLogRecorder log;
    auto grid = addGrid ({ { "lane0_linkID", "my link" } });
    const auto design = makeDesign (grid);

    design->setCell (0, 0, 1.0f);
    // The link name becomes part of the preset's property name, and property names become XML
    // attribute names, which may not contain spaces. One such property would make the saved
    // project unreadable, so the push is dropped while the cell edit stays.
    EXPECT_EQ (preset().getNumProperties(), 0);
    EXPECT_EQ ((float) grid["lane0_step0"], 1.0f);
    EXPECT_FALSE (log.received.isEmpty());

    // The project still saves as XML that reads back.
    EXPECT_NE (juce::parseXML (project.toXmlString()), nullptr);
}

//==============================================================================
TEST_F (KPatternGridDesignTest, LiveClicksToggleCyclesAndOpenTheCellEditor)
{
    struct CountingDialogs : FakeDialogs
    {
        int runModalWindow (juce::DialogWindow& window) override
        {
            // Returning 0 at once stands for a dialog closed without a choice. The title is noted,
            // so the test can tell which window would have opened.
            titles.add (window.getName());
            return 0;
        }
    } dialogs;

    auto grid = addGrid ({ { "lane0_step0", 0.4 }, { "lane0_step1", 0.6 }, { "lane0_step2_ratchet", 4 } });
    const auto design = makeDesign (grid);
    design->setLiveMode (true);
    bool self = false, children = true;
    design->getInterceptsMouseClicks (self, children);
    // The design takes live clicks itself and keeps them from child components, which is what lets
    // presses on the cells reach its own mouse handlers.
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    press (*design, gridCellCentre (0, 0));
    press (*design, gridCellCentre (0, 1));
    press (*design, gridCellCentre (0, 2), gridCtrl);
    // A live click switches between full and empty: 0.4 counts as empty and goes to 1, 0.6 counts
    // as filled and goes to 0. Ctrl cycles the ratchet instead, here from 4 round to 1.
    EXPECT_EQ (design->getLane (0).steps[0], 1.0f);
    EXPECT_EQ (design->getLane (0).steps[1], 0.0f);
    EXPECT_EQ (design->getRatchet (0, 2), 1);

    press (*design, gridCellCentre (0, 3), leftButton, 2);
    EXPECT_EQ (dialogs.titles, juce::StringArray ("Step Cell"));

    // Beside the cells a live press only selects; a live drag moves nothing.
    const auto before = grid.createCopy();
    gridGesture (*design, gridLaneHeader (1), { gridLaneHeader (1) + juce::Point<float> (40.0f, 30.0f) });
    EXPECT_TRUE (grid.isEquivalentTo (before));
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (10, 20, 392, 182));
    // Four presses on cells and one on the header: live presses on cells select the grid as well
    // as editing it.
    EXPECT_EQ (canvas.selections.size(), 5u);
}

TEST_F (KPatternGridDesignTest, DesignPressesPaintTheValueChosenAtThePress)
{
    auto grid = addGrid ({ { "lane2_step0", 1.0 }, { "lane3_linkID", "drum:0" }, { "lane3_step2", 1.0 } });
    const auto design = makeDesign (grid);

    // An empty cell: the height of the press, painted into every cell dragged over.
    gridGesture (*design, { 112.0f, gridQuarterDown (1) },
                 { { 192.0f, gridQuarterDown (1) + 20.0f }, { 272.0f, gridQuarterDown (1) - 5.0f } });
    // The press is 9 pixels down a cell 36 high, so the value is 1 - 9 / 36 = 0.75. The drag
    // points lie at other heights, 93 and 68, yet their cells get the value of the press.
    EXPECT_NEAR (design->getLane (1).steps[0], 0.75f, 1.0e-5f);
    EXPECT_NEAR (design->getLane (1).steps[1], 0.75f, 1.0e-5f);
    EXPECT_NEAR (design->getLane (1).steps[2], 0.75f, 1.0e-5f);

    // A filled cell is cleared; the drag then follows the pointer's height.
    gridGesture (*design, gridCellCentre (2, 0), { { 192.0f, 24.0f + 80.0f + 27.0f } });
    EXPECT_EQ (design->getLane (2).steps[0], 0.0f);
    // The cell of lane 2 begins at y = 104 and the drag point is at 131, so the value is 1 - 27 /
    // 36 = 0.25. After clearing a filled cell, the value is thus worked out anew at the pointer.
    EXPECT_NEAR (design->getLane (2).steps[1], 0.25f, 1.0e-5f);

    // A drum-linked lane paints 1s after a press on an empty cell, 0s after a filled one.
    gridGesture (*design, gridCellCentre (3, 0), { gridCellCentre (3, 1) });
    // Centre height would give 0.5 on an ordinary lane; the drum link turns it into a full 1.
    EXPECT_EQ (design->getLane (3).steps[1], 1.0f);
    gridGesture (*design, gridCellCentre (3, 2), { gridCellCentre (3, 0) });
    EXPECT_EQ (design->getLane (3).steps[2], 0.0f);
    EXPECT_EQ (design->getLane (3).steps[0], 0.0f);

    // Painting never moves the grid.
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (10, 20, 392, 182));
    EXPECT_EQ ((int) grid[IDs::x], 10);
}

TEST_F (KPatternGridDesignTest, AMoveOrResizeWritesTheNodeAtTheReleaseAsOneStep)
{
    auto grid = addGrid();
    const auto design = makeDesign (grid);
    auto* undo = KUndoManager::getInstance();

    // A press on a lane header moves: the grabbed point stays under the pointer.
    const auto from = gridLaneHeader (1);
    design->mouseDown (mouseEvent (*design, from, from));
    design->mouseDrag (mouseEvent (*design, from + juce::Point<float> (25.0f, 15.0f), from));
    // The design started at (10, 20) and moves with the pointer, while its node still has the old
    // x until the release.
    EXPECT_EQ (design->getPosition(), juce::Point<int> (35, 35));
    EXPECT_EQ ((int) grid[IDs::x], 10);
    design->mouseDrag (mouseEvent (*design, from + juce::Point<float> (-100.0f, 0.0f), from));
    // Positions count from where the design is now: 35 - 100 = -65, which is held at 0. The y
    // offset equals that of the press, so y stays at 35.
    EXPECT_EQ (design->getPosition(), juce::Point<int> (0, 35));
    design->mouseUp (mouseEvent (*design, from, from));
    EXPECT_EQ ((int) grid[IDs::x], 0);
    EXPECT_EQ ((int) grid[IDs::y], 35);
    EXPECT_EQ (undo->getUndoDescription(), "Move Pattern Grid");

    // One undo restores both x and y, so the release writes them within a single transaction, and
    // the design follows the node back.
    undoLastTransaction();
    EXPECT_EQ ((int) grid[IDs::x], 10);
    EXPECT_EQ ((int) grid[IDs::y], 20);
    EXPECT_EQ (design->getPosition(), juce::Point<int> (10, 20));

    // The right edge resizes; the width is written at the release, its own step.
    const juce::Point<float> edge (390.0f, 100.0f);
    // Moves the pointer to the edge before pressing, as a real mouse would. x = 390 is within the
    // last two pixels of the width of 392, clear of the cells, which end at 390.
    design->mouseMove (mouseEvent (*design, edge, edge));
    gridGesture (*design, edge, { edge + juce::Point<float> (30.0f, 0.0f) });
    EXPECT_EQ (design->getBounds(), juce::Rectangle<int> (10, 20, 422, 182));
    EXPECT_EQ ((int) grid[IDs::w], 422);
    EXPECT_TRUE (undo->canUndo());
    undoLastTransaction();
    EXPECT_EQ ((int) grid[IDs::w], 392);

    // Shift on a cell moves instead of painting.
    gridGesture (*design, gridCellCentre (0, 0), { gridCellCentre (0, 0) + juce::Point<float> (5.0f, 0.0f) },
                 gridShift);
    // The undone steps left x at 10, so a drag of 5 pixels gives 15. The release is sent at the
    // last drag point and does not shift the grid any further.
    EXPECT_EQ ((int) grid[IDs::x], 15);
    EXPECT_EQ (design->getLane (0).steps[0], 0.0f);
}

TEST_F (KPatternGridDesignTest, PlayAndStopDriveTheTransportInBothModes)
{
    auto grid = addGrid();
    const auto design = makeDesign (grid);
    const juce::Point<float> play (340.0f, 10.0f), stop (370.0f, 10.0f);
    // This pixel lies on the Play button, so its colour tells whether the grid shows itself as
    // playing.
    const auto fillAtPlay = [&design] { return snapshot (*design).getPixelAt (331, 11).getARGB(); };

    EXPECT_EQ (fillAtPlay(), 0xff3a4558u);
    press (*design, play);
    press (*design, play);
    EXPECT_EQ (fillAtPlay(), 0xff3ecf6eu);

    design->setLiveMode (true);
    press (*design, stop);
    press (*design, play);
    // Four presses give three requests: the second press on Play finds the grid already playing,
    // keeps the button lit and asks for nothing.
    EXPECT_EQ (recorder.transport,
               (std::vector<std::pair<int, bool>>{ { 7, true }, { 7, false }, { 7, true } }));

    // The buttons neither select nor paint.
    EXPECT_TRUE (canvas.selections.empty());
}

TEST_F (KPatternGridDesignTest, AltPressesAskTheCanvasToLinkALaneOrACell)
{
    auto grid = addGrid();
    const auto design = makeDesign (grid);

    press (*design, gridLaneHeader (2), gridAlt);
    press (*design, gridCellCentre (1, 3), gridAlt);
    // The last number is the step, with -1 standing for the whole lane when the press was on a
    // header. The press is used up by the request, so it neither selects nor paints.
    EXPECT_EQ (canvas.laneLinkRequests,
               (std::vector<std::array<int, 3>>{ { gridCompIndex, 2, -1 }, { gridCompIndex, 1, 3 } }));
    EXPECT_TRUE (canvas.selections.empty());
    EXPECT_EQ (design->getLane (1).steps[3], 0.0f);

    // Live, Alt does not link: the cell toggles.
    design->setLiveMode (true);
    press (*design, gridCellCentre (1, 3), gridAlt);
    EXPECT_EQ (canvas.laneLinkRequests.size(), 2u);
    EXPECT_EQ (design->getLane (1).steps[3], 1.0f);
}

TEST_F (KPatternGridDesignTest, ThePlayheadFollowsTheCanvasStepWhileLive)
{
    auto grid = addGrid ({ { "lane0_step2", 1.0 } });
    const auto design = makeDesign (grid);
    int playing = 2;
    // The provider reads `playing` by reference, so changing the variable later is enough to move
    // the step that the canvas reports.
    canvas.currentStepProvider = [&playing] { return playing; };

    // Not live: the timer does nothing.
    design->timerCallback();
    EXPECT_EQ (design->getPlayheadStep(), -1);

    // The gap left of step 2's cells shows the playhead column while live.
    const auto gap = [&design] { return snapshot (*design).getPixelAt (233, 100); };
    const auto idle = gap();
    design->setLiveMode (true);
    design->timerCallback();
    EXPECT_EQ (design->getPlayheadStep(), 2);
    EXPECT_GT (gap().getBrightness(), idle.getBrightness() + 0.1f);

    playing = 3;
    // Waits for the design's own timer instead of calling the callback, which proves that going
    // live started it.
    TestSupport::pumpUntil ([&] { return design->getPlayheadStep() == 3; }); // the 30 ms timer runs by itself
    EXPECT_EQ (design->getPlayheadStep(), 3);

    // Without a provider the playhead stays where it was.
    canvas.currentStepProvider = nullptr;
    design->timerCallback();
    EXPECT_EQ (design->getPlayheadStep(), 3);

    // Leaving live mode keeps the last step: the callback returns without asking the provider,
    // which would now answer 0.
    design->setLiveMode (false);
    canvas.currentStepProvider = [] { return 0; };
    design->timerCallback();
    EXPECT_EQ (design->getPlayheadStep(), 3);
}

TEST_F (KPatternGridDesignTest, DroppedAudioFilesGoToLanesByName)
{
    const auto folder = TestSupport::freshFolder ("PatternGridDrops");
    // Upper and lower case are mixed in names and extensions, so the order A, b, c shows that
    // sorting ignores case and that ".WAV" counts as audio.
    const auto c = gridWriteWav (folder.getChildFile ("c.wav"));
    const auto a = gridWriteWav (folder.getChildFile ("A.wav"));
    const auto b = gridWriteWav (folder.getChildFile ("b.WAV"));
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");

    // Lane 0 is a step lane and is skipped; 1 is a drum lane, 2 a step lane linked to a pad, 3 a sample lane.
    auto grid = addGrid ({ { "lane1_mode", "drum" },
                           { "lane2_linkID", "drum:1" },
                           { "lane2_mode", "step" },
                           { "lane3_mode", "sample" } });
    const auto design = makeDesign (grid);

    // One audio file among the dragged ones is enough to accept the drag; a drag with none is
    // refused.
    EXPECT_FALSE (design->isInterestedInFileDrag (juce::StringArray (text.getFullPathName())));
    EXPECT_TRUE (
        design->isInterestedInFileDrag (juce::StringArray (text.getFullPathName(), a.getFullPathName())));

    const auto cell = gridCellCentre (0, 1).toInt();
    // Given out of order and with a text file between them. Several files are spread over the
    // lanes that can take a sample, so the step lane under the pointer is passed over.
    design->filesDropped (juce::StringArray (c.getFullPathName(), text.getFullPathName(), a.getFullPathName(),
                                             b.getFullPathName()),
                          cell.x, cell.y);
    EXPECT_EQ (recorder.samples,
               (std::vector<std::pair<int, juce::String>>{ { 1, "A.wav" }, { 2, "b.WAV" }, { 3, "c.wav" } }));
    EXPECT_EQ (grid["lane1_samplePath"].toString(), a.getFullPathName());
    // The sample name is the file name without its extension. Lane 2 was eligible through its pad
    // link despite its step mode and turns into a sample lane, while lane 1 stays a drum lane.
    EXPECT_EQ (design->getLane (2).sampleName, "b");
    EXPECT_EQ (grid["lane2_mode"].toString(), "sample");
    EXPECT_EQ (grid["lane1_mode"].toString(), "drum");
    EXPECT_FALSE (grid.hasProperty ("lane0_samplePath"));

    // One file on the header of a step lane makes it a sample lane.
    const auto header = gridLaneHeader (0).toInt();
    design->fileDragEnter (juce::StringArray (c.getFullPathName()), header.x, header.y);
    design->filesDropped (juce::StringArray (c.getFullPathName()), header.x, header.y);
    EXPECT_EQ (design->getLane (0).mode, KPatternGridDesign::LaneMode::sample);
    EXPECT_EQ (design->getLane (0).sampleName, "c");

    // Files that are no audio, or that are missing, assign nothing.
    recorder.samples.clear();
    design->filesDropped (juce::StringArray (text.getFullPathName()), header.x, header.y);
    // The extension is right but there is no such file, so a drop checks that the file exists as
    // well as its type.
    design->filesDropped (juce::StringArray (folder.getChildFile ("gone.wav").getFullPathName()), header.x,
                          header.y);
    EXPECT_TRUE (recorder.samples.empty());
}

TEST_F (KPatternGridDesignTest, DuplicateLaneOverwritesTheNextLaneAndGrowsAfterTheLast)
{
    auto grid = addGrid ({ { "numLanes", 8 },
                           { "lane2_label", "Snare" },
                           { "lane2_linkID", "drum:1" },
                           { "lane2_color", "Blue" },
                           { "lane2_step1", 1.0 },
                           { "lane2_step1_ratchet", 2 },
                           { "lane3_label", "Hat" },
                           { "lane3_style", "Block" },
                           { "lane4_label", "Kept" } });
    const auto design = makeDesign (grid);

    // Lane 3 already exists, so it is overwritten and the count stays at 8; lanes further on are
    // not shifted.
    design->handleGridMenuResult (KPatternGridDesign::duplicateLaneItem, 2, {});
    EXPECT_EQ (design->getNumLanes(), 8);
    EXPECT_EQ (design->getLane (3).label, "Snare");
    EXPECT_EQ (design->getLane (3).linkID, "drum:1");
    EXPECT_EQ (design->getLane (3).colour.getARGB(), 0xff3399ffu);
    EXPECT_EQ (design->getLane (3).steps, (std::vector<float>{ 0.0f, 1.0f, 0.0f, 0.0f }));
    EXPECT_EQ (design->getRatchet (3, 1), 2);
    EXPECT_EQ (grid["lane3_style"].toString(), ""); // absent on lane 2: written empty
    EXPECT_EQ (design->getLane (4).label, "Kept");
    // The copy's cells that lane 2 lacks are written empty and push as empty entries.
    EXPECT_EQ (preset()["drumPad1_steps"].toString(), ",1.0,,");
    EXPECT_EQ (gridListValues (preset()["drumPad1_steps"]), (std::vector<float>{ 0.0f, 1.0f, 0.0f, 0.0f }));

    // After the last lane a lane is added, up to 16; lane 7 had no label, so the copy's is empty.
    design->duplicateLane (7);
    EXPECT_EQ ((int) grid[IDs::numLanes], 9);
    EXPECT_TRUE (grid.hasProperty ("lane8_label"));
    // An empty label is shown as it is; the numbered default applies when the property is absent,
    // so the ninth lane does not become "Lane 9".
    EXPECT_EQ (design->getLane (8).label, "");
    EXPECT_EQ (design->getLane (8).linkID, "");

    auto full = addGrid ({ { "numLanes", 16 } });
    const auto fullDesign = makeDesign (full);
    // With 16 lanes there is no room for a copy. Comparing the whole node shows that the call
    // writes no property at all, not merely that the count stays.
    const auto before = full.createCopy();
    fullDesign->duplicateLane (15);
    EXPECT_TRUE (full.isEquivalentTo (before));
}

TEST_F (KPatternGridDesignTest, RemoveLaneMovesTheLanesAboveDownAndClearsTheOnlyLane)
{
    auto grid = addGrid ({ { "numLanes", 3 },
                           { "lane0_label", "A" },
                           { "lane1_label", "B" },
                           { "lane2_label", "C" },
                           { "lane2_linkID", "arpVel" },
                           { "lane2_step0", 1.0 } });
    const auto design = makeDesign (grid);

    design->handleGridMenuResult (KPatternGridDesign::removeLaneItem, 0, {});
    // The count drops from 3 to 2 while B and C each move down one place. Lane properties beyond
    // the count are left behind in the node, which is harmless as long as the count is what
    // decides which lanes are shown.
    ASSERT_EQ (design->getNumLanes(), 2);
    EXPECT_EQ (design->getLane (0).label, "B");
    EXPECT_EQ (design->getLane (1).label, "C");
    EXPECT_EQ (grid["lane2_label"].toString(), "C"); // the former last lane stays in the node
    // The lane linked to arpVel is pushed again from its new position, so the preset gets its
    // steps although no cell was edited.
    EXPECT_EQ (gridListValues (preset()[IDs::arpVel_steps]), (std::vector<float>{ 1.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Remove Pattern Lane");

    auto single = addGrid ({ { "numLanes", 1 }, { "lane0_label", "Only" }, { "lane0_step3", 1.0 } });
    const auto singleDesign = makeDesign (single);
    singleDesign->removeLane (0);
    EXPECT_EQ (singleDesign->getNumLanes(), 1);
    EXPECT_EQ ((int) single[IDs::numLanes], 1);
    // A grid keeps at least one lane, so removing the last one empties its cells and leaves its
    // label and the count alone.
    EXPECT_EQ (gridNodeSteps (single, 0), std::vector<float> (4, 0.0f));
    EXPECT_EQ (single["lane0_label"].toString(), "Only");
}

TEST_F (KPatternGridDesignTest, TheMenuListsTheLaneItemsAndCarriesOutItsChoices)
{
    auto grid = addGrid ({ { "lane3_linkID", "drum:3" }, { "lane3_label", "Kick" }, { "numSteps", 16 } });
    const auto design = makeDesign (grid);

    const auto menu = design->createGridMenu (3, { "Groove", "air" });
    EXPECT_EQ (menuItemTexts (menu), "Pattern Grid|Duplicate|Remove||Clear All Lanes|Randomize All Lanes||"
                                     "Load Sample for Kick||Clear Lane|Duplicate Lane|Remove Lane||"
                                     "Step Count|Lane Count||Save Grid Preset...|Load Grid Preset");

    // The sub-menus: the counts with the current ones ticked, and the presets as 500, 501, ...
    std::vector<juce::String> ticked;
    std::vector<int> subIds;

    // The second argument makes the iterator enter sub-menus; without it the count and preset
    // entries would not be seen.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isTicked)
            ticked.push_back (item.text);

        // Items 5 to 11 are the step and lane counts. Presets are numbered from 500 in the order
        // of the names passed in, so two names give 500 and 501.
        if ((item.itemID >= 5 && item.itemID <= 11) || item.itemID >= 500)
            subIds.push_back (item.itemID);
    }

    EXPECT_EQ (ticked, (std::vector<juce::String>{ "16 Steps", "4 Lanes" }));
    EXPECT_EQ (subIds, (std::vector<int>{ 5, 6, 7, 8, 9, 10, 11, 500, 501 }));

    // With no lane under the pointer the lane items are left out, and without any presets the
    // "Load Grid Preset" sub-menu is too.
    const auto plain = design->createGridMenu (-1, {});
    EXPECT_EQ (menuItemTexts (plain), "Pattern Grid|Duplicate|Remove||Clear All Lanes|Randomize All Lanes||"
                                      "Step Count|Lane Count||Save Grid Preset...");
    EXPECT_FALSE (menuItemTexts (design->createGridMenu (0, {})).contains ("Load Sample"));

    design->handleGridMenuResult (KPatternGridDesign::duplicateItem, -1, {});
    design->handleGridMenuResult (KPatternGridDesign::loadSampleItem, 3, {});
    EXPECT_EQ (recorder.duplicates, std::vector<int>{ 7 });
    // The request carries the pad number taken from the "drum:3" link, after the index of the
    // grid.
    EXPECT_EQ (recorder.drumSamples, (std::vector<std::pair<int, int>>{ { 7, 3 } }));

    design->handleGridMenuResult (KPatternGridDesign::steps8Item, -1, {});
    EXPECT_EQ (design->getNumSteps(), 8);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Step Count");
    design->handleGridMenuResult (KPatternGridDesign::lanes12Item, -1, {});
    EXPECT_EQ (design->getNumLanes(), 12);
    // Each count change is its own undo step, so this takes back the lane count alone.
    undoLastTransaction();
    EXPECT_EQ (design->getNumLanes(), 4);

    // Removal is posted to the canvas; nothing happens before the message loop runs.
    design->handleGridMenuResult (KPatternGridDesign::removeItem, -1, {});
    EXPECT_TRUE (canvas.deleted.empty());
    // The message loop has to run for the posted removal to arrive. The fake canvas just notes the
    // request, so the grid's node stays in the tree for the checks that follow.
    TestSupport::pumpUntil (
        [&] {
            return canvas.deleted ==
                   std::vector<std::pair<int, juce::String>> ({ { 7, "Remove Pattern Grid" } });
        });
    EXPECT_EQ (canvas.deleted, (std::vector<std::pair<int, juce::String>>{ { 7, "Remove Pattern Grid" } }));

    // Without a canvas "Remove" does nothing.
    const auto loose = makeDesign (grid, false);
    // A second design on the same node, with no canvas to post to. Messages are pumped afterwards
    // so that a removal posted by mistake would show up.
    loose->handleGridMenuResult (KPatternGridDesign::removeItem, -1, {});
    TestSupport::pumpMessages (20);
    EXPECT_TRUE (grid.getParent().isValid());
}

TEST_F (KPatternGridDesignTest, TheNodeDrivesTheModelAndTheBoundsExceptDuringAGesture)
{
    auto grid = addGrid();
    const auto design = makeDesign (grid);

    grid.setProperty ("lane1_color", "Red", nullptr);
    EXPECT_EQ (design->getLane (1).colour.getARGB(), 0xffff5555u);
    grid.setProperty (IDs::x, 50, nullptr);
    EXPECT_EQ (design->getX(), 50);

    // While a move is under way the node's position is not applied back.
    const auto from = gridLaneHeader (0);
    design->mouseDown (mouseEvent (*design, from, from));
    design->mouseDrag (mouseEvent (*design, from + juce::Point<float> (10.0f, 0.0f), from));
    grid.setProperty (IDs::y, 90, nullptr);
    // The design has moved from x = 50 to 60 with the pointer. The node's new y of 90 is held off,
    // since applying it would pull the grid away from under the pointer.
    EXPECT_EQ (design->getPosition(), juce::Point<int> (60, 20));
    design->mouseUp (mouseEvent (*design, from, from));
    EXPECT_EQ ((int) grid[IDs::x], 60);
    // The release writes the design's own position, so the y set from outside during the drag is
    // replaced by 20.
    EXPECT_EQ ((int) grid[IDs::y], 20);
}

TEST_F (KPatternGridDesignTest, DrawsCellsInTheirLaneColourAndStyleAndClipsToTheOutline)
{
    // Opacity 100 draws the lanes fully opaque, so pixels can be compared with exact lane colours;
    // the default of 0.95 would mix in the background.
    auto grid = addGrid ({ { "lane0_color", "Cyan" },
                           { "lane0_opacity", 100 },
                           { "lane0_style", "Block" },
                           { "lane0_step0", 1.0 },
                           { "lane1_color", "Pink" },
                           { "lane1_opacity", 100 },
                           { "lane1_step0", 0.5 },
                           { "lane2_color", "Yellow" },
                           { "lane2_opacity", 100 },
                           { "lane2_style", "gate" },
                           { "lane2_step0", 1.0 },
                           { "lane2_step1_ratchet", 3 } });
    const auto design = makeDesign (grid);
    const auto image = snapshot (*design);

    EXPECT_EQ (image.getPixelAt (112, 42).getARGB(), 0xff66ffffu);  // block
    // The bar of lane 1 has the value 0.5 in a cell from y = 64 to 100, so it fills 82 to 100: y =
    // 92 is inside it and y = 75 above it.
    EXPECT_EQ (image.getPixelAt (112, 92).getARGB(), 0xffff66ccu);  // the bar's lower half
    EXPECT_EQ (image.getPixelAt (112, 75).getARGB(), 0xff222833u);  // above the bar
    EXPECT_EQ (image.getPixelAt (112, 122).getARGB(), 0xffffff66u); // the gate's ellipse
    EXPECT_EQ (image.getPixelAt (76, 106).getARGB(), 0xff222833u);  // the ellipse's corner
    EXPECT_EQ (image.getPixelAt (112, 162).getARGB(), 0xff222833u); // an empty cell
    EXPECT_TRUE (
        gridRegionHasColourOtherThan (image, { 200, 126, 28, 12 }, 0xff222833)); // "x3" of the ratchet
    // The same spot one lane further down has no ratchet set and shows plain cell background, so
    // the difference found above comes from the ratchet text.
    EXPECT_FALSE (gridRegionHasColourOtherThan (image, { 200, 166, 28, 12 }, 0xff222833));
    EXPECT_EQ (image.getPixelAt (3, 10).getARGB(), 0xff0d1016u); // the rectangle outline

    grid.setProperty (IDs::borderShape, " Chamfered ", nullptr);
    EXPECT_EQ (snapshot (*design).getPixelAt (3, 10).getAlpha(), 0);
    grid.setProperty (IDs::borderShape, "ROUNDED", nullptr);
    grid.setProperty (IDs::borderCornerRadius, 40.0, nullptr);
    // With a radius of 40 the corner's arc is centred at (40, 40). The point (3, 10) is about 47.6
    // away from it and so is cut off, while (3, 90) lies on the straight part of the left side and
    // stays opaque.
    EXPECT_EQ (snapshot (*design).getPixelAt (3, 10).getAlpha(), 0);
    EXPECT_EQ (snapshot (*design).getPixelAt (3, 90).getAlpha(), 255);
}
