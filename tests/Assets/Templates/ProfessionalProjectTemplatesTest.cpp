/*
 * Runs the start-up step that writes the built-in template projects and checks which files it
 * creates, rewrites, keeps or deletes. The deciding value is professionalTemplateVersion, the
 * stamp on a file's root or GUI node: small trees with chosen stamps are put on disk, the step or
 * one of its functions runs, and the files are then judged by their stamp, their test marker or
 * their raw text. The step takes no folder argument, so each test that runs it creates a
 * ScopedAppDataFolder first and looks for the results there. The last test compares whole project
 * files with stored XML, so a change in what the step writes also needs new fixtures.
 */
#include "Assets/ProfessionalProjectTemplates.h"
#include "Common/Services/ProjectFiles.h"
#include "ProfessionalArtworkNames.h"
#include "ScopedAppDataFolder.h"
#include "TestSupport.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
const char* const currentProjectTitles[] = { "Kavrino Synth Showcase", "Kavrino FX Showcase",
                                             "Kavrino Drum Machine Lab", "Kavrino Pad Lab" };

// Looks at files directly in the folder, not in subfolders. The set makes the comparison
// independent of the order in which the file system lists them. A folder that does not exist gives
// an empty set, the same as an empty folder.
std::set<juce::String> projectFolderNames (const juce::File& folder, const juce::String& pattern)
{
    std::set<juce::String> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, pattern))
        names.insert (f.getFileName());
    return names;
}

// A stamp of 0 means the property is left out, not written as 0, while negative values are
// written. The GUI child is there in either case, so projectWithStamp (0, 42) is a project whose
// only stamp sits on its GUI node.
juce::ValueTree projectWithStamp (int rootStamp, int guiStamp = 0)
{
    juce::ValueTree root (IDs::KAVRINO_STATE);
    if (rootStamp != 0)
        root.setProperty (IDs::professionalTemplateVersion, rootStamp, nullptr);
    juce::ValueTree gui (IDs::GUI);
    if (guiStamp != 0)
        gui.setProperty (IDs::professionalTemplateVersion, guiStamp, nullptr);
    root.appendChild (gui, nullptr);
    return root;
}

// A GUI template file: GUI at the root, or wrapped as the library writes it.
juce::ValueTree guiTemplateWithStamp (int stamp)
{
    // The GUI node is itself the root here, so its stamp is a root stamp, unlike the one
    // projectWithStamp puts on its GUI child.
    juce::ValueTree gui (IDs::GUI);
    if (stamp != 0)
        gui.setProperty (IDs::professionalTemplateVersion, stamp, nullptr);
    return gui;
}

// Returns void because the ASSERT macros need that. A failed assertion leaves this helper but not
// the test that called it.
void write (const juce::File& file, const juce::ValueTree& tree)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeValueTreeToFile (tree, file));
}

// Takes text instead of a tree so that a test can also store XML that does not parse. The parent
// folder is created first because some tests write files before the step has made any folder.
void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

// Copies of a juce::ValueTree share one node, so the marker also lands on the tree the caller
// holds, although it is passed by value. The callers here pass a tree they have just built.
juce::ValueTree markedWith (juce::ValueTree tree, const juce::String& marker)
{
    tree.setProperty ("testMarker", marker, nullptr);
    return tree;
}

// Tells three states apart: the marker's text for a file a test wrote, an empty string for a file
// that parses but has no marker, as the step's own output does, and a fixed phrase for one that
// does not parse. Comparing with "" therefore also proves that the file parses.
juce::String markerOf (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    return xml != nullptr ? xml->getStringAttribute ("testMarker") : juce::String ("<does not parse>");
}

// Runs the whole step once, with its effects on disk, and returns the lines it reported in order.
// An empty result means that it reported nothing, not that it did nothing.
std::vector<juce::String> traceOfOneRun()
{
    std::vector<juce::String> lines;
    ensureProfessionalTemplates ([&lines] (const juce::String& line) { lines.push_back (line); });
    return lines;
}
} // namespace

