/*
 * Checks the editor's size arithmetic on its own and then a real editor over a processor. The
 * fixture can write a GUI tree into the bundle before the processor is constructed, and the editor
 * takes its design size from that tree. The editor tests cover the window limits, the layout of
 * renderer and settings menu, the menu's scales, file drags and drops, the timed drop status and
 * the painted overlay. Drop statuses are removed by delayed callbacks, so those tests run the
 * message loop to let time pass. An editor must be destroyed before its processor.
 */
#include "ExportedPluginEditor.h"
#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "ShellFixtures.h"

#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using ShellFixtures::ScopedResources;

// A fixed area keeps the pure size tests independent of the display they run on.
const juce::Rectangle<int> fullHdUserArea{ 0, 0, 1920, 1040 };

// Values keep the type they are given, so a case can store a number as text.
juce::ValueTree guiTree (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree gui (IDs::GUI);
    for (const auto& [name, value] : properties)
        gui.setProperty (name, value, nullptr);
    return gui;
}

// Creating the folder again is harmless. Files stay in it between tests, so the writers below
// replace what they find.
juce::File dropFolder()
{
    auto folder = TestSupport::testHome().getChildFile ("editor-drops");
    folder.createDirectory();
    return folder;
}

// Writes a tenth of a second of mono sound: 4410 samples at 44100 Hz, at half amplitude.
juce::File writeSine (const juce::String& name, double hz = 440.0)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> audio (1, 4410);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));

    auto file = dropFolder().getChildFile (name);
    // A FileOutputStream appends to an existing file, so an earlier run's sound must go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream once it has been created, and closes it when it is
    // destroyed.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        << name;
    // The writer is destroyed as the function returns, so the file is complete by the time the
    // caller uses its path.
    return file;
}

// The content is never audio, whatever the extension: "fake.wav" passes a check of the name but
// fails to decode.
juce::File writeText (const juce::String& name)
{
    auto file = dropFolder().getChildFile (name);
    file.replaceWithText ("this is not audio");
    return file;
}

juce::StringArray pathsOf (std::initializer_list<juce::File> files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}

// Looks at direct children and not deeper, and returns the first match in z-order or null.
template <typename ChildType> ChildType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ChildType*> (child))
            return typed;
    return nullptr;
}

class ExportedPluginEditorTest : public ::testing::Test
{
protected:
    /** A processor whose bundle holds the GUI tree as GUIState.xml (none for an invalid tree). */
    void makeProcessor (const juce::ValueTree& gui = {})
    {
        // This must happen before the processor is constructed. For an invalid tree nothing is
        // written, but a file left by an earlier call is not removed either.
        if (gui.isValid())
            gui.createXml()->writeTo (resources.folder.getChildFile ("GUIState.xml"));

        processor = std::make_unique<ExportedPluginProcessor>();
        ASSERT_TRUE (processor->hasEditor());
    }

