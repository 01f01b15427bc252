/*
 * Checks how a template file becomes the open project and how an FX template changes the project
 * already open. The helpers write template files whose names contain the words the loader reacts
 * to, and the tests compare the resulting tree, engine mode, title bar and page. Project templates
 * run through createProjectFromTemplateFile or the menu command and give a project without a file;
 * FX templates run through loadFXTemplate and keep the current file. Each test builds its
 * component with make(), after SetUp has cleared the app data file and the templates folder, so
 * remembered projects and old templates play no part.
 */
#include "App/ApplicationDataFolder.h"
#include "App/MainComponent.h"
#include "Canvas/CanvasDesigns.h"
#include "Common/Services/ProjectFiles.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <FontData.h>

#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <Parameters/PresetParameters.h>
#include <gtest/gtest.h>

namespace
{
using Access = MainComponentTestAccess;

// Still found after loading when the template's name has picked no preset set to replace the
// template's own presets.
const juce::String templatePresetName{ "Template Own Preset" };

/** A whole-project template: its instrument named, one preset of its own, the granular flag
    raised on root and GUI (so that a row's false shows) and one granular display. */
juce::File writeProjectTemplate (const juce::File& file, const juce::String& instrumentName)
{
    auto root = createBlankProjectRoot();
    root.setProperty (IDs::allowTemplateGranularVisuals, true, nullptr);

    auto instrument = root.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, instrumentName, nullptr);
    // Each loop variable is a handle to the node itself, so setting the name changes the tree that
    // is written below.
    for (auto preset : instrument)
        if (preset.hasType (IDs::PRESET))
            preset.setProperty (IDs::presetName, templatePresetName, nullptr);

    auto gui = root.getChildWithName (IDs::GUI);
    gui.setProperty (IDs::allowTemplateGranularVisuals, true, nullptr);
    gui.appendChild (juce::ValueTree (IDs::GranularVisual), nullptr);

    EXPECT_TRUE (writeValueTreeToFile (root, file));
    return file;
}

/** A GUI layout alone, named, with a knob and a granular display. */
juce::File writeGuiTemplate (const juce::File& file, const juce::String& name)
{
    // The root node is GUI itself, without a project around it; this is how a layout file differs
    // from a project template.
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::name, name, nullptr);
    gui.appendChild (juce::ValueTree ("KNOB"), nullptr);
    gui.appendChild (juce::ValueTree (IDs::GranularVisual), nullptr);

    EXPECT_TRUE (writeValueTreeToFile (gui, file));
    return file;
}

// Goes by the order in the tree, whatever preset is selected, and gives an empty string when the
// instrument has no preset of either type.
juce::String firstPresetName (MainComponent& mc)
{
    for (const auto child : mc.getState().getChildWithName (IDs::INSTRUMENT))
        if (child.hasType (IDs::PRESET) || child.hasType (IDs::FX_PRESET))
            return child[IDs::presetName].toString();

    return {};
}

juce::String selectedEnginePresetName (MainComponent& mc)
{
    auto* preset =
        mc.getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset();
    return preset != nullptr ? preset->getState()[IDs::presetName].toString() : juce::String ("<none>");
}

// ValueTree's == asks whether both refer to the same node, not whether the contents match. An
// engine left with an equal copy, or with the previous project's instrument, gives false.
bool engineUsesTheProjectsInstrument (MainComponent& mc)
{
    return mc.getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getState() ==
           mc.getState().getChildWithName (IDs::INSTRUMENT);
}

int engineMode (MainComponent& mc) { return mc.getAudioModuleManager()->engineMode.load(); }

class ProjectTemplateLoaderTest : public ::testing::Test
{
protected:
    // With the templates folder gone, templates found there later were written by the component
    // under test. One test calls this again for each of its cases.
    void SetUp() override
    {
        mc = nullptr;
        dialogs = FakeAppDialogs();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getApplicationDataFolder().getChildFile ("ProjectTemplates").deleteRecursively();
    }