// The projects and the previews are different lists: Kavrino Pad Lab gets a project but no
// preview, and six of the nine previews, Default.png among them, have no project beside them.
TEST (ProfessionalProjectTemplates, EmptyFolderGetsFourProjectsNinePreviewsAndAllArtwork)
{
    const ScopedAppDataFolder appData ("project-templates-first");

    const auto trace = traceOfOneRun();

    EXPECT_EQ (projectFolderNames (appData.projects(), "*.kvrno"),
               (std::set<juce::String>{ "Kavrino Synth Showcase.kvrno", "Kavrino FX Showcase.kvrno",
                                        "Kavrino Drum Machine Lab.kvrno", "Kavrino Pad Lab.kvrno" }));
    EXPECT_EQ (projectFolderNames (appData.projects(), "*.png"),
               (std::set<juce::String>{ "Kavrino Synth Showcase.png", "Kavrino FX Showcase.png",
                                        "Kavrino EQ Mastering Showcase.png", "Kavrino Advanced EQ Lab.png",
                                        "Kavrino Power EQ Lab.png", "Kavrino Guitar Texture Lab.png",
                                        "Kavrino Drum Machine Lab.png", "Kavrino Walkthrough Showcase.png",
                                        "Default.png" }));
    // 4 projects and 9 previews make 13, so a file with any other extension would show up here
    // although the two pattern checks above miss it.
    EXPECT_EQ (projectFolderNames (appData.projects(), "*").size(), 13u);
    // The artwork table; the layouts' painted buttons come on top.
    const auto art = projectFolderNames (appData.art(), "*.png");
    // Names are looked up one by one because the folder holds more than the table, so comparing
    // the two sets for equality would fail.
    for (const auto* name : professionalArtworkNames)
        EXPECT_EQ (art.count (name), 1u) << name;
    // The table has 23 names, so the folder must hold at least 24 pictures for the painted buttons
    // to be among them.
    EXPECT_GT (art.size(), std::size (professionalArtworkNames));
    EXPECT_TRUE (appData.images().getChildFile ("default_knob.png").existsAsFile());
    // The whole trace is compared: painting the other pictures and writing the projects must not
    // add a line.
    EXPECT_EQ (trace, (std::vector<juce::String>{ "Generating default_knob.png in Assets/Images" }));

    // Nothing of the GUI template library is made by a run with nothing to remove but its folder.
    EXPECT_TRUE (projectFolderNames (appData.folder.getChildFile ("Templates"), "*").empty());
}

