#include "GUI/KSpectrumAnalyzer.h"
#include "GUI/KSpectrumAnalyzerDesign.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
// These two must equal the colour strings that the fixture's SetUp writes to the node, as the
// wrapper tests compare pixels and getters with them.
const juce::Colour background{ 0xff263238 };
const juce::Colour curve{ 0xffffffff };

/** True when the pixel shows some of the line colour over the background (the line is
    antialiased, so it may cover a row only in part). */
bool showsLine (const juce::Image& shot, int x, int y, juce::Colour bg = background)
{
    // Brightness is the largest colour channel, here 0x38 of 255 or about 0.22, so a pixel counts
    // from about 0.32. A row half covered by the white line reaches about 0.61 and still counts.
    return shot.getPixelAt (x, y).getBrightness() > bg.getBrightness() + 0.1f;
}

/** The rows of column x that show the line. */
std::vector<int> lineRows (const juce::Image& shot, int x, juce::Colour bg = background)
{
    std::vector<int> rows;
    // Scanning from the top keeps the rows ascending, so callers can take front() as the upper
    // edge of the line and back() as the lower.
    for (int y = 0; y < shot.getHeight(); ++y)
        if (showsLine (shot, x, y, bg))
            rows.push_back (y);
    return rows;
}

//==============================================================================
// The display

TEST (KSpectrumAnalyzerTest, StartsFlatAtTheBottomInTransparentBlack)
{
    KSpectrumAnalyzer display;
    EXPECT_FALSE (display.isIdle());
    EXPECT_FALSE (display.isOpaque());
    EXPECT_EQ (display.getBackgroundColour(), juce::Colour());
    EXPECT_EQ (display.getLineColour(), juce::Colour());

    for (int i = 0; i < KSpectrumAnalyzer::numLevels; ++i)
        ASSERT_EQ (display.getLevel (i), 0.0f) << i;

    // Out-of-range indexes are ignored and read as 0.
    display.setLevel (-1, 0.5f);
    // numLevels is one past the last valid index, so this and -1 probe both ends of the range.
    display.setLevel (KSpectrumAnalyzer::numLevels, 0.5f);
    EXPECT_EQ (display.getLevel (-1), 0.0f);
    EXPECT_EQ (display.getLevel (KSpectrumAnalyzer::numLevels), 0.0f);

    display.setSize (64, 32);
    // Both colours are still transparent here, so even row 31, where the flat line would lie, must
    // have alpha 0.
    const auto shot = display.createComponentSnapshot (display.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (shot.getPixelAt (32, 16).getAlpha(), 0);
    EXPECT_EQ (shot.getPixelAt (32, 31).getAlpha(), 0);
}

TEST (KSpectrumAnalyzerTest, IdleLineSitsAtTheIntegerHalfOfTheHeight)
{
    KSpectrumAnalyzer display;
    display.setIdle (true);
    display.setBackgroundColour (background);
    display.setLineColour (curve);
    display.setLevel (100, 0.9f); // ignored while idle

    // Height 41: the line lies on y = 20 (not 20.5), so it touches rows 19 and 20 only.
    display.setSize (120, 41);
    // Row r covers y from r to r + 1, so a line centred on y = 20 spreads equally into row 19
    // above and row 20 below.
    const auto shot = snapshot (display);
    EXPECT_EQ (lineRows (shot, 2), (std::vector<int>{ 19, 20 }));
    EXPECT_EQ (lineRows (shot, 60), (std::vector<int>{ 19, 20 }));
    EXPECT_EQ (lineRows (shot, 117), (std::vector<int>{ 19, 20 }));
    EXPECT_EQ (shot.getPixelAt (60, 5), background);
}

// One row of the curve table: two level plateaus and the pixel rows where each must appear.
struct CurveCase
{
    const char* name;
    float leftLevel, rightLevel; // levels 0..255 and 256..511
    // A level lies at y = (1 - level) * 100, and the upper row touched is the one just above that
    // y. For example 0.25 gives y = 75 and row 74, and 0.75 gives y = 25 and row 24. At level 1.0
    // y is 0, so only row 0 is left inside the image.
    int leftRow, rightRow;       // the upper row the line touches on a 100-row display; -1: none
};

class KSpectrumAnalyzerCurveTest : public testing::TestWithParam<CurveCase>
{
};

TEST_P (KSpectrumAnalyzerCurveTest, DrawsTheLevelsAsAPolyline)
{
    const auto& c = GetParam();
    KSpectrumAnalyzer display;
    display.setBackgroundColour (background);
    display.setLineColour (curve);

    for (int i = 0; i < KSpectrumAnalyzer::numLevels; ++i)
        display.setLevel (i, i < 256 ? c.leftLevel : c.rightLevel);

    display.setSize (511, 100);
    const auto shot = snapshot (display);

    // Checks one column. The line may fill one or two rows, because at the top and bottom edges
    // half of it falls outside the image.
    const auto expectRows = [&shot] (int x, int row)
    {
        SCOPED_TRACE (x);
        const auto rows = lineRows (shot, x);

        if (row < 0)
        {
            EXPECT_TRUE (rows.empty());
        }
        else
        {
            // The assertion must come before front(), which is undefined on an empty vector. It
            // returns from the lambda only, so the remaining columns are still checked.
            ASSERT_FALSE (rows.empty());
            EXPECT_EQ (rows.front(), row);
            EXPECT_LE (rows.back(), row + 1);
        }
    };

    // The sampled columns keep well away from the middle, where the curve jumps between levels 255
    // and 256 and would cover many rows at once.
    expectRows (50, c.leftRow);
    expectRows (200, c.leftRow);
    expectRows (300, c.rightRow);
    expectRows (460, c.rightRow);
}

// The name of each case becomes part of the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    KSpectrumAnalyzerLevels, KSpectrumAnalyzerCurveTest,
    testing::Values (CurveCase{ "half", 0.5f, 0.5f, 49, 49 }, CurveCase{ "steps", 0.25f, 0.75f, 74, 24 },
                     CurveCase{ "bottom", 0.0f, 0.0f, 99, 99 }, CurveCase{ "top", 1.0f, 1.0f, 0, 0 },
                     // 1.06 lies 6 % of the height above the top edge: clipped away.
                     CurveCase{ "aboveTheTop", 1.06f, 1.06f, -1, -1 },
                     CurveCase{ "belowTheBottom", -0.5f, 0.5f, -1, 49 }),
    [] (const testing::TestParamInfo<CurveCase>& curveCase) { return std::string (curveCase.param.name); });

