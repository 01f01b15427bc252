/*
 * Produces the VST3 zip package of an export, either by filling a ready-built shell bundle with
 * the plug-in's resources or by compiling the plug-in, and picks the route by platform and job.
 * The shell route looks for a bundle whose module holds the expected marker strings, has
 * ExportBundleWriter write the new bundle into a temporary folder and sorts its files into a fixed
 * entry order. The compile route runs NativePluginBuilder and gives the module its final name
 * while packing. Both gather their entries in a ZipPackageWriter and write the zip as the last
 * step, so an earlier failure leaves zipFile untouched.
 */
#include "Export/PrebuiltShellExport.h"

#include "Export/ExportBundleWriter.h"
#include "Export/NativeBuildProject.h"
#include "Export/NativePluginBuilder.h"
#include "Export/PluginIdentity.h"
#include "Export/PrivateBuildFolder.h"
#include <System/ZipPackageWriter.h>

#include <Parameters/ExpansionFolders.h>
#include <Parameters/KMemoryLog.h>
#include <Parameters/SafeReaders.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
constexpr int zipLevel = 9;
// 0x01ED is octal 755. Zip external attributes keep the Unix mode in their upper 16 bits, hence
// the four zero digits after it. Without the mode an unpacked Linux module would not be marked
// executable.
constexpr juce::uint32 executableAttributes = 0x01ED0000; // mode 0755

// A shell counts as current only when a single module contains all four strings byte for byte.
// They have to stay identical to texts compiled into the shell's module; a difference of one
// character makes every shell look stale.
const char* const shellMarkers[] = { "Fit to Screen", "Small (75%)", "KAVRINO_RUNTIME_RESOURCE_FIX_20260521",
                                     "KAVRINO_RUNTIME_GRANULAR_VISUAL_FIX_20260525" };

void logExport (KMemoryLog& log, const juce::String& text) { KMemoryLog::writeTagged (log, "Export", text); }

// MacOS shares the Windows folder, because what a Mac can pack through this route is a prebuilt
// Windows shell.
juce::String shellTemplateFolder (BundlePlatform platform)
{
    return platform == BundlePlatform::Linux ? "Resources/Templates/Linux/VST3"
                                             : "Resources/Templates/Windows/VST3";
}

// CMake builds with JUCE put their products below "<target>_artefacts", so these names follow the
// export template's two targets.
juce::String artefactsFolderName (int pluginType)
{
    return usesEffectShell (pluginType) ? "KavrinoExportFX_artefacts" : "KavrinoExport_artefacts";
}

/** Where this repository's own build leaves the shell bundles. */
juce::String buildOutputPath (int pluginType, BundlePlatform platform)
{
    if (platform == BundlePlatform::Linux)
        return usesEffectShell (pluginType) ? "Shell/KavrinoFXPlugin_artefacts/Release/VST3"
                                            : "Shell/KavrinoPlugin_artefacts/Release/VST3";

    return usesEffectShell (pluginType) ? "KavrinoFXPlugin2/KavrinoFXPlugin2_artefacts/Release/VST3"
                                        : "KavrinoPlugin/KavrinoPlugin_artefacts/Release/VST3";
}

juce::String shellLabel (int pluginType)
{
    return usesEffectShell (pluginType) ? "FX Plugin (KavrinoFXPlugin2)"
                                        : "Instrument Plugin (KavrinoPlugin)";
}

juce::String shellWord (int pluginType) { return usesEffectShell (pluginType) ? "FX" : "Instrument"; }