// Reads the projects back from disk, so saving and loading are covered along with the building of
// the tree.
TEST (ProfessionalProjectTemplates, EachProjectCarriesItsStampTitlePluginTypeAndPresets)
{
    const ScopedAppDataFolder appData ("project-templates-content");
    ensureProfessionalTemplates();

    struct Case
    {
        const char* title;
        const char* defaultPluginType;
        const char* pluginType;
        const char* firstPreset;
        // Kept apart from title because the two differ for Kavrino Pad Lab.
        const char* instrumentName;
    };
    // The drum machine preset set names the instrument after the lab, after the title was set.
    const Case cases[] = {
        { "Kavrino Synth Showcase", "Instrument", "instrument", "Aurora Init", "Kavrino Synth Showcase" },
        { "Kavrino FX Showcase", "FX Plugin", "fx", "Clean Console Starter", "Kavrino FX Showcase" },
        { "Kavrino Drum Machine Lab", "Drum Machine", "drum_machine", "16 Pad Init",
          "Kavrino Drum Machine Lab" },
        { "Kavrino Pad Lab", "Drum Machine", "drum_machine", "16 Pad Init", "Kavrino Drum Machine Lab" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto project =
            readProjectStateFromFile (appData.projects().getChildFile (juce::String (c.title) + ".kvrno"));
        ASSERT_TRUE (project.isValid());
        const auto gui = project.getChildWithName (IDs::GUI);
        const auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        ASSERT_TRUE (gui.isValid());
        ASSERT_TRUE (instrument.isValid());

        // 42 is the stamp the step writes. The 41 and 43 used by other tests lie just below and
        // above it, so a new stamp number means moving all of them and the golden files together.
        EXPECT_EQ ((int) project[IDs::professionalTemplateVersion], 42);
        EXPECT_TRUE (hasProfessionalTemplateStamp (project));
        EXPECT_EQ (instrument[IDs::instrumentName].toString(), c.instrumentName);
        // The plugin type is stored twice, on the root and on the GUI node, and both copies have
        // to agree.
        for (const auto& node : { project, gui })
        {
            EXPECT_EQ (node[IDs::defaultPluginType].toString(), c.defaultPluginType);
            EXPECT_EQ (node[IDs::pluginType].toString(), c.pluginType);
            // A property that is absent also converts to false, so its presence is checked before
            // its value.
            EXPECT_TRUE (node.hasProperty (IDs::allowTemplateGranularVisuals));
            EXPECT_FALSE ((bool) node[IDs::allowTemplateGranularVisuals]);
        }
        // getChildWithName returns the first match, which makes this a check of the preset order
        // as well.
        const auto firstPreset = instrument.getChildWithName (IDs::PRESET);
        ASSERT_TRUE (firstPreset.isValid());
        EXPECT_EQ (firstPreset[IDs::presetName].toString(), c.firstPreset);
    }
}

// The first run fills the folders. The pictures are then dated back and the four projects
// replaced, so that whatever differs after the second run is the second run's work.
TEST (ProfessionalProjectTemplates, SecondRunPaintsNothingAndRewritesOnlyEarlierGeneratedFiles)
{
    const ScopedAppDataFolder appData ("project-templates-second");
    ensureProfessionalTemplates();

    // Every picture dated back: a repaint would give it a new time.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    std::vector<juce::File> pictures;
    for (const auto& folder : { appData.projects(), appData.art(), appData.images() })
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
        {
            ASSERT_TRUE (f.setLastModificationTime (longAgo));
            pictures.push_back (f);
        }
    // 9 previews, 23 artwork files and the default knob make 33. There must be more than that,
    // because the layouts' buttons are dated back too. The check also keeps the time comparison
    // below from passing on an empty list.
    ASSERT_GT (pictures.size(), 9u + std::size (professionalArtworkNames) + 1u);

    struct Case
    {
        const char* title;
        juce::String content; // XML of the earlier file
        bool rewritten;
    };
    const auto xmlOf = [] (juce::ValueTree tree, const char* marker)
    { return markedWith (tree, marker).toXmlString(); };
    // With 42 as the current stamp, 41 marks an earlier generated file and is replaced. No stamp
    // means a user's own project and 43 a newer one, so both stay. The truncated XML has no
    // readable stamp and is replaced as well.
    const Case cases[] = {
        { "Kavrino Synth Showcase", xmlOf (projectWithStamp (41), "earlier"), true },
        { "Kavrino FX Showcase", xmlOf (projectWithStamp (0), "user"), false },
        { "Kavrino Drum Machine Lab", xmlOf (projectWithStamp (43), "newer"), false },
        { "Kavrino Pad Lab", "<KAVRINO_STATE testMarker=\"broken\"", true },
    };
    for (const auto& c : cases)
        writeText (appData.projects().getChildFile (juce::String (c.title) + ".kvrno"), c.content);

    // This call is the second run that the checks below judge. The default knob exists by now, so
    // even its line must not appear.
    EXPECT_TRUE (traceOfOneRun().empty());

    for (const auto& f : pictures)
        EXPECT_EQ (f.getLastModificationTime(), longAgo) << f.getFileName();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto file = appData.projects().getChildFile (juce::String (c.title) + ".kvrno");
        if (c.rewritten)
        {
            // The stamp alone could come from an update of the old tree. Only together with the
            // vanished marker does it show that the whole file was replaced.
            EXPECT_EQ ((int) readProjectStateFromFile (file)[IDs::professionalTemplateVersion], 42);
            EXPECT_EQ (markerOf (file), "");
        }
        else
        {
            // Compares raw text, so a file that was loaded and saved again with the same content
            // but another layout would fail too.
            EXPECT_EQ (file.loadFileAsString(), c.content);
        }
    }
}