    // createEditor hands the editor over to the caller. A former editor would be destroyed only
    // after the new one has been made, so tests that reopen reset it first.
    ExportedPluginEditor& openEditor()
    {
        editor.reset (dynamic_cast<ExportedPluginEditor*> (processor->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    // Needs an open editor, as it searches that editor's children.
    juce::ComboBox& settingsMenu()
    {
        auto* menu = findChild<juce::ComboBox> (*editor);
        EXPECT_NE (menu, nullptr);
        return *menu;
    }

    // The synchronous notification runs the menu's handler before this returns, so tests can check
    // the new size at once.
    void choose (int itemId) { settingsMenu().setSelectedId (itemId, juce::sendNotificationSync); }

    // The editor refers to the processor and so goes first.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    ScopedResources resources{ "editor-bundle" };
    std::unique_ptr<ExportedPluginProcessor> processor;
    std::unique_ptr<ExportedPluginEditor> editor;
};
} // namespace

//==============================================================================
TEST (ExportedPluginEditorSizing, DesignSizeFromTheTree)
{
    struct Case
    {
        juce::ValueTree gui;
        juce::Point<int> expected;
    };

    // Width and height are looked up separately, each with guiW or guiH ahead of width or height,
    // and 800 x 600 for what is missing. Text such as "1024" is read as a number. A guiW of 0
    // counts as present, so it is raised to the minimum of 120 and the width of 900 is ignored.
    const std::vector<Case> cases = {
        { guiTree ({ { "guiW", 1000 }, { "guiH", 600 } }), { 1000, 600 } },
        { guiTree ({ { "width", 640 }, { "height", 480 } }), { 640, 480 } },
        { guiTree ({ { "guiW", 900 }, { "width", 640 }, { "guiH", 500 }, { "height", 480 } }), { 900, 500 } },
        { guiTree ({ { "guiW", "1024" }, { "height", 700 } }), { 1024, 700 } },
        { guiTree ({ { "guiW", 100 }, { "guiH", 50 } }), { 120, 80 } },
        { guiTree ({ { "guiW", 0 }, { "width", 900 } }), { 120, 600 } },
        { guiTree ({}), { 800, 600 } },
        { juce::ValueTree(), { 800, 600 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readEditorDesignSize (c.gui), c.expected) << c.gui.toXmlString();
}

TEST (ExportedPluginEditorSizing, InitialSizeAndLimits)
{
    struct Case
    {
        int designWidth, designHeight;
        juce::Rectangle<int> userArea;
        double scale;
        // The expected minimum is an eighth of the design but at least 240 x 160, so a width of
        // 3000 gives 375 and 1600 gives 240. The maximum is three times the design.
        int width, height, minWidth, minHeight, maxWidth, maxHeight;
    };

    // 1000 x 600 opens at full size, while 1201 x 700 and 1000 x 761 open at 75 %. The scale falls
    // further when the height does not fit: 2000 px into 790 gives 0.395. Sizes are rounded, so
    // 1201 * 0.75 = 900.75 becomes 901. With an empty area the 320 x 240 floor gives 320 / 800 =
    // 0.4.
    const std::vector<Case> cases = {
        { 1600, 900, fullHdUserArea, 0.75, 1200, 675, 240, 160, 4800, 2700 },
        { 400, 300, fullHdUserArea, 1.0, 400, 300, 240, 160, 1200, 900 },
        { 1000, 600, fullHdUserArea, 1.0, 1000, 600, 240, 160, 3000, 1800 },
        { 1201, 700, fullHdUserArea, 0.75, 901, 525, 240, 160, 3603, 2100 },
        { 1000, 761, fullHdUserArea, 0.75, 750, 571, 240, 160, 3000, 2283 },
        { 3000, 2000, fullHdUserArea, 790.0 / 2000.0, 1185, 790, 375, 250, 9000, 6000 },
        { 800, 600, {}, 0.4, 320, 240, 240, 160, 2400, 1800 },      // 320 x 240 floor of the available area
        { 5000, 4000, {}, 0.2, 1000, 800, 625, 500, 15000, 12000 }, // never below 20 %
    };

    for (const auto& c : cases)
    {
        const auto sizing = computeInitialEditorSizing (c.designWidth, c.designHeight, c.userArea);
        const auto what = juce::String (c.designWidth) + "x" + juce::String (c.designHeight);
        EXPECT_NEAR (sizing.scale, c.scale, 1e-9) << what;
        EXPECT_EQ (juce::Point<int> (sizing.width, sizing.height), juce::Point<int> (c.width, c.height))
            << what;
        EXPECT_EQ (juce::Point<int> (sizing.minWidth, sizing.minHeight),
                   juce::Point<int> (c.minWidth, c.minHeight))
            << what;
        EXPECT_EQ (juce::Point<int> (sizing.maxWidth, sizing.maxHeight),
                   juce::Point<int> (c.maxWidth, c.maxHeight))
            << what;
    }
}

// Fitting uses 82 % of the area's width and 76 % of its height, takes the smaller ratio and stays
// within 0.2 and 1. For 2000 x 1200 the ratios are about 0.787 and 0.659, so the height decides;
// for 3000 x 600 the width does.
TEST (ExportedPluginEditorSizing, FitToScreenAndMenuScales)
{
    EXPECT_FLOAT_EQ (computeFitToScreenScale (1000, 600, fullHdUserArea), 1.0f);
    EXPECT_NEAR (computeFitToScreenScale (2000, 1200, fullHdUserArea), 1040.0f * 0.76f / 1200.0f, 1e-5);
    EXPECT_NEAR (computeFitToScreenScale (3000, 600, fullHdUserArea), 1920.0f * 0.82f / 3000.0f, 1e-5);
    EXPECT_FLOAT_EQ (computeFitToScreenScale (20000, 20000, fullHdUserArea), 0.2f);
    // No 320 x 240 floor applies here: the same design and empty area give 0.4 for the initial
    // size but 0.2 for the fit.
    EXPECT_FLOAT_EQ (computeFitToScreenScale (800, 600, {}), 0.2f);

    struct Case
    {
        int designWidth, designHeight;
        float scale;
        juce::Point<int> expected;
    };

    // The scale is limited to 0.2 to 3 before it is applied, so 5.0 gives 3000 x 1800 and 0.05
    // gives 400 x 200. The result then obeys the minimum size: 200 x 150 at 0.75 would be 150 x
    // 113 and becomes 240 x 160.
    for (const auto& c : std::vector<Case>{ { 1000, 600, 1.5f, { 1500, 900 } },
                                            { 200, 150, 0.75f, { 240, 160 } },
                                            { 1000, 600, 0.75f, { 750, 450 } },
                                            { 333, 333, 1.25f, { 416, 416 } },
                                            { 1001, 601, 0.5f, { 501, 301 } }, // halves away from zero
                                            { 1000, 600, 5.0f, { 3000, 1800 } },
                                            { 2000, 1000, 0.05f, { 400, 200 } } })
        EXPECT_EQ (computeScaledEditorSize (c.designWidth, c.designHeight, c.scale), c.expected)
            << c.designWidth << "x" << c.designHeight << " at " << c.scale;
}

//==============================================================================
TEST_F (ExportedPluginEditorTest, OpensAtTheSizeItsTreeAsksFor)
{
    struct Case
    {
        juce::ValueTree gui;
        juce::Point<int> design;
    };

    for (const auto& c :
         std::vector<Case>{ { guiTree ({ { "guiW", 640 }, { "guiH", 400 } }), { 640, 400 } },
                            { guiTree ({ { "width", 500 }, { "height", 300 } }), { 500, 300 } },
                            { guiTree ({ { "guiW", 1600 }, { "guiH", 900 } }), { 1600, 900 } },
                            { juce::ValueTree(), { 800, 600 } } })
    {
        // The old pair is taken down, editor first, before the next bundle is written.
        editor.reset();
        processor.reset();
        // The last case writes no GUIState.xml and would otherwise read the 1600 x 900 tree of the
        // case before it.
        resources.folder.getChildFile ("GUIState.xml").deleteFile();
        makeProcessor (c.gui);
        auto& e = openEditor();

        // The real display decides the opening size, so the expectation comes from the same
        // functions and not from fixed numbers.
        const auto sizing = computeInitialEditorSizing (c.design.x, c.design.y,
                                                        getEditorUserArea ({ 0, 0, c.design.x, c.design.y }));
        const auto what = c.gui.toXmlString();
        EXPECT_EQ (juce::Point<int> (e.getDesignWidth(), e.getDesignHeight()), c.design) << what;
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, sizing.width, sizing.height)) << what;
        // Opening may shrink the design but never enlarges it.
        EXPECT_LE (e.getWidth(), c.design.x) << what;

        ASSERT_NE (e.getConstrainer(), nullptr);
        EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), sizing.minWidth) << what;
        EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), sizing.minHeight) << what;
        EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 3 * c.design.x) << what;
        EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 3 * c.design.y) << what;
        EXPECT_TRUE (e.isResizable()) << what;
    }
}