    void TearDown() override
    {
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    MainComponent& make()
    {
        // Without this, the new component would be built while the old one was still alive, as
        // assignment releases the old one last.
        mc = nullptr;
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Start-up's own notices (no audio device here) are not under test.
        dialogs.messages.clear();
        return *mc;
    }

    /** A saved project, open with no unsaved changes. */
    juce::File openSavedProject (MainComponent& main, const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".kvrno");
        // The name is written into the file, so a test can later tell from the disk what was
        // saved: "Keys" against "Edited", for example.
        main.getState().getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
        dialogs.queuedFiles.push_back (file);
        main.saveProjectAs();
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_FALSE (main.getAppParameters().projectDirty.load());
        return file;
    }

    // Stays above mc so that it is destroyed after the component that uses it.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    // Made once for each test object, so a repeated SetUp does not empty it.
    juce::File folder = TestSupport::freshFolder ("project-template-loader");
};

//==============================================================================
TEST_F (ProjectTemplateLoaderTest, TemplateNamesPickTheirPresetSetFlagAndEngineMode)
{
    constexpr int keep = -1;

    struct Case
    {
        const char* name;
        bool guiOnly;
        // Empty means that the blank project's own first preset is expected.
        const char* firstPreset;
        bool allowGranular; // on root and GUI afterwards
        // Expected on the display node itself, apart from the flag on root and GUI.
        bool markedTemplateGranular;
        int mode; // keep: what the reload derived from the presets
    };

    // "Vocal EQ Chain" gets the EQ presets and mode 3, and loses the flag its file had raised.
    // "lush granular pads" shows that case does not matter, and that granular without FX leaves
    // the mode to the reload. "Plain Keys" matches nothing: it keeps its own preset and raised
    // flag, and its display stays unmarked. Of the two layouts, "Granular Panel" gets presets
    // through its name, while "Panel For Strings" leaves the blank project's presets in place.
    const Case cases[] = {
        { "Kavrino Granular FX Lab", false, "Cloud Freeze Init", true, true, 3 },
        { "Guitar Texture Starter", false, "Guitar Texture Init", false, false, 0 },
        { "Vocal EQ Chain", false, "EQ Mastering Init", false, false, 3 },
        { "Bus FX Rack", false, "Clean Console Starter", false, false, 3 },
        { "lush granular pads", false, "Cloud Freeze Init", true, true, keep },
        { "My Walkthrough", false, "Aurora Init", false, false, keep },
        { "Panel For Strings", true, "", false, false, keep },
        { "Granular Panel", true, "Cloud Freeze Init", true, true, keep },
        { "Plain Keys", false, "Template Own Preset", true, false, keep },
    };

    auto& main = make();
    // Read before the first template replaces the blank project.
    const auto blankPreset = firstPresetName (main);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (juce::String (c.name) + ".kvrno");
        if (c.guiOnly)
            writeGuiTemplate (file, c.name);
        else
            writeProjectTemplate (file, c.name);

        // Played as a synth before: leaving it stops the notes, a kept mode is the reload's own.
        main.setEngineMode (1);
        main.getAppParameters().projectDirty = false;
        // Lowered by hand, because the round before has left it raised; the true expected at the
        // end must come from this load.
        Access::projectJustLoaded (main) = false;

        ASSERT_TRUE (main.createProjectFromTemplateFile (file));

        const auto state = main.getState();
        const auto gui = state.getChildWithName (IDs::GUI);
        EXPECT_EQ (firstPresetName (main),
                   juce::String (c.firstPreset).isEmpty() ? blankPreset : c.firstPreset);
        EXPECT_EQ ((bool) state[IDs::allowTemplateGranularVisuals], c.allowGranular);
        EXPECT_EQ ((bool) gui[IDs::allowTemplateGranularVisuals], c.allowGranular);

        // Both writers add exactly one display, so this is the one from the file.
        const auto display = gui.getChildWithName (IDs::GranularVisual);
        ASSERT_TRUE (display.isValid());
        EXPECT_EQ ((bool) display[IDs::templateGranularVisual], c.markedTemplateGranular);

        if (c.guiOnly)
        {
            EXPECT_TRUE (gui.getChildWithName ("KNOB").isValid());
            // Only a preset set renames the blank project's instrument.
            if (juce::String (c.firstPreset).isEmpty())
            {
                EXPECT_EQ (state.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(),
                           "DefaultInstrument");
            }
        }

        // The reload ran at once and the engine plays the new instrument.
        EXPECT_FALSE (main.isLoadProjectFlagSet());
        // The tree and the engine could each be right and still be apart, so the shared node and
        // the selected preset are both checked.
        EXPECT_TRUE (engineUsesTheProjectsInstrument (main));
        EXPECT_EQ (selectedEnginePresetName (main), firstPresetName (main));

        if (c.mode == keep)
        {
            // Works out the mode again and expects no difference. Had the load left the mode 1 set
            // above where the presets call for another, the two values would differ.
            const auto afterReload = engineMode (main);
            main.getAudioModuleManager()->updateEngineMode();
            EXPECT_EQ (afterReload, engineMode (main));
        }
        else
        {
            EXPECT_EQ (engineMode (main), c.mode);
        }

        // A new project named after the template, with nothing unsaved in it yet.
        EXPECT_EQ (main.getAppParameters().getTitleBarText(), "Kavrino - " + juce::String (c.name));
        EXPECT_FALSE (main.getAppParameters().projectDirty.load());
        // No file belongs to the project yet, which is why a first save has to ask for a place.
        EXPECT_FALSE (main.getAppParameters().existingProjectIsLoaded());
        EXPECT_TRUE (main.isProjectJustLoaded());
    }
}

