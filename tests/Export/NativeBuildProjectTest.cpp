/*
 * Checks the native plug-in build export from its text rules up to the files it leaves on disk,
 * and the search for the tools and folders such a build needs. Names are first turned into file
 * names, CMake targets and escaped strings, then used inside a whole generated CMakeLists text
 * that is compared with a golden file. Later tests write sources, resources and samples into fresh
 * folders, often calling the same function again after changing one input to see what is
 * rewritten. The search tests pass in their own platform, PATH and program folders, although a few
 * results still depend on the system folders of the machine running them.
 */
#include "NativeBuildTestSupport.h"
#include "TestPaths.h"

#include "Export/BuildToolSearch.h"
#include "Export/NativeBuildProject.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

#include <vector>

namespace
{
// One name combines three hard cases: an apostrophe, a CMake variable reference and a letter
// outside ASCII. fromUTF8 is needed because juce::String's plain char constructor expects ASCII
// and would not decode the two-byte letter.
const auto nativeProjectFixtureName = juce::String::fromUTF8 ("Tide's ${HOME} Fl\xc3\xb6te");

// Shared settings behind the golden file, so changing a value here also changes the text that file
// must match. isSynth is left at its default, which the resources test sees written as the plug-in
// type "instrument". Tests that need other values change their own copy.
NativeBuildSettings nativeProjectGoldenSettings()
{
    NativeBuildSettings settings;
    settings.pluginName = nativeProjectFixtureName;
    settings.companyName = "Northfold (Audio) #1";
    settings.pluginCode = "Tdfl";
    settings.vst3Category = "Instrument|Synth";
    return settings;
}

// FXProcessor.h is copied into the project like the other five, yet the full source list further
// down is expected to leave it out of the CMake text.
const juce::StringArray nativeProjectTemplateSources{ "PluginProcessor.cpp", "PluginProcessor.h",
                                                      "PluginEditor.cpp",    "PluginEditor.h",
                                                      "FXProcessor.h",       "PluginData.h" };

// JUCE counts months from zero, so this is noon on 1 January 2020. A time well in the past makes a
// rewrite visible at once, without waiting for the clock to pass the file system's time step.
// Whole seconds also survive file systems with coarse time stamps.
juce::Time nativeProjectOldTime() { return juce::Time (2020, 0, 1, 12, 0); }
} // namespace

// The two rules treat the same character differently. A file name keeps its length by putting an
// underscore for each forbidden character, while a target name drops it: "Bass:Line/2" gives
// "Bass_Line_2" and "BassLine2". Spaces stay in the file name but become underscores in the
// target.
TEST (NativeBuildProject, NameRules)
{
    struct Case
    {
        juce::String name, safe, target;
    };

    // The edge rows show the clean-up at the ends. Outer spaces and dots go from a file name,
    // outer underscores go from a target, and a target starting with a digit gets "K_" in front.
    // The fallback is used when nothing is left, and each result decides this for itself: two
    // umlauts are a valid file name but leave an empty target.
    const std::vector<Case> cases{
        { "My Synth", "My Synth", "My_Synth" },
        { "Bass:Line/2", "Bass_Line_2", "BassLine2" },
        { "a<b>c\"d\\e|f?g*h", "a_b_c_d_e_f_g_h", "abcdefgh" },
        { "  ..Pad..  ", "Pad", "Pad" },
        { " . ", "KavrinoExport", "KavrinoExport" },
        { "", "KavrinoExport", "KavrinoExport" },
        { "tab\there", "tab_here", "tabhere" },
        { "9 Lives", "9 Lives", "K_9_Lives" },
        { "__Hard-Kit__", "__Hard-Kit__", "Hard_Kit" },
        { juce::String::fromUTF8 ("\xc3\x9c\xc3\x96"), juce::String::fromUTF8 ("\xc3\x9c\xc3\x96"),
          "KavrinoExport" },
        { nativeProjectFixtureName, nativeProjectFixtureName, "Tides_HOME_Flte" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (makeSafeFileName (c.name, "KavrinoExport"), c.safe) << c.name;
        EXPECT_EQ (makeCMakeTargetName (c.name, "KavrinoExport"), c.target) << c.name;
    }
}

TEST (NativeBuildProject, QuotedValuesEscapeWhatCMakeWouldReadAsSyntax)
{
    // The C++ literals are escaped once themselves, so "a\\b" is a\b and its result is a\\b. CR
    // and LF each turn into one space, which is why "\r\n" leaves two. In "${HOME}" only the
    // dollar sign needs a backslash, and an apostrophe has no meaning to CMake, so it stays.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        { "Plain Name", "Plain Name" },        { "a\\b", "a\\\\b" },
        { "say \"hi\"", "say \\\"hi\\\"" },    { "a;b", "a\\;b" },
        { "line\r\nbreak\n", "line  break " }, { "${HOME}", "\\${HOME}" },
        { "x (y) #z", "x \\(y\\) \\#z" },      { "it's", "it's" },
    };

    for (const auto& [text, escaped] : cases)
        EXPECT_EQ (escapeCMakeString (text), escaped) << text;
}