//==============================================================================
// The design wrapper

/** The engine's spectrum as a test feeds it. */
struct FakeSpectrum : KSpectrumAnalyzerDesign::Spectrum
{
    bool isReady() const override { return ready.load(); }
    void clearReady() override { ready = false; }
    int getFFTSize() const override { return fftSize; }
    // at() throws for a bin outside the vector, so a copy that reads past the last bin is caught
    // instead of returning stray memory.
    float getBinValue (int bin) const override { return bins.at ((size_t) bin); }
    // With this floor the expected levels follow (value + 100) / 100: the floor itself is level 0,
    // -75 dB is 0.25 and 0 dB is 1.
    float getFloorValue() const override { return -100.0f; }

    /** N / 2 bins from the function of the bin number, marked ready. */
    template <typename Fn> void feed (int n, Fn&& valueOfBin)
    {
        // Size and bins change together to keep bins.size() at fftSize / 2. A size of 0 gives an
        // empty vector, so valueOfBin is never called, yet the spectrum is still marked ready.
        fftSize = n;
        bins.assign ((size_t) juce::jmax (0, n / 2), 0.0f);
        for (size_t b = 0; b < bins.size(); ++b)
            bins[b] = valueOfBin ((int) b);
        // Set last, so that a reader that sees the mark finds the new size and bins already in
        // place.
        ready = true;
    }

    int fftSize = 2048;
    std::vector<float> bins = std::vector<float> (1024, -100.0f);
    std::atomic<bool> ready{ false };
};

/** Stands for the application's main component: it holds the canvas and gives its engine's spectrum. */
struct EngineOwner : juce::Component, KSpectrumAnalyzerDesign::SpectrumOwner
{
    EngineOwner()
    {
        setBounds (0, 0, 400, 300);
        canvas.setBounds (getLocalBounds());
        addAndMakeVisible (canvas);
    }