// Covers the decision for one file without the rest of the step. A missing file is written
// whatever the flag says. With overwriting on, a project stamped from 1 to 42 is replaced, and so
// is a file that does not parse or has another root. An unstamped, negative or newer project
// stays.
TEST (ProfessionalProjectTemplates, AnExistingFileIsWrittenOverByTheStampRule)
{
    const auto folder = TestSupport::freshFolder ("project-template-write");
    const auto fresh = markedWith (projectWithStamp (42), "new");

    struct Case
    {
        const char* name;
        juce::String existing; // empty: no file
        bool overwrite;
        bool written;
    };
    const auto xmlOf = [] (juce::ValueTree tree) { return markedWith (tree, "old").toXmlString(); };
    // The case with another root shows that the root type is judged before the stamp: 99 is above
    // 42 and would protect a KAVRINO_STATE file, but on a GUI root it does not.
    const Case cases[] = {
        { "missing", {}, true, true },
        { "missing, overwriting off", {}, false, true },
        { "stamp 1", xmlOf (projectWithStamp (1)), true, true },
        { "stamp 42", xmlOf (projectWithStamp (42)), true, true },
        { "stamp on the GUI node only", xmlOf (projectWithStamp (0, 42)), true, true },
        { "stamp 42, overwriting off", xmlOf (projectWithStamp (42)), false, false },
        { "stamp 43", xmlOf (projectWithStamp (43)), true, false },
        { "no stamp", xmlOf (projectWithStamp (0)), true, false },
        { "negative stamp", xmlOf (projectWithStamp (-5)), true, false },
        { "another root, stamped newer", xmlOf (guiTemplateWithStamp (99)), true, true },
        { "does not parse", "<KAVRINO_STATE testMarker=\"old\" <", true, true },
        { "empty file", "", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("Template.kvrno");
        // The cases share one file name, so what the case before left behind has to go first.
        file.deleteFile();
        // The case name is part of the logic here: it makes a file be written even when there is
        // no text for it. Renaming that case would turn it into a second test of a missing file.
        if (c.existing.isNotEmpty() || juce::String (c.name) == "empty file")
            writeText (file, c.existing);

        writeProfessionalTemplateFile (file, fresh, c.overwrite);

        if (c.written)
            EXPECT_EQ (markerOf (file), "new");
        else
            EXPECT_EQ (file.loadFileAsString(), c.existing);
    }
}

// The question is whether a tree is stamped at all, not how old the stamp is: 1, 2, 3 and 7 count
// just as 42 does.
TEST (ProfessionalProjectTemplates, StampIsReadFromTheRootOrElseTheGuiNode)
{
    // The wrapper has the GUI node directly below its root, where the stamp is found. In the
    // deeper tree a HOLDER lies between them, and the same stamp of 7 must not count.
    juce::ValueTree wrapper ("TEMPLATE");
    wrapper.appendChild (guiTemplateWithStamp (7), nullptr);
    juce::ValueTree deeper ("TEMPLATE");
    juce::ValueTree holder ("HOLDER");
    holder.appendChild (guiTemplateWithStamp (7), nullptr);
    deeper.appendChild (holder, nullptr);

    // A root stamp that is not positive does not end the search: with -1 on the root and 2 on the
    // GUI node the answer is still yes, and with -1 on both it is no. An invalid tree gives false.
    const struct
    {
        const char* name;
        juce::ValueTree tree;
        bool stamped;
    } cases[] = {
        { "invalid", {}, false },
        { "root stamp", projectWithStamp (42), true },
        { "GUI child stamp", projectWithStamp (0, 3), true },
        { "GUI root stamp", guiTemplateWithStamp (1), true },
        { "stamp on the GUI child of another root", wrapper, true },
        { "GUI node deeper down", deeper, false },
        { "zero root, zero GUI", projectWithStamp (0), false },
        { "negative root, stamped GUI", projectWithStamp (-1, 2), true },
        { "negative both", projectWithStamp (-1, -1), false },
        { "no GUI at all", juce::ValueTree (IDs::KAVRINO_STATE), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hasProfessionalTemplateStamp (c.tree), c.stamped) << c.name;
}

// All the files are laid out before a single run of the step, so the cases also show that removing
// one leaves its neighbours alone. Both a listed name and a stamp are needed: "My Layout" carries
// stamp 42 and stays.
TEST (ProfessionalProjectTemplates, RemovalDeletesOnlyStampedFilesOfRetiredNamesAndDefault)
{
    const ScopedAppDataFolder appData ("project-templates-removal");
    const auto projects = appData.projects();
    const auto library = appData.folder.getChildFile ("Templates");
    const auto stampedProject = projectWithStamp (42);
    const auto userProject = projectWithStamp (0);

    struct Case
    {
        const char* name;
        juce::File file;
        juce::String xml; // the file's text; empty for a picture only
        // Means that the file exists after the run, not that its content is unchanged.
        bool kept;
    };
    // A retired project that does not parse is kept, whereas a current one in that state is
    // rewritten. The step also paints previews such as Kavrino Power EQ Lab.png among the
    // projects, so for that picture to be gone at the end, removal has to come after painting.
    const Case cases[] = {
        // A retired project: the stamped one goes with its picture, a user's own stays with its.
        { "stamped retired project", projects.getChildFile ("Kavrino Power EQ Lab.kvrno"),
          stampedProject.toXmlString(), false },
        { "its preview", projects.getChildFile ("Kavrino Power EQ Lab.png"), {}, false },
        { "user's retired project", projects.getChildFile ("Kavrino Guitar Texture Lab.kvrno"),
          userProject.toXmlString(), true },
        { "its preview", projects.getChildFile ("Kavrino Guitar Texture Lab.png"), {}, true },
        { "unparsable retired project", projects.getChildFile ("Kavrino Synth Template.kvrno"),
          "<KAVRINO_STATE", true },
        // GUI templates left in the project folder go alone, previews stay.
        { "stamped retired GUI template among projects",
          projects.getChildFile ("Kavrino Advanced EQ Lab.kvrnoTemplate"),
          guiTemplateWithStamp (42).toXmlString(), false },
        { "its preview", projects.getChildFile ("Kavrino Advanced EQ Lab.png"), {}, true },
        { "user's retired GUI template among projects",
          projects.getChildFile ("Kavrino Walkthrough Showcase.kvrnoTemplate"),
          guiTemplateWithStamp (0).toXmlString(), true },
        { "stamped current GUI template among projects",
          projects.getChildFile ("Kavrino Pad Lab.kvrnoTemplate"), guiTemplateWithStamp (42).toXmlString(),
          false },
        { "stamped Default GUI template among projects", projects.getChildFile ("Default.kvrnoTemplate"),
          guiTemplateWithStamp (42).toXmlString(), false },
        // "Default" among the projects: stamped, it goes with the picture the run painted.
        { "stamped Default project", projects.getChildFile ("Default.kvrno"), stampedProject.toXmlString(),
          false },
        { "its preview", projects.getChildFile ("Default.png"), {}, false },
        // The GUI template library.
        { "stamped retired GUI template", library.getChildFile ("Kavrino Granular Texture Lab.kvrnoTemplate"),
          guiTemplateWithStamp (42).toXmlString(), false },
        { "its preview", library.getChildFile ("Kavrino Granular Texture Lab.png"), {}, false },
        { "user's retired GUI template",
          library.getChildFile ("Kavrino Granular Synth Showcase.kvrnoTemplate"),
          guiTemplateWithStamp (0).toXmlString(), true },
        { "its preview", library.getChildFile ("Kavrino Granular Synth Showcase.png"), {}, true },
        { "stamp on the GUI node only", library.getChildFile ("Kavrino FX Showcase.kvrnoTemplate"),
          projectWithStamp (0, 42).toXmlString(), false },
        { "its preview", library.getChildFile ("Kavrino FX Showcase.png"), {}, false },
        { "user's GUI template under a current name",
          library.getChildFile ("Kavrino Synth Showcase.kvrnoTemplate"),
          guiTemplateWithStamp (0).toXmlString(), true },
        { "its preview", library.getChildFile ("Kavrino Synth Showcase.png"), {}, true },
        { "orphan Default preview", library.getChildFile ("Default.png"), {}, false },
        { "orphan preview of a retired name", library.getChildFile ("Kavrino Power EQ Lab.png"), {}, false },
        { "another picture", library.getChildFile ("My Layout.png"), {}, true },
        { "stamped GUI template of another name", library.getChildFile ("My Layout.kvrnoTemplate"),
          guiTemplateWithStamp (42).toXmlString(), true },
    };

    // Pictures are plain text here, since their removal is expected to depend on their name and
    // the template beside them, not on their content.
    for (const auto& c : cases)
        writeText (c.file, c.xml.isNotEmpty() ? c.xml : juce::String ("picture of ") + c.name);

    ensureProfessionalTemplates();

    // Many cases are called "its preview", so the file name is needed to tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ (c.file.existsAsFile(), c.kept) << c.name << ": " << c.file.getFileName();

    // The current projects are written whatever was removed around them.
    for (const auto* title : currentProjectTitles)
        EXPECT_TRUE (projects.getChildFile (juce::String (title) + ".kvrno").existsAsFile()) << title;
}

// The table above uses the library's Default.png as an orphan, so the pair of template and preview
// is tested here, with the removal function called directly.
TEST (ProfessionalProjectTemplates, StampedDefaultGuiTemplateGoesWithItsPreview)
{
    const ScopedAppDataFolder appData ("project-templates-default-gui");
    const auto library = appData.folder.getChildFile ("Templates");
    write (library.getChildFile ("Default.kvrnoTemplate"), guiTemplateWithStamp (42));
    writeText (library.getChildFile ("Default.png"), "picture");

    removeStampedGuiTemplate ("Default");
    EXPECT_FALSE (library.getChildFile ("Default.kvrnoTemplate").exists());
    EXPECT_FALSE (library.getChildFile ("Default.png").exists());

    // A user's own: both stay.
    write (library.getChildFile ("Default.kvrnoTemplate"), guiTemplateWithStamp (0));
    // The first half deleted both files, so they are laid out again, this time with an unstamped
    // template that must protect its preview.
    writeText (library.getChildFile ("Default.png"), "picture");
    removeStampedGuiTemplate ("Default");
    EXPECT_TRUE (library.getChildFile ("Default.kvrnoTemplate").existsAsFile());
    EXPECT_TRUE (library.getChildFile ("Default.png").existsAsFile());
}

TEST (ProfessionalProjectTemplates, ProjectWrapperDropsGranularDisplaysAndKeepsTheGui)
{
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::bgColor, "ff102030", nullptr);
    juce::ValueTree knob ("Knob");
    knob.setProperty ("compIndex", 5, nullptr);
    gui.appendChild (knob, nullptr);
    juce::ValueTree granular (IDs::GranularVisual);
    // Even a display flagged this way has to be dropped by the wrapper.
    granular.setProperty (IDs::authorExplicitGranularVisual, true, nullptr);
    gui.appendChild (granular, nullptr);
    // Puts a second display one level down, so clearing only the direct children of the GUI would
    // not pass. The container itself has to survive, empty.
    juce::ValueTree nested ("Container");
    nested.appendChild (juce::ValueTree (IDs::GranularVisual), nullptr);
    gui.appendChild (nested, nullptr);

    const auto project = buildProfessionalTemplateProject ("My Title", gui, ProfessionalTemplateKind::fx);

    ASSERT_TRUE (project.hasType (IDs::KAVRINO_STATE));
    EXPECT_EQ ((int) project[IDs::professionalTemplateVersion], 42);
    EXPECT_EQ (project.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(), "My Title");

    // getChildWithName would stop at the first GUI node and hide a second one, so they are
    // counted.
    int guiNodes = 0;
    for (const auto& child : project)
        guiNodes += child.hasType (IDs::GUI) ? 1 : 0;
    EXPECT_EQ (guiNodes, 1);

    const auto written = project.getChildWithName (IDs::GUI);
    EXPECT_EQ (written[IDs::bgColor].toString(), "ff102030");
    EXPECT_EQ ((int) written.getChildWithName ("Knob")["compIndex"], 5);
    ASSERT_TRUE (written.getChildWithName ("Container").isValid());
    EXPECT_EQ (written.getChildWithName ("Container").getNumChildren(), 0);
    EXPECT_FALSE (written.getChildWithName (IDs::GranularVisual).isValid());
    EXPECT_EQ (written[IDs::pluginType].toString(), "fx");

    // The caller's tree is copied, never taken over.
    EXPECT_EQ (gui.getNumChildren(), 3);
    EXPECT_FALSE (gui.hasProperty (IDs::allowTemplateGranularVisuals));
}

// The saved form of the four files, the folders, the instrument's code and the pattern grid's
// bundle ID set aside. With KAVRINO_REGENERATE_GOLDEN=1 in the environment the test writes the
// fixtures instead.
TEST (ProfessionalProjectTemplates, WrittenProjectsMatchTheGoldenXml)
{
    const ScopedAppDataFolder appData ("project-templates-golden");
    ensureProfessionalTemplates();

    for (const auto* title : currentProjectTitles)
    {
        SCOPED_TRACE (title);
        const auto file = appData.projects().getChildFile (juce::String (title) + ".kvrno");
        const auto project = readProjectStateFromFile (file);
        ASSERT_TRUE (project.isValid());

        // If one of these folders lies inside the other, the order matters: replacing the outer
        // path first would leave the inner one unrecognised. Line endings are evened out here and
        // again on the fixture when comparing.
        auto text = file.loadFileAsString()
                        .replace (getGuiAssetsFolder().getFullPathName(), "$GUIASSETS")
                        .replace (appData.folder.getFullPathName(), "$APPDATA")
                        .replace ("\r\n", "\n");
        const auto code = project.getChildWithName (IDs::INSTRUMENT)[IDs::uniqueCode].toString();
        // Checked before the replacement so that an absent code is reported here. The whole
        // attribute is replaced, not the bare code, because four characters could also occur
        // elsewhere in the file.
        ASSERT_EQ (code.length(), 4);
        text = text.replace ("uniqueCode=\"" + code + "\"", "uniqueCode=\"$CODE\"");
        // Not every layout has a pattern grid. Where there is one, each occurrence of its bundle
        // ID is replaced.
        if (const auto grid = project.getChildWithName (IDs::GUI).getChildWithName (IDs::PatternGrid);
            grid.isValid())
            text = text.replace (grid[IDs::patternGridBundleId].toString(), "$BUNDLE");

        const auto golden = juce::File (KAVRINO_FIXTURES_DIR)
                                .getChildFile ("Assets/ProjectTemplates")
                                .getChildFile (juce::String (title) + ".kvrno.xml");

        // After writing, the test goes on and compares with the file just written, so only a run
        // without the variable checks against earlier fixtures.
        if (juce::SystemStats::getEnvironmentVariable ("KAVRINO_REGENERATE_GOLDEN", {}) == "1")
        {
            golden.getParentDirectory().createDirectory();
            ASSERT_TRUE (golden.replaceWithText (text));
        }

        ASSERT_TRUE (golden.existsAsFile()) << "missing fixture " << golden.getFullPathName();
        EXPECT_EQ (text, golden.loadFileAsString().replace ("\r\n", "\n"));
    }
}