// Looks in the platform's own architecture folder first, which avoids reading through every
// resource of the bundle. The result holds candidates only; whether one is a usable module is
// decided by the marker search.
juce::Array<juce::File> findModuleFiles (const juce::File& bundle, BundlePlatform platform)
{
    juce::Array<juce::File> modules;

    switch (platform)
    {
        case BundlePlatform::Windows:
            modules = SafeReaders::findChildFiles (bundle.getChildFile ("Contents/x86_64-win"),
                                                   juce::File::findFiles, false, "*.vst3");
            break;
        case BundlePlatform::Linux:
            modules = SafeReaders::findChildFiles (bundle.getChildFile ("Contents/x86_64-linux"),
                                                   juce::File::findFiles, false, "*.so");
            break;
        case BundlePlatform::MacOS:
            modules = SafeReaders::findChildFiles (bundle.getChildFile ("Contents/MacOS"),
                                                   juce::File::findFiles, false);
            break;
    }

    // When the expected folder yields nothing, every file in the bundle becomes a candidate. A
    // Windows shell examined with the platform MacOS takes this path, as it has its module in
    // "Contents/x86_64-win" and not in "Contents/MacOS".
    if (modules.isEmpty())
        modules = SafeReaders::findChildFiles (bundle, juce::File::findFiles, true);

    return modules;
}

// Each marker is a separate pass over the file from its start, and the first one missing ends the
// search, so a stale module is usually cheaper to reject than a current one is to accept.
bool containsAllMarkers (const juce::File& module)
{
    for (auto* marker : shellMarkers)
        if (! fileContainsBytes (module, marker))
            return false;

    return true;
}

// Relative paths come with backslashes on Windows, while zip entry names and the comparisons in
// groupOf() use forward slashes. Paths have to pass through here before either use.
juce::String forwardSlashes (const juce::String& path) { return path.replaceCharacter ('\\', '/'); }

/** A folder of its own below the temporary folder, removed with this object. */
struct StagingFolder
{
    StagingFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("KavrinoShellExport", {}, false))
    {
        created = folder.createDirectory().wasOk();
    }

    // Runs on every way out of the export, early returns included, and also when the folder could
    // not be created.
    ~StagingFolder() { SafeReaders::deleteRecursively (folder); }

    juce::File folder;
    // The constructor cannot report a failure, so the user of the object has to test this before
    // writing into the folder.
    bool created = false;

    JUCE_DECLARE_NON_COPYABLE (StagingFolder)
};

/** The zip entries in the package's order: shell files, then the generated resources, then
    assets and samples. */
enum class EntryGroup
{
    shell,
    moduleInfo,
    pluginState,
    guiState,
    instrumentState,
    assets,
    samples,
    skipped
};

// Sorts a path relative to the bundle, with forward slashes, into its place in the package. The
// exact names are tested before the folder prefixes, and what matches nothing is a shell file:
// "Contents/Resources/Samples/kick.wav" gives samples, "Contents/Resources/other.bin" gives shell.
// The comparisons are case-sensitive.
EntryGroup groupOf (const juce::String& relativePath)
{
    const juce::String resources ("Contents/Resources/");

    if (relativePath == resources + "moduleinfo.json")
        return EntryGroup::moduleInfo;

    // A module info elsewhere in the shell would describe the shell, not the plug-in.
    if (relativePath.fromLastOccurrenceOf ("/", false, false) == "moduleinfo.json" ||
        relativePath == "moduleinfo.json")
        return EntryGroup::skipped;

    // Written from the identity and with LF line ends below.
    if (relativePath == resources + "PluginInfo.dat" || relativePath == resources + "ExportMetadata.json")
        return EntryGroup::skipped;

    if (relativePath == resources + "PluginState.xml")
        return EntryGroup::pluginState;

    if (relativePath == resources + "GUIState.xml")
        return EntryGroup::guiState;

    if (relativePath == resources + "InstrumentState.xml")
        return EntryGroup::instrumentState;

    if (relativePath.startsWith (resources + "Assets/"))
        return EntryGroup::assets;

    if (relativePath.startsWith (resources + "Samples/"))
        return EntryGroup::samples;

    return EntryGroup::shell;
}