    KSpectrumAnalyzerDesign::Spectrum* getOutputSpectrum() override
    {
        // A null result plays the case of a main component without an engine; tests switch it
        // through hasEngine.
        return hasEngine ? &spectrum : nullptr;
    }

    FakeSpectrum spectrum;
    bool hasEngine = true;
    FakeDesignCanvas canvas;
};

struct SpectrumDuplicateRecorder : KSpectrumAnalyzerDesign::Listener
{
    void duplicateSpectrumAnalyzer (int compIndex) override { requests.push_back (compIndex); }
    std::vector<int> requests;
};

/** Records the menus it would show instead of opening them. */
class RecordingDesign : public KSpectrumAnalyzerDesign
{
public:
    using KSpectrumAnalyzerDesign::KSpectrumAnalyzerDesign;

    int menusLaunched = 0;

protected:
    // Counting replaces opening, so no popup window appears during the test. The menu's contents
    // are checked separately through buildMenuForOpening().
    void launchMenu (juce::PopupMenu, juce::Point<int>) override { ++menusLaunched; }
};

class KSpectrumAnalyzerDesignTest : public ControlDesignFixture
{
protected:
    KSpectrumAnalyzerDesignTest()
        : ControlDesignFixture ("analyzer-assets")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        // Properties are set without an undo manager, so the set-up adds no undo step. Index 4 is
        // the number that later shows up in selections, duplicate requests and layer moves, and
        // the bounds match those makeDesign gives the component.
        node = juce::ValueTree (IDs::ANALYZER);
        node.setProperty (IDs::compIndex, 4, nullptr)
            .setProperty (IDs::x, 10, nullptr)
            .setProperty (IDs::y, 20, nullptr)
            .setProperty (IDs::w, 200, nullptr)
            .setProperty (IDs::h, 100, nullptr)
            .setProperty (IDs::bgColor, "ff263238", nullptr)
            .setProperty (IDs::freqColor, "ffffffff", nullptr);
        gui.appendChild (node, nullptr);
    }

    /** Built as the canvas's loader does, on the owner's canvas when one is given. */
    template <typename DesignType = KSpectrumAnalyzerDesign>
    std::unique_ptr<DesignType> makeDesign (EngineOwner* owner = nullptr)
    {
        // The design goes on the canvas before updateAnalyzer() builds the display, and gets its
        // bounds last. Callers must declare the owner before the returned pointer, so that the
        // design is destroyed while its parent still exists. Without an owner the design has no
        // parent at all.
        auto design = std::make_unique<DesignType> (node);
        if (owner != nullptr)
            owner->canvas.addAndMakeVisible (*design);
        design->updateAnalyzer();
        design->setBounds (10, 20, 200, 100);
        return design;
    }

    // Needs a design whose display has been built, since getAnalyzer() is null before the first
    // update.
    static std::vector<float> levelsOf (const KSpectrumAnalyzerDesign& design)
    {
        std::vector<float> levels;
        for (int k = 0; k < KSpectrumAnalyzer::numLevels; ++k)
            levels.push_back (design.getAnalyzer()->getLevel (k));
        return levels;
    }

    // A ValueTree is a handle to shared data, so a property a test sets here is seen by the design
    // built from the node, and what the design writes can be read back here.
    juce::ValueTree node;
};