TEST_F (ProjectTemplateLoaderTest, ANamelessTemplateIsNamedAfterItsFile)
{
    auto& main = make();
    // The instrument name is left empty, so the file's name has to serve for the title as well as
    // for the choice of presets and mode: the "FX" in it leads to the console presets and mode 3.
    const auto file = writeProjectTemplate (folder.getChildFile ("Dusty FX Bench.kvrno"), {});

    ASSERT_TRUE (main.createProjectFromTemplateFile (file));
    EXPECT_EQ (main.getAppParameters().getTitleBarText(), "Kavrino - Dusty FX Bench");
    EXPECT_EQ (firstPresetName (main), "Clean Console Starter");
    EXPECT_EQ (engineMode (main), 3);
}

TEST_F (ProjectTemplateLoaderTest, AProjectTemplateLoadsItsImportedFontsAGuiLayoutDoesNot)
{
    struct FontCounter : FontLibrary::Listener
    {
        void fontListChanged (const juce::Array<FontEntry>&) override { ++changes; }
        int changes = 0;
    };

    auto& main = make();
    // The font entry refers to a path, so a real font file has to be there when the template
    // loads.
    const auto font = folder.getChildFile ("TemplateFace.ttf");
    ASSERT_TRUE (
        font.replaceWithData (FontData::RobotoRegular_ttf, (size_t) FontData::RobotoRegular_ttfSize));

    // Reads the written template back, adds a font entry to its GUI and writes it over the same
    // file. In a layout the GUI is the root, in a project template a child of it.
    const auto withFont = [&font] (const juce::File& file)
    {
        auto tree = readProjectTemplateFile (file);
        auto gui = tree.hasType (IDs::GUI) ? tree : tree.getChildWithName (IDs::GUI);
        juce::ValueTree entry (IDs::IMPORTEDFONT);
        entry.setProperty (IDs::importedFontName, "TemplateFace", nullptr);
        entry.setProperty (IDs::importedFontPath, font.getFullPathName(), nullptr);
        gui.appendChild (entry, nullptr);
        EXPECT_TRUE (writeValueTreeToFile (tree, file));
        return file;
    };

    const auto project =
        withFont (writeProjectTemplate (folder.getChildFile ("Font Keys.kvrno"), "Font Keys"));
    const auto layout = withFont (writeGuiTemplate (folder.getChildFile ("Font Panel.kvrno"), "Font Panel"));

    // Made after the component and the files, so font changes during start-up are not counted.
    FontCounter counter;
    ASSERT_TRUE (main.createProjectFromTemplateFile (layout));
    EXPECT_EQ (counter.changes, 0);
    // The count runs on from the layout's 0, so the 1 below belongs to the project template alone.
    ASSERT_TRUE (main.createProjectFromTemplateFile (project));
    EXPECT_EQ (counter.changes, 1);
}

