/*
 * Runs a plug-in export as one straight sequence: log the surroundings, check the settings and
 * find JUCE and the template, write a CMake project, configure and build it, then copy the bundles
 * out and install them. The stages hand their results on through members such as juceFolder,
 * exportTemplate, projectFolder, buildFolder, safeName and targetName, so a later stage relies on
 * the earlier ones having run. A stage that fails returns false with the reason in errorText and
 * ends the run. Signing and installing problems go to warningText instead and leave the run
 * successful.
 */
#include "Export/NativePluginBuilder.h"

#include "Export/BuildToolSearch.h"
#include "Export/ExportBundleWriter.h"
#include "Export/MacBundleTools.h"
#include "Export/ModuleInfoJson.h"
#include "Export/NativeBuildProject.h"
#include "Export/PluginIdentity.h"
#include "Export/PluginInstaller.h"
#include "Export/PrivateBuildFolder.h"

#include <Parameters/SafeReaders.h>

namespace
{
const juce::String nativeBuildFallbackName = "KavrinoExport";

juce::String nativeBuildYesNo (bool value) { return value ? "yes" : "no"; }

/** The bundle of the expected name among those found, else the first. */
juce::File nativeBuildChooseBundle (const juce::Array<juce::File>& found, const juce::StringArray& names)
{
    // The order of the bundles found decides, not the order of the names, and the comparison is
    // case-sensitive.
    for (const auto& bundle : found)
        if (names.contains (bundle.getFileName()))
            return bundle;

    // For an empty array this would be a default File; copyBuiltBundle() returns with an error
    // before it gets that far.
    return found.getFirst();
}
} // namespace

// Picks the display line from words in the plain message; the first test that matches wins, so the
// order of the tests is part of the rule. A reworded message in runNativeBuild() can therefore
// land on another line.
juce::String themedProgressText (double fraction, const juce::String& message)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);

    // Tested before any word, so "Export complete!" at 1.0 gets this line although it holds none
    // of the words looked for below.
    if (fraction >= 0.995)
        return "Launch sequence complete. Plugin cleared for orbit.";

    const auto text = message.toLowerCase();

    if (text.contains ("project directory"))
        return "Opening the neon launch bay...";

    if (text.contains ("template"))
        return "Cloning the control deck...";

    // Has to stay above the "cmake" test: "Generating CMakeLists.txt..." in lower case contains
    // "cmake" as well and would otherwise be shown as the configure step.
    if (text.contains ("cmakelists") || text.contains ("generating"))
        return "Writing the star map...";

    if (text.contains ("embedding"))
        return "Packing presets into the cargo hold...";

    if (text.contains ("resources"))
        return "Loading samples and artwork into the matter vault...";

    if (text.contains ("configure") || text.contains ("cmake"))
        return "Aligning quantum build matrices...";

    // Here the fraction chooses the line, as the message stays much the same while compiling. The
    // bands divide the 0.6 to 0.85 that runNativeBuild() gives to building: 0.7 shows the warp
    // coils, and a Mac's AU build, which starts at 0.77, begins with the knobs.
    if (text.contains ("building") || text.contains ("compiling") || text.contains ("target"))
    {
        if (fraction < 0.68)
            return "Firing up photon generators...";

        if (fraction < 0.75)
            return "Calibrating DSP warp coils...";

        if (fraction < 0.82)
            return "Teaching knobs their flight paths...";

        return "Polishing the VST3 hull...";
    }

    if (text.contains ("copying output"))
        return "Sealing the plugin capsule...";

    if (text.contains ("installing"))
        return "Docking with the system plugin bay...";

    return "Running final systems check...";
}

// steps is built from roots, so roots must be declared before it in the class. The callbacks hold
// this, so a copied or moved builder's runner would still report to the old object. The
// diagnostics are handed over through a function, which gives the runner the text as it is at the
// time of the call.
NativePluginBuilder::NativePluginBuilder (BuildSearchRoots searchRoots)
    : roots (std::move (searchRoots))
    , steps (roots,
             CMakeStepRunner::Host{ [this] (const juce::String& line) { addDiagnostic (line); },
                                    [this] (double f, const juce::String& m) { reportProgress (f, m); },
                                    [this] { return diagnosticsText; } })
{
}

