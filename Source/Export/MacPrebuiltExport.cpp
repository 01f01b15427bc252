/*
 * Exports a project as a VST3 and an AU bundle by copying prebuilt templates and giving the copies
 * the project's identity and resources. exportMacPrebuiltBundles finds both templates before it
 * changes the output folder, then takes one format at a time through copying, rewriting, attribute
 * cleanup, signing and installing. Signing has to follow the last write, because a signature
 * covers the bundle's contents. Failures up to PluginInfo.dat end the export with an error, while
 * those of the later steps are only logged.
 */
#include "Export/MacPrebuiltExport.h"

#include "Export/ExportBundleWriter.h"
#include "Export/MacBundleTools.h"
#include "Export/PluginIdentity.h"
#include "Export/PluginInstaller.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/KMemoryLog.h>
#include <Parameters/SafeReaders.h>

namespace
{
juce::String macPrebuiltTypeWord (int pluginType)
{
    return usesEffectShell (pluginType) ? "FX" : "instrument";
}

/** The four characters of a code, the first from its lowest byte. */
juce::String macPrebuiltCodeText (juce::uint32 code)
{
    juce::String text;

    // The code 0x64636261 gives "abcd": shift 0 yields 0x61, "a", and shift 24 yields 0x64, "d".
    for (int i = 0; i < 4; ++i)
        text << juce::String::charToString ((juce::juce_wchar) ((code >> (8 * i)) & 0xffu));

    return text;
}

bool macPrebuiltHasPath (const juce::File& folder) { return folder.getFullPathName().isNotEmpty(); }
} // namespace

// The order of the list is the order of preference, as findMacPrebuiltTemplate takes the first
// usable entry: the application's resources, its folder, the support folders, then the levels of
// walkUp. Nothing is checked for existence here.
juce::Array<juce::File> getMacPrebuiltTemplateCandidates (int pluginType, MacBundleFormat format,
                                                          const BuildSearchRoots& roots)
{
    const auto effect = usesEffectShell (pluginType);
    const auto bundleName = juce::String (effect ? "KavrinoFX" : "Kavrino") + getMacBundleExtension (format);
    const auto artefacts = juce::String (effect ? "KavrinoExportFX_artefacts" : "KavrinoExport_artefacts");
    const auto formatFolder = getMacFormatFolder (format);
    // For an effect as VST3 this is "PrebuiltTemplates/macOS/VST3/KavrinoFX.vst3".
    const auto prebuiltPath = "PrebuiltTemplates/macOS/" + formatFolder + "/" + bundleName;

    juce::Array<juce::File> candidates;

    // A root that is not set would put the candidates at the top of the file system.
    const auto add = [&candidates] (const juce::File& base, const juce::String& relative)
    {
        if (macPrebuiltHasPath (base))
            candidates.add (base.getChildFile (relative));
    };

    // Adds four build outputs of an ExportTemplate folder, "build-prebuilt" ahead of "build" and
    // in each the Release folder ahead of the one without a configuration. The first for an AU
    // instrument is "build-prebuilt/KavrinoExport_artefacts/Release/AU/Kavrino.component".
    const auto addExportTemplate = [&] (const juce::File& base)
    {
        if (! macPrebuiltHasPath (base))
            return;

        const auto exportTemplate = base.getChildFile ("ExportTemplate");

        for (const auto* build : { "build-prebuilt", "build" })
        {
            add (exportTemplate,
                 juce::String (build) + "/" + artefacts + "/Release/" + formatFolder + "/" + bundleName);
            add (exportTemplate,
                 juce::String (build) + "/" + artefacts + "/" + formatFolder + "/" + bundleName);
        }
    };

    // The application file is treated as an app bundle here. When it is not set, the empty File
    // makes add and addExportTemplate skip these candidates.
    const auto appResources = macPrebuiltHasPath (roots.applicationFile)
                                  ? roots.applicationFile.getChildFile ("Contents/Resources")
                                  : juce::File();

    add (appResources, prebuiltPath);
    add (appResources, "Templates/" + bundleName);
    addExportTemplate (appResources);

    add (roots.applicationFolder, prebuiltPath);
    add (roots.applicationFolder, "Templates/" + bundleName);

    for (const auto& base : { roots.userSupport, roots.commonSupport, roots.legacyCommonSupport })
    {
        add (base, prebuiltPath);
        add (base, "Templates/" + bundleName);
        addExportTemplate (base);
    }

    for (const auto& level : roots.walkUp (6))
    {
        add (level, prebuiltPath);
        add (level, "Resources/" + prebuiltPath);
        addExportTemplate (level);
    }

    return candidates;
}