TEST_F (ProjectTemplateLoaderTest, AFileThatGivesNoTemplateChangesNothing)
{
    struct Case
    {
        const char* name;
        const char* text; // null: no file
    };

    // These fail at different stages: no file, no content, no XML, then XML with a root that is
    // not accepted. The last one has a GUI root, as a valid layout does, and is refused for the
    // instruction that follows it.
    const Case cases[] = {
        { "missing", nullptr },
        { "empty", "" },
        { "not XML", "this is no template" },
        { "old project root",
          "<?xml version=\"1.0\"?>\n<STATE><INSTRUMENT instrumentName=\"Old\"/></STATE>" },
        { "other root", "<?xml version=\"1.0\"?>\n<INSTRUMENT instrumentName=\"Bare FX\"/>" },
        { "processing instruction after the prolog", "<?xml version=\"1.0\"?>\n<GUI name=\"FX\"/><?x?>" },
    };

    auto& main = make();
    const auto project = openSavedProject (main, "Kept");
    // A page other than the designer, which a successful load would show, so that an unwanted
    // change of page is noticed.
    main.setPage (MainComponent::sampleEditorPage);
    const auto stateBefore = main.getState().toXmlString();
    const auto titleBefore = main.getAppParameters().getTitleBarText();
    const auto modeBefore = engineMode (main);
    auto* designerBefore = main.getGUIDesigner();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The "FX" in each name would pick presets and mode 3 in a good template. A loader that
        // acted on the name before it had read the file would be caught by the checks below.
        const auto file = folder.getChildFile (juce::String ("Broken FX ") + c.name + ".kvrno");
        file.deleteFile();
        if (c.text != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }

        EXPECT_FALSE (main.createProjectFromTemplateFile (file));

        EXPECT_EQ (main.getState().toXmlString(), stateBefore);
        EXPECT_EQ (main.getAppParameters().getTitleBarText(), titleBefore);
        EXPECT_FALSE (main.getAppParameters().projectDirty.load());
        EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), project);
        EXPECT_EQ (engineMode (main), modeBefore);
        // Compares addresses: the same designer object must still be there.
        EXPECT_EQ (main.getGUIDesigner(), designerBefore) << "no reload";
        EXPECT_FALSE (main.isLoadProjectFlagSet());
        EXPECT_EQ (main.getCurrentPage(), (int) MainComponent::sampleEditorPage);
        EXPECT_TRUE (dialogs.messages.empty()) << "without a message";
    }
}

TEST_F (ProjectTemplateLoaderTest, NewFromTemplateChoosesInTheTemplatesFolderAndTheNextSaveAsksWhere)
{
    auto& main = make();
    const auto templates = getApplicationDataFolder().getChildFile ("ProjectTemplates");
    // Start-up has made this folder, so it is removed again; that it exists while the chooser is
    // open then shows that the command created it.
    ASSERT_TRUE (templates.deleteRecursively());
    // With nothing unsaved, the command goes straight to the chooser.
    main.getAppParameters().projectDirty = false;

    // Dismissed: nothing happens.
    ASSERT_TRUE (main.perform (juce::ApplicationCommandTarget::InvocationInfo (7)));
    // No file was queued, so the request stays open until answerChooser replies, and its details
    // can be checked first.
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose a Kavrino project template to start from...");
    EXPECT_EQ (dialogs.requests[0].startFile, templates);
    EXPECT_TRUE (templates.isDirectory()) << "made before the chooser opens";
    EXPECT_EQ (dialogs.requests[0].patterns, "*.kvrno");
    EXPECT_FALSE (dialogs.requests[0].forSaving);
    const auto stateBefore = main.getState().toXmlString();
    // An empty file is what a dismissed chooser returns.
    ASSERT_TRUE (dialogs.answerChooser ({}));
    EXPECT_EQ (main.getState().toXmlString(), stateBefore);
    EXPECT_FALSE (main.getAppParameters().projectDirty.load());

    // Chosen: the template becomes the project, which has no file yet.
    const auto file =
        writeProjectTemplate (templates.getChildFile ("Studio EQ Desk.kvrno"), "Studio EQ Desk");
    ASSERT_TRUE (main.perform (juce::ApplicationCommandTarget::InvocationInfo (7)));
    ASSERT_TRUE (dialogs.answerChooser (file));
    EXPECT_EQ (firstPresetName (main), "EQ Mastering Init");
    EXPECT_EQ (main.getAppParameters().getTitleBarText(), "Kavrino - Studio EQ Desk");

    // Counted afresh, since the two template choosers above are in the list as well.
    const auto before = dialogs.requests.size();
    main.saveProject();
    ASSERT_EQ (dialogs.requests.size(), before + 1);
    EXPECT_EQ (dialogs.requests.back().title, "Choose a location to save your Kavrino Project As...");
    EXPECT_TRUE (dialogs.requests.back().forSaving);
    // The save chooser is left unanswered, so nothing has been written anywhere at this point.
    EXPECT_TRUE (file.existsAsFile()) << "the template itself is not written";
}