// The result depends on the settings alone, so exporting the same name to the same output folder
// finds its earlier build again. "Bass;1$" becomes "Bass_1__build". Different names can meet in
// one folder: "A;B" and "A$B" both give "A_B_build".
juce::File NativePluginBuilder::getProjectFolder (const NativeBuildSettings& settings)
{
    // CMake's compiler checks expand "${...}" in their build folder's path and split it at a ';',
    // so the folder's own name carries neither (they would make a second folder beside it).
    return settings.outputFolder.getChildFile (
        makeSafeFileName (settings.pluginName, nativeBuildFallbackName).replaceCharacters ("$;", "__") +
        "_build");
}

void NativePluginBuilder::addDiagnostic (const juce::String& line)
{
    // Only the end is trimmed: the indented lines belong to the heading above them.
    const auto trimmed = line.trimEnd();

    if (trimmed.trim().isEmpty())
        return;

    // Stored before the callback runs, so a listener that reads the collected text finds this line
    // already in it.
    diagnosticsText << trimmed << "\n";

    if (onDiagnostic != nullptr)
        onDiagnostic (trimmed);
}

// Keeps the fraction as given, while the listener gets the themed line in place of the plain
// message. The clamping in themedProgressText() affects the choice of words, not the number passed
// on.
void NativePluginBuilder::reportProgress (double fraction, const juce::String& message)
{
    progress = fraction;

    if (onProgress != nullptr)
        onProgress (fraction, themedProgressText (fraction, message));
}

void NativePluginBuilder::addWarning (const juce::String& line) { appendReportLine (warningText, line); }

// Runs before checkPreconditions() so that its "not found" errors, which append diagnosticsText,
// already show where the search started from.
void NativePluginBuilder::addPreamble (const NativeBuildSettings& settings)
{
    addDiagnostic ("Native export diagnostics:");
    addDiagnostic ("  App bundle: " + BuildToolSearch::describeFileState (roots.applicationFile));
    addDiagnostic ("  App directory: " + BuildToolSearch::describeFileState (roots.applicationFolder));
    // A child of an empty File would name a path at the top of the file system, so an unknown
    // application is described as an empty File.
    addDiagnostic (
        "  App resources: " +
        BuildToolSearch::describeFileState (roots.applicationFile.getFullPathName().isEmpty()
                                                ? juce::File()
                                                : roots.applicationFile.getChildFile ("Contents/Resources")));
    addDiagnostic ("  User support: " + BuildToolSearch::describeFileState (roots.userSupport));
    addDiagnostic ("  Common support: " + BuildToolSearch::describeFileState (roots.commonSupport));
    addDiagnostic ("  Legacy common support: " +
                   BuildToolSearch::describeFileState (roots.legacyCommonSupport));
    addDiagnostic ("  Output directory requested: " + settings.outputFolder.getFullPathName());
    addDiagnostic ("  CMake path selected: " + BuildToolSearch::findCMake (roots));
    addDiagnostic ("  cmake on PATH: " + BuildToolSearch::findOnPath ("cmake", roots));
    addDiagnostic ("  PATH: " +
                   (roots.pathVariable.isEmpty() ? juce::String ("(empty)") : roots.pathVariable));

    // The two flag lines are fixed text for the log; nothing here hands them to CMake.
    if (isMac())
    {
        const auto ninja = BuildToolSearch::findNinja (roots);
        addDiagnostic ("  CMake architecture flag: -DCMAKE_OSX_ARCHITECTURES=arm64;x86_64");
        addDiagnostic ("  CMake deployment target: -DCMAKE_OSX_DEPLOYMENT_TARGET=11.0");
        addDiagnostic ("  Ninja: " + (ninja.isEmpty()
                                          ? juce::String ("(not found; using CMake default generator)")
                                          : ninja));

        for (const auto* tool : { "xcodebuild", "pkgbuild", "productbuild" })
            addDiagnostic ("  " + juce::String (tool) + ": " + BuildToolSearch::findOnPath (tool, roots));
    }
}