// The stream keeps its own copy of the bytes (the last constructor argument), because callers pass
// temporary strings that are gone before the zip is written. The size excludes the terminating
// null, so the entry holds the text alone.
void addTextEntry (ZipPackageWriter& zip, const juce::String& bundleName, const juce::String& name,
                   const juce::String& text)
{
    zip.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), zipLevel,
                  bundleName + "/Contents/Resources/" + name, juce::Time::getCurrentTime(),
                  ZipPackageWriter::defaultFileAttributes);
}
} // namespace

// Gathers every machine-dependent location in one object. The search and export functions take it
// as an argument and can therefore be run against other folders or another platform.
ShellSearchRoots ShellSearchRoots::forThisProcess()
{
    ShellSearchRoots roots;
    roots.executableFolder = SafeReaders::executableFile().getParentDirectory();
    roots.workingFolder = juce::File::getCurrentWorkingDirectory();

    const auto commonData = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);

#if JUCE_MAC
    // JUCE's common data directory on macOS is "/Library", so the "Application Support" level has
    // to be added by hand.
    roots.supportRoots.add (commonData.getChildFile ("Application Support/Kavrino"));
#else
    roots.supportRoots.add (commonData.getChildFile ("Kavrino"));
#endif
    roots.supportRoots.add (commonData.getChildFile ("Kavrino"));
    roots.supportRoots.add (
        juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("Kavrino"));

#if JUCE_WINDOWS
    // Stays an empty File on the other platforms, which findShellTemplate() recognises by its
    // empty path and leaves out.
    roots.systemPluginFolder = juce::File ("C:\\Program Files\\Common Files\\VST3");
#endif

    roots.platform = getCurrentBundlePlatform();
    roots.nativeBuild = BuildSearchRoots::forThisProcess();
    return roots;
}