TEST_F (ProjectTemplateLoaderTest, BuiltInTemplatesOpenWithTheirPresets)
{
    struct Case
    {
        const char* title;
        const char* firstPreset;
        int mode; // -1: the reload's own
    };

    const Case cases[] = {
        { "Kavrino Synth Showcase", "Aurora Init", -1 },
        { "Kavrino FX Showcase", "Clean Console Starter", 3 },
        { "Kavrino Drum Machine Lab", "16 Pad Init", -1 },
    };

    auto& main = make();
    const auto templates = getApplicationDataFolder().getChildFile ("ProjectTemplates");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto file = templates.getChildFile (juce::String (c.title) + ".kvrno");
        // SetUp deleted the folder, so this file comes from the component made above and not from
        // an earlier run.
        ASSERT_TRUE (file.existsAsFile()) << "written at start-up";

        ASSERT_TRUE (main.createProjectFromTemplateFile (file));
        EXPECT_EQ (firstPresetName (main), c.firstPreset);
        // The preset has to reach the engine too, not just the tree.
        EXPECT_EQ (selectedEnginePresetName (main), c.firstPreset);
        EXPECT_EQ (main.getAppParameters().getTitleBarText(), "Kavrino - " + juce::String (c.title));
        EXPECT_TRUE (engineUsesTheProjectsInstrument (main));
        if (c.mode >= 0)
        {
            EXPECT_EQ (engineMode (main), c.mode);
        }

        // The designer shows the template's layout.
        auto* designer = main.getGUIDesigner();
        ASSERT_NE (designer, nullptr);
        EXPECT_EQ (main.getCurrentPage(), (int) MainComponent::guiDesignerPage);
        int shown = 0;
        // Counts the designs in the view; the number depends on the template, so it is enough that
        // there are some.
        designer->getGUIView()->getDesigns().forEachDesign ([&shown] (DesignWrapper&) { ++shown; });
        EXPECT_GT (shown, 0);
    }
}

//==============================================================================
TEST_F (ProjectTemplateLoaderTest, AnFXTemplateTurnsTheOpenProjectIntoThatEffect)
{
    auto& main = make();
    const auto project = openSavedProject (main, "Keys");
    // Starts from another mode, so that the 3 expected below has to come from the template.
    main.setEngineMode (1);

    juce::StringArray layouts;
    // Puts a recorder in place of the layout builder, before the template is loaded, so the test
    // sees when it is called and with which name without a layout being built.
    Access::templateLoader (main).buildFXTemplateLayout = [&layouts] (const juce::String& name)
    { layouts.add (name); };

    main.loadFXTemplate ("Simple Reverb");

    EXPECT_EQ (dialogs.questionsAsked, 0) << "nothing unsaved to ask about";
    EXPECT_EQ (main.getState()[IDs::projectName].toString(), "Simple Reverb FX");
    EXPECT_EQ (engineMode (main), 3);
    EXPECT_EQ (main.getCurrentPage(), (int) MainComponent::fxEditorPage);
    EXPECT_EQ (firstPresetName (main), "Clean Console Starter");

    // The engine and the designer follow the new presets.
    EXPECT_TRUE (engineUsesTheProjectsInstrument (main));
    EXPECT_EQ (selectedEnginePresetName (main), "Clean Console Starter");
    auto* designer = main.getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    // Compares pointers: the designer must edit the very preset object the engine has selected, or
    // its changes would not be heard.
    EXPECT_EQ (
        designer->getPresetParameters(),
        main.getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset());

    // Modified, and still the same file.
    EXPECT_TRUE (main.getAppParameters().projectDirty.load());
    EXPECT_TRUE (main.getAppParameters().getTitleBarText().endsWith ("*"));
    EXPECT_TRUE (main.getAppParameters().existingProjectIsLoaded());
    EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), project);

    // The layout follows a little later, on the message thread.
    EXPECT_TRUE (layouts.isEmpty());
    // The list was empty when loadFXTemplate returned and fills once messages are pumped, so the
    // layout call was posted and not made directly.
    EXPECT_TRUE (TestSupport::pumpUntil ([&layouts] { return ! layouts.isEmpty(); }));
    EXPECT_EQ (layouts, juce::StringArray ("Simple Reverb"));

    // Saving writes the effect over the project's own file.
    const auto requests = dialogs.requests.size();
    main.saveProject();
    // No new request means that the project was saved to the file it already had.
    EXPECT_EQ (dialogs.requests.size(), requests);
    // Read from the disk, so it proves the write and not just the state in memory.
    EXPECT_EQ (readProjectStateFromFile (project)[IDs::projectName].toString(), "Simple Reverb FX");
}