TEST_F (KSpectrumAnalyzerDesignTest, CreatedFromTheNodeShowsTheIdleLineInItsColours)
{
    EngineOwner owner;
    KSpectrumAnalyzerDesign design (node);
    EXPECT_EQ (design.getAnalyzer(), nullptr); // the loader's update builds it
    owner.canvas.addAndMakeVisible (design);
    design.updateAnalyzer();
    design.setBounds (10, 20, 200, 100);

    auto* display = design.getAnalyzer();
    ASSERT_NE (display, nullptr);
    EXPECT_TRUE (display->isIdle());
    EXPECT_FALSE (design.isActive());
    EXPECT_FALSE (design.isTimerRunning());
    EXPECT_FALSE (takesClicks (*display));
    EXPECT_EQ (display->getBackgroundColour(), background);
    EXPECT_EQ (display->getLineColour(), curve);
    EXPECT_EQ (display->getBounds(), design.getLocalBounds());

    const auto shot = snapshot (design);
    // The design is 100 high, so the idle line is centred on y = 50 and touches the rows on either
    // side.
    EXPECT_EQ (lineRows (shot, 100), (std::vector<int>{ 49, 50 }));
    EXPECT_EQ (shot.getPixelAt (100, 10), background);

    // Plain design mode copies nothing, even with a spectrum ready.
    owner.spectrum.feed (2048, [] (int) { return 0.0f; });
    // The fed 0 dB would read as level 1, so a level of 0 proves that nothing was written. The
    // mark staying set shows that the copy gave up before consuming the spectrum.
    design.copySpectrum();
    EXPECT_EQ (display->getLevel (0), 0.0f);
    EXPECT_TRUE (owner.spectrum.isReady());
}

TEST_F (KSpectrumAnalyzerDesignTest, MissingColoursAndLegacySizes)
{
    node.removeProperty (IDs::bgColor, nullptr);
    node.removeProperty (IDs::freqColor, nullptr);
    node.removeProperty (IDs::w, nullptr);
    node.removeProperty (IDs::h, nullptr);
    // Only the older names width and height are present now, and the design must carry their
    // values over to w and h.
    node.setProperty (IDs::width, 150, nullptr);
    node.setProperty (IDs::height, 80, nullptr);

    EngineOwner owner;
    auto design = makeDesign (&owner);
    EXPECT_EQ (design->getAnalyzer()->getBackgroundColour(), juce::Colour());
    EXPECT_EQ (design->getAnalyzer()->getLineColour(), juce::Colour());
    // makeDesign sets the component to 200 x 100 after the update, so finding 150 here also shows
    // that setBounds() does not write back to the node.
    EXPECT_EQ ((int) node[IDs::w], 150);
    EXPECT_EQ ((int) node[IDs::h], 80);
}

TEST_F (KSpectrumAnalyzerDesignTest, PreviewStartsFlatAtTheBottomAndFollowsTheSpectrum)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);
    auto* idleDisplay = design->getAnalyzer();
    design->setLiveMode (true);

    // Entering live mode replaces the display, so the pointer has to be fetched again; the earlier
    // one serves only for the comparison of addresses.
    auto* display = design->getAnalyzer();
    ASSERT_NE (display, nullptr);
    EXPECT_NE (display, idleDisplay); // rebuilt
    EXPECT_TRUE (design->isActive());
    EXPECT_FALSE (display->isIdle());
    EXPECT_TRUE (takesClicks (*display));
    EXPECT_TRUE (design->isTimerRunning());
    // At 33 ms between ticks, each 80 ms pump in this test leaves time for about two copies.
    EXPECT_EQ (design->getTimerInterval(), 33);
    EXPECT_EQ (display->getBackgroundColour(), background);

    // Nothing ready yet: the flat bottom line.
    TestSupport::pumpMessages (80);
    EXPECT_EQ (levelsOf (*design), std::vector<float> (512, 0.0f));
    EXPECT_EQ (lineRows (snapshot (*design), 100), (std::vector<int>{ 99 }));

    // -75 dB in the lower half of the bins, -25 dB above: a step from a quarter to three quarters.
    owner.spectrum.feed (2048, [] (int bin) { return bin < 512 ? -75.0f : -25.0f; });
    // The timer does the copying here, so the test waits for the cleared mark and both end levels.
    // The expectations after it repeat the conditions, so a wait that runs out is reported as a
    // failure.
    TestSupport::pumpUntil (
        [&] {
            return ! owner.spectrum.isReady() && display->getLevel (0) == 0.25f &&
                   display->getLevel (511) == 0.75f;
        });
    EXPECT_FALSE (owner.spectrum.isReady());
    EXPECT_FLOAT_EQ (display->getLevel (0), 0.25f);
    EXPECT_FLOAT_EQ (display->getLevel (511), 0.75f);

    const auto shot = snapshot (*design);
    // With 2048 points level k reads bin 2k, so the step at bin 512 falls at level 256, near x =
    // 100 of 200. Column 40 is on the 0.25 plateau (y = 75) and column 160 on the 0.75 one (y =
    // 25).
    EXPECT_EQ (lineRows (shot, 40).front(), 74);
    EXPECT_EQ (lineRows (shot, 160).front(), 24);
    EXPECT_EQ (shot.getPixelAt (40, 40), background);

    // While the engine does not feed it, the curve keeps its last values.
    owner.spectrum.bins.assign (1024, 0.0f);
    // The bins now hold 0 dB but were not marked ready, so the ticks in this time must leave the
    // levels alone instead of raising them to 1.
    TestSupport::pumpMessages (80);
    EXPECT_FLOAT_EQ (display->getLevel (0), 0.25f);
}