// Searches block by block, so a large module is never held in memory whole. An empty text, a
// missing file and one that cannot be opened all give false, the same answer as a text that is not
// there.
bool fileContainsBytes (const juce::File& file, const juce::String& text)
{
    const auto length = (size_t) text.getNumBytesAsUTF8();

    if (length == 0 || ! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    const auto* const pattern = text.toRawUTF8();
    // The buffer has room for one block plus the longest tail that can be carried over. For the 13
    // bytes of "Fit to Screen" that is 12 + 65536 = 65548 bytes, so a full read behind the tail
    // still fits.
    constexpr size_t blockSize = 65536;

    // The tail of the previous block goes in front, so a text across the block boundary is found.
    std::vector<char> buffer (length - 1 + blockSize);
    size_t carried = 0;

    for (;;)
    {
        const auto read = in.read (buffer.data() + carried, (int) blockSize);

        if (read <= 0)
            return false;

        // Only this much of the buffer is valid. The search must stop here, or bytes left from an
        // earlier, longer block could give a false match.
        const auto filled = carried + (size_t) read;
        const auto end = buffer.begin() + (std::ptrdiff_t) filled;

        if (std::search (buffer.begin(), end, pattern, pattern + length) != end)
            return true;

        // Keeps one byte less than the text's length: enough to complete a match begun in this
        // block, too little to hold a whole one again. With 13 bytes, 12 are kept after a full
        // block; after a read of 5 bytes all 5 are kept, so short reads add up.
        carried = std::min (length - 1, filled);
        std::copy (end - (std::ptrdiff_t) carried, end, buffer.begin());
    }
}

// Accepts a bundle folder or a single module file. One module must hold all the markers by itself;
// markers spread over two files do not count. A path that does not exist leaves the list empty and
// gives false.
bool isCurrentShellTemplate (const juce::File& fileOrFolder, BundlePlatform platform)
{
    juce::Array<juce::File> modules;

    if (fileOrFolder.existsAsFile())
        modules.add (fileOrFolder);
    else if (fileOrFolder.isDirectory())
        modules = findModuleFiles (fileOrFolder, platform);

    for (const auto& module : modules)
        if (containsAllMarkers (module))
            return true;

    return false;
}

// Appends five paths below the base without checking that any exists. Their order is their rank,
// since findShellTemplate() takes the first usable one: the packaged template comes before the
// local template builds.
void addTemplateCandidates (const juce::File& base, juce::Array<juce::File>& candidates, int pluginType,
                            BundlePlatform platform)
{
    const auto shellName = getShellBundleName (pluginType);
    const auto built = "/" + artefactsFolderName (pluginType) + "/Release/VST3";

    candidates.add (base.getChildFile (shellTemplateFolder (platform)).getChildFile (shellName));

    // For an instrument, "ExportTemplate/build" becomes
    // "ExportTemplate/build/KavrinoExport_artefacts/Release/VST3/" followed by the shell's bundle
    // name.
    for (const juce::String folder : { "ExportTemplate/build_release_check", "ExportTemplate/build-prebuilt",
                                       "ExportTemplate/build", "build_export_validation" })
        candidates.add (base.getChildFile (folder + built).getChildFile (shellName));
}

// Searches in two stages. Fixed template locations come first, in order of preference; only when
// none holds a current shell are the build folders tried, where the newest bundle is taken.
// Returns an empty File, with the reason logged, when both stages find nothing.
juce::File findShellTemplate (int pluginType, const ShellSearchRoots& roots, KMemoryLog& log)
{
    logExport (log, "Scanning launch bay for " + shellWord (pluginType) + " shell");

    const auto shellName = getShellBundleName (pluginType);
    const auto& exe = roots.executableFolder;

    juce::Array<juce::File> candidates;
    candidates.add (exe.getChildFile ("Templates").getChildFile (shellName));

    auto folder = exe;

    // Climbs from the executable through at most eight folders, nearest first, so a program
    // started deep inside a source or build tree still finds the templates near its top.
    for (int i = 0; i < 8 && folder.isDirectory(); ++i)
    {
        addTemplateCandidates (folder, candidates, pluginType, roots.platform);

        // The parent of a root folder is the root itself. Without this test the climb would add
        // the same candidates again until the count ran out.
        const auto parent = folder.getParentDirectory();

        if (parent == folder)
            break;

        folder = parent;
    }

    for (const auto& root : roots.supportRoots)
    {
        candidates.add (root.getChildFile ("Templates").getChildFile (shellName));
        candidates.add (root.getChildFile (shellTemplateFolder (roots.platform)).getChildFile (shellName));
        addTemplateCandidates (root, candidates, pluginType, roots.platform);
    }

    if (roots.systemPluginFolder.getFullPathName().isNotEmpty())
        candidates.add (roots.systemPluginFolder.getChildFile (shellName));

    // Folders that do not exist are passed over silently, while an existing but outdated one is
    // logged, so the log shows why a template that is plainly there was not used.
    for (const auto& candidate : candidates)
    {
        if (! candidate.isDirectory())
            continue;

        if (isCurrentShellTemplate (candidate, roots.platform))
        {
            logExport (log, "Current template capsule acquired");
            return candidate;
        }

        logExport (log, "Skipping stale template capsule: " + candidate.getFullPathName());
    }

    juce::Array<juce::File> buildFolders;

    // Treats the executable's folder and the folders above it, six at most, as possible build
    // folders. The file system root itself is not added, because the loop ends once a folder is
    // its own parent.
    for (auto f = exe; buildFolders.size() < 6; f = f.getParentDirectory())
    {
        const auto parent = f.getParentDirectory();

        if (parent == f || ! parent.isDirectory())
            break;

        buildFolders.add (f);
    }

    auto working = roots.workingFolder;

    // Each level of the working folder adds three names, so six levels give up to 18 more paths.
    // They rank after those found from the executable.
    for (int level = 0; level < 6 && working.isDirectory(); ++level)
    {
        for (const juce::String name : { "build", "build_clean", "build-win64" })
            buildFolders.add (working.getChildFile (name));

        const auto parent = working.getParentDirectory();

        if (parent == working)
            break;

        working = parent;
    }

    const auto outputPath = buildOutputPath (pluginType, roots.platform);

    for (const auto& buildFolder : buildFolders)
    {
        const auto bay = buildFolder.getChildFile (outputPath);

        if (! bay.isDirectory())
            continue;

        // The sort makes the choice repeatable: the comparison below replaces the current bundle
        // only by a strictly newer one, so among equal modification times the first in sorted
        // order wins.
        auto bundles = SafeReaders::findChildFiles (bay, juce::File::findDirectories, false, "*.vst3");
        bundles.sort();

        juce::File newest;

        for (const auto& bundle : bundles)
            if (newest == juce::File() || bundle.getLastModificationTime() > newest.getLastModificationTime())
                newest = bundle;

        if (newest == juce::File())
        {
            logExport (log, "Launch bay is present but empty");
            continue;
        }

        // Only the newest bundle of a folder is examined. When it is stale the search moves on to
        // the next build folder and does not fall back to an older bundle beside it.
        if (! isCurrentShellTemplate (newest, roots.platform))
        {
            logExport (log, "Skipping stale VST3 capsule: " + newest.getFullPathName());
            continue;
        }

        logExport (log, "Fresh VST3 capsule acquired");

        // Age alone does not reject a shell; after an hour it merely adds a note to the log.
        if ((juce::Time::getCurrentTime() - newest.getLastModificationTime()).inHours() > 1.0)
            logExport (log, "Heads up: launch capsule looks older than expected");

        return newest;
    }

    const auto label = shellLabel (pluginType);

    if (roots.platform == BundlePlatform::MacOS)
    {
        logExport (log, "ERROR: Windows " + label + " shell is not installed in this macOS build.");
        logExport (log, "Choose Platform: MacOS for this Mac export, or open the same project in Kavrino on "
                        "Windows to export the Windows VST3.");
    }
    else
    {
        logExport (log, "ERROR: Could not find freshly built VST3 for " + label + ". Please build the " +
                            label + " target first.");
    }

    return {};
}

// Builds the package from a ready shell without compiling. The shell's files and the generated
// state are staged as a folder, while assets and samples are only planned as copies; both lists
// are then merged, sorted and written. Every failure is logged and gives false, so the caller can
// try another route.
bool exportWindowsVST3PluginLegacy (const ExportJob& job, const juce::File& zipFile,
                                    const KavrinoPluginInfo::Data& identity, KMemoryLog& log,
                                    const ShellSearchRoots& roots)
{
    logExport (log, "Summoning legacy VST3 shell");

    const auto shell = findShellTemplate (job.pluginType, roots, log);

    if (shell == juce::File())
        return false;

    if (! isCurrentShellTemplate (shell, roots.platform))
    {
        logExport (log, "ERROR: Legacy VST3 shell is stale and does not contain the current "
                        "Settings/container/granular runtime.");
        logExport (log, "Install the latest Kavrino update or use the native export path so exported plugins "
                        "include the current GUI runtime.");
        return false;
    }

    if (! shell.isDirectory())
    {
        logExport (log, "ERROR: VST3 source is neither a directory nor a file");
        return false;
    }

    // The bundle is written as a folder first, so the zip holds exactly what an installed bundle
    // would: the same names for assets and samples and the same state files.
    StagingFolder staging;

    if (! staging.created)
    {
        logExport (log, "Failed to create staging folder: " + staging.folder.getFullPathName());
        return false;
    }

    // The bundle and its module carry the file stem of the identity's name, so they always agree.
    const ExportBundleWriter::Identity bundleIdentity{ identity.name, job.companyName,
                                                       normaliseUniqueCode (job.uniqueCode), job.pluginType };
    ExportBundleWriter writer (bundleIdentity, job.state);
    writer.setPlatform (roots.platform);
    writer.setShellBundle (shell);
    // Samples can be large: they go into the zip from where they are, not through the folder.
    writer.setCopyAssetsAndSamples (false);

    juce::String error;

    if (! writer.writeBundle (staging.folder, error))
    {
        logExport (log, "ERROR: " + error);
        return false;
    }

    logExport (log, "Generated moduleinfo.json for: " + identity.name);

    const auto staged = writer.getBundleFolder (staging.folder);
    const auto bundleName = staged.getFileName();
    // Names the one entry that gets the executable mode on Linux. It is built from the same name
    // as the writer's identity, as a mismatch would leave the module with default attributes.
    const auto modulePath = getModulePathInBundle (roots.platform, makeNameFileStem (identity.name));

    struct Entry
    {
        EntryGroup group;
        juce::String relative;
        juce::File source;

        // Orders by group first and by path within it. The loops below depend on this: they walk
        // the entries once with a shared index and expect each group in one unbroken run, in the
        // order of the enum.
        bool operator<(const Entry& other) const
        {
            return std::tie (group, relative) < std::tie (other.group, other.relative);
        }
    };

    std::vector<Entry> entries;

    for (const auto& file : SafeReaders::findChildFiles (staged, juce::File::findFiles, true))
    {
        const auto relative = forwardSlashes (file.getRelativePathFrom (staged));

        if (const auto group = groupOf (relative); group != EntryGroup::skipped)
            entries.push_back ({ group, relative, file });
    }

    // These files are not in the staging folder, since the writer was told not to copy them.
    // Leaving this step out would give a package without its assets and samples.
    for (const auto& copy : writer.getPlannedCopies())
        entries.push_back ({ groupOf (copy.pathInBundle), copy.pathInBundle, copy.source });

    std::sort (entries.begin(), entries.end());

    auto pluginInfo = createPluginInfoInputStream (identity);

    if (pluginInfo == nullptr)
    {
        logExport (log, "Failed to create plugin info stream");
        return false;
    }

    ZipPackageWriter zip;

    const auto addFile = [&] (const Entry& entry)
    {
        const auto attributes = roots.platform == BundlePlatform::Linux && entry.relative == modulePath
                                    ? executableAttributes
                                    : ZipPackageWriter::defaultFileAttributes;
        zip.addFile (entry.source, zipLevel, bundleName + "/" + entry.relative, attributes);
    };

    // Shared by the three loops below. Each continues where the one before stopped, so with 4
    // shell files and 1 module info they cover indexes 0 to 3, index 4, and the rest from 5.
    size_t next = 0;

    for (; next < entries.size() && entries[next].group == EntryGroup::shell; ++next)
        addFile (entries[next]);

    // Goes in as text and not as a file, so that its line ends are LF whichever platform wrote it.
    for (; next < entries.size() && entries[next].group == EntryGroup::moduleInfo; ++next)
    {
        const auto text = SafeReaders::readTextFile (entries[next].source);

        if (! text.has_value())
        {
            logExport (log, "ERROR: Could not read " + entries[next].source.getFullPathName());
            return false;
        }

        addTextEntry (zip, bundleName, "moduleinfo.json", text->replace ("\r\n", "\n"));
    }

    // Releasing the pointer hands the stream over to the zip, so pluginInfo is empty from here on.
    // This entry and the metadata have no place in the sorted list, as groupOf() skips their
    // staged versions; their position comes from standing between the two loops.
    zip.addEntry (pluginInfo.release(), zipLevel, bundleName + "/Contents/Resources/PluginInfo.dat",
                  juce::Time::getCurrentTime(), ZipPackageWriter::defaultFileAttributes);
    addTextEntry (zip, bundleName, "ExportMetadata.json",
                  writeExportMetadataJson (identity.name, job.companyName, job.pluginType, "\n"));

    // What is left is the plug-in, GUI and instrument state, then assets, then samples.
    for (; next < entries.size(); ++next)
        addFile (entries[next]);

    if (! zip.writeToFile (zipFile, error))
    {
        logExport (log, "Failed to write zip: " + zipFile.getFullPathName() + " (" + error + ")");
        return false;
    }

    logExport (log, "Exported VST3 successfully: " + zipFile.getFullPathName());
    return true;
}

// Compiles the plug-in in the private cache folder and packs the result. The builder names its
// bundle by its own rule, so the module and the top folder are renamed on the way into the zip and
// the built files stay as they are.
bool exportVST3PluginCompiled (const ExportJob& job, const juce::File& zipFile,
                               const KavrinoPluginInfo::Data& identity, KMemoryLog& log,
                               const BuildSearchRoots& buildRoots, const NativeBuildProgress& onProgress)
{
    logExport (log, "Preparing Windows VST3 launch capsule");

    // The build project and the built bundle stay in a folder of this user's own, never in the
    // shared temporary folder where anyone could have made them first.
    const auto buildCache = PrivateBuildFolder::getNativeBuildCacheFolder();
    juce::String cacheError;

    // Has to succeed before the settings are made from this folder, as the build writes below it.
    if (! PrivateBuildFolder::makeOrCheck (buildCache, cacheError))
    {
        logExport (log, "ERROR: Compile export failed: " + cacheError);
        return false;
    }

    const auto settings = makeNativeBuildSettings (job, buildCache);
    NativePluginBuilder builder (buildRoots);
    // The package is installed under the plug-in's name by the resource export.
    builder.setInstallsBuiltBundles (false);

    // The log gets the fraction as it comes, the caller's callback a clamped one: 0.374 is logged
    // as "[37%]", and 1.2 is passed on as 1.0. Both callbacks hold references to this function's
    // arguments, which outlive the local builder.
    builder.onProgress = [&log, &onProgress] (double fraction, const juce::String& text)
    {
        logExport (log, "[" + juce::String (juce::roundToInt (fraction * 100.0)) + "%] " + text);

        if (onProgress != nullptr)
            onProgress (juce::jlimit (0.0, 1.0, fraction), text);
    };
    builder.onDiagnostic = [&log] (const juce::String& line)
    { logExport (log, "Native export diagnostic: " + line); };

    logExport (log, "Firing up photon generators...");
    logExport (log, "Calibrating " + settings.pluginName + " control deck");
    logExport (log, "DSP payload type: " + juce::String (settings.isSynth ? "Instrument" : "FX"));

    const auto built = builder.runNativeBuild (settings);

    // Warnings are logged before the result is looked at, so they appear for failed builds too,
    // where they may explain the error.
    for (const auto& line : juce::StringArray::fromLines (builder.warningText))
        if (line.isNotEmpty())
            logExport (log, "Native export warning: " + line);

    if (! built)
    {
        const auto error = builder.errorText.trim();

        if (error.isNotEmpty())
            logExport (log, "Native compile details: " + error.getLastCharacters (1200));

        logExport (log, "ERROR: Compile export failed: " + error);
        return false;
    }

    // This is the builder's name for the bundle, with "KavrinoExport" as the fallback, and can
    // differ from the file stem used in the package. Using the stem here could miss a bundle that
    // was built correctly.
    const auto bundle = settings.outputFolder.getChildFile (
        makeSafeFileName (settings.pluginName, "KavrinoExport") + ".vst3");

    if (! bundle.exists())
    {
        logExport (log, "ERROR: Built plugin not found at: " + bundle.getFullPathName());
        return false;
    }

    // The package's bundle and module carry the name's file stem, as the resource export and the
    // installer expect; the name itself is in the bundle's side files.
    const auto stem = makeNameFileStem (identity.name);
    const auto prefix = stem + ".vst3";
    const auto platform = buildRoots.platform;
    const auto modulePath = getModulePathInBundle (platform, stem);
    ZipPackageWriter zip;

    if (bundle.isDirectory())
    {
        // The module keeps its bundle's stem under the package's name.
        const auto builtModule = getModulePathInBundle (platform, bundle.getFileNameWithoutExtension());

        for (const auto& file : SafeReaders::findChildFiles (bundle, juce::File::findFiles, true))
        {
            auto relative = forwardSlashes (file.getRelativePathFrom (bundle));

            // Only the module changes its path; every other file keeps the place it had in the
            // built bundle. The attributes below are chosen after the renaming, because they
            // compare with the final path.
            if (relative == builtModule)
                relative = modulePath;

            const auto attributes = platform == BundlePlatform::Linux && relative == modulePath
                                        ? executableAttributes
                                        : ZipPackageWriter::defaultFileAttributes;
            zip.addFile (file, zipLevel, prefix + "/" + relative, attributes);
        }
    }
    else if (bundle.existsAsFile())
    {
        // A plug-in built as a single file is placed at the module path, so the package has the
        // folder layout of a bundle in this case as well.
        zip.addFile (bundle, zipLevel, prefix + "/" + modulePath,
                     platform == BundlePlatform::Linux ? executableAttributes
                                                       : ZipPackageWriter::defaultFileAttributes);
    }
    else
    {
        logExport (log, "ERROR: Built plugin is neither a directory nor a file");
        return false;
    }

    juce::String error;

    if (! zip.writeToFile (zipFile, error))
    {
        logExport (log, "ERROR: Failed to write zip");
        logExport (log, "Zip writer: " + error);
        return false;
    }

    logExport (log, "Windows VST3 capsule sealed");
    return true;
}

// On Windows and Linux a normal export tries the shell, then the compiler, then the shell once
// more, while an installer build starts with the compiler. On macOS only the shell is tried. The
// first success ends the sequence.
bool exportWindowsVST3Plugin (const ExportJob& job, const juce::File& zipFile,
                              const KavrinoPluginInfo::Data& identity, KMemoryLog& log,
                              const ShellSearchRoots& roots, const NativeBuildProgress& onNativeProgress)
{
    // Works on a copy so that the compiler targets the same platform as the shell search, whatever
    // the build roots were set to.
    auto buildRoots = roots.nativeBuild;
    buildRoots.platform = roots.platform;

    logExport (log, "Packing Windows VST3 capsule");

    // A cancelled export tries no other path.
    const auto stopped = []
    {
        auto* thread = juce::Thread::getCurrentThread();
        return thread != nullptr && thread->threadShouldExit();
    };

    if (roots.platform == BundlePlatform::Windows || roots.platform == BundlePlatform::Linux)
    {
        if (! job.installerBuild)
        {
            if (exportWindowsVST3PluginLegacy (job, zipFile, identity, log, roots))
                return true;

            if (stopped())
                return false;

            logExport (log, "Fast VST3 shell unavailable; falling back to native Windows compile");
        }

        if (exportVST3PluginCompiled (job, zipFile, identity, log, buildRoots, onNativeProgress))
            return true;

        if (stopped())
            return false;

        // A native build may have left a fresh shell in a build folder.
        logExport (log, "Native Windows export failed; trying legacy template shell");
        return exportWindowsVST3PluginLegacy (job, zipFile, identity, log, roots);
    }

    if (exportWindowsVST3PluginLegacy (job, zipFile, identity, log, roots))
        return true;

    logExport (log, "Windows VST3 export requires Kavrino running on Windows, or a bundled prebuilt Windows "
                    "VST3 shell.");
    return false;
}

// Adds a file under the destination name, or a folder's files below it with their relative paths.
// The folder's own name is not included: "sub/a.wav" in the item with destination "x\y" becomes
// "x/y/sub/a.wav". The counter is raised per file and never reset, so one counter can total
// several calls. Empty folders and missing items add nothing.
void addPathToZip (ZipPackageWriter& writer, const juce::File& item, const juce::String& destination,
                   int& counter)
{
    const auto target = forwardSlashes (destination);

    if (item.isDirectory())
    {
        for (const auto& file : SafeReaders::findChildFiles (item, juce::File::findFiles, true))
        {
            writer.addFile (file, zipLevel, target + "/" + forwardSlashes (file.getRelativePathFrom (item)),
                            ZipPackageWriter::defaultFileAttributes);
            ++counter;
        }
    }
    else if (item.existsAsFile())
    {
        writer.addFile (item, zipLevel, target, ZipPackageWriter::defaultFileAttributes);
        ++counter;
    }
}