// The plug-in and company names reach JUCE's compile definitions and generated C++ as the value
// CMake reads, so that value is a C string's content: what the plug-in shows is the name.
TEST (NativeBuildProject, NamesAreEscapedForCMakeAndForTheCStringsJuceMakesOfThem)
{
    // Each result is read twice, first by CMake and then by the C++ compiler. A quote is written
    // as \\\" so that CMake yields \" and the C string holds the bare quote. One backslash becomes
    // four, then two, then one. A semicolon becomes \\073, which reaches C as the octal escape for
    // character 59, so CMake sees no list separator at any stage.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        { "Plain Name", "Plain Name" },  { "say \"hi\"", "say \\\\\\\"hi\\\\\\\"" },
        { "a\\b", "a\\\\\\\\b" },        { "a;b", "a\\\\073b" },
        { "two\nlines\r", "two lines" }, { "${HOME}", "\\${HOME}" },
    };

    // A line end at the end of the name may leave white space behind, as in "two\nlines\r".
    // Trimming the result makes the row independent of that.
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ (escapeCMakeNameString (text).trimEnd(), escaped) << text;

    auto settings = nativeProjectGoldenSettings();
    // One name holding a quote, a semicolon and a backslash is followed into the three forms it
    // takes in the same text: product name, escaped definition and target.
    settings.pluginName = "Ana's \"Grand\"; Piano\\2";
    const auto text = makeCMakeListsText (settings, juce::File ("/usr/share/juce"),
                                          juce::File ("/opt/kavrino/KavrinoModule"), BundlePlatform::Linux,
                                          getPluginSourceNames());
    // Without the C++ escaping, the expected text has \\\" for each quote, \\073 for the semicolon
    // and four backslashes before the 2.
    const juce::String value ("Ana's \\\\\\\"Grand\\\\\\\"\\\\073 Piano\\\\\\\\2");
    // The built bundle's name is one a file can carry; hosts show the name its metadata gives.
    EXPECT_TRUE (text.contains ("    PRODUCT_NAME \"Ana's _Grand__ Piano_2\"\n")) << text;
    // The stem must agree with PRODUCT_NAME above, or the built bundle would be looked for under
    // another name. The closing quote and the semicolon each become an underscore, hence the two
    // in a row after Grand.
    EXPECT_EQ (makeBuildFileStem (settings.pluginName, "KavrinoExport"), "Ana's _Grand__ Piano_2");
    EXPECT_TRUE (text.contains ("    KAVRINO_PLUGIN_NAME=\"" + value + "\"\n")) << text;
    EXPECT_TRUE (text.contains ("juce_add_plugin(Anas_Grand_Piano2\n")) << text;
}