TEST_F (ExportedPluginEditorTest, RendererFillsTheWindowAndTheMenuSitsTopRight)
{
    makeProcessor (guiTree ({ { "guiW", 400 }, { "guiH", 300 } }));
    auto& e = openEditor();
    auto* renderer = findChild<GUIRenderer> (e);
    ASSERT_NE (renderer, nullptr);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> menu;
    };

    // The menu is 124 x 24, 4 px from the right and 3 px from the top: 800 - 124 - 4 = 672. In a
    // small window it shrinks to keep these margins, so 100 x 20 leaves 92 x 14, and at 6 x 4 its
    // size stops at zero instead of turning negative.
    for (const auto& c : std::vector<Case>{ { 800, 600, { 672, 3, 124, 24 } },
                                            { 132, 30, { 4, 3, 124, 24 } },
                                            { 100, 20, { 4, 3, 92, 14 } },
                                            { 6, 4, { 4, 3, 0, 0 } } })
    {
        // setSize bypasses the constrainer, which is why sizes below the window's minimum can be
        // tried.
        e.setSize (c.width, c.height);
        EXPECT_EQ (renderer->getBounds(), e.getLocalBounds()) << c.width;
        EXPECT_EQ (settingsMenu().getBounds(), c.menu) << c.width;
        EXPECT_TRUE (renderer->isVisible());
        EXPECT_TRUE (settingsMenu().isVisible());
        // A higher child index lies in front. Behind the renderer, which fills the window, the
        // menu could be neither seen nor clicked.
        EXPECT_GT (e.getIndexOfChildComponent (&settingsMenu()), e.getIndexOfChildComponent (renderer))
            << c.width;
    }
}