juce::File findMacPrebuiltTemplate (int pluginType, MacBundleFormat format, const BuildSearchRoots& roots)
{
    // A folder of the right name without an executable, such as an unfinished build, is passed
    // over and the search goes on to the next candidate.
    for (const auto& candidate : getMacPrebuiltTemplateCandidates (pluginType, format, roots))
        if (candidate.isDirectory() && MacBundleTools::bundleHasExecutable (candidate))
            return candidate;

    // An empty File is no directory, which is how the export recognises a missing template.
    return {};
}

bool installMacBundle (const juce::File& source, const juce::String& name, MacBundleFormat format,
                       juce::File& installed, juce::String& message, BundlePlatform platform)
{
    // Both results are reset first, so an early return leaves no path or text from an earlier
    // call; the export passes the same message variable through several steps.
    installed = juce::File();
    message.clear();

    if (! source.exists())
    {
        message = "Source bundle missing: " + source.getFullPathName();
        return false;
    }

    const auto formatWord = getMacFormatWord (format);

    if (platform != BundlePlatform::MacOS)
    {
        message = "No DAW " + formatWord + " install folder was available.";
        return false;
    }

    // These are the user's own plug-in folders. macOS keeps Audio Units in "Components", so
    // getMacFormatFolder, which gives "AU" for the template layouts, does not fit here.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile ("Library/Audio/Plug-Ins")
                            .getChildFile (format == MacBundleFormat::AU ? "Components" : "VST3");

    // The installer's rule: a bundle of the name there is replaced only when it is an earlier
    // export of this plug-in, and a failed copy leaves it whole.
    if (! installVST3IntoFolders (source, name, { folder.getFullPathName() }, installed, message))
    {
        if (message.trim().isEmpty())
            message = "No DAW " + formatWord + " install folder was available.";

        return false;
    }

    // The bundle is in place by now, so trouble with either tool only adds a line to the message
    // and the result stays true.
    juce::String toolMessage;

    // Cleanup comes before signing because codesign rejects bundles carrying certain extended
    // attributes, such as Finder information.
    if (! MacBundleTools::clearExtendedAttributes (installed, toolMessage, platform))
        appendReportLine (message, "Installed " + formatWord +
                                       ", but extended attribute cleanup failed: " + toolMessage);

    if (! MacBundleTools::adHocCodeSign (installed, toolMessage, platform))
        appendReportLine (message, "Installed " + formatWord + ", but ad-hoc signing failed: " + toolMessage);

    return true;
}