// Characters that escaping can carry are accepted, among them quotes, backslashes, semicolons and
// line ends. Other control characters and generator expressions starting with "$<" are refused,
// while a plain "${HOME}" passes.
TEST (NativeBuildProject, OnlyNamesTheBuildFilesCannotCarryAreRefused)
{
    struct Case
    {
        // An empty messageStart marks a row that must be accepted. Otherwise the problem text must
        // begin with it, so the detail after the prefix can change without breaking the row.
        juce::String pluginName, companyName, manufacturer, code, category, messageStart;
    };

    const juce::String plugin = "Plugin name cannot be used for a native build: ";
    const juce::String company = "Company name cannot be used for a native build: ";
    // The code with the umlaut has four characters but not four ASCII ones, so a length check
    // alone would let it through. Its literal is split because a hex escape takes in every hex
    // digit that follows, and the "d" would become part of it. The category row holds a closing
    // bracket and a new line, which would end the CMake call it is written into.
    const std::vector<Case> cases{
        { "Quote\"Pad", "North\"fold", "Qlrk", "Qpad", "Fx", {} },
        { "Back\\slash", "North\\fold", "Qlrk", "Qpad", "Fx", {} },
        { "Semi;colon", "North;fold", "Qlrk", "Qpad", "Fx", {} },
        { "Line\nBreak\r", "North\r\nfold", "Qlrk", "Qpad", "Fx", {} },
        { "Bell\x07", "Northfold", "Qlrk", "Qpad", "Fx", plugin },
        { "Gen$<1:x>", "Northfold", "Qlrk", "Qpad", "Fx", plugin },
        { "Pad", "North\tfold", "Qlrk", "Qpad", "Fx", company },
        { "Pad", "Northfold", "Ql!k", "Qpad", "Fx",
          "Manufacturer code must be four ASCII letters or digits" },
        { "Pad", "Northfold", "Qlrk", "Qpa", "Fx", "Plugin code must be four ASCII letters or digits" },
        { "Pad", "Northfold", "Qlrk",
          juce::String::fromUTF8 ("Qp\xc3\xa4"
                                  "d"),
          "Fx", "Plugin code must be four ASCII letters or digits" },
        { "Pad", "Northfold", "Qlrk", "Qpad", "Fx)\nset(X", "VST3 category must be" },
        { nativeProjectFixtureName, "Northfold (Audio) #1", "Qlrk", "Qpad", "Instrument|Sampler|Synth", {} },
    };

    for (const auto& c : cases)
    {
        NativeBuildSettings settings;
        settings.pluginName = c.pluginName;
        settings.companyName = c.companyName;
        settings.manufacturerCode = c.manufacturer;
        settings.pluginCode = c.code;
        settings.vst3Category = c.category;
        const auto problem = checkNativeBuildNames (settings);

        if (c.messageStart.isEmpty())
            EXPECT_EQ (problem, "") << c.pluginName;
        else
            EXPECT_TRUE (problem.startsWith (c.messageStart)) << c.pluginName << ": " << problem;
    }
}

TEST (NativeBuildProject, TheGeneratedLinuxCMakeListsMatchesTheGoldenFile)
{
    // The paths need not exist, since they are only written into the text. The module path has a
    // space in it, so the golden file also covers quoting of paths.
    const auto text = makeCMakeListsText (nativeProjectGoldenSettings(), juce::File ("/usr/share/juce"),
                                          juce::File ("/opt/Kavrino Tools/KavrinoModule"),
                                          BundlePlatform::Linux, nativeProjectTemplateSources);
    const auto golden = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("export/NativeLinuxCMakeLists.txt");
    EXPECT_EQ (text, golden.loadFileAsString());

    // Written with CR LF line ends, and only when the text changed.
    const auto folder = TestSupport::freshFolder ("native-project/golden");
    const auto file = folder.getChildFile ("CMakeLists.txt");
    ASSERT_TRUE (writeTextIfChanged (file, text));
    // The text in memory has bare LF line ends, and the conversion happens on writing. Comparing
    // raw bytes is what shows the CR, which a text comparison could hide.
    EXPECT_EQ (TestSupport::fileBytes (file), text.replace ("\n", "\r\n").toStdString());
    // Backdating comes after the first write and before the repeat. The repeat must report success
    // although it writes nothing, so the time stamp is the only sign that the file was left alone.
    // An untouched file keeps a later build from redoing work that depends on it.
    ASSERT_TRUE (file.setLastModificationTime (nativeProjectOldTime()));
    ASSERT_TRUE (writeTextIfChanged (file, text));
    EXPECT_EQ (file.getLastModificationTime(), nativeProjectOldTime());
    ASSERT_TRUE (writeTextIfChanged (file, text + "# more\n"));
    EXPECT_NE (file.getLastModificationTime(), nativeProjectOldTime());
}