TEST_F (KSpectrumAnalyzerDesignTest, CopiesBinsAtEqualSpacingOverTheFirstHalf)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);
    // Test mode also starts the timer, but no messages are pumped in this test, so each copy
    // happens exactly where copySpectrum() is called.
    design->setTestMode (true);
    auto* display = design->getAnalyzer();

    // Bin b holds b / 10 - 100 dB, so level k tells which (mix of) bins it read.
    const auto ramp = [] (int bin) { return (float) bin * 0.1f - 100.0f; };

    // 2048 points: bins 0, 2, 4, ... 1022 exactly.
    owner.spectrum.feed (2048, ramp);
    design->copySpectrum();
    // Level k reads position k * N / 1024 for N points, here bin 2k. Level 300 reads bin 600,
    // which holds -40 dB and gives 0.6. Level 511 reads bin 1022 at 2.2 dB and gives 1.022, so
    // values above 1 are not clamped.
    EXPECT_NEAR (display->getLevel (0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (display->getLevel (1), 0.002f, 1.0e-5f);
    EXPECT_NEAR (display->getLevel (300), 0.6f, 1.0e-4f);
    EXPECT_NEAR (display->getLevel (511), 1.022f, 1.0e-4f);

    // 512 points (256 bins): levels 0..255 at half-bin steps, the rest keep their values.
    owner.spectrum.feed (512, ramp);
    design->copySpectrum();
    // The position is now k / 2, and odd levels blend two neighbouring bins equally. Level 255
    // reads position 127.5, which is -87.25 dB and gives 0.1275.
    EXPECT_NEAR (display->getLevel (1), 0.0005f, 1.0e-5f);   // between bins 0 and 1
    EXPECT_NEAR (display->getLevel (100), 0.05f, 1.0e-5f);   // bin 50
    EXPECT_NEAR (display->getLevel (255), 0.1275f, 1.0e-4f); // between bins 127 and 128
    EXPECT_NEAR (display->getLevel (256), 0.512f, 1.0e-4f);  // still the 2048-point value
    EXPECT_NEAR (display->getLevel (511), 1.022f, 1.0e-4f);

    // 4096 points: every fourth bin.
    owner.spectrum.feed (4096, ramp);
    design->copySpectrum();
    // Level 511 reads bin 2044, which holds 104.4 dB and gives 2.044.
    EXPECT_NEAR (display->getLevel (511), 2.044f, 1.0e-4f);

    // No bins at all: nothing written, the mark still cleared.
    owner.spectrum.feed (0, ramp);
    design->copySpectrum();
    EXPECT_FALSE (owner.spectrum.isReady());
    EXPECT_NEAR (display->getLevel (511), 2.044f, 1.0e-4f);
}

TEST_F (KSpectrumAnalyzerDesignTest, DecibelsMapToLevels)
{
    struct Case
    {
        float decibels, level;
    };
    // The 6 dB case has to stay last, because the snapshot after the loop draws whatever levels
    // the final case left behind.
    const Case cases[] = { { -100.0f, 0.0f }, { -50.0f, 0.5f }, { 0.0f, 1.0f }, { 6.0f, 1.06f } };

    EngineOwner owner;
    auto design = makeDesign (&owner);
    design->setLiveMode (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        owner.spectrum.feed (2048, [&c] (int) { return c.decibels; });
        design->copySpectrum();
        // All 512 levels are compared exactly, so blending equal bins must not add any rounding
        // error.
        EXPECT_EQ (levelsOf (*design), std::vector<float> (512, c.level));
    }

    // +6 dB draws above the top edge: clipped, only the background shows.
    const auto shot = snapshot (*design);
    EXPECT_TRUE (lineRows (shot, 100).empty());
}

TEST_F (KSpectrumAnalyzerDesignTest, CopiesNothingWithoutANewSpectrumOrAnEngine)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);
    design->setLiveMode (true);
    auto* display = design->getAnalyzer();

    owner.spectrum.feed (2048, [] (int) { return -50.0f; });
    // feed() has just set the mark, so it is taken back by hand to leave fresh bins without a new
    // spectrum.
    owner.spectrum.ready = false; // not marked ready
    design->copySpectrum();
    EXPECT_EQ (display->getLevel (10), 0.0f);

    owner.hasEngine = false; // the main component has no engine wrapper
    owner.spectrum.ready = true;
    // With no spectrum to reach, the copy can neither write levels nor clear the mark, so the mark
    // must survive.
    design->copySpectrum();
    EXPECT_EQ (display->getLevel (10), 0.0f);
    EXPECT_TRUE (owner.spectrum.isReady());

    // Off the main component (a canvas alone) there is nothing to read.
    FakeDesignCanvas canvas;
    canvas.setBounds (0, 0, 400, 300);
    // Adding the design to another parent takes it off the owner's canvas. The engine is switched
    // back on next, so the missing owner among its parents is the only reason left for copying
    // nothing.
    canvas.addAndMakeVisible (*design);
    owner.hasEngine = true;
    design->copySpectrum();
    EXPECT_EQ (display->getLevel (10), 0.0f);
    EXPECT_TRUE (owner.spectrum.isReady());
}