// Besides checking, this fills juceFolder and exportTemplate, which writeCMakeLists() and
// copyTemplateSources() use later. The settings are tested first, so a bad name ends the run
// before any folder is searched for.
bool NativePluginBuilder::checkPreconditions (const NativeBuildSettings& settings)
{
    // A job's name of only spaces arrives here empty, because makeNativeBuildSettings() trims it.
    if (settings.pluginName.isEmpty())
    {
        errorText = "Plugin name cannot be empty";
        return false;
    }

    if (settings.companyName.isEmpty())
    {
        errorText = "Company name cannot be empty";
        return false;
    }

    // Names reach the generated project and the compiled code; what they cannot carry stops here.
    if (const auto problem = checkNativeBuildNames (settings); problem.isNotEmpty())
    {
        errorText = problem;
        return false;
    }

    // An empty folder would put the project at the top of the file system.
    if (! juce::File::isAbsolutePath (settings.outputFolder.getFullPathName()))
    {
        errorText = "No output directory was given for the native build.";
        return false;
    }

    // The result is logged before it is tested, so the error text below also shows which path was
    // tried.
    juceFolder = BuildToolSearch::findJuceFolder (roots);
    addDiagnostic ("  Active JUCE path: " + BuildToolSearch::describeFileState (juceFolder));

    if (! juceFolder.isDirectory())
    {
        errorText = "JUCE not found. Please ensure JUCE is installed.\n\n" + diagnosticsText;
        return false;
    }

    exportTemplate = BuildToolSearch::findExportTemplate (roots);
    // The template's own CMakeLists.txt is looked at for the log alone: the build uses a generated
    // one, and a template without it still passes.
    const auto templateCMakeLists = exportTemplate.getFullPathName().isEmpty()
                                        ? juce::File()
                                        : exportTemplate.getChildFile ("CMakeLists.txt");
    addDiagnostic ("  Active export template: " + BuildToolSearch::describeFileState (exportTemplate));
    addDiagnostic ("  Active export template Source: " +
                   BuildToolSearch::describeFileState (exportTemplate.getFullPathName().isEmpty()
                                                           ? juce::File()
                                                           : exportTemplate.getChildFile ("Source")));
    addDiagnostic ("  Template CMakeLists: " + BuildToolSearch::describeFileState (templateCMakeLists));

    if (! exportTemplate.isDirectory())
    {
        errorText = "Export template not found.\n\n" + diagnosticsText;
        return false;
    }

    if (templateCMakeLists.existsAsFile())
    {
        // An unreadable file counts as empty text, which logs "no" for both formats and does not
        // stop the export.
        const auto text = SafeReaders::readTextFile (templateCMakeLists).value_or (juce::String());
        addDiagnostic ("  Template has AU format: " + nativeBuildYesNo (text.contains ("AU")));
        addDiagnostic ("  Template has VST3 format: " + nativeBuildYesNo (text.contains ("VST3")));
    }

    return true;
}

// Whether the folder existed is noted before makeOrCheck(), which may create it, and selects the
// error: an existing folder reports the problem found, a new one the failed creation and whether
// its parent is writable. The separate link test is needed because exists() follows links and is
// false for one whose target is gone.
bool NativePluginBuilder::prepareProjectFolder (const juce::File& folder)
{
    // The folder is the build cache: CMake runs what its cache names, so only a folder of this
    // user's that nobody else may write to is reused, and a new one is private.
    const auto existed = folder.exists() || folder.isSymbolicLink();
    juce::String problem;

    if (! PrivateBuildFolder::makeOrCheck (folder, problem))
    {
        errorText = existed ? problem + "\n\nDiagnostics:\n" + diagnosticsText
                            : "Failed to create project directory: " + folder.getFullPathName() +
                                  "\nWritable parent: " +
                                  nativeBuildYesNo (folder.getParentDirectory().hasWriteAccess()) +
                                  "\n\nDiagnostics:\n" + diagnosticsText;
        return false;
    }

    addDiagnostic ("  Build cache mode: reusing " + folder.getFullPathName());
    addDiagnostic ("  Generated project directory: " + BuildToolSearch::describeFileState (folder));
    addDiagnostic ("  Generated build directory: " + folder.getChildFile ("build").getFullPathName());
    return true;
}