TEST (NativeBuildProject, PlatformTypeAndSourcesChangeOnlyTheirLines)
{
    // Starts from the golden settings and switches only the type and category, so the lines
    // checked below come from those two and the platform.
    auto effect = nativeProjectGoldenSettings();
    effect.isSynth = false;
    effect.vst3Category = "Fx";
    const auto juceFolder = juce::File ("/usr/share/juce");
    const auto module = juce::File ("/opt/k/KavrinoModule");

    const auto mac =
        makeCMakeListsText (effect, juceFolder, module, BundlePlatform::MacOS, nativeProjectTemplateSources);
    const auto linuxText =
        makeCMakeListsText (effect, juceFolder, module, BundlePlatform::Linux, nativeProjectTemplateSources);

    // Audio Units exist only on Apple systems, so both the format and the hosting switch follow
    // the platform, while the synth and MIDI lines follow the type.
    for (const auto* line : { "    FORMATS VST3 AU\n", "    JUCE_PLUGINHOST_AU=1\n", "    IS_SYNTH FALSE\n",
                              "    NEEDS_MIDI_INPUT FALSE\n", "    VST3_CATEGORIES Fx\n" })
        EXPECT_TRUE (mac.contains (line)) << line;

    EXPECT_TRUE (linuxText.contains ("    FORMATS VST3\n"));
    EXPECT_TRUE (linuxText.contains ("    JUCE_PLUGINHOST_AU=0\n"));

    // A template with every source lists all eleven of the project.
    const auto full = makeCMakeListsText (effect, juceFolder, module, BundlePlatform::Linux,
                                          getRequiredTemplateSourceNames());
    juce::String listed;
    for (const auto& name : getPluginSourceNames())
        listed << "    Source/" << name << "\n";
    // Matching from the opening of the list to its closing bracket fixes the order of the names
    // and leaves no room for an extra one.
    EXPECT_TRUE (full.contains ("set(PLUGIN_SOURCES\n" + listed + ")\n"));
    EXPECT_FALSE (full.contains ("FXProcessor.h"));
}

// Copying by content rather than blindly keeps time stamps stable, so a repeated export lets the
// build tool compile just what differs.
TEST (NativeBuildProject, TemplateSourcesAreCopiedOnlyWhenChanged)
{
    const auto base = TestSupport::freshFolder ("native-project/sources");
    const auto exportTemplate = base.getChildFile ("ExportTemplate");
    const auto project = base.getChildFile ("Pad_build");

    // An empty Source folder asks for the twelve names; the first is missing.
    exportTemplate.getChildFile ("Source").createDirectory();
    juce::String error;
    // The diagnostics text is passed in by the caller and reappears at the end of the error, after
    // the missing file and the two folders searched.
    EXPECT_FALSE (copyTemplateSourceFiles (exportTemplate, project, "diagnostic lines\n", error));
    EXPECT_EQ (error, "Export template is missing required source file: " +
                          exportTemplate.getChildFile ("Source/ExportPresetBrowser.cpp").getFullPathName() +
                          "\nTemplate directory: " + exportTemplate.getFullPathName() +
                          "\nSource directory: " + exportTemplate.getChildFile ("Source").getFullPathName() +
                          "\n\nDiagnostics:\ndiagnostic lines\n");

    // Each file holds its own name, so a copy placed under the wrong name would show.
    for (const auto& name : nativeProjectTemplateSources)
        exportTemplate.getChildFile ("Source").getChildFile (name).replaceWithText ("// " + name);

    // Six files are enough here although the empty folder was reported as lacking
    // ExportPresetBrowser.cpp, which is not one of them. A template may therefore hold fewer than
    // the twelve names.
    ASSERT_TRUE (copyTemplateSourceFiles (exportTemplate, project, {}, error)) << error;
    const auto copied = project.getChildFile ("Source/PluginProcessor.cpp");
    EXPECT_EQ (copied.loadFileAsString(), "// PluginProcessor.cpp");

    // Setting the time fails for a file that does not exist, so this loop also proves that all six
    // were copied.
    for (const auto& name : nativeProjectTemplateSources)
        ASSERT_TRUE (project.getChildFile ("Source").getChildFile (name).setLastModificationTime (
            nativeProjectOldTime()));

    exportTemplate.getChildFile ("Source/PluginData.h").replaceWithText ("// changed");
    ASSERT_TRUE (copyTemplateSourceFiles (exportTemplate, project, {}, error)) << error;

    for (const auto& name : nativeProjectTemplateSources)
    {
        const auto file = project.getChildFile ("Source").getChildFile (name);
        // Comparing two truth values checks both directions at once: the old time must remain on
        // five files and must be gone from PluginData.h.
        EXPECT_EQ (file.getLastModificationTime() == nativeProjectOldTime(), name != "PluginData.h") << name;
    }

    EXPECT_EQ (project.getChildFile ("Source/PluginData.h").loadFileAsString(), "// changed");
}