TEST_F (KSpectrumAnalyzerDesignTest, PreviewAndTestModeEachKeepItActive)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);

    design->setLiveMode (true);
    design->setTestMode (true);
    // The wrapper is active while either mode is on, so leaving one of two must neither stop the
    // timer nor bring back the idle line.
    design->setLiveMode (false); // test mode still on
    EXPECT_TRUE (design->isActive());
    EXPECT_TRUE (design->isTimerRunning());
    EXPECT_FALSE (design->getAnalyzer()->isIdle());

    owner.spectrum.feed (2048, [] (int) { return -50.0f; });
    design->copySpectrum();
    ASSERT_EQ (design->getAnalyzer()->getLevel (3), 0.5f);

    // Switching off shows the idle line and stops the timer; switching on starts again from the bottom.
    design->setTestMode (false);
    EXPECT_FALSE (design->isActive());
    EXPECT_FALSE (design->isTimerRunning());
    EXPECT_TRUE (design->getAnalyzer()->isIdle());
    EXPECT_FALSE (takesClicks (*design->getAnalyzer()));
    EXPECT_EQ (lineRows (snapshot (*design), 100), (std::vector<int>{ 49, 50 }));

    design->setLiveMode (true);
    // The level was 0.5 before the modes were switched off, so all zeros show that the old curve
    // does not come back.
    EXPECT_EQ (levelsOf (*design), std::vector<float> (512, 0.0f));
    EXPECT_TRUE (design->isTimerRunning());
}

TEST_F (KSpectrumAnalyzerDesignTest, ColourChangesRecolourWithoutRebuilding)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);
    design->setLiveMode (true);
    owner.spectrum.feed (2048, [] (int) { return -50.0f; });
    design->copySpectrum();
    // Taken after setLiveMode(), which replaces the display. From here on the same address must
    // stay, as a rebuild would lose the curve.
    auto* display = design->getAnalyzer();

    node.setProperty (IDs::freqColor, "ffff0000", nullptr);
    node.setProperty (IDs::bgColor, "ff000000", nullptr);
    EXPECT_EQ (design->getAnalyzer(), display);
    EXPECT_EQ (display->getLevel (3), 0.5f); // the curve survives
    auto shot = snapshot (*design);
    EXPECT_EQ (shot.getPixelAt (100, 10), juce::Colour (juce::Colours::black));
    // Level 0.5 puts the line at y = 50, so row 49 shows part of it. Red over black has no green,
    // while the former white line or the former background would leave some.
    const auto line = shot.getPixelAt (100, 49);
    EXPECT_GT (line.getRed(), 100);
    EXPECT_EQ (line.getGreen(), 0);

    // Other properties do not rebuild either.
    node.setProperty (IDs::opacity, 0.5f, nullptr);
    node.setProperty (IDs::x, 30, nullptr);
    EXPECT_EQ (design->getAnalyzer(), display);

    // An empty colour is transparent black.
    node.setProperty (IDs::bgColor, "", nullptr);
    EXPECT_EQ (display->getBackgroundColour(), juce::Colour());
}