// Performs the whole export; the first failing stage returns at once and leaves progress at the
// value last reported. True means the bundles are in the output folder, and warningText may still
// hold signing or installing problems.
bool NativePluginBuilder::runNativeBuild (const NativeBuildSettings& settings)
{
    // Cleared so that a builder used for a second export does not carry over messages from the
    // first.
    errorText = {};
    warningText = {};
    diagnosticsText = {};

    // Files and CMake targets follow different rules: "Deep: Bass-2" gives the file name "Deep_
    // Bass-2" and the target "Deep_Bass_2". Later stages find the built and the exported bundles
    // by these two members.
    safeName = makeSafeFileName (settings.pluginName, nativeBuildFallbackName);
    targetName = makeCMakeTargetName (settings.pluginName, nativeBuildFallbackName);

    addPreamble (settings);

    if (! checkPreconditions (settings))
        return false;

    projectFolder = getProjectFolder (settings);
    buildFolder = projectFolder.getChildFile ("build");

    reportProgress (0.05, "Creating project directory...");
    if (! prepareProjectFolder (projectFolder))
        return false;

    // Must come before the CMakeLists.txt step, which lists the sources it finds in the project's
    // Source folder.
    reportProgress (0.1, "Copying template files...");
    if (! copyTemplateSources (projectFolder))
        return false;

    reportProgress (0.2, "Generating CMakeLists.txt...");
    if (! writeCMakeLists (settings, projectFolder))
        return false;

    reportProgress (0.25, "Embedding project data...");
    if (! embedProjectData (settings, projectFolder))
        return false;

    reportProgress (0.3, "Copying resources...");
    if (! copySampleFiles (settings, projectFolder))
        return false;

    reportProgress (0.4, "Running CMake configure...");
    if (! configureProject (projectFolder, buildFolder))
        return false;

    // JUCE makes one target per format, named with the suffix _VST3 or _AU. The two numbers are
    // the share of the overall progress the target may fill: on a Mac VST3 stops at 0.77 to leave
    // the rest up to 0.85 for AU.
    reportProgress (0.6, "Building plugin formats...\nCached exports skip unchanged engine code.");
    if (! buildTarget (targetName + "_VST3", 0.6, isMac() ? 0.77 : 0.85))
        return false;

    if (isMac() && ! buildTarget (targetName + "_AU", 0.77, 0.85))
        return false;

    reportProgress (0.85, "Copying output...");
    if (! copyBuiltBundles (settings))
        return false;

    reportProgress (0.95, "Installing to system...");
    // Installing cannot fail the export: the bundles are already in the output folder, and what
    // goes wrong is added to the warnings.
    if (installsBuiltBundles)
        installBuiltBundles (settings);

    reportProgress (1.0, "Export complete!");
    return true;
}

// Stores both folders, so buildTarget() and copyBuiltBundle() afterwards work on the project
// configured last.
bool NativePluginBuilder::configureProject (const juce::File& project, const juce::File& build)
{
    projectFolder = project;
    buildFolder = build;
    return steps.configure (project, build, errorText);
}

bool NativePluginBuilder::buildTarget (const juce::String& target, double startFraction, double endFraction)
{
    return steps.build (buildFolder, target, startFraction, endFraction, errorText);
}

// Needs the exportTemplate that checkPreconditions() found. The diagnostics gathered so far go
// along for use in the error message.
bool NativePluginBuilder::copyTemplateSources (const juce::File& project)
{
    return copyTemplateSourceFiles (exportTemplate, project, diagnosticsText, errorText);
}

bool NativePluginBuilder::writeCMakeLists (const NativeBuildSettings& settings, const juce::File& project)
{
    const auto moduleFolder = BuildToolSearch::findModuleFolder (roots);

    // An empty File is how the search says that it found nothing.
    if (moduleFolder == juce::File())
    {
        errorText =
            "KavrinoModule not found. Please install the export resources or run from the Kavrino source "
            "tree.";
        return false;
    }

    // The template may carry only some of the sources: the project lists those it has.
    juce::StringArray present;
    // Reads the project's copy, not the template, and does not look into subfolders. A file here
    // that getPluginSourceNames() does not name stays out of the generated list.
    for (const auto& file :
         SafeReaders::findChildFiles (project.getChildFile ("Source"), juce::File::findFiles, false))
        present.add (file.getFileName());

    // Text for the log; the generated file takes its formats from the platform passed to
    // makeCMakeListsText().
    const auto formats = isMac() ? "VST3 AU" : "VST3";
    const auto file = project.getChildFile ("CMakeLists.txt");

    if (! writeTextIfChanged (
            file, makeCMakeListsText (settings, juceFolder, moduleFolder, roots.platform, present)))
    {
        errorText = "Failed to write CMakeLists.txt: " + file.getFullPathName() + "\n\nDiagnostics:\n" +
                    diagnosticsText;
        return false;
    }

    addDiagnostic ("Generated CMakeLists: " + file.getFullPathName());
    addDiagnostic (juce::String ("Generated CMake FORMATS: ") + formats);
    addDiagnostic ("Generated CMake target: " +
                   makeCMakeTargetName (settings.pluginName, nativeBuildFallbackName));
    return true;
}