// Builds one project state with images, knobs and samples, writes it out as Resources, then copies
// that folder into a bundle. The bundle step reads what the first step wrote, so the order
// matters.
TEST (NativeBuildProject, ResourcesHoldTheMetadataStateFilesAssetsAndImages)
{
    const auto base = TestSupport::freshFolder ("native-project/resources");
    const auto project = base.getChildFile ("Pad_build");
    const auto knob = base.getChildFile ("art/knob.png");
    const auto otherKnob = base.getChildFile ("other/knob.png");
    knob.getParentDirectory().createDirectory();
    otherKnob.getParentDirectory().createDirectory();
    // The two files share a name but not their content, which is how the checks can tell which one
    // kept the name and which was renumbered.
    knob.replaceWithText ("first knob");
    otherKnob.replaceWithText ("second knob");

    juce::Image picture (juce::Image::ARGB, 2, 2, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    // This is JUCE's own encoding, a byte count and a dot before the data, and not standard
    // Base64. Only the matching JUCE decoder reads it back.
    const auto pngBase64 = png.getMemoryBlock().toBase64Encoding();

    juce::ValueTree state ("KAVRINO_STATE");
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree images (IDs::IMAGES);
    // The image's name is the type of its node rather than a property, so "logo.png" here leads to
    // the file "logo.png.png" checked below.
    juce::ValueTree logo ("logo.png");
    logo.setProperty (IDs::imageData, pngBase64, nullptr);
    juce::ValueTree broken ("broken");
    broken.setProperty (IDs::imageData, "not base64 at all", nullptr);
    images.appendChild (logo, nullptr);
    images.appendChild (broken, nullptr);
    gui.appendChild (images, nullptr);

    // The order of the controls decides the names: the first keeps knob.png and the second becomes
    // knob_2.png.
    for (const auto& file : { knob, otherKnob })
    {
        juce::ValueTree control ("KNOB");
        control.setProperty (IDs::stripImagePath, file.getFullPathName(), nullptr);
        gui.appendChild (control, nullptr);
    }

    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::uniqueCode, "Orig", nullptr);
    instrument.setProperty (IDs::instrumentName, "Old Name", nullptr);

    // Two samples of one name from two folders, and one whose file is gone.
    const auto lowTone = base.getChildFile ("low/tone.wav");
    const auto highTone = base.getChildFile ("high/tone.wav");
    lowTone.getParentDirectory().createDirectory();
    highTone.getParentDirectory().createDirectory();
    lowTone.replaceWithText ("low tone");
    highTone.replaceWithText ("high tone");
    juce::ValueTree preset (IDs::PRESET), layer (IDs::LAYER);

    // The third path points to a file that was never created. Export must still succeed and simply
    // leave it out.
    for (const auto& file : { lowTone, highTone, base.getChildFile ("gone/missing.wav") })
    {
        juce::ValueTree sample (IDs::SAMPLE);
        sample.setProperty (IDs::sampleFilePath, file.getFullPathName(), nullptr);
        layer.appendChild (sample, nullptr);
    }

    preset.appendChild (layer, nullptr);
    instrument.appendChild (preset, nullptr);
    state.appendChild (gui, nullptr);
    state.appendChild (instrument, nullptr);

    // Left from an earlier run: Resources is rewritten whole.
    project.getChildFile ("Resources/stale.txt").create();

    auto settings = nativeProjectGoldenSettings();
    // An empty code means "keep what the project has", so the instrument's "Orig" must survive
    // while its old name is replaced.
    settings.pluginCode = {};
    settings.projectState = state;
    juce::String error;
    ASSERT_TRUE (writeProjectResources (settings, project, error)) << error;

    const auto resources = project.getChildFile ("Resources");
    EXPECT_FALSE (resources.getChildFile ("stale.txt").exists());

    const auto metadataText = resources.getChildFile ("ExportMetadata.json").loadFileAsString();
    // One line, every letter as it is: the shell shows the text between the quotes to hosts.
    EXPECT_EQ (metadataText,
               "{\"pluginName\": \"" + nativeProjectFixtureName +
                   "\", \"companyName\": \"Northfold (Audio) #1\", \"pluginType\": \"instrument\"}");
    // Parsing the same text again shows that it is valid JSON as well as the exact line expected
    // above.
    const auto metadata = SafeReaders::parseJson (metadataText);
    ASSERT_TRUE (metadata.has_value());
    EXPECT_EQ ((*metadata)["pluginName"].toString(), nativeProjectFixtureName);
    EXPECT_EQ ((*metadata)["companyName"].toString(), "Northfold (Audio) #1");

    // Both knobs survive under two names, and the state files name the renamed one.
    EXPECT_EQ (resources.getChildFile ("Assets/knob.png").loadFileAsString(), "first knob");
    EXPECT_EQ (resources.getChildFile ("Assets/knob_2.png").loadFileAsString(), "second knob");
    const auto guiXml = SafeReaders::parseXmlFile (resources.getChildFile ("GUIState.xml"));
    ASSERT_NE (guiXml, nullptr);
    EXPECT_TRUE (resources.getChildFile ("GUIState.xml").loadFileAsString().contains ("knob_2.png"));

    // An empty code leaves the project's own; the names are the settings'.
    const auto instrumentXml = SafeReaders::parseXmlFile (resources.getChildFile ("InstrumentState.xml"));
    ASSERT_NE (instrumentXml, nullptr);
    EXPECT_EQ (instrumentXml->getStringAttribute ("uniqueCode"), "Orig");
    EXPECT_EQ (instrumentXml->getStringAttribute ("instrumentName"), nativeProjectFixtureName);
    EXPECT_TRUE (resources.getChildFile ("PluginState.xml").existsAsFile());

    // Both samples travel, the second under a numbered name that the state files give.
    EXPECT_EQ (resources.getChildFile ("Samples/tone.wav").loadFileAsString(), "low tone");
    EXPECT_EQ (resources.getChildFile ("Samples/tone_2.wav").loadFileAsString(), "high tone");
    // The search goes into subfolders, so a count of two rules out a placeholder for the missing
    // sample anywhere below Samples.
    EXPECT_EQ (
        SafeReaders::findChildFiles (resources.getChildFile ("Samples"), juce::File::findFiles, true).size(),
        2);
    // Only the last part of the stored path changes: the folder "high" stays and tone.wav becomes
    // tone_2.wav.
    EXPECT_TRUE (
        resources.getChildFile ("InstrumentState.xml").loadFileAsString().contains ("high/tone_2.wav"));

    // Each image as name + ".png", even one that already ends in ".png"; undecodable ones passed over.
    EXPECT_EQ (TestSupport::fileBytes (resources.getChildFile ("logo.png.png")),
               std::string ((const char*) png.getData(), png.getDataSize()));
    EXPECT_FALSE (resources.getChildFile ("broken.png").exists());

    // Into a built bundle go the metadata, the state files, the assets and the samples; not the
    // images.
    const auto bundle = base.getChildFile ("Pad.vst3");
    // These leftovers must exist before the copy, since they show that both folders are replaced
    // and not merged with an earlier build's files.
    bundle.getChildFile ("Contents/Resources/Assets/old.png").create();
    bundle.getChildFile ("Contents/Resources/Samples/old.wav").create();
    copyEmbeddedResourcesIntoBundle (project, bundle);
    const auto bundleResources = bundle.getChildFile ("Contents/Resources");

    for (const auto* name :
         { "ExportMetadata.json", "PluginState.xml", "GUIState.xml", "InstrumentState.xml", "Assets/knob.png",
           "Assets/knob_2.png", "Samples/tone.wav", "Samples/tone_2.wav" })
        EXPECT_TRUE (bundleResources.getChildFile (name).existsAsFile()) << name;

    EXPECT_FALSE (bundleResources.getChildFile ("Assets/old.png").exists());
    EXPECT_FALSE (bundleResources.getChildFile ("Samples/old.wav").exists());
    EXPECT_FALSE (bundleResources.getChildFile ("logo.png.png").exists());
}