//==============================================================================
TEST_F (ExportedPluginEditorTest, SettingsMenuItems)
{
    makeProcessor();
    openEditor();
    auto& menu = settingsMenu();

    EXPECT_EQ (menu.getTextWhenNothingSelected(), "Settings");
    // An id of 0 means that nothing is selected, which is when the box shows its "Settings" text.
    EXPECT_EQ (menu.getSelectedId(), 0);

    juce::StringArray items;
    // Walks the popup menu itself, where separators appear in their place among the items.
    for (juce::PopupMenu::MenuItemIterator it (*menu.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("--") : juce::String (item.itemID) + " " + item.text);
    }

    // The ids of the scale items are their percentages, which the other tests rely on when they
    // choose 75 or 150.
    EXPECT_EQ (items, juce::StringArray ({ "1 Fit to Screen", "--", "75 Small (75%)", "100 Normal (100%)",
                                           "125 Large (125%)", "150 XL (150%)", "--", "1000 Plugin Info" }));

    EXPECT_EQ (menu.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xee11171d));
    EXPECT_EQ (menu.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xffff9500));
    EXPECT_EQ (menu.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               juce::Colour (0xffff9500).withAlpha (0.26f));
}

TEST_F (ExportedPluginEditorTest, MenuScalesResizeTheWindowAndTheMenuResets)
{
    makeProcessor (guiTree ({ { "guiW", 1000 }, { "guiH", 600 } }));
    auto& e = openEditor();

    struct Case
    {
        int itemId;
        juce::Point<int> size;
    };

    for (const auto& c : std::vector<Case>{ { 150, { 1500, 900 } },
                                            { 75, { 750, 450 } },
                                            { 125, { 1250, 750 } },
                                            { 100, { 1000, 600 } },
                                            { 150, { 1500, 900 } } })
    {
        // Each case starts from a size that no scale produces, so the new size must come from the
        // chosen item.
        e.setSize (500, 400);
        choose (c.itemId);
        EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), c.size) << c.itemId;
        // The selection must return to 0, because a combo box does not report the choice of an
        // item that is already selected.
        EXPECT_EQ (settingsMenu().getSelectedId(), 0) << c.itemId;
        EXPECT_EQ (settingsMenu().getText(), "") << c.itemId;
    }

    // Choosing the same item again acts again.
    e.setSize (500, 400);
    choose (150);
    EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), juce::Point<int> (1500, 900));

    e.setSize (500, 400);
    choose (1);
    // The fit depends on the display the window is on, so the expected size is worked out from the
    // window's own bounds.
    const auto fit = computeScaledEditorSize (
        1000, 600, computeFitToScreenScale (1000, 600, getEditorUserArea (e.getScreenBounds())));
    EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), fit);
    EXPECT_LE (e.getWidth(), 1000);
    EXPECT_EQ (settingsMenu().getSelectedId(), 0);
}