bool NativePluginBuilder::embedProjectData (const NativeBuildSettings& settings, const juce::File& project)
{
    return writeProjectResources (settings, project, errorText);
}

bool NativePluginBuilder::copySampleFiles (const NativeBuildSettings& settings, const juce::File& project)
{
    return copyProjectSampleFiles (settings, project, errorText);
}

// A failed VST3 copy skips the AU, so errorText keeps the first reason. When the AU fails, the
// VST3 already copied stays in the output folder.
bool NativePluginBuilder::copyBuiltBundles (const NativeBuildSettings& settings)
{
    return copyBuiltBundle (settings, false) && (! isMac() || copyBuiltBundle (settings, true));
}

// Finds the built bundle, copies it under the safe name and completes the copy with project data,
// identity and module info. Signing comes last because each of the earlier steps changes the
// bundle's contents.
bool NativePluginBuilder::copyBuiltBundle (const NativeBuildSettings& settings, bool audioUnit)
{
    const juce::String kind = audioUnit ? "AU" : "VST3";
    const juce::String extension = audioUnit ? ".component" : ".vst3";
    const auto artefacts = buildFolder.getChildFile (targetName + "_artefacts");
    auto folder = artefacts.getChildFile ("Release").getChildFile (kind);

    // For the target Bass the VST3 is looked for in Bass_artefacts/Release/VST3, then in
    // Bass_artefacts/VST3. When neither exists, the error below names the second.
    if (! folder.isDirectory())
        folder = artefacts.getChildFile (kind);

    const auto found =
        SafeReaders::findChildFiles (folder, juce::File::findDirectories, false, "*" + extension);

    if (found.isEmpty())
    {
        errorText = (audioUnit ? "Built AU component not found." : "Built VST3 not found.") +
                    juce::String ("\nExpected artefacts root: ") + artefacts.getFullPathName() +
                    "\nExpected " + kind + " directory: " + folder.getFullPathName() + "\n\nDiagnostics:\n" +
                    diagnosticsText;
        return false;
    }

    // The build folder is reused and can hold more than one bundle: the names "A:B" and "A?B"
    // share the folder "A_B_build" and the target "AB". Hence the search by name before taking the
    // first.
    const auto bundle =
        nativeBuildChooseBundle (found, { settings.pluginName + extension, safeName + extension });

    // Checked before the destination is touched, so a build without its executable leaves an
    // earlier export in place.
    if (isMac() && ! MacBundleTools::bundleHasExecutable (bundle))
    {
        errorText = "Built " + kind + " is missing its executable: " + bundle.getFullPathName() +
                    "\n\nDiagnostics:\n" + diagnosticsText;
        return false;
    }

    const auto destination = settings.outputFolder.getChildFile (safeName + extension);

    // The old bundle is removed first, since copying over it could leave files the new build no
    // longer has. If the removal fails, the copy is not tried.
    if (! SafeReaders::deleteRecursively (destination) || ! SafeReaders::copyFolder (bundle, destination))
    {
        errorText = "Failed to copy " + kind + " to output directory: " + destination.getFullPathName() +
                    "\nSource: " + bundle.getFullPathName() + "\n\nDiagnostics:\n" + diagnosticsText;
        return false;
    }

    // Written into the exported copy, so the bundle in the build folder stays as the build left
    // it.
    copyEmbeddedResourcesIntoBundle (projectFolder, destination);

    // The identity block lets a later install recognise this bundle as an earlier export of the
    // plug-in, and the module info names the class ids the module derives from the names
    // (the manifest made while building named the bare shell's).
    const auto resources = destination.getChildFile ("Contents/Resources");
    const auto info =
        makePluginInfoFromUniqueId (settings.pluginName, settings.companyName, settings.pluginCode);
    resources.getChildFile ("PluginInfo.dat").replaceWithData (info.block.getData(), info.block.getSize());

    if (! audioUnit)
    {
        // The two false arguments select UTF-8 without a byte-order mark, and the last one keeps
        // the line ends as LF on every platform.
        resources.getChildFile ("moduleinfo.json")
            .replaceWithText (
                writeModuleInfoJson (settings.pluginName, settings.companyName,
                                     settings.isSynth ? instrumentPluginType : effectPluginType),
                false, false, "\n");

        // A module's stem must equal its bundle's; JUCE named it after the plug-in name, the bundle
        // has the safe name.
        if (! isMac())
        {
            // For a plug-in "A:B" the bundle is "A_B.vst3", so the module in it must have the stem
            // "A_B" too. A Mac bundle is left alone because its Info.plist names the executable.
            const auto wanted = destination.getChildFile (
                getModulePathInBundle (roots.platform, destination.getFileNameWithoutExtension()));

            if (! wanted.existsAsFile())
            {
                const auto modules =
                    SafeReaders::findChildFiles (wanted.getParentDirectory(), juce::File::findFiles, false,
                                                 "*" + wanted.getFileExtension());
                // Renames when there is exactly one candidate; with several, nothing here tells
                // which is the plug-in's module.
                if (modules.size() == 1)
                    modules.getFirst().moveFileTo (wanted);
            }

            // The folder copy writes new files; the module stays a program.
            if (roots.platform == BundlePlatform::Linux)
                wanted.setExecutePermission (true);
        }
    }

    juce::String message;
    // A Mac signature covers the bundle's contents, so any step that writes into the bundle
    // belongs above this one.
    if (! MacBundleTools::adHocCodeSign (destination, message, roots.platform))
        addWarning (kind + " exported, but code signing failed: " + message);

    return true;
}