TEST (NativeBuildProject, PreparedStateCarriesTheTypeAndOnlyTheGivenIdentity)
{
    // A ValueTree is a handle to shared data, so changing it directly would alter the open
    // project. The check on the original tree after the first call guards against that.
    juce::ValueTree state ("KAVRINO_STATE");
    state.setProperty ("pluginType", "drum_machine", nullptr);
    state.appendChild (juce::ValueTree (IDs::INSTRUMENT), nullptr);

    const auto asInstrument = prepareStateForExport (state, true, "Kit", "Northfold", "Kit1");
    EXPECT_EQ (asInstrument["pluginType"].toString(), "instrument");
    EXPECT_EQ (asInstrument.getChildWithName (IDs::INSTRUMENT)[IDs::uniqueCode].toString(), "Kit1");
    EXPECT_FALSE (state.getChildWithName (IDs::INSTRUMENT).hasProperty (IDs::uniqueCode))
        << "a copy is changed";

    // Empty identity values write no property at all, instead of an empty one. The check works
    // because the first call left the original tree without a name.
    const auto asEffect = prepareStateForExport (state, false, {}, {}, {});
    EXPECT_EQ (asEffect["pluginType"].toString(), "fx");
    EXPECT_FALSE (asEffect.getChildWithName (IDs::INSTRUMENT).hasProperty (IDs::instrumentName));
    // An invalid tree stays invalid even when a full identity is given, so no state is made up
    // from the names alone.
    EXPECT_FALSE (prepareStateForExport ({}, true, "A", "B", "Cccc").isValid());
}