// 75 % of 200 x 150 would be 150 x 113, so the minimum size wins, and the window ends up larger
// than the design.
TEST_F (ExportedPluginEditorTest, SmallScaleOfASmallDesignStopsAtTheMinimum)
{
    makeProcessor (guiTree ({ { "guiW", 200 }, { "guiH", 150 } }));
    auto& e = openEditor();

    choose (75);
    EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), juce::Point<int> (240, 160));
}

//==============================================================================
TEST_F (ExportedPluginEditorTest, DragHoverTextsAndExit)
{
    makeProcessor();
    auto& e = openEditor();
    const auto wav = writeSine ("hover.wav");
    const auto text = writeText ("notes.txt");

    struct Case
    {
        juce::StringArray paths;
        bool interested;
        juce::String hoverText;
    };

    // A drag is of interest when at least one path names an existing file of a supported type. A
    // text file beside it does no harm, while missing files and relative paths do not count.
    const std::vector<Case> cases = {
        { pathsOf ({ wav }), true, "Drop audio sample to play it from the keyboard" },
        { pathsOf ({ text, wav }), true, "Drop audio sample to play it from the keyboard" },
        { pathsOf ({ text }), false, "Drop a supported audio sample" },
        { pathsOf ({ dropFolder().getChildFile ("missing.wav") }), false, "Drop a supported audio sample" },
        { juce::StringArray ({ "relative.wav" }), false, "Drop a supported audio sample" },
        { juce::StringArray(), false, "Drop a supported audio sample" },
    };

    for (const auto& c : cases)
    {
        const auto what = c.paths.joinIntoString (", ");
        EXPECT_EQ (e.isInterestedInFileDrag (c.paths), c.interested) << what;

        // Called directly even for paths the editor has declined, to see the error text it would
        // show.
        e.fileDragEnter (c.paths, 10, 10);
        EXPECT_TRUE (e.isFileDragActive()) << what;
        EXPECT_EQ (e.getDropStatusText(), c.hoverText) << what;
        EXPECT_EQ (e.isDropStatusError(), ! c.interested) << what;

        e.fileDragExit (c.paths);
        EXPECT_FALSE (e.isFileDragActive()) << what;
        EXPECT_EQ (e.getDropStatusText(), "") << what;
        EXPECT_FALSE (e.isDropStatusError()) << what;
    }

    // The hover text is not timed: it stays while the drag hovers.
    e.fileDragEnter (pathsOf ({ wav }), 10, 10);
    // As long as the wait that PendingRemovalAfterTheEditorIsGone uses for a drop status to come
    // due.
    TestSupport::pumpMessages (2800);
    EXPECT_EQ (e.getDropStatusText(), "Drop audio sample to play it from the keyboard");
}

