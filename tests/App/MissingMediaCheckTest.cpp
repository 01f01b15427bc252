/*
 * Follows missing samples and images from stale stored paths to relinked ones, at three levels.
 * The resolver thread runs alone on small folders of real files; then a whole main component opens
 * a project whose folder was moved after saving, with fake dialogs that record requests and give
 * queued answers; last, the check runs with native dialogs on screen. In the project tests answers
 * are queued before the project opens, because the check asks during the reload that follows. The
 * results are then read back from the sampler, the GUI tree and the recorded dialogs.
 */
#include "App/MissingMediaCheck.h"
#include "App/MainComponent.h"
#include "App/SampleResolveThread.h"
#include "Common/Services/ProjectFiles.h"
#include "ExpansionTestFiles.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "Mapping/MissingSampleDialog.h"
#include "TestSupport.h"

#include <Engine/SamplerProcessor.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Writes a real 4 by 4 image, creating the folders above it.
void missingMediaWritePng (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to a file that exists, so an old one has to go first.
    file.deleteFile();
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Stored-path templates: "{old}" and "{new}" are the project folder before and after the move,
    "{root}" the folder both lie in. */
juce::String missingMediaExpand (const juce::String& text, const juce::File& root)
{
    // "{old}/Samples/a.wav" becomes "old/Proj/Samples/a.wav" below the root, a place where the
    // tests write nothing. Text without a template, such as a Windows path, passes through
    // unchanged.
    return text.replace ("{old}", root.getChildFile ("old/Proj").getFullPathName())
        .replace ("{new}", root.getChildFile ("new/place/Proj").getFullPathName())
        .replace ("{root}", root.getFullPathName());
}

//==============================================================================
struct MissingMediaResolverCase
{
    const char* name;
    juce::StringArray files;    // written below the moved project folder
    juce::StringArray stored;   // the samples' stored paths
    juce::StringArray expected; // per sample: the file found (below the moved folder), "" for none
    // Templates as well: the start of a stored path and what the resolver puts in its place, both
    // empty when it detects no shift.
    juce::String oldPrefix, newPrefix;
};

// Each case builds the moved folder anew, runs the resolver to its end and compares three things:
// the file found per sample, the path shift and the progress reported. The shift comes from a
// stored path and an indexed file of the same name, by cutting off the ending they share. It is
// tried before the plain name.
TEST (SampleResolveThread, FindsMovedSamplesByPathShiftThenByName)
{
    // In the first case "old/Proj/Samples/a.wav" and "new/place/Proj/Samples/a.wav" share
    // "Proj/Samples/a.wav", so "old" turns into "new/place". That leads b.wav to "Samples/sub",
    // where its name alone would give "Zed/b.wav". A stored path that is nothing but the shared
    // ending leaves no prefix to replace. In the Windows case the backslashes match no slash, so
    // just the file name is shared and both prefixes reach down to "Samples" with its separator.
    const std::vector<MissingMediaResolverCase> cases{
        { "moved: the shift wins over a later file of the same name; a link cycle ends",
          { "Samples/a.wav", "Samples/sub/b.wav", "Zed/b.wav" },
          { "{old}/Samples/a.wav", "{old}/Samples/sub/b.wav" },
          { "Samples/a.wav", "Samples/sub/b.wav" },
          "{root}/old",
          "{root}/new/place" },
        { "by name: the last found, case counts",
          { "Samples/a.wav", "A/dup.wav", "B/dup.wav", "Samples/kick.wav" },
          { "{old}/Samples/a.wav", "/elsewhere/dup.wav", "{old}/Samples/Kick.wav" },
          { "Samples/a.wav", "B/dup.wav", "" },
          "{root}/old",
          "{root}/new/place" },
        { "a name not in the index does not set the shift",
          { "Samples/a.wav" },
          { "{old}/Samples/gone.wav", "/else/where/Samples/a.wav" },
          { "", "Samples/a.wav" },
          "/else/where",
          "{new}" },
        { "one path ends the other: no shift, the name still matches",
          { "Samples/a.wav" },
          { "Proj/Samples/a.wav" },
          { "Samples/a.wav" },
          "",
          "" },
        { "paths stored on Windows",
          { "Samples/a.wav", "Samples/c.flac" },
          { "C:\\Users\\me\\Proj\\Samples\\a.wav", "C:\\Users\\me\\Proj\\Samples\\c.flac" },
          { "Samples/a.wav", "Samples/c.flac" },
          "C:\\Users\\me\\Proj\\Samples\\",
          "{new}/Samples/" },
        { "only audio files are indexed", { "Samples/a.txt" }, { "{old}/Samples/a.txt" }, { "" }, "", "" },
        { "nothing found", { "other.wav" }, { "{old}/gone.wav", "" }, { "", "" }, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto root = TestSupport::freshFolder ("missing-media/resolver");
        const auto moved = root.getChildFile ("new/place/Proj");
        ASSERT_TRUE (moved.createDirectory().wasOk());

        // "a.txt" is written by the same call as the audio files, so its extension is what keeps
        // it out of the index.
        for (const auto& name : c.files)
            ExpansionTestFiles::writeWav (moved.getChildFile (name));

        // A link back to the project folder: the scan lists each real folder once.
        moved.getChildFile ("Samples").createDirectory();
        // The folder made just before is needed for cases without a file in "Samples", where the
        // link could not be created.
        ASSERT_TRUE (moved.createSymbolicLink (moved.getChildFile ("Samples/loop"), true));

        // The resolver gets plain pointers, so this vector keeps the samples alive until the
        // checks are done. Both vectors keep the order of the stored paths, which makes an index
        // stand for the same sample throughout.
        std::vector<std::unique_ptr<SampleParameters>> owned;
        std::vector<SampleParameters*> missing;
        for (int i = 0; i < c.stored.size(); ++i)
        {
            auto tree = createSampleTree (i, juce::File(), 60, 0, 127, 0, 127);
            // Set as text, because a juce::File holds an absolute path of the running system and
            // would not keep a relative or foreign path as written.
            tree.setProperty (IDs::sampleFilePath, missingMediaExpand (c.stored[i], root), nullptr);
            owned.push_back (std::make_unique<SampleParameters> (tree, 0, 0));
            missing.push_back (owned.back().get());
        }

        FakeAppDialogs dialogs;
        auto window = dialogs.showProgressWindow ("Resolving missing samples...");
        SampleResolveThread resolver (missing, moved, window.get());
        resolver.startThread();
        // This blocks the message thread without pumping, so the resolver must get to its end
        // without waiting for a message to be handled.
        ASSERT_TRUE (resolver.waitForThreadToExit (20000));

        // Samples without a match have no pair in the result and keep the empty string, which is
        // what the cases expect for "not found".
        std::vector<juce::String> found (missing.size());
        // Pairs are matched by the sample's address, so their order does not matter. Paths
        // relative to the moved folder let the cases name files without the test's root.
        for (const auto& pair : resolver.getResolved())
            for (size_t i = 0; i < missing.size(); ++i)
                if (missing[i] == pair.sample)
                    found[i] = pair.file.getRelativePathFrom (moved);

        for (size_t i = 0; i < missing.size(); ++i)
            EXPECT_EQ (found[i], c.expected[(int) i]) << "sample " << i;

        EXPECT_EQ (resolver.getOldPrefix(), missingMediaExpand (c.oldPrefix, root));
        EXPECT_EQ (resolver.getNewPrefix(), missingMediaExpand (c.newPrefix, root));

        // The samples themselves are the owner's to change.
        EXPECT_EQ (missing[0]->getSampleFilePath(), missingMediaExpand (c.stored[0], root));

        const auto& log = *dialogs.progressWindows.back();
        EXPECT_EQ (log.statuses, juce::StringArray ({ "Scanning project folder for audio files...",
                                                      "Building file index...", "Detecting path changes...",
                                                      "Matching samples..." }));
        // One value for each of the four statuses comes first; more may follow while samples are
        // matched, so the size is a lower bound.
        ASSERT_GE (log.progress.size(), 4);
        EXPECT_EQ (log.progress[0], 0.0);
        EXPECT_EQ (log.progress[1], 0.4);
        EXPECT_EQ (log.progress[2], 0.5);
        EXPECT_EQ (log.progress[3], 0.6);
    }
}

// "a.wav" would be found by its name, so an empty result shows that the stop was obeyed. The
// resolver also has to work without a progress window here.
TEST (SampleResolveThread, AStoppedScanMatchesNothing)
{
    const auto root = TestSupport::freshFolder ("missing-media/stopped");
    ExpansionTestFiles::writeWav (root.getChildFile ("a.wav"));

    auto tree = createSampleTree (0, juce::File(), 60, 0, 127, 0, 127);
    tree.setProperty (IDs::sampleFilePath, "/gone/a.wav", nullptr);
    SampleParameters sample (tree, 0, 0);

    SampleResolveThread resolver ({ &sample }, root, nullptr);
    resolver.signalThreadShouldExit();
    // Called directly on the test's thread: startThread() would clear the exit flag set above, and
    // the scan would run as usual.
    resolver.run();
    EXPECT_TRUE (resolver.getResolved().empty());
}

//==============================================================================
/** A project of samples and images written, saved in "before/Proj" and moved to
    "after/Moved/Proj"; the GUI assets folder holds a "knob.png" of its own. */
class MissingMediaProject : public ::testing::Test
{
protected:
    // Sample IDs of the project.
    enum
    {
        // Used as sample ID and, added to 60, as a different argument for each sample in SetUp().
        kick,
        snare,
        hat,
        clap
    };

    // Builds the project in its first place, saves it there and moves the folder last. That order
    // leaves the saved file full of paths that no longer exist.
    void SetUp() override
    {
        mc = nullptr;
        dialogs = FakeAppDialogs();
        // Deleted here and again in TearDown(), so nothing stored by an earlier test reaches this
        // one and nothing of this one stays behind.
        KavrinoAppParameters::locateAppDataFile().deleteFile();

        root = TestSupport::freshFolder ("missing-media/project");
        assets = root.getChildFile ("assets");
        missingMediaWritePng (assets.getChildFile ("knob.png"));
        // The provider is shared by the whole program and outlives the fixture, so it holds its
        // own copy of the folder and TearDown() takes it out again.
        setGuiAssetsFolderProvider ([folder = assets] { return folder; });

        before = root.getChildFile ("before/Proj");
        after = root.getChildFile ("after/Moved/Proj");

        // Two files each for snare and hat make the choice between equal names visible, and the
        // lower-case "clap.wav" is there to differ from the stored "Clap.wav".
        for (const auto* name : { "Samples/kick.wav", "Samples/Sub/snare.wav", "Zed/snare.wav", "A/hat.wav",
                                  "B/hat.wav", "clap.wav" })
            ExpansionTestFiles::writeWav (before.getChildFile (name));

        for (const auto* name : { "Images/knob.png", "Images/static.png", "Images/bg.png" })
            missingMediaWritePng (before.getChildFile (name));

        auto project = createBlankProjectRoot();
        auto layer = project.getChildWithName (IDs::INSTRUMENT)
                         .getChildWithName (IDs::PRESET)
                         .getChildWithName (IDs::LAYER);
        const std::pair<int, juce::String> samples[]{
            { kick, before.getFullPathName() + "/Samples/kick.wav" },
            { snare, before.getFullPathName() + "/Samples/Sub/snare.wav" },
            { hat, "/nowhere/hat.wav" },
            { clap, before.getFullPathName() + "/Clap.wav" }
        };
        for (const auto& [id, path] : samples)
        {
            auto sample = createSampleTree (id, juce::File (path), 60 + id, 0, 127, 0, 127);
            // Sets the path again as the exact text, whatever the tree was given for the file.
            sample.setProperty (IDs::sampleFilePath, path, nullptr);
            layer.appendChild (sample, nullptr);
        }

        auto gui = project.getChildWithName (IDs::GUI);
        // The background's path is a property of the GUI node itself, while the images below get
        // child nodes of their own.
        gui.setProperty (IDs::bgImagePath, before.getChildFile ("Images/bg.png").getFullPathName(), nullptr);
        addImageNode (gui, IDs::KNOB, IDs::stripImagePath, before.getChildFile ("Images/knob.png"));
        addImageNode (gui, IDs::STATICIMAGE, IDs::staticImagePath, before.getChildFile ("Images/static.png"));
        addImageNode (gui, IDs::FADER, IDs::stripImagePath, juce::File ("/nowhere/fader.png"));

        ASSERT_TRUE (writeValueTreeToFile (project, before.getChildFile ("song.kvrno")));
        // moveFileTo() does not create the folders above its target, so "after/Moved" must be
        // there first.
        ASSERT_TRUE (after.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (before.moveFileTo (after));
        projectFile = after.getChildFile ("song.kvrno");
    }

    // Undoes what outlives a test: the app data file and the assets folder provider.
    void TearDown() override
    {
        // The dialog's list holds the samples: it goes before the component.
        dialogs.windowContents.clear();
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        setGuiAssetsFolderProvider ({});
    }

    // A ValueTree passed by value still refers to the same node, so the child is added to the
    // caller's tree.
    static void addImageNode (juce::ValueTree gui, const juce::Identifier& type,
                              const juce::Identifier& property, const juce::File& file)
    {
        juce::ValueTree node (type);
        node.setProperty (property, file.getFullPathName(), nullptr);
        gui.appendChild (node, nullptr);
    }

    MainComponent& make()
    {
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Whatever the start-up reported is dropped, so a test sees messages from its own steps.
        dialogs.messages.clear();
        return *mc;
    }

    /** Opens the moved project as the home page does (or through File > Open) and waits for its
        reload. */
    void openMovedProject (bool throughChooser = false)
    {
        if (throughChooser)
        {
            // Both queues are filled before loadProject(), which may ask its question and open its
            // chooser with nobody there to answer later.
            dialogs.queuedAnswers = { AppDialogs::dontSave }; // in case the start-up project asks
            dialogs.queuedFiles = { projectFile };
            mc->loadProject();
        }
        else
        {
            mc->loadProjectFromFile (projectFile.getFullPathName());
        }

        // Loading goes on after the call returns, first the project and then the sampler. Both
        // flags must be down before samples, images or recorded questions are read, as the check
        // runs in between.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [this] { return ! mc->isLoadProjectFlagSet() && ! mc->isSamplerReloadInProgress(); }));
    }

    // Null if no sample has the ID. It searches the sampler at each call, so a test need not hold
    // a pointer across a reload.
    SampleParameters* sampleOf (int id) const
    {
        for (auto* sample : mc->getAudioModuleManager()->getSamplerProcessor().getAllSamples())
            if ((int) sample->getState()[IDs::sampleID] == id)
                return sample;
        return nullptr;
    }

    juce::String samplePath (int id) const
    {
        const auto* sample = sampleOf (id);
        // A missing sample gives a readable text, so the comparison fails with a message instead
        // of reading through null.
        return sample != nullptr ? sample->getSampleFilePath() : "(no sample " + juce::String (id) + ")";
    }

    juce::String imagePath (const juce::Identifier& type) const
    {
        const auto node = mc->getState().getChildWithName (IDs::GUI).getChildWithName (type);
        // The check itself names the property it examines for a type. The type must be one it
        // knows, as the result is dereferenced.
        return node[*MissingMediaCheck::getExaminedImageProperty (type)].toString();
    }

    // A project file's path after the move; original() gives the stale one that the saved project
    // holds.
    juce::String moved (const juce::String& relative) const
    {
        return after.getChildFile (relative).getFullPathName();
    }
    juce::String original (const juce::String& relative) const
    {
        return before.getChildFile (relative).getFullPathName();
    }

    // The exact text of the question, so the count of missing samples is compared along with it.
    static juce::String question (int count)
    {
        return "This project has " + juce::String (count) +
               " missing samples.\n\nWould you like to attempt to auto-resolve them by scanning the project "
               "folder?\n(This is recommended if you have moved the project folder)";
    }

    /** The images every path relinks: the knob from the assets folder, the static image by the
        project's move; the fader's file is nowhere and the background is never looked for. */
    void expectImagesRelinked() const
    {
        // "knob.png" also exists in the moved project, so this shows that the assets folder comes
        // first.
        EXPECT_EQ (imagePath (IDs::KNOB), assets.getChildFile ("knob.png").getFullPathName());
        EXPECT_EQ (imagePath (IDs::STATICIMAGE), moved ("Images/static.png"));
        EXPECT_EQ (imagePath (IDs::FADER), "/nowhere/fader.png");
        EXPECT_EQ (mc->getState().getChildWithName (IDs::GUI)[IDs::bgImagePath].toString(),
                   original ("Images/bg.png"));
    }

    // Declared before the component, which is given a reference to it: members are destroyed in
    // reverse order, so the dialogs go last.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    juce::File root, assets, before, after, projectFile;
};

// The full way through an accepted search: one question for four samples, a progress window, three
// samples relinked and one left for the dialog. This test opens the project through the chooser,
// while the Cancel test passes the file directly.
TEST_F (MissingMediaProject, OkRelinksByTheMoveThenByNameAndListsTheRest)
{
    make();
    // Must be queued before the project opens, as the question comes up inside that call.
    dialogs.queuedOkCancelAnswers = { true };
    openMovedProject (true);

    ASSERT_EQ (dialogs.okCancelQuestions.size(), 1u);
    EXPECT_EQ (dialogs.okCancelQuestions[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (dialogs.okCancelQuestions[0].title, "Missing Samples");
    EXPECT_EQ (dialogs.okCancelQuestions[0].text, question (4));

    ASSERT_EQ (dialogs.progressWindows.size(), 1u);
    EXPECT_EQ (dialogs.progressWindows[0]->title, "Resolving missing samples...");
    EXPECT_FALSE (dialogs.progressWindows[0]->open);

    // The snare follows the move although a later "snare.wav" exists; the hat was never in the
    // project folder and takes the last of its name; "Clap.wav" is not "clap.wav".
    EXPECT_EQ (samplePath (kick), moved ("Samples/kick.wav"));
    // The kick gives the shift: "before" becomes "after/Moved", both followed by
    // "Proj/Samples/kick.wav". Applied to the snare it names an existing file, so the later
    // "Zed/snare.wav" is not considered.
    EXPECT_EQ (samplePath (snare), moved ("Samples/Sub/snare.wav"));
    EXPECT_EQ (samplePath (hat), moved ("B/hat.wav"));
    // Neither the shifted path nor the name matches, so the stored path stays as it was instead of
    // being cleared.
    EXPECT_EQ (samplePath (clap), original ("Clap.wav"));
    ASSERT_NE (sampleOf (kick), nullptr);
    EXPECT_EQ (sampleOf (kick)->getSampleName(), "kick.wav");
    // The reload after the check loaded the found files.
    EXPECT_NE (mc->getAudioModuleManager()->getSamplerProcessor().findSound ({ 0, kick }), nullptr);

    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    const auto& request = dialogs.windowRequests[0];
    EXPECT_EQ (request.title, "Missing Samples found");
    EXPECT_EQ (request.background, juce::Colour (0xff708090));
    EXPECT_FALSE (request.resizable);
    EXPECT_TRUE (request.escapeKeyCloses);
    EXPECT_TRUE (request.nativeTitleBar);
    // The fake keeps each window's content at the same index as its request.
    auto* listed = dynamic_cast<MissingSampleDialog*> (dialogs.windowContents[0].get());
    ASSERT_NE (listed, nullptr);
    ASSERT_EQ (listed->getMissingSamples().size(), 1u);
    EXPECT_EQ (listed->getMissingSamples()[0]->getSampleFilePath(), original ("Clap.wav"));

    expectImagesRelinked();

    // An accepted search keeps checking: the next reload asks about what is left.
    EXPECT_TRUE (MainComponentTestAccess::projectJustLoaded (*mc));
    // Asks before it returns, so the second question can be counted without pumping messages.
    // Three samples are found by now, which leaves one in the text.
    mc->reloadSampler();
    ASSERT_EQ (dialogs.okCancelQuestions.size(), 2u);
    EXPECT_EQ (dialogs.okCancelQuestions[1].text, question (1));
}

// Cancel refuses the search for samples but not the relinking of images. It also ends the checks
// for this project: a further reload stays silent, and opening the project again starts them anew.
TEST_F (MissingMediaProject, CancelRelinksOnlyImagesAndStopsTheChecksUntilTheNextOpen)
{
    make();
    dialogs.queuedOkCancelAnswers = { false };
    openMovedProject();

    ASSERT_EQ (dialogs.okCancelQuestions.size(), 1u);
    EXPECT_EQ (dialogs.okCancelQuestions[0].text, question (4));
    EXPECT_TRUE (dialogs.progressWindows.empty());
    EXPECT_TRUE (dialogs.windowRequests.empty());
    EXPECT_EQ (samplePath (kick), original ("Samples/kick.wav"));
    EXPECT_EQ (samplePath (hat), "/nowhere/hat.wav");
    // The file is no longer at the stored path, so the reload had nothing to load for the kick.
    EXPECT_EQ (mc->getAudioModuleManager()->getSamplerProcessor().findSound ({ 0, kick }), nullptr);
    expectImagesRelinked();
    // The flag is what the next reload looks at; after OK it stays set, after Cancel it is
    // cleared.
    EXPECT_FALSE (MainComponentTestAccess::projectJustLoaded (*mc));

    mc->reloadSampler();
    EXPECT_EQ (dialogs.okCancelQuestions.size(), 1u);

    // Opening sets the flag again, and the count goes from one to two.
    openMovedProject();
    EXPECT_EQ (dialogs.okCancelQuestions.size(), 2u);
}

// With no folder to scan there is nothing to offer, so the question is skipped and all four
// samples go straight to the dialog.
TEST_F (MissingMediaProject, WithoutAProjectFolderTheDialogListsEverySample)
{
    make();
    // The project's tree without its file: a project never saved on this machine.
    auto opened = readProjectStateFromFile (projectFile);
    ASSERT_TRUE (opened.isValid());
    // Fills the tree the component already uses. No project file is opened through it, so it knows
    // no project folder, and the flag that opening would set is set by hand below.
    mc->getState().copyPropertiesAndChildrenFrom (opened, nullptr);
    MainComponentTestAccess::projectJustLoaded (*mc) = true;
    mc->reloadSampler();

    EXPECT_TRUE (dialogs.okCancelQuestions.empty());
    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "Missing Samples found");
    auto* listed = dynamic_cast<MissingSampleDialog*> (dialogs.windowContents[0].get());
    ASSERT_NE (listed, nullptr);
    EXPECT_EQ (listed->getMissingSamples().size(), 4u);

    // Only the assets folder is searched for images.
    EXPECT_EQ (imagePath (IDs::KNOB), assets.getChildFile ("knob.png").getFullPathName());
    // The static image is not in the assets folder, and without a project folder its stale path
    // stays.
    EXPECT_EQ (imagePath (IDs::STATICIMAGE), original ("Images/static.png"));

    // Called directly, the sample check lists the samples again, which makes the second window
    // request. The image check adds none.
    EXPECT_TRUE (mc->checkForMissingSamples());
    EXPECT_TRUE (mc->checkForMissingAssets());

    // Nothing is checked while the project is not just loaded.
    MainComponentTestAccess::projectJustLoaded (*mc) = false;
    // Returns false and opens nothing, so the count stays at two.
    EXPECT_FALSE (mc->checkForMissingSamples());
    EXPECT_EQ (dialogs.windowRequests.size(), 2u);
}
} // namespace

namespace
{
/** The window on the desktop of that type and title, or null. */
template <typename Window> Window* missingMediaWindowTitled (const juce::String& title)
{
    // Title and type must both match, which tells the question, an AlertWindow, from the list, a
    // DialogWindow. A window that exists but is not showing yet does not count, so callers can
    // poll until it appears.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<Window*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == title && window->isShowing())
                return window;
    return nullptr;
}

// Runs the check without a main component, its hooks answered by local variables. The question is
// modal and holds up the call until it is answered; the list of remaining samples opens without
// holding it up and is waited for afterwards.
TEST (MissingMediaOnScreen, TheQuestionWaitsForItsAnswerAndTheDialogHasTheSystemTitleBar)
{
    const auto root = TestSupport::freshFolder ("missing-media/on-screen");
    const auto project = root.getChildFile ("Proj");
    ExpansionTestFiles::writeWav (project.getChildFile ("Samples/a.wav"));

    auto instrument = createDefaultInstrumentState();
    auto layer = instrument.getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
    int id = 0;
    // Only a.wav exists in the project folder, so one sample is found and the other remains for
    // the dialog.
    for (const auto* path : { "/gone/Proj/Samples/a.wav", "/gone/Proj/Samples/b.wav" })
    {
        auto sample = createSampleTree (id, juce::File (path), 60, 0, 127, 0, 127);
        // Raises the ID after use, so the samples get 0 and 1.
        sample.setProperty (IDs::sampleID, id++, nullptr);
        layer.appendChild (sample, nullptr);
    }

    SamplerProcessor sampler (instrument);
    auto dialogs = AppDialogs::createNative();
    bool justLoaded = true;

    // The hooks refer to the sampler and the flag by reference, so both are declared before the
    // check and outlive it.
    MissingMediaCheck::Hooks hooks;
    hooks.sampler = [&sampler] { return &sampler; };
    // An invalid tree: this test has no images to look for.
    hooks.guiTree = [] { return juce::ValueTree(); };
    hooks.projectFolder = [project] { return project; };
    hooks.isProjectJustLoaded = [&justLoaded] { return justLoaded; };
    hooks.clearProjectJustLoaded = [&justLoaded] { justLoaded = false; };
    MissingMediaCheck check (hooks, *dialogs);

    // The user presses Return in the question once it shows; a question that never shows is
    // dismissed after a while, so that the test fails instead of waiting.
    bool answered = false;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
    // A std::function rather than a plain lambda, because it passes itself to the timer again
    // every 20 ms until the question shows or 20 seconds have gone by.
    std::function<void()> answer = [&]
    {
        if (auto* question = missingMediaWindowTitled<juce::AlertWindow> ("Missing Samples"))
        {
            answered = true;
            // Called through Component, where keyPressed() is public.
            static_cast<juce::Component*> (question)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }
        else if (juce::Time::getMillisecondCounter() > giveUpAt)
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        else
            juce::Timer::callAfterDelay (20, answer);
    };
    // Started before the check, because the next call does not return until the question is
    // answered. Its modal loop still runs timers, and that is how the answer gets in.
    juce::Timer::callAfterDelay (20, answer);

    EXPECT_TRUE (check.checkForMissingSamples());
    EXPECT_TRUE (answered);
    // OK leaves the flag set; the hook that clears it was not called.
    EXPECT_TRUE (justLoaded);
    EXPECT_EQ (sampler.getAllSamples()[0]->getSampleFilePath(),
               project.getChildFile ("Samples/a.wav").getFullPathName());
    // The shift from "/gone" to the test's root would lead to "Proj/Samples/b.wav", which does not
    // exist, so the stored path is kept.
    EXPECT_EQ (sampler.getAllSamples()[1]->getSampleFilePath(), "/gone/Proj/Samples/b.wav");

    ASSERT_TRUE (TestSupport::pumpUntil (
        [] { return missingMediaWindowTitled<juce::DialogWindow> ("Missing Samples found") != nullptr; }));
    // The window is deleted when it closes. The safe pointer then turns null, which the last line
    // waits for; a plain pointer would dangle.
    juce::Component::SafePointer<juce::DialogWindow> window (
        missingMediaWindowTitled<juce::DialogWindow> ("Missing Samples found"));
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff708090));
    EXPECT_NE (dynamic_cast<MissingSampleDialog*> (window->getContentComponent()), nullptr);

    static_cast<juce::Component*> (window.getComponent())
        ->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (TestSupport::pumpUntil ([&window] { return window == nullptr; }));
}
} // namespace