TEST (NativeBuildProject, SampleFilesGoIntoResources)
{
    const auto base = TestSupport::freshFolder ("native-project/samples");
    const auto project = base.getChildFile ("Pad_build");
    const auto kick = base.getChildFile ("kick.wav");
    kick.replaceWithText ("kick");

    NativeBuildSettings settings;
    // These files go straight into Resources under their own names. A missing one is passed over
    // and the call still succeeds.
    settings.sampleFiles = { kick, base.getChildFile ("missing.wav") };
    juce::String error;
    ASSERT_TRUE (copyProjectSampleFiles (settings, project, error)) << error;
    EXPECT_EQ (project.getChildFile ("Resources/kick.wav").loadFileAsString(), "kick");

    // The key is the name the copy gets and the value is the source, so one file can be delivered
    // under a second name.
    settings.namedSampleFiles["Drums Kick.wav"] = kick;
    ASSERT_TRUE (copyProjectSampleFiles (settings, project, error)) << error;
    EXPECT_TRUE (project.getChildFile ("Resources/Drums Kick.wav").existsAsFile());

    settings.namedSampleFiles["../escape.wav"] = kick;
    // A key that climbs out of the folder fails the whole call, and the message gives the source
    // path, not the refused name.
    EXPECT_FALSE (copyProjectSampleFiles (settings, project, error));
    EXPECT_EQ (error, "Failed to copy sample: " + kick.getFullPathName());
    EXPECT_FALSE (base.getChildFile ("escape.wav").exists());
}

TEST (BuildToolSearch, PathLookupsWithPathEmptyOrSet)
{
    const auto base = TestSupport::freshFolder ("tool-search/path");
    const auto first = base.getChildFile ("first bin");
    const auto second = base.getChildFile ("second");
    // ninja is placed in both folders and cmake only in the second, so one lookup tests the order
    // and the other tests going on to a later folder.
    NativeBuildTest::writeExecutable (second.getChildFile ("cmake"), "#!/bin/sh\n");
    NativeBuildTest::writeExecutable (second.getChildFile ("ninja"), "#!/bin/sh\n");
    NativeBuildTest::writeExecutable (first.getChildFile ("ninja"), "#!/bin/sh\n");

    BuildSearchRoots roots;
    roots.platform = BundlePlatform::Linux;
    // Holds an entry with spaces around it, an empty entry and a relative one. Splitting trims the
    // first, drops the second and keeps the third as it is.
    roots.pathVariable = " " + first.getFullPathName() + " ::relative/bin:" + second.getFullPathName();

    EXPECT_EQ (BuildToolSearch::splitPathVariable (roots.pathVariable, BundlePlatform::Linux),
               juce::StringArray (first.getFullPathName(), "relative/bin", second.getFullPathName()));
    EXPECT_EQ (BuildToolSearch::findOnPath ("cmake", roots), second.getChildFile ("cmake").getFullPathName());
    EXPECT_EQ (BuildToolSearch::findNinja (roots), first.getChildFile ("ninja").getFullPathName());
    EXPECT_EQ (BuildToolSearch::findCMake (roots), second.getChildFile ("cmake").getFullPathName());
    EXPECT_EQ (BuildToolSearch::findOnPath ("kavrino-no-such-tool", roots), "(not found on PATH)");

    // With PATH empty the six fixed folders are still tried.
    roots.pathVariable = {};
    const auto folders = BuildToolSearch::lookupFolders (roots);
    EXPECT_EQ (folders, juce::StringArray ({ "/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin",
                                             "/opt/homebrew/bin" }));
    // Systems differ in where sh lives. /usr/bin comes before /bin in the fixed list, so it is
    // expected whenever it has the file.
    EXPECT_EQ (BuildToolSearch::findOnPath ("sh", roots), juce::File ("/usr/bin/sh").existsAsFile()
                                                              ? juce::String ("/usr/bin/sh")
                                                              : juce::String ("/bin/sh"));
    EXPECT_EQ (BuildToolSearch::findOnPath ("kavrino-no-such-tool", roots), "(not found on PATH)");

    // Windows splits at ';' only, so a drive letter's colon stays in its folder; its names end in ".exe".
    EXPECT_EQ (BuildToolSearch::splitPathVariable ("C:\\Tools\\bin; D:\\Ninja ;", BundlePlatform::Windows),
               juce::StringArray ("C:\\Tools\\bin", "D:\\Ninja"));
    roots.platform = BundlePlatform::Windows;
    roots.pathVariable = second.getFullPathName();
    // The folder does hold "ninja", but without the ".exe" this platform asks for. Each lookup
    // reports failure in its own way: findNinja gives an empty string, findCMake the bare command
    // name, and findOnPath a readable message.
    EXPECT_EQ (BuildToolSearch::findNinja (roots), "");
    EXPECT_EQ (BuildToolSearch::findCMake (roots), "cmake") << "Windows looks only in the shipped folders";
}