TEST_F (ExportedPluginEditorTest, DropsReachTheProcessor)
{
    makeProcessor();
    auto& e = openEditor();
    const auto tone = writeSine ("tone.wav");
    const auto second = writeSine ("second.wav", 660.0);
    const auto text = writeText ("readme.txt");
    const auto fake = writeText ("fake.wav");

    struct Case
    {
        juce::StringArray paths;
        juce::String status;
        bool error;
        juce::String droppedName; // the processor's record afterwards
    };

    // The failing cases come first because all cases share one processor, and they expect its
    // record to be still empty. Files of other types are skipped and not counted. A single mapped
    // file is recorded by name, several by their number.
    const std::vector<Case> cases = {
        { pathsOf ({ text }), "Drop a WAV, AIFF, FLAC, OGG, or MP3 sample", true, "" },
        { juce::StringArray(), "Drop a WAV, AIFF, FLAC, OGG, or MP3 sample", true, "" },
        { pathsOf ({ fake }), "Could not map dropped samples", true, "" },
        { pathsOf ({ text, tone }), "Mapped 1 samples across the keyboard", false, "tone.wav" },
        { pathsOf ({ tone, text, second }), "Mapped 2 samples across the keyboard", false,
          "2 mapped samples" },
    };

    for (const auto& c : cases)
    {
        const auto what = c.paths.joinIntoString (", ");
        // Enter comes before the drop, as in a real drag, so the drop also has to end the hover
        // state.
        e.fileDragEnter (c.paths, 5, 5);
        e.filesDropped (c.paths, 5, 5);

        EXPECT_FALSE (e.isFileDragActive()) << what;
        EXPECT_EQ (e.getDropStatusText(), c.status) << what;
        EXPECT_EQ (e.isDropStatusError(), c.error) << what;
        EXPECT_EQ (processor->getRuntimeDroppedSampleName(), c.droppedName) << what;
    }
}

TEST_F (ExportedPluginEditorTest, OneFileOnADrumPadLoadsIntoThatPad)
{
    auto gui = guiTree ({ { "guiW", 400 }, { "guiH", 300 } });
    juce::ValueTree pad (IDs::DRUMPAD);
    // The pad covers 100 to 201 in both directions, so the drop point at 150, 150 lies well inside
    // it.
    for (const auto& [name, value] :
         std::vector<std::pair<juce::Identifier, juce::var>>{ { IDs::compIndex, 1 },
                                                              { IDs::x, 100 },
                                                              { IDs::y, 100 },
                                                              { IDs::w, 102 },
                                                              { IDs::h, 102 },
                                                              { "midiNote", 36 } })
        pad.setProperty (name, value, nullptr);
    gui.appendChild (pad, nullptr);

    makeProcessor (gui);
    auto& e = openEditor();
    // The window may have opened smaller on a small display. At 100 % the positions in the tree
    // equal those in the editor.
    choose (100);
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));

    auto* renderer = findChild<GUIRenderer> (e);
    ASSERT_NE (renderer, nullptr);

    // A drop finds its pad only among the pads on screen, as in a host's window.
    e.addToDesktop (0);
    e.setVisible (true);
    // The window may take a while to appear, so the message loop runs until it does.
    ASSERT_TRUE (TestSupport::pumpUntil ([&e] { return e.isShowing(); }))
        << "the editor never came on screen";
    // Checks the premise, so that a wrong layout is not mistaken for a failed drop.
    ASSERT_EQ (renderer->getDrumPadNoteAt ({ 150, 150 }), 36)
        << "no drum pad of note 36 under the drop point";

    const auto kick = writeSine ("kick.wav", 60.0);
    const auto snare = writeSine ("snare.wav", 200.0);

    e.filesDropped (pathsOf ({ kick }), 150, 150);
    // Note 36 is shown as C1, the naming in which middle C, note 60, is C3.
    EXPECT_EQ (e.getDropStatusText(), "Loaded pad C1: kick.wav");
    EXPECT_FALSE (e.isDropStatusError());
    EXPECT_EQ (processor->getRuntimeDroppedSampleName(), "kick.wav");

    // Two files over a pad are mapped across the keyboard.
    e.filesDropped (pathsOf ({ kick, snare }), 150, 150);
    EXPECT_EQ (e.getDropStatusText(), "Mapped 2 samples across the keyboard");

    // A single file over the pad takes the pad's route even when it cannot be decoded, hence the
    // pad's message and not the mapping one.
    e.filesDropped (pathsOf ({ writeText ("bad.wav") }), 150, 150);
    EXPECT_EQ (e.getDropStatusText(), "Could not load pad sample");
    EXPECT_TRUE (e.isDropStatusError());
}