TEST_F (KSpectrumAnalyzerDesignTest, MenuAndItsResults)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);
    SpectrumDuplicateRecorder recorder;
    design->addListener (&recorder);

    // Without a canvas there is no layer sub-menu.
    KSpectrumAnalyzerDesign loose (node);
    juce::StringArray looseTexts;
    // This second design shares the node but has no parent, so it finds no canvas to ask for
    // layers.
    const auto looseMenu = loose.buildMenuForOpening();
    for (juce::PopupMenu::MenuItemIterator it (looseMenu); it.next();)
        looseTexts.add (it.getItem().text);
    EXPECT_EQ (looseTexts.joinIntoString ("|"),
               "Spectrum Analyzer Actions:|Duplicate Spectrum Analyzer|Remove Spectrum Analyzer");

    // Every opening carries exactly one "Move to Layer" sub-menu, listing the layers of that moment.
    owner.canvas.layers = { "Layer 1", "Layer 2" };
    const juce::String expectedLayers[] = { "1000 Layer 1|1001 Layer 2",
                                            "1000 Layer 1|1001 Layer 2|1002 Layer 3",
                                            "1000 Layer 1|1001 Layer 2|1002 Layer 3" };

    // Building the menu three times shows that sub-menus do not pile up, and the layer added
    // before the second opening shows that the list is read afresh.
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE (opening);

        if (opening == 1)
            owner.canvas.layers.add ("Layer 3");

        juce::StringArray texts;
        juce::Array<int> ids;
        const auto menu = design->buildMenuForOpening();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            texts.add (it.getItem().text);
            ids.add (it.getItem().itemID);

            if (auto* layers = it.getItem().subMenu.get())
            {
                juce::StringArray layerTexts;
                for (juce::PopupMenu::MenuItemIterator sub (*layers); sub.next();)
                    layerTexts.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
                EXPECT_EQ (layerTexts.joinIntoString ("|"), expectedLayers[opening]);
            }
        }

        EXPECT_EQ (texts.joinIntoString ("|"), "Spectrum Analyzer Actions:|Duplicate Spectrum "
                                               "Analyzer|Remove Spectrum Analyzer|Move to Layer");
        // Index 0 is the header, so the two actions follow at 1 and 2. Layer items use 1000 plus
        // the layer's position, which keeps them apart from the action numbers.
        EXPECT_EQ (ids[1], 1);
        EXPECT_EQ (ids[2], 2);
    }

    design->handleMenuResult (1);
    EXPECT_EQ (recorder.requests, std::vector<int>{ 4 });
    // 1002 - 1000 = 2, so component 4 goes to the third layer.
    design->handleMenuResult (1002);
    EXPECT_EQ (owner.canvas.layerMoves, (std::vector<std::pair<int, int>>{ { 4, 2 } }));
    // A popup menu returns 0 when it is dismissed, so this must not add a request.
    design->handleMenuResult (0);
    EXPECT_EQ (recorder.requests.size(), 1u);

    // Removal takes the node out of the GUI tree at once, not undoably.
    beginUndoTransaction ("Earlier edit");
    // Leaves a step that could be undone. When canUndo() is false after the removal, the removal
    // has therefore emptied the earlier history as well as recording nothing itself.
    gui.setProperty (IDs::selectedComp, 9, KUndoManager::getInstance());
    design->handleMenuResult (2);
    EXPECT_FALSE (node.getParent().isValid());
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // The recorder was declared after the design and is destroyed first, so it has to be taken off
    // before the test ends.
    design->removeListener (&recorder);
}