TEST (BuildToolSearch, ShippedResourcesAreFoundBesideTheProgramAndNeverFromAnEmptyRoot)
{
    const auto base = TestSupport::freshFolder ("tool-search/resources");
    // The program sits in build/Source/app, so two levels up is the build folder where the
    // resources are staged below.
    const auto app = base.getChildFile ("build/Source/app");
    app.createDirectory();

    BuildSearchRoots roots;
    roots.applicationFolder = app;
    roots.applicationFile = app.getChildFile ("Kavrino");
    roots.platform = BundlePlatform::MacOS; // no system JUCE folder

    // Nothing is staged yet, so each search must return an empty File instead of a guess.
    EXPECT_EQ (BuildToolSearch::findJuceFolder (roots), juce::File());
    EXPECT_EQ (BuildToolSearch::findExportTemplate (roots), juce::File());
    EXPECT_EQ (BuildToolSearch::findModuleFolder (roots), juce::File());

    // Staged beside the build folder, two levels up from the program.
    const auto staged = base.getChildFile ("build");
    // Resources are added one piece at a time, because a folder of the right name is not enough.
    // The template needs its PluginProcessor.cpp and the module its CMakeLists.txt.
    staged.getChildFile ("ExportTemplate/Source").createDirectory();
    EXPECT_EQ (BuildToolSearch::findExportTemplate (roots), juce::File()) << "needs its PluginProcessor.cpp";
    staged.getChildFile ("ExportTemplate/Source/PluginProcessor.cpp").create();
    staged.getChildFile ("KavrinoModule").createDirectory();
    EXPECT_EQ (BuildToolSearch::findModuleFolder (roots), juce::File()) << "needs its CMakeLists.txt";
    staged.getChildFile ("KavrinoModule/CMakeLists.txt").create();
    staged.getChildFile ("JUCE/modules").createDirectory();

    EXPECT_EQ (BuildToolSearch::findExportTemplate (roots), staged.getChildFile ("ExportTemplate"));
    EXPECT_EQ (BuildToolSearch::findModuleFolder (roots), staged.getChildFile ("KavrinoModule"));
    EXPECT_EQ (BuildToolSearch::findJuceFolder (roots), staged.getChildFile ("JUCE"));

    // The user support folder comes after the program's own folders for the template.
    roots.userSupport = base.getChildFile ("support");
    // create() also makes the parent folders, so this second template is complete and could be
    // chosen. That the staged one is still returned proves the order.
    roots.userSupport.getChildFile ("ExportTemplate/Source/PluginProcessor.cpp").create();
    EXPECT_EQ (BuildToolSearch::findExportTemplate (roots), staged.getChildFile ("ExportTemplate"));

    // On Linux Debian's JUCE is the last candidate.
    roots = {};
    roots.platform = BundlePlatform::Linux;
    // The expected value depends on whether the machine has Debian's JUCE package, so the test
    // passes with or without it.
    EXPECT_EQ (BuildToolSearch::findJuceFolder (roots), juce::File ("/usr/share/juce/modules").isDirectory()
                                                            ? juce::File ("/usr/share/juce")
                                                            : juce::File());
    EXPECT_EQ (BuildToolSearch::findExportTemplate (roots), juce::File());

    // Existence, file and folder are reported separately, so a diagnostic line can tell a missing
    // path from one of the wrong kind.
    EXPECT_EQ (BuildToolSearch::describeFileState (staged),
               staged.getFullPathName() + " [exists=yes, file=no, dir=yes]");
    EXPECT_EQ (BuildToolSearch::describeFileState (base.getChildFile ("none")),
               base.getChildFile ("none").getFullPathName() + " [exists=no, file=no, dir=no]");
}