// Installs one exported bundle and turns each failure into a warning that begins with failureHead.
// installedAny is set to true on success and otherwise left as it was, so one flag can serve
// several calls. A bundle that does not exist is passed over without a warning.
void NativePluginBuilder::installBundle (const juce::File& bundle, const juce::StringArray& folders,
                                         const juce::String& what, const juce::String& failureHead,
                                         bool& installedAny)
{
    if (! bundle.exists())
        return;

    juce::File installed;
    juce::String report;

    // Replaces an installed bundle of the same name only when it is an earlier export of this plug-in.
    if (! installVST3IntoFolders (bundle, bundle.getFileName(), folders, installed, report))
    {
        addWarning (failureHead + report);
        return;
    }

    // Set before signing: a copy that is in place but could not be signed still counts as
    // installed.
    installedAny = true;
    juce::String message;

    // Signs the copy at the place the installer reported, apart from the exported bundle, which
    // copyBuiltBundle() has already signed.
    if (! MacBundleTools::adHocCodeSign (installed, message, roots.platform))
        addWarning ("Installed " + what + ", but code signing failed: " + message);
}

// Installs from the output folder, not the build folder, so the bundles must have been copied and
// completed first. A filled vst3InstallFolders replaces the platform's usual folders.
void NativePluginBuilder::installBuiltBundles (const NativeBuildSettings& settings)
{
    bool installedAny = false;

    installBundle (settings.outputFolder.getChildFile (safeName + ".vst3"),
                   vst3InstallFolders.isEmpty() ? getVst3InstallFolders (roots.platform) : vst3InstallFolders,
                   "VST3", "Could not auto-install VST3 to a DAW scan folder:\n", installedAny);

    if (isMac())
    {
        // A home folder given in the search roots takes precedence over the one of the current
        // user.
        const auto home = roots.home.getFullPathName().isNotEmpty()
                              ? roots.home
                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        installBundle (settings.outputFolder.getChildFile (safeName + ".component"),
                       { home.getChildFile ("Library/Audio/Plug-Ins/Components").getFullPathName() }, "AU",
                       "Could not auto-install AU to the Audio Unit folder:\n", installedAny);
    }

    // Added when nothing could be installed. On a Mac where VST3 fails but AU succeeds, the VST3
    // warning stands without this line.
    if (! installedAny)
        addWarning ("Plugin is still exported to:\n" + settings.outputFolder.getFullPathName());
}