TEST_F (KSpectrumAnalyzerDesignTest, RightPressShowsTheMenuThenSelectsAndMoves)
{
    EngineOwner owner;
    auto design = makeDesign<RecordingDesign> (&owner);
    owner.canvas.selected.clear();

    // mouseEvent() takes the current position and then the position of the press. A right press
    // only selects and shows the menu; no undo step exists until the drag.
    design->mouseDown (
        mouseEvent (*design, juce::Point<int>{ 50, 50 }, juce::Point<int>{ 50, 50 }, rightButton));
    EXPECT_EQ (design->menusLaunched, 1);
    EXPECT_EQ (owner.canvas.selected, std::vector<int>{ 4 });
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "");

    design->mouseDrag (
        mouseEvent (*design, juce::Point<int>{ 60, 45 }, juce::Point<int>{ 50, 50 }, rightButton));
    // The pointer went from (50, 50) to (60, 45), so the node moves by +10 and -5 from (10, 20).
    EXPECT_EQ ((int) node[IDs::x], 20);
    EXPECT_EQ ((int) node[IDs::y], 15);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Moving spectrum analyzer");

    // On one of several selected components the canvas's selection menu opens instead.
    owner.canvas.selected = { 4, 5 };
    design->mouseDown (
        mouseEvent (*design, juce::Point<int>{ 50, 50 }, juce::Point<int>{ 50, 50 }, rightButton));
    // The count stays at 1 from the first press, so the design's own menu was not opened again.
    EXPECT_EQ (design->menusLaunched, 1);
    EXPECT_EQ (owner.canvas.selectionMenus, 1);
}

TEST_F (KSpectrumAnalyzerDesignTest, LeftPressesAndDragsAlsoWhileActive)
{
    EngineOwner owner;
    auto design = makeDesign (&owner);
    design->setLiveMode (true);

    // Alt does not complete a pending link: the press selects and begins a move.
    design->mouseDown (mouseEvent (*design, juce::Point<int>{ 50, 50 }, juce::Point<int>{ 50, 50 },
                                   leftButton.withFlags (juce::ModifierKeys::altModifier)));
    EXPECT_TRUE (owner.canvas.linkRequests.empty());
    EXPECT_EQ (owner.canvas.selected, std::vector<int>{ 4 });
    design->setBounds (10, 20, 200, 100);

    // A move is clamped inside the canvas (400 x 300); the analyzer does not snap.
    design->mouseDrag (
        mouseEvent (*design, juce::Point<int>{ 450, 50 }, juce::Point<int>{ 50, 50 }, leftButton));
    // The drag of +400 asks for x = 410, but a 200 wide component on a 400 wide canvas can go no
    // further than 200.
    EXPECT_EQ ((int) node[IDs::x], 200);
    EXPECT_EQ ((int) node[IDs::y], 20);
    EXPECT_EQ ((int) node[IDs::w], 200);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Moving spectrum analyzer");
    // One undo takes back the whole move, returning x to its value before the press.
    KUndoManager::getInstance()->undo();
    EXPECT_EQ ((int) node[IDs::x], 10);
}

TEST_F (KSpectrumAnalyzerDesignTest, SelectionWithoutCanvasJoinsTheMoveStep)
{
    auto design = makeDesign();

    // The move's step begins before the selection is written, so both undo together.
    design->mouseDown (
        mouseEvent (*design, juce::Point<int>{ 50, 50 }, juce::Point<int>{ 50, 50 }, leftButton));
    // With no canvas to take the selection, the press writes it to the GUI tree as an undoable
    // change.
    EXPECT_EQ ((int) gui[IDs::selectedComp], 4);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Moving spectrum analyzer");
    KUndoManager::getInstance()->undo();
    // The property did not exist before the press, so undoing removes it altogether instead of
    // restoring a number.
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp));
}

TEST_F (KSpectrumAnalyzerDesignTest, IndexIsWrittenWithoutUndo)
{
    auto design = makeDesign();
    // Emptied first, so that canUndo() afterwards answers for the index write alone.
    KUndoManager::getInstance()->clearUndoHistory();
    design->setAnalyzerIndex (3);
    EXPECT_EQ ((int) node[IDs::analyzerIndex], 3);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}
} // namespace