TEST_F (ProjectTemplateLoaderTest, AnFXTemplateAsksFirstAboutUnsavedChanges)
{
    // The two flags are independent: "don't save" applies the effect and leaves "Keys" in the
    // file, "save" applies it after writing "Edited", and "cancel" does neither.
    struct Case
    {
        const char* name;
        int answer;
        bool applied;
        bool editSaved;
    };

    const Case cases[] = {
        { "cancel", AppDialogs::cancel, false, false },
        { "don't save", AppDialogs::dontSave, true, false },
        { "save", AppDialogs::save, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs clean dialogs and a new component, as the one before has changed both.
        SetUp();
        auto& main = make();
        const auto project = openSavedProject (main, "Keys");
        main.setPage (MainComponent::sampleEditorPage);
        // Changed through the tree, as an edit would be, which has to raise the dirty flag. The
        // question depends on that flag, hence the assertion that follows.
        main.getState()
            .getChildWithName (IDs::INSTRUMENT)
            .setProperty (IDs::instrumentName, "Edited", nullptr);
        ASSERT_TRUE (main.getAppParameters().projectDirty.load());

        const auto stateBefore = main.getState().toXmlString();
        const auto modeBefore = engineMode (main);
        auto* enginePresetBefore =
            main.getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset();

        // Returns with the question still open; the template's name must not show in the state
        // until it has been answered.
        main.loadFXTemplate ("Simple Delay");
        EXPECT_EQ (dialogs.questionsAsked, 1);
        EXPECT_TRUE (main.getState()[IDs::projectName].toString().isEmpty()) << "nothing before the answer";
        ASSERT_TRUE (dialogs.answerQuestion (c.answer));

        // Looks at the file, where the answer makes the difference; the state in memory holds the
        // edit in any case.
        EXPECT_EQ (readProjectStateFromFile (project)
                       .getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName]
                       .toString(),
                   c.editSaved ? "Edited" : "Keys");
        EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), project);

        if (c.applied)
        {
            EXPECT_EQ (main.getState()[IDs::projectName].toString(), "Simple Delay FX");
            EXPECT_EQ (main.getCurrentPage(), (int) MainComponent::fxEditorPage);
            EXPECT_EQ (engineMode (main), 3);
            // True after "save" as well: the file was written before the effect was applied, so
            // the effect itself is a new unsaved change.
            EXPECT_TRUE (main.getAppParameters().projectDirty.load());
        }
        else
        {
            EXPECT_EQ (main.getState().toXmlString(), stateBefore);
            EXPECT_EQ (main.getCurrentPage(), (int) MainComponent::sampleEditorPage);
            EXPECT_EQ (engineMode (main), modeBefore);
            // The same preset object as before shows that the engine was not given a new
            // instrument.
            EXPECT_EQ (main.getAudioModuleManager()
                           ->getSamplerProcessor()
                           .getInstrumentParameters()
                           .getSelectedPreset(),
                       enginePresetBefore);
            // Cancelling leaves the edit in place and still unsaved.
            EXPECT_TRUE (main.getAppParameters().projectDirty.load());
        }
    }
}
} // namespace