bool exportMacPrebuiltBundles (ExportJob& job, KMemoryLog& log, const BuildSearchRoots& roots,
                               BundlePlatform platform, juce::String& error)
{
    const auto write = [&log] (const juce::String& line) { KMemoryLog::writeTagged (log, "Export", line); };
    const auto typeWord = macPrebuiltTypeWord (job.pluginType);
    // The job's unique code is reduced to four characters once. The resources, the AU subtype and
    // the identity block below are all given this same text.
    const auto code = macPrebuiltCodeText (
        makePluginInfoFromUniqueId (job.pluginName, job.companyName, job.uniqueCode).firstCode);

    // The name becomes the bundles' folder names in the output folder: checked before anything
    // there is deleted.
    if (! canNameFiles (job.pluginName))
    {
        error =
            "The plugin name cannot be used as a file or folder name (no slashes, not \".\" or \"..\"): " +
            job.pluginName;
        return false;
    }

    // juce::File expects an absolute path, so the text is checked before a File is made from it.
    if (job.outputFolder.isEmpty() || ! juce::File::isAbsolutePath (job.outputFolder))
    {
        error = "No export folder was chosen.";
        return false;
    }

    const juce::File outputFolder (job.outputFolder);
    const MacBundleFormat formats[] = { MacBundleFormat::VST3, MacBundleFormat::AU };
    // Runs parallel to formats: the same index holds a format and its template.
    juce::File templates[2];

    // Both templates must be found before the loop below removes anything, so a missing AU
    // template cannot cost the user an existing VST3 export.
    for (int i = 0; i < 2; ++i)
    {
        templates[i] = findMacPrebuiltTemplate (job.pluginType, formats[i], roots);

        if (! templates[i].isDirectory())
        {
            error =
                "Prebuilt macOS " + typeWord + " " + getMacFormatWord (formats[i]) + " template is missing.";
            return false;
        }
    }

    ExportBundleWriter resources ({ job.pluginName, job.companyName, code, job.pluginType }, job.state, &log);
    const auto identity = makePluginInfoFromUniqueId (job.pluginName, job.companyName, code);

    for (int i = 0; i < 2; ++i)
    {
        const auto format = formats[i];
        const auto formatWord = getMacFormatWord (format);
        const auto destination =
            outputFolder.getChildFile (makeNameFileStem (job.pluginName) + getMacBundleExtension (format));

        write ("Using prebuilt macOS " + typeWord + " " + formatWord +
               " shell: " + templates[i].getFullPathName());

        // The old bundle goes first, so that the copy does not end up mixed with files of an
        // earlier export.
        if (! removeExistingDestination (destination, destination.getFileName(), error))
            return false;

        if (! SafeReaders::copyFolder (templates[i], destination))
        {
            error =
                "Could not copy prebuilt " + formatWord + " template to:\n" + destination.getFullPathName();
            return false;
        }

        // Only the copy is rewritten, and the template stays as it was for the next export. If the
        // second format fails here, the finished VST3 bundle remains in the output folder.
        if (! rewriteMacBundleIdentity (destination, job.pluginName, job.companyName, code, job.pluginType,
                                        format, error))
            return false;

        if (! resources.prepareResources (destination, error))
            return false;

        // The identity block is what lets a later export replace this one in the plug-in folders.
        if (! destination.getChildFile ("Contents/Resources/PluginInfo.dat")
                  .replaceWithData (identity.block.getData(), identity.block.getSize()))
        {
            error = "Could not write PluginInfo.dat";
            return false;
        }

        juce::String message;

        // Neither tool's failure stops the export: the bundle is already complete and the tool's
        // message goes to the log. Off macOS both calls return true without running anything.
        if (! MacBundleTools::clearExtendedAttributes (destination, message, platform))
            write ("Prebuilt " + formatWord + " exported, but extended attribute cleanup failed: " + message);

        if (! MacBundleTools::adHocCodeSign (destination, message, platform))
            write ("Prebuilt " + formatWord + " exported, but ad-hoc signing failed: " + message);

        juce::File installed;

        // The copy in the output folder is the source, so the installed bundle has the same
        // identity and resources. A failed install, which off macOS is the normal outcome, is
        // logged as a warning and the export still succeeds.
        if (installMacBundle (destination, destination.getFileName(), format, installed, message, platform))
        {
            write ("Prebuilt " + formatWord +
                   " auto-installed to DAW folder: " + installed.getFullPathName());

            // The job has one path for the installed plug-in and it is set from the VST3 bundle;
            // the AU's location goes only to the log.
            if (format == MacBundleFormat::VST3)
                job.installedPluginPath = installed.getFullPathName();
        }
        else
        {
            write ("Warning: " + formatWord + " created, but auto-install failed: " + message.trim());
        }

        write ("Prebuilt macOS " + typeWord + " " + formatWord +
               " created: " + destination.getFullPathName());
    }

    // Reached only when both bundles were created, whether or not they could be installed.
    write ("Fast prebuilt macOS export created VST3 and AU component.");
    return true;
}