//==============================================================================
TEST_F (ExportedPluginEditorTest, DropStatusLeavesAfterItsTime)
{
    // Two statuses overlap: the first is set at 0 ms and the second at about 1000 ms. At about
    // 3000 ms the first one's removal is past while the second is only 2000 ms old, so a removal
    // may clear nothing but its own status.
    makeProcessor();
    auto& e = openEditor();
    const auto tone = writeSine ("timed.wav");

    e.filesDropped (pathsOf ({ tone }), 5, 5);
    TestSupport::pumpMessages (1000);
    e.filesDropped (pathsOf ({ writeText ("second.txt") }), 5, 5);
    EXPECT_EQ (e.getDropStatusText(), "Drop a WAV, AIFF, FLAC, OGG, or MP3 sample");

    TestSupport::pumpMessages (2000); // the first status's removal has run
    EXPECT_EQ (e.getDropStatusText(), "Drop a WAV, AIFF, FLAC, OGG, or MP3 sample");
    EXPECT_TRUE (e.isDropStatusError());

    // Waits for the condition instead of a fixed time, and for text and error flag together, since
    // both must go.
    TestSupport::pumpUntil ([&] { return e.getDropStatusText() == "" && ! e.isDropStatusError(); });
    EXPECT_EQ (e.getDropStatusText(), "");
    EXPECT_FALSE (e.isDropStatusError());
}

// Both drops give the same text, so a removal that recognised its status by the text alone would
// clear the second one too early. At the check the second status is about 2000 ms old and the
// first about 3000 ms.
TEST_F (ExportedPluginEditorTest, ARepeatedStatusLivesItsFullTime)
{
    makeProcessor();
    auto& e = openEditor();
    const auto text = pathsOf ({ writeText ("again.txt") });

    e.filesDropped (text, 5, 5);
    TestSupport::pumpMessages (1000);
    e.filesDropped (text, 5, 5);

    TestSupport::pumpMessages (2000);
    EXPECT_EQ (e.getDropStatusText(), "Drop a WAV, AIFF, FLAC, OGG, or MP3 sample");

    TestSupport::pumpUntil ([&] { return e.getDropStatusText() == ""; });
    EXPECT_EQ (e.getDropStatusText(), "");
}

// The removal is still pending when the editor is destroyed. It comes due during the wait and must
// not touch the deleted editor, and a new editor starts without a status.
TEST_F (ExportedPluginEditorTest, PendingRemovalAfterTheEditorIsGone)
{
    makeProcessor();
    openEditor().filesDropped (pathsOf ({ writeText ("gone.txt") }), 5, 5);
    editor.reset();

    TestSupport::pumpMessages (2800);

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getDropStatusText(), "");
    EXPECT_FALSE (reopened.isFileDragActive());
}

TEST_F (ExportedPluginEditorTest, OverlayPaintsWithAndWithoutStatus)
{
    makeProcessor();
    auto& e = openEditor();

    // The snapshot paints off screen, so no window is needed. A scale of 1 makes image pixels
    // equal to editor coordinates.
    const auto render = [&e] (int width, int height)
    {
        e.setSize (width, height);
        return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    };

    // Idle: the black window, the menu aside.
    auto idle = render (400, 300);
    // The middle of the window. At a width of 400 the menu starts at x = 272, so the probes at x =
    // 200 never touch it.
    EXPECT_EQ (idle.getPixelAt (200, 150), juce::Colours::black);

    e.fileDragEnter (pathsOf ({ writeSine ("paint.wav") }), 5, 5);
    auto hovering = render (400, 300);
    EXPECT_NE (hovering.getPixelAt (200, 150), juce::Colours::black); // the card
    // Ends the hover, so that the next picture shows the drop status alone.
    e.fileDragExit ({});

    // On a low window the card keeps its 82 px minimum and reaches past the margins.
    e.filesDropped (pathsOf ({ writeText ("paint.txt") }), 5, 5);
    auto low = render (400, 100);
    EXPECT_NE (low.getPixelAt (200, 50), juce::Colours::black);
    // A centred card of 82 px in a height of 100 spans 9 to 91, so y = 12 is on the card and y = 6
    // is still the black window.
    EXPECT_NE (low.getPixelAt (200, 12), juce::Colours::black);
    EXPECT_EQ (low.getPixelAt (200, 6), juce::Colours::black);
}
